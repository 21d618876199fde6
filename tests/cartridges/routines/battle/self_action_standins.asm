; Stand-ins of the unanimated fixed damage and the flee handlers of bank 0x36, written from the
; routines' descriptions, for the differential tests in tests/game/routines/battle. Each entry
; sits at the game's ROM address and jumps to a body placed from 0x36E000 on. These are
; stand-ins, not the game's code. What they call (the announcement, the record and item helpers,
; the formulas, the meter, the popups, the knock-out check, the fled message) is served on both
; sides by the translated routines and the battle world's stand-ins.
%include "cart.inc"
%include "battle_messages.inc"

CART_BANK 0x36
    AT 0x9A54
    jmp fixed_damage
    AT 0x9BAA
    jmp flee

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
