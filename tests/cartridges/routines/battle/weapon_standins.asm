; Stand-ins for the action handlers of bank 0x36 that drain, heal, strike from a distance or
; sweep over a group, and for their six messages, written from the routines' descriptions, for the differential tests in tests/game/routines/battle. Each
; entry sits at the game's ROM address and jumps to a body placed from 0x36E000 on. These are
; stand-ins, not the game's code. What they call (the announcement, the formulas, the messages,
; the record and item helpers, the animations, the system library's random numbers) is served on
; both sides by the translated routines or the world's stand-ins.
%include "cart.inc"
%include "battle_messages.inc"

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

; The first call of the entry announces the action (the message at %2, the action's by default)
; and, for a party member acting on an enemy, leaves AL = the item under its list cursor;
; otherwise (and on later calls) jumps to %1.
%macro OPENING 1-2 0x9E80
    cmp byte [ss:0xDBF7], 0
    jne %1
    call %2
    cmp byte [ss:0xDBFE], 4
    jae %1
    cmp byte [ss:0xDBFF], 4
    jb %1
    mov al, [ss:0xDBFE]
    call EQUIPMENT
%endmacro

; The bow's and the beam weapon's shot from label .aim on: the accuracy less the actor's agility
; (halved when blind, 0 on a borrow), one draw below it a miss with the message at %1, else the
; base damage; the handler's count and return.
%macro AGILITY_SHOT 1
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
    call %1
    jmp .done
.hit:
    call 0x67E6
    call 0x67CA
.done:
    inc byte [ss:0xDBF7]
    RESTORE_ALL
    ret
%endmacro

; RAM 0xDC12 = %1 (and RAM 0xDD73 = %3 where given), then the animation at 0x7000:%2.
%macro ANIMATE 2-3
    mov byte [ss:0xDC12], %1
  %if %0 == 3
    mov byte [ss:0xDD73], %3
  %endif
    call 0x7000:%2
%endmacro

%macro TRAIL 1
    mov al, %1
    mov [ss:0xDD73], al
    call 0x7000:0x1270
%endmacro

%macro TWO_BLASTS 1
    mov al, %1
    mov [ss:0xDD73], al
    call 0x7000:0x1060
    call 0x7000:0x1060
%endmacro

CART_BANK 0x36
    AT 0x7463
    jmp drain
    AT 0x75DD
    jmp healing
    AT 0x7C0D
    jmp firearm
    AT 0x7CDC
    jmp bow
    AT 0x7D84
    jmp whip
    AT 0x7E3B
    jmp heavy_ordnance
    AT 0x7EEB
    jmp beam
    AT 0x7F83
    jmp group_ordnance
    AT 0x806B
    jmp group_elimination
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
    ANIMATE 0, 0x2A70, 0
    jmp .immunity
.b7:
    cmp al, 0xB7
    jne .other
    ANIMATE 3, 0x2A70, 0
    jmp .immunity
.other:
    ANIMATE 8, 0x0160
    ANIMATE 3, 0x2A70, 0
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
    ANIMATE 1, 0x6C80, 0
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
    AGILITY_SHOT 0xA36D

whip:
    SAVE_ALL
    OPENING .aim
    cmp al, 0x40
    jne .w41
    ANIMATE 0, 0x0BC0
    jmp .aim
.w41:
    cmp al, 0x41
    jne .aim
    ANIMATE 1, 0x0BC0
    ANIMATE 1, 0x2C80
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

healing:
    SAVE_ALL
    cmp byte [ss:0xDBF7], 0
    jne .amount
    call 0xA1DC
    cmp byte [ss:0xDBFF], 4
    jae .amount
    cmp byte [ss:0xDBFE], 4
    jae .amount
    mov al, [ss:0xDBFE]
    call EQUIPMENT
    cmp al, 0x02
    jne .h03
    ANIMATE 0, 0x8130
    ANIMATE 2, 0x6C80, 0
    jmp .amount
.h03:
    cmp al, 0x03
    jne .h81
    ANIMATE 2, 0x6C80, 0
    jmp .amount
.h81:
    cmp al, 0x81
    jne .h82
    ANIMATE 0, 0x8130
    ANIMATE 2, 0x6C80, 0
    jmp .amount
.h82:
    cmp al, 0x82
    jne .amount
    ANIMATE 0, 0x8130
    ANIMATE 2, 0x6C80
.amount:
    POINT 0xDBFF
    mov bh, [ss:si + 10]
    POINT 0xDBFE
    mov bl, [ss:si + 10]
    ITEM 4
    mov cl, bl
    shr cl, 2
    mul cl
    mov dx, ax
    mov ah, al
    shr ah, 1
    push bx
    call 0x6700
    pop bx
    mov al, bh
    mov ah, 0
    add dx, ax
    POINT 0xDBFF
    mov ax, [ss:si + 3]
    mov di, ax
    add ax, dx
    cmp ax, [ss:si + 5]
    jbe .write
    mov ax, [ss:si + 5]
.write:
    mov [ss:si + 3], ax
    sub ax, di
    mov [ss:0xDC0B], ax
    call 0xA7D4
    pusha
    mov dl, 0x0F
    call 0x271F
    popa
    inc byte [ss:0xDBF7]
    RESTORE_ALL
    ret

firearm:
    SAVE_ALL
    OPENING .aim
    mov bl, 4
    cmp al, 0x3D
    je .gun
    mov bl, 3
    cmp al, 0x3E
    je .gun
    mov bl, 4
    cmp al, 0x3F
    je .gun
    cmp al, 0x1B
    jne .aim
    ANIMATE 0, 0x2690
    call 0x7000:0x2870
    jmp .aim
.gun:
    mov [ss:0xDC12], bl
    call 0x7000:0x09A0
.aim:
    ITEM 5
    mov cl, al
    POINT 0xDBFE
    sub cl, [ss:si + 7]
    test cl, 0x80
    jz .draw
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

heavy_ordnance:
    SAVE_ALL
    OPENING .roll
    cmp al, 0x43
    jne .h44
    ANIMATE 1, 0x2110
    jmp .roll
.h44:
    cmp al, 0x44
    jne .h45
    mov byte [ss:0xDC12], 1
    mov byte [ss:0xDD73], 0
    mov al, 0
    call 0x7000:0x1060
    jmp .roll
.h45:
    cmp al, 0x45
    jne .h46
    mov byte [ss:0xDC12], 3
    mov byte [ss:0xDD73], 0
    mov al, 0
    call 0x7000:0x0DC0
    call 0x7000:0x1270
    call 0x7000:0x1060
    call 0x7000:0x1060
    jmp .roll
.h46:
    cmp al, 0x46
    jne .roll
    ANIMATE 3, 0x2110
.roll:
    call 0x67E6
    call 0x6829
    call 0x671E
    test dx, dx
    jnz .hit
    call 0xA399
    jmp .done
.hit:
    call 0x4FB1
    call 0xA557
    call 0x4DCE
.done:
    inc byte [ss:0xDBF7]
    RESTORE_ALL
    ret

beam:
    SAVE_ALL
    OPENING .aim
    cmp al, 0x49
    jne .ray
    ANIMATE 3, 0x9280
    jmp .aim
.ray:
    cmp al, 0xE8
    jne .aim
    ANIMATE 3, 0x1500
.aim:
    AGILITY_SHOT 0xA399

group_ordnance:
    SAVE_ALL
    OPENING .roll, 0xA253
    cmp al, 0x47
    jne .bomb
    mov al, 0xFF
    mov [ss:0xDD73], al
    ANIMATE 3, 0x0DC0
    TRAIL 1
    TRAIL 4
    TRAIL 2
    TRAIL 5
    TRAIL 3
    TWO_BLASTS 1
    TWO_BLASTS 2
    TWO_BLASTS 3
    jmp .roll
.bomb:
    cmp al, 0x48
    jne .roll
    call 0x7000:0x7A6E
.roll:
    call 0x6829
    shl dx, 1
    mov [ss:0xDC0B], dx
    cmp byte [ss:0xDBF7], 0
    jne .meter
    call 0xA4F7
.meter:
    mov dx, [ss:0xDC0B]
    call 0x4FB1
    call 0x4DCE
    inc byte [ss:0xDBF7]
    RESTORE_ALL
    ret

group_elimination:
    SAVE_ALL
    cmp byte [ss:0xDBF7], 0
    jne .limit
    call 0xA253
    cmp byte [ss:0xDBFE], 4
    jae .limit
    ANIMATE 0, 0x2300
.limit:
    ITEM 4
    mov cl, al
    POINT 0xDBFF
    test byte [ss:si + 2], 0x03
    jnz .done
    cmp [ss:si + 31], cl
    jae .no_effect
    or byte [ss:si + 2], 0x01
    mov word [ss:si + 3], 0
    cmp byte [ss:0xDBFF], 4
    jae .group
    call 0x2B62
    jmp .redraw
.group:
    call 0x4E40
.redraw:
    REDRAW_AFTER_STATUS
    mov byte [ss:0xDBF9], 1
    jmp .done
.no_effect:
    call 0xB1BA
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

; "<actor> %2 <item> %3": the item's name built with %1 = 1 (DX whole or DL alone).
%macro ACTOR_AND_ITEM 3
    SAVE_ALL
    call 0x9E1B
    mov al, [ss:0xDBFE]
    mov ah, [ss:0xDBFC]
    mov %1, 1
    call 0x6000:0x5212
    QBUF 0xD60F, 0
    QKEY %2, 0xFF
    QBUF 0xD64F, 0xFF
    QKEY %3, 0xFF
    POPUP
    RESTORE_ALL
    ret
%endmacro

used_item:
    ACTOR_AND_ITEM dx, 0x164, 0x165

innate_attack:
    ACTOR_AND_ITEM dl, 0x166, 0x167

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
