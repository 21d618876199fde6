; Stand-ins for the story scenes' last commands of bank 0x3C: the overlays, flashes and sprite
; effects, the scene and music fades with the rising player and the small field commands, the
; vignette's light show, the picture sequence, the completion panel and the ending, written from
; the routines' descriptions for the differential tests in tests/game/routines/story/scenes.
; These are stand-ins, not the game's code. Each entry sits at the game's ROM address and, where
; the body does not fit, jumps to it from 0x3C6000 on. Their callees (the library, the field, the
; sound driver) run natively on both sides; the sprite grid of bank 0x3C (0x3C02A3) has its own
; stand-in here, so that the cartridge side's stack use is seen step by step. The tests lay these
; bytes over the event commands' synthetic field and place the graphics and picture records
; themselves.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

%define WAIT_FRAMES      0x4000:0x0000
%define WAIT_VBLANK      0x4000:0x0009
%define READ_KEYPAD      0x4000:0x005C
%define COPY_TILES       0x4000:0x028E
%define FILL_RECT        0x4000:0x02BC
%define DRAW_TILEMAP     0x4000:0x032D
%define DRAW_TILEMAP_DX  0x4000:0x0369
%define COPY_PALETTES    0x4000:0x0582
%define FILL_PALETTE     0x4000:0x059F
%define BRIGHTEN_STEP    0x4000:0x05C5
%define DARKEN_STEP      0x4000:0x0607
%define STEP_UP_TOWARD   0x4000:0x063D
%define STEP_DOWN_TARGET 0x4000:0x0696
%define DMA_SPRITES      0x4000:0x075B
%define DMA_PALETTES     0x4000:0x078A
%define SPRITE_16X16     0x4000:0x0815
%define SET_SPRITE_16X16 0x4000:0x0839
%define OPEN_PARTY_MENU  0x4000:0x133A
%define PLAYER_TIMERS    0x5000:0x0163
%define PLAYER_SPRITE    0x5000:0x01C4
%define INIT_PLAYER      0x5000:0x0295
%define FADE_FIELD       0x5000:0x0387
%define BACKUP_DISPLAY   0x5000:0x048F
%define RESTORE_FIELD    0x5000:0x04AF
%define WAIT_FIELD       0x5000:0x059D
%define FIELD_FRAME      0x5000:0x05A6
%define TOP_EDGE         0x5000:0x1963
%define NPC_POINTER      0x5000:0x24E5
%define INIT_MAP_NPCS    0x5000:0x25FE
%define NPCS_DRAW        0x5000:0x297E
%define READ_PROGRESS    0x5000:0x7E03
%define WRITE_PROGRESS   0x5000:0x7E1E
%define CHANNEL_RESET    0xD000:0xD0DB
%define SOUND_EFFECT     0xD000:0xD434
%define WALK_COLUMNS     0xC000:0x01B0
%define SPRITE_GRID_DX   0xC000:0x02A3
%define SPRITE_GRID_LIB  0x4000:0x08C6

; LOADFROM segment, tiles, first, count, palette, slot, set: tiles, then one palette.
%macro LOADFROM 7
    mov ax, %1
    mov ds, ax
    mov si, %2
    mov ax, %3
    mov cx, %4
    call COPY_TILES
    mov si, %5
    mov ax, %6
    mov cx, 1
    mov di, %7
    call COPY_PALETTES
%endmacro

; SCREEN position, view word, byte register: AX = position - view, its low byte to the register.
%macro SCREEN 3
    mov ax, %1
    sub ax, [ss:%2]
    mov %3, al
%endmacro

; FILLPAL first, count, colour, set
%macro FILLPAL 4
    mov ax, %1
    mov cx, %2
    mov dx, %3
    mov di, %4
    call FILL_PALETTE
%endmacro

; STEP routine, first, count
%macro STEP 3
    mov ax, %2
    mov cx, %3
    call %1
%endmacro

; FILLMAP map, word
%macro FILLMAP 2
    mov ax, %1
    mov bx, 0
    mov cx, 0x2020
    mov dx, %2
    call FILL_RECT
%endmacro

; MUSICFADE period
%macro MUSICFADE 1
    mov ax, 2
    mov cx, (%1 << 8) | 1
    call CHANNEL_RESET
%endmacro

%macro EFFECT 1
    mov al, %1
    call SOUND_EFFECT
%endmacro

%macro WAIT 1
    mov cx, %1
    call WAIT_FRAMES
%endmacro

; GRID segment, columns, rows, added: the tile words at SI, at BL, BH.
%macro GRID 4
    push %1
    pop ds
    mov cl, %2
    mov ch, %3
    mov dx, %4
    call SPRITE_GRID_DX
%endmacro

CART_BANK 0x3C
    AT 0x02A3                              ; append_intro_sprite_grid_offset
    mov al, [ss:0xC80F]
    mov ah, 0
    push cx
    call SPRITE_GRID_LIB
    pop cx
    mov al, cl
    mul ch
    add [ss:0xC80F], al
    retf
    AT 0x2475                              ; animate_intro_npc_grid_flash
    jmp grid_flash
    AT 0x2552                              ; animate_intro_screen_overlay_progress
    jmp overlay_progress
    AT 0x26B2                              ; scroll_intro_field_with_sound_fade
    jmp scroll_fade
    AT 0x2701                              ; animate_intro_two_stage_sprite_effect
    jmp two_stage
    AT 0x2C81                              ; start_intro_upper_left_overlay
    jmp upper_left_start
    AT 0x2CB1                              ; draw_intro_upper_left_overlay
    jmp upper_left_draw
    AT 0x2CF1                              ; clear_intro_frame_callbacks
    xor ax, ax
    mov [ss:0xD501], ax
    mov [ss:0xD503], ax
    mov [ss:0xD505], ax
    ret
    AT 0x2D00                              ; play_intro_vignette_first_variant
    mov ax, 0
    jmp vignette
    AT 0x2D07                              ; play_intro_vignette_second_variant
    mov ax, 1
    jmp vignette
    AT 0x2D0E                              ; play_intro_vignette_third_variant
    mov ax, 2
    jmp vignette
    AT 0x2D15                              ; play_intro_vignette_fourth_variant
    mov ax, 3
    jmp vignette
    AT 0x2D1C                              ; play_intro_vignette_fifth_variant
    mov ax, 4
    jmp vignette
    AT 0x2D23                              ; play_intro_vignette_scene
    jmp vignette
    AT 0x316A                              ; draw_intro_vignette_large_grid
    jmp large_grid
    AT 0x31A4                              ; draw_intro_vignette_middle_grid
    jmp middle_grid
    AT 0x31DD                              ; draw_intro_vignette_small_grid
    jmp small_grid
    AT 0x3216                              ; draw_intro_vignette_marker_sprite
    jmp marker
    AT 0x3236                              ; update_intro_vignette_grid_offsets
    jmp grid_offsets
    AT 0x3296                              ; mark_intro_npc_script_controlled
mark:
    call NPC_POINTER
    or byte [ss:si + 17], 0x20
    ret
    AT 0x32A6                              ; mark_intro_first_npc_script_controlled
    mov ax, 0
    jmp short mark
    AT 0x32AD                              ; mark_intro_other_npcs_script_controlled
    mov ax, 1
    call mark
    mov ax, 2
    call mark
    mov ax, 3
    call mark
    ret
    AT 0x32C0                              ; move_intro_player_to_fixed_column
    mov bx, 0x0E10
    call WALK_COLUMNS
    ret
    AT 0x32CA                              ; darken_all_intro_palettes
    jmp darken_all
    AT 0x32F0                              ; fade_intro_sound_and_palettes
    MUSICFADE 4
    jmp sound_and_field
    AT 0x3318                              ; animate_intro_player_rising_scene
    jmp rising
    AT 0x33CE                              ; update_intro_player_four_frame_animation
four_frames:
    push ax
    mov ax, [ss:0xC80C]
    shr ax, 3
    and al, 3
    add al, 8
    mov [ss:0xD521], al
    pop ax
    ret
    AT 0x3430                              ; fade_intro_sound_with_field_frames
    MUSICFADE 2
    jmp sound_and_field
    AT 0x3457                              ; prepare_intro_scene_sequence
    FILLMAP 3, 0x1FEF
    mov ax, 0
    mov [ss:0xC814], ax
    mov [ss:0xC816], ax
    mov byte [ss:0xC812], 1
    mov [ss:0xC818], ax
    ret
    AT 0x347F                              ; play_intro_scene_sequence
    jmp picture
    AT 0x3854                              ; show_intro_completion_panel
    jmp panel
    AT 0x3860
    AT 0x38C0                              ; run_ending_menu_sequence
    jmp ending

    AT 0x6000
; --- Blinking and the flash ---
to_targets:
    push ss
    pop ds
    push ss
    pop es
    mov si, 0xC600
    mov di, 0xC400
    mov cx, 64
    rep movsw
    ret

; AX = 0x0FFF or 0: palettes 0-3 that colour while bit 2 of the counter is clear.
blink:
    test byte [ss:0xC80C], 4
    jz .fill
    call to_targets
    ret
.fill:
    mov dx, ax
    mov ax, 0
    mov cx, 4
    mov di, 0x0400
    call FILL_PALETTE
    ret

grid_flash:
    LOADFROM 0xB000, 0xBB48, 0x80, 17, 0xBB28, 13, 0xC400
    EFFECT 32
    mov cx, 40
.frame:
    push cx
    mov ax, 0x0FFF
    call blink
    call PLAYER_SPRITE
    call NPCS_DRAW
    mov si, 0xBD68
    test byte [ss:0xC80C], 8
    jz .first
    mov si, 0xBD7A
.first:
    mov ax, [ss:0xD5C8]
    shr ax, 1
    sub ax, 4
    sub ax, [ss:0xD59D]
    mov bl, al
    mov ax, [ss:0xD5CA]
    shr ax, 1
    sub ax, 4
    sub ax, [ss:0xD59F]
    mov bh, al
    GRID 0xB000, 3, 3, 0x1A80
    call PLAYER_TIMERS
    call WAIT_VBLANK
    call DMA_PALETTES
    pop cx
    loop .frame
    call to_targets
    ret

; --- The overlay that moves the story on ---
overlay_progress:
    LOADFROM 0xB000, 0xBF8C, 0x80, 101, 0xBD8C, 13, 0xC400
    call WAIT_VBLANK
    mov al, [ss:0xD0DD]
    and al, 0x0F
    shl al, 4
    mov ah, [ss:0xD0DE]
    shl ah, 4
    sub ah, 0x30
    mov [ss:0xD513], ax
    out 0x12, al
    xchg al, ah
    out 0x13, al
    xchg al, ah
    FILLMAP 1, 0x01FF
    EFFECT 75
    xor cx, cx
.frame:
    push cx
    mov ax, 0
    call blink
    pop cx
    push cx
    mov ax, cx
    shr ax, 2
    cmp cx, 56
    jb .drawn
    and ax, 1
    add ax, 12
.drawn:
    mov dx, 504
    mul dx
    add ax, 0xCC2C
    mov si, ax
    mov ax, 0xB000
    mov ds, ax
    mov ax, 1
    mov bx, 0
    mov cl, 28
    mov ch, 9
    mov dx, 0x1A80
    call DRAW_TILEMAP_DX
    call FIELD_FRAME
    pop cx
    inc cx
    cmp cx, 75
    jb .frame
    FILLPAL 0, 15, 0x0FFF, 0x0400
    call FIELD_FRAME
    call WAIT_VBLANK
    mov ax, 0
    mov [ss:0xD513], ax
    out 0x12, al
    out 0x13, al
    FILLMAP 1, 0x01FF
    mov ax, 14
    call READ_PROGRESS
    inc al
    mov dx, ax
    mov al, 14
    call WRITE_PROGRESS
    call INIT_MAP_NPCS
    call FIELD_FRAME
    mov cx, 16
.fade:
    push cx
    STEP STEP_DOWN_TARGET, 0, 15
    call FIELD_FRAME
    WAIT 7
    pop cx
    loop .fade
    ret

; --- The two-stage effect ---
two_stage:
    LOADFROM 0xB000, 0xE7DC, 0x80, 9, 0xE7BC, 11, 0xC400
    EFFECT 65
    mov cx, 30
.first:
    push cx
    test cl, 1
    jz .hidden
    SCREEN 32, 0xD59D, bl
    SCREEN 104, 0xD59F, bh
    mov si, 0xE8FC
    GRID 0xB000, 2, 6, 0x1680
.hidden:
    call FIELD_FRAME
    pop cx
    loop .first
    call FIELD_FRAME
    EFFECT 65
    LOADFROM 0xB000, 0xE934, 0x80, 31, 0xE914, 11, 0xC400
    xor cx, cx
.second:
    push cx
    SCREEN 0, 0xD59D, bl
    SCREEN 112, 0xD59F, bh
    mov ax, cx
    shr ax, 3
    and ax, 7
    mov dx, 48
    mul dx
    add ax, 0xED14
    mov si, ax
    GRID 0xB000, 6, 4, 0x1680
    call FIELD_FRAME
    pop cx
    inc cx
    cmp cx, 64
    jb .second
    call FIELD_FRAME
    ret

; --- The upper-left overlay ---
upper_left_start:
    mov al, 0xF1
    out 0xC2, al
    LOADFROM 0x2000, 0xBC14, 0x80, 16, 0xBBD4, 10, 0xC400
    mov word [ss:0xD501], 0x2CB1
    ret

upper_left_draw:
    mov al, 0xF1
    out 0xC2, al
    mov bx, [ss:0xC80C]
    shr bx, 3
    and bx, 3
    mov si, bx
    shl si, 4
    shl bx, 1
    add si, bx
    add si, 0xBE14
    SCREEN 68, 0xD59D, bl
    SCREEN 92, 0xD59F, bh
    mov ax, 0
    GRID 0x2000, 3, 3, 0x1480
    ret

; --- Fades ---
scroll_fade:
    MUSICFADE 4
    mov cx, 64
.frame:
    push cx
    test cl, 3
    jnz .kept
    STEP DARKEN_STEP, 0, 15
.kept:
    pop cx
    push cx
    test cl, 15
    jnz .no_row
    call TOP_EDGE
.no_row:
    pop cx
    push cx
    inc word [ss:0xD524]
    dec word [ss:0xD59F]
    dec byte [ss:0xD512]
    dec byte [ss:0xD514]
    call FIELD_FRAME
    pop cx
    loop .frame
    ret

darken_all:
    mov cx, 16
.step:
    push cx
    STEP DARKEN_STEP, 0, 15
    call WAIT_VBLANK
    call DMA_PALETTES
    call WAIT_VBLANK
    pop cx
    loop .step
    ret

sound_and_field:
    mov cx, 16
.step:
    push cx
    STEP DARKEN_STEP, 0, 16
    mov cx, 4
    call WAIT_FIELD
    pop cx
    loop .step
    ret

rising:
    mov cx, 64
.walk:
    push cx
    call four_frames
    call FIELD_FRAME
    pop cx
    loop .walk
    MUSICFADE 2
    mov cx, 32
.dark:
    push cx
    STEP DARKEN_STEP, 0, 15
    call four_frames
    call FIELD_FRAME
    call FIELD_FRAME
    pop cx
    loop .dark
    WAIT 35
    FILLMAP 0, 0x1FEF
    FILLMAP 1, 0x01FF
    call INIT_PLAYER
    mov byte [ss:0xD521], 8
    mov word [ss:0xD524], 0xFFE0
    call FADE_FIELD
    EFFECT 76
    mov cx, 104
.drop:
    push cx
    call four_frames
    add word [ss:0xD524], 2
    call FIELD_FRAME
    pop cx
    loop .drop
    WAIT 75
    EFFECT 18
    WAIT 30
    ret

; --- The vignette ---
%macro SAVE_ALL 0
    pusha
    push ds
    push es
%endmacro

%macro RESTORE_ALL 0
    pop es
    pop ds
    popa
%endmacro

large_grid:
    SAVE_ALL
    mov ax, [ss:0xC80C]
    shr ax, 2
    and ax, 3
    mov dx, 40
    mul dx
    add ax, 0xDB1C
    mov bl, 0x68
    mov bh, 0xE3
    jmp column_at

middle_grid:
    SAVE_ALL
    mov al, [ss:0xD702]
    mov ah, 0
    mov dx, 36
    mul dx
    add ax, 0xE1FC
    mov bl, 0x68
    mov bh, 0x40
    mov cx, 0x0902
    mov dx, 0x14B0
    jmp column_drawn

small_grid:
    SAVE_ALL
    mov al, [ss:0xD700]
    mov ah, 0
    mov dx, 24
    mul dx
    add ax, 0xFB54
    mov bl, 0x68
    mov bh, 0x18
    mov cx, 0x0602
    mov dx, 0x1280
    jmp column_drawn

column_at:
    mov cx, 0x0A02
    mov dx, 0x16EC
column_drawn:
    mov si, ax
    mov al, 0xF1
    out 0xC2, al
    push 0x2000
    pop ds
    call SPRITE_GRID_DX
    RESTORE_ALL
    ret

marker:
    SAVE_ALL
    mov bl, [ss:0xD522]
    mov ax, [ss:0xD524]
    sub ax, 16
    mov bh, al
    mov dx, 0x1280
    call SPRITE_16X16
    RESTORE_ALL
    ret

grid_offsets:
    SAVE_ALL
    mov al, 0xF1
    out 0xC2, al
    inc word [ss:0xD700]
    cmp word [ss:0xD700], 8
    jb .drawn
    mov word [ss:0xD700], 0
    inc word [ss:0xD702]
    cmp word [ss:0xD702], 7
    jne .drawn
    mov word [ss:0xD702], 4
.drawn:
    mov bl, [ss:0xD702]
    mov bh, 0
    shl bx, 6
    add bx, 0xD07C
    mov si, bx
    mov ax, [ss:0xD522]
    sub ax, 24
    mov bl, al
    mov ax, [ss:0xD524]
    sub ax, 20
    mov bh, al
    GRID 0x2000, 8, 4, 0x1484
    RESTORE_ALL
    ret

clear_counters:
    mov word [ss:0xD700], 0
    mov word [ss:0xD702], 0
    mov word [ss:0xD704], 0
    mov word [ss:0xD706], 0
    mov word [ss:0xD708], 0
    mov word [ss:0xD70A], 0
    mov word [ss:0xD70C], 0
    ret

; LOADF1 tiles, first, count, palette, slot
%macro LOADF1 5
    mov al, 0xF1
    out 0xC2, al
    LOADFROM 0x2000, %1, %2, %3, %4, %5, 0xC600
%endmacro

around_player:
    call marker
    call PLAYER_SPRITE
    call grid_offsets
    call PLAYER_TIMERS
    ret

flash_frame:
    call large_grid
    call around_player
    call WAIT_VBLANK
    call DMA_PALETTES
    ret

; SMALLFRAME wait: the small column, walkers, VBlank, DMA and `wait` frames.
%macro SMALLFRAME 1
    call small_grid
    call PLAYER_TIMERS
    call WAIT_VBLANK
    call DMA_PALETTES
    WAIT %1
%endmacro

; SWEEP start, step: 16 frames of the backdrop colour.
%macro SWEEP 2
    mov bx, %1
    mov cx, 16
%%frame:
    push cx
    push bx
    call WAIT_VBLANK
    pop bx
    mov al, 0
    out 0x00, al
    mov al, 0xF0
    out 0x01, al
    mov [ss:0xFFE0], bx
    add bx, %2
    pop cx
    loop %%frame
%endmacro

vignette:
    call BACKUP_DISPLAY
    mov [ss:0xD6FE], ax
    call clear_counters
    mov byte [ss:0xC811], 0
    mov byte [ss:0xC019], 1
    mov cx, 16
.fade_out:
    push cx
    STEP DARKEN_STEP, 0, 8
    STEP DARKEN_STEP, 9, 7
    call WAIT_VBLANK
    call READ_KEYPAD
    call DMA_PALETTES
    WAIT 4
    pop cx
    loop .fade_out
    FILLMAP 0, 0x01FF
    FILLMAP 1, 0x01FF
    FILLPAL 0, 8, 0, 0xC600
    FILLPAL 9, 7, 0, 0xC600
    push bx
    mov bx, [ss:0xD6FE]
    and bx, 3
    shl bx, 5
    add bx, 0x9DD8
    LOADFROM 0xB000, 0x9E58, 0x80, 4, bx, 9, 0xC600
    mov bx, [ss:0xD6FE]
    shl bx, 5
    add bx, 0xC0DC
    LOADF1 0xC17C, 0x84, 120, bx, 10
    mov bx, [ss:0xD6FE]
    shl bx, 5
    add bx, 0xD3BC
    LOADF1 0xD45C, 0xEC, 54, bx, 11
    pop bx
    mov cx, 16
.fade_in:
    push cx
    STEP STEP_UP_TOWARD, 8, 3
    call marker
    call PLAYER_SPRITE
    call PLAYER_TIMERS
    WAIT 3
    call DMA_PALETTES
    pop cx
    loop .fade_in
    mov cx, 150
.around:
    push cx
    call around_player
    call WAIT_VBLANK
    pop cx
    loop .around
    EFFECT 102
    FILLPAL 0, 16, 0x0FFF, 0xC400
    call WAIT_VBLANK
    call DMA_PALETTES
    WAIT 30
    mov cx, 128
.white:
    push cx
    test cl, 7
    jnz .kept
    STEP STEP_DOWN_TARGET, 0, 16
.kept:
    call flash_frame
    pop cx
    loop .white
    mov cx, 60
.column:
    push cx
    call flash_frame
    pop cx
    loop .column
    mov cx, 16
.dark:
    push cx
    STEP DARKEN_STEP, 0, 16
    call flash_frame
    pop cx
    loop .dark
    push bx
    push dx
    mov bx, [ss:0xD6FE]
    and bx, 3
    mov ax, 0x600
    mul bx
    add ax, 0xE354
    mov di, ax
    shl bx, 5
    add bx, 0xE2D4
    mov al, 0xF1
    out 0xC2, al
    push 0x2000
    pop ds
    mov si, di
    mov ax, 0x80
    mov cx, 48
    call COPY_TILES
    mov si, bx
    mov ax, 9
    mov cx, 1
    mov di, 0xC600
    call COPY_PALETTES
    mov bx, [ss:0xD6FE]
    shl bx, 5
    add bx, 0xDBBC
    LOADF1 0xDC5C, 0xB0, 45, bx, 10
    pop dx
    pop bx
    call clear_counters
    mov cx, 16
.small_in:
    push cx
    STEP STEP_UP_TOWARD, 8, 3
    SMALLFRAME 3
    pop cx
    loop .small_in
    EFFECT 102
    mov cx, 5
.middle:
    push cx
    inc word [ss:0xD702]
    call middle_grid
    SMALLFRAME 4
    pop cx
    loop .middle
    EFFECT 106
    mov cx, 3
.small:
    push cx
    inc word [ss:0xD700]
    SMALLFRAME 8
    pop cx
    loop .small
    mov cx, 16
.bright:
    push cx
    STEP BRIGHTEN_STEP, 0, 16
    SMALLFRAME 3
    pop cx
    loop .bright
    cmp byte [ss:0xD6FE], 4
    jne .no_flourish
    WAIT 5
    EFFECT 156
    SWEEP 0x000, 0x111
    WAIT 4
    EFFECT 156
    SWEEP 0x00F, -1
    WAIT 4
    EFFECT 156
    SWEEP 0xFFF, -0x111
    WAIT 4
    EFFECT 156
    SWEEP 0xF00, 0x011
.no_flourish:
    WAIT 75
    mov byte [ss:0xC811], 1
    mov byte [ss:0xC019], 1
    call RESTORE_FIELD
    call FADE_FIELD
    ret

; --- The picture sequence and the panel ---
picture:
    mov bp, [ss:0xC818]
    shl bp, 4
    add bp, 0x35A2
    mov ax, [cs:bp]
    out 0xC2, al
    push 0x2000
    pop ds
    mov si, [cs:bp + 2]
    mov cx, [cs:bp + 4]
    mov ax, 0x100
    call COPY_TILES
    FILLPAL 15, 1, 0, 0xC400
    mov al, 0xF0
    out 0xC2, al
    push 0x2000
    pop ds
    mov ax, 15
    mov cx, 1
    mov si, 0
    mov di, 0xC600
    call COPY_PALETTES
    call FIELD_FRAME
    mov word [ss:0xC814], 0x0820
    mov word [ss:0xC816], 0x60C0
    cmp byte [cs:bp + 8], 0
    jne .window
    FILLPAL 0, 15, 0, 0xC400
    mov word [ss:0xC814], 0
    mov word [ss:0xC816], 0
.window:
    mov ax, [cs:bp]
    out 0xC2, al
    push 0x2000
    pop ds
    mov ax, 3
    mov bl, 0
    mov bh, [cs:bp + 8]
    mov cl, 28
    mov ch, 18
    sub ch, bh
    mov si, [cs:bp + 6]
    mov dx, 0x1F00
    call DRAW_TILEMAP_DX
    mov cx, 16
.in:
    push cx
    STEP STEP_UP_TOWARD, 15, 1
    call FIELD_FRAME
    call READ_KEYPAD
    pop cx
    loop .in
    mov cx, [cs:bp + 12]
    add cx, 100
.hold:
    push cx
    call FIELD_FRAME
    call READ_KEYPAD
    pop cx
    loop .hold
    mov cx, 16
.out:
    push cx
    STEP DARKEN_STEP, 15, 1
    call FIELD_FRAME
    call READ_KEYPAD
    pop cx
    loop .out
    FILLMAP 3, 0x1FEF
    mov word [ss:0xC814], 0x0820
    mov word [ss:0xC816], 0x60C0
    inc word [ss:0xC818]
    ret

panel:
    mov al, 0xEF
    out 0xC2, al
    LOADFROM 0x2000, 0x27F0, 0x100, 33, 0x27D0, 15, 0xC600
    mov ax, 3
    mov bx, 0x0D0A
    mov cx, 0x030F
    mov si, 0x2C10
    mov dx, 0x1F00
    call DRAW_TILEMAP_DX
    FILLPAL 15, 1, 0, 0xC400
    mov cx, 16
.in:
    push cx
    STEP STEP_UP_TOWARD, 15, 1
    mov cx, 4
    call WAIT_FIELD
    pop cx
    loop .in
    ret

; --- The ending ---
ending:
    mov cx, 16
.out:
    push cx
    STEP DARKEN_STEP, 0, 16
    call WAIT_VBLANK
    call DMA_PALETTES
    WAIT 8
    pop cx
    loop .out
    WAIT 75
    mov al, 0
    out 0x00, al
    mov al, 0xF0
    out 0x01, al
    mov al, 0
    out 0x10, al
    out 0x11, al
    out 0x12, al
    out 0x13, al
    mov byte [ss:0xC812], 0
    mov al, 0xEF
    out 0xC2, al
    LOADFROM 0x2000, 0x2CEA, 0, 41, 0x2C6A, 0, 0xC600
    mov ax, 0
    mov bx, 0
    mov cx, 0x121C
    mov si, 0x320A
    call DRAW_TILEMAP
    mov cx, 16
.in:
    push cx
    STEP STEP_UP_TOWARD, 0, 1
    call WAIT_VBLANK
    call DMA_PALETTES
    mov al, 0x01
    out 0x00, al
    mov al, 0xF1
    out 0x01, al
    mov al, 0x32
    out 0x07, al
    pop cx
    loop .in
    LOADFROM 0x9000, 0x3418, 0x1F3, 8, 0x0000, 15, 0xC400
.blink:
    mov dx, [ss:0xC80C]
    shr dx, 5
    and dx, 1
    shl dx, 2
    add dx, 0x2FF3
    mov ax, 0
    mov bx, 0x7CD0
    call SET_SPRITE_16X16
    call DMA_SPRITES
    call WAIT_VBLANK
    call DMA_PALETTES
    mov al, 0x05
    out 0x00, al
    mov al, 0xF1
    out 0x01, al
    mov al, 0
    out 0x05, al
    mov al, 4
    out 0x06, al
    call READ_KEYPAD
    test byte [ss:0xC804], 0x04
    jz .blink
    mov cx, 16
.dark:
    push cx
    STEP DARKEN_STEP, 0, 1
    call WAIT_VBLANK
    call DMA_PALETTES
    mov al, 0x01
    out 0x00, al
    mov al, 0xF1
    out 0x01, al
    pop cx
    loop .dark
    WAIT 30
    mov byte [ss:0xD0E5], 1
    mov ax, 0
    mov bx, 6
    push word 0x4000            ; the menu's return lands in the main routine
    push word 0x0EE0
    jmp OPEN_PARTY_MENU

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
