; Stand-ins for the stances, the strength weapon, the element and species slayers, the agility
; weapon, the strength technique, the shattering, revenge and decisive blades, the chainsaw and
; their messages of bank 0x36, written from the routines' descriptions, for the differential tests in
; tests/game/routines/battle. Each entry sits at the game's ROM address and jumps to a body
; placed from 0x36E000 on. These are stand-ins, not the game's code. What they call (the
; announcement, the record and item helpers, the resolvers, the messages, the meter,
; the animations, the system library's random numbers) is served on both sides by the translated
; routines and the battle world's stand-ins.
%include "cart.inc"
%include "battle_messages.inc"

; The reaction of the item the target chose: the first of its bits 0x02 (routine %1), 0x04 (the
; status hit) and 0x10 (the fixed-damage hit); .counted ends it.
%macro REACT 1
    call CHOSEN
    jnc .counted
    test al, 2
    jz %%status
    call %1
    jmp .counted
%%status:
    test al, 4
    jz %%fixed
    call 0x6FFD
    jmp .counted
%%fixed:
    test al, 0x10
    jz .counted
    call 0x7129
%endmacro

; Party member's stance effect: AL = the item under the acting member's list cursor, the rows
; follow; the actor becomes the target before its effect plays.
%macro STANCE_EFFECT 3
    cmp al, %1
    jne %%next
    push ax
    mov al, [ss:0xDBFE]
    mov [ss:0xDBFF], al
    pop ax
    mov byte [ss:0xDC12], %2
    call 0x7000:%3
    jmp .counted
%%next:
%endmacro

CART_BANK 0x36
    AT 0x6A9A
    jmp defend
    AT 0x6B4A
    jmp barrier
    AT 0x6C12
    jmp counter_stance
    AT 0x6C28
    jmp strength_weapon
    AT 0x71BE
    jmp element_slayer
    AT 0x7319
    jmp species_slayer
    AT 0x76FC
    jmp agility_weapon
    AT 0x7851
    jmp technique
    AT 0x7929
    jmp shattering
    AT 0x79AE
    jmp revenge
    AT 0x7A55
    jmp decisive
    AT 0x7ADB
    jmp chainsaw
    AT 0xA18B
    jmp weapon_shattered
    AT 0xA6CC
    jmp target_dismembered
    AT 0xACBF
    jmp critical_hit
    AT 0xACEB
    jmp defense_announcement
    AT 0xAD72
    jmp barrier_formed
    AT 0xAF72
    jmp counter_stance_message

    AT 0xE000
element_slayer:
    SAVE
    OPENING
    EFFECT 0x11, 5, 0x0160
    EFFECT 0x2A, 3, 0x0160
    EFFECT 0x2B, 2, 0x0160
    EFFECT 0x2C, 1, 0x0160
    EFFECT 0xE5, 2, 0x0360
    mov byte [ss:0xDC12], 5
    call 0x7000:0x0160
.opened:
    POINT 0xDBFF
    mov cl, [ss:si + 12]
    jmp slayer_steps

species_slayer:
    SAVE
    OPENING
    EFFECT 0x26, 2, 0x0160
    EFFECT 0x27, 4, 0x0160
    EFFECT 0x28, 3, 0x0160
    EFFECT 0x29, 1, 0x0160
    mov byte [ss:0xDC12], 2
    call 0x7000:0x0160
.opened:
    POINT 0xDBFF
    mov cl, [ss:si + 1]
    ; falls through

; CL = the target's compared byte.
slayer_steps:
    ITEM 5
    and al, cl
    jnz .own_kind
    call 0x6E36
    jmp .counted
.own_kind:
    mov ax, 0x6400
    call RANDOM
    cmp al, 31
    jae .strength
    POINT 0xDBFF
    mov al, [ss:si + 2]
    or al, 1
    mov [ss:si + 2], al
    mov word [ss:si + 3], 0
    cmp byte [ss:0xDBFF], 4
    jae .remove
    call 0x2B62
    jmp .redraw
.remove:
    call 0x4E40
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
    call 0xACBF
    call 0xA8B2
    jmp .counted
.strength:
    POINT 0xDBFE
    mov bl, [ss:si + 7]
    test byte [ss:si + 2], 4
    jz .whole
    shr bl, 1
.whole:
    ITEM 4
    mov ah, bl
    shr ah, 1
    shr ah, 1
    mul ah
    mov cx, ax
    mov dx, ax
    mov bh, 0
    add dx, bx
    mov ah, cl
    shr ah, 1
    mov al, 0
    call RANDOM
    mov ah, 0
    add dx, ax
    call 0x4FB1
    call 0xA557
    call 0x4DCE
.counted:
    inc byte [ss:0xDBF7]
    RESTORE
    ret

agility_weapon:
    SAVE
    OPENING
    EFFECT 0x2D, 0, 0x0160
    EFFECT 0x2E, 1, 0x0160
    EFFECT 0x2F, 3, 0x1700
    EFFECT 0xAC, 1, 0x0360
    EFFECT 0x8A, 1, 0x0360
    EFFECT 0x30, 1, 0x0570
    EFFECT 0xC4, 1, 0x0360
.opened:
    call 0x67E6
    push cx
    POINT 0xDBFE
    mov bl, [ss:si + 9]
    test byte [ss:si + 2], 8
    jz .whole
    shr bl, 1
.whole:
    ITEM 4
    mov ah, bl
    shr ah, 1
    shr ah, 1
    mul ah
    mov dx, ax
    mov ah, dl
    shr ah, 1
    pop cx
    call 0x6700
    sub dx, ax
    call CHOSEN
    jnc .stored
    jz .protection
    sar dx, 1
.protection:
    POINT 0xDBFF
    test byte [ss:si + 11], 0x40
    jz .stored
    sar dx, 1
.stored:
    mov [ss:0xDC0B], dx
    call judge_amount
    inc byte [ss:0xDBF7]
    RESTORE
    ret

chainsaw:
    SAVE
    OPENING
    EFFECT 0x92, 0, 0x1D00
    EFFECT 0x42, 0, 0x1D00
.opened:
    POINT 0xDBFE
    mov cl, [ss:si + 7]
    mov [ss:0xDC0A], cl
    ITEM 5
    sub al, cl
    jnc .threshold
    mov al, 0
.threshold:
    mov cl, al
    mov ax, 0x6400
    call RANDOM
    cmp al, cl
    jae .hit
    call 0xA36D
    jmp .counted
.hit:
    call 0x67E6
    mov [ss:0xDC09], cl
    test al, 0x40
    jz .guard
    shr byte [ss:0xDC0A], 1
.guard:
    call CHOSEN
    jnc .cut_test
    jz .cut_test
    shr byte [ss:0xDC0A], 1
.cut_test:
    mov al, [ss:0xDC0A]
    cmp al, [ss:0xDC09]
    jae .uncut
    POINT 0xDBFF
    mov al, [ss:si + 2]
    or al, 1
    mov [ss:si + 2], al
    call 0xA6CC
    mov word [ss:si + 3], 0
    call 0x4DCE
    jmp .counted
.uncut:
    call 0xA399
    REACT 0x6F80
.counted:
    inc byte [ss:0xDBF7]
    RESTORE
    ret

defend:
    cmp byte [ss:0xDBF7], 0
    jne .counted
    call 0xACEB
    mov al, [ss:0xDBFE]
    cmp al, 4
    jae .counted
    call EQUIPMENT
    STANCE_EFFECT 0x4B, 0, 0x96C0
    STANCE_EFFECT 0x4C, 1, 0x96C0
    STANCE_EFFECT 0x4D, 0, 0x96C0
    STANCE_EFFECT 0xE3, 4, 0x96C0
    STANCE_EFFECT 0xF3, 5, 0x7140
.counted:
    inc byte [ss:0xDBF7]
    ret

barrier:
    cmp byte [ss:0xDBF7], 0
    jne .counted
    call 0xACEB
    call 0xAD72
    mov al, [ss:0xDBFE]
    cmp al, 4
    jae .counted
    call EQUIPMENT
    STANCE_EFFECT 0x13, 1, 0x96C0
    STANCE_EFFECT 0x4E, 3, 0x96C0
    STANCE_EFFECT 0x4F, 0, 0x96C0
    STANCE_EFFECT 0x50, 4, 0x96C0
    STANCE_EFFECT 0x51, 9, 0x96C0
    push ax
    mov al, [ss:0xDBFE]
    mov [ss:0xDBFF], al
    pop ax
    mov byte [ss:0xDC12], 1
    call 0x7000:0x96C0
.counted:
    mov al, [ss:0xDBFC]
    mov bx, 4
    call LOOKUP
    mov cx, ax
    POINT 0xDBFE
    or [ss:si + 11], cl
    inc byte [ss:0xDBF7]
    ret

counter_stance:
    cmp byte [ss:0xDBF7], 0
    jne .counted
    call 0xAF72
.counted:
    inc byte [ss:0xDBF7]
    ret

strength_weapon:
    SAVE
    OPENING
    EFFECT 0x20, 0, 0x0360
    EFFECT 0x21, 0, 0x0160
    EFFECT 0x22, 5, 0x0160
    EFFECT 0x23, 2, 0x0160
    EFFECT 0x24, 0, 0x0160
    EFFECT 0x25, 1, 0x0160
    EFFECT 0x35, 1, 0x0160
    EFFECT 0x36, 1, 0x0160
    EFFECT 0x87, 3, 0x0360
    EFFECT 0x88, 1, 0x0360
    EFFECT 0x89, 2, 0x1900
    EFFECT 0x8C, 4, 0x1B00
    EFFECT 0x8D, 1, 0x0360
    EFFECT 0x8E, 0, 0x0360
    EFFECT 0x8F, 1, 0x0160
    EFFECT 0x90, 3, 0x0360
    EFFECT 0x91, 3, 0x0360
    EFFECT 0x8B, 1, 0x0360
    EFFECT 0xA7, 0, 0x0360
    EFFECT 0xB8, 1, 0x0360
    EFFECT 0x95, 3, 0x0570
    EFFECT 0x9D, 4, 0x1B00
    EFFECT 0xCC, 3, 0x0160
    mov byte [ss:0xDC12], 0
    call 0x7000:0x0360
.opened:
    call 0x6E36
    RESTORE
    ret

technique:
    SAVE
    OPENING
    EFFECT 0x31, 2, 0x0160
    EFFECT 0x32, 0, 0x0160
.opened:
    POINT 0xDBFF
    mov cl, [ss:si + 8]
    POINT 0xDBFE
    mov bl, [ss:si + 10]
    ITEM 4
    mov ah, bl
    shr ah, 1
    shr ah, 1
    mul ah
    mov dx, ax
    mov ah, dl
    shr ah, 1
    call 0x6700
    sub dx, ax
    call CHOSEN
    jnc .judged
    jz .judged
    shr dx, 1
.judged:
    call judge_amount
    inc byte [ss:0xDBF7]
    RESTORE
    ret

shattering:
    SAVE
    OPENING
    mov byte [ss:0xDC12], 0
    call 0x7000:0x7660
.opened:
    ITEM 4
    mov cl, al
    ITEM 5
    mov ah, al
    mov al, 0
    push cx
    call RANDOM
    pop cx
    mov ah, 0
    mov dx, ax
    POINT 0xDBFE
    mov al, [ss:si + 7]
    mov ah, 0
    add dx, ax
    mov al, cl
    add dx, ax
    call 0x4FB1
    call 0xA557
    call 0xA18B
    call 0x4DCE
    inc byte [ss:0xDBF7]
    RESTORE
    ret

revenge:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .every
    call 0x9E80
    mov al, [ss:0xDBFF]
    cmp al, 4
    jb .roll
    mov al, [ss:0xDBFE]
    cmp al, 4
    jae .roll
    call EQUIPMENT
    mov byte [ss:0xDC12], 0
    call 0x7000:0x7440
    mov al, [ss:0xDBFE]
.roll:
    push ax
    POINT 0xDBFF
    mov bl, [ss:si + 7]
    test byte [ss:si + 2], 4
    jz .whole
    shr bl, 1
.whole:
    mov bh, 0
    mov dx, bx
    ITEM 4
    mov ah, 0
    add dx, ax
    push dx
    mov ah, al
    mov al, 0
    call RANDOM
    pop dx
    mov ah, 0
    add dx, ax
    mov [ss:0xDC0B], dx
    pop ax
    mov cl, al
    call 0x671E
.every:
    mov dx, [ss:0xDC0B]
    cmp dx, 0
    je .counted
    call 0x4FB1
    call 0xA557
    call 0x4DCE
.counted:
    inc byte [ss:0xDBF7]
    RESTORE
    ret

decisive:
    SAVE
    OPENING
    mov byte [ss:0xDC12], 7
    call 0x7000:0x7860
.opened:
    ITEM 4
    mov cl, al
    ITEM 5
    mov ah, al
    mov al, 0
    push cx
    call RANDOM
    pop cx
    add cl, al
    POINT 0xDBFE
    mov al, [ss:si + 7]
    test byte [ss:si + 2], 4
    jz .whole
    shr al, 1
.whole:
    mov ah, 0
    mov dx, ax
    mov al, cl
    add dx, ax
    call 0x4FB1
    call 0xA557
    call 0x4DCE
    inc byte [ss:0xDBF7]
    RESTORE
    ret

; The amount DX: below 1, the no-damage message and a chosen item's counterattack; otherwise the
; meter, the popup, the knock-out check and, while the target stands, its item's retaliation.
judge_amount:
    cmp dx, 1
    jge .damage
    call 0xA399
    cmp byte [ss:0xDBFD], 0xFF
    je .counted
    call 0x6F80
    ret
.damage:
    call 0x4FB1
    call 0xA557
    call 0x4DCE
    jc .counted
    REACT 0x6F2A
.counted:
    ret

critical_hit:
    SAVE
    QKEY 0x19A, 0
    POPUP
    RESTORE
    ret

defense_announcement:
    SAVE
    call 0x9E1B
    mov al, [ss:0xDBFE]
    mov ah, [ss:0xDBFC]
    mov dx, 1
    call 0x6000:0x5212
    QBUF 0xD60F, 0
    QKEY 0x19B, 0xFF
    POPUP
    QBUF 0xD64F, 0
    QKEY 0x19C, 0xFF
    POPUP
    RESTORE
    ret

barrier_formed:
    SAVE
    QKEY 0x19D, 0
    POPUP
    RESTORE
    ret

counter_stance_message:
    SAVE
    call 0x9E1B
    QBUF 0xD60F, 0
    QKEY 0x1AA, 0xFF
    POPUP
    RESTORE
    ret

weapon_shattered:
    SAVE
    mov al, [ss:0xDBFE]
    mov ah, [ss:0xDBFC]
    mov dl, 1
    call 0x6000:0x5212
    QBUF 0xD64F, 0
    QKEY 0x163, 0xFF
    POPUP
    RESTORE
    ret

target_dismembered:
    SAVE
    call 0x9D8E
    QBUF 0xD62F, 0
    QKEY 0x17B, 0xFF
    POPUP
    RESTORE
    ret

CART_BEGIN 0x400000
start:
    hlt
    jmp start
CART_END start
