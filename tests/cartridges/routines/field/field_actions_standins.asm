; Stand-ins for the field's cell entry, the A button, the facing-cell action, the field menu's
; opening, the encounter roll, the field event dispatch and the player's two cell tests of bank
; 0x35, written from the routines' descriptions, for the differential tests in
; tests/game/routines/field_actions. Each entry sits at the game's ROM address and jumps to a body
; placed from 0x35E000 on. These are stand-ins, not the game's code. The callees (the flag word
; and people lookups, the scroll preparation, a person's queued event, the menu keys' test, the
; field's fades and its rebuild after the menu, the sound driver's effect entry) are installed as
; natives on both sides. Beside them: the tables the routines index, a few encounter records, the
; event handler table with two handlers, empty per-map effect tables, a counting stand-in for the
; field menu and a random table of their own in bank 0x34, and a VBlank handler in bank 0x3E.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x34
    AT 0x0BD7
%assign i 0
%rep 256
    db ((i * 167) + 13) & 0xFF
%assign i i + 1
%endrep
    AT 0x133A
    inc word [ss:0xDF84]                   ; the field menu: counted, then closed
    mov [ss:0xDF86], ax
    retf

CART_BANK 0x35
    AT 0x06E9
    jmp adjacent_body
    AT 0x0721
    dw 0xFF00, 0x0001, 0x0100, 0x00FF      ; adjacent-cell deltas
    AT 0x0729
    jmp forward_body
    AT 0x079C
    dw 0xFF00, 0x0001, 0x0100, 0x00FF      ; forward-cell deltas
    AT 0x0900
    db 0, 0, 0, 1                          ; speed shift per travel mode
    AT 0x0977
    db 0x10, 0x11, 0x12, 0x13              ; poses
    AT 0x097B
    dw 0xFF00, 0x0001, 0x0100, 0x00FF      ; step deltas
    AT 0x098B
    jmp cell_body
    AT 0x0ABB
    dw 0xFF00, 0x00FF, 0xFF00, 0x00FF      ; the steps that hold a slide back
    AT 0x0AC3
    jmp field_action_body
    AT 0x0AEE
    jmp interact_body
    AT 0x0B5C
    dw 0xFF00, 0x0001, 0x0100, 0x00FF      ; facing-cell deltas
    AT 0x0B64
    jmp menu_body
    AT 0x0BA3
    jmp roll_body
    AT 0x0C31
    db 200, 160, 120, 80, 40, 20, 10       ; group thresholds
    AT 0x0C38
    db 1, 0, 2, 1                          ; rate adjustment per travel mode
    AT 0x0C3C
    db 0, 0, 0, 0, 0, 0, 0, 0              ; set 0 unused
    db 0, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17     ; set 1: always
    db 250, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27   ; set 2: rarely
    db 30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37    ; set 3

    AT 0x80FA
    jmp dispatch_body
    AT 0x8147
    dw handler_a, handler_b, handler_a, handler_b, handler_a, handler_b, handler_a, handler_b
    dw handler_a, handler_b, handler_a, handler_b, handler_a, handler_b, handler_a, handler_b
    AT 0x93D5
    dw 0, 0, 0, 0, 0, 0                    ; no display effect on maps 0-5
    AT 0xA302
    dw 0, 0, 0, 0, 0, 0                    ; no frame effect on maps 0-5

    AT 0xE000
; AL = zone: a battle queued when rate × r < 128; BX = the zone's second byte when queued.
roll_body:
    push ax
    push cx
    push dx
    push si
    push di
    push bx
    cmp byte [ss:0xC881], 0
    je .none
    xor ah, ah
    mov si, ax
    mov bl, [ss:si + 0xD6EF]
    cmp bl, 0xFF
    je .none
    xor bh, bh
    shl bx, 3
    mov di, bx
    mov bl, [ss:0xD0D6]
    xor bh, bh
    mov al, [cs:bx + 0x0C38]
    xor ah, ah
    shl ax, 3
    sub ax, 8
    and ax, 0xF8
    mov cl, [cs:di + 0x0C3C]
    xor ch, ch
    add ax, cx
    cmp ax, 255
    jbe .rate
    mov ax, 255
.rate:
    mov cl, al
    call draw
    mul cl
    cmp ax, 128
    jae .none
    call draw
    mov cl, 255
    mul cl
    mov dl, ah
    shl al, 1
    adc dl, 0
    mov bx, 1
.search:
    cmp bx, 7
    jae .found
    cmp [cs:bx + 0x0C31 - 1], dl
    jbe .found
    inc bx
    jmp .search
.found:
    mov al, [cs:bx + di + 0x0C3C]
    mov [ss:0xC827], al
    mov byte [ss:0xC826], 8
    mov byte [ss:0xC825], 1
    mov bl, [ss:si + 0xD6F2]
    xor bh, bh
    mov [ss:0xD6EE], bl
    pop ax
    jmp .out
.none:
    pop bx
.out:
    pop di
    pop si
    pop dx
    pop cx
    pop ax
    ret

; AL = the next random byte, AH = 0.
draw:
    push bx
    push ds
    inc word [ss:0xC80A]
    mov bx, [ss:0xC80A]
    add bx, [ss:0xC80C]
    and bx, 0xFF
    mov ax, 0x4000
    mov ds, ax
    mov al, [bx + 0x0BD7]
    xor ah, ah
    pop ds
    pop bx
    ret

; The cell under the player after a step.
cell_body:
    push ax
    push bx
    push cx
    push dx
    push si
    push di
    push ds
    xor ax, ax
    mov ds, ax
    mov bx, [ss:0xD0DD]
    call 0x5000:0x1A41
    test ah, 0x80
    jz .not_step_on
    cmp byte [ss:0xD52A], 0
    je .end
    mov [ss:0xC827], al
    and ah, 0x3F
    mov [ss:0xC826], ah
    mov byte [ss:0xC825], 1
    jmp .end
.not_step_on:
    test ah, 0x60
    jnz .end
    cmp byte [ss:0xD52A], 0
    je .no_roll
    test ah, 0xB0
    jnz .no_roll
    mov dl, al
    shr dl, 6
    jz .no_roll
    dec dl
    push ax
    and ah, 0x4F
    mov al, dl
    call 0x0BA3
    pop ax
.no_roll:
    cmp byte [ss:0xD0D6], 0
    jne .end
    test ah, 0x04
    jz .damage
    mov bl, ah
    and bx, 3
    push bx
    shl bx, 1
    mov dx, [cs:bx + 0x0ABB]
    test dx, [ss:0xD515]
    pop bx
    jnz .end
    mov [ss:0xC810], bl
    mov al, [cs:bx + 0x0977]
    mov [ss:0xD521], al
    call 0x5000:0x06E9
    jnz .end
    mov al, [ss:0xD0D6]
    push ax
    mov byte [ss:0xD0D6], 3
    shl bx, 1
    mov cx, [cs:bx + 0x097B]
    mov bx, [ss:0xD0DD]
    add bl, cl
    add bh, ch
    call 0x0863
    pop ax
    mov [ss:0xD0D6], al
    jmp .end
.damage:
    and ah, 3
    jz .end
    cmp byte [ss:0xD52A], 0
    je .end
    cmp byte [ss:0xD529], 0
    jne .end
    mov byte [ss:0xD529], 1
    mov dl, ah
    xor dh, dh
    mov si, 0xD000
    mov cx, 4
.member:
    test byte [ss:si], 3
    jnz .next
    mov ax, [ss:si + 6]
    cmp ax, dx
    ja .lose
    mov ax, 1
    jmp .store
.lose:
    sub ax, dx
.store:
    mov [ss:si + 6], ax
.next:
    add si, 31
    loop .member
    mov ax, 0x18
    call 0xD000:0xD434
.end:
    xor ax, ax
    mov byte [ss:0xD52A], 0
    pop ds
    pop di
    pop si
    pop dx
    pop cx
    pop bx
    pop ax
    ret

; While the player stands and nothing is queued: A on the cell in front (the menu is not here).
field_action_body:
    mov ax, [ss:0xD515]
    or ax, ax
    jnz .out
    mov al, [ss:0xC825]
    or al, al
    jnz .out
    mov ax, [ss:0xC804]
    test ax, 0x0004
    jz .out
    call 0x0AEE
.out:
    ret

; A on the cell in front: the person's talk, the cell's event, the vehicle action, or nothing.
interact_body:
    push ax
    push bx
    push cx
    push dx
    push si
    push di
    mov bl, [ss:0xC810]
    xor bh, bh
    shl bx, 1
    mov ax, [cs:bx + 0x0B5C]
    mov bx, [ss:0xD0DD]
    add bl, al
    add bh, ah
    push bx
    call 0x5000:0x293D
    pop bx
    jz .cell
    call 0x07A4
    jmp .out
.cell:
    call 0x5000:0x1A41
    test ax, 0x6000
    jz .vehicle
    test ax, 0x9000
    jnz .vehicle
    mov [ss:0xC827], al
    and ah, 0x0F
    mov [ss:0xC826], ah
    mov byte [ss:0xC825], 1
    jmp .out
.vehicle:
    cmp byte [ss:0xD0D6], 0
    je .out
    mov byte [ss:0xC826], 12
    mov byte [ss:0xC827], 0
    mov byte [ss:0xC825], 1
.out:
    pop di
    pop si
    pop dx
    pop cx
    pop bx
    pop ax
    ret

; AX = the new keys: CF set when no menu opens; else the field menu between two fades, the field
; put back after it (the host's rebuild after a load is not here) and CF clear.
menu_body:
    mov ax, [ss:0xC804]
    push ax
    call 0x4000:0x1310
    pop ax
    jc .open
    stc
    ret
.open:
    push ax
    call 0x5000:0x03BE
    push ds
    push es
    push ss
    pop ds
    push ss
    pop es
    mov si, 0xC000
    mov di, 0x3800
    mov cx, 1024
    rep movsw
    pop es
    pop ds
    mov byte [ss:0xD6F5], 0
    xor ax, ax
    mov [ss:0xD501], ax
    mov [ss:0xD503], ax
    mov [ss:0xD505], ax
    pop ax
    xor bx, bx
    call 0x4000:0x133A
    call 0x5000:0x03BE
    call 0x5000:0x04AF
    call 0x5000:0x0387
    clc
    ret

dispatch_body:
    push ax
    push cx
    push dx
    push bx
    push bp
    push si
    push di
    push es
    push ds
    xor ax, ax
    mov ds, ax
    mov al, [ss:0xC825]
    or al, al
    jz .out
    mov byte [ss:0xC825], 0
    mov cl, [ss:0xD52C]
    push cx
    mov byte [ss:0xD52C], 1
    mov bl, [ss:0xC826]
    and bx, 0x000F
    shl bx, 1
    mov bx, [cs:bx + 0x8147]
    call bx
    pop cx
    mov [ss:0xD52C], cl
    xor ax, ax
    mov [ss:0xD5A1], ax
    mov [ss:0xD6EE], al
.out:
    pop ds
    pop es
    pop di
    pop si
    pop bp
    pop bx
    pop dx
    pop cx
    pop ax
    retf

; Two handlers that leave their marks and scratch registers.
handler_a:
    inc word [ss:0xDF80]
    mov [ss:0xDF82], al
    mov [ss:0xDF84], bx
    mov cx, 0x9999
    mov si, 0x8888
    ret
handler_b:
    add word [ss:0xDF80], 0x100
    mov al, [ss:0xD52C]
    mov [ss:0xDF86], al
    mov di, 0x7777
    ret

; ZF set when the cell in front lies on the map and no person stands there; AX, BX kept.
adjacent_body:
    push ax
    push bx
    mov bl, [ss:0xC810]
    and bx, 0x7F
    shl bx, 1
    mov ax, [cs:bx + 0x0721]
    mov bx, [ss:0xD0DD]
    add bl, al
    add bh, ah
    test bx, 0xC0C0
    jnz .no
    call 0x5000:0x293D
    jnz .no
    mov al, 0
    jmp .answer
.no:
    mov al, 0xFF
.answer:
    or al, al
    pop bx
    pop ax
    retf

; ZF set when the cell in front of the player can be entered; registers kept.
forward_body:
    push ax
    push bx
    push cx
    push dx
    push si
    push di
    mov bl, [ss:0xC810]
    xor bh, bh
    shl bx, 1
    mov ax, [cs:bx + 0x079C]
    mov bx, [ss:0xD0DD]
    add bl, al
    add bh, ah
    mov al, [ss:0xD0DC]
    cmp al, 0x66
    jne .other_map
    cmp bx, 0x0F0C
    je .no
.other_map:
    cmp al, 0x6C
    jne .bounds
    cmp bx, 0x1112
    je .no
.bounds:
    cmp bl, 0x40
    jae .no
    cmp bh, 0
    je .no
    cmp bh, 0x40
    jae .no
    push bx
    call 0x5000:0x293D
    pop bx
    jnz .no
    call 0x5000:0x1A41
    test ah, 0x40
    jnz .no
    test ax, 0xB000
    jnz .yes
    test al, 1
    jnz .no
.yes:
    mov al, 0
    jmp .answer
.no:
    mov al, 0xFF
.answer:
    or al, al
    pop di
    pop si
    pop dx
    pop cx
    pop bx
    pop ax
    ret

    AT 0xFFFF
    inc ax

CART_BANK 0x3E
    AT 0x0F00
    GAME_VBLANK_COUNTER         ; VBlank: count, acknowledge

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
