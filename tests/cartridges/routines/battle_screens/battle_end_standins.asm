; Stand-ins for the battle's end bookkeeping (bank 0x36): the end test, the tally of the standing
; enemies and the party sort after a battle, the whole meat menu with its name builder, picture
; and cursor blink, and the debug menus' cursor and value draws, written from the routines' descriptions, for the
; differential tests in tests/game/routines/battle_screens. Each entry sits at the game's ROM
; address and jumps to a body placed from 0xE600 on. These are stand-ins, not the game's code.
; The byte and record copies, the bit reversal and the progress-block swap they call run as
; natives on both sides.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

%define ACTORS      0xD71A
%define END_FLAGS   0xDCC2
%define ENEMY_COUNT 0xD6D1
%define KEYS        0xDB76
%define ORDER       0xDB7A
%define KEY(k) (0xEE00 + 8 * ((k) - 0x117))   ; the menu texts at 0x8000, 8 bytes a key

CART_BANK 0x36
    AT 0x0ABC
    jmp mark_end_body
    AT 0x0D6D
    jmp tally_body
    AT 0x3F20
    jmp sort_body
    AT 0x3FE1
    ret                         ; copy_byte_advance_stride: native on both sides
    AT 0x3FEC
    ret                         ; stride_copy_row: native on both sides
    AT 0x402B
    ret                         ; reverse_bits_al: native on both sides
    AT 0x4083
    ret                         ; copy_bytes_ds_si_to_ss_di: native on both sides
    AT 0x4134
    jmp meat_reward_body
    AT 0x419F
    jmp menu_state_body
    AT 0x4610
    jmp meat_menu_body
    AT 0x4A06
    jmp meat_cursor_body
    AT 0x517E
    jmp name_string_body
    AT 0x55CD
    retf                        ; draw_numeral_string: native on both sides
    AT 0x56E8
    ret                         ; blank_pad_and_extract_digits: native on both sides
    AT 0x5C25
    jmp settings_cursor_body
    AT 0x5C64
    jmp list_cursor_body
    AT 0x5CA1
    jmp encounter_values_body
    AT 0xC4D7
    ret                         ; restore_saved_registers

    AT 0xE600
; Bit 0x04 when all four party actors are down (an empty slot counts), else bit 0x02 when every
; enemy is down by status or HP.
mark_end_body:
    mov si, ACTORS + 2
    mov cx, 4
.party:
    test byte [ss:si], 0x03
    jz .enemies
    add si, 32
    loop .party
    or byte [ss:END_FLAGS], 0x04
    ret
.enemies:
    mov cl, [ss:ENEMY_COUNT]
    xor ch, ch
    mov si, ACTORS + 4 * 32 + 2
    jcxz .all_down
.enemy:
    test byte [ss:si], 0x03
    jnz .down
    cmp word [ss:si + 1], 0
    jnz .standing
.down:
    add si, 32
    loop .enemy
.all_down:
    or byte [ss:END_FLAGS], 0x02
.standing:
    ret

; The standing enemies of each packed group {monster, count} from 0xD6D5; an actor whose monster
; differs moves to the next pair and is compared again; the fourth move ends the walk.
tally_body:
    mov cl, [ss:ENEMY_COUNT]
    xor ch, ch
    mov di, 0xD6D5
    mov byte [ss:di + 1], 0
    jcxz .done
    mov si, ACTORS + 4 * 32
    mov dl, 4
.actor:
    mov al, [ss:si + 31]
    cmp al, [ss:di]
    je .same
    add di, 2
    dec dl
    jz .done
    mov byte [ss:di + 1], 0
    jmp .actor
.same:
    test byte [ss:si + 2], 0x03
    jnz .next
    cmp word [ss:si + 3], 0
    jz .next
    inc byte [ss:di + 1]
.next:
    add si, 32
    loop .actor
.done:
    ret

; The party by status: keys and permutation, four bubble passes that swap the progress blocks
; with each exchange, then the records from a scratch copy, the leader index following.
sort_body:
    xor ax, ax
    mov ds, ax
    mov si, KEYS
    mov di, 0xD000
    call 0x3FE1
    call 0x3FE1
    call 0x3FE1
    call 0x3FE1
    mov byte [ss:ORDER], 0
    mov byte [ss:ORDER + 1], 1
    mov byte [ss:ORDER + 2], 2
    mov byte [ss:ORDER + 3], 3
    mov ch, 4
.pass:
    xor bx, bx
.pair:
    mov al, [ss:bx + KEYS]
    mov ah, [ss:bx + KEYS + 1]
    cmp al, ah
    je .next
    cmp ah, 0xFF
    je .next
    cmp al, 0xFF
    je .swap
    mov al, ah
    call 0x402B
    and al, 0xF0
    mov dh, al
    mov al, [ss:bx + KEYS]
    call 0x402B
    and al, 0xF0
    cmp dh, al
    jae .next
.swap:
    mov al, [ss:bx + KEYS]
    mov ah, [ss:bx + KEYS + 1]
    mov [ss:bx + KEYS], ah
    mov [ss:bx + KEYS + 1], al
    mov al, [ss:bx + ORDER]
    mov ah, [ss:bx + ORDER + 1]
    mov [ss:bx + ORDER], ah
    mov [ss:bx + ORDER + 1], al
    push ax
    push bx
    mov al, bl
    inc bl
    call 0x4000:0x5F89          ; swap_member_progress
    pop bx
    pop ax
.next:
    inc bl
    cmp bl, 3
    jb .pair
    dec ch
    jnz .pass
    mov ax, ss
    mov ds, ax
    mov si, 0xD000
    mov di, 0xDAFA
    mov cl, 124
    call 0x4083
    mov dl, [ss:0xD0E3]
    mov si, ORDER
    xor al, al
.slot:
    mov bh, [ss:si]
    push ax
    call 0x3FEC
    pop ax
    inc al
    cmp al, 4
    jb .slot
    ret

; The meat's picture: the layer record of monster 0xD719 at 0xD500 (which notes its picture in
; 0xD717), then the picture's 4 tiles to tile 0xC0 and its palette to working palette 12 from
; the meat entry 0x8000:0x2C0D + 6 x picture, and the 2 x 2 map block 0x8000:0x1B9D at row 7,
; column 13 of screen 1 with 0x18C0 added. Registers kept.
meat_reward_body:
    pusha
    push ds
    push es
    mov al, [ss:0xD719]
    mov di, 0xD500
    call 0x35E1                 ; build_formation_layer_record
    mov al, [ss:0xD717]
    xor ah, ah
    mov bx, ax
    shl bx, 1
    add bx, ax
    shl bx, 1
    add bx, 0x2C0D
    push 0x8000
    pop ds
    mov dx, [bx + 2]
    mov si, [bx]
    mov ax, 0x00C0
    mov cx, 4
    call 0x4000:0x028E          ; copy_tiles
    mov si, dx
    mov ax, 0x000C
    mov cx, 1
    mov di, 0xC400
    call 0x4000:0x0582          ; copy_palettes
    call 0x4000:0x078A          ; dma_palettes
    mov si, 0x1B9D
    mov ax, 1
    mov cx, 0x0202
    mov bx, 0x070D
    mov dx, 0x18C0
    call 0x4000:0x0369          ; draw_tilemap_offset
    pop es
    pop ds
    popa
    ret

; The eat-or-leave cursor (sprites 0-3) flips between shown at the eat line and hidden.
meat_cursor_body:
    xor byte [ss:0xDD75], 1
    jnz .hide
    mov word [ss:0xC002], 0x5050
    mov word [ss:0xC006], 0x5850
    mov word [ss:0xC00A], 0x5058
    mov word [ss:0xC00E], 0x5858
    ret
.hide:
    mov word [ss:0xC002], 0x0090
    mov word [ss:0xC006], 0x0090
    mov word [ss:0xC00A], 0x0090
    mov word [ss:0xC00E], 0x0090
    ret

; Monster AL's name record (0x9000:0x6FE0, 9 bytes a record) as words at SS:DI up to 0xD9 or
; 0xFF, with no length limit, then 0xFFFF. Registers kept.
name_string_body:
    pusha
    push ds
    xor ah, ah
    mov si, ax
    shl si, 3
    add si, ax
    add si, 0x6FE0
    mov bx, 0x9000
    mov ds, bx
.char:
    mov al, [si]
    cmp al, 0xD9
    je .end
    cmp al, 0xFF
    je .end
    xor ah, ah
    shl ax, 1
    mov [ss:di], ax
    add di, 2
    inc si
    jmp .char
.end:
    mov word [ss:di], 0xFFFF
    pop ds
    popa
    retf

; The debug menus' cursor (sprites 0-3, Y and X only) at the line of 0xDD2A (double-spaced,
; X 8) or 0xDD2B (single-spaced, X 0): Y = (8 x text row - 4) AND 0xFC. Registers kept.
settings_cursor_body:
    pusha
    mov al, [ss:0xDD2A]
    shl al, 1
    add al, 4
    mov bl, 8
    jmp cursor_common
list_cursor_body:
    pusha
    mov al, [ss:0xDD2B]
    add al, 4
    mov bl, 0
cursor_common:
    shl al, 3
    sub al, 4
    and al, 0xFC
    mov [ss:0xC002], al
    mov [ss:0xC006], al
    add al, 8
    mov [ss:0xC00A], al
    mov [ss:0xC00E], al
    mov [ss:0xC003], bl
    mov [ss:0xC00B], bl
    add bl, 8
    mov [ss:0xC007], bl
    mov [ss:0xC00F], bl
    popa
    ret

; The configuration menu's four values at column 14 of screen 1: the formation set and formation
; as numbers (rows 4, 6), the two switches as texts (rows 8, 10). Registers kept.
encounter_values_body:
    pusha
    push ds
    push es
    mov bx, 0x040E
    mov al, [ss:0xDD2D]
    call number_at
    mov bx, 0x060E
    mov al, [ss:0xDD2E]
    call number_at
    mov bx, 0x080E
    mov al, [ss:0xDD2F]
    mov si, KEY(0x142)
    call switch_at
    mov bx, 0x0A0E
    mov al, [ss:0xDD30]
    mov si, KEY(0x143)
    call switch_at
    pop es
    pop ds
    popa
    ret

number_at:                      ; AL = value, BX = cell
    push bx
    xor ah, ah
    xor dx, dx
    mov ds, dx
    mov si, 0xDC7B
    call 0x4000:0x0B73          ; number_to_digits
    call 0x56E8                 ; blank_pad_and_extract_digits: AX = 3
    mov byte [ss:0xDC75], 1
    mov byte [ss:0xDC76], 0
    pop bx
    mov cx, 1
    mov dl, 0
    mov si, 0xDC7B
    call 0x6000:0x55CD          ; draw_numeral_string
    ret

switch_at:                      ; AL = value, BX = cell, SI = the key's text at 0x8000
    or al, al
    jnz .key
    mov si, 0x1A9D
.key:
    push 0x8000
    pop ds
    mov ax, 1
    call 0x4000:0x091D          ; draw_text
    ret

; The meat menu's screen for a member who can eat, with the preview option off: the type the
; member would become (its own when the meat tables give none or the same) and whether eating
; changes nothing, then the option cursor's blink and a frame.
menu_state_body:
    or al, al
    jnz .done                   ; the other modes are not stood in for
    push bx
    mov byte [ss:0xEC82], 0
    mov bl, [ss:0xD713]
    xor bh, bh
    shl bx, 5
    mov al, [ss:bx + ACTORS + 31]
    mov ah, [ss:0xD719]
    call 0x4000:0x11A0          ; lookup_meat_transformation
    cmp al, 0xFF
    je .same
    cmp al, [ss:bx + ACTORS + 31]
    jne .store
.same:
    mov byte [ss:0xEC82], 1
    mov al, [ss:bx + ACTORS + 31]
.store:
    mov [ss:0xD715], al
    pop bx
    test byte [ss:0xD0E7], 0x08
    jnz .done
    call 0x4A06                 ; toggle_meat_menu_cursor
    call 0x6000:0x64EF          ; present_battle_frame_scrolled
.done:
    ret

; --- The meat menu ---
; The whole menu after a won battle: the meat's prompt, the eat-or-leave question, the member
; choice and the eating. The host's battle screen, which lets B leave the question, is the
; host's alone: the cartridge's code never leaves on B. Its screens, popups, cursor sprites,
; sounds and the member's rebuild are the registered natives on both sides. The menu's own steps
; keep the registers its callees leave (the description gives none at its return, and the
; battle engine reads none): only the key word in AX, the equipment flags in AL, the mode in AL
; and what each call is given change them.

%macro MEAT_HIDE 1
    mov word [ss:0xC002 + 4 * (%1)], 0x0090
%endmacro

meat_hide_all:
    MEAT_HIDE 0
    MEAT_HIDE 1
    MEAT_HIDE 2
    MEAT_HIDE 3
meat_hide_members:
    MEAT_HIDE 4
    MEAT_HIDE 5
    MEAT_HIDE 6
    MEAT_HIDE 7
    ret

; A frame, the keypad, AX = the new presses (0xC804) or with the repeats (0xC806).
meat_new_keys:
    call 0x6000:0x64EF          ; present_battle_frame_scrolled
    call 0x4000:0x005C          ; read_keypad
    mov ax, [ss:0xC804]
    ret
meat_keys:
    call 0x6000:0x64EF
    call 0x4000:0x005C
    mov ax, [ss:0xC806]
    ret

%macro MEAT_SOUND 1
    push ax
    mov al, %1
    call 0xD000:0xD434          ; play_sound_effect
    pop ax
%endmacro

; ZF set when party actor AL (0-3) can act: its status has neither 0x01 nor 0x02.
meat_can_act:
    push bx
    mov bl, al
    xor bh, bh
    shl bx, 5
    test byte [ss:bx + 0xD71A + 2], 0x03
    pop bx
    ret

; AL = party member AL's equipment flags; ZF clear when it can eat (bit 6).
meat_can_eat:
    push bx
    push cx
    mov bl, al
    xor bh, bh
    mov cx, bx
    shl bx, 5
    sub bx, cx
    pop cx
    mov al, [ss:bx + 0xD000 + 10]
    pop bx
    test al, 0x40
    ret

; The option cursor at the line 0xD714 (0 eat, 1 leave), its tiles drawn.
meat_option_cursor:
    mov al, [ss:0xD714]
    shl al, 3
    add al, 0x50
    mov ah, 0x50
    mov [ss:0xC002], ax
    mov ah, 0x58
    mov [ss:0xC006], ax
    add al, 8
    mov ah, 0x50
    mov [ss:0xC00A], ax
    mov ah, 0x58
    mov [ss:0xC00E], ax
    call 0x6000:0x53BF          ; draw_battle_cursor_tiles
    ret

; The member under the cursor's screen: mode 0 when it can eat, 2 when not; the member cursor.
meat_selected_member:
    mov byte [ss:0xD6E1], 0
    mov al, [ss:0xD713]
    mov [ss:0xDC66], al
    call meat_can_eat
    mov al, 0
    jnz .draw
    mov al, 2
.draw:
    call 0x419F                 ; draw_transformation_menu_state
    call 0x3434                 ; the member cursor
    ret

; Member slot %1's figure reloaded unless the slot is empty (status 0xFF), as the battle setup
; loads them: 16 tiles from 0x380 and one palette from 8 a slot.
%macro MEAT_FIGURE 1
    mov si, 0xD000 + 31 * (%1)
    cmp byte [ss:si], 0xFF
    je %%next
    mov byte [ss:0xDCBC], %1
    call 0x1C98                 ; load_battle_actor_graphics
%%next:
    add word [ss:0xDCD5], 0x10
    inc word [ss:0xDCD7]
%endmacro

meat_menu_body:
    call meat_hide_all
    call 0x6000:0x64EF
    mov byte [ss:0xD6E2], 0
    mov byte [ss:0xD712], 0
    mov byte [ss:0xD714], 0
    mov byte [ss:0xD6E1], 0
    mov byte [ss:0xDC66], 0
    mov byte [ss:0xD715], 0
    mov byte [ss:0xD716], 0
    push ax
    mov al, 0
.first:
    call meat_can_act
    jz .found
    inc al
    cmp al, 4
    jb .first
.found:
    mov [ss:0xD713], al
    pop ax
    mov al, 0xFF
    call 0x419F                 ; the meat and its prompt
.wait_a:
    call meat_new_keys
    test al, 0x04
    jz .wait_a
    MEAT_SOUND 0x93
.redraw:
    mov al, 1
    call 0x419F
    mov byte [ss:0xDC66], 0
    cmp byte [ss:0xD712], 0
    jne .member_redraw
.question:
    call meat_keys
    test al, 0x04
    jnz .question_a
    test al, 0x50
    jz .question
    MEAT_SOUND 0x92
    xor byte [ss:0xD714], 1
    call meat_option_cursor
    jmp .question
.question_a:
    MEAT_SOUND 0x93
    cmp byte [ss:0xD714], 1
    je .leave
    mov byte [ss:0xD712], 1
    MEAT_SOUND 0x93
    jmp .redraw
.leave:
    call meat_hide_all
    call 0x6000:0x64EF
    ret

.member_redraw:
    call meat_selected_member
.members:
    call 0x4A06                 ; toggle_meat_menu_cursor
    mov byte [ss:0xD6E1], 0
    push ax
    mov al, [ss:0xD713]
    mov [ss:0xDC66], al
    pop ax
    call 0x3434
    call meat_keys
    test al, 0x04
    jnz .member_a
    test al, 0x08
    jnz .member_b
    test al, 0xA0
    jz .members
    MEAT_SOUND 0x92
    push cx
    push dx
    mov dh, al
    mov dl, [ss:0xD713]
    mov cx, 4
.step:
    test dh, 0x20
    jz .left
    inc dl
    jmp .wrap
.left:
    dec dl
.wrap:
    and dl, 3                   ; 4 -> 0, -1 -> 3
    push ax
    mov al, dl
    call meat_can_act
    pop ax
    jz .stepped
    loop .step
.stepped:
    mov [ss:0xD713], dl
    pop dx
    pop cx
    call meat_selected_member
    jmp .members
.member_b:
    MEAT_SOUND 0x94
    mov al, 1
    call 0x419F
    mov byte [ss:0xDD75], 1
    call 0x4A06
    mov byte [ss:0xD712], 0
    call meat_hide_members
    call 0x6000:0x64EF
    jmp .question
.member_a:
    MEAT_SOUND 0x93
    mov al, [ss:0xD713]
    call meat_can_eat
    jnz .eat
    MEAT_SOUND 0x2A
    jmp .members

.eat:
    call 0x6000:0x548C          ; clear_battle_background: columns 0-29
    call 0x6000:0x2E00          ; load_formation_set, AL as the member's flags leave it
    call meat_hide_all
    call 0x6000:0x64EF
    xor ax, ax
    mov bx, 0x0A01
    mov cx, 0x041C
    call 0x4000:0x047F          ; draw_window_alt: screen 0, row 10, column 1, 28 x 4
    cmp byte [ss:0xEC82], 1
    jne .change
    mov byte [ss:0xD60E], 0
    call 0xB1BA                 ; show_no_effect_message
    jmp .final
.change:
    mov byte [ss:0xDD73], 0
    call 0x7000:0x9900          ; play_directional_transformation_effect
    mov al, [ss:0xD713]
    mov ah, [ss:0xD715]
    call 0x4000:0x11F8          ; initialize_monster_member
    mov bl, [ss:0xD713]
    mov ah, [ss:0xD719]
    mov al, [ss:0xD715]
    call 0x4000:0x5EB7          ; append_progress_history
    mov word [ss:0xDCD5], 0x0380
    mov word [ss:0xDCD7], 8
    MEAT_FIGURE 0
    MEAT_FIGURE 1
    MEAT_FIGURE 2
    MEAT_FIGURE 3
    ; The member's actor gets the new monster's HP (its record's word at +3).
    mov al, [ss:0xD715]
    call 0x4091                 ; battle_table_pointer: ES:DI at the record
    push ax
    push bx
    mov ax, [es:di + 3]
    mov bl, [ss:0xD713]
    xor bh, bh
    shl bx, 5
    mov [ss:bx + 0xD71A + 3], ax
    pop bx
    pop ax
    pusha
    push ds
    push es
    push ss
    mov dl, 0x0F
    mov al, 1
    mov byte [ss:0xEC81], 1
    call 0x271F                 ; draw_battle_skill_list
    pop ss
    pop es
    pop ds
    popa
    call 0x2A39                 ; draw_battle_member_panels
    mov byte [ss:0xDD73], 0xFF
    call 0x7000:0x9900
    push ax
    mov al, [ss:0xD713]
    mov [ss:0xDB79], al
    mov [ss:0xDBFE], al
    pop ax
    mov byte [ss:0xD60E], 0
    call 0xAC12                 ; show_transformation_result_message
.final:
    call meat_new_keys
    test al, 0x04
    jz .final
    ret

CART_BEGIN 0x400000
start:
    hlt
    jmp start
CART_END start
