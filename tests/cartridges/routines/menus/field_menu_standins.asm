; Stand-ins for the field menu's routines of bank 0x34 (the palette fade, opening the menu, the
; category list with the game's own rows, the inventory, member, progress, save and options tabs,
; the crystal chooser, item use from the inventory, the town menus' refusal message, the Y-key
; category chooser and the display put back after a menu screen), written from the routines'
; descriptions, for the differential tests in tests/game/routines/field_menu. Each entry sits at the
; game's ROM address and jumps to a body placed from 0x34D000 on. These are stand-ins, not the
; game's code.
;
; Routines they call that are translated already (the frame waits, the keypad, the screen fill,
; the window, sprites, DMA, palettes, text, cursors, the crystal box, the progress nibble, the
; menu's base screen and overview, the play time, the inventory screen and its description line,
; the field-menu label and the sound driver's effect entry) have no code here: the tests install
; their natives on both sides. Routines not translated yet are simple recorders that note their
; calls in RAM 0xC900-0xC94F: the message box clear (0x34959A), the options cursor (0x347242),
; the member list (0x3476C7), the load tab (0x347747), the member tabs' member steps, the
; formation tab's swap destination (0x344BB9), the save and options screens, and the tower warp
; (0x35B900). So are the routines whose bodies run only
; when their texts are known, standing in for the cartridge's code that runs without them: the
; unusable-item box (0x34281F), the inventory's slot actions (0x3420E7), the equipment and
; transfer tabs' actions, the review and progress screens. Beside the code: a VBlank
; handler that counts frames (0x340F00), the category handlers (0x341A63, 0x3414AF: recorders at
; 0x34C000 and 0x34C100), the category cursor's positions (0x341A71), the crystal cursor's
; positions (0x3422E9), the progress and option rows' handlers (0x345206, 0x346BDE: recorders at
; 0x34C300 and 0x34C200), the item use handlers (0x348604, each at 0x34E000 + 16 x index), the
; message pointers (0x349586), the texts (0x34EA00 on), made-up item records in bank 0x39, and
; callers for the tests (0x34F800: a near call of the word at RAM 0x3E02, then RAM 0x3E00 = 1;
; 0x34F810 the same with a far call of the dword at RAM 0x3E04).
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

FILL_SCREEN_RECT  equ 0x02BC
DMA_SPRITES       equ 0x075B
DMA_PALETTES      equ 0x078A
DRAW_TEXT         equ 0x091D
WAIT_VBLANK       equ 0x0009
READ_KEYPAD       equ 0x005C
CRYSTAL_CURSOR    equ 0x22C2
CRYSTAL_BOX       equ 0x22F1
PROGRESS_NIBBLE   equ 0x84FD
HIDE_SECONDARY    equ 0x822A
FIELD_MENU_LABEL  equ 0x7261
PREPARE_MENU      equ 0x14C1
PARTY_OVERVIEW    equ 0x1A9F
PLAY_TIME         equ 0x1F5A
RACE_CURSOR       equ 0x1A80

VBLANK_COUNTER equ 0xC80C
VBLANK_FLAG    equ 0xC80E
PRESSED_KEYS   equ 0xC806
NEW_KEYS       equ 0xC804

MESSAGE_TEXTS  equ 0xEA00       ; 16 bytes per message 0-9
AFTER_TEXT     equ 0xEB00       ; the line drawn after the key press

; SOUND id: AX = id, the sound driver's effect entry.
%macro SOUND 1
    mov ax, %1
    call 0xD000:0xD434
%endmacro

; PORT port, value
%macro PORT 2
    mov al, %2
    out %1, al
%endmacro

; The display ports of every menu frame.
%macro DISPLAY_PORTS 0
    PORT 0x00, 0x07
    PORT 0x01, 0x00
    PORT 0x10, 0x08
    PORT 0x11, 0x00
    PORT 0x12, 0x08
    PORT 0x13, 0xFC
    PORT 0x07, 0x32
%endmacro

CART_BANK 0x34
    AT 0x0F00
irq_vblank:                     ; 0x340F00: the VBlank handler's counting; acknowledges
    push ax
    inc word [ss:VBLANK_COUNTER]
    inc byte [ss:VBLANK_FLAG]
    mov al, 0x40
    out 0xB6, al
    pop ax
    iret
    AT 0x1125
    jmp fade_body
    AT 0x133A
    jmp open_body
    AT 0x14AF
direct_handlers:                ; 0x3414AF: categories 1-9 opened directly
%assign k 1
%rep 9
    dw 0xC100 + 16 * k
%assign k k + 1
%endrep
    AT 0x198B
    jmp select_body
    AT 0x1A63
category_handlers:              ; 0x341A63: categories 1-7
%assign k 1
%rep 7
    dw 0xC000 + 16 * k
%assign k k + 1
%endrep
    AT 0x1A71
category_positions:             ; 0x341A71: the cursor of the seven native rows
    dw 0x1008, 0x2008, 0x3008, 0x4008, 0x5008, 0x6008, 0x7008
    AT 0x1FB7
    jmp inventory_tab_body
    AT 0x20E7
class_action:                   ; 0x3420E7: counts, leaves the exit flag as RAM 0xC931 asks
    inc byte [ss:0xC930]
    push ax
    mov al, [ss:0xC931]
    mov [ss:0xD84A], al
    pop ax
    ret
    AT 0x21E3
    jmp chooser_body
    AT 0x229A
    jmp accept_body
    AT 0x22E9
crystal_positions:              ; 0x3422E9: the crystal cursor's four positions
    dw 0x3860, 0x3878, 0x4860, 0x4878
    AT 0x281F
unusable_item_message:          ; 0x34281F: records AL and the call, far return
    inc byte [ss:0xC910]
    mov [ss:0xC911], al
    retf
    AT 0x2D43
    jmp equipment_tab_body
    AT 0x2E5B
    mov byte [ss:0xC932], 1       ; 0x342E5B: the equipment item menu
    jmp member_action_common
    AT 0x3B45
    mov byte [ss:0xC934], 1       ; 0x343B45: the next member who may equip
    jmp member_step_common
    AT 0x3B76
    mov byte [ss:0xC934], 2       ; 0x343B76: the previous one
    jmp member_step_common
    AT 0x3BA7
    jmp transfer_tab_body
    AT 0x3CBE
    mov byte [ss:0xC932], 2       ; 0x343CBE: the transfer panel
    jmp member_action_common
    AT 0x4706
    mov byte [ss:0xC934], 3       ; 0x344706: the next member
    jmp member_step_common
    AT 0x472F
    mov byte [ss:0xC934], 4       ; 0x34472F: the previous member
    jmp member_step_common
    AT 0x4AB1
    jmp formation_tab_body
    AT 0x4BB9
    mov byte [ss:0xC932], 3       ; 0x344BB9: the swap destination
    jmp member_action_common
    AT 0x4F46
    inc byte [ss:0xC936]          ; 0x344F46: the review screen
    ret
    AT 0x5139
    jmp progress_tab_body
    AT 0x5206
progress_handlers:              ; 0x345206: the progress tab's two rows
    dw 0xC300, 0xC320
    AT 0x5577
    inc byte [ss:0xC93E]          ; 0x345577: the progress screen
    ret
    AT 0x5CA5
    inc byte [ss:0xC93F]          ; 0x345CA5: the progress list
    ret
    AT 0x5FFD
    jmp save_tab_body
    AT 0x6102
    inc byte [ss:0xC938]          ; 0x346102: the save confirmation
    ret
    AT 0x61FF
    inc byte [ss:0xC939]          ; 0x3461FF: the save menu
    ret
    AT 0x653B
    inc byte [ss:0xC93A]          ; 0x34653B: the selected save's party
    ret
    AT 0x6B04
    mov al, [ss:0xC937]           ; 0x346B04: the last save slot
    ret
    AT 0x6B29
    jmp options_tab_body
    AT 0x6BDE
option_handlers:                ; 0x346BDE: the six option rows
%assign k 0
%rep 6
    dw 0xC200 + 16 * k
%assign k k + 1
%endrep
    AT 0x7079
    jmp assignment_body
    AT 0x7242
options_cursor:                 ; 0x347242: records the cursor byte 0xD844 and DI
    push ax
    mov al, [ss:0xD844]
    mov [ss:0xC913], al
    mov [ss:0xC91A], di
    inc byte [ss:0xC914]
    pop ax
    ret
    AT 0x728D
    inc byte [ss:0xC93B]          ; 0x34728D: the options screen
    ret
    AT 0x76C7
member_list:                    ; 0x3476C7: records the call
    inc byte [ss:0xC915]
    ret
    AT 0x7747
load_tab:                       ; 0x347747: marks the game state, counts the call, and leaves
    mov byte [ss:0xD010], 0xEE  ; 0xD84B as RAM 0xC923 asks
    push ax
    mov al, [ss:0xC923]
    mov [ss:0xD84B], al
    pop ax
    inc byte [ss:0xC924]
    ret
    AT 0x85B8
    jmp item_use_body
    AT 0x8604
use_handlers:                   ; 0x348604: handler i at 0xE000 + 16 i
%assign i 0
%rep 0x98
    dw 0xE000 + 16 * i
%assign i i + 1
%endrep
    AT 0x91E1
    jmp restore_display_body
    AT 0x9545
    jmp message_body
    AT 0x9586
message_pointers:               ; 0x349586: message n's text (later numbers read the code after)
%assign i 0
%rep 10
    dw MESSAGE_TEXTS + 16 * i
%assign i i + 1
%endrep
    AT 0x959A
clear_message_box:              ; 0x34959A: records the call and AL
    inc byte [ss:0xC912]
    mov [ss:0xC917], al
    ret

    AT 0xC000
; The handlers of the categories (0x34C000 + 16 k) and of the categories opened directly
; (0x34C100 + 16 k): each notes its number (0x10 + k for the direct ones), counts its calls and
; leaves the menu exit flag as RAM 0xC922 asks.
%assign k 1
%rep 7
    AT 0xC000 + 16 * k
    mov byte [ss:0xC920], k
    jmp tab_common
%assign k k + 1
%endrep
%assign k 1
%rep 9
    AT 0xC100 + 16 * k
    mov byte [ss:0xC920], 0x10 + k
    jmp tab_common
%assign k k + 1
%endrep
tab_common:
    inc byte [ss:0xC921]
    push ax
    mov al, [ss:0xC922]
    mov [ss:0xD84A], al
    pop ax
    ret

member_action_common:           ; a member tab's action: counts, leaves the exit flag (0xC931)
    inc byte [ss:0xC933]
    push ax
    mov al, [ss:0xC931]
    mov [ss:0xD84A], al
    pop ax
    ret
member_step_common:             ; the next or previous member: counts
    inc byte [ss:0xC935]
    ret

%assign k 0
%rep 6
    AT 0xC200 + 16 * k
    mov byte [ss:0xC93C], k     ; option row k's menu: notes k and counts
    inc byte [ss:0xC93D]
    ret
%assign k k + 1
%endrep
%assign k 0
%rep 2
    AT 0xC300 + 32 * k
    mov byte [ss:0xC940], k     ; progress row k: notes k, counts, CF from RAM 0xC942 bit k
    inc byte [ss:0xC941]
    push ax
    mov al, [ss:0xC942]
    shr al, k + 1
    pop ax
    ret
%assign k k + 1
%endrep

    AT 0xD000
; DMA source, destination, length: a general DMA copy within segment 0.
%macro DMA 3
    mov ax, %1
    out 0x40, ax
    mov ax, 0
    out 0x42, ax
    mov ax, %2
    out 0x44, ax
    mov ax, %3
    out 0x46, ax
    mov al, 0x80
    out 0x48, al
%endmacro

; fade_menu_palettes: 16 steps, two frames each.
fade_body:
    pusha
    push ds
    push es
    push ss
    mov cx, 16
.step:
    push cx
    mov ax, 0
    mov cx, 16
    call 0x4000:0x0607
    mov cx, 2
    call 0x4000:0x0000
    call 0x4000:DMA_PALETTES
    pop cx
    loop .step
    pop ss
    pop es
    pop ds
    popa
    ret

; open_party_menu: AX keys, or 0 with BL a category.
open_body:
    pusha
    push ds
    push es
    push ss
    push ss
    pop ds
    mov byte [0xD84A], 0
    mov byte [0xD84B], 0
    mov byte [0xD700], 0
    mov [0xD6FE], ax
    test ax, ax
    jz .direct
    call 0x4000:0x1310
    jc .show
    jmp .done
.direct:
    mov [0xD700], bl
.show:
    DMA 0xC000, 0xC200, 0x200
    DMA 0xC400, 0xC600, 0x200
    DMA 0x1800, 0x2800, 0x800
    push ds
    push es
    in al, 0x11
    and al, 0xF0
    mov ah, 0
    shl ax, 3
    mov bx, ax
    in al, 0x10
    sub al, 8
    and al, 0xF0
    shr al, 2
    mov ah, 0
    add bx, ax
    mov ax, 0x0100
    mov ds, ax
    mov ax, 0x0200
    mov es, ax
    xor di, di
    mov dx, 16
.row:
    push bx
    mov cx, 16
.block:
    mov ax, [bx]
    mov [es:di], ax
    mov ax, [bx + 2]
    mov [es:di + 2], ax
    mov ax, [bx + 0x40]
    mov [es:di + 0x40], ax
    mov ax, [bx + 0x42]
    mov [es:di + 0x42], ax
    add di, 4
    add bx, 4
    and bx, 0xFFBF
    loop .block
    pop bx
    add di, 0x40
    add bx, 0x80
    and bx, 0xF7FF
    dec dx
    jnz .row
    pop es
    pop ds
    call 0x4000:WAIT_VBLANK
    PORT 0x10, 0x08
    PORT 0x11, 0x00
    PORT 0x12, 0x08
    PORT 0x13, 0xFC
    PORT 0x04, 0x01
    PORT 0x07, 0x34
    mov ax, 0
    mov bx, 0
    mov cx, 0x2020
    mov dx, 0x01FF
    call 0x4000:FILL_SCREEN_RECT
    mov ax, 1
    mov bx, 0
    mov cx, 0x2020
    mov dx, 0x01FF
    call 0x4000:FILL_SCREEN_RECT
    call PREPARE_MENU
    mov ax, [0xD6FE]
    test ax, ax
    jnz .keys
    inc byte [0xD700]
    mov al, [0xD700]
    jmp .category
.keys:
    test al, 0x02
    jnz .list
    mov si, 0xD0EB
    mov cx, 0x0800
.y:
    test ax, cx
    jz .next
    mov dl, [si]
    cmp dl, 0
    je .next
    cmp dl, 9
    jae .next
    mov al, dl
    jmp .category
.next:
    dec si
    shr cx, 1
    cmp cx, 0x80
    jne .y
.list:
    mov al, 0
    mov byte [0xD83F], 0
    call 0x198B
    jmp .done
.category:
    mov [0xD83F], al
    dec al
    mov ah, 0
    shl ax, 1
    mov bx, ax
    mov si, [cs:bx + 0x14AF]
    call si
.done:
    pop ss
    pop es
    pop ds
    popa
    mov al, [ss:0xD84B]
    mov ah, 0
    retf

; select_party_menu_category with the host's default answers: rows 0-5 categories 1-6, row 6
; save.
select_body:
    xor ax, ax
    mov ds, ax
    mov byte [0xD841], 0
.redraw:
    mov di, 0x1A71
    call RACE_CURSOR
    call 0x4000:WAIT_VBLANK
    call PARTY_OVERVIEW
    call PLAY_TIME
    PORT 0x05, 0
    PORT 0x06, 0x18
    call 0x4000:DMA_SPRITES
    call 0x4000:WAIT_VBLANK
    call 0x4000:DMA_PALETTES
    PORT 0x10, 0x08
    PORT 0x11, 0x00
    PORT 0x12, 0x08
    PORT 0x13, 0xFC
    PORT 0x07, 0x32
    PORT 0x00, 0x07
    PORT 0x01, 0x00
.frame:
    call PLAY_TIME
    call 0x4000:READ_KEYPAD
    mov ax, [PRESSED_KEYS]
    mov dl, 6
    mov si, 0xD841
    test ax, 0x0A
    jnz .close
    test ax, 0x04
    jnz .accept
    test ax, 0x50
    jz .present
    test ax, 0x10
    jz .down
    mov al, [ss:si]
    cmp al, 0
    jne .up
    mov al, 6
    jmp .store
.up:
    dec al
    jmp .store
.down:
    mov al, [ss:si]
    inc al
    cmp al, 6
    jbe .store
    mov al, 0
.store:
    mov [ss:si], al
    SOUND 146
.present:
    mov di, 0x1A71
    call RACE_CURSOR
    call 0x4000:DMA_SPRITES
    call 0x4000:DMA_PALETTES
    call 0x4000:WAIT_VBLANK
    jmp .frame
.accept:
    SOUND 147
    mov al, [0xD841]
    cmp al, 6
    jne .plain
    mov al, 7
    jmp .run
.plain:
    inc al
.run:
    mov [0xD83F], al
    dec al
    mov ah, 0
    shl ax, 1
    mov bx, ax
    mov si, [cs:bx + 0x1A63]
    call si
    push ss
    pop ds
    cmp byte [0xD84A], 0
    jne .end
    call PREPARE_MENU
    jmp .redraw
.close:
    SOUND 148
.end:
    ret

; The cursor byte at DS:SI (or SS:SI) moved within 0..DL.
move_up:
    mov al, [si]
    cmp al, 0
    jne .dec
    mov al, dl
    jmp .store
.dec:
    dec al
.store:
    mov [si], al
    ret
move_down:
    mov al, [si]
    inc al
    cmp al, dl
    jbe .store
    mov al, 0
.store:
    mov [si], al
    ret
move_up_ss:
    mov al, [ss:si]
    cmp al, 0
    jne .dec
    mov al, dl
    jmp .store
.dec:
    dec al
.store:
    mov [ss:si], al
    ret
move_down_ss:
    mov al, [ss:si]
    inc al
    cmp al, dl
    jbe .store
    mov al, 0
.store:
    mov [ss:si], al
    ret

; Sprite table, a frame, palettes.
%macro UPLOAD 0
    call 0x4000:DMA_SPRITES
    call 0x4000:WAIT_VBLANK
    call 0x4000:DMA_PALETTES
%endmacro

%macro CLEAR_SCREEN_ONE 0
    mov ax, 1
    mov bx, 0
    mov cx, 0x2020
    mov dx, 0x01FF
    call 0x4000:FILL_SCREEN_RECT
%endmacro

; run_inventory_tab.
inventory_tab_body:
    mov ax, 0
    mov ds, ax
    mov byte [0xD840], 0
    mov byte [0xD842], 0
    mov byte [0xD843], 0
    mov byte [0xD844], 0
    mov byte [0xD852], 0
    CLEAR_SCREEN_ONE
.redraw:
    call 0x28E4
    call 0x2B08
    UPLOAD
    DISPLAY_PORTS
.moved:
    call 0x8262
.frame:
    PORT 0x05, 0
    PORT 0x06, 24
    call 0x28E4
    UPLOAD
    DISPLAY_PORTS
    call 0x4000:READ_KEYPAD
    mov ax, [PRESSED_KEYS]
    mov dx, 9
    mov si, 0xD842
    cmp byte [0xD852], 0
    je .polled
    mov dl, 8
    mov si, 0xD843
.polled:
    test ax, 0x08
    jnz .leave
    test ax, 0x04
    jz .moves
    SOUND 147
    call 0x20E7
    cmp byte [0xD84A], 0
    jne .exit
    jmp .redraw
.moves:
    test ax, 0x50
    jz .right
    test ax, 0x40
    jz .up
    call move_down
    jmp .moved_sound
.up:
    call move_up
.moved_sound:
    SOUND 146
    jmp .moved
.right:
    test ax, 0x20
    jz .left
    cmp byte [0xD852], 1
    je .frame
    mov byte [0xD852], 1
    jmp .moved_sound
.left:
    test ax, 0x80
    jz .frame
    cmp byte [0xD852], 0
    je .frame
    mov byte [0xD852], 0
    jmp .moved_sound
.leave:
    SOUND 148
.exit:
    ret

; A member tab: drawer, sprite position (0: the review screen), cursor byte, next, previous,
; action, kind.
%macro MEMBER_TAB 7
    mov ax, 0
    mov ds, ax
    mov byte [0xD840], 0
    mov byte [0xD842], 0
    mov byte [0xD843], 0
    mov byte [0xD844], 0
    mov byte [0xD852], 0
    mov byte [0xD853], 0
    mov byte [0xD854], 0
    mov byte [0xD859], 0
    mov byte [0xD85A], 0
    mov byte [0xD85B], 0
    mov byte [0xD85C], 0
    mov byte [0xD84A], 0
    mov byte [0xD855], 0
    mov byte [0xD856], 0
    mov byte [0xD857], 0
    mov byte [0xD858], 0
    call PARTY_OVERVIEW
    mov ax, 1
    mov bx, 0
    mov cx, 0x2020
    mov dx, 0x01FF
%%outer:
    call %1
  %if %2
    mov ax, 24
    mov dx, 0x3FFB
    mov bx, %2
    call 0x4000:0x0839
  %else
    call 0x4F46
  %endif
    UPLOAD
    DISPLAY_PORTS
%%frame:
    call PLAY_TIME
    PORT 0x05, 0
    PORT 0x06, 28
    call %1
    UPLOAD
    DISPLAY_PORTS
    call 0x4000:READ_KEYPAD
    mov ax, [PRESSED_KEYS]
    mov dx, 3
    mov si, %3
    test ax, 0x08
    jnz %%cancel
    test ax, 0x04
    jnz %%accept
    test ax, 0x50
    jz %%frame
    test ax, 0x40
    jz %%up
    call move_down
    call %4
    jmp %%moved
%%up:
    call move_up
    call %5
%%moved:
    SOUND 146
    jmp %%frame
%%accept:
    SOUND 147
    call %6
  %if %7 == 1
    call PARTY_OVERVIEW
  %endif
    cmp byte [0xD84A], 0
    jne %%end
  %if %7 == 0
    call PREPARE_MENU
    call PARTY_OVERVIEW
  %endif
    jmp %%outer
%%cancel:
    SOUND 148
%%end:
    ret
%endmacro

equipment_tab_body:
    MEMBER_TAB 0x453B, 0x2092, 0xD853, 0x3B45, 0x3B76, 0x2E5B, 0
transfer_tab_body:
    MEMBER_TAB 0x453B, 0x2892, 0xD853, 0x4706, 0x472F, 0x3CBE, 1
formation_tab_body:
    MEMBER_TAB 0x4F15, 0, 0xD842, 0x3B45, 0x3B76, 0x4BB9, 2

; run_options_tab.
options_tab_body:
    mov ax, 0
    mov ds, ax
    mov byte [0xD840], 0
    mov byte [0xD842], 0
    mov byte [0xD843], 0
    mov byte [0xD852], 0
    mov byte [0xD84A], 0
    mov byte [0xD84B], 0
    CLEAR_SCREEN_ONE
    DISPLAY_PORTS
    PORT 0x05, 0
    PORT 0x06, 12
.outer:
    mov di, 0x6C0C
    call 0x7204
    call FIELD_MENU_LABEL
    call 0x728D
    UPLOAD
.frame:
    call 0x4000:READ_KEYPAD
    mov ax, [PRESSED_KEYS]
    mov dx, 5
    mov si, 0xD842
    test ax, 0x08
    jnz .cancel
    test ax, 0x04
    jz .moves
    mov bl, [0xD842]
    mov bh, 0
    shl bx, 1
    mov ax, [cs:bx + 0x6BDE]
    call ax
    jmp .outer
.moves:
    test ax, 0x50
    jz .redraw
    test ax, 0x10
    jnz .up
    call move_down_ss
    jmp .moved
.up:
    call move_up_ss
.moved:
    SOUND 146
.redraw:
    mov di, 0x6C0C
    call 0x7204
    call FIELD_MENU_LABEL
    call 0x4000:DMA_SPRITES
    call 0x4000:DMA_PALETTES
    call 0x4000:WAIT_VBLANK
    jmp .frame

.cancel:
    SOUND 148
    ret

; select_direction_destination: the crystal chooser.
chooser_body:
    call CRYSTAL_BOX
    mov byte [0xD840], 0
.frame:
    PORT 0x05, 0
    PORT 0x06, 24
    call CRYSTAL_CURSOR
    call 0x4000:DMA_SPRITES
    call 0x4000:WAIT_VBLANK
    call 0x4000:DMA_PALETTES
    DISPLAY_PORTS
    call 0x4000:READ_KEYPAD
    mov ax, [PRESSED_KEYS]
    mov dl, 3
    mov si, 0xD840
    test ax, 0x08
    jnz .cancel
    test ax, 0x04
    jz .move
    call accept_body
    jnc .accepted
    SOUND 42
    jmp .frame
.accepted:
    mov ax, 147
    jmp .leave
.move:
    test ax, 0xA0
    jz .vertical
    xor byte [si], 1
    jmp .moved
.vertical:
    test ax, 0x50
    jz .frame
    xor byte [si], 2
.moved:
    SOUND 146
    jmp .frame
.cancel:
    mov ax, 148
.leave:
    call HIDE_SECONDARY
    call 0xD000:0xD434
    push ax
    mov ax, 1
    mov bx, 0x070B
    mov cx, 0x0608
    mov dx, 0x01FF
    call 0x4000:FILL_SCREEN_RECT
    pop ax
    ret

; accept_direction_choice: CF = 1 refused.
accept_body:
    mov ax, 10
    call PROGRESS_NIBBLE
    or al, al
    jz .refuse
    cmp al, 4
    ja .refuse
    cmp [0xD840], al
    jae .refuse
    mov al, [0xD840]
    inc al
    mov [0xD84A], al
    dec al
    call 0x5000:0xB900
    clc
    ret
.refuse:
    stc
    ret

; apply_selected_item_effect: SS:SI the slot.
item_use_body:
    pusha
    push ds
    push es
    push ss
    mov ax, 0x9000
    mov es, ax
    mov bl, [ss:si]
    mov bh, 0
    shl bx, 1
    mov bx, [es:bx + 0x41E0]
    mov al, [es:bx]
    test al, 0x02
    jnz .usable
    mov ax, 0
    call 0x4000:0x281F
    stc
    jmp .done
.usable:
    mov al, [ss:si]
    cmp al, 0x7A
    jb .index
    cmp al, 0x80
    jae .high
    sub al, 0x66
    jmp .index
.high:
    sub al, 0x68
.index:
    push bx
    mov ah, 0
    shl ax, 1
    mov bx, ax
    add bx, 0x8604
    mov ax, [cs:bx]
    pop bx
    call ax
.done:
    pop ss
    pop es
    pop ds
    popa
    ret

; wait_menu_error_message: AL the message.
message_body:
    push ds
    push cs
    pop ds
    push ax
    call 0x959A
    pop ax
    mov si, ax
    and si, 0x00FF
    shl si, 1
    mov si, [cs:si + 0x9586]
    mov ax, 1
    mov bx, 0x0E05
    call 0x4000:DRAW_TEXT
.wait:
    call 0x4000:WAIT_VBLANK
    call 0x4000:READ_KEYPAD
    mov ax, [ss:NEW_KEYS]
    test ax, ax
    jz .wait
    push cs
    pop ds
    mov si, AFTER_TEXT
    mov ax, 1
    mov bx, 0x0E05
    call 0x4000:DRAW_TEXT
    pop ds
    ret

; select_field_menu_assignment: 0xD843 the Y key's row.
assignment_body:
    mov bl, [0xD843]
    mov bh, 0
    lea bx, [bx + 0xD0E8]
    mov al, [bx]
    dec al
    mov [0xD844], al
    mov di, 0x7126
    call 0x7242
    call FIELD_MENU_LABEL
    call 0x76C7
    call 0x4000:DMA_SPRITES
    call 0x4000:WAIT_VBLANK
    call 0x4000:DMA_PALETTES
.frame:
    call 0x4000:READ_KEYPAD
    mov ax, [PRESSED_KEYS]
    mov dx, 8
    mov si, 0xD844
    test ax, 0x08
    jnz .cancel
    test ax, 0x04
    jnz .accept
    test ax, 0x50
    jz .redraw
    test ax, 0x10
    jz .down
    mov al, [ss:si]
    cmp al, 0
    jne .up
    mov al, 8
    jmp .store
.up:
    dec al
    jmp .store
.down:
    mov al, [ss:si]
    inc al
    cmp al, 8
    jbe .store
    mov al, 0
.store:
    mov [ss:si], al
    SOUND 146
.redraw:
    mov di, 0x7126
    call 0x7242
    call 0x4000:DMA_SPRITES
    call 0x4000:DMA_PALETTES
    call 0x4000:WAIT_VBLANK
    jmp .frame
.cancel:
    SOUND 148
    ret
.accept:
    SOUND 147
    mov bl, [0xD843]
    mov bh, 0
    mov al, [0xD844]
    inc al
    mov [bx + 0xD0E8], al
    ret

; restore_field_menu_display: AX = 8.
restore_display_body:
    PORT 0x06, 0
    PORT 0x10, 8
    PORT 0x11, 0
    PORT 0x12, 8
    PORT 0x13, 0
    mov ax, 8
    ret

    AT 0xE000
; The item use handlers: handler i notes i and counts the call; CF = 1 for handlers from 0x40.
%assign i 0
%rep 0x98
    AT 0xE000 + 16 * i
    mov byte [ss:0xC900], i
    jmp use_handler_common
%assign i i + 1
%endrep
use_handler_common:
    inc byte [ss:0xC901]
    cmp byte [ss:0xC900], 0x40
    cmc
    ret

    AT MESSAGE_TEXTS
%assign i 0
%rep 10
    AT MESSAGE_TEXTS + 16 * i
    db 0x30 + i, 0x41, 0x42, 0xFF
%assign i i + 1
%endrep
    AT AFTER_TEXT
    db 0x51, 0x52, 0xFF

    AT 0xEF10
progress_text_1:                ; the progress tab's texts, as the tests load them (keys 63, 64)
    db 0x40, 0xFF
    AT 0xEF18
progress_text_2:
    db 0x41, 0xFF

    AT 0xF000
; run_progress_tab: the two rows (0xD842) and the race list's page (0xD852); A runs the row's
; handler from the table at 0x345206 until one returns CF = 1; B leaves.
progress_tab_body:
    mov ax, 0
    mov ds, ax
    mov [0xD842], al
    mov [0xD843], al
    mov [0xD844], al
    mov [0xD845], al
    mov [0xD846], al
    mov [0xD847], al
    mov [0xD84A], al
    mov [0xD84B], al
    mov [0xD852], al
    mov ax, 1
    mov bx, 0
    mov cx, 0x2020
    mov dx, 0x01FF
    call 0x4000:FILL_SCREEN_RECT
    DISPLAY_PORTS
    PORT 0x05, 0
    PORT 0x06, 12
.repeat:
    call 0x54F0
    call 0x5577
    call 0x4000:DMA_SPRITES
    call 0x4000:WAIT_VBLANK
    call 0x4000:DMA_PALETTES
.frame:
    call 0x4000:READ_KEYPAD
    mov ax, [ss:PRESSED_KEYS]
    mov dx, 1                   ; the inlined poll: DX the last row, DH 0
    mov si, 0xD842
    test ax, 0x08
    jz .not_b
    SOUND 148
    ret
.not_b:
    test ax, 0x04
    jnz .accept
    test ax, 0xA0
    jz .not_x
    test ax, 0x80
    call progress_move
    SOUND 146
    jmp .present
.not_x:
    test ax, 0xA00
    jz .present
    mov dl, 4
    mov si, 0xD852
    test ax, 0x800
    call progress_move
    call 0x5CA5
    SOUND 146
    push ds
    push cs
    pop ds
    mov si, progress_text_1
    mov ax, 1
    mov bx, 0x0F03
    call 0x4000:DRAW_TEXT
    mov si, progress_text_2
    mov ax, 1
    mov bx, 0x1003
    call 0x4000:DRAW_TEXT
    pop ds
.present:
    call 0x54F0
    call 0x4000:DMA_SPRITES
    call 0x4000:DMA_PALETTES
    call 0x4000:WAIT_VBLANK
    jmp .frame
.accept:
    SOUND 147
    mov bl, [0xD842]
    mov bh, 0
    shl bx, 1
    mov ax, [cs:0x5206 + bx]
    call ax
    jnc .repeat
    ret

; run_save_tab: the three slot rows (0xD842), opened on the last slot used; A confirms a save
; into the row's slot; up and down move with the wrap; B leaves. The battery path alone: the
; host's save list has no cartridge code.
save_tab_body:
    mov ax, 0
    mov ds, ax
    mov [0xD842], al
    mov [0xD843], al
    mov [0xD84A], al
    mov [0xD84B], al
    call 0x6B04
    mov [0xD842], al
    mov ax, 1
    mov bx, 0
    mov cx, 0x2020
    mov dx, 0x01FF
    call 0x4000:FILL_SCREEN_RECT
    DISPLAY_PORTS
    PORT 0x05, 0
    PORT 0x06, 32
.redraw:
    mov di, 0x60FC
    call 0x61C1
    call 0x61FF
    call 0x653B
    call 0x4000:DMA_SPRITES
    call 0x4000:WAIT_VBLANK
    call 0x4000:DMA_PALETTES
.frame:
    call 0x4000:READ_KEYPAD
    mov ax, [PRESSED_KEYS]
    mov dx, 2
    mov si, 0xD842
    test ax, 0x08
    jz .not_b
    SOUND 148
    ret
.not_b:
    test ax, ax
    jz .present
    test ax, 0x04
    jz .not_a
    SOUND 147
    call 0x6102
    jmp .redraw
.not_a:
    test ax, 0x50
    jz .present
    test ax, 0x10
    call progress_move
    call 0x653B
    SOUND 146
.present:
    mov di, 0x60FC
    call 0x61C1
    call 0x4000:DMA_SPRITES
    call 0x4000:DMA_PALETTES
    call 0x4000:WAIT_VBLANK
    jmp .frame

; The cursor byte at SS:SI moved within 0..DL, wrapping: up when ZF is clear (the up key held),
; down otherwise; AL the new value.
progress_move:
    mov al, [ss:si]
    jz .down
    cmp al, 0
    jne .up
    mov al, dl
    jmp .store
.up:
    dec al
    jmp .store
.down:
    inc al
    cmp al, dl
    jbe .store
    mov al, 0
.store:
    mov [ss:si], al
    ret

    AT 0xF800
test_caller:                    ; 0x34F800: the tests' caller
    call [ss:0x3E02]
    mov byte [ss:0x3E00], 1
.halt:
    hlt
    jmp .halt
    AT 0xF810
far_test_caller:                ; 0x34F810: the same with a far call of the dword at RAM 0x3E04
    call far [ss:0x3E04]
    mov byte [ss:0x3E00], 1
.halt:
    hlt
    jmp .halt
    AT 0xFFFF
    inc ax

CART_BANK 0x35
    AT 0xB900
tower_warp:                     ; 0x35B900: records the crystal in AL, far return
    mov [ss:0xC916], al
    inc byte [ss:0xC919]
    retf
    AT 0xFFFF
    inc ax

CART_BANK 0x39
    AT 0x3F46
crystal_icons:                  ; 0x393F46: 2x2 map words per icon
%assign k 0
%rep 16
    dw 0x0C00 + k
%assign k k + 1
%endrep
    AT 0x41E0
item_pointers:                  ; 0x3941E0: the record offset of each item
%assign i 0
%rep 256
    dw 0x43E0 + i * 8
%assign i i + 1
%endrep
items:                          ; 0x3943E0: eight bytes per item; items with i % 3 == 1 lack
%assign i 0                     ; the field bit 0x02
%rep 256
%if i % 3 == 1
    db 0x01, 0, 0, 5, 0, 0, 0, 0
%else
    db 0x03, 0, 0, 5, 0, 0, 0, 0
%endif
%assign i i + 1
%endrep
    AT 0xFFFF
    inc ax

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
