; Stand-ins for the field state reset, overlay clearing and line distortion of bank 0x35, written
; from the routines' descriptions, for the differential tests in tests/game/routines/field_state.
; Each entry sits at the game's ROM address and jumps to a body placed from 0x35E000 on. These
; are stand-ins, not the game's code. Beside them, in bank 0x34, a wave table of their own at
; 0x340CD7 for the distortion.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x34
    AT 0x0CD7
%assign i 0
%rep 256
    dw ((i * 0x9E37) ^ 0x5A5A) & 0xFFFF
%assign i i + 1
%endrep

CART_BANK 0x35
    AT 0x0032
    jmp reset_body
    AT 0x013B
    jmp overlay_body
    AT 0x03E9
    jmp word_buffer_body
    AT 0x048F
    jmp backup_body
    AT 0x4530
    jmp interaction_body
    AT 0x80E3
    jmp event_body
    AT 0xBC21
    jmp distortion_body

    AT 0xE000
reset_body:
    mov ax, 0
    mov es, ax
    mov ds, ax
    mov di, 0xD500
    mov cx, 255
    rep stosw
%macro ZERO8 1-*
%rep %0
    mov byte [%1], 0
%rotate 1
%endrep
%endmacro
    ZERO8 0xC80F, 0xD517, 0xD526, 0xD5A3, 0xD51A, 0xD51C, 0xD6EE, 0xD52C, 0xD52A, 0xD500
    mov [0xD515], ax
    mov [0xD59D], ax
    mov [0xD59F], ax
    mov [0xD501], ax
    mov [0xD503], ax
    mov [0xD505], ax
    mov byte [0xD528], 1
    mov byte [0xD51B], 0x20
    mov byte [0xD51D], 0x20
    mov byte [0xD527], 0x20
    mov byte [0xD5A4], 0x20
    mov ax, 8
    mov [0xD511], ax
    mov [0xD513], ax
    retf

overlay_body:
    pushf
    push ax
    push cx
    push di
    push es
    mov byte [ss:0xD52B], 0
    in al, 0xB2
    and al, 0xEF
    out 0xB2, al
    mov ax, ss
    mov es, ax
    mov di, 0x2000
    mov ax, 0x01FF
    mov cx, 1024
    cld
    rep stosw
    pop es
    pop di
    pop cx
    pop ax
    popf
    retf

word_buffer_body:
    cld
    push ax
    push cx
    push di
    push es
    mov ax, ss
    mov es, ax
    mov ax, 0
    mov cx, 256
    rep stosw
    pop es
    pop di
    pop cx
    pop ax
    retf

backup_body:
    push cx
    push si
    push di
    push ds
    push es
    mov cx, ss
    mov ds, cx
    mov es, cx
    mov si, 0xC000
    mov di, 0x3800
    mov cx, 1024
    rep movsw
    mov byte [ss:0xD6F5], 0
    pop es
    pop ds
    pop di
    pop si
    pop cx
    retf

interaction_body:
    mov ax, 0
    mov [ss:0xC82A], al
    mov [ss:0xC82B], al
    ret

event_body:
    mov byte [ss:0xC825], 0
    mov byte [ss:0xC826], 0
    mov byte [ss:0xC827], 0
    retf

distortion_body:
    push bx
    push cx
    push dx
    push si
    push di
    mov si, ax
    mov di, 0
    mov bx, 0x480
.line:
    mov ax, [ss:0xC80C]
    shl ax, 2
    add ax, bx
    shl ax, 1
    and ax, 0x1F8
    push bx
    push ds
    mov bx, ax
    mov dx, 0x4000
    mov ds, dx
    mov cx, [bx + 0x0CD7]
    pop ds
    pop bx
    mov ax, si
    mul cx
    mov [ss:di + 0xDCFE], ah
    sub bx, 8
    inc di
    cmp di, 144
    jb .line
    mov ax, si
    pop di
    pop si
    pop dx
    pop cx
    pop bx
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
