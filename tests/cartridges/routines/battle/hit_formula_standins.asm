; Stand-ins for the battle engine's damage and hit formulas, the reflection and resistance checks
; and the counterattack of bank 0x36, written from the routines' descriptions, for the
; differential tests in tests/game/routines/battle. Each entry sits at the game's ROM address and
; jumps to a body placed from 0x36E000 on. These are stand-ins, not the game's code. What they
; call (the record and item helpers, the name builders, the word list, the system library's
; random numbers) is served on both sides by the translated routines; the texts sit in bank 0x38
; at 0xF000 + 8 per key from 0x154 on, where the battle world puts them.
%include "cart.inc"
%include "battle_messages.inc"

; Jumps to %1 unless the target's chosen item guards (CF set, ZF clear).
%macro UNLESS_GUARDED 1
    call CHOSEN
    jnc %1
    jz %1
%endmacro

; The blow of a retaliation: the meter and the popup (in that order unless %1 is 1), the
; knock-out check with RAM 0xDBF6 = 1 around it, and the sides exchanged back.
%macro STRIKE_BACK 1
  %if %1
    call 0xA557
    call 0x4FB1
  %else
    call 0x4FB1
    call 0xA557
  %endif
    mov byte [ss:0xDBF6], 1
    call 0x4DCE
    mov byte [ss:0xDBF6], 0
    call 0x40A7
%endmacro

CART_BANK 0x36
    AT 0x4107
    jmp drain_test
    AT 0x4FBE
    jmp element_resistances
    AT 0x6700
    jmp random_and_stat_bonus
    AT 0x6712
    jmp random_bonus
    AT 0x671E
    jmp defense_and_guard
    AT 0x6754
    jmp halve_for_resistance
    AT 0x675F
    jmp signed_guard
    AT 0x6779
    jmp effect_mask
    AT 0x6793
    jmp attacker_strength
    AT 0x67AB
    jmp base_roll
    AT 0x67CA
    jmp base_damage
    AT 0x67E6
    jmp target_defense
    AT 0x67FE
    jmp agilities
    AT 0x6829
    jmp power_and_spread
    AT 0x6854
    jmp reflection
    AT 0x68FF
    jmp hit_threshold
    AT 0x6923
    jmp immunity
    AT 0x6955
    jmp defense_and_power
    AT 0x6973
    jmp magic_consumption
    AT 0x6E36
    jmp physical_attack
    AT 0x6F2A
    jmp drain_hit
    AT 0x6F80
    jmp counterattack
    AT 0x6FFD
    jmp status_hit
    AT 0x7129
    jmp fixed_damage_hit

    AT 0xE000
drain_test:
    POINT 0xDBFE
    mov bl, [ss:si + 9]
    POINT 0xDBFF
    mov bh, [ss:si + 9]
    sub bl, bh
    mov cl, bl
    mov ax, 0x6400
    call RANDOM
    cmp al, cl
    jb .hit
    call 0xA36D
    mov al, 0xFF
.hit:
    retf

element_resistances:
    push si
    POINT 0xDBFF
    mov al, [ss:si + 12]
    pop si
    ret

random_and_stat_bonus:
    mov al, 0
    call RANDOM
    add dx, ax
    mov al, bl
    mov ah, 0
    add dx, ax
    mov al, cl
    mov ah, 0
    ret

random_bonus:
    mov al, 0
    call RANDOM
    add dx, ax
    ret

defense_and_guard:
    mov al, cl
    mov ah, 0
    sub dx, ax
    jnc .floored
    mov dx, 0
.floored:
    UNLESS_GUARDED .own
    shr dx, 1
.own:
    POINT 0xDBFF
    mov al, [ss:si + 11]
    test al, 0x40
    jz .store
    shr dx, 1
.store:
    mov [ss:0xDC0B], dx
    cmp dx, 1
    jge .done
    mov dx, 0
    mov [ss:0xDC0B], dx
.done:
    ret

halve_for_resistance:
    push ax
    call CHOSEN
    pop ax
    jnc .done
    jz .done
    shr dx, 1
.done:
    ret

signed_guard:
    UNLESS_GUARDED .own
    shr dx, 1
.own:
    POINT 0xDBFF
    mov al, [ss:si + 11]
    test al, 0x40
    jz .store
    sar dx, 1
.store:
    mov [ss:0xDC0B], dx
    ret

effect_mask:
    ITEM 4
    mov cl, al
    POINT 0xDBFF
    and al, cl
    ret

attacker_strength:
    POINT 0xDBFE
    mov cl, [ss:si + 7]
    mov al, [ss:si + 2]
    test al, 4
    jz .done
    shr cl, 1
.done:
    ret

base_roll:
    ITEM 4
    mov dl, al
    mov dh, 0
    mov ah, al
    shr ah, 1
    mov al, 0
    call RANDOM
    add dx, ax
    mov [ss:0xDC0B], dx
    ret

base_damage:
    call 0x67AB
    call 0x671E
    test dx, dx
    jnz .hit
    call 0xA399
    ret
.hit:
    call 0x4FB1
    call 0xA557
    call 0x4DCE
    ret

target_defense:
    POINT 0xDBFF
    mov cl, [ss:si + 8]
    mov al, [ss:si + 2]
    test al, 4
    jz .done
    shr cl, 1
.done:
    ret

agilities:
    POINT 0xDBFF
    mov bl, [ss:si + 9]
    mov al, [ss:si + 2]
    test al, 8
    jz .actor
    shr bl, 1
.actor:
    POINT 0xDBFE
    mov cl, [ss:si + 9]
    mov al, [ss:si + 2]
    test al, 8
    jz .done
    shr cl, 1
.done:
    ret

power_and_spread:
    ITEM 4
    mov dl, al
    mov dh, 0
    ITEM 5
    mov ah, al
    mov al, 0
    call RANDOM
    add dx, ax
    mov [ss:0xDC0B], dx
    ret

reflection:
    mov al, 0
    mov byte [ss:0xDCD3], 0
    mov byte [ss:0xDCBB], 0
    mov byte [ss:0xDBFA], 0
    call CHOSEN
    jnc .exchange
    test al, 8
    jz .exchange
    mov al, [ss:0xDBFE]
    mov [ss:0xDBFB], al
    mov byte [ss:0xDBFA], 1
    call CHOSEN
    test al, 0x80
    jnz .reflected
    mov al, 0
    mov byte [ss:0xDBFA], 0
    jmp .exchange
.reflected:
    mov byte [ss:0xDCBB], 1
    call 0xBBF9
.exchange:
    cmp byte [ss:0xDBFA], 0
    je .resistance
    mov dh, [ss:0xDBFF]
    mov al, [ss:0xDBFB]
    mov [ss:0xDBFF], al
    POINT 0xDBFF
    mov al, [ss:si + 31]
    call 0x6000:0x40E6
    mov [ss:0xDC00], al
    mov [ss:0xDBFE], dh
.resistance:
    mov al, [ss:0xDBFC]
    mov bx, 5
    call LOOKUP
    mov cl, al
    POINT 0xDBFF
    mov al, [ss:si + 11]
    and al, cl
    jz .done
    mov byte [ss:0xDCD3], 1
    cmp byte [ss:0xDBFF], 4
    jb .tell
    cmp byte [ss:0xDBF7], 0
    jne .done
.tell:
    call 0x9FBD
.done:
    ret

hit_threshold:
    call 0x67FE
    UNLESS_GUARDED .threshold
    ITEM 5
    add bl, al
.threshold:
    mov al, bl
    sub al, cl
    jnc .done
    mov al, 0
.done:
    ret

immunity:
    ITEM 5
    mov cl, al
    POINT 0xDBFF
    mov al, [ss:si + 11]
    and al, cl
    jz .done
    cmp byte [ss:0xDCD4], 1
    je .quiet
    call 0x9FBD
.quiet:
    mov al, 1
    mov byte [ss:0xDCD3], 1
.done:
    ret

defense_and_power:
    ITEM 4
    mov bl, al
    POINT 0xDBFF
    add si, 8
    mov al, [ss:si]
    ret

magic_consumption:
    POINT 0xDBFF
    mov cl, [ss:si + 10]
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
    add dx, ax
    mov [ss:0xDC0B], dx
    ret

counterattack:
    call CHOSEN
    jnc .done
    test al, 2
    jz .done
    pusha
    push ds
    push es
    push ss
    call 0x9D8E
    mov al, [ss:0xDBFE]
    mov ah, [ss:0xDBFD]
    mov dl, 1
    call 0x6000:0x5212
    QBUF 0xD62F, 0
    QKEY 0x1AC, 0xFF
    QBUF 0xD64F, 0xFF
    QKEY 0x1AD, 0xFF
    POPUP
    pop ss
    pop es
    pop ds
    popa
    POINT 0xDBFF
    mov al, [ss:si + 7]
    mov ah, [ss:si + 2]
    test ah, 4
    jz .whole
    shr al, 1
.whole:
    mov ah, 0
    mov dx, ax
    mov [ss:0xDC0B], dx
    call 0x40A7
    cmp byte [ss:0xDBFF], 4
    jb .strike
    mov al, [ss:0xDBFC]
    cmp al, 0x33
    jne .impact
    mov byte [ss:0xDC12], 4
    call 0x7000:0x0160
    jmp .strike
.impact:
    cmp al, 0x79
    jne .strike
    mov byte [ss:0xDC12], 3
    call 0x7000:0x0360
.strike:
    mov dx, [ss:0xDC0B]
    STRIKE_BACK 0
.done:
    ret

physical_attack:
    mov al, [ss:0xDBFF]
    call 0x502E
    mov [ss:0xDC06], al
    mov al, [ss:0xDBFE]
    call 0x502E
    mov [ss:0xDC07], al
    mov cl, al
    UNLESS_GUARDED .threshold
    add [ss:0xDC06], al
.threshold:
    mov al, [ss:0xDC06]
    sub al, cl
    jnc .stored
    mov al, 0
.stored:
    mov [ss:0xDC08], al
    mov cl, al
    mov ax, 0x6400
    call RANDOM
    cmp al, cl
    jae .hit
    pusha
    call 0xA36D
    popa
    ret
.hit:
    call 0x4FF5
    mov [ss:0xDC09], al
    call 0x4FDA
    mov [ss:0xDC0A], al
    ITEM 4
    mov ah, [ss:0xDC0A]
    shr ah, 1
    shr ah, 1
    mul ah
    mov dx, ax
    mov ah, dl
    shr ah, 1
    mov al, 0
    call RANDOM
    add dx, ax
    mov al, [ss:0xDC0A]
    mov ah, 0
    add dx, ax
    mov al, [ss:0xDC09]
    mov ah, 0
    sub dx, ax
    UNLESS_GUARDED .own
    sar dx, 1
.own:
    call 0x4FCC
    test al, 0x40
    jz .judged
    sar dx, 1
.judged:
    cmp dx, 0
    jg .damage
    call 0xA399
    cmp byte [ss:0xDBFD], 0xFF
    je .done
    call 0x6F80
.done:
    ret
.damage:
    call 0x4FB1
    call 0xA557
    call 0x4DCE
    jc .done
    call CHOSEN
    jnc .done
    test al, 2
    jz .status
    call 0x6F2A
    ret
.status:
    test al, 4
    jz .fixed
    call 0x6FFD
    ret
.fixed:
    test al, 0x10
    jz .done
    call 0x7129
    ret

drain_hit:
    mov dx, [ss:0xDC0B]
    shl dx, 1
    call 0xAFF9
    push dx
    call 0x40A7
    cmp byte [ss:0xDBFF], 4
    jb .strike
    mov al, [ss:0xDBFC]
    cmp al, 0x79
    jne .hit_sprite
    mov byte [ss:0xDC12], 3
    call 0x7000:0x0360
    jmp .strike
.hit_sprite:
    cmp al, 0x33
    jne .strike
    mov byte [ss:0xDC12], 4
    call 0x7000:0x0160
.strike:
    pop dx
    STRIKE_BACK 0
    ret

fixed_damage_hit:
    call 0xA969
    push bx
    mov al, [ss:0xDBFD]
    mov bx, 5
    call LOOKUP
    pop bx
    mov cl, al
    POINT 0xDBFE
    test [ss:si + 11], cl
    jz .go
    call 0xA053
    ret
.go:
    push bx
    mov al, [ss:0xDBFD]
    mov bx, 4
    call LOOKUP
    pop bx
    mov dh, al
    POINT 0xDBFE
    test [ss:si + 12], cl
    jz .roll
    mov dl, dh
    mov dh, 0
    jmp .store
.roll:
    mov al, 0
    mov ah, dh
    call RANDOM
    mov dx, ax
.store:
    mov [ss:0xDC0B], dx
    push dx
    call 0x40A7
    cmp byte [ss:0xDBFF], 4
    jb .strike
    mov al, [ss:0xDBFC]
    cmp al, 0xD0
    jne .strike
    mov byte [ss:0xDC12], 3
    call 0x7000:0x5F40
.strike:
    pop dx
    STRIKE_BACK 1
    ret

status_hit:
    call 0xA969
    push bx
    mov al, [ss:0xDBFD]
    mov bx, 5
    call LOOKUP
    pop bx
    mov cl, al
    POINT 0xDBFE
    test [ss:si + 11], cl
    jz .chance
    call 0xA053
    ret
.chance:
    mov bx, 0
    mov al, [ss:si + 12]
    test al, cl
    jz .roll
    mov bl, [ss:si + 10]
    add bx, 50
    push si
    POINT 0xDBFF
    mov al, [ss:si + 10]
    mov ah, 0
    pop si
    sub bx, ax
.roll:
    mov ax, 0x6400
    call RANDOM
    push ax
    call 0x40A7
    pop ax
    cmp bx, ax
    jl .lands
    call 0x40A7
    ret
.lands:
    cmp byte [ss:0xDBFF], 4
    jb .status
    mov al, [ss:0xDBFC]
    cmp al, 0xCF
    jne .effect6
    mov byte [ss:0xDC12], 5
    call 0x7000:0x5F40
    jmp .status
.effect6:
    cmp al, 0xCE
    jne .formation
    mov byte [ss:0xDC12], 1
    call 0x7000:0x2C80
    jmp .status
.formation:
    cmp al, 0xCD
    jne .status
    mov byte [ss:0xDC12], 6
    call 0x7000:0x7FC0
.status:
    push si
    POINT 0xDBFF
    mov dl, [ss:si + 2]
    pop si
    ITEM 4
    mov dh, al
    test dl, dh
    jz .new
    pusha
    push ds
    push es
    push ss
    QKEY 0x1B3, 0
    POPUP
    pop ss
    pop es
    pop ds
    popa
    call 0x40A7
    ret
.new:
    push si
    POINT 0xDBFF
    mov al, dl
    or al, dh
    mov [ss:si + 2], al
    pop si
    test dh, 1
    jz .not0
    call 0xB48B
    jmp .felled
.not0:
    test dh, 2
    jz .not1
    call 0xB4D0
    jmp .felled
.not1:
    test dh, 4
    jz .not2
    call 0xB522
    jmp .felled
.not2:
    test dh, 8
    jz .not3
    call 0xB567
    jmp .felled
.not3:
    test dh, 16
    jz .not4
    call 0xB5B9
    jmp .felled
.not4:
    test dh, 32
    jz .not5
    call 0xB681
    jmp .felled
.not5:
    test dh, 64
    jz .not6
    call 0xB6C6
    jmp .felled
.not6:
    call 0xB70B
.felled:
    test dh, 3
    jz .removal
    test dh, 1
    jz .count
    push si
    push ax
    POINT 0xDBFF
    mov word [ss:si + 3], 0
    pop ax
    pop si
.count:
    inc byte [ss:0xDBF3]
.removal:
    cmp byte [ss:0xDBFF], 4
    jb .shake
    call 0x4E40
    jmp .redraw
.shake:
    call 0x2B62
.redraw:
    REDRAW_AFTER_STATUS
    call 0x40A7
    ret

CART_BEGIN 0x400000
start:
    hlt
    jmp start
CART_END start
