; Stand-ins of the potion healing, status cure, elemental magic, status magic and scripture
; handlers of bank 0x36, written from the routines'
; descriptions,
; for the differential tests in tests/game/routines/battle. The entry sits at the game's ROM
; address and jumps to a body placed from 0x36E000 on. These are stand-ins, not the game's code.
; What it calls (the announcement, the animation choice, the reflection check, the record and item
; helpers, the meter, the popups, the knock-out check, the system library's random numbers) is
; served on both sides by the translated routines and the battle world's stand-ins.
%include "cart.inc"
%include "battle_messages.inc"

CART_BANK 0x36
    AT 0x811D
    jmp potion
    AT 0x81D7
    jmp status_cure
    AT 0x8357
    jmp animate_elemental
    AT 0x84D7
    jmp elemental
    AT 0x85A9
    jmp animate_status
    AT 0x8815
    jmp status_magic
    AT 0x8943
    jmp scripture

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

; A rolled amount of HP up to the maximum; what was restored is told, nothing on a roll of 0.
potion:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .opened
    call 0xA1DC
    cmp byte [ss:0xDBFF], 4
    jae .opened
    mov al, [ss:0xDBFE]
    cmp al, 4
    jae .opened
    call EQUIPMENT
    mov byte [ss:0xDC12], 0x0A
    cmp al, 0x01
    je .glow
    mov byte [ss:0xDC12], 0x01
    cmp al, 0x80
    je .glow
    mov byte [ss:0xDC12], 0x02
.glow:
    mov byte [ss:0xDD73], 0
    call 0x7000:0x6C80
.opened:
    call 0x67AB
    or dx, dx
    jnz .heal
    call 0xB1BA
    jmp .counted
.heal:
    POINT 0xDBFF
    mov bx, [ss:si + 3]
    mov ax, bx
    add ax, dx
    cmp ax, [ss:si + 5]
    jbe .store
    mov ax, [ss:si + 5]
.store:
    mov [ss:si + 3], ax
    sub ax, bx
    mov [ss:0xDC0B], ax
    call 0xA7D4
    pusha
    mov dl, 0x0F
    call 0x271F
    popa
.counted:
    inc byte [ss:0xDBF7]
    RESTORE
    ret

; Only targets of the item's species take damage: the actor's magic plus power times a quarter of
; it, plus a draw from 0 to the magic.
scripture:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .opened
    call 0x9E80
    cmp byte [ss:0xDBFF], 4
    jb .opened
    cmp byte [ss:0xDBFE], 4
    jae .opened
    mov byte [ss:0xDC12], 0
    call 0x7000:0x3780
    call 0x7000:0x3970
    call 0x7000:0x9AE0
.opened:
    ITEM 5
    mov cl, al
    POINT 0xDBFF
    test [ss:si + 1], cl
    jnz .harm
    call 0xB750
    jmp .counted
.harm:
    ITEM 4
    mov cl, al
    POINT 0xDBFE
    mov bl, [ss:si + 10]
    mov al, bl
    shr al, 1
    shr al, 1
    mul cl
    mov bh, 0
    add ax, bx
    mov dx, ax
    mov ah, bl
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

; Every status bit the item's power does not keep is cleared and told, from 0x01 up; a member whose
; confusion ended has its item-list cursor moved to the first item it may use.
status_cure:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .opened
    call 0xA1DC
    cmp byte [ss:0xDBFF], 4
    jae .opened
    mov al, [ss:0xDBFE]
    cmp al, 4
    jae .opened
    call EQUIPMENT
    mov ah, 0x01
    cmp al, 0x05
    je .animate
    mov ah, 0x02
    cmp al, 0x06
    je .animate
    mov ah, 0x05
    cmp al, 0x7C
    je .animate
    mov ah, 0x09
    cmp al, 0x7D
    je .animate
    mov ah, 0x00
    cmp al, 0x84
    je .animate
    cmp al, 0x7A
    je .animate
    mov ah, 0x03
    cmp al, 0x7B
    je .animate
    mov ah, 0x01
.animate:
    mov [ss:0xDC12], ah
    call 0x7000:0x9480
.opened:
    ITEM 4
    mov bl, al
    POINT 0xDBFF
    mov bh, [ss:si + 2]
    mov al, bh
    and al, bl
    mov [ss:si + 2], al
    not bl
    and bl, bh
    jnz .cured
    call 0xB1BA
    jmp .counted
.cured:
    test bh, 0x20
    jz .tell
    test byte [ss:si + 2], 0x20
    jnz .tell
    pusha
    call reset_cursor
    popa
.tell:
    mov cl, 1
.bit:
    test bl, cl
    jz .next
    mov al, cl
    call 0xBCCF
.next:
    shl cl, 1
    jnz .bit
    REDRAW_AFTER_STATUS
.counted:
    inc byte [ss:0xDBF7]
    RESTORE
    ret

; The cursor of the member in RAM 0xDBFF onto slots 0 to 7 in turn (row the smaller of the slot
; and 2, the rest the offset) until the entry has uses left and its item the usable bit.
reset_cursor:
    xor cx, cx
.slot:
    mov al, cl
    cmp al, 2
    jbe .row
    mov al, 2
.row:
    mov bl, [ss:0xDBFF]
    mov bh, 0
    mov [ss:bx + 0xDC62], al
    mov ah, cl
    sub ah, al
    mov [ss:bx + 0xDC6E], ah
    push cx
    mov al, bl
    call EQUIPMENT
    pop cx
    cmp ah, 0
    je .next
    cmp ah, 0xFF
    je .next
    push cx
    mov bx, 0
    call LOOKUP
    pop cx
    test al, 1
    jnz .done
.next:
    inc cl
    cmp cl, 8
    jb .slot
.done:
    ret

; A store of %1 into the palette selector (none when -1), then far routine 0x7000:%2.
%macro PLAY 2
%if %1 >= 0
    mov byte [ss:0xDC12], %1
%endif
    call 0x7000:%2
%endmacro

; A member's elemental item on an enemy: the item (the action item when the effect was turned
; back, else the one under the member's cursor) chooses its animations.
animate_elemental:
    cmp byte [ss:0xDBFF], 4
    jb .done
    cmp byte [ss:0xDBFE], 4
    jae .done
    cmp byte [ss:0xDBFA], 1
    jne .cursor
    mov al, [ss:0xDBFC]
    jmp .chosen
.cursor:
    mov al, [ss:0xDBFE]
    call EQUIPMENT
.chosen:
    cmp al, 0x6A
    je .fire
    cmp al, 0xC6
    je .fire
    cmp al, 0x67
    je .flame_cast
    cmp al, 0xB9
    je .flame
    cmp al, 0x6B
    je .blizzard
    cmp al, 0xC7
    je .blizzard
    cmp al, 0xBA
    je .breath
    cmp al, 0x6C
    je .thunder
    cmp al, 0xC8
    je .thunder
    cmp al, 0xBB
    je .lightning
    cmp al, 0x6D
    je .cloud
    cmp al, 0xBC
    je .effect7
    cmp al, 0xBD
    je .jet5
    cmp al, 0xBE
    je .jet2
.done:
    ret
.fire:
    PLAY 0, 0x8130
    PLAY 0, 0x8EA0
    PLAY 0, 0x9090
    ret
.flame_cast:
    PLAY 0, 0x8130
.flame:
    PLAY 0, 0x3090
    ret
.blizzard:
    PLAY 0, 0x8130
    PLAY -1, 0x3370
    ret
.breath:
    PLAY 0, 0x8CB0
    ret
.thunder:
    PLAY 0, 0x8130
    PLAY 0, 0x88B0
    PLAY -1, 0x8AA0
    ret
.lightning:
    PLAY 0, 0x3570
    ret
.cloud:
    PLAY 0, 0x8130
    PLAY 0, 0x84B0
    PLAY -1, 0x86A0
    ret
.effect7:
    PLAY 5, 0x5F40
    ret
.jet5:
    PLAY 5, 0x6140
    ret
.jet2:
    PLAY 2, 0x6140
    ret

; A member's status item on an enemy: the item (the action item when the effect was turned back,
; else the one under the member's cursor) chooses its animations.
animate_status:
    cmp byte [ss:0xDBFF], 4
    jb .done
    cmp byte [ss:0xDBFE], 4
    jae .done
    cmp byte [ss:0xDBFA], 1
    jne .cursor
    mov al, [ss:0xDBFC]
    jmp .chosen
.cursor:
    mov al, [ss:0xDBFE]
    call EQUIPMENT
.chosen:
    cmp al, 0xA6
    je .jet4
    cmp al, 0xE6
    je .effect7_5
    cmp al, 0xEC
    je .telekinesis
    cmp al, 0xF6
    je .palette_effect6
    cmp al, 0xA8
    je .curse_eye
    cmp al, 0xCB
    je .cast_effect7
    cmp al, 0x6F
    je .cast_effect7
    cmp al, 0xDC
    je .cast_palette
    cmp al, 0x70
    je .cast_palette
    cmp al, 0xA2
    je .effect7_1
    cmp al, 0xA3
    je .effect7_1
    cmp al, 0xA4
    je .effect7_4
    cmp al, 0xA5
    je .palette0
    cmp al, 0xAD
    je .palette6
    cmp al, 0xAE
    je .palette_death
    cmp al, 0x78
    je .gaze
    cmp al, 0xF1
    je .gaze
    cmp al, 0xA9
    je .gaze
    cmp al, 0x68
    je .gaze
    cmp al, 0xCA
    je .cast_death
    cmp al, 0x71
    je .cast_death
.done:
    ret
.jet4:
    PLAY 4, 0x6140
    ret
.effect7_5:
    PLAY 5, 0x5F40
    ret
.telekinesis:
    PLAY 0, 0x65E0
    PLAY 1, 0x2C80
    ret
.palette_effect6:
    PLAY 0, 0x7FC0
    PLAY 1, 0x2C80
    ret
.curse_eye:
    PLAY 0, 0x7FC0
    PLAY 3, 0x6810
    ret
.cast_effect7:
    PLAY 0, 0x8130
    PLAY 1, 0x5F40
    ret
.cast_palette:
    PLAY 0, 0x8130
    PLAY 6, 0x7FC0
    ret
.effect7_1:
    PLAY 1, 0x5F40
    ret
.effect7_4:
    PLAY 4, 0x5F40
    ret
.palette0:
    PLAY 0, 0x7FC0
    ret
.palette6:
    PLAY 6, 0x7FC0
    ret
.palette_death:
    PLAY 0, 0x7FC0
    PLAY 4, 0x6A80
    ret
.gaze:
    PLAY 0, 0x5490
    PLAY -1, 0x56E0
    ret
.cast_death:
    PLAY 0, 0x8130
    PLAY 4, 0x5F40
    PLAY 4, 0x6A80
    ret
