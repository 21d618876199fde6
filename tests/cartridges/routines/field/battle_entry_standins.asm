; Stand-ins for the entry into battle and its raster transition of bank 0x35 (0x3510A4, 0x3510C6),
; written from the routines' descriptions, for the differential tests in
; tests/game/routines/encounters. Each entry sits at the game's ROM address and jumps to a body
; placed from 0x35E000 on. These are stand-ins, not the game's code. Their callees (the screen
; fill, the palette step, the VBlank wait and keypad read, the palette DMA, the sound driver's
; effect entry, the overlay's removal, the field's display set-up and fade) run natively on both
; sides. Beside them: the transition's line handler, empty per-map effect tables, a counting
; battle engine in bank 0x36 and a VBlank handler of their own in bank 0x3E.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x35
    AT 0x10A4
    jmp battle_body
    AT 0x10C6
    jmp entry_body
    AT 0x1310
    push ax                                ; the line handler: acknowledge
    mov al, 0x10
    out 0xB6, al
    pop ax
    iret

    AT 0x93D5
    dw 0, 0                                ; no display effect on maps 0-1
    AT 0xA302
    dw 0, 0                                ; no frame effect on maps 0-1

    AT 0xE000
; The battle the event prepared: the overlay cleared, the transition, the battle engine, and the
; field rebuilt and faded in after a normal end.
battle_body:
    push ax
    push bx
    push cx
    push dx
    push bp
    push si
    push di
    push es
    push ds
    call 0x5000:0x013B
    call 0x5000:0x10C6
    call 0x6000:0x0062
    call 0x5000:0x03FE
    call 0x5000:0x0387
    pop ds
    pop es
    pop di
    pop si
    pop bp
    pop dx
    pop cx
    pop bx
    pop ax
    retf

entry_body:
    push ax
    push cx
    push dx
    push bx
    push bp
    push si
    push di
    push es
    push ds
    mov ax, 5
    call 0xD000:0xD434
    call 0x4000:0x0009
    mov al, 1
    mov cx, 0x2020
    mov bx, 0
    mov dx, 0x1FEF
    call 0x4000:0x02BC
    mov al, 0
    out 0x08, al
    out 0x09, al
    mov al, 0xE0
    out 0x0A, al
    mov al, 0x90
    out 0x0B, al
    mov al, 0x37
    out 0x00, al
    mov al, 0xF1
    out 0x01, al
    xor ax, ax
    mov ds, ax
    mov [0xD509], ax
    mov [0xD50B], ax
    mov [0xD50D], ax
    mov [0xD50F], ax
    out 0x03, al
    mov word [0x0090], 0x1310
    mov word [0x0092], 0x5000
    in al, 0xB2
    or al, 0x10
    out 0xB2, al
    mov cx, 40
.frame:
    cmp cx, 15
    ja .lit
    push cx
    mov ax, 0
    mov cx, 16
    call 0x4000:0x0607
    pop cx
.lit:
    call 0x4000:0x0009
    call 0x4000:0x078A
    add byte [0xD509], 4
    add byte [0xD50B], 4
    sub byte [0xD50D], 4
    sub byte [0xD50F], 4
    inc byte [0xD50A]
    inc byte [0xD50E]
    dec byte [0xD50C]
    dec byte [0xD510]
    mov bx, 0x0303
    in al, 0x09
    mov ah, al
    in al, 0x08
    add ax, bx
    out 0x08, al
    xchg al, ah
    out 0x09, al
    in al, 0x0B
    mov ah, al
    in al, 0x0A
    sub ax, bx
    out 0x0A, al
    xchg al, ah
    out 0x0B, al
    xchg al, ah
    loop .frame
    in al, 0xB2
    and al, 0xEF
    out 0xB2, al
    mov al, 0x32
    out 0x07, al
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

CART_BANK 0x36
    AT 0x5A3D
    inc word [ss:0xDF88]                   ; the battle's debug menu: counted, the battle cancelled
    mov byte [ss:0xDD2A], 0xFF
    retf

CART_BANK 0x3E
    AT 0x0F00
    GAME_VBLANK_COUNTER         ; VBlank: count, acknowledge

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
