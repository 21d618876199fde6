; Stand-ins of the stat reduction handler of bank 0x36 with its stat offset table, written from
; the routine's description, for the differential tests in tests/game/routines/battle. The entry
; sits at the game's ROM address right after the three table bytes and jumps to a body placed
; from 0x36E000 on. These are stand-ins, not the game's code. What they call (the announcement,
; the record and item helpers, the messages, the screen shake, the skill list, the animations,
; the system library's random numbers) is served on both sides by the translated routines and
; the battle world's stand-ins.
%include "cart.inc"
%include "battle_messages.inc"

%define EQUIPMENT 0x6000:0x507D

CART_BANK 0x36
    AT 0x8F5B
    db 7, 9, 10
    jmp stat_reduction

    AT 0xE000
stat_reduction:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .opened
    call 0x9E80
    cmp byte [ss:0xDBFF], 4
    jb .opened
    mov al, [ss:0xDBFE]
    cmp al, 4
    jae .opened
    call EQUIPMENT
    cmp al, 0xB2
    jne .opened
    mov byte [ss:0xDC12], 0
    call 0x7000:0x6350
.opened:
    ITEM 5
    mov cl, al
    ITEM 4
    xor ah, ah
    mov bx, ax
    mov al, [cs:0x8F5B + bx]
    mov [ss:0xDC0A], al
    POINT 0xDBFF
    mov bl, [ss:0xDC0A]
    xor bh, bh
    mov al, [ss:si + bx]
    sub al, cl
    jnc .threshold
    mov al, 0
.threshold:
    mov cl, al
    mov ax, 0x6400
    call RANDOM
    cmp al, cl
    jae .lower
    call 0xA36D
    jmp .redraw
.lower:
    POINT 0xDBFF
    mov bl, [ss:0xDC0A]
    xor bh, bh
    mov al, [ss:si + bx]
    mov dl, al
    shr dl, 1
    shr dl, 1
    shr dl, 1
    sub al, dl
    mov [ss:si + bx], al
    xor dh, dh
    mov [ss:0xDC0B], dx
    cmp byte [ss:0xDBFF], 4
    jae .told
    call 0x2B62
.told:
    cmp bl, 7
    jne .agility
    call 0xB869
    jmp .redraw
.agility:
    cmp bl, 9
    jne .magic
    call 0xB902
    jmp .redraw
.magic:
    cmp bl, 10
    jne .redraw
    call 0xB99B
.redraw:
    pusha
    mov dl, 0x0F
    call 0x271F
    popa
    inc byte [ss:0xDBF7]
    RESTORE
    ret
