; Stand-ins for the creation unlock browser of the field menu's progress tab, bank 0x34 (the
; browser, its grid and race rows, the type icons and large pictures, the previews, the detail
; screen and the item description), written from the routines' descriptions, for the
; differential tests in tests/game/routines/progress_tab. Each entry sits at the game's ROM
; address and jumps to a body placed from 0x34D000 on. These are stand-ins, not the game's code.
;
; Routines they call that are translated already (the system library's tiles, windows, palettes,
; sprites and texts, the flag-gated icon 0x345DB0, the flag test 0x345F29, the cursors) have no
; code here: the tests install their natives on both sides. The type index 0x345C82 and the type
; steps 0x3454A2 and 0x3454CA have stand-ins of their own, run in their own comparisons; the
; other comparisons install their natives on both sides. The creation template's builder (0x34B21A) is called directly by
; the translated previews, so its stand-in here reads the monster table and the item table as
; the creation screen's does, and both sides build the same template.
;
; Data: the grid's cursor and icon tables, the icon maps, the flag masks (both copies), the race
; labels, eight texts of 16 bytes from 0x34E000 (keys 65-90, loaded at the same blob offsets by
; the tests), the per-type graphics tables of segment 0x9000 (Table 5 and Table 6, the graphics
; segments, tiles and palettes, the item descriptions and the two marks) and the large pictures of
; segment 0xE000; a monster table (Table 14) of 150 types over four records in bank 0x36 and the
; item records' pointers of segment 0x9000. Beside the code: a VBlank handler that counts frames (0x340F00).
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

WAIT_VBLANK     equ 0x0009
READ_KEYPAD     equ 0x005C
COPY_TILES      equ 0x028E
FILL_RECT       equ 0x02BC
DRAW_TILEMAP    equ 0x032D
DRAW_WINDOW     equ 0x0503
COPY_PALETTES   equ 0x0582
DMA_SPRITES     equ 0x075B
DMA_PALETTES    equ 0x078A
SET_SPRITE      equ 0x0839
DRAW_TEXT       equ 0x091D
CHAR_GFX        equ 0x129A
LOOKUP_NAME     equ 0x12F6
DRAW_ITEM_ROWS  equ 0x3B07
GROWTH_REVIEW   equ 0x53D3
CLASS_CURSOR    equ 0x54F0
MASKED_MAP      equ 0x5FC1
TYPE_INDEX      equ 0x5C82
FLAG_ICON       equ 0x5DB0
TEST_FLAG       equ 0x5F29
TEXT_N_WHITE    equ 0x7D06
BCD_NUMBER      equ 0x7D78
DEC_TO_BCD      equ 0x7EBE
COPY_TERM       equ 0x7F06
TRIGGER_SOUND   equ 0x8518
PLAY_SOUND      equ 0xD434          ; in segment 0xD000
SELECT_NEXT     equ 0x54A2
SELECT_PREVIOUS equ 0x54CA
REVIEW_CURSOR   equ 0x5546
TEXTS           equ 0xE000          ; key k's text at TEXTS + 16 * (k - 65)

COLUMN          equ 0xD843
ROW             equ 0xD844
SLOT            equ 0xD845
PAGE            equ 0xD852
KEYS            equ 0xC806
TEMPLATE        equ 0xD8FE
VBLANK_COUNTER  equ 0xC80C
VBLANK_FLAG     equ 0xC80E

%define AT_CELL(r, c) (((r) << 8) | (c))

; KEY_TEXT key, screen, row, column: draw_text of the key's text.
%macro KEY_TEXT 4
    push cs
    pop ds
    mov si, TEXTS + 16 * ((%1) - 65)
    mov ax, %2
    mov bx, AT_CELL(%3, %4)
    call 0x4000:DRAW_TEXT
%endmacro

; KEY_TEXT_N key, screen, cell, count: draw_text_n_white of the key's text.
%macro KEY_TEXT_N 4
    push cs
    pop ds
    mov si, TEXTS + 16 * ((%1) - 65)
    mov ax, %2
    mov bx, %3
    mov cx, %4
    call TEXT_N_WHITE
%endmacro

; DIGITS screen, cell, digits: the number in DX in the game's digit cells.
%macro DIGITS 3
    call DEC_TO_BCD
    mov ax, %1
    mov bx, %2
    mov cx, %3
    call BCD_NUMBER
%endmacro

; FILL screen, row, column, width, height, cell
%macro FILL 6
    mov ax, %1
    mov bx, AT_CELL(%2, %3)
    mov cx, ((%5) << 8) | (%4)
    mov dx, %6
    call 0x4000:FILL_RECT
%endmacro

; WINDOW row, column, width, height (screen 0)
%macro WINDOW 4
    mov ax, 0
    mov bx, AT_CELL(%1, %2)
    mov cx, ((%4) << 8) | (%3)
    call 0x4000:DRAW_WINDOW
%endmacro

%macro SPRITES_OFF 0
%assign s 0
%rep 4
    mov ax, s
    mov bx, 0x00E0
    mov dx, 0x3FFB
    call 0x4000:SET_SPRITE
%assign s s + 4
%endrep
%endmacro

%macro SAVE_ALL 0
    push ds
    push es
    pusha
%endmacro

%macro RESTORE_ALL 0
    popa
    pop es
    pop ds
%endmacro

CART_BANK 0x34
    AT 0x0F00
irq_vblank:                     ; 0x340F00: counts frames and sets the VBlank flag
    push ax
    inc word [ss:VBLANK_COUNTER]
    mov byte [ss:VBLANK_FLAG], 1
    mov al, 0x40
    out 0xB6, al
    pop ax
    iret

    AT 0x527B
    jmp browser_body
    AT 0x53D3
    jmp review_body
    AT 0x54A2
    jmp select_next_body
    AT 0x54CA
    jmp select_previous_body
    AT 0x5515
    jmp grid_cursor_body
    AT 0x553B
    db 0x58, 0x68, 0x78, 0x88, 0x98, 0xA8      ; the grid cursor's x by column
    AT 0x5541
    db 0x18, 0x30, 0x48, 0x60, 0x78            ; its y by row
    AT 0x5577
    jmp race_screen_body
    AT 0x5661
    jmp detail_body
    AT 0x591C
    jmp description_body
    AT 0x5970
    jmp preview_body
    AT 0x59C3
    jmp selected_preview_body
    AT 0x5B3C
    jmp alternate_icon_body
    AT 0x5B68
    jmp walking_icon_body
    AT 0x5B8E
    jmp large_graphic_body
    AT 0x5C24
    jmp icon_position_body
    AT 0x5C3F
    db 14, 16, 18, 20, 22, 24                  ; an icon's screen column by grid column
    AT 0x5C46
    db 3, 6, 9, 12, 15                         ; its screen row by grid row
    AT 0x5C4B
    jmp palette_source_body
    AT 0x5C82
    jmp type_index_body
    AT 0x5CA5
    jmp races_body
    AT 0x5CFD
    jmp race_row_body
    AT 0x5D22
    jmp race_label_body
    AT 0x5D3E
    jmp race_sprite_body
    AT 0x5DD5
plain_icons:                    ; 0x345DD5: the plain icon of screen row r, 2 x 2 cells
%assign r 0
%rep 5
    dw 0x4010 + 4 * r, 0x4011 + 4 * r, 0x4012 + 4 * r, 0x4013 + 4 * r
%assign r r + 1
%endrep
    AT 0x5E05
    jmp unlocked_icon_body
    AT 0x5E2A
highlighted_icons:              ; 0x345E2A: the highlighted icon of screen row r
%assign r 0
%rep 5
    dw 0xA010 + 4 * r, 0xA011 + 4 * r, 0xA012 + 4 * r, 0xA013 + 4 * r
%assign r r + 1
%endrep
    AT 0x5F21
    db 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01   ; the flag test's masks
    AT 0x5F51
    db 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01   ; the unlock test's masks

    AT 0xB21A
    jmp template_body
    AT 0xBD4A
race_labels:                    ; 0x34BD4A: eight bytes per race label, 32 of them
%assign i 0
%rep 32
    db 0x20 + i, 0x21 + i, 0x22 + i, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF
%assign i i + 1
%endrep

    AT 0xD000
; AL type: ZF 0 when unlocked (every type above 149, else its event flag), CF 0; registers kept.
unlocked:
    cmp al, 149
    ja .done
    push bx
    push ax
    xor bh, bh
    mov bl, al
    shr bl, 3
    mov ah, [ss:bx + 0xD0EC]
    mov bl, al
    and bl, 7
    test [cs:bx + 0x5F51], ah
    pop ax
    pop bx
.done:
    ret

grid_cursor_body:
    xor bh, bh
    mov bl, [ss:COLUMN]
    mov al, [cs:bx + 0x553B]
    mov bl, [ss:ROW]
    mov ah, [cs:bx + 0x5541]
    mov bx, ax
    mov ax, 4
    mov dx, 0x3FFB
    call 0x4000:SET_SPRITE
    ret

icon_position_body:
    xor bx, bx
    mov bl, [ss:ROW]
    mov ah, [cs:bx + 0x5C46]
    mov bl, [ss:COLUMN]
    mov al, [cs:bx + 0x5C3F]
    mov bx, ax
    ret

palette_source_body:
    call 0x4000:CHAR_GFX
    push bx
    push dx
    mov dx, 0x9000
    mov es, dx
    xor bx, bx
    mov bl, al
    shl bx, 2
    mov bp, bx
    mov al, ah
    xor ah, ah
    shl ax, 5
    add ax, [es:bp + 0x40B2]
    mov si, ax
    mov ds, [es:bp + 0x3F70]
    mov di, 0xC400
    xor ax, ax
    mov al, [ss:ROW]
    add ax, 4
    mov cx, 1
    pop dx
    pop bx
    ret

; CURSOR_ICON own variant (0/1), palette slot (0: the palette source's), icon maps
%macro CURSOR_ICON 3
    SAVE_ALL
    call TYPE_INDEX
    call palette_source_body
%if %1 == 0
    mov si, [es:bp + 0x40B2]
    add si, 192
%endif
%if %2 != 0
    mov ax, %2
%endif
    call 0x4000:COPY_PALETTES
    call TYPE_INDEX
    call unlocked
    jz %%done
    call icon_position_body
    xor ax, ax
    mov al, [ss:ROW]
    shl ax, 3
    add ax, %3
    mov si, ax
    push cs
    pop ds
    mov ax, 1
    mov cx, 0x0202
    call 0x4000:DRAW_TILEMAP
%%done:
    RESTORE_ALL
    ret
%endmacro

alternate_icon_body:
    CURSOR_ICON 0, 0, 0x5DD5

walking_icon_body:
    CURSOR_ICON 1, 10, 0x5E2A

unlocked_icon_body:
    push ds
    push ax
    push cx
    push dx
    push bx
    call unlocked
    jz .done
    push cs
    pop ds
    mov si, dx
    shl si, 3
    add si, 0x5E2A
    mov ax, 1
    mov cx, 0x0202
    call 0x4000:DRAW_TILEMAP
.done:
    pop bx
    pop dx
    pop cx
    pop ax
    pop ds
    ret

; AL race label, DX screen row: the first type's four tiles and seventh palette.
race_sprite_body:
    SAVE_ALL
    mov ah, al
    add al, al
    add al, ah
    add al, al
    call 0x4000:CHAR_GFX
    xor bx, bx
    mov bl, al
    shl bx, 2
    mov ax, 0x9000
    mov es, ax
    mov ds, [es:bx + 0x3F70]
    mov si, [es:bx + 0x40B0]
    xor ax, ax
    mov al, dl
    shl ax, 2
    add ax, 16
    mov cx, 4
    call 0x4000:COPY_TILES
    mov ds, [es:bx + 0x3F70]
    mov si, [es:bx + 0x40B2]
    add si, 192
    xor ax, ax
    mov al, dl
    add ax, 4
    mov cx, 1
    mov di, 0xC400
    call 0x4000:COPY_PALETTES
    RESTORE_ALL
    ret

race_label_body:
    SAVE_ALL
    push cs
    pop ds
    xor ah, ah
    shl ax, 3
    add ax, 0xBD4A
    mov si, ax
    mov ax, 1
    call 0x4000:DRAW_TEXT
    RESTORE_ALL
    ret

race_row_body:
    SAVE_ALL
    call race_sprite_body
    call race_label_body
    mov ah, al
    add al, al
    add al, ah
    add al, al
    add bx, 0x0102
    mov cx, 6
.next:
    call FLAG_ICON
    inc al
    add bx, 2
    loop .next
    RESTORE_ALL
    ret

races_body:
    SAVE_ALL
    FILL 1, 2, 1, 28, 16, 0x01FF
    mov ax, 0x9000
    mov ds, ax
    mov si, 0x3068
    mov ax, 1
    mov bx, AT_CELL(9, 27)
    mov cx, 0x0202
    call 0x4000:DRAW_TILEMAP
    mov ax, 0x9000
    mov ds, ax
    mov si, 0x3078
    mov ax, 1
    mov bx, AT_CELL(9, 11)
    mov cx, 0x0202
    call 0x4000:DRAW_TILEMAP
    RESTORE_ALL
    xor ax, ax
    mov al, [ss:PAGE]
    mov bx, ax
    shl ax, 2
    add ax, bx
    mov bx, AT_CELL(2, 12)
    xor dx, dx
    mov cx, 5
.row:
    call race_row_body
    inc ax
    add bx, 0x0300
    inc dx
    loop .row
    ret

race_screen_body:
    SAVE_ALL
    xor ax, ax
    mov ds, ax
    SPRITES_OFF
    WINDOW 0, 1, 28, 18
    FILL 1, 0, 1, 28, 18, 0x01FF
    WINDOW 0, 1, 10, 18
    WINDOW 0, 11, 18, 18
    WINDOW 0, 11, 18, 2
    WINDOW 0, 1, 10, 3
    KEY_TEXT 65, 0, 1, 2
    KEY_TEXT 66, 1, 0, 14
    call races_body
    KEY_TEXT 67, 1, 15, 3
    KEY_TEXT 68, 1, 16, 3
    RESTORE_ALL
    ret

; AL type: the large picture from segment 0xE000.
large_graphic_body:
    SAVE_ALL
    mov bx, 0x9000
    mov ds, bx
    xor bx, bx
    mov bl, al
    add bx, bx
    mov ax, [bx + 0x7878]       ; AL picture entry b, AH palette variant v
    mov bx, 0xE000
    mov ds, bx
    mov es, bx
    mov dl, ah
    xor ah, ah
    mov bx, ax
    add bx, bx                  ; 2b
    mov di, bx
    add di, bx
    add di, bx                  ; 6b: the picture's record
    mov si, [di]
    mov cx, [bx + 0xD8]
    mov ax, 0x28
    push di
    call 0x4000:COPY_TILES
    pop di
    mov al, dl
    xor ah, ah
    shl ax, 5
    add ax, [di + 2]
    mov si, ax
    push di
    mov ax, 11
    mov cx, 1
    mov di, 0xC400
    call 0x4000:COPY_PALETTES
    push bx
    FILL 1, 3, 3, 6, 6, 0x01FF
    pop bx
    pop di
    mov cx, [bx + 0x120]
    mov bx, AT_CELL(3, 3)
    cmp cl, 6
    je .full
    mov bx, AT_CELL(3, 4)
.full:
    mov ax, 1
    mov si, [di + 4]
    mov dx, 0x1628
    call 0x4000:MASKED_MAP
    RESTORE_ALL
    ret

; The stats panel: name, hit points, stats, and the layout's last block.
%macro PANEL 1
    call TYPE_INDEX
    push ax
    mov di, TEMPLATE
    call template_body
    push bp
    mov bp, sp
    mov al, [bp + 2]
    pop bp
    add sp, 2
    call 0x4000:LOOKUP_NAME
%if %1
    mov ax, 0
    mov bx, AT_CELL(13, 2)
%else
    mov ax, 1
    mov bx, AT_CELL(9, 2)
%endif
    call 0x4000:DRAW_TEXT
%if %1
    KEY_TEXT_N 73, 0, AT_CELL(14, 3), 2
    mov dx, [ss:TEMPLATE + 6]
    DIGITS 0, AT_CELL(14, 8), 3
%else
    KEY_TEXT_N 84, 1, AT_CELL(10, 3), 2
    mov dx, [ss:TEMPLATE + 6]
    DIGITS 1, AT_CELL(10, 8), 3
%endif
%assign i 0
%rep 4
%if %1
%assign label AT_CELL(4 + 2 * i, 13)
    KEY_TEXT_N 74 + 2 * i, 1, label, 4
    KEY_TEXT_N 75 + 2 * i, 1, label + 0x0102, 1
    CAPPED_STAT i
    DIGITS 1, label + 0x0104, 2
%else
%assign label AT_CELL(11 + i, 3)
    KEY_TEXT_N 85 + i, 1, label, 4
    CAPPED_STAT i
    DIGITS 1, label + 5, 2
%endif
%assign i i + 1
%endrep
%if %1
    xor ax, ax
    mov ds, ax
    mov si, TEMPLATE + 15
    mov cx, 8
    mov ax, 1
    mov bx, AT_CELL(4, 20)
    call DRAW_ITEM_ROWS
%else
    KEY_TEXT 89, 1, 15, 3
    KEY_TEXT 90, 1, 16, 3
%endif
%endmacro

; DX := stat i of the template, at most 99.
%macro CAPPED_STAT 1
    xor dx, dx
    mov dl, [ss:TEMPLATE + 11 + (%1)]
    cmp dx, 99
    jbe %%kept
    mov dx, 99
%%kept:
%endmacro

panel_detail:
    PANEL 1
    ret

panel_preview:
    PANEL 0
    ret

%macro CLEAR_PREVIEW 0
    FILL 1, 3, 2, 8, 14, 0x01FF
    FILL 0, 3, 2, 8, 14, 0x1FD9
%endmacro

preview_body:
    SAVE_ALL
    call TYPE_INDEX
    call unlocked
    jnz .open
    add sp, 18                  ; the locked notice keeps only DS
    CLEAR_PREVIEW
    KEY_TEXT 82, 0, 10, 2
    KEY_TEXT 83, 1, 16, 3
    pop ds
    ret
.open:
    call walking_icon_body
    CLEAR_PREVIEW
    call TYPE_INDEX
    call large_graphic_body
    call panel_preview
    RESTORE_ALL
    ret

selected_preview_body:
    SAVE_ALL
    CLEAR_PREVIEW
    call TYPE_INDEX
    call large_graphic_body
    call panel_preview
    RESTORE_ALL
    ret

detail_body:
    SAVE_ALL
    xor ax, ax
    mov ds, ax
    SPRITES_OFF
    WINDOW 0, 1, 28, 18
    FILL 1, 0, 1, 28, 18, 0x01FF
    WINDOW 0, 1, 10, 18
    WINDOW 12, 1, 10, 4
    WINDOW 0, 11, 18, 18
    WINDOW 0, 11, 18, 2
    WINDOW 16, 1, 28, 2
    WINDOW 0, 1, 10, 3
    KEY_TEXT 69, 0, 1, 2
    KEY_TEXT 70, 1, 0, 14
    KEY_TEXT 71, 1, 14, 12
    xor ax, ax
    mov al, [ss:PAGE]
    mov bx, ax
    shl ax, 2
    add ax, bx
    add al, [ss:ROW]
    adc ah, 0
    mov bx, AT_CELL(0, 20)
    call race_label_body
    KEY_TEXT 72, 0, 3, 12
    call panel_detail
    call TYPE_INDEX
    call large_graphic_body
    RESTORE_ALL
    ret

description_body:
    push ss
    pop ds
    xor bx, bx
    mov bl, [SLOT]
    add bx, bx
    mov al, [bx + TEMPLATE + 15]
    cmp byte [bx + TEMPLATE + 16], 0xFF
    je .empty
    cmp al, 0xFC
    jb .item
.empty:
    mov al, 0xFF
.item:
    xor ah, ah
    mov si, ax
    shl si, 1
    add si, ax
    shl si, 3
    add si, ax
    add si, ax
    add si, ax                  ; 27 bytes per description
    add si, 0x53E0
    mov ax, 0x9000
    mov ds, ax
    xor ax, ax
    mov es, ax
    mov di, 0xD80F
    mov cx, 26
    call COPY_TERM
    push ss
    pop ds
    mov si, 0xD80F
    mov ax, 1
    mov bx, AT_CELL(16, 2)
    call 0x4000:DRAW_TEXT
    ret

; AL = type, DI = destination in SS: the 31-byte member record of the type, built as the
; creation screen's template builder does (the same body as creation_standins.asm): 0xFF fill,
; status 0, the type, the hit points twice, the equipment flags from the record's kind, the four
; stats and the listed items with their full uses (0xFF for ids 0xFC and above). DS := 0x6000,
; ES := 0x9000, CX := 0, DI past the last pair.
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

browser_body:
    xor ax, ax
    mov ds, ax
.show:
    call grid_cursor_body
    call preview_body
    call 0x4000:DMA_SPRITES
    call 0x4000:WAIT_VBLANK
    call 0x4000:DMA_PALETTES
.keys:
    call 0x4000:READ_KEYPAD
    mov ax, [ss:KEYS]
    mov dx, 0x0504
    mov si, COLUMN
    test ax, 0x08
    jz .not_b
    mov ax, 148
    call TRIGGER_SOUND
    ret
.not_b:
    test ax, 0x04
    jz .not_a
    call TYPE_INDEX
    call TEST_FLAG
    jz .present
    mov ax, 147
    call TRIGGER_SOUND
    call GROWTH_REVIEW
    call race_screen_body
    call CLASS_CURSOR
    jmp .show
.not_a:
    test ax, 0x50
    jz .not_rows
    call alternate_icon_body
    test ax, 0x10
    jz .row_down
    dec byte [ss:ROW]
    jns .moved
    mov byte [ss:ROW], 4
    dec byte [ss:PAGE]
    jns .redraw
    mov byte [ss:PAGE], 4
    jmp .redraw
.row_down:
    inc byte [ss:ROW]
    cmp byte [ss:ROW], 4
    jbe .moved
    mov byte [ss:ROW], 0
    jmp .page_up
.not_rows:
    test ax, 0xA0
    jz .not_columns
    call alternate_icon_body
    test ax, 0x80
    jz .column_right
    dec byte [ss:COLUMN]
    jns .moved
    mov byte [ss:COLUMN], 5
    jmp .moved
.column_right:
    inc byte [ss:COLUMN]
    cmp byte [ss:COLUMN], 5
    jbe .moved
    mov byte [ss:COLUMN], 0
    jmp .moved
.not_columns:
    test ax, 0xA00
    jz .present
    test ax, 0x800
    jz .page_up
    dec byte [ss:PAGE]
    jns .redraw
    mov byte [ss:PAGE], 4
    jmp .redraw
.page_up:
    inc byte [ss:PAGE]
    cmp byte [ss:PAGE], 4
    jbe .redraw
    mov byte [ss:PAGE], 0
.redraw:
    call races_body
.moved:
    call preview_body
    mov ax, 146
    call TRIGGER_SOUND
.present:
    call grid_cursor_body
    call 0x4000:DMA_SPRITES
    call 0x4000:DMA_PALETTES
    call 0x4000:WAIT_VBLANK
    jmp .keys

; The growth review: the slot cursor moved by menu_move's rule (up: CMP with 0, then 0 becomes
; the last row or DEC; down: INC, then CMP with the last row, above it 0).
%macro MENU_UP 1
    mov al, [ss:si]
    cmp al, 0
    jne %%less
    mov al, %1
    jmp %%store
%%less:
    dec al
%%store:
    mov [ss:si], al
%endmacro

%macro MENU_DOWN 1
    mov al, [ss:si]
    inc al
    cmp al, %1
    jbe %%store
    mov al, 0
%%store:
    mov [ss:si], al
%endmacro

review_body:
    xor ax, ax
    mov ds, ax
.show:
    call REVIEW_CURSOR
    call 0x5661
    call 0x591C
    call 0x4000:DMA_SPRITES
    call 0x4000:WAIT_VBLANK
    call 0x4000:DMA_PALETTES
.keys:
    call 0x4000:READ_KEYPAD
    mov ax, [ss:KEYS]
    mov dl, 7
    mov si, SLOT
    test ax, 0x08
    jz .not_b
    mov ax, 148
    call 0xD000:PLAY_SOUND
    call CLASS_CURSOR
    ret
.not_b:
    test ax, 0x04
    jnz .show
    test ax, 0x50
    jz .not_slots
    test ax, 0x10
    jz .slot_down
    MENU_UP 7
    jmp .slot_moved
.slot_down:
    MENU_DOWN 7
.slot_moved:
    call 0x591C
    mov ax, 146
    call 0xD000:PLAY_SOUND
    jmp .present
.not_slots:
    test ax, 0xA00
    jz .present
    mov dl, 5
    mov si, COLUMN
    test ax, 0x800
    jz .next_type
    MENU_UP 5
    call SELECT_PREVIOUS
    jmp .stepped
.next_type:
    MENU_DOWN 5
    call SELECT_NEXT
.stepped:
    mov ax, 146
    call 0xD000:PLAY_SOUND
    jmp .show
.present:
    call REVIEW_CURSOR
    call 0x4000:DMA_SPRITES
    call 0x4000:DMA_PALETTES
    call 0x4000:WAIT_VBLANK
    jmp .keys

    AT 0xDB00
; creation_type_index: AX = BX = page * 30 + row * 6 + column, DL = 6.
type_index_body:
    mov al, [ss:PAGE]
    mov dl, 30
    mul dl
    mov bx, ax
    mov al, [ss:ROW]
    mov dl, 6
    mul dl
    add bx, ax
    mov al, [ss:COLUMN]
    mov ah, 0
    add bx, ax
    mov ax, bx
    ret

; STEP_TYPE next: at most six passes; each tests the type under the cursor (its low byte: unlocked
; above 149, else by its event flag) and, while it is locked, moves the index byte at SS:SI one step within
; 0..DL, wrapping. Every register kept.
%macro STEP_TYPE 1
    push ax
    push cx
    push dx
    push bx
    mov cx, 6
%%pass:
    push dx
    call TYPE_INDEX
    pop dx
    cmp al, 149                 ; the test takes AL alone
    ja %%done
    push si
    mov si, ax
    and si, 7
    mov ah, [cs:0x5F51 + si]
    pop si
    mov bl, al
    mov bh, 0
    shr bx, 1
    shr bx, 1
    shr bx, 1
    test [ss:0xD0EC + bx], ah
    jnz %%done
%if %1
    inc byte [ss:si]
    cmp [ss:si], dl
    jbe %%moved
    mov byte [ss:si], 0
%else
    sub byte [ss:si], 1
    jnc %%moved
    mov [ss:si], dl
%endif
%%moved:
    loop %%pass
%%done:
    pop bx
    pop dx
    pop cx
    pop ax
    ret
%endmacro

select_next_body:               ; 0x3454A2
    STEP_TYPE 1
select_previous_body:           ; 0x3454CA
    STEP_TYPE 0

    AT 0xDF00
caller:                         ; 0x34DF00: a near call of the routine at 0:0x3002, then 1 at 0:0x3000
    call word [ss:0x3002]
    mov byte [ss:0x3000], 1
.stay:
    jmp .stay

    AT 0xE000
texts:                          ; 0x34E000: keys 65-90, two letters each
%assign k 65
%rep 26
    db 0x40 + k - 65, 0x60 + k - 65, 0xFF
    times 13 db 0xFF
%assign k k + 1
%endrep

    AT 0xFFFF
    inc ax

CART_BANK 0x36
    AT 0xD1FB
monster_pointers:               ; 0x36D1FB (Table 14): types 0-149, record (type mod 4)
%assign t 0
%rep 150
    dw record0 + 0x20 * (t % 4)
%assign t t + 1
%endrep
; The records list at most eight items: a longer list runs past the template on the cartridge,
; where the translation stops at eight.
    AT 0xE000
record0:                        ; kind bit 7: flags 0x43; two items, one of them 0xFD
    db 0x85, 0x00, 2
    dw 0x0123
    db 12, 34, 99, 150
    db 0, 0
    db 5, 0xFD
    AT 0xE020
record1:                        ; kind below 0x40: flags 0x83; hp 71, stats 17, 57, 8, 183; no items
    db 0x20, 0x00, 0
    dw 71
    db 17, 57, 8, 183
    db 0, 0
    AT 0xE040
record2:                        ; kind 0x50: flags 0x23; eight items, 0xFC among them
    db 0x50, 0x00, 8
    dw 999
    db 100, 98, 0, 255
    db 0, 0
    db 1, 2, 3, 0xFC, 40, 41, 0xFB, 7
    AT 0xE060
record3:                        ; kind 0x40: flags 0x23; three items, 0xFC the second
    db 0x40, 0x00, 3
    dw 7
    db 9, 8, 7, 6
    db 0, 0
    db 11, 0xFC, 0xFB

CART_BANK 0x39
    AT 0x3068
    dw 0x3001, 0x3002, 0x3003, 0x3004           ; the right mark
    AT 0x3078
    dw 0x3005, 0x3006, 0x3007, 0x3008           ; the left mark
    AT 0x3F70
segments:                       ; 0x393F70: four graphics entries, all in segment 0x9000
%rep 4
    dw 0x9000, 0
%endrep
    AT 0x40B0
offsets:                        ; 0x3940B0: tiles at 0x8000 + 0x100 g, palettes at 0x8800 + 0x100 g
%assign g 0
%rep 4
    dw 0x8000 + 0x100 * g, 0x8800 + 0x100 * g
%assign g g + 1
%endrep
    AT 0x41E0
item_pointers:                  ; 0x3941E0: item id's 8-byte record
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
    AT 0x53E0
descriptions:                   ; 0x3953E0: 27 bytes per item, the last the end byte
%assign i 0
%rep 256
    db i, 0x10 + (i & 0x3F)
    times 24 db 0x20 + (i & 0x1F)
    db 0xFF
%assign i i + 1
%endrep
    AT 0x76E8
table5:                         ; 0x3976E8: type t's graphics entry t mod 4, variant t mod 3
%assign t 0
%rep 200
    db t % 4, t % 3
%assign t t + 1
%endrep
    AT 0x7878
table6:                         ; 0x397878: type t's large picture t mod 3, variant t mod 2
%assign t 0
%rep 200
    db t % 3, t % 2
%assign t t + 1
%endrep
    AT 0x8000
graphics:                       ; 0x398000: tiles and palettes counting up
%assign i 0
%rep 0x800
    dw 0x1000 + i
%assign i i + 1
%endrep

CART_BANK 0x3E
pictures:                       ; 0x3E0000: {tiles, palettes, map} by picture entry
    dw 0x0200, 0x0600, 0x0800
    dw 0x0300, 0x0640, 0x0880
    dw 0x0400, 0x0680, 0x0900
    AT 0xD8
    dw 6, 4, 2                  ; tile counts
    AT 0x120
    dw 0x0606, 0x0605, 0x0404   ; map sizes: 6 x 6, 5 wide, 4 x 4
    AT 0x200
%assign i 0
%rep 0x600
    dw 0x2000 + 3 * i
%assign i i + 1
%endrep

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
