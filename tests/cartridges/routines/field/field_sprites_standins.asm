; Stand-ins for the player's sprite and the field frame's timers of bank 0x35, written from the
; routines' descriptions, for the differential tests in tests/game/routines/field_sprites. Each
; entry sits at the game's ROM address and jumps to a body placed from 0x35E000 on. These are
; stand-ins, not the game's code. Beside them, data of their own: the facing poses (0x350324),
; the vehicle sets (0x350321), sprite-set tables (0x393F70, 0x3940B0) over graphics in bank 0x38,
; and a monster-type table (0x3976E8).
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

; Bank 0x38 (segment 0x8000): poses and palette rows, a pattern with no two words alike nearby.
CART_BANK 0x38
%assign i 0
%rep 32768
    dw ((i * 0x2F1B) + (i >> 7)) & 0xFFFF
%assign i i + 1
%endrep

CART_BANK 0x39
    AT 0x3F70
%assign s 0
%rep 64
    dw 0x8000, 0x0008 + (s & 7)
%assign s s + 1
%endrep
    AT 0x40B0
%assign s 0
%rep 64
    dw (s & 15) * 0x0C00, (s & 15) * 0x0C00 + 0x0800
%assign s s + 1
%endrep
    AT 0x76E8
%assign r 0
%rep 256
    db (r * 5 + 3) & 63, r & 3
%assign r r + 1
%endrep

CART_BANK 0x35
    AT 0x0163
    jmp advance_body
    AT 0x01C4
    jmp draw_body
    AT 0x0295
    jmp init_body
    AT 0x0321
    db 0x30, 0x31, 0x32         ; vehicle sets, travel modes 1-3
    db 5, 1, 9, 13              ; facing poses

    AT 0xE000
; AX set, CL row, DX palette: 16 colours to the target palette; clears DF.
copy_palette:
    push ax
    push bx
    push cx
    push si
    push di
    push ds
    push es
    cld
    mov bx, ax
    shl bx, 2
    mov ax, 0x9000
    mov ds, ax
    mov si, [bx + 0x40B2]
    mov ax, [bx + 0x3F70]
    mov ds, ax
    mov al, cl
    mov ah, 0
    shl ax, 5
    add si, ax
    mov di, dx
    shl di, 5
    add di, 0xC600
    mov ax, ss
    mov es, ax
    mov cx, 16
    rep movsw
    pop es
    pop ds
    pop di
    pop si
    pop cx
    pop bx
    pop ax
    ret

init_body:
    pushf
    push ax
    push bx
    push cx
    push dx
    mov word [ss:0xD522], 0x0068
    mov word [ss:0xD524], 0x0040
    mov bl, [ss:0xC810]
    mov bh, 0
    mov al, [cs:bx + 0x0324]
    mov [ss:0xD521], al
    mov byte [ss:0xD526], 0
    mov byte [ss:0xD527], 0x20
    mov bl, [ss:0xD0D6]
    or bl, bl
    jz .member
    mov al, [cs:bx + 0x0320]
    mov ah, 0
    jmp .set
.member:
    mov bl, [ss:0xD005]
    add bx, bx
    push ds
    mov cx, 0x9000
    mov ds, cx
    mov ax, [bx + 0x76E8]
    pop ds
.set:
    mov [ss:0xD520], al
    mov cl, ah
    and al, 0x3F
    mov ah, 0
    mov dx, 8
    call copy_palette
    pop dx
    pop cx
    pop bx
    pop ax
    popf
    cld
    retf

; BL x, BH y: AL = the cell's flag byte (0 outside the attribute grid's inside).
flags_byte:
    push bx
    push ds
    xor al, al
    cmp bl, 64
    jae .done
    or bh, bh
    jz .done
    cmp bh, 63
    jae .done
    mov al, bh
    mov ah, 0
    shl ax, 6
    mov bh, 0
    add bx, ax
    mov ax, 0x1000
    mov ds, ax
    mov bl, [bx + 0x2100]
    mov bh, 0
    mov al, [ss:bx + 0xD57B]
.done:
    pop ds
    pop bx
    ret

draw_body:
    pushf
    push ax
    push bx
    push cx
    push dx
    push si
    push di
    push ds
    push es
    mov al, [ss:0xD521]
    mov ah, al
    and al, 0x3F
    test ah, 0x40
    jz .pose
    add al, [ss:0xD526]
.pose:
    mov ah, 0
    shl ax, 7
    mov bl, [ss:0xD520]
    mov bh, 0
    and bl, 0x3F
    shl bx, 2
    mov cx, 0x9000
    mov ds, cx
    mov si, [bx + 0x40B0]
    add si, ax
    mov ds, [bx + 0x3F70]
    mov al, [ss:0xD500]
    mov ah, 0
    shl ax, 7
    add ax, 0x4200
    mov di, ax
    mov ax, 0
    mov es, ax
    mov cx, 64
    cld
    rep movsw
    mov bl, [ss:0xC80F]
    mov bh, 0
    shl bx, 2
    add bx, 0xC000
    mov al, [ss:0xD500]
    shl al, 2
    add al, 0x10
    mov cl, [ss:0xD522]
    mov ch, [ss:0xD524]
    mov dl, cl
    add dl, 8
    mov [ss:bx], al
    mov byte [ss:bx + 1], 0
    mov [ss:bx + 2], ch
    mov [ss:bx + 3], cl
    inc al
    mov [ss:bx + 4], al
    mov byte [ss:bx + 5], 0
    mov [ss:bx + 6], ch
    mov [ss:bx + 7], dl
    add ch, 8
    inc al
    mov [ss:bx + 8], al
    mov byte [ss:bx + 9], 0
    mov [ss:bx + 10], ch
    mov [ss:bx + 11], cl
    inc al
    mov [ss:bx + 12], al
    mov byte [ss:bx + 13], 0
    mov [ss:bx + 14], ch
    mov [ss:bx + 15], dl
    mov bx, [ss:0xD0DD]
    call flags_byte
    mov ah, 4
    test al, 0x20
    jz .steady
    test byte [ss:0xC80C], 1
    jz .count
    mov ah, 2
    jmp .count
.steady:
    test al, 0x40
    jz .count
    mov ah, 2
.count:
    add [ss:0xC80F], ah
    pop es
    pop ds
    pop di
    pop si
    pop dx
    pop cx
    pop bx
    pop ax
    popf
    retf

%macro PORT 2
    mov al, %2
    out %1, al
%endmacro

advance_body:
    PORT 0x40, 0x00
    PORT 0x41, 0xC0
    PORT 0x42, 0x00
    PORT 0x43, 0x00
    PORT 0x44, 0x00
    PORT 0x45, 0x02
    PORT 0x46, 0x00
    PORT 0x47, 0x02
    PORT 0x48, 0x80
    PORT 0x05, 0x00
    mov al, [ss:0xC80F]
    out 0x06, al
    mov byte [ss:0xC80F], 0
    mov al, [ss:0xD500]
    not al
    and al, 1
    mov [ss:0xD500], al
    cmp byte [ss:0xC811], 0
    jne .walk
    mov ax, 0x0200
    retf
.walk:
    mov al, [ss:0xD527]
    cmp al, [ss:0xD528]
    jae .count_down
    mov ah, [ss:0xD526]
    not ah
    and ah, 1
    mov [ss:0xD526], ah
    mov al, 0x20
    jmp .store
.count_down:
    sub al, [ss:0xD528]
.store:
    mov [ss:0xD527], al
    mov al, [ss:0xD5A4]
    dec al
    jnz .people
    mov ah, [ss:0xD5A3]
    not ah
    and ah, 1
    mov [ss:0xD5A3], ah
    mov al, 0x20
.people:
    mov [ss:0xD5A4], al
    mov ah, 2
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
