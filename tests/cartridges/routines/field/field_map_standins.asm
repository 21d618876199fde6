; Stand-ins for the field map data of bank 0x35 (the map decoder, its bit reader and the map
; cells), written from the routines' descriptions, for the differential tests in
; tests/game/routines/field_map. Each entry sits at the game's ROM address and jumps to a body
; placed from 0x35E000 on. These are stand-ins, not the game's code.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x35
    AT 0x1797
    jmp decompress_body
    AT 0x1801
    jmp read_bits_body
    AT 0x180E
    jmp read_bit
    AT 0x185C
    jmp read_byte_body
    AT 0x1893
    jmp rectangle_body
    AT 0x194D
    jmp scroll_body
    AT 0x1963
    jmp top_edge_body
    AT 0x1989
    jmp bottom_edge_body
    AT 0x19AF
    jmp left_edge_body
    AT 0x19D2
    jmp right_edge_body
    AT 0x19F5
    jmp viewport_body
    AT 0x1A18
    jmp cell_id_body
    AT 0x1A41
    jmp flags_word_body
    AT 0x1A71
    jmp flags_byte_body

    AT 0xE000
; One bit, most significant first, from DS:SI: AL = AH = the bit.
read_bit:
    dec byte [ss:0xD6FA]
    jnz .take
    cmp word [ss:0xD6F8], 0
    jne .fetch
    xor ax, ax
    ret
.fetch:
    dec word [ss:0xD6F8]
    mov byte [ss:0xD6FA], 8
    mov al, [si]
    mov [ss:0xD6FB], al
    inc si
.take:
    shl byte [ss:0xD6FB], 1
    sbb al, al
    and al, 1
    mov ah, al
    ret

read_bits_body:
    call read_bit
    shl dx, 1
    or dl, al
    loop read_bits_body
    ret

read_byte_body:
    push cx
    mov cx, 8
.next:
    call read_bit
    shl dl, 1
    or dl, al
    loop .next
    pop cx
    ret

; CX bits into DX, from 0.
read_field:
    xor dx, dx
.next:
    call read_bit
    shl dx, 1
    or dl, al
    loop .next
    ret

; AL to ES:DI and to the ring at BX.
put_byte:
    mov [es:di], al
    inc di
    mov [ss:bx + 0xD6FE], al
    inc bx
    and bx, 0x0FFF
    ret

decompress_body:
    push ax
    push bx
    push cx
    push dx
    push bp
    push si
    push di
    mov [ss:0xD6F6], si
    mov [ss:0xD6F8], cx
    mov byte [ss:0xD6FA], 1
    mov bx, 1
.code:
    call read_bit
    or al, al
    jz .copy
    mov cx, 8
    call read_field
    mov al, dl
    call put_byte
    jmp .code
.copy:
    mov cx, 12
    call read_field
    or dx, dx
    jz .end
    mov bp, dx
    mov cx, 4
    call read_field
    mov cx, dx
    add cx, 2
.repeat:
    mov al, [ss:bp + 0xD6FE]
    call put_byte
    inc bp
    and bp, 0x0FFF
    loop .repeat
    jmp .code
.end:
    pop di
    pop si
    pop bp
    pop dx
    pop cx
    pop bx
    pop ax
    ret

; BL x, BH y: AX = the metatile id (0 outside the grid); other registers kept.
cell_id:
    push bx
    add bl, 8
    cmp bl, 79
    ja .zero
    add bh, 8
    cmp bh, 79
    ja .zero
    push ds
    mov al, bh
    xor ah, ah
    shl ax, 4
    mov bh, 0
    add bx, ax
    shl ax, 2
    add bx, ax
    mov ax, 0x1000
    mov ds, ax
    mov al, [bx]
    xor ah, ah
    pop ds
    pop bx
    ret
.zero:
    xor ax, ax
    pop bx
    ret

; BL x, BH y: AX = the attribute byte; other registers kept.
attribute_of:
    push bx
    push ds
    mov al, bh
    xor ah, ah
    shl ax, 6
    mov bh, 0
    add bx, ax
    mov ax, 0x1000
    mov ds, ax
    mov al, [bx + 0x2100]
    xor ah, ah
    pop ds
    pop bx
    ret

; CF set when (BL, BH) is outside the attribute grid's inside.
outside_attributes:
    cmp bl, 64
    jae .out
    or bh, bh
    jz .out
    cmp bh, 63
    jae .out
    clc
    ret
.out:
    stc
    ret

cell_id_body:
    call cell_id
    retf

flags_word_body:
    call outside_attributes
    jc .out
    call attribute_of
    push bx
    mov bx, ax
    add bx, bx
    mov ax, [ss:bx + 0xD53B]
    pop bx
    retf
.out:
    mov ax, 0x000F
    retf

flags_byte_body:
    call outside_attributes
    jc .out
    call attribute_of
    push bx
    mov bx, ax
    mov al, [ss:bx + 0xD57B]
    xor ah, ah
    pop bx
    retf
.out:
    xor ax, ax
    retf

; BX cell, DI screen-map offset: both screens' four tiles; SI = the metatile, AX = the last word.
draw_cell:
    push cx
    push dx
    call cell_id
    shl ax, 3
    add ax, 0x1900
    mov si, ax
    xor dl, dl
    call outside_attributes
    jc .layers
    call attribute_of
    push bx
    mov bx, ax
    mov dl, [ss:bx + 0xD57B]
    pop bx
    and dl, 0x80
.layers:
    push ds
    mov ax, 0x1000
    mov ds, ax
    mov ax, [si]
    mov [ss:di + 0x1000], ax
    mov ax, [si + 2]
    mov [ss:di + 0x1002], ax
    mov ax, [si + 4]
    mov [ss:di + 0x1040], ax
    mov ax, [si + 6]
    mov [ss:di + 0x1042], ax
    or dl, dl
    jz .empty
    mov ax, [si]
    mov [ss:di + 0x1800], ax
    mov ax, [si + 2]
    mov [ss:di + 0x1802], ax
    mov ax, [si + 4]
    mov [ss:di + 0x1840], ax
    mov ax, [si + 6]
    mov [ss:di + 0x1842], ax
    jmp .done
.empty:
    mov ax, 0x01FF
    mov [ss:di + 0x1800], ax
    mov [ss:di + 0x1802], ax
    mov [ss:di + 0x1840], ax
    mov [ss:di + 0x1842], ax
.done:
    pop ds
    pop dx
    pop cx
    ret

rectangle_body:
    push dx
    push bp
    mov dx, cx
    mov bp, di
.row:
    mov di, bp
    push bx
    mov cl, dl
.cell:
    call draw_cell
    add di, 4
    and di, 0xFFBF
    inc bl
    dec cl
    jnz .cell
    pop bx
    inc bh
    add bp, 0x80
    and bp, 0xF7FF
    dec dh
    jnz .row
    mov di, bp
    mov cl, dl
    xor ch, ch
    pop bp
    pop dx
    ret

scroll_body:
    push ax
    mov di, ax
    shr di, 2
    and di, 0x3C
    shr ax, 5
    and ax, 0x780
    or di, ax
    pop ax
    ret

; EDGE cell dx, cell dy, scroll dx, scroll dy, size
%macro EDGE 5
    push ax
    push bx
    push cx
    push si
    push di
    mov bx, [ss:0xD0DD]
    add bl, (%1) & 0xFF
    add bh, (%2) & 0xFF
    mov ax, [ss:0xD511]
    add al, (%3) & 0xFF
    add ah, (%4) & 0xFF
    call scroll_body
    mov cx, %5
    call rectangle_body
    pop di
    pop si
    pop cx
    pop bx
    pop ax
    retf
%endmacro

top_edge_body:
    EDGE -7, -5, -8, -16, 0x0110
bottom_edge_body:
    EDGE -7, 5, -8, 144, 0x0110
left_edge_body:
    EDGE -8, -4, -24, 0, 0x0B01
right_edge_body:
    EDGE 8, -4, -24, 0, 0x0B01
viewport_body:
    EDGE -7, -4, -8, 0, 0x0B10

    AT 0xFFFF
    inc ax

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
