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
    AT 0x84D7
    jmp elemental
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
