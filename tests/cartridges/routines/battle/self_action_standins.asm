; Stand-ins of the unanimated fixed damage, the flee and the immunity-checked status handlers of
; bank 0x36, written from the routines' descriptions, for the differential tests in
; tests/game/routines/battle. Each entry sits at the game's ROM address and jumps to a body placed from 0x36E000 on. These are
; stand-ins, not the game's code. What they call (the announcement, the record and item helpers,
; the formulas, the meter, the popups, the knock-out check, the messages, the screens, the
; animations) is served on both
; sides by the translated routines and the battle world's stand-ins.
%include "cart.inc"
%include "battle_messages.inc"

CART_BANK 0x36
    AT 0x9A54
    jmp fixed_damage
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
