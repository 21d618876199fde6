; Stand-ins for the field's display set-up of bank 0x35 (0x3503FE initialize_field_display,
; 0x3504AF restore_field_after_menu), written from the routines' descriptions, for the
; differential tests in tests/game/routines/field/field_loading, laid over that folder's small
; field. Each entry sits at the game's ROM address and jumps to a body placed from 0x35F400 on.
; These are stand-ins, not the game's code. Their callees (the VBlank wait, the screen fill, the tile and palette copies, the field
; state reset, the player sprite, the map loader, the people, the viewport and the field frame)
; run natively on both sides.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x35
    AT 0x03FE
    jmp display_body
    AT 0x04AF
    jmp restore_body

    AT 0xF400
%macro SAVE_REGISTERS 0
    push ax
    push bx
    push cx
    push dx
    push bp
    push si
    push di
    push es
    push ds
%endmacro
%macro RESTORE_REGISTERS 0
    pop ds
    pop es
    pop di
    pop si
    pop bp
    pop dx
    pop cx
    pop bx
    pop ax
%endmacro
%macro PORT 2
    mov al, %2
    out %1, al
%endmacro

; The display off, both scrolls at (8, 0), the sprite table and screen maps placed, no sprites.
display_ports:
    PORT 0x00, 0
    PORT 0x01, 0
    PORT 0x10, 8
    PORT 0x11, 0
    PORT 0x12, 8
    PORT 0x13, 0
    PORT 0x04, 1
    PORT 0x07, 0x32
    PORT 0x05, 0
    PORT 0x06, 0
    ret

; Both screens blank (cell 0x01FF), the font's 256 tiles at tile 0x100 and its palette as target
; palette 15.
blank_screens_and_font:
    mov al, 0
    xor bx, bx
    mov cx, 0x2020
    mov dx, 0x01FF
    call 0x4000:0x02BC                     ; fill_screen_rect
    mov al, 1
    xor bx, bx
    mov cx, 0x2020
    mov dx, 0x01FF
    call 0x4000:0x02BC
    mov ax, 0x9000
    mov ds, ax
    mov si, 0x0080
    mov ax, 0x0100
    mov cx, 0x0100
    call 0x4000:0x028E                     ; copy_tiles
    mov si, 0x0000
    mov ax, 0x000F
    mov cx, 1
    mov di, 0xC600
    call 0x4000:0x0582                     ; copy_palettes
    ret

display_body:
    SAVE_REGISTERS
    call 0x4000:0x0009                     ; wait_vblank
    call display_ports
    call blank_screens_and_font
    call 0x5000:0x0032                     ; reset_field_state
    call 0x5000:0x0295                     ; initialize_player_sprite
    call 0x5000:0x1334                     ; load_field_map
    call 0x5000:0x25FE                     ; initialize_map_npcs
    call 0x5000:0x19F5                     ; draw_map_viewport
    call 0x5000:0x05A6                     ; update_field_frame
    RESTORE_REGISTERS
    retf

restore_body:
    SAVE_REGISTERS
    call 0x4000:0x0009
    call display_ports
    mov word [ss:0xD511], 0x0008
    mov word [ss:0xD513], 0x0008
    mov ax, ss
    mov ds, ax
    mov es, ax
    mov si, 0x3800
    mov di, 0xC000
    mov cx, 1024
    rep movsw
    call blank_screens_and_font
    mov al, [ss:0xD6F5]
    or al, al
    jz .light
    call 0x5000:0x03FE                     ; initialize_field_display
.light:
    call 0x5000:0x0295                     ; initialize_player_sprite
    call 0x5000:0x19F5                     ; draw_map_viewport
    ; The people rebuilt for the map, then put back as they were.
    mov ax, ss
    mov ds, ax
    mov es, ax
    mov si, 0xD5AE
    mov di, 0xC885
    mov cx, 160
    rep movsw
    call 0x5000:0x25FE                     ; initialize_map_npcs
    mov ax, ss
    mov ds, ax
    mov es, ax
    mov si, 0xC885
    mov di, 0xD5AE
    mov cx, 160
    rep movsw
    RESTORE_REGISTERS
    retf

    AT 0xFFFF

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
