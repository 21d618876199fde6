; Stand-ins for the battle frame's routines (frame flush, palette loads, pane clears, marker
; variant, fades), the damage meter with the party-hit shake and the screen shakes (bank 0x36),
; written from the routines' descriptions, for the differential tests in tests/game/routines/battle_screens. Each
; entry sits at the game's ROM address and jumps to a body placed from 0xC000 on. These are
; stand-ins, not the game's code. The library's routines, the sound driver's effect entry and
; the party boxes' redraw run as natives on both sides.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

%define LIB_WAIT_VBLANK        0x0009
%define LIB_DRAW_TILEMAP_AT    0x0369
%define LIB_COPY_PALETTES      0x0582
%define LIB_DARKEN_STEP        0x0607
%define LIB_STEP_UP_TOWARD     0x063D
%define LIB_DMA_SPRITES        0x075B
%define LIB_DMA_PALETTES       0x078A

; Ports 0x10-0x13 <- the four bytes, then one frame.
%macro SCROLL 4
    mov al, %1
    out 0x10, al
    mov al, %2
    out 0x11, al
    mov al, %3
    out 0x12, al
    mov al, %4
    out 0x13, al
%endmacro

; The four battle palettes from 0x2000:[0xD559 bank, 0xD553 offset] to %1.
%macro PALETTE_LOAD 1
    push ax
    push cx
    push si
    push di
    push ds
    mov al, [ss:0xD559]
    out 0xC2, al
    mov si, [ss:0xD553]
    push 0x2000
    pop ds
    mov ax, 0
    mov cx, 4
    mov di, %1
    call 0x4000:LIB_COPY_PALETTES
    pop ds
    pop di
    pop si
    pop cx
    pop ax
    retf
%endmacro

; Screen 1's rows 0-11, columns %1 to %2 (row 0 from %3).
%macro CLEAR 3
    push ax
    push cx
    push dx
    push bx
    mov bh, 0
    mov bl, %3
%%cell:
    push bx
    mov al, 1
    mov cx, 0x0101
    push 0x9000
    pop ds
    mov si, 0x227E
    mov dx, 0x1F00
    call 0x4000:LIB_DRAW_TILEMAP_AT
    pop bx
    inc bl
    cmp bl, %2
    jbe %%cell
    mov bl, %1
    inc bh
    cmp bh, 12
    jb %%cell
    pop bx
    pop dx
    pop cx
    pop ax
    retf
%endmacro

CART_BANK 0x36
    AT 0x0142
    jmp flush_body
    AT 0x19B6
    jmp fade_out_body
    AT 0x19E1
    jmp fade_in_body
    AT 0x2B62
    jmp shake_body
    AT 0x4A84
    jmp palette_backup_body
    AT 0x4AAC
    jmp palette_display_body
    AT 0x4AD4
    jmp shake_once_body
    AT 0x4B38
    jmp shake_diagonal_body
    AT 0x4BC8
    jmp shake_horizontal_body
    AT 0x4F43
    jmp meter_step_body
    AT 0x4FB1
    jmp meter_target_body
    AT 0x528E
    jmp marker_body
    AT 0x548C
    jmp clear_background_body
    AT 0x54D1
    jmp clear_left_body
    AT 0x5516
    jmp clear_right_body
    AT 0x555B
    jmp clear_inner_body
    AT 0x64EF
    jmp present_body

    AT 0xC000
flush_body:
    call 0x4000:LIB_DMA_SPRITES
    call 0x4000:LIB_DMA_PALETTES
    mov al, 0
    out 0x05, al
    cmp byte [ss:0xD6E2], 5
    jne .count
    mov al, 0
    out 0x06, al
    jmp .wait
.count:
    mov al, 0x37
    out 0x06, al
    mov al, [ss:0xDC16]
    inc al
    mov [ss:0xDC16], al
    cmp al, 35
    jne .wait
    mov byte [ss:0xDC16], 0
    mov al, [ss:0xDC17]
    xor al, 1
    mov [ss:0xDC17], al
.wait:
    call 0x4000:LIB_WAIT_VBLANK
    retf

fade_out_body:
    mov cx, 16
.step:
    push cx
    mov ax, 0
    mov cx, 16
    call 0x4000:LIB_DARKEN_STEP
    call 0x4000:LIB_DMA_SPRITES
    call 0x4000:LIB_WAIT_VBLANK
    mov al, 0
    out 0x05, al
    out 0x06, al
    call 0x4000:LIB_DMA_PALETTES
    pop cx
    loop .step
    ret

fade_in_body:
    push 0
    pop ds
    push 0
    pop es
    cld
    mov di, 0xC400
    mov cx, 256
    mov ax, 0
    rep stosw
    mov cx, 16
.step:
    push cx
    mov ax, 0
    mov cx, 16
    call 0x4000:LIB_STEP_UP_TOWARD
    call 0x4000:LIB_DMA_SPRITES
    call 0x4000:LIB_WAIT_VBLANK
    mov al, 0
    out 0x05, al
    out 0x06, al
    call 0x4000:LIB_DMA_PALETTES
    pop cx
    loop .step
    ret

present_body:
    call 0x4000:LIB_DMA_SPRITES
    call 0x4000:LIB_DMA_PALETTES
    mov al, 0
    out 0x05, al
    mov al, 8
    out 0x06, al
    call 0x4000:LIB_WAIT_VBLANK
    retf

palette_backup_body:
    PALETTE_LOAD 0xC400
palette_display_body:
    PALETTE_LOAD 0xC600

clear_background_body:
    CLEAR 0, 29, 0
clear_left_body:
    CLEAR 0, 10, 1
clear_right_body:
    CLEAR 15, 25, 15
clear_inner_body:
    CLEAR 1, 29, 1

marker_body:
    mov si, 0x0F00
    add si, dx
    cmp byte [ss:0xDC17], 0
    je .entry
    add si, 8
.entry:
    lea di, [bx+0xC000]
    mov dx, 0x0E40
    push cx
    push ds
    push 0x8000
    pop ds
    mov cx, 4
.word:
    mov ax, [si]
    add ax, dx
    or ah, 0x20
    mov [ss:di], ax
    add di, 4
    add si, 2
    loop .word
    pop ds
    pop cx
    retf

meter_target_body:
    mov [ss:0xDC0B], dx
    mov al, [ss:0xDBFF]
    call 0x4F43
    ret

meter_step_body:
    push bx
    push si
    push di
    push dx
    mov [ss:0xDC0D], dx
    test al, 0xFC
    jnz .apply
    cmp byte [ss:0xDBFC], 217
    je .counted
    cmp byte [ss:0xDBFC], 238
    je .counted
    call 0x2B62
.counted:
    inc byte [ss:0xDBF7]
.apply:
    mov al, [ss:0xDBFF]
    mov bl, al
    mov bh, 0
    shl bx, 5
    lea si, [bx+0xD71A]
    mov bx, [ss:si+3]
    mov [ss:0xDC0F], bx
    mov di, bx
    sub bx, dx
    test bh, 0x80
    jz .positive
    mov bx, 0
    jmp .write
.positive:
    mov ax, [ss:si+5]
    cmp bx, ax
    jb .write
    sub ax, di
    mov [ss:0xDC0D], ax
    mov bx, [ss:si+5]
.write:
    mov [ss:si+3], bx
    push ax
    push cx
    push bp
    push es
    push ss
    push ds
    mov dl, 15
    call 0x271F
    pop ds
    pop ss
    pop es
    pop bp
    pop cx
    pop ax
    pop dx
    pop di
    pop si
    pop bx
    ret

shake_body:
    pusha
    push ds
    push es
    push ss
    mov al, [ss:0xDBFF]
    mov ah, 0
    test al, 0xFC
    jnz .enemy
    add al, 8
    jmp .flash
.enemy:
    mov al, 11
.flash:
    mov cx, 1
    push 0x8000
    pop ds
    mov si, 0x1828
    mov di, 0xC400
    call 0x4000:LIB_COPY_PALETTES
    mov al, 24
    call 0xD000:0xD434
    mov cx, 4
.pass:
    push cx
    SCROLL 11, 3, 3, 7
    call 0x4000:LIB_WAIT_VBLANK
    call 0x4000:LIB_DMA_PALETTES
    SCROLL 5, 0xFD, 0xFD, 0
    call 0x4000:LIB_WAIT_VBLANK
    SCROLL 12, 4, 4, 8
    call 0x4000:LIB_WAIT_VBLANK
    SCROLL 4, 0xFC, 0xFC, 0xFF
    call 0x4000:LIB_WAIT_VBLANK
    SCROLL 8, 0, 0, 4
    pop cx
    loop .pass
    mov al, [ss:0xDBFF]
    mov ah, 0
    mov bx, ax
    mov al, [ss:bx+0xD54D]
    mov ah, 0
    shl ax, 5
    shl bx, 1
    mov si, [ss:bx+0xD535]
    add si, ax
    mov ds, [ss:bx+0xD53D]
    mov ax, [ss:bx+0xD545]
    mov cx, 1
    mov di, 0xC400
    call 0x4000:LIB_COPY_PALETTES
    call 0x4000:LIB_DMA_PALETTES
    SCROLL 8, 0, 0, 4
    pop ss
    pop es
    pop ds
    popa
    ret

; PUSHA, DS, ES, SS around the shakes.
%macro SAVE_ALL 0
    pusha
    push ds
    push es
    push ss
%endmacro
%macro RESTORE_ALL 0
    pop ss
    pop es
    pop ds
    popa
%endmacro

shake_once_body:
    SAVE_ALL
    SCROLL 5, 0xFD, 0xFD, 0
    call 0x4000:LIB_WAIT_VBLANK
    SCROLL 12, 4, 4, 8
    call 0x4000:LIB_WAIT_VBLANK
    SCROLL 4, 0xFC, 0xFC, 0xFF
    call 0x4000:LIB_WAIT_VBLANK
    SCROLL 8, 0, 0, 4
    RESTORE_ALL
    retf

; Two passes of four scroll steps (16 bytes: the ports 0x10-0x13 of each), counted in CX from 3
; down; the palettes uploaded after each pass's first frame.
%macro REPEATED_SHAKE 16
    SAVE_ALL
    mov cx, 3
%%pass:
    dec cx
    jz %%done
    push cx
    SCROLL %1, %2, %3, %4
    call 0x4000:LIB_WAIT_VBLANK
    call 0x4000:LIB_DMA_PALETTES
    SCROLL %5, %6, %7, %8
    call 0x4000:LIB_WAIT_VBLANK
    SCROLL %9, %10, %11, %12
    call 0x4000:LIB_WAIT_VBLANK
    SCROLL %13, %14, %15, %16
    call 0x4000:LIB_WAIT_VBLANK
    SCROLL 8, 0, 0, 4
    pop cx
    jmp %%pass
%%done:
    RESTORE_ALL
    retf
%endmacro

shake_diagonal_body:
    REPEATED_SHAKE 11, 3, 3, 7, 5, 0xFD, 0xFD, 0, 12, 4, 4, 8, 4, 0xFC, 0xFC, 0xFF
shake_horizontal_body:
    REPEATED_SHAKE 11, 0, 3, 4, 5, 0, 0xFD, 3, 12, 0, 4, 4, 4, 0, 0xFC, 3

CART_BEGIN 0x400000
start:
    hlt
    jmp start
CART_END start
