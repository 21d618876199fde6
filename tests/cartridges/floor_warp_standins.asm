; A stand-in for the floor warp of bank 0x35 (0x35BB52), written from the routine's description,
; for the differential test in tests/game/routines/floor_warp. The entry sits at the game's ROM
; address and jumps to a body placed from 0x35E000 on. This is a stand-in, not the game's code.
; Its callees (the line distortion, the palette step, the frame wait and its VBlank wait, the
; palette DMA, the sound driver's effect entry) run natively on both sides. Beside it: two floor
; arrival records, the warp's line handler and a VBlank handler of their own in bank 0x3E.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x35
    AT 0x8941 + 4 * 2
    db 0x31, 0x0A, 0x0B, 3                 ; floor 2
    AT 0x8941 + 4 * 23
    db 0x47, 0x21, 0x22, 1                 ; floor 23
    AT 0xBB52
    jmp warp_body
    AT 0xBC4D
    push ax                                ; the line handler: acknowledge
    mov al, 0x10
    out 0xB6, al
    pop ax
    iret

    AT 0xE000
warp_body:
    push ax
    push cx
    push dx
    push bx
    push bp
    push si
    push di
    push es
    push ds
    mov al, [ss:0xD84B]
    or al, al
    jz .end
    cmp al, 23
    ja .end
    xor ah, ah
    shl ax, 2
    mov si, ax
    mov ax, 0x5000
    mov ds, ax
    mov al, [si + 0x8941]
    mov [ss:0xD0DC], al
    mov al, [si + 0x8942]
    mov [ss:0xD0DD], al
    mov al, [si + 0x8943]
    mov [ss:0xD0DE], al
    mov al, [si + 0x8944]
    mov [ss:0xC810], al
    mov byte [ss:0xD0AF], 0x66
    mov byte [ss:0xD0B0], 0x20
    mov byte [ss:0xD0B1], 0x1F
    push ss
    pop es
    mov di, 0xDCFE
    mov cx, 128
    xor ax, ax
    cld
    rep stosw
    mov ax, 0x15
    call 0xD000:0xD434
    mov al, 0
    out 0x03, al
    mov word [ss:0x0090], 0xBC4D
    mov word [ss:0x0092], 0x5000
    in al, 0xB2
    or al, 0x10
    out 0xB2, al
    xor cx, cx
.build:
    mov ax, cx
    shr ax, 2
    call 0xBC21
    inc cx
    cmp cx, 64
    jb .build
    mov cx, 16
.pass:
    push cx
    mov ax, 16
    call 0xBC21
    mov ax, 0
    mov cx, 16
    call 0x4000:0x0607
    mov cx, 4
    call 0x4000:0x0000
    call 0x4000:0x078A
    pop cx
    loop .pass
    mov al, 0x40
    out 0xB2, al
    mov byte [ss:0xD6F5], 1
.end:
    pop ds
    pop es
    pop di
    pop si
    pop bp
    pop bx
    pop dx
    pop cx
    pop ax
    retf

    AT 0xFFFF
    inc ax

CART_BANK 0x3E
    AT 0x0F00
    push ax                                ; VBlank: count, acknowledge
    inc word [ss:0xC80C]
    inc byte [ss:0xC80E]
    mov al, 0x40
    out 0xB6, al
    pop ax
    iret

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
