; Stand-ins for the system library's display-hardware routines of bank 0x34 (colour mode,
; hardware palettes, the fade step toward the target palettes, the field menu's DMA restores and
; its display set-up), written from the routines' descriptions, for the differential tests in
; tests/game/routines/menu_display. Each entry sits at the game's ROM address and jumps to a body
; placed from 0x34D000 on. These are stand-ins, not the game's code.
;
; fill_screen_rect (0x3402BC) is translated already and has no code here: the tests install its
; native on both sides.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

FILL_SCREEN_RECT equ 0x02BC

CART_BANK 0x34
    AT 0x0200
    jmp set_color_mode_body
    AT 0x0227
    jmp clear_palettes_body
    AT 0x0240
    jmp copy_palettes_body
    AT 0x0696
    jmp step_down_body
    AT 0x1E5F
    jmp restore_sprites_body
    AT 0x1E7A
    jmp restore_palettes_body
    AT 0x1E95
    jmp restore_screen_one_body
    AT 0x1EB0
    jmp restore_screen_two_body
    AT 0x91A8
    jmp prepare_display_body

    AT 0xD000
set_color_mode_body:
    push ax
    mov ah, al
    in al, 0xA0
    test al, 0x02               ; colour hardware only
    jz .done
    mov al, 7
    out 0xA0, al
    in al, 0x60
    and al, 0x05                ; the current mode's bits 0 and 2 stay
    or al, ah
    out 0x60, al
.done:
    pop ax
    retf

clear_palettes_body:
    push ax
    push cx
    push di
    push es
    cld
    mov cx, 0x0FE0
    mov es, cx
    xor di, di
    xor ax, ax
    mov cx, 0x100
    rep stosw
    pop es
    pop di
    pop cx
    pop ax
    retf

copy_palettes_body:
    cld
    push cx
    push es
    push bx
    mov di, ax
    shl di, 5
    mov bx, 0x0FE0
    mov es, bx
    and cx, 0x0FFF
    shl cx, 4
    cmp ax, 16                  ; nothing past palette RAM
    ja .done
    cmp cx, 0x100
    ja .done
    mov bx, ax
    shl bx, 4
    add bx, cx
    cmp bx, 0x100
    ja .done
    rep movsw
.done:
    pop bx
    pop es
    pop cx
    mov ax, 0x0FE0
    retf

step_down_body:
    pusha
    and cl, 0x1F
    jz .done
    xor ch, ch
    shl cx, 4
    and ax, 0x000F
    shl ax, 5
    mov si, ax
    add si, 0xC600
    mov di, ax
    add di, 0xC400
.word:
    mov ax, [ss:di]
    mov bx, [ss:si]
    mov dl, al
    xor dl, bl
    test dl, 0x0F
    jz .green
    dec al
.green:
    mov dl, al
    xor dl, bl
    test dl, 0xF0
    jz .red
    sub al, 0x10
.red:
    and ah, 0x0F
    and bh, 0x0F
    cmp ah, bh
    je .store
    dec ah
    and ah, 0x0F
.store:
    mov [ss:di], ax
    add si, 2
    add di, 2
    dec cx
    jnz .word
.done:
    popa
    retf

%macro RESTORE 3                ; source, destination, length
    mov ax, 0
    out 0x42, ax
    mov ax, %1
    out 0x40, ax
    mov ax, %2
    out 0x44, ax
    mov ax, %3
    out 0x46, ax
    mov al, 0x80
    out 0x48, al
    ret
%endmacro

restore_sprites_body:
    RESTORE 0xC200, 0xC000, 0x200
restore_palettes_body:
    RESTORE 0xC600, 0xC400, 0x200
restore_screen_one_body:
    RESTORE 0x2000, 0x1000, 0x800
restore_screen_two_body:
    RESTORE 0x2800, 0x1800, 0x800

prepare_display_body:
    mov ax, 0x0008
    out 0x10, ax
    mov ax, 0xFC08
    out 0x12, ax
    mov ax, 0x0001
    mov cx, 0x2020
    mov dx, 0x01FF
    mov bx, 0
    call 0x4000:FILL_SCREEN_RECT
    mov ax, 0x0028
    mov [ss:0xC808], ax
    in al, 0x06
    mov [ss:0xD851], al
    mov al, 4
    out 0x06, al
    ret

    AT 0xFFFF
    inc ax

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
