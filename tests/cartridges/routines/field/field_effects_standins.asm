; Stand-ins for the map's palette cycle and tile strip, the area exit, the dialogue window's
; set-up and the split wipe and split fade (bank 0x35), written from the routines' descriptions,
; for the differential tests in tests/game/routines/field_effects. Each entry sits at the game's
; ROM address and jumps to a body placed from 0x35E000 on. These are stand-ins, not the game's
; code. Their callees (the screen fill, the window frame, the palette step, the VBlank wait, the
; keypad read and the palette DMA of the system library; the overlay's removal, the field's fades
; and its display set-up) run natively on both sides. Beside them: three area exits, tileset
; palettes in bank 0xCF, tile-strip graphics in bank 0xED, the split's line handler and a VBlank
; handler of their own.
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
    AT 0x1197
    jmp wipe_body
    AT 0x1271
    jmp fade_body
    AT 0x1310
    push ax                                ; the line handler: acknowledge
    mov al, 0x10
    out 0xB6, al
    pop ax
    iret
    AT 0x8391
    jmp exit_body
    AT 0x8945
    db 0x11, 1, 2, 3, 0x22, 4, 5, 1        ; exit records 0 and 1: {map, x, y, facing}
    db 0, 0x21, 0x1C, 2                    ; exit record 2, to map 0
    AT 0x910D
    dw 0, 0, 0, 1                          ; maps 0-3: their first exit
    AT 0x93D5
    dw 0, 0, 0, 0                          ; no display effect on maps 0-3
    AT 0x957E
    jmp strip_body
    AT 0xA302
    dw 0, 0, 0, 0                          ; no frame effect on maps 0-3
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

; One pass of the split: darken (if asked), wait, show the palettes, drift the four line sets
; apart and close the window by 3 pixels a side.
%macro SPLIT_PASS 0
    cmp cl, 16
    jae %%lit
    push cx
    mov al, 0
    mov cx, 8
    call 0x4000:0x0607
    mov al, 9
    mov cx, 6
    call 0x4000:0x0607
    pop cx
%%lit:
    call 0x4000:0x0009
    call 0x4000:0x078A
    add byte [0xD509], 4
    add byte [0xD50B], 4
    sub byte [0xD50D], 4
    sub byte [0xD50F], 4
    inc byte [0xD50A]
    dec byte [0xD50C]
    inc byte [0xD50E]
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
%endmacro

%macro START_SPLIT 0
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
%endmacro

wipe_body:
    pusha
    push ds
    push es
    push ss
    in al, 0x01
    mov ah, al
    in al, 0x00
    push ax
    call 0x4000:0x0009
    mov ax, 0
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
    mov ax, 1
    mov bx, 0
    mov cx, 0x2020
    mov dx, 0x1FEF
    call 0x4000:0x02BC
    xor ax, ax
    mov ds, ax
    START_SPLIT
    mov cx, 40
.pass:
    SPLIT_PASS
    dec cx
    jnz .pass
    in al, 0xB2
    and al, 0xEF
    out 0xB2, al
    mov al, 0x32
    out 0x07, al
    pop ax
    out 0x00, al
    mov al, ah
    out 0x01, al
    pop ss
    pop es
    pop ds
    popa
    retf

; The area exit numbered by the event's argument: the overlay cleared, a fade to black, the party
; on the exit's map and cell, the field rebuilt and faded in.
exit_body:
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
    call 0x5000:0x03BE
    mov bl, [ss:0xD0DC]
    xor bh, bh
    shl bx, 1
    mov bx, [cs:bx + 0x910D]
    mov al, [ss:0xC827]
    xor ah, ah
    add bx, ax
    shl bx, 2
    mov al, [ss:0xD0DC]
    mov [ss:0xD0D7], al
    mov al, [ss:0xD0DD]
    mov [ss:0xD0D8], al
    mov al, [ss:0xD0DE]
    mov [ss:0xD0D9], al
    mov al, [cs:bx + 0x8945]
    mov [ss:0xD0DC], al
    mov al, [cs:bx + 0x8946]
    mov [ss:0xD0DD], al
    mov al, [cs:bx + 0x8947]
    mov [ss:0xD0DE], al
    mov al, [cs:bx + 0x8948]
    mov [ss:0xC810], al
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
    ret

; The same passes, 24 of them, each darkening; the display registers are left alone.
fade_body:
    pusha
    push ds
    push es
    push ss
    xor ax, ax
    mov ds, ax
    START_SPLIT
    mov cx, 24
.pass:
    push cx
    mov cl, 0                              ; every pass darkens
    SPLIT_PASS
    pop cx
    dec cx
    jnz .pass
    in al, 0xB2
    and al, 0xEF
    out 0xB2, al
    pop ss
    pop es
    pop ds
    popa
    retf

    AT 0xFFFF
    inc ax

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
