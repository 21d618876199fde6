; A still colour picture for the display's golden test (port 0x60 = 0xE0: 4 bits a pixel,
; packed; colour 0 is clear everywhere; palettes in RAM at 0xFE00):
;   backdrop  palette 3, colour 10
;   screen 1  gradient and stripe tiles, palettes 0-7, every flip, scrolled by (12, 250)
;   screen 2  a frame of tiles (palette 9) over rows 6-11 and a tile of the second bank
;             (tile 600) in row 10, hidden inside the screen-2 window x 60-120, y 50-90 (the
;             window draws outside)
;   sprites   the table starts at entry 2 (port 0x05); 40 balls on lines 120-127 (only the first
;             32 in table order show), sprites under and over screen 2
; The picture is drawn once; then the CPU halts for good.
%include "cart.inc"
CART_BEGIN 0x10000

TILES   equ 0x4000
MAP1    equ 0x0800
MAP2    equ 0x1000
SPRITES equ 0x0E00
FIRST_SPRITE equ 2
PALETTES equ 0xFE00

start:
    CART_SETUP_ROM_DATA 0x0800
    mov al, 0xE0                ; colour, 4 bits packed: RAM above 0x3FFF appears
    out 0x60, al

    ; Palette p, colour c: red c, green p, blue (c + p) & 15.
    mov di, PALETTES
    xor bx, bx                  ; bl = palette, bh = colour
.palette:
    mov al, bh
    add al, bl
    and al, 15
    mov ah, bl
    shl ah, 4
    or al, ah                   ; green << 4 | blue
    mov ah, bh                  ; red
    stosw
    inc bh
    cmp bh, 16
    jb .palette
    xor bh, bh
    inc bl
    cmp bl, 16
    jb .palette

    ; Tile 1: pixel (x, y) = (x + y) & 15. Tile 2: stripes ((x - y) & 3) * 4 + 3.
    mov di, TILES + 32
    xor bx, bx                  ; bl = y
.tile1_row:
    xor cx, cx                  ; cl = x (even)
.tile1_pair:
    mov al, cl
    add al, bl
    and al, 15
    shl al, 4
    mov ah, cl
    inc ah
    add ah, bl
    and ah, 15
    or al, ah
    stosb
    add cl, 2
    cmp cl, 8
    jb .tile1_pair
    inc bl
    cmp bl, 8
    jb .tile1_row
    xor bx, bx
.tile2_row:
    xor cx, cx
.tile2_pair:
    mov al, cl
    sub al, bl
    and al, 3
    shl al, 2
    add al, 3
    shl al, 4
    mov ah, cl
    inc ah
    sub ah, bl
    and ah, 3
    shl ah, 2
    add ah, 3
    or al, ah
    stosb
    add cl, 2
    cmp cl, 8
    jb .tile2_pair
    inc bl
    cmp bl, 8
    jb .tile2_row

    mov si, tiles
    mov di, TILES + 3 * 32
    mov cx, (tiles_end - tiles) / 2
    rep movsw
    mov di, TILES + 600 * 32    ; tile 600 (bank 1, tile 88): solid colour 12
    mov cx, 16
    mov ax, 0xCCCC
    rep stosw

    ; Screen 1: cell (c, r) = tile 1 + ((c + r) & 1), palette (r >> 2) & 7, flips from c & 3.
    mov di, MAP1
    xor bx, bx
.row1:
    xor dx, dx
.col1:
    mov ax, dx
    add ax, bx
    and ax, 1
    inc ax
    mov cx, bx
    shr cx, 2
    and cx, 7
    shl cx, 9
    or ax, cx
    mov cx, dx
    and cx, 3
    shl cx, 14
    or ax, cx
    stosw
    inc dx
    cmp dx, 32
    jb .col1
    inc bx
    cmp bx, 32
    jb .row1

    ; Screen 2: clear, a frame (tile 3, palette 9) over rows 6-11 and columns 4-23, and tile 600
    ; (palette 10) at row 10, columns 8-12.
    mov di, MAP2
    mov cx, 32 * 32
    xor ax, ax
    rep stosw
    mov bx, 6
.row2:
    mov dx, 4
.col2:
    mov di, bx
    shl di, 5
    add di, dx
    shl di, 1
    mov word [es:MAP2 + di], 3 | (9 << 9)
    inc dx
    cmp dx, 24
    jb .col2
    inc bx
    cmp bx, 12
    jb .row2
    mov di, MAP2 + (10 * 32 + 8) * 2
    mov cx, 5
    mov ax, (600 - 512) | 0x2000 | (10 << 9)
    rep stosw

    ; Sprites from entry FIRST_SPRITE: the fixed ones, then 40 balls on line 120, 5 pixels apart,
    ; palettes 8-15 in turn.
    mov si, sprite_table
    mov di, SPRITES + FIRST_SPRITE * 4
    mov cx, (sprite_table_end - sprite_table) / 2
    rep movsw
    xor bx, bx
.ball:
    mov al, 4                   ; tile 4 (ball)
    stosb
    mov al, bl
    and al, 7
    shl al, 1                   ; palette 8 + (i & 7)
    stosb
    mov al, 120
    stosb
    mov al, bl
    mov ah, 5
    mul ah
    stosb
    inc bx
    cmp bx, 40
    jb .ball

    mov si, port_values
    xor dx, dx
.ports:
    lodsw
    cmp al, 0xFF
    je .ports_done
    mov dl, al
    mov al, ah
    out dx, al
    jmp .ports
.ports_done:
    mov al, 0x37                ; screens 1 and 2, sprites, screen-2 window drawing outside
    out 0x00, al
.halt:
    hlt
    jmp .halt

FIXED_SPRITES equ (sprite_table_end - sprite_table) / 4

port_values:
    db 0x01, 0x3A
    db 0x04, SPRITES >> 9
    db 0x05, FIRST_SPRITE
    db 0x06, FIXED_SPRITES + 40
    db 0x07, 0x21
    db 0x08, 60,  0x09, 50,  0x0A, 120, 0x0B, 90
    db 0x10, 12,  0x11, 250
    db 0x12, 0,   0x13, 0
    db 0xFF, 0xFF

sprite_table:
    db 5, 0x02, 50, 40          ; arrow, palette 9: under the frame
    db 5, 0x24, 52, 48          ; arrow, palette 10: over the frame
    db 5, 0xC6, 70, 64          ; both flips, palette 11, in the window's hole
    db 4, 0x08, 60, 180
    db 4, 0x0A, 62, 184         ; overlapped by the sprite before it
sprite_table_end:

; Tiles from 3, 4 bits a pixel packed (left pixel in the high nibble).
tiles:
    db 0xFF, 0xFF, 0xFF, 0xFF   ; 3: a frame of colour 15 around a clear middle
    times 6 db 0xF0, 0x00, 0x00, 0x0F
    db 0xFF, 0xFF, 0xFF, 0xFF
    db 0x00, 0x12, 0x21, 0x00   ; 4: ball
    db 0x01, 0x23, 0x32, 0x10
    db 0x12, 0x34, 0x43, 0x21
    db 0x23, 0x45, 0x54, 0x32
    db 0x23, 0x45, 0x54, 0x32
    db 0x12, 0x34, 0x43, 0x21
    db 0x01, 0x23, 0x32, 0x10
    db 0x00, 0x12, 0x21, 0x00
    db 0xE0, 0x00, 0x00, 0x00   ; 5: arrow
    db 0xEE, 0x00, 0x00, 0x00
    db 0xEE, 0xE0, 0x00, 0x00
    db 0xEE, 0xEE, 0x00, 0x00
    db 0xEE, 0xEE, 0xE0, 0x00
    db 0xEE, 0xEE, 0xEE, 0x00
    db 0xE7, 0x77, 0x77, 0xE0
    db 0xEE, 0xEE, 0xEE, 0xEE
tiles_end:

CART_END start
