; A picture changed line by line, for the display's golden test (port 0x60 = 0xA0: colour,
; 2 bits a pixel, packed). Each line is drawn with the ports as they stand at its end:
;   - the HBlank timer fires every line and its handler moves screen 1 one pixel to the right,
;     so the stripes of screen 1 lean; the VBlank handler puts the scroll back to 0
;   - the line-compare interrupt at line 72 changes the backdrop colour, the VBlank handler
;     changes it back
;   - screen 2 (palette 5: colour 0 clear) shows inside its window x 80-143, y 40-103
;   - the sprite table is copied from ROM by general DMA; palettes 8 (colour 0 drawn) and 12
%include "cart.inc"
CART_BEGIN 0x10000

TILES   equ 0x2000
MAP1    equ 0x0800
MAP2    equ 0x1000
SPRITES equ 0x0E00
PALETTES equ 0xFE00
IRQ_BASE equ 0x20

%macro VECTOR 2                 ; cause, handler
    mov word [es:(IRQ_BASE + %1) * 4], %2
    mov word [es:(IRQ_BASE + %1) * 4 + 2], cs
%endmacro

start:
    CART_SETUP_ROM_DATA 0x0800
    mov al, 0xA0
    out 0x60, al

    mov si, palettes
    mov di, PALETTES
    mov cx, (palettes_end - palettes) / 2
    rep movsw
    mov si, palettes            ; the same colours again for palettes 8-15
    mov di, PALETTES + 8 * 32
    mov cx, (palettes_end - palettes) / 2
    rep movsw

    mov si, tiles
    mov di, TILES
    mov cx, (tiles_end - tiles) / 2
    rep movsw

    ; Screen 1: tile 1 (stripes) everywhere; even rows palette 0, odd rows palette 4 (colour 0
    ; clear: the backdrop shows through).
    mov di, MAP1
    xor bx, bx
.row1:
    mov ax, bx
    and ax, 1
    shl ax, 11
    or ax, 1
    mov cx, 32
    rep stosw
    inc bx
    cmp bx, 32
    jb .row1
    ; Screen 2: tile 2 (rings), palette 5.
    mov di, MAP2
    mov cx, 32 * 32
    mov ax, 2 | (5 << 9)
    rep stosw

    ; Sprite table by general DMA from this bank (linear 0xF0000 + offset).
    mov ax, sprite_table
    out 0x40, al
    mov al, ah
    out 0x41, al
    mov al, 0x0F
    out 0x42, al
    mov ax, SPRITES
    out 0x44, al
    mov al, ah
    out 0x45, al
    mov ax, sprite_table_end - sprite_table
    out 0x46, al
    mov al, ah
    out 0x47, al
    mov al, 0x80
    out 0x48, al

    VECTOR 4, line_irq
    VECTOR 6, vblank_irq
    VECTOR 7, hblank_irq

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
    mov al, 0xFF
    out 0xB6, al
    mov al, 0xD0                ; causes 4, 6, 7
    out 0xB2, al
    mov al, 0x27                ; screens 1 and 2, sprites, screen-2 window inside
    out 0x00, al
    sti
.halt:
    hlt
    jmp .halt

hblank_irq:
    push ax
    in al, 0x10
    inc al
    out 0x10, al
    mov al, 0x80
    out 0xB6, al
    pop ax
    iret

line_irq:
    push ax
    mov al, 0x13                ; palette 1, colour 3
    out 0x01, al
    mov al, 0x10
    out 0xB6, al
    pop ax
    iret

vblank_irq:
    push ax
    xor al, al
    out 0x10, al
    mov al, 0x02                ; palette 0, colour 2
    out 0x01, al
    mov al, 0x40
    out 0xB6, al
    pop ax
    iret

port_values:
    db 0x01, 0x02
    db 0x03, 72                 ; line compare
    db 0x04, SPRITES >> 9
    db 0x05, 0
    db 0x06, (sprite_table_end - sprite_table) / 4
    db 0x07, 0x21
    db 0x08, 80,  0x09, 40,  0x0A, 143, 0x0B, 103
    db 0x11, 0,   0x12, 4,   0x13, 4
    db 0xA4, 1,   0xA5, 0    ; HBlank timer: every line, repeating
    db 0xA2, 0x03
    db 0xB0, IRQ_BASE
    db 0xFF, 0xFF

    align 2, db 0               ; general DMA moves words from even addresses
sprite_table:
    db 3, 0x00, 16, 16          ; palette 8: colour 0 drawn
    db 3, 0x08, 16, 28          ; palette 12: colour 0 clear
    db 3, 0x40, 60, 100         ; over screen 2's window area, under screen 2
    db 3, 0x20, 64, 120         ; over screen 2
    db 3, 0xC8, 130, 200
    db 3, 0x08, 252, 60         ; wraps to lines 0-3
sprite_table_end:

; Four palettes of four colours (0x0RGB words).
palettes:
    dw 0x000, 0x0F0, 0x00F, 0xF00
    times 12 dw 0
    dw 0x222, 0x4A4, 0x44A, 0xA44
    times 12 dw 0
    dw 0x888, 0xFF0, 0x0FF, 0xF0F
    times 12 dw 0
    dw 0x111, 0x777, 0xBBB, 0xFFF
    times 12 dw 0
    times 16 dw 0x0A5               ; palette 4
    dw 0x000, 0xF80, 0x8F0, 0x08F   ; palette 5
    times 12 dw 0
palettes_end:

; Tiles, 2 bits a pixel packed (leftmost pixel in bits 6-7).
tiles:
    times 8 db 0x00, 0x00       ; 0: colour 0
    times 8 db 0x1B, 0x1B       ; 1: stripes 0, 1, 2, 3
    db 0x00, 0x00, 0x05, 0x50, 0x14, 0x14, 0x52, 0x85  ; 2: rings
    db 0x52, 0x85, 0x14, 0x14, 0x05, 0x50, 0x00, 0x00
    db 0x3F, 0xFC, 0xD5, 0x57, 0xDA, 0xA7, 0xDA, 0xA7  ; 3: box
    db 0xDA, 0xA7, 0xDA, 0xA7, 0xD5, 0x57, 0x3F, 0xFC
tiles_end:

CART_END start
