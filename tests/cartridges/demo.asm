; The program's own demo: two scrolled screens (a checkered backdrop on screen 1, a grid on
; screen 2 drawn over it), four ball sprites above them, and a tone on each of the four sound
; channels. It reacts to the buttons:
;   X pad   moves the white ball          A      raises channel 1's pitch while held
;   Y pad   scrolls screen 2 up and down  B      hides screen 2 while held
;   Start   swaps screen 1's dark colour while held
; It sleeps in HLT between frames and does its work at the start of vertical blank.
%include "cart.inc"
CART_BEGIN 0x10000

; RAM layout (all below 0x4000; the palettes live at 0xFE00 in colour mode).
VARS      equ 0x0100
KEYS_X    equ VARS + 0          ; X1-X4 in bits 0-3
KEYS_Y    equ VARS + 1          ; Y1-Y4 in bits 0-3
KEYS_B    equ VARS + 2          ; bit 1 Start, bit 2 A, bit 3 B
PLAYER_X  equ VARS + 3
PLAYER_Y  equ VARS + 4
SCROLL2_Y equ VARS + 5
FRAME     equ VARS + 6          ; word
BALLS     equ VARS + 0x10       ; 3 balls of x, y, dx, dy
STACK_TOP equ 0x0B00
WAVES     equ 0x0C00            ; four 16-byte wave tables: port 0x8F = 0x30
SPRITES   equ 0x0E00            ; sprite table: port 0x04 = 7
MAP1      equ 0x1000            ; screen 1 map: port 0x07 low nibble 2
MAP2      equ 0x1800            ; screen 2 map: port 0x07 high nibble 3
TILES     equ 0x2000            ; 2 bits per pixel, planar
PALETTES  equ 0xFE00
VBLANK_VECTOR equ (0x08 + 6) * 4  ; vector base 0x08, cause 6

TILE_CHECK equ 1
TILE_BOX   equ 2
TILE_BALL  equ 3

start:
    cli
    xor ax, ax
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov sp, STACK_TOP
    cld
    mov al, 0x80                ; colour mode, 2 bits per pixel, planar tiles
    out 0x60, al

    xor di, di                  ; clear RAM 0x0000-0x3FFF
    mov cx, 0x2000
    rep stosw

    push cs                     ; copy the tables out of the ROM
    pop ds
    mov si, tile_data
    mov di, TILES
    mov cx, tile_data_end - tile_data
    rep movsb
    mov si, palette_data
    mov di, PALETTES
    mov cx, palette_data_end - palette_data
    rep movsb
    mov si, wave_data
    mov di, WAVES
    mov cx, 64
    rep movsb
    mov si, ball_data
    mov di, BALLS
    mov cx, 12
    rep movsb
    xor ax, ax
    mov ds, ax

    call build_maps
    mov byte [PLAYER_X], 104
    mov byte [PLAYER_Y], 68

    mov al, 0x32                ; map bases: screen 1 at 0x1000, screen 2 at 0x1800
    out 0x07, al
    mov al, 7                   ; sprite table at 0x0E00, four sprites from the first
    out 0x04, al
    xor al, al
    out 0x05, al
    out 0x01, al                ; backdrop: palette 0 colour 0
    mov al, 4
    out 0x06, al
    mov al, 0x07                ; screen 1, screen 2 and sprites on
    out 0x00, al

    mov al, 0x30                ; sound: wave tables at 0x0C00, a tone on every channel
    out 0x8F, al
    mov ax, 1830                ; 440 Hz
    call set_freq1
    mov ax, 1903                ; 660 Hz
    out 0x82, al
    mov al, ah
    out 0x83, al
    mov ax, 1757                ; 330 Hz
    out 0x84, al
    mov al, ah
    out 0x85, al
    mov ax, 1612                ; 220 Hz
    out 0x86, al
    mov al, ah
    out 0x87, al
    mov al, 0x33
    out 0x88, al
    out 0x89, al
    out 0x8A, al
    mov al, 0x22
    out 0x8B, al
    mov al, 0x0F
    out 0x90, al
    out 0x91, al

    mov word [VBLANK_VECTOR], vblank
    mov [VBLANK_VECTOR + 2], cs
    mov al, 0x08
    out 0xB0, al
    mov al, 0x40                ; vertical blank interrupt
    out 0xB2, al
    sti

main_loop:
    hlt                         ; wait for vertical blank
    call read_keys
    call move_player
    call move_balls
    call update_screens
    call update_sprites
    call update_sound
    inc word [FRAME]
    jmp main_loop

vblank:
    push ax
    mov al, 0x40
    out 0xB6, al
    pop ax
    iret

; Reads the three key groups of port 0xB5 into KEYS_X, KEYS_Y and KEYS_B.
read_keys:
    mov al, 0x20
    out 0xB5, al
    in al, 0xB5
    and al, 0x0F
    mov [KEYS_X], al
    mov al, 0x10
    out 0xB5, al
    in al, 0xB5
    and al, 0x0F
    mov [KEYS_Y], al
    mov al, 0x40
    out 0xB5, al
    in al, 0xB5
    and al, 0x0F
    mov [KEYS_B], al
    ret

; X1 up, X2 right, X3 down, X4 left: two pixels a frame.
move_player:
    mov al, [KEYS_X]
    test al, 1
    jz .not_up
    sub byte [PLAYER_Y], 2
.not_up:
    test al, 2
    jz .not_right
    add byte [PLAYER_X], 2
.not_right:
    test al, 4
    jz .not_down
    add byte [PLAYER_Y], 2
.not_down:
    test al, 8
    jz .not_left
    sub byte [PLAYER_X], 2
.not_left:
    ret

; Each ball moves by its speed and bounces off the picture's edges.
move_balls:
    mov si, BALLS
    mov cx, 3
.next:
    mov al, [si]
    add al, [si + 2]
    cmp al, 216
    jb .x_ok
    neg byte [si + 2]
    mov al, [si]
.x_ok:
    mov [si], al
    mov al, [si + 1]
    add al, [si + 3]
    cmp al, 136
    jb .y_ok
    neg byte [si + 3]
    mov al, [si + 1]
.y_ok:
    mov [si + 1], al
    add si, 4
    loop .next
    ret

; Screen 1 drifts diagonally, screen 2 sideways; Y1/Y3 move screen 2 up and down, B hides it,
; Start swaps screen 1's dark colour.
update_screens:
    mov ax, [FRAME]
    out 0x10, al
    shr ax, 1
    out 0x11, al
    mov ax, [FRAME]
    shl ax, 1
    neg ax
    out 0x12, al
    mov al, [KEYS_Y]
    test al, 1
    jz .not_up
    inc byte [SCROLL2_Y]
.not_up:
    test al, 4
    jz .not_down
    dec byte [SCROLL2_Y]
.not_down:
    mov al, [SCROLL2_Y]
    out 0x13, al
    mov bl, [KEYS_B]
    mov al, 0x07
    test bl, 8
    jz .shown
    mov al, 0x05
.shown:
    out 0x00, al
    mov ax, 0x0013
    test bl, 2
    jz .plain
    mov ax, 0x0510
.plain:
    mov [PALETTES], ax
    ret

update_sprites:
    mov di, SPRITES
    mov al, TILE_BALL
    mov ah, 0x28                ; palette 12, above screen 2
    stosw
    mov al, [PLAYER_Y]
    mov ah, [PLAYER_X]
    stosw
    mov si, BALLS
    mov cx, 3
.next:
    mov al, TILE_BALL
    mov ah, 0x2A                ; palette 13, above screen 2
    stosw
    mov al, [si + 1]
    mov ah, [si]
    stosw
    add si, 4
    loop .next
    ret

; A raises channel 1 while held; channel 3 steps through an arpeggio every 16 frames.
update_sound:
    mov ax, 1830
    test byte [KEYS_B], 4
    jz .plain
    mov ax, 1910
.plain:
    call set_freq1
    mov bx, [FRAME]
    shr bx, 1
    shr bx, 1
    shr bx, 1
    and bx, 6
    mov ax, [cs:arpeggio + bx]
    out 0x84, al
    mov al, ah
    out 0x85, al
    ret

set_freq1:
    out 0x80, al
    mov al, ah
    out 0x81, al
    ret

; Screen 1: a checkerboard of 4x4-cell blocks of two tiles; screen 2: a transparent map with a
; grid of boxes every 8 rows and every 8 columns.
build_maps:
    mov di, MAP1
    xor bx, bx
.row1:
    xor dx, dx
.col1:
    mov ax, bx
    xor ax, dx
    test al, 4
    jz .check
    mov ax, TILE_BOX | (1 << 9)
    jmp .put1
.check:
    mov ax, TILE_CHECK
.put1:
    stosw
    inc dx
    cmp dx, 32
    jb .col1
    inc bx
    cmp bx, 32
    jb .row1

    mov di, MAP2
    xor bx, bx
.row2:
    xor dx, dx
.col2:
    mov ax, TILE_BOX | (5 << 9)
    test bl, 7
    jz .put2
    mov cx, dx
    and cl, 7
    cmp cl, 3
    je .put2
    xor ax, ax
    or ax, 4 << 9               ; palette 4: colour 0 is transparent
.put2:
    stosw
    inc dx
    cmp dx, 32
    jb .col2
    inc bx
    cmp bx, 32
    jb .row2
    ret

arpeggio:
    dw 1757, 1811, 1848, 1811

; x, y, dx, dy of the three bouncing balls.
ball_data:
    db 20, 30, 1, 1
    db 120, 90, -2, 1
    db 200, 10, 1, -3

; Tile 0 is blank (RAM was cleared). Rows are (plane 0, plane 1); the leftmost pixel is the
; most significant bit.
tile_data:
    times 16 db 0
    ; 1: halves of colours 1 and 2, swapped in the lower half
    db 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F
    db 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0
    ; 2: a box of colour 3 around colour 1
    db 0xFF, 0xFF, 0xFF, 0x81, 0xFF, 0x81, 0xFF, 0x81
    db 0xFF, 0x81, 0xFF, 0x81, 0xFF, 0x81, 0xFF, 0xFF
    ; 3: a ball of colour 1 with a colour 3 highlight
    db 0x3C, 0x00, 0x7E, 0x18, 0xFF, 0x3C, 0xFF, 0x3C
    db 0xFF, 0x18, 0xFF, 0x00, 0x7E, 0x00, 0x3C, 0x00
tile_data_end:

; Palettes of 16 colours, 0x0RGB. Only colours 0-3 are used in 2-bit mode.
%macro PALETTE 4
    dw %1, %2, %3, %4
    times 12 dw 0
%endmacro
palette_data:
    PALETTE 0x013, 0x035, 0x058, 0xFFF   ; 0: screen 1 checks
    PALETTE 0x020, 0x0A0, 0x0F0, 0x6F6   ; 1: screen 1 boxes
    PALETTE 0x000, 0x000, 0x000, 0x000
    PALETTE 0x000, 0x000, 0x000, 0x000
    PALETTE 0x000, 0xF80, 0xFC0, 0xF40   ; 4: screen 2, transparent colour 0
    PALETTE 0x000, 0x840, 0xC60, 0xFA0   ; 5: screen 2 boxes
    times 6 * 32 db 0
    PALETTE 0x000, 0xEEE, 0x000, 0xFFF   ; 12: the player
    PALETTE 0x000, 0xF22, 0x000, 0xFF8   ; 13: the balls
palette_data_end:

; Channel 1 square, 2 saw, 3 triangle, 4 narrow pulse: 32 four-bit samples each, low nibble first.
wave_data:
    times 8 db 0xFF
    times 8 db 0x00
    db 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77
    db 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF
    db 0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE
    db 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01
    times 4 db 0xFF
    times 12 db 0x00

CART_END start
