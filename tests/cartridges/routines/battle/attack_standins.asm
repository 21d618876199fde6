; Stand-ins of the magic weapon, multi-hit, physical status and stat reduction handlers of bank 0x36 with the stat
; offset table, written from the routines' descriptions, for the differential tests in tests/game/routines/battle. The entry
; sits at the game's ROM address (the stat reduction's right after the three table bytes) and
; jumps to a body placed from 0x36E000 on. These are stand-ins, not the game's code. What they call (the announcement,
; the record and item helpers, the messages, the screen shake, the skill list, the animations,
; the system library's random numbers) is served on both sides by the translated routines and
; the battle world's stand-ins.
%include "cart.inc"
%include "battle_messages.inc"

; The blow DX: the meter, the popup, the knock-out check; a standing target's chosen item
; answers by its bits 0x02, 0x04 and 0x10.
%macro BLOW 0
    call 0x4FB1
    call 0xA557
    call 0x4DCE
    jc .counted
    call CHOSEN
    jnc .counted
    test al, 2
    jz %%status
    call 0x6F2A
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

CART_BANK 0x36
    AT 0x89DC
    jmp magic_weapon
    AT 0x8B6D
    jmp multi_hit
    AT 0x8D23
    jmp physical_status
    AT 0x8F5B
    db 7, 9, 10
    jmp stat_reduction

    AT 0xE000
magic_weapon:
    SAVE
    OPENING
    EFFECT 0x72, 1, 0x0360
    EFFECT 0x73, 1, 0x0360
    EFFECT 0x74, 1, 0x0360
    EFFECT 0x75, 1, 0x0360
    EFFECT 0x76, 0, 0x1F00
    EFFECT 0x77, 1, 0x1F00
.opened:
    call 0x67FE
    push bx
    push cx
    POINT 0xDBFE
    mov dl, [ss:0xDBFC]
    mov dh, 0x80
    mov cx, 8
    add si, 14
.slot:
    cmp [ss:si], dl
    je .found
    add si, 2
    loop .slot
    jmp .slot_byte
.found:
    mov dh, [ss:si + 1]
.slot_byte:
    test dh, 0x80
    jz .kept
    mov dh, 0
.kept:
    mov [ss:0xDC0A], dh
    pop cx
    pop bx
    add bl, dh
    push bx
    push cx
    call CHOSEN
    pop cx
    pop bx
    jnc .evasion
    jz .evasion
    push bx
    mov al, [ss:0xDBFD]
    mov bx, 5
    call LOOKUP
    pop bx
    add bl, al
.evasion:
    mov al, 0
    cmp bl, cl
    jb .threshold
    sub bl, cl
    mov al, bl
    cmp al, 99
    jb .zero
    sub al, 99
    jmp .threshold
.zero:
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
    push cx
    call 0x67FE
    push cx
    call 0x6829
    pop bx
    pop cx
    xor bh, bh
    add dx, bx
    add dx, 99
    mov al, [ss:0xDC0A]
    xor ah, ah
    cmp dx, ax
    jae .less
    xor dx, dx
    jmp .tripled
.less:
    sub dx, ax
.tripled:
    cmp byte [ss:0xDC0A], 0
    jne .defence
    mov ax, dx
    add dx, ax
    add dx, ax
.defence:
    xor ch, ch
    cmp dx, cx
    jae .through
    call 0xA399
    jmp .counted
.through:
    sub dx, cx
    call 0x675F
    BLOW
.counted:
    inc byte [ss:0xDBF7]
    RESTORE
    ret

multi_hit:
    SAVE
    OPENING
    EFFECT 0x93, 2, 0x1900
    EFFECT 0x94, 3, 0x0360
    EFFECT 0x9A, 3, 0x0360
    EFFECT 0xF7, 3, 0x0360
    EFFECT 0x96, 1, 0x0360
    EFFECT 0x97, 4, 0x1B00
    EFFECT 0x98, 0, 0x0360
    EFFECT 0x99, 1, 0x0160
.opened:
    call 0x68FF
    push bx
    mov cl, al
    ITEM 5
    mov ch, al
    xor dl, dl
.strike:
    push cx
    push dx
    mov ax, 0x6400
    call RANDOM
    pop dx
    pop cx
    cmp al, cl
    jb .next
    inc dl
.next:
    dec ch
    jnz .strike
    pop bx
    cmp dl, 0
    jne .landed
    call 0xA36D
    jmp .counted
.landed:
    mov [ss:0xDC11], dl
    xor dh, dh
    mov [ss:0xDC0B], dx
    call 0xC35C
    call 0x67E6
    mov [ss:0xDC09], cl
    push bx
    call 0x6793
    pop bx
    mov [ss:0xDC0A], bl
    shr cl, 1
    shr cl, 1
    ITEM 4
    mul cl
    mov di, ax
    xor bp, bp
.each:
    mov dx, di
    mov bl, [ss:0xDC0A]
    xor bh, bh
    add dx, bx
    mov ah, dl
    shr ah, 1
    mov al, 0
    push dx
    push di
    push bp
    call RANDOM
    pop bp
    pop di
    pop dx
    xor ah, ah
    add dx, ax
    mov bl, [ss:0xDC09]
    xor bh, bh
    sub dx, bx
    cmp dx, 1
    jg .counts
    xor dx, dx
.counts:
    add bp, dx
    dec byte [ss:0xDC11]
    jnz .each
    mov dx, bp
    call 0x675F
    cmp dx, 1
    jg .damage
    call 0xA399
    mov word [ss:0xDC0B], 0
    call 0x6F80
    jmp .counted
.damage:
    BLOW
.counted:
    inc byte [ss:0xDBF7]
    RESTORE
    ret

stat_reduction:
    SAVE
    OPENING
    EFFECT 0xB2, 0, 0x6350
.opened:
    ITEM 5
    mov cl, al
    ITEM 4
    xor ah, ah
    mov bx, ax
    mov al, [cs:0x8F5B + bx]
    mov [ss:0xDC0A], al
    POINT 0xDBFF
    mov bl, [ss:0xDC0A]
    xor bh, bh
    mov al, [ss:si + bx]
    sub al, cl
    jnc .threshold
    mov al, 0
.threshold:
    mov cl, al
    mov ax, 0x6400
    call RANDOM
    cmp al, cl
    jae .lower
    call 0xA36D
    jmp .redraw
.lower:
    POINT 0xDBFF
    mov bl, [ss:0xDC0A]
    xor bh, bh
    mov al, [ss:si + bx]
    mov dl, al
    shr dl, 1
    shr dl, 1
    shr dl, 1
    sub al, dl
    mov [ss:si + bx], al
    xor dh, dh
    mov [ss:0xDC0B], dx
    cmp byte [ss:0xDBFF], 4
    jae .told
    call 0x2B62
.told:
    cmp bl, 7
    jne .agility
    call 0xB869
    jmp .redraw
.agility:
    cmp bl, 9
    jne .magic
    call 0xB902
    jmp .redraw
.magic:
    cmp bl, 10
    jne .redraw
    call 0xB99B
.redraw:
    pusha
    mov dl, 0x0F
    call 0x271F
    popa
    inc byte [ss:0xDBF7]
    RESTORE
    ret

; Item %1: palette %2 and far routine 0x7000:%3, then (palette %4 unless it is -1) 0x7000:%5.
%macro TWO_EFFECTS 5
    cmp al, %1
    jne %%next
    mov byte [ss:0xDC12], %2
    call 0x7000:%3
%if %4 >= 0
    mov byte [ss:0xDC12], %4
%endif
    call 0x7000:%5
    jmp .opened
%%next:
%endmacro

; Unless the target resists: an agility roll to hit (the target's chosen item may lend the actor
; its passive bits), then a magic roll whose chance doubles on a shared element; a hit adds the
; item's status bits, a failed roll lets the target's chosen item answer.
physical_status:
    SAVE
    OPENING
    TWO_EFFECTS 0x9B, 5, 0x0360, -1, 0x5F40
    TWO_EFFECTS 0x9C, 5, 0x1B00, 5, 0x5F40
    TWO_EFFECTS 0xA0, 4, 0x0360, 6, 0x7FC0
    TWO_EFFECTS 0xA1, 6, 0x1B00, 4, 0x6A80
    TWO_EFFECTS 0x9E, 7, 0x0570, 1, 0x2C80
    TWO_EFFECTS 0x9F, 5, 0x5B40, 1, 0x2C80
.opened:
    mov byte [ss:0xDCD3], 0
    mov byte [ss:0xDCD4], 0
    call 0x6923
    cmp byte [ss:0xDCD3], 1
    je .counted
    call 0x67FE
    push bx
    push cx
    call CHOSEN
    pop cx
    pop bx
    jnc .threshold
    jz .threshold
    push bx
    mov al, [ss:0xDBFD]
    mov bx, 5
    call LOOKUP
    pop bx
    add cl, al
.threshold:
    mov ch, bl
    sub ch, cl
    jnc .draw
    mov ch, 0
.draw:
    mov ax, 0x6400
    call RANDOM
    cmp al, ch
    jae .effect
    call 0xA36D
    jmp .counted
.effect:
    ITEM 5
    mov dl, al
    POINT 0xDBFE
    mov ch, [ss:si + 10]
    add ch, 50
    POINT 0xDBFF
    sub ch, [ss:si + 10]
    jnc .elements
    mov ch, 0
.elements:
    and dl, [ss:si + 12]
    jz .roll
    shl ch, 1
.roll:
    mov al, dl
    mov ah, 70
    call RANDOM
    cmp al, ch
    jae .failed
    ITEM 4
    mov bl, al
    POINT 0xDBFF
    test [ss:si + 2], bl
    jz .write
    call 0xB1BA
    jmp .counted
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
    jmp .counted
.failed:
    call 0xA36D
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
