; Stand-ins for character creation, bank 0x34: the type screen with its names and preview, the
; creation template builder, the creation icon, the name entry with its screen, sheet, field and
; type name, written from the routines' descriptions for the differential tests in
; tests/game/routines/town/creation, with made-up data at the game's addresses: the creation
; screens' texts at their blob offsets, the type table (31 pages of 8 types), the name positions,
; the icon maps, the name entry's row starts and its three sheets of 90 codes, the caret tile; a
; monsters table (Table 14) in bank 0x36; items, monster graphics, monster names and the two
; marks in bank 0x39; callers of the set-up, the name entry and the type screen's routines that
; keep what the routines return, the progress histories' places, and a VBlank handler. These are
; stand-ins, not the game's code.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x34
    AT 0x0200
texts:                          ; keys 224-245 at their blob offsets: the character 0x40 + k mod 32
%assign k 224
%rep 22
    AT 0x0200 + 0x10 * (k - 224)
    db 0x40 + k % 32, 0xFF
%assign k k + 1
%endrep
    AT 0x17C0
    db 0x5C, 0xFF               ; key 572, the third sheet's header

    AT 0xAEE2
    jmp type_screen_body        ; draw_creation_type_screen
    AT 0xAF5C
    jmp type_names_body         ; draw_creation_type_names
    AT 0xAF94
name_positions:                 ; 8 x {AX screen, BX row:column}
%assign i 0
%rep 8
    dw 0, ((4 + i) << 8) | 3
%assign i i + 1
%endrep
    AT 0xAFB4
    jmp type_preview_body       ; draw_creation_type_preview

    AT 0xB21A
    jmp template_body
    AT 0xB2DC
    jmp icon_body
    AT 0xB2F9
icon_maps:                      ; 2 x 2 map words, icons 0-2
    dw 0x0110, 0x0111, 0x0112, 0x0113
    dw 0x0120, 0x0121, 0x0122, 0x0123
    dw 0x0130, 0x0131, 0x0132, 0x0133

    AT 0xB35C
    jmp edit_name_body          ; edit_creation_name

    AT 0xB59F
    jmp name_screen_body        ; draw_name_entry_screen
    AT 0xB6A2
    jmp name_sheet_body         ; draw_name_entry_alphabet
    AT 0xB70C
row_starts:                     ; 9 x {AX screen, BX row:column}
%assign r 0
%rep 9
    dw 0, ((5 + r) << 8) | 7
%assign r r + 1
%endrep
    AT 0xB730
    jmp caret_body              ; draw_name_entry_caret
    AT 0xB779
    jmp creation_name_body      ; draw_creation_name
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
    AT 0xD468
; Near callers of the type screen, its names and its preview, with DS and ES from SS:0xDF20 and
; SS:0xDF22; what the routines return kept the same way.
    jmp type_screen_caller
    jmp type_names_caller
    jmp type_preview_caller

    AT 0xD480
vblank_handler:                 ; VBlank: count, acknowledge
    GAME_VBLANK_COUNTER


    AT 0xD500
; The name entry's screen: five windows, the captions of keys 235-243, the type's name and icon,
; the two marks on screen 1. Keeps every register; FLAGS as the last mark's drawing leaves them.
%macro WINDOW 2                 ; row:column, height:width
    mov ax, 0
    mov bx, %1
    mov cx, %2
    call 0x4000:0x0503          ; draw_window
%endmacro
%macro CAPTION 2                ; key, row:column on screen 0
    push cs
    pop ds
    mov si, 0x0200 + 0x10 * (%1 - 224)
    mov ax, 0
    mov bx, %2
    call 0x4000:0x091D          ; draw_text
%endmacro
%macro MARK 2                   ; map in segment 0x9000, row:column on screen 1
    push word 0x9000
    pop ds
    mov si, %1
    mov ax, 1
    mov bx, %2
    mov cx, 0x0202
    call 0x4000:0x032D          ; draw_tilemap
%endmacro
name_screen_body:
    pusha
    push ds
    push es
    WINDOW 0x0001, 0x030B
    WINDOW 0x000C, 0x0311
    WINDOW 0x0301, 0x0F1C
    WINDOW 0x0301, 0x0D1C
    WINDOW 0x0307, 0x0F16
    CAPTION 235, 0x0102
    CAPTION 236, 0x0502
    CAPTION 237, 0x0603
    CAPTION 238, 0x0702
    CAPTION 239, 0x0802
    CAPTION 240, 0x0902
    CAPTION 241, 0x0A03
    CAPTION 242, 0x0C02
    CAPTION 243, 0x0D04
    call 0xB779                 ; the type's name and icon
    MARK 0x3078, 0x0F07
    MARK 0x3068, 0x0F1B
    pop es
    pop ds
    popa
    ret

; The type under the cursor (0xC703 + page * 8 + cursor): its name on screen 0 at row 1, column
; 13, the icon map at 0xB2F9 on screen 1 at row 0, column 21. AX = 1, CX kept, DX = 0,
; BX = 0x0015, SI = 0xB2F9, DS = the name record's segment.
creation_name_body:
    push cx
    push bx
    mov bl, [ss:0xD853]
    mov bh, 0
    shl bx, 3
    push ax
    mov al, [ss:0xD841]
    mov ah, 0
    add bx, ax
    pop ax
    mov al, [cs:bx + 0xC703]
    pop bx
    call 0x4000:0x12F6          ; lookup_name_record: DS:SI
    push ds
    mov ax, 0
    mov bx, 0x010D
    call 0x4000:0x091D          ; draw_text
    push cs
    pop ds
    mov si, 0xB2F9
    mov ax, 1
    mov bx, 0x0015
    mov cx, 0x0202
    call 0x4000:0x032D          ; draw_tilemap
    pop ds
    pop cx
    mov ax, 1
    mov dx, 0
    mov bx, 0x0015
    mov si, 0xB2F9
    ret

; The sheet of byte 0xD854: its header (key 244, 245 or 572) on screen 1 at row 16, column 2,
; then its 90 characters one at a time from the row starts at 0xB70C, at the columns of
; sheet_columns; sheets 0-2 from their texts, a sheet above 2 from the word at 0xB7B2 + 2 s.
; CX = 0, BP = 0xB730, BX kept.
sheet_texts:
    dw 0xB7B8, 0xB812, 0xB86C
sheet_columns:
    db 0, 2, 4, 6, 8, 11, 13, 15, 17, 19
name_sheet_body:
    push bx
    mov al, [ss:0xD854]
    mov si, 0x0340              ; key 244
    cmp al, 1
    jne .not_1
    mov si, 0x0350              ; key 245
.not_1:
    cmp al, 2
    jne .header
    mov si, 0x17C0              ; key 572
.header:
    push cs
    pop ds
    mov ax, 1
    mov bx, 0x1002
    call 0x4000:0x091D          ; draw_text
    mov al, [ss:0xD854]
    mov bl, al
    mov bh, 0
    add bx, bx
    cmp al, 2
    ja .beyond
    mov si, [cs:bx + sheet_texts]
    jmp .rows
.beyond:
    mov si, [cs:bx + 0xB7B2]
.rows:
    mov bp, 0xB70C
.row:
    push word 0                 ; the character's place in its row
.character:
    pop bx
    push bx
    mov bl, [cs:bx + sheet_columns]
    add bx, [cs:bp + 2]
    mov ax, [cs:bp]
    push cs
    pop ds
    mov cx, 1
    push si
    call 0x7D06                 ; draw_text_n_white
    pop si
    inc si
    pop bx
    inc bx
    push bx
    cmp bx, 10
    jb .character
    add sp, 2
    add bp, 4
    cmp bp, 0xB730
    jb .row
    mov cx, 0
    pop bx
    ret

; The name field: the four bytes at SS:0xD856 on screen 0 at row 1, column 24; screen 1's five
; cells there cleared; the caret glyph (SS:0xD85A) on screen 1 under the next character, or
; under the fourth once the count (0xD855) is 4. DS = SS.
caret_body:
    push ss
    pop ds
    mov si, 0xD856
    mov ax, 0
    mov bx, 0x0118
    mov cx, 4
    call 0x7D06                 ; draw_text_n_white
    mov ax, 1
    mov bx, 0x0118
    mov cx, 0x0105
    mov dx, 0x01FF
    call 0x4000:0x02BC          ; fill_screen_rect
    mov al, [ss:0xD855]
    cmp al, 4
    jne .column
    mov al, 3
.column:
    add al, 24
    mov bl, al
    mov bh, 1
    push ss
    pop ds
    mov si, 0xD85A
    mov ax, 1
    mov cx, 1
    call 0x7D06                 ; draw_text_n_white
    push ss
    pop ds
    ret

; The name entry, as the game plays it without the host's names: the screen drawn, then one pass
; a frame over the keys at 0xC806 (Start accepts, B deletes or on an empty field and a fresh
; press cancels, A types, X1/X3 the row, X2/X4 the column, Y2/Y4 the sheet), each pass that
; stays ending with the cursor sprite and a presented frame. Far return; every register kept;
; CF = 0 with the name copied to the template (ZF, AF, OF, DF clear, SF and PF set), CF = 1
; cancelled.
edit_name_body:
    pusha
    push ds
    push es
    push ss
    mov ax, 0
    mov ds, ax
    mov ax, 1
    mov cx, 0x2020
    mov dx, 0x01FF
    mov bx, 0
    call 0x4000:0x02BC          ; fill_screen_rect: screen 1 cleared
    mov ax, 0x4000
    mov ds, ax
    mov si, 0xC7FB
    mov ax, 0x01F3
    mov cx, 1
    call 0x4000:0x028E          ; copy_tiles: the caret's tile
    mov ax, 0
    mov ds, ax
    mov es, ax
    mov byte [ss:0xD854], 0
    mov byte [ss:0xD855], 0
    mov byte [ss:0xD842], 0
    mov byte [ss:0xD843], 0
    mov word [ss:0xD856], 0xD9D9
    mov word [ss:0xD858], 0xD9D9
    mov byte [ss:0xD85A], 0xF3
    call 0xB566                 ; draw_class_gender_icon_cursor
    call 0xB59F                 ; draw_name_entry_screen
    call 0xB6A2                 ; draw_name_entry_alphabet
    call 0xB730                 ; draw_name_entry_caret
    call 0x4000:0x075B          ; dma_sprite_table
    call 0x4000:0x078A          ; dma_palettes
    call 0x4000:0x0009          ; wait_vblank
.keys:
    call 0x4000:0x005C          ; read_keypad
    mov ax, [ss:0xC806]
    test ax, 0x02
    jz .not_start
    mov al, 0x93
    call 0x8518                 ; trigger_sound_effect
    push ss
    pop ds
    push ss
    pop es
    mov si, 0xD856
    mov di, 0xD8FF
    mov cx, 4
    cld
    rep movsb
    mov al, 0x81
    or al, al                   ; CF, ZF, AF and OF clear, SF and PF set
    jmp .leave
.not_start:
    test ax, 0x08
    jz .not_b
    mov bl, [ss:0xD855]
    cmp bl, 0
    jne .delete
    test word [ss:0xC804], 0x08
    jz .b_done                  ; B held on an empty field: nothing to delete
    mov al, 0x94
    call 0x8518                 ; trigger_sound_effect
    stc
.leave:
    pop ss
    pop es
    pop ds
    popa
    retf
.delete:
    dec bl
    mov [ss:0xD855], bl
    mov bh, 0
    mov byte [ss:bx + 0xD856], 0xD9
.b_done:
    call 0xB730
    mov ax, 0x94
    call 0xD000:0xD434          ; play_sound_effect
    jmp .present
.not_b:
    test ax, 0x04
    jz .not_a
    cmp byte [ss:0xD855], 4
    jae .a_done                 ; a full field takes nothing
    mov al, [ss:0xD843]
    mov cl, 10
    mul cl
    mov cl, [ss:0xD842]
    mov ch, 0
    add ax, cx
    mov si, ax
    mov bl, [ss:0xD854]
    mov bh, 0
    add bx, bx
    add si, [cs:bx + 0xB7B2]    ; the sheet's 90 codes
    mov al, [cs:si]
    mov bl, [ss:0xD855]
    mov bh, 0
    mov [ss:bx + 0xD856], al
    inc bl
    mov [ss:0xD855], bl
.a_done:
    call 0xB730
    mov ax, 0x93
    call 0xD000:0xD434
    jmp .present
.not_a:
    test ax, 0x50
    jz .not_row
    mov si, 0xD843
    mov dl, 8
    test ax, 0x10               ; X1: towards row 0
    jmp .move
.not_row:
    test ax, 0xA0
    jz .not_column
    mov si, 0xD842
    mov dl, 9
    test ax, 0x80               ; X4: towards column 0
.move:
    clc
    jz .moved
    stc
.moved:
    call move_value
    jmp .moved_sound
.not_column:
    test ax, 0xA00
    jz .present
    mov si, 0xD854
    mov dl, 2
    test ax, 0x800              ; Y4: towards sheet 0
    clc
    jz .sheet
    stc
.sheet:
    call move_value
    call 0xB6A2                 ; draw_name_entry_alphabet
.moved_sound:
    mov ax, 0x92
    call 0xD000:0xD434
.present:
    call 0xB566
    call 0x4000:0x075B
    call 0x4000:0x078A
    call 0x4000:0x0009
    jmp .keys

; SI = a byte in SS, DL = its highest value, CF = 1 to step towards 0: the byte one step on,
; wrapping at 0 and past DL. AL = the new value.
move_value:
    mov al, [ss:si]
    jnc .up
    cmp al, 0
    jne .down
    mov al, dl
    jmp .store
.down:
    dec al
    jmp .store
.up:
    inc al
    cmp al, dl
    jbe .store
    mov al, 0
.store:
    mov [ss:si], al
    ret

type_screen_caller:
    call caller_segments
    call 0xAEE2
    jmp returned
type_names_caller:
    call caller_segments
    call 0xAF5C
    jmp returned
type_preview_caller:
    call caller_segments
    call 0xAFB4
    jmp returned
caller_segments:
    mov ds, [ss:0xDF20]
    mov es, [ss:0xDF22]
    ret

; The creation type screen: five windows on screen 0, the captions of keys 224 (screen 0, row 1,
; column 2) and 225 (screen 1, row 16, column 3), then the page's eight names. Keeps every
; register; FLAGS as the names leave them.
type_screen_body:
    pusha
    push ds
    push es
    WINDOW 0x0001, 0x030C
    WINDOW 0x000D, 0x0310
    WINDOW 0x0301, 0x0D1C
    WINDOW 0x030C, 0x0D11
    WINDOW 0x1001, 0x021C
    CAPTION 224, 0x0102
    push cs
    pop ds
    mov si, 0x0200 + 0x10 * (225 - 224)
    mov ax, 1
    mov bx, 0x1003
    call 0x4000:0x091D          ; draw_text: key 225 on screen 1
    call 0xAF5C                 ; draw_creation_type_names
    pop es
    pop ds
    popa
    ret

; The names of the page of byte 0xD853: entry e's type from 0xC703 + 8 page + e, its name record
; drawn at the AX and BX of entry e of the positions at 0xAF94. CX = 0, SI past the page's types,
; BP past the positions; AX, BX and DS as the last drawing leaves them.
type_names_body:
    mov al, [ss:0xD853]
    mov ah, 0
    shl ax, 3
    add ax, 0xC703
    mov si, ax
    mov bp, 0xAF94
    mov cx, 8
.entry:
    push cx
    push si
    mov al, [cs:si]
    call 0x4000:0x12F6          ; lookup_name_record: DS:SI
    mov ax, [cs:bp]
    mov bx, [cs:bp + 2]
    call 0x4000:0x091D          ; draw_text
    pop si
    pop cx
    inc si
    add bp, 4
    loop .entry
    ret

; A stat of the preview, i = 0-3: its label (key 227 + 2 i) at row 7 + 2 i, column 13, four
; characters; its value text (key 228 + 2 i) at row 8 + 2 i, column 15, one character; then the
; template's byte 11 + i, at most 99, in two game digits ending at column 17.
%macro STAT 1
    push cs
    pop ds
    mov si, 0x0200 + 0x10 * (3 + 2 * %1)
    mov ax, 0
    mov bx, ((7 + 2 * %1) << 8) | 13
    mov cx, 4
    call 0x7D06                 ; draw_text_n_white
    push cs
    pop ds
    mov si, 0x0200 + 0x10 * (4 + 2 * %1)
    mov ax, 0
    mov bx, ((8 + 2 * %1) << 8) | 15
    mov cx, 1
    call 0x7D06                 ; draw_text_n_white
    mov dl, [ss:0xD8FE + 11 + %1]
    mov dh, 0
    cmp dl, 99
    jbe %%shown
    mov dl, 99
%%shown:
    call 0x7EBE                 ; decimal_to_bcd_clamped
    mov ax, 0
    mov bx, ((8 + 2 * %1) << 8) | 17
    mov cx, 2
    call 0x7D78                 ; draw_bcd_number
%endmacro

; The preview of the type under the cursor (0xC703 + 8 page + cursor): the window cleared, the
; type's four tiles to tile 0xD4 and its palette (variant: the graphics entry's high byte) to
; working palette 8, the icon at 0xB2F9 on screen 1 at row 4, column 13, the template built at
; 0xD8FE, its hit points (key 226, then three game digits ending at row 5, column 19), the four
; stats and the eight equipment rows from row 7, column 20. DS = 0.
type_preview_body:
    push word 0
    pop ds
    WINDOW 0x030C, 0x0D11
    mov bl, [ss:0xD853]
    mov bh, 0
    shl bx, 3
    mov al, [ss:0xD841]
    mov ah, 0
    add bx, ax
    mov al, [cs:bx + 0xC703]
    push ax                     ; the type
    call 0x4000:0x129A          ; char_type_to_gfx_index: AX = graphics entry
    push ax
    mov bl, al
    mov bh, 0
    shl bx, 2
    push word 0x9000
    pop ds
    mov si, [bx + 0x40B0]       ; the tiles
    push word [bx + 0x40B2]     ; the palettes
    mov ds, [bx + 0x3F70]       ; in the type's graphics segment
    mov ax, 0x00D4
    mov cx, 4
    call 0x4000:0x028E          ; copy_tiles
    pop si
    pop ax
    mov al, ah
    mov ah, 0
    shl ax, 5
    add si, ax                  ; 32 bytes a palette variant
    mov di, 0xC400
    mov ax, 8
    mov cx, 1
    call 0x4000:0x0582          ; copy_palettes
    push cs
    pop ds
    mov si, 0xB2F9
    mov ax, 1
    mov bx, 0x040D
    mov cx, 0x0202
    call 0x4000:0x032D          ; draw_tilemap: the icon
    pop ax
    mov di, 0xD8FE
    call 0xB21A                 ; initialize_creation_template
    push cs
    pop ds
    mov si, 0x0200 + 0x10 * (226 - 224)
    mov ax, 0
    mov bx, 0x050F
    mov cx, 2
    call 0x7D06                 ; draw_text_n_white: key 226
    mov dx, [ss:0xD8FE + 6]
    call 0x7EBE                 ; decimal_to_bcd_clamped
    mov ax, 0
    mov bx, 0x0513
    mov cx, 3
    call 0x7D78                 ; draw_bcd_number
    STAT 0
    STAT 1
    STAT 2
    STAT 3
    push word 0
    pop ds
    mov si, 0xD90D
    mov cx, 8
    mov al, 0
    mov bx, 0x0714
    call 0x3B07                 ; draw_item_entry_rows
    push word 0
    pop ds
    ret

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
