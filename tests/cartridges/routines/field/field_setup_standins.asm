; Stand-ins for the field's display set-up of bank 0x35 (0x3503FE initialize_field_display,
; 0x3504AF restore_field_after_menu, 0x351334 load_field_map), written from the routines' descriptions, for the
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
    AT 0x1334
    jmp map_body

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


; --- The map loader ---
; The flip table's byte for metatile BX, its two bits for BX mod 4 (from the top) in AL.
metatile_flips:
    push bx
    push cx
    mov si, bx
    shr si, 2
    add si, [ss:0xD532]
    mov al, [si]
    mov cl, bl
    and cl, 3
    shl cl, 1
    shl al, cl
    shr al, 6
    pop cx
    pop bx
    ret

; Record positions of tiles 0-3 by flips.
metatile_places:
    db 0, 2, 4, 6
    db 2, 0, 6, 4
    db 4, 6, 0, 2
    db 6, 4, 2, 0

; Fills both screens with the cell word DX.
fill_screens:
    mov al, 0
    xor bx, bx
    mov cx, 0x2020
    call 0x4000:0x02BC
    mov al, 1
    xor bx, bx
    mov cx, 0x2020
    call 0x4000:0x02BC
    ret

; The music faded out over 32 frames and its request cleared.
music_fade:
    mov al, 2
    mov cx, 0x0201
    call 0xD000:0xD0DB                     ; sound_channel_reset
    mov cx, 32
    call 0x4000:0x0000                     ; wait_frames
    xor ax, ax
    mov [ss:0xC820], al
    ret

map_body:
    SAVE_REGISTERS
    mov al, [ss:0xD0DC]
    cmp al, 0x58
    jne .not_one
    call 0xC000:0x3A4C
    jmp .counters
.not_one:
    cmp al, 0x66
    jne .not_two
    call 0xC000:0x3A5D
    jmp .counters
.not_two:
    cmp al, 0x7A
    jne .not_three
    call 0xC000:0x3A6E
    jmp .counters
.not_three:
    cmp al, 0x88
    jne .counters
    call 0xC000:0x3A7F
.counters:
    mov byte [ss:0xD52A], 0
    mov byte [ss:0xD51A], 0
    mov byte [ss:0xD51C], 0
    mov byte [ss:0xD51E], 0
    mov byte [ss:0xD51F], 1
    mov byte [ss:0xD51B], 0x10
    mov byte [ss:0xD51D], 0x10
    mov dx, 0x01FF
    call fill_screens
    mov ax, 0x1000
    mov es, ax
    mov di, 0x1900
    mov ax, 0x1FEF
    mov cx, 1024
    rep stosw
    cmp byte [ss:0xD0DC], 0
    jne .map
    call music_fade
    mov dx, 0x1FEF
    call fill_screens
    mov ax, ss
    mov es, ax
    mov di, 0xD53B
    mov ax, 0x000F
    mov cx, 32
    rep stosw
    mov di, 0xD57B
    mov al, 0x80
    mov cx, 32
    rep stosb
    jmp .done
.map:
    mov al, [ss:0xD0DC]
    cmp al, 1
    jne .ordinary
    push ax
    mov al, 0
    call 0x5000:0x7E03                     ; read_packed_progress
    cmp al, 2
    pop ax
    jb .ordinary
    mov byte [ss:0xD0DC], 200
    mov byte [ss:0xD0DB], 1
    jmp .camera
.ordinary:
    cmp al, 0x55
    jne .tower
    mov byte [ss:0xD0DB], 13
    jmp .camera
.tower:
    cmp al, 1
    jb .camera
    cmp al, 23
    ja .camera
    mov [ss:0xD0DB], al
    cmp [ss:0xD0DA], al
    jae .camera
    mov [ss:0xD0DA], al
.camera:
    xor ax, ax
    mov al, [ss:0xD0DD]
    shl ax, 4
    sub ax, 0x68
    and ax, 0xFFF8
    mov [ss:0xD59D], ax
    xor ax, ax
    mov al, [ss:0xD0DE]
    shl ax, 4
    sub ax, 0x40
    and ax, 0xFFF0
    mov [ss:0xD59F], ax
    ; The record.
    xor ax, ax
    mov al, [ss:0xD0DC]
    mov cx, 18
    mul cx
    add ax, 0xA830
    mov bp, ax
    mov al, [cs:bp + 1]
    mov [ss:0xD52D], al
    or al, al
    jnz .read
    jmp .done
.read:
    mov ax, [cs:bp + 2]
    mov [ss:0xD52E], ax
    mov ax, [cs:bp + 4]
    mov [ss:0xD530], ax
    mov ax, [cs:bp + 6]
    mov [ss:0xD532], ax
    mov ax, [cs:bp + 8]
    mov [ss:0xD534], ax
    mov al, [cs:bp + 17]
    mov [ss:0xD59C], al
    mov al, [cs:bp + 10]
    mov [ss:0xD6EF], al
    mov al, [cs:bp + 11]
    mov [ss:0xD6F2], al
    mov al, [cs:bp + 12]
    mov [ss:0xD6F0], al
    mov al, [cs:bp + 13]
    mov [ss:0xD6F3], al
    mov al, [cs:bp + 14]
    mov [ss:0xD6F1], al
    mov al, [cs:bp + 15]
    mov [ss:0xD6F4], al
    ; The music.
    mov al, [cs:bp + 16]
    cmp al, [ss:0xC822]
    je .tileset
    call music_fade
    mov byte [ss:0xC822], 0
    mov al, 0
    call 0xD000:0xD36F                     ; sound_request
    mov al, 0
    call 0xD000:0xD434                     ; play_sound_effect
    call 0x4000:0x0009
    call 0x4000:0x0009
    xor ax, ax
    mov al, [cs:bp + 16]
    mov [ss:0xC820], al
.tileset:
    mov al, [cs:bp + 0]
    mov [ss:0xD53A], al
    xor bx, bx
    mov bl, al
    shl bx, 3
    add bx, 0xB718                         ; the tileset record
    shr al, 2
    or al, 0xC0
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
    mov ax, [cs:bx + 2]
    mov [ss:0xD536], ax
    mov ax, [cs:bx + 4]
    mov [ss:0xD538], ax
    mov ax, 0x0200
    mov cx, [cs:bx + 0]
    mov si, [cs:bx + 2]
    push bx
    call 0x4000:0x028E                     ; copy_tiles
    pop bx
    mov al, 0xCF
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
    mov ax, ss
    mov es, ax
    mov si, [cs:bx + 6]
    mov di, 0xD6FE
    mov cx, 256
    rep movsw
    xor ax, ax
    mov cx, 4
    mov si, [cs:bx + 4]
    mov di, 0xC600
    call 0x4000:0x0582                     ; copy_palettes
    ; The flag tables of the map (as it now stands).
    mov al, 0xE6
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
    mov ax, ss
    mov es, ax
    xor ax, ax
    mov al, [ss:0xD0DC]
    dec ax
    push ax
    shl ax, 6
    mov si, ax
    mov di, 0xD53B
    mov cx, 32
    rep movsw
    pop ax
    shl ax, 5
    add ax, 0x34C0
    mov si, ax
    mov di, 0xD57B
    mov cx, 16
    rep movsw
    ; The metatiles.
    mov al, [ss:0xD52D]
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
    mov ax, 0x1000
    mov es, ax
    xor bx, bx
.metatile:
    call metatile_flips
    mov dl, al                             ; f
    mov si, [ss:0xD530]
    mov dh, [si + bx]                      ; t
    xor cx, cx                             ; j
.tile:
    ; BP: 4t + j
    xor ax, ax
    mov al, dh
    shl ax, 2
    add ax, cx
    mov bp, ax
    mov al, [ss:bp + 0xD6FE]               ; p
    shl al, 1
    or al, 0x20
    mov ah, dh
    shr ah, 6
    or al, ah
    mov ah, dl
    shl ah, 6
    or ah, al                              ; the high byte
    mov al, dh
    shl al, 2
    add al, cl                             ; the low byte
    push bx
    push ax
    xor ax, ax
    mov al, dl
    shl ax, 2
    add ax, cx
    mov si, ax
    mov al, [cs:si + metatile_places]
    xor ah, ah
    shl bx, 3
    add bx, ax
    pop ax
    mov [es:bx + 0x1900], ax
    pop bx
    inc cx
    cmp cx, 4
    jne .tile
    inc bx
    cmp bx, 256
    jne .metatile
    ; The grids.
    mov si, [ss:0xD52E]
    xor di, di
    mov cx, 0x0C80
    call 0x1797                            ; decompress_field_map
    mov ax, 0x2000
    mov ds, ax
    mov ax, 0x1000
    mov es, ax
    mov si, [ss:0xD534]
    mov di, 0x2100
    mov cx, 0x0800
    call 0x1797
.done:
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
