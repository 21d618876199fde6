; The code bank of the Game Boy art fixture: the tests copy this image's last 64 KiB into a
; 4 MiB cartridge that holds a Game Boy image at 0x320000.
;
; Boot: colour mode with 2-bit tiles, screen 1 filled with tile 1 (pixel values 0,1,2,3 across
; every row) in palette 1 of greys, screen 2 filled with a blank tile in palette 4 (value 0 shows
; through), sprites in palette 12; then it halts for good, or spins when the byte `busy` is not 0
; (a game loop that never waits, for the benchmark). Screen 1 scrolls left by the byte
; `scroll1`, which moves the picture's pattern against its edges, and palette 1 takes its four
; colours from `colours1`.
;
; Effect player at F000:8B1E, called near with AX = effect number e. Its behaviour comes from the
; 4-byte record at `params` + 4e: horizontal scroll of screen 2, vertical scroll, flags, frames.
;   flags bit 0  recolour palette 0 to black, black, white, light grey
;   flags bit 1  sprite palette colour 1 becomes red (not a Game Boy grey)
;   flags bit 2  palette 0 colour 2 becomes red
;   flags bit 3  the vertical scroll is the action number in RAM 0xF0B2 instead
;   flags bit 4  screen 2 shows only through a window at x = 34-35
; It then shows sprite 0 (tile 2 at x 40, y 10) and waits `frames` frames (0xFF: halts for good) before
; returning.
%include "cart.inc"
CART_BEGIN 0x10000

%define MAP1 0x1000
%define MAP2 0x1800
%define SPRITES 0x0E00

start:
    CART_SETUP 0x0C00
    xor al, al
    out 0x00, al
    mov al, 0x80                ; colour, 2-bit tiles
    out 0x60, al
    mov al, (MAP2 / 0x800) << 4 | (MAP1 / 0x800)
    out 0x07, al
    mov al, SPRITES >> 9
    out 0x04, al
    xor al, al
    out 0x05, al
    out 0x06, al
    out 0xB2, al                ; no interrupts
    mov al, [cs:scroll1]
    out 0x10, al
    ; Tile 1 (screen 1) and tile 2 (the sprite).
    mov di, 0x2010
    mov ax, 0x3355
    mov cx, 8
    rep stosw
    mov ax, 0x330F
    mov cx, 8
    rep stosw
    mov di, MAP1
    mov ax, 0x0201              ; tile 1, palette 1
    mov cx, 1024
    rep stosw
    mov di, MAP2
    mov ax, 0x0800              ; tile 0, palette 4
    mov cx, 1024
    rep stosw
    ; Palettes 0, 1 and 4 greys; sprite palette 12: -, white, dark grey, black.
    mov si, greys
    mov di, 0xFE00
    call copy_palette
    mov si, colours1
    mov di, 0xFE20
    call copy_palette
    mov si, greys
    mov di, 0xFE80
    call copy_palette
    mov si, sprite_greys
    mov di, 0xFF80
    call copy_palette
    mov al, 0x07                ; screens 1 and 2, sprites
    out 0x00, al
    cmp byte [cs:busy], 0
    jne .spin
.halt:
    hlt
    jmp .halt
.spin:
    inc word [0x0100]
    jmp .spin

; Copies 4 words from CS:SI to ES:DI.
copy_palette:
    mov cx, 4
.next:
    mov ax, [cs:si]
    mov [es:di], ax
    add si, 2
    add di, 2
    loop .next
    ret

; Waits until the next frame's line 145 (the line after the start of vertical blank).
wait_frame:
.before:
    in al, 0x02
    cmp al, 144
    jne .before
.during:
    in al, 0x02
    cmp al, 144
    je .during
    ret

greys:        dw 0x0FFF, 0x0AAA, 0x0555, 0x0000
sprite_greys: dw 0x0000, 0x0FFF, 0x0555, 0x0000
recoloured:   dw 0x0000, 0x0000, 0x0FFF, 0x0AAA

    times 0x8B1E - ($ - $$) db 0x90
effect:
    mov bx, ax
    and bx, 0xFF
    shl bx, 2
    mov al, [cs:params + bx]
    out 0x12, al
    mov al, [cs:params + bx + 1]
    test byte [cs:params + bx + 2], 8
    jz .scroll_y
    mov al, [0xF0B2]
.scroll_y:
    out 0x13, al
    test byte [cs:params + bx + 2], 1
    jz .no_recolour
    push bx
    mov si, recoloured
    mov di, 0xFE00
    call copy_palette
    pop bx
.no_recolour:
    test byte [cs:params + bx + 2], 2
    jz .sprite_grey
    mov word [0xFF82], 0x0F00
.sprite_grey:
    test byte [cs:params + bx + 2], 4
    jz .background_grey
    mov word [0xFE04], 0x0F00
.background_grey:
    test byte [cs:params + bx + 2], 16
    jz .no_window
    mov al, 34
    out 0x08, al
    mov al, 35
    out 0x0A, al
    xor al, al
    out 0x09, al
    mov al, 143
    out 0x0B, al
    mov al, 0x27                ; window on, drawn inside
    out 0x00, al
.no_window:
    mov word [SPRITES], 0x2802  ; tile 2, palette 12, above screen 2
    mov byte [SPRITES + 2], 10
    mov byte [SPRITES + 3], 40
    mov al, 1
    out 0x06, al
    mov cl, [cs:params + bx + 3]
    cmp cl, 0xFF
    je .forever
.wait:
    test cl, cl
    jz .done
    call wait_frame
    dec cl
    jmp .wait
.done:
    ret
.forever:
    cli                         ; waits with nothing to wake it
    hlt
    jmp .forever

    times 0x9000 - ($ - $$) db 0xFF
params:
    times 1024 db 0
busy:
    db 0
scroll1:
    db 0
colours1:
    dw 0x0FFF, 0x0AAA, 0x0555, 0x0000

CART_END start
