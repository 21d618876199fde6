; Stand-ins of the defence increase, the strength and defence replacements, the unanimated fixed
; damage, the consume, the no-effect action, the agility increase, the flee and the
; immunity-checked status handlers of bank 0x36, written from the routines' descriptions, for the differential tests in
; tests/game/routines/battle. Each entry sits at the game's ROM address and jumps to a body placed from 0x36E000 on. These are
; stand-ins, not the game's code. What they call (the announcement, the record and item helpers,
; the formulas, the meter, the popups, the knock-out check, the messages, the screens, the
; animations) is served on both
; sides by the translated routines and the battle world's stand-ins.
%include "cart.inc"
%include "battle_messages.inc"

CART_BANK 0x36
    AT 0x9931
    jmp defense_increase
    AT 0x9972
    jmp strength_replacement
    AT 0x99DF
    jmp defense_replacement
    AT 0x9A54
    jmp fixed_damage
    AT 0x9A8A
    jmp consume
    AT 0x9B18
    jmp no_effect
    AT 0x9B49
    jmp agility_increase
    AT 0x9BAA
    jmp flee
    AT 0x9C37
    jmp immunity_status

    AT 0xE000
fixed_damage:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .announced
    call 0xA1DC
.announced:
    call 0x67E6
    call 0x6829
    xor ch, ch
    sub dx, cx
    jnc .guard
    xor dx, dx
.guard:
    push ax
    call CHOSEN
    jnc .kept
    jz .kept
    shr dx, 1
.kept:
    pop ax
    call 0x4FB1
    call 0xA557
    call 0x4DCE
    inc byte [ss:0xDBF7]
    RESTORE
    ret

flee:
    SAVE
    mov al, [ss:0xDBFE]
    mov [ss:0xDBFF], al
    test byte [ss:0xD70E], 1
    jz .escape
    POINT 0xDBFE
    mov al, [ss:si + 31]
    call 0x6000:0x40E6
    mov [ss:0xDC00], al
    mov byte [ss:0xDBFE], 0
    POINT 0xDBFF
    mov byte [ss:si + 2], 1
    mov word [ss:si + 3], 0
    mov byte [ss:0xDBF6], 1
    jmp .check
.escape:
    call 0xAB5A
    POINT 0xDBFF
    mov byte [ss:si + 2], 1
    mov word [ss:si + 3], 0
    mov byte [ss:0xDBF6], 0
.check:
    call 0x4DCE
    inc byte [ss:0xDBF7]
    RESTORE
    ret

immunity_status:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .opened
    call 0xA1DC
    cmp byte [ss:0xDBFF], 4
    jb .opened
    mov al, [ss:0xDBFE]
    cmp al, 4
    jae .opened
    call 0x6000:0x507D
    cmp al, 0xAA
    jne .song
    mov byte [ss:0xDC12], 0
    call 0x7000:0x4F00
    call 0x7000:0x5100
    call 0x7000:0x52F0
    jmp .opened
.song:
    cmp al, 0xAB
    jne .effect
    mov byte [ss:0xDC12], 0
    call 0x7000:0x5930
    jmp .opened
.effect:
    cmp al, 0xE9
    jne .opened
    mov byte [ss:0xDC12], 4
    call 0x7000:0x1B00
.opened:
    ITEM 5
    mov cl, al
    POINT 0xDBFF
    test [ss:si + 11], cl
    jz .chance
    call 0x9FBD
    jmp .done
.chance:
    mov ch, 0
    test [ss:si + 12], cl
    jnz .draw
    mov ch, [ss:si + 10]
    add ch, 32
    POINT 0xDBFE
    sub ch, [ss:si + 10]
    jnc .draw
    mov ch, 0
.draw:
    mov ax, 0x6400
    call RANDOM
    cmp al, ch
    jae .bits
    call 0xB1BA
    jmp .done
.bits:
    ITEM 4
    mov bl, al
    POINT 0xDBFF
    test [ss:si + 2], bl
    jz .write
    call 0xB1BA
    jmp .done
.write:
    or [ss:si + 2], bl
    mov al, bl
    call 0xBC84
    test bl, 1
    jz .side
    POINT 0xDBFF
    mov word [ss:si + 3], 0
    inc byte [ss:0xDBF3]
.side:
    cmp byte [ss:0xDBFF], 4
    jae .remove
    call 0x2B62
    jmp .redraw
.remove:
    call 0x4E40
.redraw:
    REDRAW_AFTER_STATUS
.done:
    inc byte [ss:0xDBF7]
    RESTORE
    ret

; Every target's defence rises by the item's power, wrapping at 256; the count is the dispatch's.
defense_increase:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .opened
    call 0xA1DC
    mov byte [ss:0xDCD3], 0
    cmp byte [ss:0xDBFE], 4
    jae .opened
    mov byte [ss:0xDC12], 3
    call 0x7000:0x6ED0
.opened:
    call 0x6955
    add al, bl
    mov [ss:si], al
    mov bh, 0
    mov [ss:0xDC0B], bx
    call 0xAE3A
    RESTORE
    ret

; The first call sets a stat to the item's power: %1 the aura item, %2 its palette, %3 1 when the
; actor's own stat always changes, %4 the record offset, %5 the message.
%macro REPLACEMENT 5
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .counted
    call 0xA1DC
    mov al, [ss:0xDBFE]
    cmp al, 4
    jae .aimed
    call EQUIPMENT
    cmp al, %1
    jne .aimed
    mov al, [ss:0xDBFE]
    mov [ss:0xDBFF], al
    mov byte [ss:0xDC12], %2
    call 0x7000:0x7140
.aimed:
%if %3
    mov al, [ss:0xDBFE]
    mov [ss:0xDBFF], al
%endif
    ITEM 4
    mov bl, al
    POINT 0xDBFF
    mov [ss:si + %4], bl
    mov bh, 0
    mov [ss:0xDC0B], bx
    call %5
.counted:
    inc byte [ss:0xDBF7]
    RESTORE
    ret
%endmacro

strength_replacement:
    REPLACEMENT 0xF4, 3, 0, 7, 0xAED6

defense_replacement:
    REPLACEMENT 0xF5, 2, 1, 8, 0xAD9E

; Damage from the two sides' magic; a survivor answers with the first reaction its own item holds.
consume:
    SAVE
    OPENING
    EFFECT 0xE4, 3, 0x1B00
    EFFECT 0xE9, 1, 0x6140
.opened:
    call 0x6973
    call 0x4FB1
    call 0xA771
    call 0x4DCE
    jc .counted
    call CHOSEN
    jnc .counted
    test al, 0x02
    jz .status
    call 0x6F2A
    jmp .counted
.status:
    test al, 0x04
    jz .fixed
    call 0x6FFD
    jmp .counted
.fixed:
    test al, 0x10
    jz .counted
    call 0x7129
.counted:
    inc byte [ss:0xDBF7]
    RESTORE
    ret

; The first call only: the announcement, sound 1, a second's wait and the no-effect message.
no_effect:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .counted
    call 0x9E80
    mov al, 1
    call 0xD000:0xD434
    mov cx, 60
    call 0x4000:0x0000
    call 0xB1BA
.counted:
    inc byte [ss:0xDBF7]
    RESTORE
    ret

; The first call: the actor's own agility rises by the item's power, wrapping at 256.
agility_increase:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .counted
    call 0xA1DC
    mov al, [ss:0xDBFE]
    cmp al, 4
    jae .raise
    mov [ss:0xDBFF], al
    mov byte [ss:0xDC12], 0
    call 0x7000:0x7140
.raise:
    ITEM 4
    mov bl, al
    mov al, [ss:0xDBFE]
    mov [ss:0xDBFF], al
    call POINTER
    add [ss:si + 9], bl
    call 0xB7AC
.counted:
    inc byte [ss:0xDBF7]
    RESTORE
    ret
