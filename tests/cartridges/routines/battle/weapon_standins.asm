; Stand-ins for three action handlers of bank 0x36, the HP drain, the bow and the whip, and for the
; six messages of the drain, healing, ranged and group handlers, written from the routines'
; descriptions, for the differential tests in tests/game/routines/battle. Each
; entry sits at the game's ROM address and jumps to a body placed from 0x36E000 on. These are
; stand-ins, not the game's code. What they call (the announcement, the formulas, the messages,
; the record and item helpers, the animations, the system library's random numbers) is served on
; both sides by the translated routines or the world's stand-ins.
%include "cart.inc"
%include "battle_messages.inc"
%include "battle_records.inc"

%define EQUIPMENT 0x6000:0x507D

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

; The first call of the entry announces the action and, for a party member acting on an enemy,
; leaves AL = the item under its list cursor; otherwise (and on later calls) jumps to %1.
%macro OPENING 1
    cmp byte [ss:0xDBF7], 0
    jne %1
    call 0x9E80
    cmp byte [ss:0xDBFE], 4
    jae %1
    cmp byte [ss:0xDBFF], 4
    jb %1
    mov al, [ss:0xDBFE]
    call EQUIPMENT
%endmacro

CART_BANK 0x36
    AT 0x7463
    jmp drain
    AT 0x7CDC
    jmp bow
    AT 0x7D84
    jmp whip
    AT 0xA1DC
    jmp used_item
    AT 0xA253
    jmp innate_attack
    AT 0xA4F7
    jmp group_damage
    AT 0xA70E
    jmp hp_drained
    AT 0xA7D4
    jmp hp_recovered
    AT 0xB1E6
    jmp whip_entangled

    AT 0xE000
drain:
    SAVE_ALL
    OPENING .immunity
    cmp al, 0xB6
    jne .b7
    mov byte [ss:0xDC12], 0
    mov byte [ss:0xDD73], 0
    call 0x7000:0x2A70
    jmp .immunity
.b7:
    cmp al, 0xB7
    jne .other
    mov byte [ss:0xDC12], 3
    mov byte [ss:0xDD73], 0
    call 0x7000:0x2A70
    jmp .immunity
.other:
    mov byte [ss:0xDC12], 8
    call 0x7000:0x0160
    mov byte [ss:0xDC12], 3
    mov byte [ss:0xDD73], 0
    call 0x7000:0x2A70
.immunity:
    POINT 0xDBFF
    mov cl, [ss:si + 1]
    ITEM 5
    and al, cl
    jz .hit_test
    call 0xB1BA
    jmp .done
.hit_test:
    call 0x6000:0x4107
    cmp al, 0xFF
    je .done
    POINT 0xDBFE
    mov bl, [ss:si + 10]
    ITEM 4
    mov cl, bl
    shr cl, 2
    mul cl
    mov dx, ax
    mov bh, 0
    add dx, bx
    push dx
    mov ah, al
    mov al, 0
    call RANDOM
    pop dx
    shr al, 1
    mov ah, 0
    add dx, ax
    call 0x4FB1
    call 0xA70E
    cmp byte [ss:0xDBFE], 4
    jae .gain
    mov al, [ss:0xDBFF]
    mov [ss:0xDCD3], al
    mov al, [ss:0xDBFE]
    mov [ss:0xDBFF], al
    mov byte [ss:0xDD73], 0
    mov byte [ss:0xDC12], 1
    call 0x7000:0x6C80
    mov al, [ss:0xDCD3]
    mov [ss:0xDBFF], al
.gain:
    POINT 0xDBFE
    mov ax, [ss:si + 3]
    add ax, dx
    cmp ax, [ss:si + 5]
    jbe .write
    mov ax, [ss:si + 5]
.write:
    mov [ss:si + 3], ax
    pusha
    mov dl, 0x0F
    call 0x271F
    popa
    call 0x4DCE
    jc .done
    call CHOSEN
    jnc .done
    test al, 0x02
    jz .status
    call 0x6F2A
    jmp .done
.status:
    test al, 0x04
    jz .fixed
    call 0x6FFD
    jmp .done
.fixed:
    test al, 0x10
    jz .done
    call 0x7129
.done:
    inc byte [ss:0xDBF7]
    RESTORE_ALL
    ret

bow:
    SAVE_ALL
    OPENING .aim
    mov bl, 1
    cmp al, 0x3A
    je .play
    mov bl, 0
    cmp al, 0x3B
    je .play
    mov bl, 3
    cmp al, 0x3C
    jne .aim
.play:
    mov [ss:0xDC12], bl
    call 0x7000:0x0770
.aim:
    ITEM 5
    mov cl, al
    POINT 0xDBFE
    mov bl, [ss:si + 9]
    test byte [ss:si + 2], 0x08
    jz .less
    shr bl, 1
.less:
    sub cl, bl
    jnc .draw
    mov cl, 0
.draw:
    mov ax, 0x6400
    call RANDOM
    cmp al, cl
    jae .hit
    call 0xA36D
    jmp .done
.hit:
    call 0x67E6
    call 0x67CA
.done:
    inc byte [ss:0xDBF7]
    RESTORE_ALL
    ret

whip:
    SAVE_ALL
    OPENING .aim
    cmp al, 0x40
    jne .w41
    mov byte [ss:0xDC12], 0
    call 0x7000:0x0BC0
    jmp .aim
.w41:
    cmp al, 0x41
    jne .aim
    mov byte [ss:0xDC12], 1
    call 0x7000:0x0BC0
    mov byte [ss:0xDC12], 1
    call 0x7000:0x2C80
.aim:
    call 0x67FE
    ITEM 5
    add al, cl
    sub al, bl
    mov cl, al
    mov ax, 0x6400
    call RANDOM
    cmp al, cl
    jae .miss
    mov di, 0xDB76
    mov cx, 31
    mov al, [ss:0xDBFF]
.search:
    cmp [ss:di + 3], al
    je .found
    add di, 4
    loop .search
.miss:
    call 0xA36D
    jmp .done
.found:
    mov byte [ss:di], 0xFF
    call 0xB1E6
    call 0x67E6
    call 0x67CA
.done:
    inc byte [ss:0xDBF7]
    RESTORE_ALL
    ret

; AX = RAM 0xDC0B into the number buffer.
%macro AMOUNT 0
    xor ax, ax
    mov ds, ax
    mov ax, [ss:0xDC0B]
    call 0x6000:0x50C3
%endmacro

used_item:
    SAVE_ALL
    call 0x9E1B
    mov al, [ss:0xDBFE]
    mov ah, [ss:0xDBFC]
    mov dx, 1
    call 0x6000:0x5212
    QBUF 0xD60F, 0
    QKEY 0x164, 0xFF
    QBUF 0xD64F, 0xFF
    QKEY 0x165, 0xFF
    POPUP
    RESTORE_ALL
    ret

innate_attack:
    SAVE_ALL
    call 0x9E1B
    mov al, [ss:0xDBFE]
    mov ah, [ss:0xDBFC]
    mov dl, 1
    call 0x6000:0x5212
    QBUF 0xD60F, 0
    QKEY 0x166, 0xFF
    QBUF 0xD64F, 0xFF
    QKEY 0x167, 0xFF
    POPUP
    RESTORE_ALL
    ret

group_damage:
    SAVE_ALL
    QKEY 0x174, 0
    AMOUNT
    QBUF 0xD66F, 0xFF
    QKEY 0x175, 0xFF
    POPUP
    RESTORE_ALL
    ret

hp_drained:
    SAVE_ALL
    call 0x9D8E
    AMOUNT
    QBUF 0xD66F, 0
    QKEY 0x17C, 0xFF
    QKEY 0x17D, 0xFF
    POPUP
    RESTORE_ALL
    ret

hp_recovered:
    SAVE_ALL
    call 0x9D8E
    AMOUNT
    QBUF 0xD62F, 0
    QKEY 0x180, 0xFF
    QBUF 0xD66F, 0xFF
    QKEY 0x181, 0xFF
    QKEY 0x182, 0xFF
    QKEY 0x183, 0xFF
    POPUP
    RESTORE_ALL
    ret

whip_entangled:
    SAVE_ALL
    call 0x9E1B
    QBUF 0xD60F, 0
    QKEY 0x1B4, 0xFF
    QKEY 0x1B5, 0xFF
    POPUP
    RESTORE_ALL
    ret

CART_BEGIN 0x400000
start:
    hlt
    jmp start
CART_END start
