; Stand-ins for the held direction keys, the player's step attempt and its scroll's preparation,
; the scripted steps, the scroll of a step and its end, a person's queued talk, the reset of the
; field's control bytes, the three field fades, the field frame and the counted field wait, the per-map frame and display
; effect dispatchers and the VBlank upload of the field display (bank 0x35), written from the
; routines' descriptions, for the differential tests in tests/game/routines/field_walk,
; field_frame and field_loading. Each entry sits at the game's ROM address and jumps to a body
; placed from 0x35E000 on. These are stand-ins, not the game's code. Their callees (the flag word
; and people lookups, the map's cell drawing, the scroll preparation where another routine is
; tested, the sprites and people of a frame, the palette steps, the keypad read, the VBlank wait,
; the palette DMA) run natively on both sides. Beside them: the walk's tables, two per-map handler
; tables with one handler of their own, and a VBlank handler of their own in bank 0x3E that
; uploads the field display while asked.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x35
    AT 0x0000
    jmp controls_body
    AT 0x0328
    jmp fade_actors_body
    AT 0x0387
    jmp fade_target_body
    AT 0x03BE
    jmp fade_black_body
    AT 0x059D
    jmp wait_frames_body
    AT 0x05A6
    jmp frame_body
    AT 0x05E1
    jmp upload_body
    AT 0x062F
    jmp direction_body
    AT 0x0676
    jmp attempt_body
    AT 0x06E5
    db 0x00, 0x06, 0x0C, 0x00              ; terrain masks per travel mode
    AT 0x07A4
    jmp queue_body
    AT 0x07FD
    jmp force_body
    AT 0x0830
    jmp forward_body
    AT 0x0863
    jmp prepare_body
    AT 0x0900
    db 0, 1, 0, 2                          ; speed shift per travel mode
    AT 0x0904
    jmp finish_body
    AT 0x0941
    jmp scroll_body
    AT 0x0977
    db 0x10, 0x11, 0x12, 0x13              ; poses
    AT 0x097B
    dw 0xFF00, 0x0001, 0x0100, 0x00FF      ; step deltas
    dw 0x00FF, 0x0100, 0x0001, 0xFF00      ; forward deltas (0x0983)

    AT 0x93B0
    jmp display_effect_body
    AT 0x93D5
    dw 0, 0, 0, map_handler, 0             ; display handlers of maps 0-4 (an odd address)
    AT 0xA2D4
    jmp frame_effect_body
    AT 0xA302
    dw 0, 0, map_handler, 0, 0             ; frame handlers of maps 0-4

    AT 0xE000
; The held keys: the first of X1, X3, X4, X2 held tries its step; none, the player stands.
direction_body:
    mov ax, [ss:0xC800]
    test al, 0x10
    jz .not_x1
    mov bx, 1
    jmp .step
.not_x1:
    test al, 0x40
    jz .not_x3
    mov bx, 0
    jmp .step
.not_x3:
    test al, 0x80
    jz .not_x4
    mov bx, 2
    jmp .step
.not_x4:
    test al, 0x20
    jz .stand
    mov bx, 3
.step:
    call 0x5000:0x0676
    ret
.stand:
    mov al, 1
    mov byte [ss:0xD528], 1
    ret

; BX = direction: turn, then step unless the map's edge, a person or the terrain refuses.
attempt_body:
    mov [ss:0xC810], bl
    mov al, [cs:bx + 0x0977]
    mov [ss:0xD521], al
    shl bx, 1
    mov dx, [cs:bx + 0x097B]
    mov cx, dx
    mov bx, [ss:0xD0DD]
    add bl, dl
    add bh, dh
    test bl, 0xC0
    jnz .out
    test bh, 0xC0
    jnz .out
    call 0x5000:0x293D
    jz .terrain
    push si
    mov si, ax
    inc byte [ss:si + 18]
    mov al, [ss:si + 17]
    pop si
    and al, 0x40
    jz .out
    call 0x07A4
    call 0x5000:0x05A6
    jmp .out
.terrain:
    push bx
    call 0x5000:0x1A41
    pop bx
    test ah, 0x40
    jnz .out
    test ah, 0xB0
    jnz .allowed
    push bx
    mov bl, [ss:0xD0D6]
    xor bh, bh
    mov bl, [cs:bx + 0x06E5]
    test bl, al
    pop bx
    jnz .out
.allowed:
    call 0x0863
.out:
    retf

; The person found at word 0xD5A1 queues its event (the talk itself waits a frame: not here).
queue_body:
    cmp byte [ss:0xD0D6], 3
    je .out
    mov bx, [ss:0xD5A1]
    or bx, bx
    jz .out
    test byte [ss:bx], 0x80
    jnz .out
    mov al, 0
    mov byte [ss:bx + 18], 0
    push dx
    mov dl, [ss:bx + 15]
    mov dh, [ss:bx + 16]
    cmp dl, 0x10
    jb .talk
    sub dl, 0x10
    mov [ss:0xC825], dl
    mov [ss:0xC827], dh
    mov byte [ss:0xC826], 3
    pop dx
    jmp .out
.talk:
    mov [ss:0xC826], dl
    mov [ss:0xC827], dh
    mov byte [ss:0xC825], 1
    pop dx
    call 0x5000:0x27F0
    call 0x5000:0x05A6
.out:
    ret

; CX = the step: the strip of cells about to scroll into view drawn, the step pending, its speed
; from the travel mode, and the dash (the host is not asked here: its default answer).
prepare_body:
    mov dx, cx
    push ax
    push bx
    push si
    push di
    push cx
    mov bx, [ss:0xD0DD]
    mov al, [ss:0xD511]
    mov ah, [ss:0xD512]
    cmp dl, 0xFF
    jne .right
    sub bl, 8
    sub bh, 4
    sub al, 0x18
    mov cx, 0x0B01
    jmp .draw
.right:
    cmp dl, 1
    jne .down
    add bl, 8
    sub bh, 4
    sub al, 0x18
    mov cx, 0x0B01
    jmp .draw
.down:
    cmp dh, 1
    jne .up
    sub bl, 7
    add bh, 5
    sub al, 8
    sub ah, 0x70
    mov cx, 0x0110
    jmp .draw
.up:
    cmp dh, 0xFF
    jne .drawn
    sub bl, 7
    sub bh, 5
    sub al, 8
    sub ah, 0x10
    mov cx, 0x0110
.draw:
    push ax
    shr ah, 4
    mov al, ah
    xor ah, ah
    shl ax, 7
    mov di, ax
    pop ax
    shr al, 4
    xor ah, ah
    shl ax, 2
    add di, ax
    call 0x1893
.drawn:
    pop cx
    pop di
    pop si
    pop bx
    pop ax
    mov [ss:0xD515], dx
    mov bl, [ss:0xD0D6]
    xor bh, bh
    mov al, [cs:bx + 0x0900]
    mov [ss:0xD517], al
    mov byte [ss:0xD528], 2
    test byte [ss:0xD0E7], 1
    jz .out
    cmp byte [ss:0xD52C], 0
    jne .out
    or bl, bl
    jnz .out
    cmp byte [ss:0xD59C], 0
    je .out
    test byte [ss:0xD0E7], 4
    jnz .while_held
    test byte [ss:0xC800], 0x08
    jnz .out
    jmp .dash
.while_held:
    test byte [ss:0xC800], 0x08
    jz .out
.dash:
    mov byte [ss:0xD517], 1
    mov byte [ss:0xD528], 4
.out:
    ret

; A scripted step the way the player faces (the step table or the forward table), untested.
%macro SCRIPTED_STEP 1
    push ax
    push bx
    push cx
    push dx
    push bp
    push si
    push di
    push es
    push ds
    mov bl, [ss:0xC810]
    xor bh, bh
    mov al, [cs:bx + 0x0977]
    mov [ss:0xD521], al
    shl bx, 1
    mov dx, [cs:bx + %1]
    mov bx, [ss:0xD0DD]
    add bl, dl
    add bh, dh
    mov cx, dx
    call 0x0863
    call 0x5000:0x0904
    pop ds
    pop es
    pop di
    pop si
    pop bp
    pop dx
    pop cx
    pop bx
    pop ax
%endmacro
force_body:
    SCRIPTED_STEP 0x097B
    retf
forward_body:
    SCRIPTED_STEP 0x0983
    ret

; The pending step scrolled at its speed shift, then taken; with none, one idle field frame.
finish_body:
    mov dx, [ss:0xD515]
    or dx, dx
    jnz .move
    call 0x5000:0x05A6
    retf
.move:
    mov cl, [ss:0xD517]
    shl dl, cl
    shl dh, cl
    call 0x0941
    mov ax, [ss:0xD515]
    add [ss:0xD0DD], al
    add [ss:0xD0DE], ah
    xor ax, ax
    mov [ss:0xD515], ax
    inc byte [ss:0xD52A]
    mov byte [ss:0xD529], 0
    retf

; DL, DH pixels a frame until the scroll is aligned on a cell.
scroll_body:
    mov al, dl
    cbw
    add [ss:0xD59D], ax
    mov al, dh
    cbw
    add [ss:0xD59F], ax
    add [ss:0xD511], dl
    add [ss:0xD512], dh
    mov ax, [ss:0xD511]
    mov [ss:0xD513], ax
    call 0x4000:0x005C
    call 0x5000:0x05A6
    mov al, [ss:0xD511]
    and al, 0x0F
    cmp al, 8
    jne scroll_body
    mov al, [ss:0xD512]
    and al, 0x0F
    jnz scroll_body
    xor ax, ax
    ret

%macro SAVE_ALL 0
    push ax
    push bx
    push cx
    push dx
    push bp
    push si
    push di
    push es
    push ds
%endmacro
%macro RESTORE_ALL 0
    pop ds
    pop es
    pop di
    pop si
    pop bp
    pop dx
    pop cx
    pop bx
    pop ax
%endmacro

frame_effect_body:
    SAVE_ALL
    in al, 0xC2
    push ax
    mov bl, [ss:0xD519]
    or bl, bl
    jnz .done
    mov bl, [ss:0xD0DC]
    xor bh, bh
    shl bx, 1
    mov bx, [cs:bx + 0xA302]
    or bx, bx
    jz .done
    call bx
.done:
    pop ax
    out 0xC2, al
    RESTORE_ALL
    ret

display_effect_body:
    SAVE_ALL
    in al, 0xC2
    push ax
    mov bl, [ss:0xD0DC]
    xor bh, bh
    shl bx, 1
    mov bx, [cs:bx + 0x93D5]
    or bx, bx
    jz .done
    call bx
.done:
    pop ax
    out 0xC2, al
    RESTORE_ALL
    ret

; A map's handler: keeps AL and BX as it found them, counts, and moves the bank port.
map_handler:
    mov [ss:0xDF90], al
    mov [ss:0xDF92], bx
    inc byte [ss:0xDF94]
    mov al, 0x77
    out 0xC2, al
    mov cx, 0x1234
    ret

; The field's display registers from RAM, inside the VBlank handler; AX not kept.
upload_body:
    cmp byte [ss:0xC812], 0
    jne .overlay
    mov ax, 0xF107
    out 0x00, al
    xchg al, ah
    out 0x01, al
    mov al, 0x32
    out 0x07, al
    mov ax, [ss:0xD511]
    out 0x10, al
    xchg al, ah
    out 0x11, al
    xchg al, ah
    mov ax, [ss:0xD513]
    out 0x12, al
    xchg al, ah
    out 0x13, al
    xchg al, ah
    jmp .tail
.overlay:
    mov ax, 0xF137
    out 0x00, al
    xchg al, ah
    out 0x01, al
    mov al, 0x52
    out 0x07, al
    mov ax, [ss:0xD511]
    out 0x10, al
    xchg al, ah
    out 0x11, al
    xchg al, ah
    mov ax, 0
    out 0x12, al
    out 0x13, al
    mov ax, [ss:0xC814]
    out 0x08, al
    xchg al, ah
    out 0x09, al
    xchg al, ah
    mov ax, [ss:0xC816]
    out 0x0A, al
    xchg al, ah
    out 0x0B, al
    xchg al, ah
.tail:
    call 0x4000:0x078A
    call 0x93B0
    retf

; The field's control bytes reset: AX = 0, DI = 0xC400, DF clear; other registers kept.
controls_body:
    push bx
    push cx
    xor ax, ax
    mov [ss:0xC80F], al
    mov [ss:0xC810], al
    mov [ss:0xC812], al
    mov byte [ss:0xC811], 1
    mov byte [ss:0xC881], 1
    mov byte [ss:0xC880], 1
    mov [ss:0xC825], al
    mov [ss:0xC826], al
    mov [ss:0xC827], al
    mov [ss:0xC82A], al
    mov [ss:0xC82B], al
    mov bx, 0xD5AE
    mov cx, 16
.person:
    mov byte [ss:bx], 0xFF
    push cx
    mov cx, 1
.byte:
    cmp cx, 15
    je .keep
    cmp cx, 19
    je .keep
    push bx
    add bx, cx
    mov byte [ss:bx], 0
    pop bx
.keep:
    inc cx
    cmp cx, 20
    jb .byte
    pop cx
    add bx, 20
    loop .person
    cld
    mov bx, 0xC400
.palette:
    mov [ss:bx], ax
    add bx, 2
    cmp bx, 0xC600
    jb .palette
    mov di, 0xC400
    pop cx
    pop bx
    retf

%macro PUSH_KEPT 0
    push ax
    push bx
    push cx
    push dx
    push bp
    push si
    push di
    push es
    push ds
%endmacro
%macro POP_KEPT 0
    pop ds
    pop es
    pop di
    pop si
    pop bp
    pop dx
    pop cx
    pop bx
    pop ax
%endmacro

; The people and the player drawn and the palettes moved one step toward their targets every two
; VBlanks, sixteen times, with the map's frame effect held back.
fade_actors_body:
    PUSH_KEPT
    mov byte [ss:0xD519], 1
    mov al, 0x07
    out 0x00, al
    mov al, 0xF1
    out 0x01, al
    mov cx, 16
.step:
    push cx
    mov ax, 0
    mov cx, 16
    call 0x4000:0x06EF
%rep 2
    call 0x5000:0x01C4
    call 0x5000:0x297E
    call 0x5000:0x0163
    call 0x4000:0x0009
    call 0x4000:0x078A
%endrep
    pop cx
    dec cx
    jnz .step
    mov byte [ss:0xD519], 0
    POP_KEPT
    retf

; The palettes one step toward their targets every two field frames, sixteen times.
fade_target_body:
    PUSH_KEPT
    mov byte [ss:0xD519], 1
    mov al, 0x07
    out 0x00, al
    mov al, 0xF1
    out 0x01, al
    mov cx, 16
.step:
    push cx
    mov ax, 0
    mov cx, 16
    call 0x4000:0x06EF
    call 0x5000:0x05A6
    call 0x5000:0x05A6
    pop cx
    dec cx
    jnz .step
    mov byte [ss:0xD519], 0
    POP_KEPT
    retf

; Sixteen steps to black, each with a VBlank wait, a keypad read and the palettes' DMA.
fade_black_body:
    PUSH_KEPT
    mov cx, 16
.step:
    push cx
    mov ax, 0
    mov cx, 16
    call 0x4000:0x0607
    call 0x4000:0x0009
    call 0x4000:0x005C
    call 0x4000:0x078A
    pop cx
    dec cx
    jnz .step
    POP_KEPT
    retf

; One field frame (the tests leave the three scene callbacks at 0): the player's sprite, the
; people, the timers, the map's frame effect, and a VBlank wait with the upload enabled.
frame_body:
    push ax
    push bx
    push cx
    push dx
    push bp
    push si
    push di
    push es
    push ds
    call 0xC000:0x00AE                     ; the pre-sprite scene frame handler (RAM 0xD501)
    call 0x5000:0x01C4
    call 0xC000:0x00D6                     ; the people's scene frame handler (RAM 0xD505)
    call 0x5000:0x297E
    call 0xC000:0x00C2                     ; the post-sprite scene frame handler (RAM 0xD503)
    call 0x5000:0x0163
    call 0xA2D4
    mov byte [ss:0xC813], 1
    call 0x4000:0x0009
    mov byte [ss:0xC813], 0
    pop ds
    pop es
    pop di
    pop si
    pop bp
    pop dx
    pop cx
    pop bx
    pop ax
    retf

; CX field frames (0: 65,536).
wait_frames_body:
    call 0x5000:0x05A6
    dec cx
    jnz wait_frames_body
    retf

    AT 0xFFFF
    inc ax

CART_BANK 0x3C
    AT 0x00AE                              ; the three scene frame trampolines
    push bx
    mov bx, [ss:0xD501]
    jmp scene_trampoline
    AT 0x00C2
    push bx
    mov bx, [ss:0xD503]
    jmp scene_trampoline
    AT 0x00D6
    push bx
    mov bx, [ss:0xD505]
    jmp scene_trampoline

; The handler at CS:BX unless BX is 0, the registers kept around it, FLAGS as it leaves them.
scene_trampoline:
    push ax
    push cx
    push dx
    push bp
    push si
    push di
    push es
    push ds
    push ss
    or bx, bx
    jz .done
    call bx
.done:
    pop ss
    pop ds
    pop es
    pop di
    pop si
    pop bp
    pop dx
    pop cx
    pop ax
    pop bx
    retf

; Scene frame handlers of the tests' own: each appends its mark to the log at RAM 0xD701 (count
; in 0xD700, as the scene work area holds it), clobbers what a handler may, and leaves its own
; flags. The tests point the three handler words at them in varying orders.
%macro SCENE_HANDLER 3
    AT %1
    mov bl, [ss:0xD700]
    mov bh, 0
    mov byte [ss:bx + 0xD701], %2
    inc byte [ss:0xD700]
    mov ax, %3
    mov cx, ax
    mov si, ax
    cmp byte [ss:0xD700], 3
    ret
%endmacro
    SCENE_HANDLER 0x1000, 0xA1, 0xA1A1
    SCENE_HANDLER 0x1040, 0xB2, 0xB2B2
    SCENE_HANDLER 0x1080, 0xC3, 0xC3C3

CART_BANK 0x3E
    AT 0x0F00
    push ax                                ; VBlank: count, upload while asked, acknowledge
    inc word [ss:0xC80C]
    inc byte [ss:0xC80E]
    cmp byte [ss:0xC813], 0
    je .acknowledge
    call 0x5000:0x05E1
.acknowledge:
    mov al, 0x40
    out 0xB6, al
    pop ax
    iret

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
