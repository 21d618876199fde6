; Stand-ins for the battle engine's knock-out check (0x364DCE), group removal (0x364E40) and
; action announcement (0x369E80) of bank 0x36, written from the routines' descriptions, for the
; differential tests in tests/game/routines/battle. Each entry sits at the game's ROM address and
; jumps to a body placed from 0x36E000 on. These are stand-ins, not the game's code. What they
; call (the battle screens, the system library, the sound driver) is served on both sides by the
; battle world's stand-ins and the library's natives; the texts sit in bank 0x38 at 0xF000 + 8
; per key from 0x154 on, where the battle world puts them.
%include "cart.inc"

%include "battle_messages.inc"

; SI = the record of the actor whose index is in AL.
%macro RECORD 0
    xor ah, ah
    shl ax, 5
    add ax, ACTORS
    mov si, ax
%endmacro

CART_BANK 0x36
    AT 0x4DCE
    jmp check_body
    AT 0x4E40
    jmp remove_body
    AT 0x9E80
    jmp announce_body

    AT 0xE000
check_body:
    pusha
    mov al, [ss:0xDBFF]
    RECORD
    cmp word [ss:si + 3], 0
    jg .standing
    mov word [ss:si + 3], 0
    or byte [ss:si + 2], 1
    cmp byte [ss:0xDBFF], 4
    jae .enemy
    cmp byte [ss:0xDBFE], 4
    jae .died
    call 0xA907
    jmp .panels
.died:
    call 0xA8B2
.panels:
    call 0x2A39
    pusha
    mov dl, 0x0F
    call 0x271F
    popa
    jmp .count
.enemy:
    call 0x4E40
    test byte [ss:0xDBF6], 1
    jz .count
    call 0xA870
.count:
    inc byte [ss:0xDBF3]
    popa
    stc
    ret
.standing:
    popa
    clc
    ret

remove_body:
    pusha
    push ds
    push es
    push ss
    call 0x0D6D
    mov al, [ss:0xDBFF]
    RECORD
    mov al, [ss:si + 31]
    xor bx, bx
.find:
    cmp bx, 3
    jae .done
    mov di, bx
    shl di, 1
    cmp al, [ss:di + 0xD6D5]
    je .found
    inc bx
    jmp .find
.found:
    cmp byte [ss:di + 0xD6D6], 0
    jne .done
    mov ah, al
    xor al, al
    out 0x05, al
    out 0x06, al
    mov al, ah
    cmp al, 172
    je .shutter
    cmp al, 199
    je .sweep
    cmp al, 189
    jb .dissolve
    cmp al, 198
    jbe .shutter
.dissolve:
    mov al, bl
    mov [ss:0xDC00], al
    call 0x6000:0xCD6C
    call 0x6000:0x64EF
    jmp .done
.shutter:
    mov ax, 0x8000
    mov ds, ax
    mov si, 0x2CE5
    mov di, 0xC600
    xor ax, ax
    mov cx, 4
    call 0x4000:0x0582
    mov cx, 4
    call fade
    mov al, 154
    call 0xD000:0xD434
    call 0x6000:0xC6D1
    call 0x6000:0x4AAC
    mov cx, 16
    call fade
    jmp .done
.sweep:
    mov al, 162
    call 0xD000:0xD434
    call 0x6000:0xC4E0
.done:
    pop ss
    pop es
    pop ds
    popa
    ret

; CX fade frames: palettes 0-3 one step toward the targets, sprites and palettes uploaded.
fade:
    push cx
    xor ax, ax
    mov cx, 4
    call 0x4000:0x06EF
    call 0x4000:0x075B
    call 0x4000:0x0009
    call 0x4000:0x078A
    pop cx
    loop fade
    ret

announce_body:
    pusha
    push ds
    push es
    push ss
    call 0x9E1B
    call 0x9D8E
    mov al, [ss:0xDBFE]
    mov ah, [ss:0xDBFC]
    mov dl, 1
    call 0x6000:0x5212
    QBUF 0xD60F, 0
    QKEY 0x154, 0xFF
    QBUF 0xD64F, 0xFF
    QKEY 0x155, 0xFF
    POPUP
    mov al, [ss:0xEC83]
    cmp al, 1
    jne .not_group
    mov bl, [ss:0xDC00]
    xor bh, bh
    shl bx, 1
    xor ax, ax
    mov ds, ax
    mov al, [ss:bx + 0xD6D6]
    call 0x6000:0x50C3
    QBUF 0xD62F, 0
    QKEY 0x156, 0xFF
    QBUF 0xD66F, 0xFF
    QKEY 0x157, 0xFF
    QKEY 0x159, 0xFF
    jmp .show
.not_group:
    test al, al
    jnz .all
    QBUF 0xD62F, 0
    QKEY 0x159, 0xFF
    jmp .show
.all:
    QKEY 0x158, 0
    QKEY 0x159, 0xFF
.show:
    POPUP
    pop ss
    pop es
    pop ds
    popa
    ret

CART_BEGIN 0x400000
start:
    hlt
    jmp start
CART_END start
