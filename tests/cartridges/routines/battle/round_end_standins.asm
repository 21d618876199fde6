; Stand-ins for the battle engine's end-of-round upkeep (0x360CB7, 0x360CE2), the new-ability
; draw of the growth (0x3639D2) and the gold arithmetic (0x3638A6, 0x3638F5, 0x36392C) of bank
; 0x36, written from the routines' descriptions, for the differential tests in
; tests/game/routines/battle. Each entry sits at the game's ROM address and jumps to a body placed
; from 0x36E000 on. These are stand-ins, not the game's code. What they call (the system library,
; the name and knock-out routines, the messages and the meter) is served on both sides by the
; library's natives, the translated battle routines and the battle world's stand-ins.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

%define ACTORS 0xD71A
%define RANDOM_RANGE 0x4000:0x01D7
%define DIGITS32 0x4000:0x0AA2
%define PARTY_SLOT 0x6000:0x40E6
%define MONEY 0xD0A2
%define REWARD 0xDD6B
%define TOTAL 0xDD6F

; DX:AX = the 32-bit value at %1 + the reward, capped at 999,999 into %1; DX:AX the sum before.
%macro ADD_REWARD 1
    mov ax, [ss:%1]
    mov dx, [ss:%1 + 2]
    add ax, [ss:REWARD]
    adc dx, [ss:REWARD + 2]
    push dx
    push ax
    cmp dx, 0x000F
    jb %%store
    ja %%cap
    cmp ax, 0x423F
    jbe %%store
%%cap:
    mov ax, 0x423F
    mov dx, 0x000F
%%store:
    mov [ss:%1], ax
    mov [ss:%1 + 2], dx
    pop ax
    pop dx
    ret
%endmacro

CART_BANK 0x36
    AT 0x0CB7
    jmp clear_body
    AT 0x0CE2
    jmp poison_body
    AT 0x38A6
    jmp format_body
    AT 0x38F5
    jmp money_body
    AT 0x392C
    jmp total_body
    AT 0x39D2
    jmp ability_index_body

    AT 0xE000
; Every record: knocked out (or not in use) has its HP zeroed, poisoned and able a poison round.
clear_body:
    mov si, ACTORS
    xor cl, cl
    mov bl, 31
.next:
    mov al, [ss:si + 2]
    test al, 0x01
    jz .standing
    mov word [ss:si + 3], 0
    jmp .step
.standing:
    test al, 0x02
    jnz .step
    test al, 0x10
    jz .step
    call 0x0CE2
.step:
    add si, 32
    inc cl
    dec bl
    jnz .next
    ret

; The poison round of actor CL.
poison_body:
    push bx
    push cx
    mov al, cl
    xor ah, ah
    shl ax, 5
    add ax, ACTORS
    mov si, ax
    mov dh, [ss:si + 10]
    mov ax, 0x6400
    call RANDOM_RANGE
    cmp al, dh
    jae .damage
    mov al, [ss:si + 2]
    and al, 0xEF
    mov [ss:si + 2], al
    mov [ss:0xDC00], al
    mov [ss:0xDBFE], cl
    call 0xB337
    jmp .done
.damage:
    mov ax, [ss:si + 5]
    shr ax, 4
    mov [ss:0xDC0B], ax
    mov di, 0xDB76
    mov [ss:di + 3], cl
    mov [ss:0xDBFF], cl
    mov al, [ss:si + 31]
    call PARTY_SLOT
    mov [ss:0xDC00], al
    mov [ss:0xDBFE], cl
    mov [ss:0xDBFF], cl
    call 0xB5FE
    mov byte [ss:0xDBFC], 0
    mov dx, [ss:0xDC0B]
    call 0x4FB1
    mov byte [ss:0xDBF6], 1
    call 0x4DCE
.done:
    pop cx
    pop bx
    ret

; The total as words 2 x (0xBB + digit) from its first non-zero digit, then 0xFFFF.
format_body:
    push ds
    push es
    push si
    push di
    xor ax, ax
    mov ds, ax
    mov es, ax
    mov ax, [TOTAL]
    mov dx, [TOTAL + 2]
    mov si, 0xDC8B
    call DIGITS32
    mov cx, 10
.skip:
    cmp byte [si], 0
    jne .found
    inc si
    loop .skip
    dec si
    mov cx, 1
.found:
    mov di, 0xDC9B
.put:
    mov al, [si]
    xor ah, ah
    add ax, 0xBB
    shl ax, 1
    stosw
    inc si
    loop .put
    mov ax, 0xFFFF
    stosw
    xor dx, dx
    pop di
    pop si
    pop es
    pop ds
    ret

money_body:
    ADD_REWARD MONEY

total_body:
    ADD_REWARD TOTAL

; AL = an index of the new-ability table: 0 for draws of 128 or more, else the draw / 4.
ability_index_body:
    mov ax, 0x9000
    call RANDOM_RANGE
    cmp al, 128
    jb .quarter
    xor al, al
.quarter:
    shr al, 2
    ret

CART_BEGIN 0x400000
start:
    hlt
    jmp start
CART_END start
