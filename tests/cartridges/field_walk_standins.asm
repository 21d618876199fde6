; Stand-ins for the player's step attempt, a person's queued talk, the per-map frame and display
; effect dispatchers and the VBlank upload of the field display (bank 0x35), written from the
; routines' descriptions, for the differential tests in tests/game/routines/field_walk and
; tests/game/routines/field_frame. Each entry sits at the game's ROM address and jumps to a body
; placed from 0x35E000 on. These are stand-ins, not the game's code. Their callees (the flag
; word and people lookups, the scroll preparation, the palette DMA) run natively on both sides.
; Beside them: the walk's tables, two per-map handler tables with one handler of their own.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x35
    AT 0x05E1
    jmp upload_body
    AT 0x0676
    jmp attempt_body
    AT 0x06E5
    db 0x00, 0x06, 0x0C, 0x00              ; terrain masks per travel mode
    AT 0x07A4
    jmp queue_body
    AT 0x0900
    db 0, 1, 0, 2                          ; speed shift per travel mode
    AT 0x0977
    db 0x10, 0x11, 0x12, 0x13              ; poses
    AT 0x097B
    dw 0xFF00, 0x0001, 0x0100, 0x00FF      ; step deltas

    AT 0x93B0
    jmp display_effect_body
    AT 0x93D5
    dw 0, 0, 0, map_handler, 0             ; display handlers of maps 0-4 (an odd address)
    AT 0xA2D4
    jmp frame_effect_body
    AT 0xA302
    dw 0, 0, map_handler, 0, 0             ; frame handlers of maps 0-4

    AT 0xE000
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

    AT 0xFFFF
    inc ax

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
