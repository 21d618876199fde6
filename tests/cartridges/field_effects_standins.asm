; Stand-ins for the map's palette cycle and tile strip and the dialogue window's set-up (bank
; 0x35), written from the routines' descriptions, for the differential tests in
; tests/game/routines/field_effects. Each entry sits at the game's ROM address and jumps to a body
; placed from 0x35E000 on. These are stand-ins, not the game's code. Their callees (the screen
; fill and the window frame of the system library) run natively on both sides. Beside them:
; tileset palettes in bank 0xCF and tile-strip graphics in bank 0xED of their own.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x0F                             ; bank 0xCF of a 4 MiB cartridge
    AT 0x0000
%assign i 0
%rep 0x400
    db ((i * 29) + 7) & 0xFF
%assign i i + 1
%endrep

CART_BANK 0x2D                             ; bank 0xED
    AT 0x0700
%assign i 0
%rep 0x0E00
    db ((i * 13) ^ 0xA5) & 0xFF
%assign i i + 1
%endrep

CART_BANK 0x35
    AT 0x00AB
    jmp dialogue_body
    AT 0x957E
    jmp strip_body
    AT 0xA686
    jmp palette_body

    AT 0xE000
; One phase byte: 0 to 5, then 0 again (any value above 4 becomes 0).
%macro NEXT_PHASE 1
    inc byte [ss:%1]
    cmp byte [ss:%1], 5
    jbe %%kept
    mov byte [ss:%1], 0
%%kept:
%endmacro

palette_body:
    dec byte [ss:0xD51B]
    jnz .out
    mov byte [ss:0xD51B], 6
    NEXT_PHASE 0xD51A
    NEXT_PHASE 0xD51C
    push ax
    mov al, 0xCF
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
    push ss
    pop es
    mov al, [ss:0xD51A]
    add al, 4
    xor ah, ah
    shl ax, 5
    add ax, [ss:0xD538]
    mov si, ax
    mov di, 0xC440
    mov cx, 16
    rep movsw
    mov al, [ss:0xD51C]
    add al, 10
    xor ah, ah
    shl ax, 5
    add ax, [ss:0xD538]
    mov si, ax
    mov di, 0xC460
    mov cx, 16
    rep movsw
    pop ax
.out:
    ret

strip_body:
    dec byte [ss:0xD51F]
    jnz .out
    mov byte [ss:0xD51F], 0x1C
    inc byte [ss:0xD51E]
    mov al, 0xED
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
    mov ax, ss
    mov es, ax
    mov di, 0x8000
    mov si, [ss:0xD51E]
    and si, 3
    shl si, 7
    add si, 0x700
    mov cx, 7
.dma:
    push ax
    mov ax, si
    out 0x40, al
    mov al, ah
    out 0x41, al
    mov al, 2
    out 0x42, al
    mov al, 0
    out 0x43, al
    mov ax, di
    out 0x44, al
    mov al, ah
    out 0x45, al
    mov al, 0x80
    out 0x46, al
    mov al, 0
    out 0x47, al
    mov al, 0x80
    out 0x48, al
    pop ax
    add si, 0x200
    add di, 0x80
    loop .dma
.out:
    ret

dialogue_body:
    pusha
    push ds
    push es
    push ss
    xor ax, ax
    mov [ss:0xD515], ax
    mov byte [ss:0xD528], 1
    mov al, 2
    mov cx, 0x2020
    mov dx, 0x01FF
    mov bx, 0
    call 0x4000:0x02BC
    mov al, 2
    mov cx, 0x051C
    mov bx, 0x0D00
    call 0x4000:0x0503
    mov byte [ss:0xD52B], 1
    mov word [ss:0xDD28], 0x0386
    mov byte [ss:0xC82B], 0
    mov al, 0x66
    out 0x03, al
    mov ax, 0
    mov ds, ax
    mov word [0x0090], 0x0122
    mov word [0x0092], 0x5000
    in al, 0xB2
    or al, 0x10
    out 0xB2, al
    pop ss
    pop es
    pop ds
    popa
    retf

    AT 0xFFFF
    inc ax

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
