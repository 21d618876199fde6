; Stand-ins for character creation, bank 0x34: the creation template builder and the creation
; icon written from the routines' descriptions for the differential tests in
; tests/game/routines/creation, with made-up data at the game's addresses: the type table (31
; pages of 8 types), the name positions, the icon maps, the name entry's row starts and its three
; sheets of 90 codes, the caret tile; a monsters table (Table 14) in bank 0x36; items, monster
; graphics, monster names and the two marks in bank 0x39; callers of the set-up and the name
; entry that keep what the routines return, the progress histories' places, and a VBlank
; handler. These are stand-ins, not the
; game's code.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x34
    AT 0xAF94
name_positions:                 ; 8 x {AX screen, BX row:column}
%assign i 0
%rep 8
    dw 0, ((4 + i) << 8) | 3
%assign i i + 1
%endrep

    AT 0xB21A
    jmp template_body
    AT 0xB2DC
    jmp icon_body
    AT 0xB2F9
icon_maps:                      ; 2 x 2 map words, icons 0-2
    dw 0x0110, 0x0111, 0x0112, 0x0113
    dw 0x0120, 0x0121, 0x0122, 0x0123
    dw 0x0130, 0x0131, 0x0132, 0x0133

    AT 0xB70C
row_starts:                     ; 9 x {AX screen, BX row:column}
%assign r 0
%rep 9
    dw 0, ((5 + r) << 8) | 7
%assign r r + 1
%endrep
    AT 0xB7B2
    dw 0xB7B8, 0xB812, 0xB86C
    AT 0xB7B8
sheets:                         ; three sheets of 90 codes: sheet s, index i = 0x10 + 0x50 s + i
%assign s 0
%rep 3
%assign i 0
%rep 90
    db (0x10 + 0x50 * s + i) & 0xFF
%assign i i + 1
%endrep
%assign s s + 1
%endrep

    AT 0xB92D
history_records:                ; the four members' progress histories, in spare RAM
    dw 0xE400, 0xE4D0, 0xE5A0, 0xE670

    AT 0xC703
type_table:                     ; 248 entries: type (5 e + 3) mod 77
%assign e 0
%rep 248
    db (5 * e + 3) % 77
%assign e e + 1
%endrep
    AT 0xC7FB
caret_tile:
%assign i 0
%rep 32
    db 0xA0 + i
%assign i i + 1
%endrep

    AT 0xD000
; AL = type, DI = destination in SS: the 31-byte member record of the type.
template_body:
    push ax
    push di
    mov bx, ss
    mov ds, bx
    mov es, bx
    mov al, 0xFF
    mov cx, 31
    cld
    rep stosb
    pop di
    pop ax
    mov ah, 0
    mov bx, ax
    shl bx, 1
    mov dx, 0x6000
    mov ds, dx
    mov si, [bx + 0xD1FB]
    mov [ss:di + 5], al
    mov byte [ss:di], 0
    mov word [ss:di + 1], 0xFFFF
    mov word [ss:di + 3], 0xFFFF
    mov ax, [si + 3]
    mov [ss:di + 6], ax
    mov [ss:di + 8], ax
    mov al, [si]
    mov ah, 0x43
    test al, 0x80
    jnz .flags
    mov ah, 0x83
    cmp al, 0x40
    jb .flags
    mov ah, 0x23
.flags:
    mov [ss:di + 10], ah
    mov ax, [si + 5]
    mov [ss:di + 11], ax
    mov ax, [si + 7]
    mov [ss:di + 13], ax
    add di, 15
    mov cl, [si + 2]
    mov ch, 0
    mov ax, 0x9000
    mov es, ax
    jcxz .done
    add si, 11
.item:
    mov al, [si]
    mov [ss:di], al
    mov ah, 0xFF
    cmp al, 0xFC
    jae .store
    mov bl, al
    mov bh, 0
    shl bx, 1
    mov bx, [es:bx + 0x41E0]
    mov ah, [es:bx + 3]
.store:
    mov [ss:di + 1], ah
    add di, 2
    inc si
    loop .item
.done:
    ret

; AL = screen, BX = position, DX = icon n: the 2 x 2 map at 0xB2F9 + 8 n.
icon_body:
    push ax
    push cx
    push dx
    push bx
    push ds
    push cs
    pop ds
    mov si, dx
    shl si, 3
    add si, 0xB2F9
    mov cx, 0x0202
    call 0x4000:0x032D
    pop ds
    pop bx
    pop dx
    pop cx
    pop ax
    ret

    AT 0xD400
; The set-up's callers: AL slot and BL page set by the test; the registers, FLAGS and SP after
; the return kept from 0xDF02 on.
setup_caller:
    call 0x4000:0xAD05
    jmp returned
    AT 0xD420
name_caller:
    call 0x4000:0xB35C
returned:
    pushf
    pop word [ss:0xDF02]
    mov [ss:0xDF04], ax
    mov [ss:0xDF06], cx
    mov [ss:0xDF08], dx
    mov [ss:0xDF0A], bx
    mov [ss:0xDF0C], sp
    mov [ss:0xDF0E], bp
    mov [ss:0xDF10], si
    mov [ss:0xDF12], di
    mov [ss:0xDF14], ds
    mov [ss:0xDF16], es
    mov byte [ss:0xDF00], 1
.idle:
    hlt
    jmp .idle

    AT 0xD480
vblank_handler:                 ; VBlank: count, acknowledge
    push ax
    inc word [ss:0xC80C]
    inc byte [ss:0xC80E]
    mov al, 0x40
    out 0xB6, al
    pop ax
    iret

CART_BANK 0x36
    AT 0xD1FB
monster_pointers:               ; types 0-76: record (type mod 4)
%assign t 0
%rep 77
    dw record0 + 0x60 * (t % 4)
%assign t t + 1
%endrep
    AT 0xE000
record0:                        ; kind bit 7: flags 0x43; two items, one of them 0xFD
    db 0x85, 0x00, 2
    dw 0x0123
    db 12, 34, 99, 150
    db 0, 0
    db 5, 0xFD
    AT 0xE060
record1:                        ; kind below 0x40: flags 0x83; no items
    db 0x20, 0x00, 0
    dw 45
    db 1, 2, 3, 4
    db 0, 0
    AT 0xE0C0
record2:                        ; kind 0x50: flags 0x23; eight items, 0xFC among them
    db 0x50, 0x00, 8
    dw 999
    db 100, 98, 0, 255
    db 0, 0
    db 1, 2, 3, 0xFC, 40, 41, 0xFB, 7
    AT 0xE120
record3:                        ; kind 0x40: flags 0x23; twelve items listed
    db 0x40, 0x00, 12
    dw 7
    db 9, 8, 7, 6
    db 0, 0
    db 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22

CART_BANK 0x39
    AT 0x0080
%assign i 0
%rep 0x40
    db i
%assign i i + 1
%endrep
    AT 0x1000
creature_tiles:                 ; graphics entries 0-7: four tiles each, 0x80 bytes apart
%assign i 0
%rep 0x400
    db (i * 3 + 1) & 0xFF
%assign i i + 1
%endrep
    AT 0x2000
creature_palettes:              ; graphics entries 0-7: three palettes each, 0x100 bytes apart
%assign i 0
%rep 0x800
    db (i * 5 + 2) & 0xFF
%assign i i + 1
%endrep
    AT 0x3068
    dw 0x0140, 0x0141, 0x0142, 0x0143
    AT 0x3078
    dw 0x0150, 0x0151, 0x0152, 0x0153
    AT 0x3F70
graphics_segments:
%rep 8
    dw 0x9000, 0
%endrep
    AT 0x40B0
graphics_offsets:
%assign g 0
%rep 8
    dw 0x1000 + 0x80 * g, 0x2000 + 0x100 * g
%assign g g + 1
%endrep
    AT 0x41E0
item_pointers:
%assign id 0
%rep 0xFC
    dw 0x43E0 + 8 * id
%assign id id + 1
%endrep
    AT 0x43E0
item_records:                   ; byte 3, the full uses: (3 id + 1) mod 128
%assign id 0
%rep 0xFC
    db 0x02, 0, 0, (3 * id + 1) % 128, 0, 0, 0, 0
%assign id id + 1
%endrep
    AT 0x6FE0
monster_names:                  ; types 0-76: two characters and the end
%assign t 0
%rep 77
    db 0x50 + (t % 40), 0x60 + (t % 20), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF
%assign t t + 1
%endrep
    AT 0x76E8
monster_types:                  ; types 0-76: graphics entry t mod 8, palette variant t mod 3
%assign t 0
%rep 77
    db t % 8, t % 3
%assign t t + 1
%endrep

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
