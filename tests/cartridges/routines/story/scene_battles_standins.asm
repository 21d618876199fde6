; Stand-ins for the story scenes' split-screen transitions, the flash battle, the picture strips,
; the progress flash, the spark spiral with its warp, the vehicle warp, the scene battles and the
; spark showers of bank 0x3C, written from the routines' descriptions for the differential tests
; in tests/game/routines/story/scenes. These are stand-ins, not the game's code. Each entry sits
; at the game's ROM address and jumps to its body from 0x3CA000 on; their callees (the library,
; the field, the sound driver, the battle engine) run natively on both sides. Bank 0x36 holds the
; tests' battle: set-up and menu stand-ins under which the engine ends a battle by an escape in
; its first frame, or leaves the bank from its set-up (the wiped-out party's way out) when RAM
; 0xDF86 is non-zero, landing where RAM 0xDF84 says the scene command's caller expects it. Bank
; 0x35 holds a field event command that notes its argument.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

%define WAIT_FRAMES      0x4000:0x0000
%define WAIT_VBLANK      0x4000:0x0009
%define RANDOM_BYTE      0x4000:0x01BD
%define RANDOM_RANGE     0x4000:0x01D7
%define COPY_TILES       0x4000:0x028E
%define FILL_RECT        0x4000:0x02BC
%define COPY_PALETTES    0x4000:0x0582
%define FILL_PALETTE     0x4000:0x059F
%define BRIGHTEN_STEP    0x4000:0x05C5
%define DARKEN_STEP      0x4000:0x0607
%define STEP_DOWN_TARGET 0x4000:0x0696
%define STEP_TOWARD      0x4000:0x06EF
%define DMA_PALETTES     0x4000:0x078A
%define SPRITE_16X16     0x4000:0x0815
%define SPRITE_8X8       0x4000:0x0828
%define WAVE             0x4000:0x0BC9
%define CLEAR_OVERLAY    0x5000:0x013B
%define PLAYER_TIMERS    0x5000:0x0163
%define PLAYER_SPRITE    0x5000:0x01C4
%define FADE_FIELD       0x5000:0x0387
%define FADE_BLACK       0x5000:0x03BE
%define INIT_DISPLAY     0x5000:0x03FE
%define WAIT_FIELD       0x5000:0x059D
%define FIELD_FRAME      0x5000:0x05A6
%define PLAYER_STEP      0x5000:0x07FD
%define ENTER_BATTLE     0x5000:0x10A4
%define BATTLE_ENTRY     0x5000:0x10C6
%define SPLIT_WIPE       0x5000:0x1197
%define SPLIT_FADE       0x5000:0x1271
%define DRAW_VIEWPORT    0x5000:0x19F5
%define NPC_POINTER      0x5000:0x24E5
%define BACKUP_NPCS      0x5000:0x24F3
%define RESTORE_NPCS     0x5000:0x250D
%define INIT_MAP_NPCS    0x5000:0x25FE
%define NPCS_DRAW        0x5000:0x297E
%define WRITE_PROGRESS   0x5000:0x7E1E
%define DISPATCH_EVENT   0x5000:0x80FA
%define RUN_BATTLE       0x6000:0x0062
%define SHAKE            0xC000:0x0233
%define GRID_DX          0xC000:0x02A3
%define SOUND_REQUEST    0xD000:0xD36F
%define SOUND_EFFECT     0xD000:0xD434
%define SCENE_SOUND      0x00EA
%define SCENE_MUSIC      0x00FA
%define SPARK2           0x1ADE

%macro EFFECT 1
    mov al, %1
    call SOUND_EFFECT
%endmacro

%macro WAIT 1
    mov cx, %1
    call WAIT_FRAMES
%endmacro

; STEP routine, first, count
%macro STEP 3
    mov ax, %2
    mov cx, %3
    call %1
%endmacro

; FILLPAL first, count, colour, set
%macro FILLPAL 4
    mov ax, %1
    mov cx, %2
    mov dx, %3
    mov di, %4
    call FILL_PALETTE
%endmacro

; LOADFROM segment, tiles, first, count, palette, slot: tiles, then one palette to the working set.
%macro LOADFROM 6
    mov ax, %1
    mov ds, ax
    mov si, %2
    mov ax, %3
    mov cx, %4
    call COPY_TILES
    mov si, %5
    mov ax, %6
    mov cx, 1
    mov di, 0xC400
    call COPY_PALETTES
%endmacro

; SCREEN position, view word, byte register: AX = position - view, its low byte to the register.
%macro SCREEN 3
    mov ax, %1
    sub ax, [ss:%2]
    mov %3, al
%endmacro

; BATTLE group segment override, group, formation
%macro WORDS 3
    mov word [%1:0xC818], %2
    mov word [ss:0xC81A], %3
    mov word [ss:0xC81C], 0
    mov word [ss:0xC81E], 0
%endmacro

%macro RAISE_PLAYER 0
    or byte [ss:0xC001], 0x20
    or byte [ss:0xC005], 0x20
    or byte [ss:0xC009], 0x20
    or byte [ss:0xC00D], 0x20
%endmacro

%macro SHOW 0
    call WAIT_VBLANK
    call DMA_PALETTES
%endmacro

; ---------------------------------------------------------------------------------------------
CART_BANK 0x35
    AT 0xF800                              ; field event 0 of the tests: notes its argument
    mov al, [ss:0xC827]
    mov [ss:0xDF80], al
    inc byte [ss:0xDF81]
    ret

; ---------------------------------------------------------------------------------------------
CART_BANK 0x36
    AT 0x147B                              ; battle_target_menu_input: the party escapes
    or byte [ss:0xD70E], 4
    ret
    AT 0x19B6                              ; fade_all_palettes_to_black
    ret
    AT 0x19E1                              ; fade_in_battle_scene
    ret
    AT 0x1A21                              ; setup_battle
    cmp byte [ss:0xDF86], 0
    jne .leave
    mov byte [ss:0xD6E2], 1                ; the target menu
    mov byte [ss:0xD70E], 0
    mov byte [ss:0xDCC2], 0
    ret
.leave:
    mov sp, [ss:0xDF84]
    jmp 0xC000:0xFFF0
    AT 0x2A39                              ; draw_battle_member_panels
    ret
    AT 0x6507                              ; battle_opening
    ret

; ---------------------------------------------------------------------------------------------
CART_BANK 0x3C
    AT 0x0B3D                              ; animate_intro_window_split_transition
    jmp window_split
    AT 0x0C85                              ; animate_intro_split_fade_transition
    jmp split_fade
    AT 0x0D0F                              ; run_intro_white_flash_battle
    jmp flash_battle
    AT 0x0DBD                              ; animate_intro_upper_sprite_strip
    jmp upper_strip
    AT 0x0ECC                              ; animate_intro_lower_sprite_strip
    jmp lower_strip
    AT 0x10C7                              ; animate_intro_map_progress_flash
    jmp progress_flash
    AT 0x198A                              ; animate_intro_wave_particles_and_warp
    jmp spiral
    AT 0x1ADE                              ; draw_intro_wave_particle_second_frame
    mov dx, 0x1E81
    call SPRITE_8X8
    ret
    AT 0x1AE7                              ; draw_intro_wave_particle_first_frame
    mov dx, 0x1E80
    call SPRITE_8X8
    ret
    AT 0x1AF0                              ; run_intro_battle_with_npc_restore
    jmp npc_restore_battle
    AT 0x1CC6                              ; board_intro_vehicle_and_warp
    jmp board_vehicle
    AT 0x1E73                              ; run_intro_battle_and_resume_music
    jmp music_battle
    AT 0x2695                              ; start_intro_fixed_encounter
    jmp fixed_encounter
    AT 0x27E0                              ; run_intro_battle_and_random_particles
    jmp particles_battle
    AT 0x29A4                              ; animate_intro_random_particles_with_progress
    jmp progress_shower
    AT 0x2B13                              ; animate_intro_random_particles_with_sound
    jmp sound_shower
    AT 0x33E0                              ; run_intro_final_battle_and_music
    jmp final_battle

    AT 0xA000
; --- Split transitions ---
window_split:
    cmp byte [ss:0xD0DD], 19
    jne .not_19
    cmp byte [ss:0xD0DE], 21
    jne .up
    mov al, 0
    mov [ss:0xC810], al
    mov al, 0
    mov [ss:0xD521], al
    jmp .faced
.up:
    mov al, 1
    mov [ss:0xC810], al
    mov al, 2
    mov [ss:0xD521], al
    jmp .faced
.not_19:
    cmp byte [ss:0xD0DD], 16
    jne .left
    mov al, 3
    mov [ss:0xC810], al
    mov al, 6
    mov [ss:0xD521], al
    jmp .faced
.left:
    mov al, 2
    mov [ss:0xC810], al
    mov al, 4
    mov [ss:0xD521], al
.faced:
    call FIELD_FRAME
    mov al, 99
    call SCENE_SOUND
    call SHAKE
    RAISE_PLAYER
    mov ax, 0
    call SCENE_MUSIC
    mov al, 5
    call SCENE_SOUND
    call SPLIT_WIPE
    mov bx, 0
    mov cx, 0x2020
    mov al, 0
    mov dx, 0x1FEF
    call FILL_RECT
    mov bx, 0                   ; the rectangle again, as the native's bound has it: the
    mov cx, 0x2020              ; cartridge's second fill takes the CH = 0 the first leaves
    mov al, 1
    mov dx, 0x01FF
    call FILL_RECT
    push es
    mov ax, 0x1000
    mov es, ax
    mov di, 0x1900
    mov ax, 0x1FEF
    mov cx, 1024                           ; 256 cells of four words: as the cell loop leaves
    rep stosw                              ; DI and CX, in fewer of the interpreter's cycles
    pop es
    mov al, 0x8F
    call SCENE_MUSIC
    call INIT_MAP_NPCS
    mov cx, 16
.brighten:
    push cx
    STEP BRIGHTEN_STEP, 14, 1
    call PLAYER_SPRITE
    call NPCS_DRAW
    call PLAYER_TIMERS
    SHOW
    pop cx
    loop .brighten
    mov cx, 16
.settle:
    push cx
    STEP STEP_TOWARD, 14, 1
    call NPCS_DRAW
    call PLAYER_SPRITE
    call PLAYER_TIMERS
    SHOW
    WAIT 3
    pop cx
    loop .settle
    ret

split_fade:
    mov byte [ss:0xD519], 1
    call SHAKE
    RAISE_PLAYER
    call SPLIT_FADE
    mov bx, 0
    mov cx, 0x2020
    mov al, 0
    mov dx, 0x1FEF
    call FILL_RECT
    call INIT_MAP_NPCS
    mov cx, 16
.brighten:
    push cx
    STEP BRIGHTEN_STEP, 14, 1
    call FIELD_FRAME
    pop cx
    loop .brighten
    mov cx, 16
.settle:
    push cx
    STEP STEP_TOWARD, 14, 1
    call FIELD_FRAME
    WAIT 3
    pop cx
    loop .settle
    ret

; --- The flash battle and the picture strips ---
flash_battle:
    mov byte [ss:0xD519], 1
    FILLPAL 0, 4, 0x0000, 0xC400
    mov byte [ss:0xC811], 1
    mov al, [ss:0xC810]
    test al, 1
    jz .one_step
    call PLAYER_STEP
.one_step:
    call PLAYER_STEP
    mov byte [ss:0xC811], 0
    EFFECT 5
    mov cx, 16
.darken:
    push cx
    STEP DARKEN_STEP, 0, 16
    SHOW
    pop cx
    loop .darken
    WORDS ds, 2, 39
    call RUN_BATTLE
    call INIT_DISPLAY
    mov byte [ss:0xD519], 1
    mov cx, 16
.brighten:
    push cx
    STEP STEP_TOWARD, 8, 1
    STEP STEP_TOWARD, 14, 2
    SHOW
    pop cx
    loop .brighten
    ret

; STRIP script, x, y: the script's pictures at map pixel (x, y).
%macro STRIP 3
    mov al, 0xF1
    out 0xC2, al
    LOADFROM 0x2000, 0x1220, 0x80, 112, 0x1200, 14
    mov bp, %1
%%record:
    mov cx, [cs:bp]
    mov si, [cs:bp+2]
    mov ax, [cs:bp+4]
    add bp, 6
    jcxz %%done
    test ax, ax
    jz %%frame
    call SOUND_EFFECT
    call INIT_MAP_NPCS
%%frame:
    push cx
    push si
    push bp
    SCREEN %2, 0xD59D, bl
    SCREEN %3, 0xD59F, bh
    mov cx, 0x0808
    mov dx, 0x1C80
    call GRID_DX
    call FIELD_FRAME
    pop bp
    pop si
    pop cx
    loop %%frame
    jmp %%record
%%done:
%endmacro

upper_strip:
    mov byte [ss:0xD519], 1
    STRIP 0x0E7E, 288, 352
    call FIELD_FRAME
    mov byte [ss:0xC820], 144
    WAIT 40
    mov cx, 16
.fade:
    push cx
    STEP STEP_TOWARD, 0, 16
    SHOW
    WAIT 3
    pop cx
    loop .fade
    mov ax, 0
    mov [ss:0xD519], al
    ret

lower_strip:
    STRIP 0x0F4A, 320, 192
    ret

; --- The progress flash, the spiral and the vehicle warp ---
progress_flash:
    EFFECT 102
    FILLPAL 0, 16, 0x0FFF, 0xC400
    call FIELD_FRAME
    add byte [ss:0xD0DE], 3
    add word [ss:0xD59F], 48
    mov byte [ss:0xD521], 0x11
    mov al, 14
    mov dl, 1
    call WRITE_PROGRESS
    call INIT_MAP_NPCS
    call DRAW_VIEWPORT
    WAIT 30
    mov cx, 16
.fade:
    push cx
    mov al, 0
    mov cl, 16
    call STEP_TOWARD
    mov cx, 4
    call WAIT_FIELD
    pop cx
    loop .fade
    ret

; SPARK_X: BL = the low byte of the player's sprite X + 4.
%macro SPARK_X 0
    mov ax, [ss:0xD522]
    add ax, 4
    mov bl, al
%endmacro

spiral:
    mov al, [ss:0xC811]
    push ax
    mov byte [ss:0xC811], 0
    mov al, 0xF1
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
    mov ax, 0x80
    mov cx, 2
    mov si, 0x0980
    call COPY_TILES
    SPARK_X
    mov ax, [ss:0xD524]
    mov bh, al
    mov dx, 0x1E80
    call SPRITE_8X8
    call SPARK2
    call FIELD_FRAME
    EFFECT 1
    WAIT 32
    EFFECT 114
    mov cx, 128
.turn:
    push cx
    mov ax, cx
    shr ax, 2
    add ax, [ss:0xD524]
    sub ax, 32
    mov bh, al
    mov ax, cx
    shl ax, 2
    call WAVE
    mov dx, cx
    shr dx, 2
    imul dx
    sar ax, 8
    push ax
    add ax, [ss:0xD522]
    add ax, 4
    mov bl, al
    call SPARK2
    pop dx
    mov ax, [ss:0xD522]
    add ax, 4
    sub ax, dx
    mov bl, al
    mov dx, 0x1E80
    call SPRITE_8X8
    call FIELD_FRAME
    pop cx
    dec cx
    jns .turn
    EFFECT 41
    FILLPAL 0, 16, 0x0FFF, 0xC400
    call FIELD_FRAME
    mov cx, 16
.fade:
    push cx
    mov al, 0
    mov cl, 16
    call STEP_DOWN_TARGET
    SPARK_X
    mov ax, [ss:0xD524]
    sub ax, 32
    mov bh, al
    call SPARK2
    call FIELD_FRAME
    WAIT 4
    pop cx
    loop .fade
    mov cx, 128
.sink:
    push cx
    SPARK_X
    mov dx, cx
    shr dx, 2
    mov ax, [ss:0xD524]
    sub ax, dx
    mov bh, al
    call SPARK2
    call FIELD_FRAME
    pop cx
    loop .sink
    EFFECT 115
    pop ax
    mov [ss:0xC811], al
    mov byte [ss:0xC826], 0
    mov byte [ss:0xC827], 15
    mov byte [ss:0xC825], 1
    call DISPATCH_EVENT
    ret

board_vehicle:
    call CLEAR_OVERLAY
    call FADE_BLACK
    mov al, [ss:0xD0DC]
    mov [ss:0xD0D7], al
    mov al, [ss:0xD0DD]
    mov [ss:0xD0D8], al
    mov al, [ss:0xD0DE]
    mov [ss:0xD0D9], al
    mov byte [ss:0xD0DC], 0x88
    mov byte [ss:0xD0DD], 0x23
    mov byte [ss:0xD0DE], 0x0E
    mov byte [ss:0xC810], 3
    mov byte [ss:0xD0D6], 3
    mov byte [ss:0xD0B7], 0
    mov byte [ss:0xD0B8], 0
    mov byte [ss:0xD0B9], 0
    mov byte [ss:0xD0BA], 0
    call INIT_DISPLAY
    call FADE_FIELD
    ret

; --- Scene battles ---
npc_restore_battle:
    call CLEAR_OVERLAY
    call BACKUP_NPCS
    call BATTLE_ENTRY
    WORDS ds, 138, 25
    call RUN_BATTLE
    call INIT_DISPLAY
    call RESTORE_NPCS
    call FADE_FIELD
    mov cx, 16
    call WAIT_FIELD
    mov al, 4
    call NPC_POINTER
    mov byte [ss:si], 4
    mov cx, 16
.slide:
    push cx
    push si
    add word [ss:si+6], 4
    call FIELD_FRAME
    pop si
    pop cx
    loop .slide
    mov byte [ss:si], 0x11
    EFFECT 44
    ret

music_battle:
    WORDS ds, 4, 41
    call CLEAR_OVERLAY
    call BATTLE_ENTRY
    call RUN_BATTLE
    call INIT_DISPLAY
    mov ax, 0
    mov [ss:0xC820], al
    mov [ss:0xC822], al
    call SOUND_REQUEST
    call WAIT_VBLANK
    call WAIT_VBLANK
    mov byte [ss:0xC820], 0x92
    call FADE_FIELD
    ret

fixed_encounter:
    WORDS ss, 15, 38
    call ENTER_BATTLE
    ret

; STORY_BATTLE group, formation: the battle, the field rebuilt and the music silenced.
%macro STORY_BATTLE 2
    WORDS ss, %1, %2
    call CLEAR_OVERLAY
    call BATTLE_ENTRY
    call RUN_BATTLE
    call INIT_DISPLAY
    mov ax, 0
    mov [ss:0xC820], al
    mov [ss:0xC822], al
    call SOUND_REQUEST
    call WAIT_VBLANK
    call WAIT_VBLANK
%endmacro

particles_battle:
    STORY_BATTLE 5, 43
    call FADE_FIELD
    mov si, 0x2964
    call shower_setup
    mov al, 108
    call SCENE_SOUND
    call shower_appear
    call shower_reset
    mov al, 8
    mov dl, 14
    call WRITE_PROGRESS
    call INIT_MAP_NPCS
    call shower_play
    mov byte [ss:0xC820], 144
    ret

final_battle:
    STORY_BATTLE 1, 45
    mov byte [ss:0xC820], 151
    call FADE_FIELD
    ret

; --- Spark showers ---
progress_shower:
    mov si, 0x2AD3
    call shower_setup
    call shower_appear
    call shower_reset
    mov al, 8
    mov dl, 14
    call WRITE_PROGRESS
    call INIT_MAP_NPCS
    call shower_play
    ret

sound_shower:
    mov si, 0x2C41
    call shower_setup
    EFFECT 108
    call shower_appear
    call shower_reset
    call INIT_MAP_NPCS
    call shower_play
    ret

; The graphics, then the records from the table at SI (the table is read after the load).
shower_setup:
    push si
    LOADFROM 0xB000, 0xB728, 0x80, 32, 0xB528, 11
    pop si
    mov di, 0xD6FE
    mov cx, 16
.record:
    push cx
    mov ax, 0x2001
    call RANDOM_RANGE
    mov [ss:di], al
    mov ax, 0x0800
    call RANDOM_RANGE
    add ax, [cs:si]
    sub ax, 4
    sub ax, [ss:0xD59D]
    mov [ss:di+2], al
    mov ax, 0x0800
    call RANDOM_RANGE
    add ax, [cs:si+2]
    sub ax, 4
    sub ax, [ss:0xD59F]
    mov [ss:di+3], al
    add si, 4
    add di, 4
    pop cx
    loop .record
    ret

shower_appear:
    mov cx, 64
.frame:
    push cx
    mov di, 0xD6FE
    mov cx, 16
.record:
    push cx
    dec byte [ss:di]
    jnz .next
    mov byte [ss:di], 1
    call RANDOM_BYTE
    and al, 3
    call draw_spark
.next:
    add di, 4
    pop cx
    loop .record
    call FIELD_FRAME
    pop cx
    loop .frame
    ret

shower_reset:
    mov di, 0xD6FE
    mov cx, 16
.record:
    push cx
    mov ax, 0x2000
    call RANDOM_RANGE
    mov [ss:di], al
    mov byte [ss:di+1], 0
    add di, 4
    pop cx
    loop .record
    ret

shower_play:
    mov cx, 96
.frame:
    push cx
    mov di, 0xD6FE
    mov cx, 16
.record:
    push cx
    inc byte [ss:di+1]
    mov al, [ss:di+1]
    cmp al, [ss:di]
    jb .waiting
    sub al, [ss:di]
    cmp al, 64
    jae .next
    shr al, 3
    jmp .draw
.waiting:
    mov al, 0
.draw:
    call draw_spark
.next:
    add di, 4
    pop cx
    loop .record
    call FIELD_FRAME
    pop cx
    loop .frame
    ret

; A 16 x 16 spark of frame AL at the record at DI.
draw_spark:
    mov ah, 0
    shl ax, 2
    add ax, 0x1680
    mov dx, ax
    mov bl, [ss:di+2]
    mov bh, [ss:di+3]
    call SPRITE_16X16
    ret

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
