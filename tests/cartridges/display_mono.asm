; A still monochrome picture for the display's golden test (port 0x60 = 0: 2 bits a pixel,
; planar, shades through ports 0x1C-0x1F and palettes in ports 0x20-0x3F):
;   screen 1  a checkerboard of two tiles, scrolled by (3, 5)
;   screen 2  a framed box with holes (palette 4: colour 0 clear) at x 40-183, y 32-111, seen
;             through the screen-2 window x 40-175, y 40-111
;   sprites   balls and arrows (every flip), one under the box, one over it, a pair that
;             overlaps, sprites that wrap at the bottom and the right, and sprites on both
;             sides of the sprite window (the left half of the screen, x 0-111)
; The picture is drawn once with the display off; then the CPU halts for good.
%include "cart.inc"
CART_BEGIN 0x10000

TILES   equ 0x2000
MAP1    equ 0x0800              ; port 0x07 low nibble 1
MAP2    equ 0x1000              ; port 0x07 high nibble 2
SPRITES equ 0x0E00              ; port 0x04 = 7

start:
    CART_SETUP_ROM_DATA 0x0800
    out 0x60, al                ; monochrome

    mov si, tiles
    mov di, TILES
    mov cx, (tiles_end - tiles) / 2
    rep movsw

    ; Screen 1: tiles 1 and 2 alternate like a checkerboard, palette 1.
    mov di, MAP1
    xor bx, bx
.row1:
    xor dx, dx
.col1:
    mov ax, dx
    xor ax, bx
    and ax, 1
    inc ax
    or ax, 1 << 9
    stosw
    inc dx
    cmp dx, 32
    jb .col1
    inc bx
    cmp bx, 32
    jb .row1

    ; Screen 2: tile 0 (clear) everywhere, then a box of rows 4-13, columns 5-22: frame tile 3,
    ; inside tile 4, palette 4; its right column mirrored.
    mov di, MAP2
    mov cx, 32 * 32
    xor ax, ax
    rep stosw
    mov bx, 4
.row2:
    mov dx, 5
.col2:
    mov ax, 4
    cmp bx, 4
    je .frame
    cmp bx, 13
    je .frame
    cmp dx, 5
    je .frame
    cmp dx, 22
    jne .put
    mov ax, 3 | 0x4000          ; the right edge, mirrored
    jmp .put
.frame:
    mov ax, 3
.put:
    or ax, 4 << 9
    mov di, bx
    shl di, 5
    add di, dx
    shl di, 1
    mov [es:MAP2 + di], ax
    inc dx
    cmp dx, 23
    jb .col2
    inc bx
    cmp bx, 14
    jb .row2

    mov si, sprite_table
    mov di, SPRITES
    mov cx, (sprite_table_end - sprite_table) / 2
    rep movsw

    mov si, port_values
    xor dx, dx
.ports:
    lodsw                       ; al = port, ah = value
    cmp al, 0xFF
    je .ports_done
    mov dl, al
    mov al, ah
    out dx, al
    jmp .ports
.ports_done:
    mov al, 0x2F                ; screens 1 and 2, sprites, sprite window, screen-2 window inside
    out 0x00, al
.halt:
    hlt
    jmp .halt

; Port settings: pairs of (port, value), ended by port 0xFF.
port_values:
    db 0x01, 0x05               ; backdrop: shade 5
    db 0x04, SPRITES >> 9
    db 0x05, 0
    db 0x06, (sprite_table_end - sprite_table) / 4
    db 0x07, 0x21
    db 0x08, 40,  0x09, 40,  0x0A, 175, 0x0B, 111   ; screen-2 window: cuts the box's top
                                                    ; and right edges
    db 0x0C, 0,   0x0D, 0,   0x0E, 111, 0x0F, 143   ; sprite window: the left half
    db 0x10, 3,   0x11, 5
    db 0x1C, 0x30, 0x1D, 0x96, 0x1E, 0xCB, 0x1F, 0xFE  ; shades 0-7
    db 0x22, 0x20, 0x23, 0x75   ; palette 1: shades 0, 2, 5, 7
    db 0x28, 0x60, 0x29, 0x13   ; palette 4: (clear), 6, 3, 1
    db 0x30, 0x17, 0x31, 0x04   ; palette 8: 7, 1, 4, 0 (colour 0 drawn)
    db 0x38, 0x30, 0x39, 0x75   ; palette 12: (clear), 3, 5, 7
    db 0xFF, 0xFF

; Sprites: tile, attributes (bits 1-3 palette - 8, 4 outside the window, 5 above screen 2,
; 6 and 7 flips), y, x.
sprite_table:
    db 6, 0x00, 20, 20          ; ball, palette 8
    db 6, 0x08, 20, 32          ; ball, palette 12
    db 7, 0x00, 116, 50         ; arrow and its three flips
    db 7, 0x40, 116, 60
    db 7, 0x80, 116, 70
    db 7, 0xC0, 116, 80
    db 6, 0x08, 60, 52          ; under the box: shows through its holes
    db 6, 0x28, 100, 60         ; over the box
    db 6, 0x00, 120, 10         ; the lower index wins the overlap
    db 7, 0x08, 124, 14
    db 6, 0x00, 252, 30         ; wraps from the bottom to lines 0-3
    db 7, 0x00, 80, 252         ; wraps from the right to x 0-3
    db 6, 0x00, 128, 106        ; inside-only: cut at x 111
    db 6, 0x10, 128, 106        ; outside-only: the rest of the same place
    db 7, 0x10, 136, 40         ; outside-only, inside the window: hidden
sprite_table_end:

; Tiles, 2 bits a pixel: each row is plane 0, then plane 1 (leftmost pixel in bit 7).
tiles:
    times 16 db 0               ; 0: clear
    times 8 db 0xFF, 0x00       ; 1: colour 1
    db 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x18, 0xFF   ; 2: colour 2 with a colour-3 dot
    db 0x18, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF
    db 0xFF, 0xFF               ; 3: frame: colour 3 edges, colour 1 inside
    times 6 db 0xFF, 0x81
    db 0xFF, 0xFF
    times 4 db 0x00, 0xCF, 0xFF, 0x00  ; 4: colour 2 rows with a hole, colour 1 rows
    times 16 db 0x55            ; 5: unused
    db 0x3C, 0x3C, 0x7E, 0x42, 0xFF, 0x81, 0xE7, 0xFF   ; 6: ball
    db 0xE7, 0xFF, 0xFF, 0x81, 0x7E, 0x42, 0x3C, 0x3C
    db 0x80, 0x00, 0xC0, 0x40, 0xE0, 0x20, 0xF0, 0x10   ; 7: arrow
    db 0xF8, 0xF8, 0xFC, 0x00, 0xFE, 0x02, 0xFF, 0xFF
tiles_end:

CART_END start
