; Stand-ins for the story scenes' handler-driven effects, NPC choreography and sprite-grid
; pictures of bank 0x3C (the periodic sound and its red fade, the flying sprite, the random
; poses, the NPC and player moves with their departure scenes and side strips, the grids drawn by
; frame handlers, the table-driven grids and the overlays), written from the routines'
; descriptions for the differential tests in tests/game/routines/story/scenes. These are
; stand-ins, not the game's code. Each entry sits at the game's ROM address and jumps to its body
; at 0x3C8000 on. Their callees (the library's waits, random numbers, tiles, palettes and
; sprites, the field's frame, people and progress, the scene grids and sounds, the sound driver)
; run natively on both sides. The tests lay these bytes over the scene commands' synthetic field
; and place the frame tables themselves.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

%define WAIT_FRAMES      0x4000:0x0000
%define WAIT_VBLANK      0x4000:0x0009
%define READ_KEYPAD      0x4000:0x005C
%define RANDOM_BYTE      0x4000:0x01BD
%define COPY_TILES       0x4000:0x028E
%define COPY_PALETTES    0x4000:0x0582
%define BRIGHTEN_STEP    0x4000:0x05C5
%define DARKEN_STEP      0x4000:0x0607
%define STEP_UP_TOWARD   0x4000:0x063D
%define STEP_DOWN_TARGET 0x4000:0x0696
%define STEP_TOWARD      0x4000:0x06EF
%define DMA_PALETTES     0x4000:0x078A
%define SPRITE_16X16     0x4000:0x0815
%define PLAYER_TIMERS    0x5000:0x0163
%define PLAYER_SPRITE    0x5000:0x01C4
%define FIELD_FRAME      0x5000:0x05A6
%define INIT_MAP_NPCS    0x5000:0x25FE
%define WAIT_NPC_MOVES   0x5000:0x282F
%define NPC_DRAW         0x5000:0x297E
%define WRITE_PROGRESS   0x5000:0x7E1E
%define SOUND_EFFECT     0xD000:0xD434
%define WALK_ROWS_FIRST  0xC000:0x012D
%define WALK_COLS_FIRST  0xC000:0x01B0
%define GRID             0xC000:0x028C
%define GRID_DX          0xC000:0x02A3
%define SCENE_SOUND      0x00EA
%define SPARKLE          0x02CC
%define DARKEN_EFFECT    0x0555


; SCREEN position, view word, byte destination: AX = position - view, its low byte stored.
%macro SCREEN 3
    mov ax, %1
    sub ax, [ss:%2]
    mov %3, al
%endmacro

; FRAMES count: that many field frames, CX counting them on the stack.
%macro FRAMES 1
    mov cx, %1
%%frame:
    push cx
    call FIELD_FRAME
    pop cx
    loop %%frame
%endmacro

; MAP bank: the bank at 0x2000, DS = 0x2000 through AX.
%macro MAP 1
    mov al, %1
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
%endmacro

; COPY tiles, first, count, palette, slot, set: from DS as mapped.
%macro COPY 6
    mov si, %1
    mov ax, %2
    mov cx, %3
    call COPY_TILES
    mov si, %4
    mov ax, %5
    mov cx, 1
    mov di, %6
    call COPY_PALETTES
%endmacro

; LOAD tiles, first, count, palette, slot, set: bank 0xF1 at 0x2000, the tiles, then one palette.
%macro LOAD 6
    MAP 0xF1
    COPY %1, %2, %3, %4, %5, %6
%endmacro

; STEPS routine, first, count, times, beat (0 VBlank, 1 VBlank and keys, 2 field frame), pause:
; palette steps with CX counting on the stack.
%macro STEPS 6
    mov cx, %4
%%step:
    push cx
    mov al, %2
    mov cl, %3
    call %1
%if %5 == 2
    call FIELD_FRAME
%else
    call WAIT_VBLANK
%if %5 == 1
    call READ_KEYPAD
%endif
    call DMA_PALETTES
%endif
%if %6 != 0
    mov cx, %6
    call WAIT_FRAMES
%endif
    pop cx
    loop %%step
%endmacro

; MOVE record, step field (10 or 12), step, pose: a record in use set walking one cell.
%macro MOVE 4
    cmp byte [ss:%1], 0xFF
    je %%empty
    mov word [ss:%1 + %2], %3
    mov byte [ss:%1], %4
    mov byte [ss:%1 + 14], 1
%%empty:
%endmacro

; PROGRESS counter, value
%macro PROGRESS 2
    mov al, %1
    mov dl, %2
    call WRITE_PROGRESS
%endmacro

; GRID_AT columns, rows, tiles, offset: the grid at BX with AX = 0.
%macro GRID_AT 4
    mov ax, 0
    mov cx, ((%2) << 8) | (%1)
    mov dx, %4
    mov si, %3
    call GRID_DX
%endmacro

%macro TEXT_TILES 0
    mov ax, 0x9000
    mov ds, ax
    mov ax, 0x100
    mov cx, 0x100
    mov si, 0x0080
    call COPY_TILES
%endmacro

CART_BANK 0x3C
    AT 0x0F98                              ; start_intro_periodic_sound_fade
    jmp sound_fade
    AT 0x0FE3                              ; update_intro_periodic_sound
    jmp periodic_sound
    AT 0x0FF9                              ; start_intro_secondary_moving_sprite
    jmp flyer_start
    AT 0x1042                              ; finish_intro_secondary_moving_sprite
    jmp flyer_finish
    AT 0x1087                              ; draw_intro_secondary_moving_sprite
    jmp flyer_draw
    AT 0x1137                              ; start_intro_random_sprite_animation
    mov word [ss:0xD501], 0x113F
    ret
    AT 0x113F                              ; update_intro_random_sprite_animation
    jmp random_poses
    AT 0x1174                              ; stop_intro_random_sprite_animation
    jmp stop_poses
    AT 0x11A4                              ; move_intro_first_npc_up
    jmp first_npc_up
    AT 0x11CE                              ; move_intro_player_to_center
    jmp player_to_center
    AT 0x11E3                              ; move_intro_three_npcs_away
    jmp three_npcs_away
    AT 0x126A                              ; animate_intro_npc_departure_scene
    jmp npc_departure
    AT 0x1644                              ; animate_intro_player_departure_strip
    jmp player_departure
    AT 0x172E                              ; animate_intro_strip_at_right
    jmp strip_at_right
    AT 0x185C                              ; animate_intro_strip_at_left
    jmp strip_at_left
    AT 0x1B60                              ; animate_intro_large_sprite_overlay
    jmp large_overlay
    AT 0x1D25                              ; start_intro_scrolling_sprite_grid
    jmp scrolling_start
    AT 0x1D7D                              ; update_intro_scrolling_sprite_grid
    jmp scrolling_frame
    AT 0x1DFA                              ; start_intro_static_sprite_grid
    jmp static_start
    AT 0x1E2A                              ; draw_intro_static_sprite_grid
    jmp static_draw
    AT 0x1EC3                              ; animate_intro_progress_sprite_grid
    jmp progress_grid
    AT 0x1FAA                              ; animate_intro_alternate_sprite_grid
    jmp alternate_grid
    AT 0x2086                              ; animate_intro_particles_with_dual_overlays
    jmp dual_overlays
    AT 0x2147                              ; draw_intro_first_overlay_grid
    jmp first_overlay
    AT 0x2187                              ; draw_intro_second_overlay_grid
    jmp second_overlay
    AT 0x21CC                              ; finish_intro_dual_overlay_scene
    jmp finish_dual
    AT 0x2229                              ; start_intro_oscillating_grid
    jmp oscillating_start
    AT 0x2268                              ; update_intro_oscillating_grid
    jmp oscillating_frame
    AT 0x22C0                              ; start_intro_multi_grid_sequence
    jmp sequence_start
    AT 0x2326                              ; update_intro_multi_grid_sequence
    jmp sequence_frame

    AT 0x8000
; --- The periodic sound and its red fade ---
sound_fade:
    mov word [ss:0xD501], 0x0FE3
    mov byte [ss:0xD6FE], 1
    mov byte [ss:0xD519], 1
    mov si, 0xC600
    mov cx, 64
.red:
    and word [ss:si], 0x0F00
    add si, 2
    loop .red
    STEPS STEP_DOWN_TARGET, 0, 4, 8, 0, 0
    mov byte [ss:0xD519], 0
    mov ax, 0
    ret

periodic_sound:
    dec byte [ss:0xD6FE]
    jnz .done
    mov byte [ss:0xD6FE], 40
    mov al, 107
    call SOUND_EFFECT
.done:
    ret

; --- The flying sprite ---
flyer_start:
    LOAD 0x0A00, 0x80, 0x40, 0x09C0, 0x0E, 0xC400
    mov word [ss:0xD503], 0x1087
    SCREEN 0x1F8, 0xD59D, [ss:0xD6FE]
    SCREEN 0x1C8, 0xD59F, [ss:0xD6FF]
    ret

flyer_finish:
    mov dl, [ss:0xD0DD]
    sub dl, 0x20
    mov dh, [ss:0xD0DE]
    sub dh, 0x1D
    mov cx, 16
.glide:
    push cx
    add [ss:0xD6FE], dl
    add [ss:0xD6FF], dh
    push dx
    FRAMES 2
    pop dx
    pop cx
    loop .glide
    FRAMES 30
    mov word [ss:0xD503], 0
    mov al, 43
    call SOUND_EFFECT
    ret

; QUARTER x offset, y offset, tile offset: one 16 x 16 sprite of the frame in DX.
%macro QUARTER 3
    mov bl, [ss:0xD6FE]
    add bl, %1
    mov bh, [ss:0xD6FF]
    add bh, %2
    push dx
    add dx, %3
    call SPRITE_16X16
    pop dx
%endmacro

flyer_draw:
    mov dx, [ss:0xC80C]
    shr dx, 2
    and dx, 3
    shl dx, 4
    add dx, 0x0C80
    QUARTER 0, 0, 0
    QUARTER 16, 0, 4
    QUARTER 0, 16, 8
    QUARTER 16, 16, 12
    ret

; --- Random poses ---
%macro RANDOM_POSE 0
    call RANDOM_BYTE
    and al, 3
    or al, 8
%endmacro

%macro NPC_POSE 1
    cmp byte [ss:%1], 0xFF
    je %%empty
    RANDOM_POSE
    mov [ss:%1], al
%%empty:
%endmacro

random_poses:
    test word [ss:0xC80C], 0x3F
    jnz .done
    RANDOM_POSE
    mov [ss:0xD521], al
    NPC_POSE 0xD5C2
    NPC_POSE 0xD5D6
    NPC_POSE 0xD5EA
.done:
    ret

%macro NPC_REST 1
    cmp byte [ss:%1], 0xFF
    je %%empty
    mov byte [ss:%1], 8
%%empty:
%endmacro

stop_poses:
    mov word [ss:0xD501], 0
    mov byte [ss:0xD521], 8
    add word [ss:0xD5B6], 0x140
    NPC_REST 0xD5C2
    NPC_REST 0xD5D6
    NPC_REST 0xD5EA
    ret

; --- NPC and player moves ---
first_npc_up:
    mov byte [ss:0xC811], 1
    or byte [ss:0xD5AE], 0x80
    mov word [ss:0xD5AE + 12], 0xFFFF
    mov byte [ss:0xD5AE + 14], 1
    call WAIT_NPC_MOVES
    mov byte [ss:0xC811], 0
    ret

; WALK_TO column, row: rows first, then facing up.
%macro WALK_TO 2
    mov bx, ((%2) << 8) | (%1)
    call WALK_ROWS_FIRST
    mov byte [ss:0xC810], 1
    mov byte [ss:0xD521], 2
%endmacro

player_to_center:
    WALK_TO 12, 12
    ret

%macro STAND 1
    cmp byte [ss:%1], 0xFF
    je %%empty
    mov byte [ss:%1], 2
%%empty:
%endmacro

three_npcs_away:
    MOVE 0xD5FE, 10, 0xFFFF, 0xC4
    MOVE 0xD612, 10, 0x0001, 0xC6
    MOVE 0xD626, 12, 0x0001, 0xC0
    call WAIT_NPC_MOVES
    STAND 0xD5FE
    STAND 0xD612
    STAND 0xD626
    ret

; --- The NPCs' departure scene ---
npc_departure:
    MAP 0xEF
    COPY 0x361A, 0x80, 0xE0, 0x35FA, 0x0E, 0xC400
    STEPS DARKEN_STEP, 0x0D, 1, 16, 0, 0
    PROGRESS 0, 1
    call INIT_MAP_NPCS
    SCREEN 0xA8, 0xD59D, bl
    SCREEN 0x80, 0xD59F, bh
    mov bp, 0x13E6
.record:
    mov cx, [cs:bp]
    jcxz .end
    mov ax, [cs:bp + 4]
    or ax, ax
    jz .silent
    call SOUND_EFFECT
.silent:
    mov cl, [cs:bp]
.frame:
    push cx
    push bx
    push bp
    MAP 0xEF
    mov ax, 0
    mov cx, 0x0A0A
    mov si, 0x521A
    add si, [cs:bp + 2]
    call GRID
    call FIELD_FRAME
    pop bp
    pop bx
    pop cx
    dec cl
    jnz .frame
    add bp, 6
    jmp .record
.end:
    mov al, 39
    call SOUND_EFFECT
    STEPS BRIGHTEN_STEP, 0, 16, 16, 0, 0
    PROGRESS 0, 1
    call INIT_MAP_NPCS
    call FIELD_FRAME
    mov cx, 50
    call WAIT_FRAMES
    STEPS STEP_TOWARD, 0, 16, 16, 0, 4
    MOVE 0xD5FE, 10, 0x0001, 0xC6
    MOVE 0xD612, 10, 0xFFFF, 0xC4
    MOVE 0xD626, 12, 0xFFFF, 0xC2
    call WAIT_NPC_MOVES
    TEXT_TILES
    ret

; --- The player's departure strip ---
; FLICKER frames, value: progress counter 5 at the value, the NPCs rebuilt, a field frame.
%macro FLICKER 1
%%frame:
    push cx
    PROGRESS 5, %1
    call INIT_MAP_NPCS
    call FIELD_FRAME
    pop cx
    loop %%frame
%endmacro

player_departure:
    WALK_TO 17, 17
    LOAD 0x4C5C, 0x80, 0x8C, 0x4C3C, 0x0E, 0xC400
    MAP 0xF1
    mov al, 39
    call SCENE_SOUND
    mov si, 0x5DDC
    mov cx, 18
.frame:
    push cx
    push si
    SCREEN 0x108, 0xD59D, bl
    SCREEN 0xC8, 0xD59F, bh
    GRID_AT 4, 9, si, 0x1C80
    call FIELD_FRAME
    call WAIT_VBLANK
    call WAIT_VBLANK
    pop si
    pop cx
    add si, 72
    loop .frame
    mov cx, 8
.pass:
    push cx
    FLICKER 0
    mov cx, 8
    FLICKER 1
    pop cx
    loop .pass
    TEXT_TILES
    ret

; --- The side strips ---
%macro STRIP_FRAME 0
    GRID_AT 6, 9, si, 0x1C80
    call FIELD_FRAME
    mov cx, 7
    call WAIT_FRAMES
%endmacro

; SIDE_STRIP x, y: the strip over map pixel (x, y).
%macro SIDE_STRIP 2
    LOAD 0x2820, 0x80, 0x7A, 0x2620, 0x0E, 0xC400
    mov al, 0xF1
    out 0xC2, al
    mov cx, 8
%%pass:
    push cx
    mov al, 32
    call SOUND_EFFECT
    SCREEN %1, 0xD59D, bl
    SCREEN %2, 0xD59F, bh
    mov si, 0x3760
    STRIP_FRAME
    SCREEN %1, 0xD59D, bl
    SCREEN %2, 0xD59F, bh
    mov si, 0x37CC
    STRIP_FRAME
    pop cx
    loop %%pass
    in al, 0x00
    mov dl, al
    in al, 0x01
    mov dh, al
    mov al, dl
    out 0x00, al
    mov al, 0xF2
    out 0x01, al
    mov cx, 3
%%flash:
    push cx
    push dx
    mov al, 59
    call SOUND_EFFECT
    mov cx, 8
    call WAIT_FRAMES
    mov al, 0
    out 0x00, al
    mov al, 0xF2
    out 0x01, al
    mov cx, 8
    call WAIT_FRAMES
    pop dx
    mov al, dl
    out 0x00, al
    mov al, 0xF2
    out 0x01, al
    pop cx
    loop %%flash
    mov al, dl
    out 0x00, al
    mov al, dh
    out 0x01, al
    call INIT_MAP_NPCS
    mov al, 144
    call SOUND_EFFECT
    SCREEN %1, 0xD59D, bl
    SCREEN %2, 0xD59F, bh
    mov si, 0x3760
    mov cx, 5
%%close:
    push cx
    push si
    push bx
    STRIP_FRAME
    pop bx
    pop si
    pop cx
    add si, 108
    loop %%close
    ret
%endmacro

strip_at_right:
    SIDE_STRIP 0x108, 0xD0
strip_at_left:
    SIDE_STRIP 0xF8, 0xC0

; --- Grids drawn by frame handlers ---
%macro PICTURES 0
    mov ax, 0xB000
    mov ds, ax
%endmacro

; TIMES24 base / TIMES36 base: SI = base + 24 (36) x AX, without a multiplication.
%macro TIMES24 1
    mov si, ax
    shl si, 1
    add si, ax
    shl si, 3
    add si, %1
%endmacro

%macro TIMES36 1
    mov si, ax
    shl si, 3
    add si, ax
    shl si, 2
    add si, %1
%endmacro

scrolling_start:
    LOAD 0x3D14, 0x80, 0x20, 0x3CF4, 0x0D, 0xC400
    mov word [ss:0xD505], 0x1D7D
    mov word [ss:0xD6FE], 0
    mov word [ss:0xD700], 0xFFFC
    mov al, [ss:0xD0D6]
    push ax
    mov byte [ss:0xD0D6], 0
    mov bx, 0x0D2F
    call WALK_COLS_FIRST
    pop ax
    mov [ss:0xD0D6], al
    ret

scrolling_frame:
    mov di, 0xD6FE
    cmp word [ss:di], 0
    jnz .draw
    add word [ss:di + 2], 4
    mov bx, [ss:di + 2]
    mov ax, [cs:bx + 0x1DE2]
    or ax, ax
    jnz .count
    mov word [ss:di], 0
    mov word [ss:di + 2], 0xFFFC
    ret
.count:
    mov [ss:di], ax
.draw:
    dec word [ss:di]
    mov bx, [ss:di + 2]
    mov si, [cs:bx + 0x1DE0]
    MAP 0xF1
    mov ax, [ss:0xD522]
    sub ax, 16
    mov bl, al
    mov ax, [ss:0xD524]
    sub ax, 16
    mov bh, al
    GRID_AT 6, 6, si, 0x1A80
    ret

static_start:
    LOAD 0x42E4, 0x80, 0x0C, 0x42C4, 0x0D, 0xC400
    mov word [ss:0xD505], 0x1E2A
    ret

static_draw:
    MAP 0xF1
    mov dx, 0x1A80
    mov bl, [ss:0xD522]
    mov ax, [ss:0xD524]
    sub ax, 64
    mov bh, al
    mov cx, 4
.block:
    push cx
    mov ax, 0
    mov cx, 0x0202
    mov si, 0x4464
    call GRID_DX
    add bh, 16
    pop cx
    loop .block
    ret

oscillating_start:
    PICTURES
    COPY 0xA764, 0x80, 0x18, 0xA744, 0x09, 0xC400
    mov word [ss:0xD501], 0x2268
    mov word [ss:0xD6FE], 0
    mov word [ss:0xD700], 0
    mov al, 157
    call SOUND_EFFECT
    ret

oscillating_frame:
    mov bp, 0xD6FE
    inc word [ss:bp]
    cmp byte [ss:bp], 8
    jne .frame
    mov word [ss:bp], 0
    inc word [ss:bp + 2]
    cmp byte [ss:bp + 2], 3
    jne .frame
    mov word [ss:bp + 2], 0
.frame:
    mov al, [ss:bp + 2]
    mov ah, 0
    TIMES24 0xAA64
    PICTURES
    SCREEN 0xE8, 0xD59D, bl
    SCREEN 0xD0, 0xD59F, bh
    GRID_AT 2, 6, si, 0x1280
    ret

sequence_start:
    PICTURES
    mov si, 0xA5C0
    mov ax, 0x80
    mov cx, 0x0B
    call COPY_TILES
    mov si, 0xAACC
    mov ax, 0x8B
    mov cx, 0x32
    call COPY_TILES
    mov si, 0xB1BC
    mov ax, 0xBD
    mov cx, 0x18
    call COPY_TILES
    mov si, 0xA5A0
    mov ax, 0x09
    mov cx, 1
    mov di, 0xC400
    call COPY_PALETTES
    mov word [ss:0xD6FE], 0
    mov word [ss:0xD700], 0
    mov word [ss:0xD702], 0
    mov word [ss:0xD704], 0
    mov al, 39
    call SOUND_EFFECT
    mov word [ss:0xD501], 0x2326
    call FIELD_FRAME
    ret

; SLIDE tiles: a 3 x 2 grid at map X 0xE0 + AX, map Y 0xE0.
%macro SLIDE 1
    add ax, 0xE0
    sub ax, [ss:0xD59D]
    mov bl, al
    SCREEN 0xE0, 0xD59F, bh
    GRID_AT 3, 2, %1, 0x1280
%endmacro

sequence_frame:
    PICTURES
    mov bp, 0xD6FE
    inc word [ss:bp]
    mov ax, [ss:bp]
    cmp ax, 48
    jae .second
    shr ax, 3
    TIMES24 0xB10C
    SCREEN 0xE0, 0xD59D, bl
    SCREEN 0xD0, 0xD59F, bh
    GRID_AT 2, 6, si, 0x128B
.second:
    mov ax, [ss:bp]
    cmp ax, 32
    jb .small
    cmp ax, 44
    jae .small
    sub ax, 32
    shr ax, 2
    TIMES36 0xB4BC
    SCREEN 0x118, 0xD59D, bl
    SCREEN 0xD0, 0xD59F, bh
    GRID_AT 3, 6, si, 0x12BD
.small:
    mov ax, [ss:bp]
    cmp ax, 56
    jae .done
    cmp ax, 32
    jbe .slide
    mov ax, 32
.slide:
    mov di, ax
    shr ax, 1
    add ax, di
    SLIDE 0xA738
    mov ax, 0
    SLIDE 0xA720
    cmp word [ss:bp], 8
    jb .done
    mov ax, di
    SLIDE 0xA72C
    mov ax, di
    shr ax, 1
    SLIDE 0xA72C
.done:
    ret

; --- Table-driven grids, the large overlay and the dual overlays ---
%macro TIMES18 1
    mov si, ax
    shl si, 3
    add si, ax
    shl si, 1
    add si, %1
%endmacro

%macro TIMES8 1
    mov si, ax
    shl si, 3
    add si, %1
%endmacro

%macro PUSH_ALL 0
    pusha
    push ds
    push es
    push ss
%endmacro

%macro POP_ALL 0
    pop ss
    pop es
    pop ds
    popa
%endmacro

; GRID_TABLE table, member (0 progress, 1 alternate)
%macro GRID_TABLE 2
    LOAD 0x6774, 0x80, 0x0E, 0x6574, 0x0E, 0xC400
    mov al, 39
%if %2 == 0
    call SCENE_SOUND
%else
    call SOUND_EFFECT
%endif
    mov bp, %1
%%record:
    mov cx, [cs:bp]
    mov si, [cs:bp + 2]
    mov ax, [cs:bp + 4]
    add bp, 6
    jcxz %%end
    or ax, ax
    jz %%frame
%if %2 == 0
    PUSH_ALL
    PROGRESS 6, 10
    call INIT_MAP_NPCS
    POP_ALL
%else
    call INIT_MAP_NPCS
%endif
%%frame:
    push cx
    push si
    push bp
%if %2 == 0
    call PLAYER_SPRITE
%endif
    pop bp
    pop si
    push si
    push bp
    MAP 0xF1
    mov ax, 0x80
    mov cx, 0x3C
    call COPY_TILES
%if %2 == 0
    SCREEN 0xC8, 0xD59D, bl
    mov bh, 0
%else
    SCREEN 0x188, 0xD59D, bl
    SCREEN 0x100, 0xD59F, bh
%endif
    GRID_AT 6, 10, 0xB724, 0x1C80
    call FIELD_FRAME
    pop bp
    pop si
    pop cx
    loop %%frame
    jmp %%record
%%end:
    ret
%endmacro

progress_grid:
    GRID_TABLE 0x1F68, 0
alternate_grid:
    GRID_TABLE 0x2044, 1

large_overlay:
    call DARKEN_EFFECT
    LOAD 0x4590, 0x80, 0x24, 0x4570, 0x0D, 0xC400
    LOAD 0x4A9C, 0xA4, 0x0C, 0x4A7C, 0x0E, 0xC400
    mov byte [ss:0xD6FE], 0
    mov al, 114
    call SOUND_EFFECT
    mov cx, 150
.pass:
    push cx
    call PLAYER_SPRITE
    test word [ss:0xC80C], 1
    jz .npcs
    pop cx
    push cx
    cmp cx, 75
    jae .small
    mov ax, [ss:0xD522]
    sub ax, 4
    mov bl, al
    mov ax, [ss:0xD524]
    sub ax, 4
    mov bh, al
    MAP 0xF1
    mov al, [ss:0xD6FE]
    mov ah, 0
    TIMES18 0x4A10
    GRID_AT 3, 3, si, 0x1A80
.small:
    SCREEN 0xA0, 0xD59D, bl
    SCREEN 0xB0, 0xD59F, bh
    MAP 0xF1
    mov ax, [ss:0xC80C]
    shr ax, 2
    and ax, 3
    TIMES8 0x4C1C
    GRID_AT 2, 2, si, 0x1CA4
.npcs:
    call NPC_DRAW
    call PLAYER_TIMERS
    test word [ss:0xC80C], 3
    jnz .wait
    inc byte [ss:0xD6FE]
    cmp byte [ss:0xD6FE], 6
    jne .wait
    mov byte [ss:0xD6FE], 0
.wait:
    call WAIT_VBLANK
    call DMA_PALETTES
    pop cx
    loop .again
    jmp .over
.again:
    jmp .pass
.over:
    mov al, 0
    call SOUND_EFFECT
    mov al, 1
    call SOUND_EFFECT
    call FIELD_FRAME
    STEPS STEP_UP_TOWARD, 0, 4, 8, 1, 4
    ret

dual_overlays:
    mov al, 1
    call SPARKLE
    mov cx, 30
    call WAIT_FRAMES
    mov al, 103
    call SOUND_EFFECT
    STEPS BRIGHTEN_STEP, 0, 15, 16, 0, 3
    LOAD 0xBC14, 0x80, 0x10, 0xBBF4, 0x09, 0xC600
    LOAD 0x4590, 0x90, 0x24, 0x4570, 0x0A, 0xC600
    mov word [ss:0xD501], 0x2147
    mov word [ss:0xD503], 0x2187
    mov cx, 50
    call WAIT_FRAMES
    STEPS STEP_DOWN_TARGET, 0, 15, 16, 2, 7
    ret

first_overlay:
    MAP 0xF1
    mov ax, [ss:0xC80C]
    shr ax, 3
    and ax, 3
    TIMES18 0xBE14
    SCREEN 0x11C, 0xD59D, bl
    SCREEN 0xD0, 0xD59F, bh
    GRID_AT 3, 3, si, 0x1280
    ret

second_overlay:
    MAP 0xF1
    test word [ss:0xC80C], 1
    jz .done
    mov ax, [ss:0xC80C]
    shr ax, 4
    and ax, 3
    TIMES18 0x4A10
    SCREEN 0x11C, 0xD59D, bl
    SCREEN 0xDC, 0xD59F, bh
    GRID_AT 3, 3, si, 0x1490
.done:
    ret

finish_dual:
    STEPS BRIGHTEN_STEP, 0, 15, 16, 2, 3
    mov word [ss:0xD501], 0
    mov word [ss:0xD503], 0
    mov word [ss:0xD505], 0
    PROGRESS 6, 12
    call INIT_MAP_NPCS
    STEPS STEP_DOWN_TARGET, 0, 15, 16, 2, 3
    ret

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
