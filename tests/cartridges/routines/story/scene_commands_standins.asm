; Stand-ins for the story scenes' commands of bank 0x3C that turn, walk and pan the player and the
; field, shake the screens, draw sprite grids, sparkles and the particle shower, throw the
; projectiles, darken the effect palettes and play the orbiting-sprite scene, written from the
; routines' descriptions for the differential tests in tests/game/routines/story/scenes. These
; are stand-ins, not the game's code. Each entry sits at the game's ROM address and, where the
; body does not fit, jumps to it from 0x3C2000 on. Their callees (the library's waits, random
; numbers, tiles, palettes and sprites, the field's walk, frame, map edges, player sprite and
; people, the sound driver) run natively on both sides. The tests lay these bytes over the event
; commands' synthetic field and place the facing table (0x3C0125) and the burst's step tables
; (0x3C0501, 0x3C0509) themselves.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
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

%define WAIT_FRAMES      0x4000:0x0000
%define WAIT_VBLANK      0x4000:0x0009
%define READ_KEYPAD      0x4000:0x005C
%define RANDOM_RANGE     0x4000:0x01D7
%define COPY_TILES       0x4000:0x028E
%define COPY_PALETTES    0x4000:0x0582
%define BRIGHTEN_STEP    0x4000:0x05C5
%define DARKEN_STEP      0x4000:0x0607
%define STEP_TOWARD      0x4000:0x06EF
%define DMA_PALETTES     0x4000:0x078A
%define SPRITE_16X16     0x4000:0x0815
%define SPRITE_8X8       0x4000:0x0828
%define SPRITE_GRID      0x4000:0x0892
%define SPRITE_GRID_DX   0x4000:0x08C6
%define WAVE_QUARTER_ON  0x4000:0x0BC2
%define PLAYER_TIMERS    0x5000:0x0163
%define PLAYER_SPRITE    0x5000:0x01C4
%define FIELD_FRAME      0x5000:0x05A6
%define PLAYER_STEP      0x5000:0x0676
%define FINISH_MOVE      0x5000:0x0904
%define TOP_EDGE         0x5000:0x1963
%define BOTTOM_EDGE      0x5000:0x1989
%define LEFT_EDGE        0x5000:0x19AF
%define RIGHT_EDGE       0x5000:0x19D2
%define CLEAR_NPCS       0x5000:0x2490
%define BACKUP_NPCS      0x5000:0x24F3
%define RESTORE_NPCS     0x5000:0x250D
%define INIT_MAP_NPCS    0x5000:0x25FE
%define CHANNEL_RESET    0xD000:0xD0DB
%define SOUND_EFFECT     0xD000:0xD434
%define SCENE_SOUND      0x00EA

; LOAD tiles, first, count, palette, slot, set: bank 0xF1 at 0x2000, the tiles, then one palette.
%macro LOAD 6
    mov al, 0xF1
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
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

; SCREEN position, view word, byte register: AX = position - view, its low byte to the register.
%macro SCREEN 3
    mov ax, %1
    sub ax, [ss:%2]
    mov %3, al
%endmacro

CART_BANK 0x3C
    AT 0x0109                              ; turn_intro_player_from_facing_table
    mov bl, [ss:0xC810]
    mov bh, 0
    shl bx, 1
    mov al, [cs:bx + 0x0125]
    mov [ss:0xC810], al
    mov al, [cs:bx + 0x0126]
    mov [ss:0xD521], al
    ret
    AT 0x012D                              ; move_intro_player_vertical_first
    jmp walk_rows_first
    AT 0x01B0                              ; move_intro_player_horizontal_first
    jmp walk_columns_first
    AT 0x0233                              ; shake_intro_field
    jmp shake
    AT 0x028C                              ; append_intro_sprite_grid
    mov al, [ss:0xC80F]
    mov ah, 0
    push cx
    call SPRITE_GRID
    jmp grid_count
    AT 0x02A3                              ; append_intro_sprite_grid_offset
    mov al, [ss:0xC80F]
    mov ah, 0
    push cx
    call SPRITE_GRID_DX
    jmp grid_count
    AT 0x02BA                              ; animate_intro_falling_particles
    mov al, 0xFF
    jmp short sparkle_entry
    AT 0x02C0                              ; animate_intro_stationary_particles
    mov al, 0
    jmp short sparkle_entry
    AT 0x02C6                              ; animate_intro_return_particles
    mov al, 0
    jmp short sparkle_entry
    AT 0x02CC                              ; animate_intro_particle_sequence
sparkle_entry:
    jmp sparkle
    AT 0x0382                              ; animate_intro_projectile_burst
    jmp burst
    AT 0x0555                              ; darken_intro_effect_palette
    jmp darken_effect
    AT 0x0580                              ; initialize_intro_falling_particles
    jmp shower_setup
    AT 0x061F                              ; update_intro_falling_particles
    jmp shower_frame
    AT 0x06BE                              ; draw_intro_moving_effect_sprite
    jmp resting_sprite
    AT 0x06CE                              ; animate_intro_horizontal_projectile
    jmp falling_projectile
    AT 0x0760                              ; clear_intro_primary_callback
    xor ax, ax
    mov [ss:0xD501], ax
    ret
    AT 0x0767                              ; scroll_intro_field_up_and_back
    jmp pan
    AT 0x07D6                              ; animate_intro_orbiting_sprite_scene
    jmp orbit_scene
    AT 0x0A66                              ; draw_intro_secondary_orbit_sprites
    jmp secondary_figure
    AT 0x0A8D                              ; update_intro_orbiting_sprites
    jmp orbit_step
    AT 0x0B04                              ; draw_intro_primary_orbit_sprites
    jmp primary_figure
    AT 0x0B3D

    AT 0x2000
; --- Walks ---
; LEG count register, direction when negative, direction otherwise
%macro LEG 3
%%next:
    or %1, %1
    jz %%done
    js %%back
    dec %1
    mov bx, %3
    jmp short %%step
%%back:
    inc %1
    mov bx, %2
%%step:
    push dx
    call PLAYER_STEP
    call FINISH_MOVE
    pop dx
    jmp short %%next
%%done:
%endmacro

%macro WALK_START 0
    PUSH_ALL
    mov al, [ss:0xC811]
    push ax
    mov byte [ss:0xC811], 1
    sub bl, [ss:0xD0DD]
    sub bh, [ss:0xD0DE]
    mov dx, bx
%endmacro

%macro WALK_END 0
    pop ax
    mov [ss:0xC811], al
    POP_ALL
    retf
%endmacro

walk_rows_first:
    WALK_START
    LEG dh, 1, 0
    LEG dl, 2, 3
    WALK_END

walk_columns_first:
    WALK_START
    LEG dl, 2, 3
    LEG dh, 1, 0
    WALK_END

; --- Shake ---
shake_offset:
    mov ax, 0x1000
    call RANDOM_RANGE
    sub al, 8
    ret

scroll_both:
    out 0x10, al
    xchg al, ah
    out 0x11, al
    xchg al, ah
    out 0x12, al
    xchg al, ah
    out 0x13, al
    xchg al, ah
    ret

shake:
    PUSH_ALL
    call TOP_EDGE
    call BOTTOM_EDGE
    call LEFT_EDGE
    call RIGHT_EDGE
    in al, 0x11
    mov ah, al
    in al, 0x10
    mov bx, ax
    mov cx, 30
.jolt:
    push cx
    call shake_offset
    mov dl, al
    call shake_offset
    mov dh, al
    mov cx, 2
    call WAIT_FRAMES
    mov al, bl
    add al, dl
    mov ah, bh
    add ah, dh
    call scroll_both
    pop cx
    loop .jolt
    mov ax, bx
    call scroll_both
    POP_ALL
    retf

; --- Pan ---
; PAN_ROWS edge, scroll step (dec/inc), sprite step (inc/dec)
%macro PAN_ROWS 3
    mov cx, 7
%%row:
    push cx
    call %1
    mov cx, 16
%%pixel:
    push cx
    %2 byte [ss:0xD512]
    %2 byte [ss:0xD514]
    %2 word [ss:0xD59F]
    %3 word [ss:0xD524]
    call FIELD_FRAME
    pop cx
    loop %%pixel
    %2 byte [ss:0xD0DE]
    pop cx
    loop %%row
%endmacro

pan:
    PAN_ROWS TOP_EDGE, dec, inc
    mov cx, 75
    call WAIT_FRAMES
    PAN_ROWS BOTTOM_EDGE, inc, dec
    ret

; --- Sprite grids ---
grid_count:
    pop cx
    mov al, cl
    mul ch
    add [ss:0xC80F], al
    retf

; --- Sparkle ---
sparkle_frame:
    push bx
    call SPRITE_8X8
    call FIELD_FRAME
    mov cx, 4
    call WAIT_FRAMES
    pop bx
    ret

sparkle:
    PUSH_ALL
    push ax
    LOAD 0x64EC, 0x80, 4, 0x62EC, 14, 0xC400
    pop ax
    cmp al, 0xFF
    jne .npc
    mov bl, [ss:0xD522]
    mov bh, [ss:0xD524]
    jmp short .shown
.npc:
    mov ah, 0
    mov si, ax
    shl si, 2
    mov di, si
    shl si, 2
    add si, di
    add si, 0xD5AE
    mov ax, [ss:si + 6]
    shr ax, 1
    sub ax, [ss:0xD59D]
    add al, 4
    mov bl, al
    mov ax, [ss:si + 8]
    shr ax, 1
    sub ax, [ss:0xD59F]
    add al, 4
    mov bh, al
.shown:
    mov al, 1
    call SOUND_EFFECT
    mov dx, 0x2C80
    call sparkle_frame
    mov dx, 0x2C81
    call sparkle_frame
    mov dx, 0x2C82
    call sparkle_frame
    POP_ALL
    ret

; --- Particle shower ---
shower_setup:
    mov ax, [ss:0xD501]
    or ax, ax
    jz .free
    ret
.free:
    LOAD 0x08C0, 0x80, 2, 0x08A0, 14, 0xC400
    mov word [ss:0xD6FE], 0
    mov bp, 0xD700
    mov cx, 32
.particle:
    push cx
    mov ax, 0x4000
    call RANDOM_RANGE
    add ax, 336
    shl ax, 4
    mov [ss:bp + 0], ax
    mov ax, 0x4000
    call RANDOM_RANGE
    add ax, 336
    shl ax, 4
    mov [ss:bp + 2], ax
    mov ax, 0x1800
    call RANDOM_RANGE
    shl al, 2
    mov [ss:bp + 8], al
    mov ax, 0x1001
    call RANDOM_RANGE
    mov [ss:bp + 9], al
    mov ax, 0x1810
    call RANDOM_RANGE
    mov [ss:bp + 4], ax
    mov [ss:bp + 6], ax
    add bp, 11
    pop cx
    loop .particle
    mov word [ss:0xD501], 0x061F
    ret

shower_frame:
    mov ax, [ss:0xD6FE]
    inc ax
    cmp ax, 300
    jb .live
    mov word [ss:0xD501], 0
    ret
.live:
    mov [ss:0xD6FE], ax
    cmp ax, 25
    jne .particles
    mov al, 95
    call SOUND_EFFECT
.particles:
    mov bp, 0xD700
    mov cx, 32
.particle:
    push cx
    cmp byte [ss:bp + 8], 0
    je .moving
    dec byte [ss:bp + 8]
    jmp short .next
.moving:
    mov ax, [ss:bp + 4]
    sub [ss:bp + 0], ax
    mov ax, [ss:bp + 6]
    sub [ss:bp + 2], ax
    mov ax, [ss:bp + 0]
    sar ax, 4
    sub ax, [ss:0xD59D]
    cmp ax, 240
    jae .next
    sub al, 16
    mov bl, al
    mov ax, [ss:bp + 2]
    sar ax, 4
    sub ax, [ss:0xD59F]
    cmp ax, 160
    jae .next
    sub al, 16
    mov bh, al
    dec byte [ss:bp + 9]
    jnz .draw
    mov byte [ss:bp + 9], 8
    inc byte [ss:bp + 10]
.draw:
    mov dl, [ss:bp + 10]
    and dx, 1
    add dx, 0x0C80
    call SPRITE_8X8
.next:
    add bp, 11
    pop cx
    loop .particle
    ret

; --- Burst ---
burst:
    PUSH_ALL
    push ss
    pop ds
    mov byte [ss:0xD521], 0x42
    mov byte [ss:0xC810], 1
    SCREEN 252, 0xD59D, [ss:0xD701]
    SCREEN 232, 0xD59F, [ss:0xD702]
    mov byte [ss:0xD6FE], 1
    mov byte [ss:0xD6FF], 0xFF
    SCREEN 256, 0xD59D, ah
    mov al, 0
    mov [ss:0xD708], ax
    SCREEN 236, 0xD59F, ah
    mov al, 0
    mov [ss:0xD70A], ax
    mov word [ss:0xD70C], 0xFF80
    mov word [ss:0xD70E], 0xFF00
    mov byte [ss:0xD705], 1
    mov byte [ss:0xD706], 0xFF
    LOAD 0x0020, 0x80, 68, 0x0000, 14, 0xC400
    mov al, 45
    call SOUND_EFFECT
.pass:
    cmp byte [ss:0xD705], 0xFF
    je .main
    mov al, [ss:0xD705]
    dec al
    jnz .shot_left
    inc byte [ss:0xD706]
    mov bl, [ss:0xD706]
    mov bh, 0
    shl bx, 1
    mov ah, [cs:bx + 0x0502]
    mov [ss:0xD707], ah
    mov al, [cs:bx + 0x0501]
.shot_left:
    mov [ss:0xD705], al
    add word [ss:0xD70E], 0x10
    mov ax, [ss:0xD70C]
    add [ss:0xD708], ax
    mov ax, [ss:0xD70E]
    add [ss:0xD70A], ax
    mov bl, [ss:0xD709]
    mov bh, [ss:0xD70B]
    mov ax, [ss:0xC80C]
    shr ax, 2
    and ax, 1
    add al, [ss:0xD707]
    mov ah, 0
    add ax, 0x2C80
    mov dx, ax
    call SPRITE_8X8
.main:
    mov al, [ss:0xD6FE]
    dec al
    jnz .main_left
    inc byte [ss:0xD6FF]
    mov bl, [ss:0xD6FF]
    mov bh, 0
    shl bx, 2
    mov ah, [cs:bx + 0x050A]
    cmp ah, 0xFF
    je .end
    mov [ss:0xD700], ah
    mov ah, [cs:bx + 0x050B]
    mov [ss:0xD703], ah
    mov al, [cs:bx + 0x0509]
.main_left:
    mov [ss:0xD6FE], al
    mov bl, [ss:0xD701]
    add bl, [ss:0xD703]
    mov bh, [ss:0xD702]
    mov al, [ss:0xD700]
    and ax, 0x3F
    shl ax, 2
    add ax, 0x2C80
    mov dx, ax
    call SPRITE_16X16
    call FIELD_FRAME
    jmp .pass
.end:
    POP_ALL
    ret

; --- Darkening ---
darken_effect:
    mov cx, 8
.step:
    push cx
    mov ax, 0
    mov cx, 4
    call DARKEN_STEP
    call WAIT_VBLANK
    call READ_KEYPAD
    call DMA_PALETTES
    mov cx, 8
    call WAIT_FRAMES
    pop cx
    loop .step
    ret

; --- Falling projectile ---
resting_sprite:
    mov ax, 0
    mov bx, [ss:0xD6FE]
    mov dx, 0x0C90
    call SPRITE_16X16
    ret

falling_projectile:
    LOAD 0x3A74, 0x80, 20, 0x3A54, 14, 0xC400
    mov al, 38
    call SOUND_EFFECT
    SCREEN 0x340, 0xD59D, bl
    SCREEN 0x2F0, 0xD59F, bh
    mov cx, 39
    mov dx, 0
.fall:
    push bx
    push cx
    push dx
    mov ax, 0
    and dx, 0xFF0C
    add dx, 0x0C80
    call SPRITE_16X16
    call FIELD_FRAME
    pop dx
    pop cx
    pop bx
    add bh, 2
    inc dx
    and dx, 0x0F
    loop .fall
    mov al, 96
    call SOUND_EFFECT
    mov [ss:0xD6FE], bx
    mov ax, 0
    mov dx, 0x0C90
    call SPRITE_16X16
    call FIELD_FRAME
    mov word [ss:0xD501], 0x06BE
    ret

; --- Orbiting-sprite scene ---
primary_figure:
    SCREEN 304, 0xD59D, bl
    SCREEN 368, 0xD59F, bh
    mov dx, 0x2C80
    call SPRITE_16X16
    SCREEN 384, 0xD59F, bh
    mov dx, 0x2C84
    call SPRITE_16X16
    ret

secondary_figure:
    SCREEN 304, 0xD59D, bl
    SCREEN 384, 0xD59F, bh
    mov dx, [ss:0xC80C]
    and dx, 4
    or dx, 0x2C80
    call SPRITE_16X16
    ret

; AROUND centre: AX = centre + the high byte of AX x CX, as a signed byte.
%macro AROUND 1
    imul cx
    mov al, ah
    cbw
    add ax, %1
%endmacro

; LIGHT view, limit, byte register
%macro LIGHT 3
    sub ax, [ss:%1]
    add al, 8
    cmp al, %2
    jae .off
    sub al, 8
    mov %3, al
%endmacro

orbit_step:
    mov ax, [ss:bp + 4]
    sub [ss:bp + 8], ax
    mov ax, [ss:bp + 6]
    add [ss:bp + 10], ax
    mov ax, [ss:bp + 10]
    sar ax, 4
    push ax
    call WAVE_QUARTER_ON
    mov cx, [ss:bp + 8]
    shr cx, 4
    AROUND 308
    mov [ss:bp + 0], ax
    pop bx
    mov bh, 0
    shl bx, 1
    push es
    mov dx, 0x4000
    mov es, dx
    mov ax, [es:bx + 0x0CD7]
    pop es
    AROUND 388
    mov [ss:bp + 2], ax
    mov ax, [ss:bp + 0]
    LIGHT 0xD59D, 224, bl
    mov ax, [ss:bp + 2]
    LIGHT 0xD59F, 144, bh
    mov dx, 0x0888
    call SPRITE_8X8
.off:
    ret

; OWN_FRAME figure: the figure, the player, the sprite transfer, the VBlank, the palettes.
%macro OWN_FRAME 1
    call %1
    call PLAYER_SPRITE
    call PLAYER_TIMERS
    call WAIT_VBLANK
    call DMA_PALETTES
%endmacro

; ORBITS adjustment: each record, the adjustment, then its step.
%macro ORBITS 1-*
%assign i 0
%rep 3
  %if i == 0
    mov bp, 0xD6FE
  %elif i == 1
    mov bp, 0xD70A
  %else
    mov bp, 0xD716
  %endif
  %if %0 > 1
    %1 %2, %3
  %endif
    call 0x0A8D
  %assign i i + 1
%endrep
%endmacro

%macro ORBIT_RECORD 2
    mov word [ss:%1 + 4], 53
    mov word [ss:%1 + 6], 10
    mov word [ss:%1 + 8], 0x06E0
    mov word [ss:%1 + 10], %2
%endmacro

orbit_scene:
    LOAD 0xBE7C, 0x80, 8, 0xBE5C, 14, 0xC400
    call 0x0B04
    call FIELD_FRAME
    cmp byte [ss:0xC812], 0
    jne .dark
    mov ax, 2
    mov cx, 0x0201
    call CHANNEL_RESET
.dark:
    mov cx, 8
.darken:
    push cx
    mov ax, 0
    mov cx, 8
    call DARKEN_STEP
    mov ax, 9
    mov cx, 5
    call DARKEN_STEP
    call WAIT_VBLANK
    call DMA_PALETTES
    mov cx, 4
    call WAIT_FRAMES
    pop cx
    loop .darken
    call BACKUP_NPCS
    call CLEAR_NPCS
    LOAD 0xBF9C, 0x88, 1, 0xBF7C, 12, 0xC400
    ORBIT_RECORD 0xD6FE, 0x0C00
    ORBIT_RECORD 0xD70A, 0x1150
    ORBIT_RECORD 0xD716, 0x16B0
    mov cx, 30
    call WAIT_FRAMES
    mov al, 0x71
    call SCENE_SOUND
    mov cx, 30
    call WAIT_FRAMES
    mov cx, 50
.inward:
    push cx
    ORBITS dec, word [ss:bp + 4]
    OWN_FRAME 0x0B04
    pop cx
    loop .inward
    mov cx, 20
.faster:
    push cx
    ORBITS add, word [ss:bp + 6], 3
    OWN_FRAME 0x0B04
    pop cx
    loop .faster
    mov al, 0x72
    call SCENE_SOUND
    mov cx, 100
.round:
    push cx
    ORBITS 0
    OWN_FRAME 0x0B04
    pop cx
    loop .round
    mov al, 0x29
    call SCENE_SOUND
    mov cx, 16
.white:
    push cx
    mov ax, 0
    mov cx, 15
    call BRIGHTEN_STEP
    call WAIT_VBLANK
    call DMA_PALETTES
    pop cx
    loop .white
    mov cx, 75
    call WAIT_FRAMES
    LOAD 0xBFDC, 0x80, 8, 0xBFBC, 14, 0xC600
    mov cx, 16
.fade:
    push cx
    mov ax, 0
    mov cx, 15
    call STEP_TOWARD
    OWN_FRAME 0x0A66
    mov cx, 5
    call WAIT_FRAMES
    pop cx
    loop .fade
    cmp byte [ss:0xC812], 0
    jne .still
    mov al, 0x73
    call SCENE_SOUND
    mov cx, 32
.shown:
    push cx
    call 0x0A66
    call FIELD_FRAME
    pop cx
    loop .shown
    mov ax, 1
    mov cx, 0x0201
    call CHANNEL_RESET
.still:
    mov cx, 12
.last:
    push cx
    call 0x0A66
    call PLAYER_SPRITE
    call PLAYER_TIMERS
    mov cx, 6
    call WAIT_FRAMES
    pop cx
    loop .last
    call INIT_MAP_NPCS
    call RESTORE_NPCS
    push ss
    pop ds
    push ss
    pop es
    mov si, 0xC600
    mov di, 0xC400
    mov cx, 256
    rep movsw
    call FIELD_FRAME
    ret

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
