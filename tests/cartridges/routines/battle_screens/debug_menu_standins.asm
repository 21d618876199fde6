; Stand-ins for the game's debug menus before a battle (bank 0x36): the two menu screens with
; their labels, the party status menu's values and the end of a menu frame, written from the
; routines' descriptions for the differential tests in tests/game/routines/battle_screens. Each
; entry sits at the game's ROM address. These are stand-ins, not the game's code. The library's
; screen fill, windows, text, digits, transfers and frame wait, and the battle screens' digit
; padding and numeral drawing run as natives on both sides. The tests lay these bytes over the
; battle end's stand-ins, in rooms those leave empty; the keys' texts lie in the cartridge at
; 0x8000:KEY(k), where the tests' text table finds them too.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

%define KEY(k) (0xEE00 + 8 * ((k) - 0x117))
%define ON_TEXT 0x1A98          ; the cartridge's own texts, named by no key
%define MEMBER 0xDD31
%define VALUES 0xDD32
%define LINE 0xDD2B

; Key %1's text at cell %2 of screen 1.
%macro LABEL 2
    mov si, KEY(%1)
    mov bx, %2
    call label_at
%endmacro

; A menu screen's frame: screen 1 filled with the blank cell, the title window and the body window
; on screen 0.
%macro MENU_FRAME 0
    mov al, 1
    xor bx, bx
    mov cx, 0x2020
    mov dx, 0x01FF
    call 0x4000:0x02BC          ; fill_screen_rect
    mov al, 0
    mov bx, 0x0001
    mov cx, 0x021C
    call 0x4000:0x0503          ; draw_window
    mov al, 0
    mov bx, 0x0201
    mov cx, 0x101C
    call 0x4000:0x0503
%endmacro

CART_BANK 0x36
; draw_debug_extended_menu: the party status menu's frame, title and twelve labels. Registers kept.
    AT 0x5865
extended_menu:
    pusha
    push ds
    push es
    MENU_FRAME
    LABEL 0x12E, 0x0101
    LABEL 0x12F, 0x0402
    LABEL 0x130, 0x0503
    LABEL 0x131, 0x0603
    LABEL 0x132, 0x0703
    LABEL 0x133, 0x0803
    LABEL 0x134, 0x0903
    LABEL 0x135, 0x0A03
    LABEL 0x136, 0x0B03
    LABEL 0x137, 0x0C03
    LABEL 0x138, 0x0D03
    LABEL 0x139, 0x0E03
    LABEL 0x13A, 0x0F02
    pop es
    pop ds
    popa
    retf

; DS:SI = 0x8000:SI drawn at cell BX of screen 1.
label_at:
    push 0x8000
    pop ds
    mov ax, 1
    call 0x4000:0x091D          ; draw_text
    ret

; draw_debug_settings_menu: the configuration menu's frame, title and six labels. Registers
; kept.
    AT 0x598A
settings_menu:
    pusha
    push ds
    push es
    MENU_FRAME
    LABEL 0x13B, 0x0101
    LABEL 0x13C, 0x0403
    LABEL 0x13D, 0x0603
    LABEL 0x13E, 0x0803
    LABEL 0x13F, 0x0A03
    LABEL 0x140, 0x0C03
    LABEL 0x141, 0x0E03
    pop es
    pop ds
    popa
    retf

; run_debug_configuration_menu: the screen set up and faded in, then a frame at a time until
; Start hands the formation and the switches to the battle or A on the last line leaves without.
    AT 0x5A3D
configuration_menu:
    call 0x4000:0x0009          ; wait_vblank
    mov al, 0
    out 0x00, al
    out 0x01, al
    mov al, 8
    out 0x10, al
    mov al, 0
    out 0x11, al
    out 0x12, al
    mov al, 4
    out 0x13, al
    push 0x9000
    pop ds
    mov si, 0x0080
    mov ax, 0x0100
    mov cx, 0x0100
    call 0x4000:0x028E          ; copy_tiles
    mov si, 0x0000
    mov di, 0xC600
    mov ax, 15
    mov cx, 1
    call 0x4000:0x0582          ; copy_palettes
    mov si, 0x0020
    mov di, 0xC600
    mov ax, 7
    mov cx, 1
    call 0x4000:0x0582
    call 0x6000:0x598A          ; draw_debug_settings_menu
    mov al, 7
    out 0x00, al
    mov al, 0
    out 0x01, al
    call 0x19E1                 ; fade_in_battle_scene
    mov byte [ss:0xDD2A], 0
    mov al, [ss:0xC884]
    mov [ss:0xDD2F], al
    mov al, [ss:0xC883]
    mov [ss:0xDD30], al
    mov byte [ss:MEMBER], 0
    push bx
    xor bx, bx
.clear:
    mov byte [ss:VALUES + bx], 0
    inc bx
    cmp bx, 40
    jb .clear
    pop bx
    mov di, 0xC000
    call 0x6000:0x53BF          ; draw_battle_cursor_tiles
.frame:
    call 0x5CA1                 ; draw_debug_encounter_values
    call 0x5C25                 ; position_debug_settings_cursor
    call 0x5F5C                 ; upload_debug_menu_frame
    call 0x4000:0x005C          ; read_keypad
    mov ax, [ss:0xC806]
    test al, 0x02
    jnz .start
    test al, 0x04
    jnz .a
    test al, 0x10
    jnz .up
    test al, 0x20
    jnz .right
    test al, 0x40
    jnz .down
    test al, 0x80
    jnz .left
    jmp .frame
.start:
    push ax
    xor ah, ah
    mov al, [ss:0xDD2E]
    mov [ss:0xC818], ax
    mov al, [ss:0xDD2D]
    mov [ss:0xC81A], ax
    mov al, [ss:0xDD2F]
    mov [ss:0xC884], al
    mov al, [ss:0xDD30]
    mov [ss:0xC883], al
    pop ax
    call 0x19B6                 ; fade_all_palettes_to_black
    retf
.a:
    cmp byte [ss:0xDD2A], 4
    jne .not_party
    call 0x6000:0x5F74          ; run_debug_party_status_menu
    call 0x6000:0x598A          ; draw_debug_settings_menu
    jmp .frame
.not_party:
    cmp byte [ss:0xDD2A], 5
    jne .frame
    mov byte [ss:0xDD2A], 0xFF
    call 0x19B6
    retf
.up:
    cmp byte [ss:0xDD2A], 0
    jne .up_one
    mov byte [ss:0xDD2A], 5
    jmp .frame
.up_one:
    dec byte [ss:0xDD2A]
    jmp .frame
.down:
    cmp byte [ss:0xDD2A], 5
    jne .down_one
    mov byte [ss:0xDD2A], 0
    jmp .frame
.down_one:
    inc byte [ss:0xDD2A]
    jmp .frame
.right:
    push 1
    jmp .change
.left:
    push 0
.change:
    call change_setting
    jmp .frame

; The word on the stack 1: X2, 0: X4 on the configuration menu's line: the formation set held at
; 0 and 46, the formation wrapping, the switches flipped; the last two lines have nothing to
; change. Every register kept.
change_setting:
    pusha
    mov bp, sp
    mov dl, [bp + 18]
    call change_body
    popa
    ret 2

change_body:
    xor bh, bh
    mov bl, [ss:0xDD2A]
    cmp bl, 0
    je .formation_set
    cmp bl, 1
    je .formation
    cmp bl, 3
    ja .done
    xor byte [ss:0xDD2D + bx], 1
    ret
.formation_set:
    mov al, [ss:0xDD2D]
    or dl, dl
    jz .set_down
    cmp al, 46
    je .done
    inc byte [ss:0xDD2D]
    ret
.set_down:
    cmp al, 0
    je .done
    dec byte [ss:0xDD2D]
    ret
.formation:
    or dl, dl
    jz .formation_down
    inc byte [ss:0xDD2E]
    ret
.formation_down:
    dec byte [ss:0xDD2E]
.done:
    ret

; draw_debug_configuration_values: the member shown as a number at row 4, then its ten edit
; values as texts at rows 5-14, column 14. Registers kept.
    AT 0x5D32
configuration_values:
    pusha
    push ds
    push es
    mov bx, 0x040E
    mov al, [ss:MEMBER]
    call number_at
    xor ah, ah
    mov al, [ss:MEMBER]
    shl ax, 1
    mov di, ax
    shl ax, 2
    add di, ax                  ; the member's first edit value: 10 x member
    xor cx, cx                  ; k
.line:
    mov al, [ss:VALUES + di]
    cmp cl, 3
    jae .status
    ; k = 0-2: keys 0x144 + 3k (other values), + 1 (value 0), + 2 (value 1)
    mov dl, cl
    add dl, cl
    add dl, cl
    cmp al, 0
    je .zero
    cmp al, 1
    je .one
    jmp .keyed
.zero:
    add dl, 1
    jmp .keyed
.one:
    add dl, 2
.keyed:
    xor dh, dh
    mov si, dx
    shl si, 3
    add si, KEY(0x144)
    jmp .draw
.status:
    ; k = 3-9: the cartridge's own text for 1, else key 0x14D + (k - 3)
    mov si, ON_TEXT
    cmp al, 1
    je .draw
    mov si, cx
    sub si, 3
    shl si, 3
    add si, KEY(0x14D)
.draw:
    mov bx, cx
    add bx, 5
    mov bh, bl
    mov bl, 14
    push cx
    push di
    call label_at
    pop di
    pop cx
    inc di
    inc cx
    cmp cx, 10
    jb .line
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
    call 0x56E8                 ; blank_pad_and_extract_digits
    mov byte [ss:0xDC75], 1
    mov byte [ss:0xDC76], 0
    pop bx
    mov cx, 1
    mov dl, 0
    mov si, 0xDC7B
    call 0x6000:0x55CD          ; draw_numeral_string
    ret

; upload_debug_menu_frame: the sprite table and palettes sent, sprites 0-3 shown, a frame waited.
; Registers kept.
    AT 0x5F5C
    jmp upload_frame

; run_debug_party_status_menu: the party status menu, a frame at a time until Start applies the
; edit values or A on the last line leaves without them.
    AT 0x5F74
party_status_menu:
    call 0x6000:0x5865          ; draw_debug_extended_menu
    mov byte [ss:LINE], 0
.frame:
    call 0x5D32                 ; draw_debug_configuration_values
    call 0x5C64                 ; position_debug_list_cursor
    call 0x5F5C                 ; upload_debug_menu_frame
    call 0x4000:0x005C          ; read_keypad
    mov ax, [ss:0xC806]
    test al, 0x02
    jnz .start
    test al, 0x04
    jnz .a
    test al, 0x10
    jnz .up
    test al, 0x20
    jnz .right
    test al, 0x40
    jnz .down
    test al, 0x80
    jnz .left
    jmp .frame
.a:
    cmp byte [ss:LINE], 11
    jne .frame
    push bx
    xor bx, bx
.clear:
    mov byte [ss:VALUES + bx], 0
    inc bx
    cmp bx, 36
    jb .clear
    pop bx
    retf
.up:
    cmp byte [ss:LINE], 0
    jne .up_one
    mov byte [ss:LINE], 11
    jmp .frame
.up_one:
    dec byte [ss:LINE]
    jmp .frame
.down:
    cmp byte [ss:LINE], 11
    jne .down_one
    mov byte [ss:LINE], 0
    jmp .frame
.down_one:
    inc byte [ss:LINE]
    jmp .frame
.right:
    push 1
    call edit_value
    jmp .frame
.left:
    push 0
    call edit_value
    jmp .frame
.start:
    pusha
    call apply_values
    popa
    retf

; The word on the stack 1: X2 raises the value of the cursor's line, 0: X4 lowers it. The
; menu's bookkeeping keeps every register: only its key reads leave AX.
edit_value:
    pusha
    mov bp, sp
    mov dl, [bp + 18]
    call edit_body
    popa
    ret 2

edit_body:
    mov bl, [ss:LINE]
    cmp bl, 0
    jne .value
    mov al, [ss:MEMBER]
    or dl, dl
    jz .member_down
    cmp al, 3
    je .done
    inc byte [ss:MEMBER]
    ret
.member_down:
    cmp al, 0
    je .done
    dec byte [ss:MEMBER]
    ret
.value:
    cmp bl, 10
    ja .done
    mov cl, 2                   ; the largest value: 2 for the stats, 1 for the statuses
    cmp bl, 3
    jbe .largest
    mov cl, 1
.largest:
    dec bl
    xor bh, bh
    xor ah, ah
    mov al, [ss:MEMBER]
    shl ax, 1
    add bx, ax
    shl ax, 2
    add bx, ax                  ; 10 x member + line - 1
    mov al, [ss:VALUES + bx]
    or dl, dl
    jz .lower
    cmp al, cl                  ; a value past the largest (never written by the menu) stays too
    jae .done
    inc al
    mov [ss:VALUES + bx], al
    ret
.lower:
    cmp al, 0
    je .done
    dec al
    mov [ss:VALUES + bx], al
.done:
    ret

; Start: each member's three stat values into the bonuses (1: +1, 2: 0xFF, else 0) and each
; status value of 1 ORed into the member's status byte, in the table's bit order.
apply_values:
    xor di, di                  ; member
.member:
    mov ax, di
    shl ax, 1
    mov si, ax
    shl ax, 2
    add si, ax                  ; 10 x member
    xor bx, bx
.stat:
    mov al, [ss:VALUES + si + bx]
    mov ah, 0
    cmp al, 1
    jne .not_one
    mov ah, 1
.not_one:
    cmp al, 2
    jne .bonus
    mov ah, 0xFF
.bonus:
    push bx
    shl bx, 2
    mov [ss:0xDD5A + bx + di], ah
    pop bx
    inc bx
    cmp bx, 3
    jb .stat
    mov bp, di
    shl bp, 5
    sub bp, di                  ; the member's record: 31 x member
    xor bx, bx
.status:
    cmp byte [ss:VALUES + si + bx + 3], 1
    jne .next_status
    mov al, [cs:status_bits + bx]
    or [ss:0xD000 + bp], al
.next_status:
    inc bx
    cmp bx, 7
    jb .status
    inc di
    cmp di, 4
    jb .member
    ret

status_bits:
    db 0x10, 0x80, 0x40, 0x20, 0x08, 0x04, 0x02

upload_frame:
    pusha
    push ds
    push es
    call 0x4000:0x075B          ; dma_sprite_table
    call 0x4000:0x078A          ; dma_palettes
    mov al, 0
    out 0x05, al
    mov al, 4
    out 0x06, al
    call 0x4000:0x0009          ; wait_vblank
    pop es
    pop ds
    popa
    ret

CART_BANK 0x3F
    AT 0x0000
start:
    jmp start
CART_END start
