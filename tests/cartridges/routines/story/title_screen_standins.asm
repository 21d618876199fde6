; Stand-ins for the comparisons of the opening and the title screen (tests/game/routines/story),
; written from their descriptions at their ROM addresses in bank 0x3C: the title screen
; (0x3C3CC0), its closing sequence, which is also where the intro's skip lands (0x3C3D51), and
; the opening (0x3C3D92, its body at 0x3C7000). The tests lay the rooms 0x3C3CC0-0x3C3E6D and
; 0x3C7000-0x3C7FFF of this image over the
; intro's stand-ins (intro_standins.asm), whose scenes the title screen plays and whose skip
; target it replaces. These are stand-ins, not the game's code. Their callees (the library's
; waits, palette steps, tile and map copies, the field's controls, the sound driver's requests)
; run natively on both sides.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

%macro SCREEN_FILL 2
    mov ax, %1
    mov cx, 0x2020
    mov dx, %2
    mov bx, 0
    call 0x4000:0x02BC          ; fill_screen_rect
%endmacro

; Sixteen steps of the opening's fade: palette step at 0x4000:%1, %2 frames each.
%macro OPENING_FADE 2
    mov cx, 16
%%step:
    push cx
    mov ax, 0
    mov cx, 16
    call 0x4000:%1
    call 0x4000:0x005C          ; read_keypad: read, not looked at
    mov cx, %2
    call 0x4000:0x0000          ; wait_frames
    call 0x4000:0x078A          ; dma_palettes
    pop cx
    loop %%step
%endmacro

CART_BANK 0x3C
    AT 0x3CC0
title_screen:
    pusha
    push ds
    push es
    push ss
    call 0x5000:0x0000          ; initialize_field_controls
    mov [ss:0xC818], sp
    mov ax, 0
    mov es, ax
    mov di, 0xBFC0
    mov ax, 0x1111
    mov cx, 16
    rep stosw                   ; tile 0x3FE: colour 1
    mov ax, 0
    mov cx, 16
    mov di, 0xBFE0
    rep stosw                   ; tile 0x3FF: colour 0
    SCREEN_FILL 0, 0x3FFE
    SCREEN_FILL 1, 0x3FFF
    mov ax, 0
    mov cx, 16
    mov dx, 0
    mov di, 0xC400
    call 0x4000:0x059F          ; fill_palette: black
    mov ax, 0xF103
    out 0x00, al
    mov al, ah
    out 0x01, al
    mov ax, 0
    out 0x10, al
    out 0x11, al
    out 0x12, al
    out 0x13, al
    mov al, 0x92
    mov [ss:0xC820], al         ; the intro's music from the next frame
    call 0x3E6E
    call 0x3F63
    call 0x418F
    call 0x4279
    call 0x4331
    call 0x474A
    call 0x43AE
    jmp closing

    AT 0x3D51
closing:                        ; the intro's skip lands here too
    mov byte [ss:0xC813], 0
    mov ax, [ss:0xC81A]
    or ax, ax
    jnz .music_on
    mov ax, 2
    mov cx, 0x0101
    call 0xD000:0xD0DB          ; sound_channel_reset: the music fades out
.music_on:
    mov cx, 16
.darken:
    push cx
    mov ax, 0
    mov cx, 16
    call 0x4000:0x0607          ; darken_palette_step
    call 0x4000:0x0009          ; wait_vblank
    call 0x4000:0x078A          ; dma_palettes
    pop cx
    dec cx
    jnz .darken
    mov sp, [ss:0xC818]
    pop ss
    pop es
    pop ds
    popa
    retf

    AT 0x3D92
opening:
    jmp opening_body
    AT 0x3E6E

    AT 0x7000                   ; room the intro's stand-ins leave free
opening_body:
    mov ax, 0
    call 0xD000:0xD36F          ; sound_request: AL = 0, the music stops
    mov byte [ss:0xC820], 0
    mov byte [ss:0xC822], 0
    mov ax, 0
    mov cx, 16
    mov dx, 0
    mov di, 0xC400
    call 0x4000:0x059F          ; fill_palette: black
    call 0x4000:0x0009          ; wait_vblank
    call 0x4000:0x078A          ; dma_palettes
    mov ax, 0xF000
    out 0x00, al
    mov al, ah
    out 0x01, al
    mov ax, 0
    out 0x10, al
    out 0x11, al
    out 0x12, al
    out 0x13, al
    mov al, 0xE7
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
    mov ax, 0
    mov cx, 25
    mov si, 0x0020
    call 0x4000:0x028E          ; copy_tiles: tiles 0-24
    mov ax, 0
    mov cx, 4
    mov si, 0
    mov di, 0xC600
    call 0x4000:0x0582          ; copy_palettes: target palettes 0-3
    mov si, 0x0340
    mov ax, 0
    mov cx, 0x121C
    mov bx, 0
    call 0x4000:0x032D          ; draw_tilemap: 28 x 18 on screen 1
    call 0x4000:0x0009
    mov ax, 0xF001
    out 0x00, al
    mov al, ah
    out 0x01, al
    OPENING_FADE 0x06EF, 4      ; palette_step_toward
    mov cx, 75
    call 0x4000:0x0000
    OPENING_FADE 0x0607, 5      ; darken_palette_step
    mov cx, 30
    call 0x4000:0x0000
    retf

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
