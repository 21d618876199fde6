; Stand-ins of the elemental and status magic handlers of bank 0x36, written from the routines'
; descriptions,
; for the differential tests in tests/game/routines/battle. The entry sits at the game's ROM
; address and jumps to a body placed from 0x36E000 on. These are stand-ins, not the game's code.
; What it calls (the announcement, the animation choice, the reflection check, the record and item
; helpers, the meter, the popups, the knock-out check, the system library's random numbers) is
; served on both sides by the translated routines and the battle world's stand-ins.
%include "cart.inc"
%include "battle_messages.inc"

CART_BANK 0x36
    AT 0x84D7
    jmp elemental
    AT 0x8815
    jmp status_magic

    AT 0xE000
elemental:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .opened
    call 0x9E80
    call 0x8357
.opened:
    call 0x6854
    cmp byte [ss:0xDCD3], 1
    je .back
    cmp byte [ss:0xDBFA], 0
    je .defence
    call 0x8357
.defence:
    POINT 0xDBFF
    mov ch, [ss:si + 10]
    test [ss:si + 12], cl
    jz .caster
    mov ch, 0
.caster:
    POINT 0xDBFE
    mov bl, [ss:si + 10]
    xor bh, bh
    ITEM 4
    mov dl, bl
    shr dl, 1
    shr dl, 1
    mul dl
    mov di, ax
    mov ah, al
    shr ah, 1
    mov al, 0
    call RANDOM
    xor ah, ah
    add ax, di
    add ax, bx
    mov dx, ax
    mov al, ch
    xor ah, ah
    mov bp, dx
    sub bp, ax
    jle .nothing
    shl dx, 1
    mov [ss:0xDC0B], dx
    call 0x4FB1
    call 0xA557
    call 0x4DCE
    jmp .back
.nothing:
    call 0xA399
.back:
    call hand_back
    RESTORE
    ret

; A reflected effect's roles handed back and the group recomputed; then the handler's count.
hand_back:
    cmp byte [ss:0xDBFA], 0
    je .count
    mov al, [ss:0xDBFE]
    mov ah, [ss:0xDBFF]
    mov [ss:0xDBFE], ah
    mov [ss:0xDBFF], al
    POINT 0xDBFF
    mov al, [ss:si + 31]
    call 0x6000:0x40E6
    mov [ss:0xDC00], al
.count:
    inc byte [ss:0xDBF7]
    ret

status_magic:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .opened
    call 0x9E80
    call 0x85A9
.opened:
    call 0x6854
    cmp byte [ss:0xDCD3], 1
    je .back
    cmp byte [ss:0xDBFA], 0
    je .roll
    call 0x85A9
.roll:
    POINT 0xDBFF
    test [ss:si + 12], cl
    jnz .bits
    mov al, [ss:si + 10]
    add al, 20
    xor ah, ah
    mov dx, ax
    POINT 0xDBFE
    mov al, [ss:si + 10]
    xor ah, ah
    sub dx, ax
    jle .bits
    mov ax, 0x6400
    call RANDOM
    xor ah, ah
    cmp ax, dx
    jb .fail
.bits:
    ITEM 4
    mov bl, al
    POINT 0xDBFF
    test [ss:si + 2], bl
    jnz .fail
    or [ss:si + 2], bl
    mov al, bl
    call 0xBC84
    test bl, 3
    jz .side
    test bl, 1
    jz .counted
    POINT 0xDBFF
    mov word [ss:si + 3], 0
.counted:
    inc byte [ss:0xDBF3]
.side:
    cmp byte [ss:0xDBFF], 4
    jae .group
    call 0x2B62
    jmp .redraw
.group:
    push cx
    call 0x4E40
    pop cx
.redraw:
    pusha
    mov dl, 0x0F
    call 0x271F
    popa
    call 0x2A39
    mov al, 0
    out 0x05, al
    out 0x06, al
    call 0x4000:0x075B
    call 0x4000:0x078A
    call 0x4000:0x0009
    jmp .back
.fail:
    call 0xB1BA
.back:
    call hand_back
    RESTORE
    ret
