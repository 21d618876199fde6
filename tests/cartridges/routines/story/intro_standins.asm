; Stand-ins for the differential tests of the story intro (tests/game/routines/story): its frame
; waits with the skip test, the background scroll step, the field frames, the fades, the scene
; loaders and the scene strip of bank 0x3C, written from the routines' descriptions. Each entry sits
; at the game's ROM address and jumps to a body placed from 0x3C5000 on. These are stand-ins, not
; the game's code. Also the five scenes, the painted panels and the closing scene, written from
; their descriptions over these stand-ins. Their callees (the VBlank wait, the keypad read, the
; palette steps and DMA, the
; tile and map copies, the field's sprites and people) run natively on both sides. Beside them:
; the intro's caption records (0x3C46C0) and scene descriptors (0x3C4872) as the tests' fixture,
; a stand-in of the skip's target, 0x3C3D51, which counts its arrivals, takes SP back from word
; 0xC818 and returns near, so that a skipped routine comes back to its test's caller; and a
; trampoline (0x3C6000) through which the tests far-call a near routine; and a VBlank handler
; that only counts (0x3C6010), for the tests that watch the display's palettes.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

%macro SAVE_FRAME 0
    pusha
    push ds
    push es
    push ss
%endmacro

%macro RESTORE_FRAME 0
    pop ss
    pop es
    pop ds
    popa
%endmacro

; BP = the descriptor of scene word 0xC81A, its bank switched in, DS = 0x2000.
%macro DESCRIPTOR 0
    mov bp, [ss:0xC81A]
    shl bp, 3
    add bp, 0x4872
    mov al, [cs:bp]
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
%endmacro

; Screen map %1 (0: screen 1, 1: screen 2) filled with cell %2.
%macro FILL_SCREEN 2
    mov ax, %1
    mov cx, 0x2020
    mov dx, %2
    mov bx, 0
    call 0x4000:0x02BC          ; fill_screen_rect
%endmacro

; Both screens' scroll ports at 0.
%macro SCROLL_RESET 0
    mov ax, 0
    out 0x10, al
    out 0x11, al
    out 0x12, al
    out 0x13, al
%endmacro

; Tiles 512-639 cleared, ES given back.
%macro CLEAR_CAPTION_TILES 0
    push es
    xor ax, ax
    mov es, ax
    mov di, 0x8000
    xor ax, ax
    mov cx, 0x800
    rep stosw
    pop es
%endmacro

; Caption record %1 at BX = %2 through the strip at %3.
%macro CAPTION 3
    mov bp, %1
    mov bx, %2
    call %3
%endmacro

; The field of map %1 with the player at (%2, %3) facing %4, party member 0 of type %5.
%macro SET_FIELD 5
    mov byte [ss:0xD0DC], %1
    mov byte [ss:0xD0DD], %2
    mov byte [ss:0xD0DE], %3
    mov byte [ss:0xC810], %4
    mov byte [ss:0xD005], %5
    mov byte [ss:0xD0D6], 0
    call 0x5000:0x03FE          ; initialize_field_display
%endmacro

; NPC %1 walking: state %2, %3 cells, leftward when %4.
%macro WALKER 4
    mov al, %1
    call 0x5000:0x24E5          ; npc_record_pointer: SI
    mov byte [ss:si], %2
    mov byte [ss:si + 14], %3
%if %4
    mov ax, 0xFFFF
%else
    mov ax, 0
%endif
    mov [ss:si + 10], ax
%if %4
    mov ax, 0
%else
    mov ax, 1
%endif
    mov [ss:si + 12], ax
%endmacro

; %1 field frames, the player's pose 9 or 11 by bit %2 of the count.
%macro WALKING 2
    mov cx, %1
%%frame:
    push cx
    mov al, cl
    shr al, %2
    and al, 1
    shl al, 1
    or al, 9
    mov ah, ch
    mov [ss:0xD521], al
    call 0x4923
    pop cx
    loop %%frame
%endmacro

; Progress counter 14 = %1.
%macro WALKERS_COUNTER 1
    mov al, 0x0E
    mov dl, %1
    call 0x5000:0x7E1E          ; write_packed_progress
%endmacro

; The sixteen-step fade: palette step at 0x4000:%1, %2 frames through the wait at %3.
%macro FADE 3
    SAVE_FRAME
    mov cx, 16
%%step:
    push cx
    mov ax, 0
    mov cx, 16
    call 0x4000:%1
    mov cx, %2
    call %3
    call 0x4000:0x078A
    pop cx
    loop %%step
    RESTORE_FRAME
    ret
%endmacro

; The caption strip of record BP at BX, one uncovering step every %1 frames.
%macro REVEAL 1
    SAVE_FRAME
    push bx
    mov al, 0xE7
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
    mov ax, 4
    mov cx, 1
    mov si, 0xCE00
    mov di, 0xC400
    call 0x4000:0x0582          ; copy_palettes: the caption colours
    pop bx
    mov si, [cs:bp + 2]
    mov cl, [cs:bp + 4]
    mov ch, [cs:bp + 6]
    mov ax, 1
    mov dx, 0x2000
    call 0x4000:0x0369          ; draw_tilemap_offset: the caption's map, tiles from 512
    mov di, 0x8000
    mov si, [cs:bp]
    mov cx, [cs:bp + 4]
    mov bp, [cs:bp + 2]
%%cell:
    push si
    push di
    push cx
    mov ax, [ds:bp]
    and ax, 0x3F
    shl ax, 5
    add si, ax
    mov ax, [ds:bp]
    and ax, 0xFF
    shl ax, 5
    add di, ax
    mov cx, 4
%%step:
    push si
    push di
    push cx
    mov cx, 8
%%row:
    mov al, [si]
    mov [ss:di], al
    mov al, [si + 0x40]
    mov [ss:di + 0x40], al
    add si, 4
    add di, 4
    loop %%row
    mov cx, %1
    call 0x48B8
    call 0x4000:0x078A          ; dma_palettes
    pop cx
    pop di
    pop si
    inc di
    inc si
    loop %%step
    pop cx
    pop di
    pop si
    add bp, 2
    loop %%cell
    RESTORE_FRAME
    ret
%endmacro

CART_BANK 0x3C
    AT 0x3D51
    inc byte [ss:0xDF02]        ; the skip's arrivals, with the AX it left
    mov [ss:0xDF04], ax
    mov sp, [ss:0xC818]
    ret

    AT 0x3E6E
    jmp run_intro_field_scene
    AT 0x3F63
    jmp run_intro_second_field_scene
    AT 0x418F
    jmp run_intro_third_field_scene
    AT 0x4279
    jmp run_intro_fourth_field_scene
    AT 0x4331
    jmp run_intro_fifth_caption_scene
    AT 0x43AE
    jmp show_intro_closing_scene

    AT 0x4578
    jmp reveal_intro_scene_strip
    AT 0x461C
    jmp reveal_intro_scene_strip_slow

    AT 0x46C0                   ; caption records 1-8: tiles, map, width, cells high, height
    dw 0x1000, 0x2000
    db 14, 0, 1, 0
    dw 0x1040, 0x2040
    db 2, 0, 1, 0
    dw 0x1080, 0x2080
    db 1, 0, 2, 0
    dw 0x10C0, 0x20C0
    db 1, 0, 1, 0
    dw 0x1100, 0x2100
    db 2, 0, 1, 0
    dw 0x1140, 0x2140
    db 1, 0, 1, 0
    dw 0x1180, 0x2180
    db 1, 0, 1, 0
    dw 0x11C0, 0x21C0
    db 1, 0, 1, 0

    AT 0x4700
    jmp load_intro_background
    AT 0x473B
    jmp background_scroll
    AT 0x474A
    jmp run_intro_scroll_panels
    AT 0x47C2
    jmp draw_intro_scene_strip
    AT 0x480B
    jmp draw_intro_scene_tilemap
    AT 0x483E
    jmp load_intro_scene_tiles

    AT 0x4872                   ; scene descriptors 0-3: bank, tiles, map
    db 0xE7, 0
    dw 0x3000, 0x9000, 0
    db 0xEA, 0
    dw 0x0100, 0x9400, 0
    db 0xE7, 0
    dw 0x5000, 0xA000, 0
    db 0xEA, 0
    dw 0x0300, 0xA400, 0

    AT 0x489A
    jmp wait_intro_frame
    AT 0x48AF
    jmp wait_intro_frames
    AT 0x48B8
    jmp wait_scrolling_intro_frames
    AT 0x48C4
    jmp fade_intro_field_to_target
    AT 0x48FC
    jmp brighten_intro_field
    AT 0x4923
    jmp present_intro_field_frame
    AT 0x494A
    jmp wait_intro_field_frames
    AT 0x499B
    jmp fade_scrolling_intro_in
    AT 0x49C2
    jmp fade_scrolling_intro_to_target
    AT 0x49E9
    jmp darken_intro_scene
    AT 0x4A10
    jmp brighten_intro_scene
    AT 0x4A37
    jmp brighten_scrolling_intro_scene

    AT 0x5000
wait_intro_frame:
    push ax
    call 0x4000:0x0009          ; wait_vblank
    call 0x4000:0x005C          ; read_keypad
    and ax, 0x000E
    jz .stay
    jmp 0xC000:0x3D51
.stay:
    pop ax
    ret

wait_intro_frames:
    push ax
.frame:
    call 0x489A
    dec cx
    jnz .frame
    pop ax
    ret

wait_scrolling_intro_frames:
    push ax
.frame:
    call 0x489A
    call background_scroll
    dec cx
    jnz .frame
    pop ax
    ret

background_scroll:
    mov ax, [ss:0xC80C]
    and ax, 0xFF03
    test al, 3
    jnz .done
    in al, 0x10
    inc al
    out 0x10, al
.done:
    ret

field_routines:
    call 0x5000:0x01C4          ; draw_player_sprite
    call 0x5000:0x297E          ; advance_and_draw_npcs
    call 0x5000:0x0163          ; advance_player_animation_timers
    ret

present_intro_field_frame:
    SAVE_FRAME
    call field_routines
    mov byte [ss:0xC813], 1
    call 0x489A
    mov byte [ss:0xC813], 0
    RESTORE_FRAME
    ret

wait_intro_field_frames:
    SAVE_FRAME
    call field_routines
    mov byte [ss:0xC813], 1
    call 0x489A
    mov byte [ss:0xC813], 0
    RESTORE_FRAME
    loop wait_intro_field_frames
    ret

fade_intro_field_to_target:
    SAVE_FRAME
    mov ax, 0xF107
    out 0x00, al
    mov al, ah
    out 0x01, al
    mov cx, 16
.step:
    push cx
    mov ax, 0
    mov cx, 16
    call 0x4000:0x06EF          ; palette_step_toward
    call field_routines
    call 0x489A
    call 0x4000:0x078A          ; dma_palettes
    pop cx
    loop .step
    RESTORE_FRAME
    ret

brighten_intro_field:
    SAVE_FRAME
    mov ax, 0xF107
    out 0x00, al
    mov al, ah
    out 0x01, al
    mov cx, 16
.step:
    push cx
    mov ax, 0
    mov cx, 16
    call 0x4000:0x05C5          ; brighten_palette_step
    call 0x4923
    call 0x4923
    pop cx
    loop .step
    RESTORE_FRAME
    ret

fade_scrolling_intro_in:
    FADE 0x06EF, 4, 0x48B8
fade_scrolling_intro_to_target:
    FADE 0x06EF, 6, 0x48B8
darken_intro_scene:
    FADE 0x0607, 8, 0x48AF
brighten_intro_scene:
    FADE 0x05C5, 4, 0x48AF
brighten_scrolling_intro_scene:
    FADE 0x05C5, 4, 0x48B8

reveal_intro_scene_strip:
    REVEAL 2
reveal_intro_scene_strip_slow:
    REVEAL 4

load_intro_background:
    mov al, 0xEA
    out 0xC2, al
    cld
    mov ax, 0x2000
    mov ds, ax
    push es
    mov ax, 0
    mov es, ax
    mov si, 0x4EC0
    mov di, 0x4000
    mov cx, 0x2000
    rep movsw
    mov si, 0x4E40
    mov di, 0xC600
    mov cx, 0x40
    rep movsw
    pop es
    mov ax, 0
    mov cx, 0x1220
    mov bx, 0
    mov si, 0x8EC0
    mov di, 0xC680
    call 0x4000:0x032D          ; draw_tilemap
    ret

load_intro_scene_tiles:
    SAVE_FRAME
    push cx
    DESCRIPTOR
    pop ax
    and ax, 1
    shl ax, 9
    mov cx, 504
    mov si, [cs:bp + 2]
    call 0x4000:0x028E          ; copy_tiles
    RESTORE_FRAME
    ret

draw_intro_scene_tilemap:
    SAVE_FRAME
    DESCRIPTOR
    mov si, [cs:bp + 4]
    mov ax, 0
    mov cx, 0x121C
    mov bx, 0
    call 0x4000:0x032D          ; draw_tilemap
    RESTORE_FRAME
    ret

draw_intro_scene_strip:
    SAVE_FRAME
    mov bp, [ss:0xC81A]
    shl bp, 3
    add bp, 0x4872
    mov ax, [ss:0xC81C]
    dec ax
    and ax, 0x00FF
    shl ax, 3
    mov dx, ax
    shl ax, 3
    sub ax, dx                  ; × 56, a row of the scene's map
    mov si, [cs:bp + 4]
    add si, ax
    mov al, [cs:bp]
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
    in al, 0x11
    sub al, 8
    and al, 0xF8
    mov ah, 0
    shl ax, 5
    mov bx, ax                  ; the map row above the view
    mov ax, 0
    mov cx, 0x011C
    call 0x4000:0x032D          ; draw_tilemap
    RESTORE_FRAME
    ret

; The scenes.

start_intro_caption:            ; the opening of scenes 2-5
    FILL_SCREEN 1, 0x3FFF
    CLEAR_CAPTION_TILES
    mov ax, 0
    mov cx, 16
    mov dx, 0x0FFF
    mov di, 0xC400
    call 0x4000:0x059F          ; fill_palette: white
    mov ax, 0xF103
    out 0x00, al
    mov al, ah
    out 0x01, al
    SCROLL_RESET
    call 0x4700                 ; load_intro_background
    call 0x499B                 ; fade_scrolling_intro_in
    mov cx, 30
    call 0x48B8
    ret

end_captions:                   ; CX frames of scrolling, then the fade to white
    call 0x48B8
    call 0x4A37                 ; brighten_scrolling_intro_scene
    ret

run_intro_field_scene:
    FILL_SCREEN 1, 0x3FFF
    CLEAR_CAPTION_TILES
    mov ax, 0xF103
    out 0x00, al
    mov al, ah
    out 0x01, al
    SCROLL_RESET
    call 0x4700                 ; load_intro_background
    call 0x49C2                 ; fade_scrolling_intro_to_target
    mov cx, 30
    call 0x48B8
    CAPTION 0x46C0, 0x0802, 0x4578
    mov cx, 75
    call end_captions
    SET_FIELD 0xC9, 0x11, 0x1B, 1, 0xAD
    mov byte [ss:0xD528], 2
    mov cx, 0
.climb:
    push cx
    test cx, 0x0F
    jnz .no_row
    call 0x5000:0x1963          ; draw_map_top_edge
    dec byte [ss:0xD0DE]
.no_row:
    dec byte [ss:0xD512]
    dec byte [ss:0xD514]
    dec word [ss:0xD59F]
    pop cx
    push cx
    cmp cx, 16
    jae .late
    mov ax, 0
    mov cx, 16
    call 0x4000:0x06EF          ; palette_step_toward
    jmp .present
.late:
    cmp cx, 0x80
    jb .present
    test cl, 1
    jnz .present
    mov ax, 0
    mov cx, 16
    call 0x4000:0x05C5          ; brighten_palette_step
.present:
    call 0x4923
    pop cx
    inc cx
    cmp cx, 160
    jb .climb
    FILL_SCREEN 1, 0x3FFF
    ret

run_intro_second_field_scene:
    call start_intro_caption
    CAPTION 0x46C8, 0x0802, 0x4578
    mov cx, 75
    call end_captions
    SET_FIELD 0xCA, 0x15, 0x27, 2, 0x96
    call 0x48C4                 ; fade_intro_field_to_target
    mov cx, 4
.step:
    push cx
    call 0x5000:0x07FD          ; force_player_step
    mov ax, [ss:0xC800]
    and ax, 0x0E
    jz .stay
    jmp 0xC000:0x3D51           ; the skip, on the keys the step's frames read
.stay:
    pop cx
    loop .step
    mov cx, 30
    call 0x48AF
    WALKERS_COUNTER 1
    call 0x5000:0x25FE          ; initialize_map_npcs
    WALKER 0, 0xC0, 3, 0
    WALKER 1, 0xC0, 3, 0
    WALKING 32, 5
    WALKERS_COUNTER 2
    call 0x5000:0x25FE
    WALKER 0, 0xC0, 2, 0
    WALKER 1, 0xC0, 2, 0
    WALKER 2, 0xC4, 2, 1
    WALKING 96, 4
    WALKER 0, 0xC0, 1, 0
    WALKER 1, 0xC0, 1, 0
    WALKER 2, 0xC4, 1, 1
    WALKING 32, 5
    call 0x48FC                 ; brighten_intro_field
    WALKERS_COUNTER 0
    FILL_SCREEN 1, 0x3FFF
    ret

run_intro_third_field_scene:
    call start_intro_caption
    CAPTION 0x46D0, 0x0803, 0x4578
    mov cx, 75
    call end_captions
    SET_FIELD 0xCB, 0x11, 0x14, 2, 0xAF
    mov word [ss:0xD522], 0x00E0
    mov word [ss:0xD524], 0x00A0
    call 0x48C4
    mov cx, 0
.east:
    push cx
    test cx, 3
    jnz .next
    and cx, 0x3C
    jnz .no_column
    call 0x5000:0x19D2          ; draw_map_right_edge
    inc byte [ss:0xD0DD]
.no_column:
    inc byte [ss:0xD511]
    inc byte [ss:0xD513]
    inc word [ss:0xD59D]
    call 0x4923
.next:
    pop cx
    inc cx
    cmp cx, 0x200
    jb .east
    mov cx, 107
    call 0x494A                 ; wait_intro_field_frames
    call 0x48FC
    FILL_SCREEN 1, 0x3FFF
    ret

run_intro_fourth_field_scene:
    call start_intro_caption
    CAPTION 0x46D8, 0x0707, 0x4578
    CAPTION 0x46E0, 0x0A01, 0x4578
    mov cx, 75
    call end_captions
    SET_FIELD 0xCC, 0x13, 0x10, 2, 0xAD
    mov byte [ss:0xD521], 0x11
    call 0x48C4
    mov cx, 150
    call 0x48AF
    call 0x48FC
    FILL_SCREEN 1, 0x3FFF
    ret

run_intro_fifth_caption_scene:
    call start_intro_caption
    CAPTION 0x46E8, 0x0704, 0x4578
    CAPTION 0x46F0, 0x0A08, 0x4578
    mov cx, 60
    call end_captions
    FILL_SCREEN 1, 0x3FFF
    ret

run_intro_scroll_panels:
    SCROLL_RESET
    mov al, 0xE7
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
    mov ax, 0
    mov cx, 4
    mov si, 0x0730
    mov di, 0xC600
    call 0x4000:0x0582          ; copy_palettes: target palettes 0-3
    mov cx, 3
    mov [ss:0xC81A], cx
    call 0x483E                 ; load_intro_scene_tiles: panel 3 to 512
    call 0x480B                 ; draw_intro_scene_tilemap
    dec cx
.panel:
    mov [ss:0xC81A], cx
    push cx
    call 0x483E
    mov cx, 18
.row:
    mov [ss:0xC81C], cx
    push cx
    call 0x47C2                 ; draw_intro_scene_strip
    mov ax, 0
    mov cx, 4
    call 0x4000:0x06EF          ; palette_step_toward
    mov cx, 16
.frame:
    push cx
    call 0x489A
    call 0x4000:0x078A          ; dma_palettes
    pop cx
    push cx
    test cl, 1
    jz .even
    in al, 0x11
    dec al
    out 0x11, al
.even:
    pop cx
    loop .frame
    pop cx
    loop .row
    pop cx
    jcxz .white
    dec cx
    jmp .panel
.white:
    jmp 0x4A10                  ; brighten_intro_scene, its return ours

show_intro_closing_scene:
    SCROLL_RESET
    mov ax, 2
    mov cx, 0x0201
    call 0xD000:0xD0DB          ; sound_channel_reset: the music fades
    call 0x49E9                 ; darken_intro_scene
    FILL_SCREEN 0, 0x3FFF
    CLEAR_CAPTION_TILES
    CAPTION 0x46F8, 0x0804, 0x461C
    mov cx, 75
    call 0x48AF
    call 0x49E9
    FILL_SCREEN 1, 0x3FFF
    ret

    AT 0x6000
near_trampoline:                ; the tests' far way into the near routine at RAM word 0xDF00
    call [ss:0xDF00]
    retf

    AT 0x6010
counting_vblank:                ; a VBlank handler that uploads nothing
    GAME_VBLANK_COUNTER

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
