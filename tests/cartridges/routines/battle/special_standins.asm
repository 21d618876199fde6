; Stand-ins of the regeneration stance, the innate magic damage, the self destruct, the gold
; theft, the full self healing, the nonhuman-only damage and the group drain handlers of bank 0x36
; and of the group drain's victim message, written from the routines' descriptions, for the differential tests in tests/game/routines/battle. Each entry
; sits at the game's ROM address and jumps to a body placed from 0x36E000 on. These are
; stand-ins, not the game's code. What they call (the announcement, the resistance check and
; message, the mask test, the meter, the popups, the knock-out check, the theft's and the drain's
; messages, the palettes, the sound, the animations, the system library's random numbers) is served on both sides by the translated
; routines and the battle world's stand-ins.
%include "cart.inc"
%include "battle_messages.inc"

; Item %1: palette %2 into RAM 0xDC12, then far routine 0x7000:%3.
%macro ANIMATE 3
    cmp al, %1
    jne %%next
    mov byte [ss:0xDC12], %2
    call 0x7000:%3
    jmp .opened
%%next:
%endmacro

CART_BANK 0x36
    AT 0x90C8
    jmp regeneration
    AT 0x910C
    jmp innate_magic
    AT 0x9268
    jmp self_destruct
    AT 0x9458
    jmp gold_theft
    AT 0x94FF
    jmp full_self_healing
    AT 0x9578
    jmp nonhuman_only
    AT 0x960F
    jmp group_drain
    AT 0xA5BD
    jmp drain_message

    AT 0xE000
innate_magic:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .opened
    call 0xA253
    cmp byte [ss:0xDBFF], 4
    jb .opened
    mov al, [ss:0xDBFE]
    cmp al, 4
    jae .opened
    call EQUIPMENT
    ANIMATE 0x1C, 0, 0x4040
    ANIMATE 0xC0, 1, 0x4410
    cmp al, 0xED
    jne .opened
    mov byte [ss:0xDD73], 0xFF
    mov byte [ss:0xDC12], 4
    call 0x7000:0x2E80
.opened:
    mov byte [ss:0xDCD3], 0
    mov byte [ss:0xDCD4], 1
    call 0x6923
    cmp byte [ss:0xDCD3], 1
    jne .damage
    cmp byte [ss:0xDBFF], 4
    jb .resisted
    cmp byte [ss:0xDBF7], 0
    jne .counted
.resisted:
    call 0x9FBD
    jmp .counted
.damage:
    xor bp, bp
    call 0x6779
    jz .unmasked
    POINT 0xDBFF
    mov al, [ss:si + 10]
    xor ah, ah
    mov bp, ax
.unmasked:
    push bp
    POINT 0xDBFE
    pop bp
    mov al, [ss:si + 10]
    xor ah, ah
    add bp, ax
    shr al, 1
    shr al, 1
    mov cl, al
    push bp
    ITEM 4
    pop bp
    mul cl
    add bp, ax
    shr al, 1
    mov ah, al
    mov al, 0
    push bp
    call RANDOM
    pop bp
    xor ah, ah
    add bp, ax
    cmp bp, 1
    jge .hit
    call 0xA399
    jmp .counted
.hit:
    mov dx, bp
    call 0x4FB1
    call 0xA557
    call 0x4DCE
.counted:
    inc byte [ss:0xDBF7]
    RESTORE
    ret

gold_theft:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .counted
    POINT 0xDBFE
    mov cl, [ss:si + 9]
    test byte [ss:si + 2], 8
    jz .sighted
    shr cl, 1
.sighted:
    ITEM 4
    add cl, al
    push cx
    mov ax, 0x6400
    call RANDOM
    pop cx
    cmp al, cl
    jae .failed
    mov ax, [ss:0xD86B]
    or ax, [ss:0xD86D]
    jz .failed
    POINT 0xDBFE
    mov ah, [ss:si + 9]
    mov al, 0
    call RANDOM
    xor ah, ah
    inc ax
    mov cx, ax
    ITEM 5
    xor ah, ah
    mul cx
    mov [ss:0xDC0B], ax
    sub [ss:0xD86B], ax
    sbb word [ss:0xD86D], 0
    jnc .told
    mov word [ss:0xD86B], 0
    mov word [ss:0xD86D], 0
.told:
    call 0xBACD
    jmp .counted
.failed:
    call 0xBB2A
.counted:
    inc byte [ss:0xDBF7]
    RESTORE
    ret

; %1 palettes from the cartridge's colours at 0x8000:%2 into target-set slots from AX on.
%macro SCENE_PALETTES 2
    push ds
    push bx
    mov bx, 0x8000
    mov ds, bx
    mov si, %2
    mov di, 0xC600
    mov cx, %1
    call 0x4000:0x0582
    pop bx
    pop ds
%endmacro

; SI = 32 x the actor index BX (its record's offset from ACTORS).
%macro RECORD_OF_BX 0
    mov si, bx
    shl si, 5
%endmacro

group_drain:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .step8
    call 0xA1DC
    cmp byte [ss:0xDBFE], 4
    jae .prepare
    mov ax, 4
    SCENE_PALETTES 3, 0x38C2
    mov ax, 0
    SCENE_PALETTES 4, 0x37E2
    xor bx, bx
.dim:
    RECORD_OF_BX
    cmp bl, [ss:0xDBFE]
    je .own
    test byte [ss:ACTORS + 2 + si], 3
    jnz .own
    mov ax, bx
    add ax, 8
    SCENE_PALETTES 1, 0x38C2
    jmp .dimmed
.own:
    mov [ss:0xDBFF], bl
    mov dx, 1
    call 0x2D6B
.dimmed:
    inc bx
    cmp bx, 4
    jb .dim
    mov cx, 4
.fade:
    push cx
    mov al, 0
    mov cl, 4
    call 0x4000:0x06EF
    call 0x4000:0x075B
    call 0x4000:0x0009
    call 0x4000:0x078A
    pop cx
    loop .fade
    mov al, 67
    call 0xD000:0xD434
    mov cx, 16
.darken:
    push cx
    mov al, 4
    mov cl, 3
    call 0x4000:0x06EF
    mov al, 8
    mov cl, 4
    call 0x4000:0x06EF
    call 0x4000:0x075B
    call 0x4000:0x0009
    call 0x4000:0x078A
    pop cx
    loop .darken
    mov cx, 25
    call 0x4000:0x0000
    mov al, 2
    call 0x6000:0xCC7D
    mov al, 1
    call 0x6000:0xCC7D
    mov al, 0
    call 0x6000:0xCC7D
    xor bx, bx
.reload:
    mov [ss:0xDBFF], bl
    RECORD_OF_BX
    test byte [ss:ACTORS + 2 + si], 3
    jnz .reloaded
    mov dx, 0
    call 0x2D6B
    mov dx, 1
    call 0x2D6B
.reloaded:
    inc bx
    cmp bx, 4
    jb .reload
    call 0x4000:0x075B
    call 0x4000:0x078A
    call 0x4000:0x0009
    mov byte [ss:0xDC12], 3
    mov byte [ss:0xDD73], 0xFF
    call 0x7000:0x2A70
.prepare:
    mov byte [ss:0xDBF4], 0
    mov byte [ss:0xEC85], 0
    mov byte [ss:0xEC84], 0
    ITEM 4
    mov [ss:0xDC0A], al
    mov byte [ss:0xEC86], 0xFF
    xor bx, bx
.victim:
    cmp bl, [ss:0xDBFE]
    je .next_victim
    RECORD_OF_BX
    test byte [ss:ACTORS + 2 + si], 3
    jnz .next_victim
    mov [ss:0xDBFF], bl
    mov al, [ss:ACTORS + 31 + si]
    push bx
    call 0x6000:0x40E6
    pop bx
    mov [ss:0xDC00], al
    cmp al, [ss:0xEC86]
    je .counted_in
    cmp bl, 5
    jb .new_group
    cmp byte [ss:0xEC85], 0
    je .new_group
    mov [ss:0xDCC1], al
    mov al, [ss:0xEC86]
    mov [ss:0xDC00], al
    mov al, [ss:0xEC85]
    xor ah, ah
    mov [ss:0xDC0B], ax
    push bx
    call 0xA0E9
    pop bx
    mov al, [ss:0xDCC1]
    mov [ss:0xDC00], al
.new_group:
    mov al, [ss:0xDC00]
    mov [ss:0xEC86], al
    mov byte [ss:0xDBF4], 0
    mov byte [ss:0xEC85], 0
.counted_in:
    inc byte [ss:0xEC84]
    mov dl, [ss:0xDC0A]
    xor dh, dh
    mov [ss:0xDC0B], dx
    push bx
    call 0xA5BD
    pop bx
    mov byte [ss:0xDBF6], 1
    cmp bl, 4
    jb .meter
    mov byte [ss:0xDBF6], 0
    inc byte [ss:0xDBF4]
.meter:
    push bx
    call 0x4FB1
    call 0x4DCE
    pop bx
    jnc .next_victim
    cmp bl, 4
    jb .next_victim
    inc byte [ss:0xEC85]
.next_victim:
    inc bx
    cmp bx, 31
    jb .victim
    mov al, [ss:0xDBFF]
    mov [ss:0xDCD4], al
    mov al, [ss:0xDBFE]
    mov [ss:0xDBFF], al
    mov byte [ss:0xDC12], 2
    mov byte [ss:0xDD73], 0xFF
    call 0x7000:0x6C80
    mov al, [ss:0xDCD4]
    mov [ss:0xDBFF], al
    mov al, [ss:0xEC84]
    mul byte [ss:0xDC0A]
    mov cx, ax
    mov bl, [ss:0xDBFE]
    xor bh, bh
    RECORD_OF_BX
    mov ax, [ss:ACTORS + 3 + si]
    add ax, cx
    cmp ax, [ss:ACTORS + 5 + si]
    jl .gained
    mov ax, [ss:ACTORS + 5 + si]
.gained:
    mov [ss:ACTORS + 3 + si], ax
    mov [ss:0xDC0B], cx
    call 0xA70E
    SAVE
    mov dl, 0x0F
    call 0x271F
    RESTORE
.step8:
    mov al, [ss:0xEC85]
    mov [ss:0xDBF3], al
    inc byte [ss:0xDBF7]
    RESTORE
    ret

drain_message:
    SAVE
    cmp byte [ss:0xDBFF], 4
    jae .enemy
    call 0x9DCD
    QBUF 0xD62F, 0
    QKEY 0x177, 0xFF
    jmp .amount
.enemy:
    call 0x9D8E
    QBUF 0xD62F, 0
    call 0xA3DE
.amount:
    xor ax, ax
    mov ds, ax
    mov ax, [ss:0xDC0B]
    call 0x6000:0x50C3
    QBUF 0xD66F, 0xFF
    QKEY 0x178, 0xFF
    POPUP
    RESTORE
    ret

; The first call: the announcement, and a member with item 0xF0 under its cursor shows its aura.
regeneration:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .counted
    call 0xA1DC
    mov al, [ss:0xDBFE]
    cmp al, 4
    jae .counted
    call EQUIPMENT
    cmp al, 0xF0
    jne .counted
    mov al, [ss:0xDBFE]
    mov [ss:0xDBFF], al
    mov byte [ss:0xDC12], 5
    call 0x7000:0x7140
.counted:
    inc byte [ss:0xDBF7]
    RESTORE
    ret

; The first call: the actor's HP becomes its maximum (item 0x83 under a member's cursor plays the
; healing first), then its message and the skill lists.
full_self_healing:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .counted
    call 0xA1DC
    mov al, [ss:0xDBFE]
    cmp al, 4
    jae .heal
    call EQUIPMENT
    cmp al, 0x83
    jne .heal
    mov al, [ss:0xDBFE]
    mov [ss:0xDBFF], al
    mov [ss:0xDC00], al
    mov byte [ss:0xDC12], 9
    call 0x7000:0x8270
.heal:
    POINT 0xDBFE
    mov ax, [ss:si + 5]
    mov [ss:si + 3], ax
    mov al, [ss:0xDBFE]
    mov [ss:0xDBFF], al
    mov [ss:0xDC00], al
    call 0xB801
    pusha
    mov dl, 0x0F
    call 0x271F
    popa
.counted:
    inc byte [ss:0xDBF7]
    RESTORE
    ret

; Every target: kinds whose record's first byte has bit 6 or 7 are spared; otherwise a miss
; chance of the item's passive bits less the actor's agility, then the base roll's damage.
nonhuman_only:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .opened
    call 0x9E80
    cmp byte [ss:0xDBFF], 4
    jb .opened
    cmp byte [ss:0xDBFE], 4
    jae .opened
    mov byte [ss:0xDC12], 1
    call 0x7000:0x1500
.opened:
    POINT 0xDBFF
    mov al, [ss:si + 31]
    call 0x4091
    test byte [es:di], 0xC0
    jz .kind
    call 0xB1BA
    jmp .counted
.kind:
    ITEM 5
    mov ch, al
    POINT 0xDBFE
    sub ch, [ss:si + 9]
    jnc .draw
    mov ch, 0
.draw:
    mov ax, 0x6400
    call RANDOM
    cmp al, ch
    jae .hit
    call 0xA36D
    jmp .counted
.hit:
    call 0x67AB
    call 0x4FB1
    call 0xA557
    call 0x4DCE
.counted:
    inc byte [ss:0xDBF7]
    RESTORE
    ret

; CX frames of the fade toward the target set: palettes 0-3 one step, the sprite table, a frame's
; wait and the palettes sent.
fade_frames:
    push cx
    mov al, 0
    mov cl, 4
    call 0x4000:0x06EF
    call 0x4000:0x075B
    call 0x4000:0x0009
    call 0x4000:0x078A
    pop cx
    loop fade_frames
    ret

; The first call: the actor's message, a member's fade and blasts, then every standing actor of
; records 0 to 26 whose kind is the item's power knocked out, the actor itself last; the closing
; message tells whether the blast took anyone.
self_destruct:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .counted
    call 0xB17B
    cmp byte [ss:0xDBFE], 4
    jae .blast
    mov ax, 0
    SCENE_PALETTES 4, 0x37E2
    mov cx, 4
    call fade_frames
    mov byte [ss:0xDC12], 0
    mov al, [ss:0xDBFE]
    mov [ss:0xDBFF], al
    call 0x7000:0x4B10
%assign place 0
%rep 5
    mov byte [ss:0xDD73], 1 + ((place * 3) % 5)
    call 0x7000:0x1270
%assign place place + 1
%endrep
%assign place 1
%rep 3
    mov byte [ss:0xDD73], place
    call 0x7000:0x1060
    call 0x7000:0x1060
%assign place place + 1
%endrep
    call 0x6000:0x4AAC
    mov cx, 16
    call fade_frames
.blast:
    ITEM 4
    mov dl, al
    mov byte [ss:0xDBF3], 0
    xor bx, bx
.victim:
    RECORD_OF_BX
    cmp [ss:ACTORS + 31 + si], dl
    jne .next
    test byte [ss:ACTORS + 2 + si], 3
    jnz .next
    push bx
    push dx
    inc byte [ss:0xDBF3]
    or byte [ss:ACTORS + 2 + si], 1
    mov word [ss:ACTORS + 3 + si], 0
    mov [ss:0xDBFF], bl
    cmp bl, 4
    jae .enemy
    call 0x2B62
    jmp .redraw
.enemy:
    call 0x4E40
    mov cx, 3
    call 0x4000:0x0000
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
    mov cx, 3
    call 0x4000:0x0000
    pop dx
    pop bx
.next:
    inc bx
    cmp bx, 27
    jb .victim
    POINT 0xDBFE
    or byte [ss:si + 2], 1
    mov word [ss:si + 3], 0
    REDRAW_AFTER_STATUS
    cmp byte [ss:0xDBF3], 0
    je .futile
    call 0xA15F
    jmp .counted
.futile:
    call 0xA341
.counted:
    inc byte [ss:0xDBF7]
    RESTORE
    ret
