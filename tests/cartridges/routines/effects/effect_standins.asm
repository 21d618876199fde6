; Stand-ins for the battle effect framework of bank 0x37 (grid layout, hide and placements, the
; configured sequences, the formation palette and directional transformation effects,
; the bow, firearm and whip, the beam, blade, gun, rock, drain, elemental and scripture
; animations, the ordnance's object and placement routines, the missile trails, the wave
; cannon's phases and the self destruct; with spell_effect_standins.inc the spell, ability and
; status animations, with glow_standins.inc the glows over a party member and the defense
; increase, with sprite_group_standins.inc the riddle's and the others' sprite groups and grids,
; the riddle and the song, with nuclear_bomb_standins.inc and nuclear_bomb_animation_standin.inc
; the nuclear bomb whole, with status_magic_standins.inc the formation tremble, telekinesis,
; the curse eye and the hypnotic gaze, with innate_magic_standins.inc the flare, the whirlpool,
; the tornado, the sandtrap and the acid rain whole) and for the bank-0x36 battle screen routines
; those call, written from the routines' descriptions for the differential tests in
; tests/game/routines/effects. These are stand-ins, not the game's code. The system library and
; the sound driver are served on both sides by their natives; the VBlank handler at 0xE000:0x0F00
; counts frames.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

%define LOG_END 0xEC0F          ; bytes logged by the bank-0x36 stand-ins
%define LOG 0xEC10

; --- Bank 0x36: the battle screen routines the effects call ---
CART_BANK 0x36
    AT 0x2E00
    jmp formation_set_body
    AT 0x368F
    jmp build_records_body
    AT 0x4A84
    jmp load_backup_body
    AT 0x4AAC
    jmp load_targets_body
    AT 0x4AD4
    jmp shake_once_body
    AT 0x4B38
    jmp shake_body
    AT 0x4BC8
    jmp shake_horizontal_body
    AT 0x4C4F
    jmp wave_fade_body
    AT 0x548C
    jmp clear_background_body
    AT 0xC877
    jmp portraits_body
    AT 0xCC7D
    jmp restore_portrait_body
    AT 0xCF27
    jmp copy_formation_body
    AT 0xD10E
    jmp tint1_body
    AT 0xD15D
    jmp tint2_body
    AT 0xD1AC
    jmp tint3_body
    AT 0xE400
; Appends AL to the log.
log_al:
    push bx
    xor bx, bx
    mov bl, [ss:LOG_END]
    mov [ss:LOG + bx], al
    inc byte [ss:LOG_END]
    pop bx
    ret

; Four battle palettes into the working palettes 0-3.
load_backup_body:
    pusha
    push ds
    push es
    mov ax, cs
    mov ds, ax
    xor ax, ax
    mov es, ax
    mov si, backup_palettes
    mov di, 0xC400
    mov cx, 64
    cld
    rep movsw
    pop es
    pop ds
    popa
    push ax
    mov al, 0xB0
    call log_al
    pop ax
    retf

; The formation's graphics loaded anew (logged as 0xF8).
formation_set_body:
    push ax
    mov al, 0xF8
    call log_al
    pop ax
    retf

; AL = group: its palettes back (logged as 0xC0 + group).
restore_portrait_body:
    push ax
    add al, 0xC0
    call log_al
    pop ax
    retf

; The tints and the copy: a code and the group at 0xD70D.
%macro TINT 1
    push ax
    mov al, %1
    call log_al
    mov al, [ss:0xD70D]
    call log_al
    pop ax
    retf
%endmacro
copy_formation_body:
    TINT 0xF0
tint1_body:
    TINT 0xF1
tint2_body:
    TINT 0xF2
tint3_body:
    TINT 0xF3

; The repeated diagonal shake: two passes of four scroll steps, a frame after each, the palettes
; sent after the first frame of a pass, the rest position at the end of each.
%macro SCROLL 4
    mov al, %1
    out 0x10, al
    mov al, %2
    out 0x11, al
    mov al, %3
    out 0x12, al
    mov al, %4
    out 0x13, al
%endmacro
shake_body:
    pusha
    mov cx, 3
.pass:
    dec cx
    jz .done
    SCROLL 11, 3, 3, 7
    call 0x4000:0x0009
    call 0x4000:0x078A
    SCROLL 5, 0xFD, 0xFD, 0
    call 0x4000:0x0009
    SCROLL 12, 4, 4, 8
    call 0x4000:0x0009
    SCROLL 4, 0xFC, 0xFC, 0xFF
    call 0x4000:0x0009
    SCROLL 8, 0, 0, 4
    jmp .pass
.done:
    popa
    retf

; The innate magic's callees. Each but the single shake logs a code; the shakes and the fade
; wait their frames (3, 8 and 256) with no frame event.
%macro FRAMES 1
    push cx
    mov cx, %1
%%frame:
    call 0x4000:0x0009
    loop %%frame
    pop cx
%endmacro
%macro LOGGED 1
    push ax
    mov al, %1
    call log_al
    pop ax
%endmacro
; The battle palettes into the target palettes 0-3.
load_targets_body:
    pusha
    push ds
    push es
    mov ax, cs
    mov ds, ax
    xor ax, ax
    mov es, ax
    mov si, backup_palettes
    mov di, 0xC600
    mov cx, 64
    cld
    rep movsw
    pop es
    pop ds
    popa
    LOGGED 0xB1
    retf
shake_once_body:
    FRAMES 3
    retf
shake_horizontal_body:
    LOGGED 0xD2
    FRAMES 8
    retf
wave_fade_body:
    LOGGED 0xD3
    FRAMES 256
    retf
clear_background_body:
    LOGGED 0xE1
    retf
build_records_body:
    LOGGED 0xE2
    retf
; AL = 1: logged after its code.
portraits_body:
    LOGGED 0xE3
    call log_al
    retf

; The battle palettes, where RAM 0xD553/0xD559 name them for the translated palette loads.
    AT 0xEF00
backup_palettes:
%assign i 0
%rep 64
    dw 0x0100 + 3 * i
%assign i i + 1
%endrep

; --- Bank 0x37: the effects ---
CART_BANK 0x37
    AT 0x0000
    push ax
    push bx
    push cx
    push dx
    push si
    mov si, 0xC002
    jmp layout
    AT 0x0088
    push ax
    push bx
    push cx
    push dx
    push si
    xor ax, ax
    mov al, [ss:0xDCBF]
    shl ax, 2
    add ax, 0xC002
    mov si, ax
    jmp layout
    AT 0x0124
    jmp hide

; Configured sequences: row entries.
    AT 0x0160
    jmp row0_body
    AT 0x025A
    jmp target_grid
    AT 0x0360
    jmp row1_body
    AT 0x0463
    jmp target_grid
    AT 0x0570
    jmp row2_body
    AT 0x0667
    jmp target_grid
    AT 0x0770
    jmp bow_body
    AT 0x08A1
    jmp target_grid
    AT 0x09A0
    jmp firearm_body
    AT 0x0AB4
    jmp target_grid
    AT 0x0BC0
    jmp whip_body
    AT 0x0CC1
    jmp target_grid
    AT 0x0DC0
    jmp missile_body
    AT 0x0F19
    jmp missile_sprites
    AT 0x0F70
    jmp missile_grid
    AT 0x0FA9
    jmp missile_adjust
    AT 0x1060
    jmp blast_body
    AT 0x1150
    jmp blast_place
    AT 0x1270
    jmp trails_body
    AT 0x1387
    jmp trails_sprites
    AT 0x13E1
    jmp trails_grid
    AT 0x141D
    jmp trails_adjust
    AT 0x1500
    jmp ray_body
    AT 0x15FC
    jmp target_grid
    AT 0x1700
    jmp lightsaber_body
    AT 0x17FA
    jmp target_grid
    AT 0x1900
    jmp row3_body
    AT 0x1A01
    jmp target_grid
    AT 0x1B00
    jmp row4_body
    AT 0x1BF8
    jmp target_grid
    AT 0x1D00
    jmp chainsaw_body
    AT 0x1DFA
    jmp target_grid
    AT 0x1F00
    jmp spin_body
    AT 0x2010
    jmp target_grid
    AT 0x2110
    jmp gun_body
    AT 0x21F6
    jmp target_grid
    AT 0x2300
    jmp cannon_body
    AT 0x23AD
    jmp cannon_flash
    AT 0x2466
    jmp cannon_background
    AT 0x24C2
    jmp cannon_charge
    AT 0x2580
    jmp cannon_charge_sprites
    AT 0x25DB
    jmp cannon_charge_grid
    AT 0x2602
    jmp cannon_flash_sprites
    AT 0x265D
    jmp cannon_flash_grid
    AT 0x2690
    jmp rock_body
    AT 0x276F
    jmp target_grid
    AT 0x2870
    jmp impact_body
    AT 0x296A
    jmp target_grid
    AT 0x2A70
    jmp drain_body
    AT 0x2B71
    jmp drain_place
    AT 0x2C80
    jmp row5_body
    AT 0x2D81
    jmp target_grid
    AT 0x2E80
    jmp psycho_body
    AT 0x2F81
    jmp drain_place
    AT 0x3090
    jmp flame_body
    AT 0x3266
    jmp target_grid
    AT 0x3370
    jmp blizzard_body
    AT 0x346A
    jmp target_grid
    AT 0x3570
    jmp lightning_body
    AT 0x367B
    jmp target_grid
    AT 0x3780
    jmp opening_body
    AT 0x3865
    jmp target_grid
    AT 0x3970
    jmp flash_body
    AT 0x3A4D
    jmp target_grid
    AT 0x3B50
    jmp flare_body
    AT 0x3E91
    jmp flare_small_prepare
    AT 0x3EE6
    jmp flare_large_prepare
    AT 0x3F3E
    jmp flare_flash_prepare
    AT 0x3F93
    jmp flare_small_place
    AT 0x3FBA
    jmp flare_large_place
    AT 0x3FE3
    jmp flare_flash_place
    AT 0x400C
    jmp flare_hide
    AT 0x4040
    jmp quake_body
    AT 0x4140
    jmp whirlpool_sprites_body
    AT 0x426D
    jmp whirlpool_prepare
    AT 0x42C5
    jmp column_place
    AT 0x4300
    jmp whirlpool_background_body
    AT 0x4410
    jmp tornado_body
    AT 0x4527
    jmp tornado_prepare
    AT 0x457F
    jmp column_place
    AT 0x45B0
    jmp sandtrap_body
    AT 0x46A4
    jmp tornado_prepare
    AT 0x46FC
    jmp sandtrap_place
    AT 0x472B
    jmp sandtrap_shift
    AT 0x47D0
    jmp droplets_body
    AT 0x48ED
    jmp droplets_prepare
    AT 0x4945
    jmp droplets_place
    AT 0x4980
    jmp splash_body
    AT 0x4A7C
    jmp splash_prepare
    AT 0x4AD5
    jmp splash_place
    AT 0x4B10
    jmp self_destruct_body
    AT 0x4BA8
    jmp self_destruct_sprites
    AT 0x4C00
    jmp self_destruct_grid
    AT 0x4C2A
    jmp self_destruct_adjust
    AT 0x4F00
    jmp riddle_opening_body
    AT 0x4FE7
    jmp riddle_opening_prepare
    AT 0x5041
    jmp riddle_opening_grid
    AT 0x507D
    jmp copy_effect
    AT 0x5100
    jmp riddle_flash_body
    AT 0x51D9
    jmp riddle_flash_prepare
    AT 0x5232
    jmp riddle_flash_grid
    AT 0x526C
    jmp copy_effect
    AT 0x52F0
    jmp riddle_fade_body
    AT 0x53FD
    jmp riddle_fade_prepare
    AT 0x5455
    jmp riddle_fade_grid
    AT 0x5490
    jmp gaze_body
    AT 0x559C
    jmp gaze_prepare
    AT 0x55F6
    jmp gaze_grid
    AT 0x5632
    jmp shift_effect
    AT 0x56E0
    jmp gaze_portraits_body
    AT 0x5817
    jmp gaze_portraits_prepare
    AT 0x5870
    jmp gaze_portraits_grid
    AT 0x58AC
    jmp shift_effect
    AT 0x5930
    jmp song_body
    AT 0x5A31
    jmp song_place
    AT 0x5B40
    jmp entangle_body
    AT 0x5C41
    jmp target_grid
    AT 0x5D40
    jmp web_body
    AT 0x5E36
    jmp target_grid
    AT 0x5F40
    jmp row6_body
    AT 0x6041
    jmp target_grid
    AT 0x6140
    jmp liquid_jet_body
    AT 0x6245
    jmp target_grid
    AT 0x6350
    jmp tremble_body
    AT 0x6547
    jmp tremble_prepare
    AT 0x658D
    jmp tremble_grid
    AT 0x65E0
    jmp telekinesis_body
    AT 0x66D8
    jmp telekinesis_prepare
    AT 0x6731
    jmp telekinesis_grid
    AT 0x676B
    jmp shift_effect
    AT 0x6810
    jmp curse_eye_body
    AT 0x6940
    jmp curse_eye_prepare
    AT 0x6998
    jmp curse_eye_grid
    AT 0x69D4
    jmp shift_effect
    AT 0x6A80
    jmp death_body
    AT 0x6B78
    jmp target_grid
    AT 0x6C80
    jmp healing_glow_body
    AT 0x6DFD
    jmp healing_glow_place
    AT 0x6ED0
    jmp defense_body
    AT 0x7020
    jmp defense_prepare
    AT 0x70CC
    jmp defense_grid
    AT 0x7140
    jmp aura_body
    AT 0x7239
    jmp aura_place
    AT 0x7440
    jmp revenge_sword_body
    AT 0x7554
    jmp target_grid
    AT 0x7660
    jmp glass_sword_body
    AT 0x7761
    jmp target_grid
    AT 0x7860
    jmp decisive_slash_body
    AT 0x7961
    jmp target_grid
    AT 0x7A6E
%include "nuclear_bomb_animation_standin.inc"
    AT 0x7DDB
    jmp nuclear_cloud_body
    AT 0x7DFE
    jmp nuclear_clouds_body
    AT 0x7E6D
    jmp nuclear_field_body
    AT 0x7EC0
    jmp nuclear_blast_palette_body
    AT 0x7EE1
    jmp nuclear_flash_palette_body
    AT 0x7FC0
    jmp formation_body
    AT 0x8130
    jmp spell_casting_body
    AT 0x8225
    jmp spell_casting_place
    AT 0x8270
    jmp full_healing_body
    AT 0x83E5
    jmp full_healing_place
    AT 0x84B0
    jmp cloud_opening_body
    AT 0x8595
    jmp target_grid
    AT 0x86A0
    jmp cloud_flash_body
    AT 0x8785
    jmp target_grid
    AT 0x88B0
    jmp thunder_opening_body
    AT 0x8995
    jmp target_grid
    AT 0x8AA0
    jmp thunder_flash_body
    AT 0x8BA4
    jmp target_grid
    AT 0x8CB0
    jmp cold_breath_body
    AT 0x8D95
    jmp target_grid
    AT 0x8EA0
    jmp fire_opening_body
    AT 0x8F85
    jmp target_grid
    AT 0x9090
    jmp fire_flash_body
    AT 0x9175
    jmp target_grid
    AT 0x9280
    jmp beam_rifle_body
    AT 0x9381
    jmp target_grid
    AT 0x9480
    jmp status_cure_body
    AT 0x95F5
    jmp status_cure_place
    AT 0x96C0
    jmp shield_body
    AT 0x9835
    jmp shield_place
    AT 0x9900
    jmp directional_body
    AT 0x9A06
    jmp directional_place
    AT 0x9AE0
    jmp scripture_closing_body
    AT 0x9BBD
    jmp target_grid

    AT 0xA000
; Grid layout from SI (the pushes made at the entry).
layout:
    mov cl, [ss:0xDCBE]
    mov ah, [ss:0xDCBC]
    mov al, [ss:0xDCBB]
.put:
    mov [ss:si], al
    mov [ss:si + 1], ah
    dec cl
    jz .row_end
    add si, 4
    add byte [ss:0xDCBD], 8
    mov ah, [ss:0xDCBD]
    mov al, [ss:0xDCBB]
    jmp .put
.row_end:
    dec ch
    jz .done
    mov cl, [ss:0xDCBE]
    add si, 4
    mov bl, [ss:0xDCBC]
    mov [ss:0xDCBD], bl
    add byte [ss:0xDCBB], 8
    mov ah, [ss:0xDCBC]
    mov al, [ss:0xDCBB]
    jmp .put
.done:
    pop si
    pop dx
    pop cx
    pop bx
    pop ax
    ret

; Grid hide through DS.
hide:
    mov cl, [ss:0xDCBE]
    mov si, 0xC002
.row:
    mov ax, 0x0090
.put:
    mov [si], al
    mov [si + 1], ah
    dec cl
    jz .row_end
    add si, 4
    mov ax, dx
    jmp .put
.row_end:
    dec ch
    jz .done
    mov cl, [ss:0xDCBE]
    add si, 4
    jmp .row
.done:
    ret

; The placements' hide: HIDE_PLACED columns, CX.
%macro HIDE_PLACED 2
    mov byte [ss:0xDCBB], 144
    mov byte [ss:0xDCBC], 0
    mov byte [ss:0xDCBD], 0
    mov byte [ss:0xDCBE], %1
    mov cx, %2
    jmp hide
%endmacro

; PLACE_AT columns, CX: the grid laid out from slot 0 at top Y 0, left X CL.
%macro PLACE_AT 2
    mov byte [ss:0xDCBB], 0
    mov [ss:0xDCBC], cl
    mov [ss:0xDCBD], cl
    mov byte [ss:0xDCBE], %1
    mov cx, %2
    call 0x0000
    ret
%endmacro

; Target grid placement: BL 0xFF hides.
target_grid:
    cmp bl, 0xFF
    jne .place
    HIDE_PLACED 10, 0x0A0A
.place:
    mov al, [ss:0xD6D4]
    cmp al, 3
    je .three
    cmp al, 2
    je .two
    mov cl, 72
    jmp .set
.three:
    mov al, [ss:0xDC00]
    mov cl, 8
    cmp al, 0
    je .set
    mov cl, 72
    cmp al, 1
    je .set
    mov cl, 136
    jmp .set
.two:
    mov al, [ss:0xDC00]
    mov cl, 32
    cmp al, 0
    je .set
    mov cl, 112
.set:
    PLACE_AT 10, 0x0A0A

; Directional placement: 7 x 4 from slot 8 over member [0xD713].
directional_place:
    cmp bl, 0xFF
    jne .place
    HIDE_PLACED 7, 0x0407
.place:
    mov al, [ss:0xD713]
    mov cl, 0
    cmp al, 3
    ja .x
    mov cl, al
    shl cl, 3
    sub cl, al      ; 7 x member
    shl cl, 3       ; 56 x member
.x:
    mov byte [ss:0xDCBB], 112
    mov [ss:0xDCBC], cl
    mov [ss:0xDCBD], cl
    mov byte [ss:0xDCBE], 7
    mov cx, 0x0407
    mov byte [ss:0xDCBF], 8
    call 0x0088
    ret

; LOAD_EFFECT bank, tile count, tile source, palette table[, fixed]: the counters cleared, the
; bank mapped, the tiles from tile 0 and palette 12 by the effect palette byte (or, fixed, the
; table's first).
%macro LOAD_EFFECT 4-5 0
    mov byte [ss:0xDC18], 0
    mov byte [ss:0xDC19], 0
    mov al, %1
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
    mov ax, 0
    mov cx, %2
    mov si, %3
    call 0x4000:0x028E
  %if %5
    mov si, %4
  %else
    xor ax, ax
    mov al, [ss:0xDC12]
    shl ax, 5
    add ax, %4
    mov si, ax
  %endif
    mov ax, 0x000C
    mov cx, 1
    mov di, 0xC400
    call 0x4000:0x0582
%endmacro

; SHOW count: sprites from 0, `count` of them.
%macro SHOW 1
    mov al, 0
    out 0x05, al
    mov al, %1
    out 0x06, al
%endmacro

; --- The common frame ---
; The grid placed by the position routine at %1.
%macro PLACE 1
    mov bx, 0
    call %1
%endmacro
; What the step loop starts from.
%macro STEP_REGS 0
    mov ax, 0x2000
    mov es, ax
    mov dx, 0x0800
%endmacro
%macro FRAME_PUSH 0
    pusha
    push ds
    push es
    push ss
%endmacro
%macro FRAME_POP 0
    pop ss
    pop es
    pop ds
    popa
%endmacro
; FRAME_OPEN bank, tile count, tile source, palette table, position offset[, fixed palette]
%macro FRAME_OPEN 5-6 0
    FRAME_PUSH
    LOAD_EFFECT %1, %2, %3, %4, %6
    PLACE %5
    STEP_REGS
%endmacro

; STEP_WORDS words[, count]: `count` (100) tile words of the step into slots 0 on.
%macro STEP_WORDS 1-2 100
    xor cx, cx
    mov cl, [ss:0xDC19]
    mov si, %1
    jcxz %%words
%%stride:
    add si, 2 * %2
    loop %%stride
%%words:
    mov di, 0xC000
    mov cx, %2
%%word:
    mov ax, [es:si]
    add ax, dx
    or ax, 0x2000
    mov [ss:di], ax
    add di, 4
    add si, 2
    loop %%word
%endmacro

; WAIT target, counter segment register (ss, or ds after clearing it when %2 is 0)
%macro WAIT_SS 1
%%wait:
    call 0x4000:0x0009
    mov al, [ss:0xDC18]
    cmp al, %1
    je %%done
    inc al
    mov [ss:0xDC18], al
    jmp %%wait
%%done:
%endmacro
%macro WAIT_ZERO 1
%%wait:
    call 0x4000:0x0009
    mov ax, 0
    mov ds, ax
    mov al, [0xDC18]
    cmp al, %1
    je %%done
    inc al
    mov [0xDC18], al
    jmp %%wait
%%done:
%endmacro

; SOUND_AT id, step (the step number just written)
%macro SOUND_AT 2
    cmp byte [ss:0xDC19], %2
    jne %%no
    mov ax, %1
    call 0xD000:0xD434
%%no:
%endmacro

; FRAME_CLOSE position offset[, end sprite count]
%macro FRAME_CLOSE 1-2 100
    mov bx, 0x00FF
    call %1
    call 0x4000:0x075B
    call 0x4000:0x078A
    SHOW %2
    call 0x4000:0x0009
    FRAME_POP
    retf
%endmacro

; The step loop: STEPS sprite words, wait target, last step, clear DS each step (0/1), and the
; name of a macro that does the work of the step just begun (its sounds).
%macro STEPS 5
%%step:
  %if %4
    mov ax, 0
    mov ds, ax
  %endif
    STEP_WORDS %1
    call 0x4000:0x075B
    call 0x4000:0x078A
    SHOW 100
    WAIT_SS %2
    mov byte [ss:0xDC18], 0
    mov al, [ss:0xDC19]
    cmp al, %3
    je %%end
    inc al
    mov [ss:0xDC19], al
    %5
    jmp %%step
%%end:
%endmacro

; The common frame of an effect animation, whole: FRAME bank, tile count, tile source, palette
; table, position offset, sprite words, wait target, last step, clear DS each step (0/1), the
; name of a macro that plays the sounds of the step just begun[, end sprite count, fixed
; palette].
%macro FRAME 10-12 100, 0
    FRAME_OPEN %1, %2, %3, %4, %5, %12
    STEPS %6, %7, %8, %9, %10
    FRAME_CLOSE %5, %11
%endmacro

%macro BOW_SOUNDS 0
    SOUND_AT 38, 3
    SOUND_AT 38, 6
    SOUND_AT 18, 17
    SOUND_AT 18, 21
    SOUND_AT 18, 25
    SOUND_AT 18, 29
    SOUND_AT 18, 33
%endmacro
%macro FIREARM_SOUNDS 0
    SOUND_AT 46, 1
    SOUND_AT 46, 4
%endmacro
%macro WHIP_SOUNDS 0
    SOUND_AT 49, 1
%endmacro

bow_body:
    FRAME 0xD7, 111, 0x3740, 0x3640, 0x08A1, 0x4520, 1, 35, 0, BOW_SOUNDS
firearm_body:
    FRAME 0xD7, 113, 0x6200, 0x6140, 0x0AB4, 0x7020, 3, 14, 1, FIREARM_SOUNDS
whip_body:
    FRAME 0xD7, 104, 0x7CA0, 0x7BE0, 0x0CC1, 0x89A0, 3, 8, 0, WHIP_SOUNDS

; --- Beam, blade, gun and rock animations ---
%macro NO_EXTRAS 0
%endmacro
; The repeated diagonal shake when the step number has just become %1.
%macro SHAKE_AT 1
    cmp byte [ss:0xDC19], %1
    jne %%no
    call 0x6000:0x4B38
%%no:
%endmacro
%macro RAY_SOUNDS 0
    SOUND_AT 73, 1
    SOUND_AT 73, 13
%endmacro
%macro LIGHTSABER_SOUNDS 0
    SOUND_AT 47, 1
    SOUND_AT 47, 8
%endmacro
%macro CHAINSAW_SOUNDS 0
    SOUND_AT 50, 2
%endmacro
%macro SPIN_EXTRAS 0
    SOUND_AT 151, 1
    SOUND_AT 51, 9
    SHAKE_AT 11
%endmacro
%macro GUN_SOUNDS 0
    SOUND_AT 52, 1
%endmacro
%macro IMPACT_EXTRAS 0
    SOUND_AT 77, 1
    cmp byte [ss:0xDC19], 2
    jne %%no
    call 0x6000:0x4B38
    call 0x6000:0x4B38
%%no:
%endmacro

ray_body:
    FRAME 0xDF, 170, 0x00C0, 0x0000, 0x15FC, 0x1600, 2, 27, 0, RAY_SOUNDS
lightsaber_body:
    FRAME 0xD9, 132, 0x00C0, 0x0000, 0x17FA, 0x1140, 3, 16, 0, LIGHTSABER_SOUNDS
chainsaw_body:
    FRAME 0xD7, 129, 0xB030, 0xB010, 0x1DFA, 0xC050, 4, 21, 0, CHAINSAW_SOUNDS, 0
spin_body:
    FRAME 0xD9, 224, 0x1F50, 0x1E90, 0x2010, 0x3B50, 3, 12, 0, SPIN_EXTRAS
gun_body:
    FRAME 0xD9, 120, 0x4640, 0x4580, 0x21F6, 0x5540, 0, 30, 0, GUN_SOUNDS
rock_body:
    FRAME 0xD9, 31, 0xB500, 0xB4E0, 0x276F, 0xB8E0, 10, 4, 0, NO_EXTRAS, 100, 1
impact_body:
    FRAME 0xD9, 149, 0xBCF0, 0xBCD0, 0x296A, 0xCF90, 3, 6, 0, IMPACT_EXTRAS, 0, 1

; --- Drain, elemental and scripture animations ---
; The drain placement: the middle of the enemy area when RAM 0xDD73 is 0xFF.
drain_place:
    cmp bl, 0xFF
    je target_grid
    mov al, [ss:0xDD73]
    cmp al, 0xFF
    jne target_grid
    mov byte [ss:0xDCBB], 0
    mov byte [ss:0xDCBC], 72
    mov byte [ss:0xDCBD], 72
    mov byte [ss:0xDCBE], 10
    mov ch, 10
    mov cl, [ss:0xDCBE]
    call 0x0000
    ret

%macro DRAIN_SOUNDS 0
    SOUND_AT 0x36, 1
%endmacro
%macro PSYCHO_SOUNDS 0
    SOUND_AT 0x48, 1
%endmacro
%macro BLIZZARD_SOUNDS 0
    SOUND_AT 0x3A, 3
%endmacro
%macro LIGHTNING_SOUNDS 0
    SOUND_AT 0x21, 3
    SOUND_AT 0x21, 6
    SOUND_AT 0x21, 9
%endmacro
%macro OPENING_SOUNDS 0
    SOUND_AT 0x9F, 1
%endmacro

drain_body:
    FRAME 0xD9, 100, 0xD630, 0xD510, 0x2B71, 0xE2B0, 2, 25, 0, DRAIN_SOUNDS, 0
psycho_body:
    FRAME 0xDA, 162, 0x3110, 0x3050, 0x2F81, 0x4550, 3, 14, 0, PSYCHO_SOUNDS
blizzard_body:
    FRAME 0xD8, 251, 0x5890, 0x5870, 0x346A, 0x77F0, 3, 20, 0, BLIZZARD_SOUNDS
lightning_body:
    FRAME 0xD8, 202, 0x8880, 0x8860, 0x367B, 0xA1C0, 6, 14, 0, LIGHTNING_SOUNDS
opening_body:
    FRAME 0xDA, 223, 0x5130, 0x5110, 0x3865, 0x6D10, 4, 7, 0, OPENING_SOUNDS, 100, 1
flash_body:
    FRAME 0xDA, 90, 0x7370, 0x7350, 0x3A4D, 0x7EB0, 8, 7, 0, NO_EXTRAS, 100, 1

; The flame: sound 0x28 between the placement and step 0; a second run loaded over the first's
; last step; a closing that sends the sprite table alone and waits no frame.
flame_body:
    FRAME_PUSH
    LOAD_EFFECT 0xD8, 220, 0x0020, 0x0000
    PLACE 0x3266
    mov ax, 0x0028
    call 0xD000:0xD434
    STEP_REGS
    STEPS 0x1BA0, 3, 21, 0, NO_EXTRAS
    LOAD_EFFECT 0xD8, 173, 0x2CF0, 0x2CD0
    PLACE 0x3266
    STEP_REGS
    STEPS 0x4290, 2, 27, 0, NO_EXTRAS
    mov bx, 0x00FF
    call 0x3266
    call 0x4000:0x075B
    SHOW 100
    FRAME_POP
    retf

; --- Configured sequences, rows 0-2 ---
%macro KEEP 0
    push ax
    push cx
    push dx
    push bx
    push bp
    push si
    push di
    push es
    push ss
    push ds
%endmacro
%macro UNKEEP 0
    pop ds
    pop ss
    pop es
    pop di
    pop si
    pop bp
    pop bx
    pop dx
    pop cx
    pop ax
%endmacro

; ROW_OPEN bank, tile source, tile count, palette table, always place
%macro ROW_OPEN 5
    KEEP
    LOAD_EFFECT %1, %3, %2, %4
  %if %5
    mov bx, 0
  %endif
    call target_grid
    mov ax, 0x2000
    mov es, ax
    mov dx, 0x0800
%endmacro

%macro ROW_CLOSE 3   ; palettes first, end palettes, end sprite count
    mov bx, 0x00FF
    call target_grid
  %if %1 && %2
    call 0x4000:0x078A
  %endif
    call 0x4000:0x075B
  %if !%1 && %2
    call 0x4000:0x078A
  %endif
    SHOW %3
    call 0x4000:0x0009
    UNKEEP
    retf
%endmacro

; A configured sequence, whole: ROW bank, tile source, tile count, palette table, always place,
; sprite words, wait target, last step, wait in segment 0, palettes first, end palettes, end
; sprite count, and the name of a macro that plays the sounds of the step just begun.
%macro ROW 13
    ROW_OPEN %1, %2, %3, %4, %5
%%step:
    STEP_WORDS %6
  %if %10
    call 0x4000:0x078A
    call 0x4000:0x075B
  %else
    call 0x4000:0x075B
    call 0x4000:0x078A
  %endif
    SHOW 100
  %if %9
    WAIT_ZERO %7
    mov byte [0xDC18], 0
    mov al, [0xDC19]
    cmp al, %8
    je %%end
    inc al
    mov [0xDC19], al
  %else
    WAIT_SS %7
    mov byte [ss:0xDC18], 0
    mov al, [ss:0xDC19]
    cmp al, %8
    je %%end
    inc al
    mov [ss:0xDC19], al
  %endif
    %13
    jmp %%step
%%end:
    ROW_CLOSE %10, %11, %12
%endmacro

%macro SOUND_24_AT_3 0
    SOUND_AT 24, 3
%endmacro
%macro SOUND_18_AT_2_6_10 0
    SOUND_AT 18, 2
    SOUND_AT 18, 6
    SOUND_AT 18, 10
%endmacro
%macro SOUND_48_AT_1 0
    SOUND_AT 48, 1
%endmacro
%macro SOUND_49_AT_1 0
    SOUND_AT 49, 1
%endmacro
%macro SOUND_55_AT_1 0
    SOUND_AT 55, 1
%endmacro
%macro SOUND_65_AT_1 0
    SOUND_AT 65, 1
%endmacro

row0_body:
    ROW 0xD7, 0x0120, 41, 0x0000, 1, 0x0640, 3, 7, 1, 0, 1, 100, SOUND_24_AT_3
row1_body:
    ROW 0xD7, 0x0DC0, 72, 0x0C80, 0, 0x16C0, 3, 13, 0, 0, 0, 0, SOUND_18_AT_2_6_10
row2_body:
    ROW 0xD7, 0x23C0, 98, 0x2280, 0, 0x3000, 2, 7, 0, 1, 1, 100, SOUND_24_AT_3
row3_body:
    ROW 0xDC, 0x0120, 94, 0x0000, 1, 0x0CE0, 3, 8, 0, 0, 1, 100, SOUND_48_AT_1
row4_body:
    ROW 0xDC, 0x14F0, 163, 0x13F0, 1, 0x2950, 1, 14, 0, 0, 1, 100, SOUND_49_AT_1
row5_body:
    ROW 0xDA, 0x0140, 214, 0x0000, 1, 0x1C00, 1, 25, 0, 0, 1, 100, SOUND_55_AT_1
row6_body:
    ROW 0xDB, 0x4930, 250, 0x47F0, 1, 0x6870, 2, 18, 0, 0, 1, 100, SOUND_65_AT_1

; --- Formation palette effect ---
formation_body:
    KEEP
    mov byte [ss:0xDC18], 0
    mov byte [ss:0xDC19], 0
.step:
    call 0x4000:0x075B
    call 0x4000:0x078A
    SHOW 0
    WAIT_SS 5
    mov byte [ss:0xDC18], 0
    mov al, [ss:0xDC19]
    cmp al, 9
    je .end
    inc al
    mov [ss:0xDC19], al
    cmp al, 1
    je .one
    cmp al, 5
    je .five
    cmp al, 8
    je .eight
    jmp .step
.one:
    cmp byte [ss:0xDC12], 3
    jne .brighten
    mov ax, 0x8000
    mov ds, ax
    mov si, 0x44D0
    mov di, 0xC600
    mov ax, 0
    mov cx, 4
    call 0x4000:0x0582
    mov cx, 16
.toward:
    push cx
    mov ax, 0
    mov cx, 4
    call 0x4000:0x06EF
    call 0x4000:0x075B
    call 0x4000:0x0009
    call 0x4000:0x078A
    pop cx
    loop .toward
    jmp .step
.brighten:
    mov cx, 16
.bright:
    push cx
    mov ax, 0
    mov cx, 4
    call 0x4000:0x05C5
    call 0x4000:0x078A
    call 0x4000:0x0009
    pop cx
    loop .bright
    jmp .step
.five:
    call 0x6000:0x4A84
    mov ax, 56
    call 0xD000:0xD434
    mov al, [ss:0xDC12]
    KEEP
    mov al, [ss:0xDC00]
    mov [ss:0xD70D], al
    cmp byte [ss:0xDC12], 3
    je .t1
    cmp byte [ss:0xDC12], 7
    je .t3
    cmp byte [ss:0xDC12], 6
    je .t2
    call 0x6000:0xCF27
    jmp .tinted
.t1:
    call 0x6000:0xD10E
    jmp .tinted
.t2:
    call 0x6000:0xD15D
    jmp .tinted
.t3:
    call 0x6000:0xD1AC
.tinted:
    UNKEEP
    jmp .step
.eight:
    mov al, 2
    call 0x6000:0xCC7D
    mov al, 1
    call 0x6000:0xCC7D
    mov al, 0
    call 0x6000:0xCC7D
    jmp .step
.end:
    UNKEEP
    retf

; --- Directional transformation effect ---
directional_body:
    KEEP
    mov al, [ss:0xDD73]
    cmp al, 0xFF
    je .steps
    mov byte [ss:0xDC18], 0
    mov byte [ss:0xDC19], 0
    mov al, 0xDE
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
    mov ax, 0x00C0
    mov cx, 60
    mov si, 0xDF90
    call 0x4000:0x028E
    mov si, 0xDF70
    mov di, 0xC400
    mov ax, 0x000C
    mov cx, 1
    call 0x4000:0x0582
    mov bx, 0
    call directional_place
.steps:
    mov ax, 0x2000
    mov es, ax
    mov dx, 0x08C0
.step:
    xor cx, cx
    mov cl, [ss:0xDC19]
    mov si, 0xE710
    jcxz .words
.stride:
    add si, 56
    loop .stride
.words:
    mov di, 0xC020
    mov cx, 28
.word:
    mov ax, [es:si]
    add ax, dx
    or ax, 0x2000
    mov [ss:di], ax
    add di, 4
    add si, 2
    loop .word
    call 0x4000:0x075B
    call 0x4000:0x078A
    SHOW 36
    WAIT_SS 5
    mov byte [ss:0xDC18], 0
    mov al, [ss:0xDC19]
    cmp byte [ss:0xDD73], 0
    je .opening
    cmp al, 6
    je .closing
    jmp .next
.opening:
    cmp al, 3
    je .done
.next:
    inc al
    mov [ss:0xDC19], al
    cmp al, 1
    jne .step
    mov ax, 61
    call 0xD000:0xD434
    jmp .step
.closing:
    mov bx, 0x00FF
    call directional_place
    call 0x4000:0x075B
    call 0x4000:0x078A
    SHOW 0
.done:
    call 0x4000:0x0009
    UNKEEP
    retf

; --- Ordnance, wave cannon and self destruct ---

; LOAD_GRAPHICS bank, tile count, tiles, palettes, palette count: the bank mapped, the tiles from
; tile 0, the palettes into 12 on.
%macro LOAD_GRAPHICS 5
    mov al, %1
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
    mov ax, 0
    mov cx, %2
    mov si, %3
    call 0x4000:0x028E
    mov si, %4
    mov di, 0xC400
    mov ax, 12
    mov cx, %5
    call 0x4000:0x0582
%endmacro

; SEND count: the tables sent, `count` sprites shown.
%macro SEND 1
    call 0x4000:0x075B
    call 0x4000:0x078A
    SHOW %1
%endmacro

; The counters and the 36 work bytes from 0xDCEC cleared, BX counting 0-19.
%macro CLEAR_WORK 0
    mov byte [ss:0xDC18], 0
    mov byte [ss:0xDC19], 0
    mov bx, 0
%%clear:
    mov byte [ss:0xDCEC + bx], 0
    mov byte [ss:0xDCFC + bx], 0
    inc bx
    cmp bx, 20
    jne %%clear
%endmacro

; AH = the frame of a missile DL points behind the lead: 0, 1, then 2.
%macro MISSILE_FRAME 0
    mov ah, dl
    cmp ah, 2
    jb %%done
    mov ah, 2
%%done:
%endmacro

; NEXT_STEP sprites, wait target, last step, label: the step shown and waited, the wait counter
; cleared, then on to `label` at the last step, or the step number advanced.
%macro NEXT_STEP 4
    SEND %1
    WAIT_SS %2
    mov byte [ss:0xDC18], 0
    mov al, [ss:0xDC19]
    cmp al, %3
    je %4
    inc al
    mov [ss:0xDC19], al
%endmacro

; OBJ_SPRITES table, n: AL = object, AH = frame: the object's n tile words from slot n x object.
%macro OBJ_SPRITES 2
    push bx
    push cx
    push dx
    push si
    push di
    mov bx, 0x2000
    mov es, bx
    mov bl, al
    mov al, ah
    mov ah, 0
    mov cx, 2 * %2
    mul cx
    add ax, %1
    mov si, ax
    mov al, bl
    mov cl, %2
    mul cl
    mov ah, 0
    shl ax, 2
    add ax, 0xC000
    mov di, ax
    mov dx, 0x0800
    mov cx, %2
%%word:
    mov ax, [es:si]
    add ax, dx
    or ax, 0x2000
    mov [ss:di], ax
    add di, 4
    add si, 2
    loop %%word
    pop di
    pop si
    pop dx
    pop cx
    pop bx
    ret
%endmacro

; OBJ_GRID columns, rows, adjusting routine: object AL at point AH of the table at DS:SI.
%macro OBJ_GRID 3
    push cx
    mov ch, ah
    mov cl, %1 * %2
    mul cl
    mov ah, ch
    mov [ss:0xDCBF], al
    mov cl, ah
    mov ch, 0
    add si, cx
    add si, cx
    mov cl, [si]
    mov [ss:0xDCBB], cl
    mov cl, [si + 1]
    mov [ss:0xDCBC], cl
    mov [ss:0xDCBD], cl
    mov byte [ss:0xDCBE], %1
    mov cx, (%2 << 8) | %1
    call %3
    call 0x0088
    pop cx
    ret
%endmacro

; CL = the shift toward the target group by the groups and the target.
%macro LAYOUT_SHIFT 0
    mov cl, 0
    cmp byte [ss:0xD6D4], 2
    je %%two
    cmp byte [ss:0xD6D4], 3
    jne %%done
    mov cl, 0xC0
    cmp byte [ss:0xDC00], 0
    je %%done
    mov cl, 0
    cmp byte [ss:0xDC00], 1
    je %%done
    mov cl, 64
    jmp %%done
%%two:
    mov cl, 0xD8
    cmp byte [ss:0xDC00], 0
    je %%done
    mov cl, 40
%%done:
%endmacro

; The adjusting routines' hide: the anchor below the screen, 2 columns, through DS.
%macro HIDE_OBJECT 0
    mov byte [ss:0xDCBB], 144
    mov byte [ss:0xDCBC], 0
    mov byte [ss:0xDCBD], 0
    mov byte [ss:0xDCBE], 2
    mov cx, 0x0202
    call hide
%endmacro

; The anchor's X moved by CL.
%macro SHIFT_ANCHOR 0
    add [ss:0xDCBC], cl
    mov cl, [ss:0xDCBC]
    mov [ss:0xDCBD], cl
%endmacro

missile_sprites:
    OBJ_SPRITES 0x9190, 4
missile_grid:
    OBJ_GRID 2, 2, 0x0FA9
missile_adjust:
    FRAME_PUSH
    cmp bl, 0xFF
    jne .place
    HIDE_OBJECT
    jmp .done
.place:
    cmp byte [ss:0xDD73], 0xFF
    je .done
    LAYOUT_SHIFT
    SHIFT_ANCHOR
.done:
    FRAME_POP
    ret

blast_place:
    cmp bl, 0xFF
    jne .place
    HIDE_PLACED 12, 0x0A0C
.place:
    mov al, [ss:0xDD73]
    mov cl, 64
    cmp al, 0xFF
    je .set
    cmp al, 1
    je .set
    mov cl, 0
    cmp al, 2
    je .set
    mov cl, 128
    cmp al, 3
    je .set
    LAYOUT_SHIFT
    add cl, 64
.set:
    PLACE_AT 12, 0x0A0C

trails_sprites:
    OBJ_SPRITES 0xAF70, 16
trails_grid:
    OBJ_GRID 4, 4, 0x141D
trails_adjust:
    FRAME_PUSH
    cmp bl, 0xFF
    jne .place
    HIDE_OBJECT
    jmp .done
.place:
    mov al, [ss:0xDD73]
    mov cl, 0
    cmp al, 0xFF
    je .shift
    cmp al, 1
    je .shift
    mov cl, 0xC0
    cmp al, 2
    je .shift
    mov cl, 64
    cmp al, 3
    je .shift
    mov cl, 0xD8
    cmp al, 4
    je .shift
    mov cl, 40
    cmp al, 5
    je .shift
    LAYOUT_SHIFT
.shift:
    SHIFT_ANCHOR
.done:
    FRAME_POP
    ret

trails_body:
    FRAME_PUSH
    LOAD_GRAPHICS 0xD7, 46, 0xA9B0, 0xA950, 3
    CLEAR_WORK
.step:
    mov bx, 0
.trail:
    mov ax, 0x8000
    mov ds, ax
    xor ax, ax
    mov al, [ss:0xDC19]
    shl ax, 2
    add ax, 0x3A7A
    mov si, ax
    mov al, bl
    mov ah, [si + bx]
    call 0x1387
    mov al, bl
    mov dl, [si + bx]
    mov ah, 4
    cmp dl, 0xFF
    je .place
    mov ah, bl
.place:
    mov si, 0x3A70
    call 0x13E1
    inc bx
    cmp bx, 4
    jne .trail
    dec bx
    NEXT_STEP 0x40, 0, 10, .end
    SOUND_AT 49, 1
    SOUND_AT 49, 2
    SOUND_AT 49, 2
    SOUND_AT 49, 3
    SOUND_AT 49, 4
    SOUND_AT 49, 4
    SOUND_AT 49, 5
    jmp .step
.end:
    mov bx, 0x00FF
    call 0x13E1
    SEND 0x40
    call 0x4000:0x0009
    FRAME_POP
    retf

; CANNON_GRID columns, CX: the grid from slot 0 at the record at DS:SI.
%macro CANNON_GRID 2
    push cx
    mov al, 0
    mov byte [ss:0xDCBF], 0
    mov cl, [si]
    mov [ss:0xDCBB], cl
    mov cl, [si + 1]
    mov [ss:0xDCBC], cl
    mov [ss:0xDCBD], cl
    mov byte [ss:0xDCBE], %1
    mov cx, %2
    call 0x0088
    pop cx
    ret
%endmacro

cannon_charge_sprites:
    mov al, 0
    OBJ_SPRITES 0x7C40, 84
cannon_flash_sprites:
    mov al, 0
    OBJ_SPRITES 0xACE0, 64
cannon_charge_grid:
    CANNON_GRID 14, 0x0606
cannon_flash_grid:
    CANNON_GRID 8, 0x0808

cannon_charge:
    mov byte [ss:0xDC18], 0
    mov byte [ss:0xDC19], 0
    LOAD_GRAPHICS 0xD9, 117, 0x6DA0, 0x6D80, 1
.step:
    xor bx, bx
    mov bl, [ss:0xDC19]
    mov ax, bx
    add bx, bx
    add bx, ax
    mov ax, 0x8000
    mov ds, ax
    mov si, 0x3AB0
    add si, bx
    mov al, 0
    mov ah, [si + 2]
    call 0x2580
    mov al, 0
    mov ah, [ss:0xDC19]
    call 0x25DB
    NEXT_STEP 0x54, 2, 64, .end
    SOUND_AT 53, 1
    jmp .step
.end:
    SEND 0
    call 0x4000:0x0009
    call 0x2580
    ret

cannon_flash:
.step:
    mov al, 0
    mov ah, [ss:0xDC19]
    call 0x2602
    mov al, [ss:0xDC19]
    mov ah, 0
    mov bx, ax
    add bx, bx
    mov si, 0x8000
    mov ds, si
    mov si, 0x3B73
    add si, bx
    mov ah, al
    mov al, 0
    call 0x265D
    mov al, 0xD9
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
    xor ax, ax
    mov al, [ss:0xDC19]
    shl ax, 5
    add ax, 0x8AB0
    mov si, ax
    mov ax, 0
    mov cx, 1
    mov di, 0xC400
    call 0x4000:0x0582
    NEXT_STEP 0x40, 5, 15, .end
    SOUND_AT 150, 1
    jmp .step
.end:
    SEND 0
    call 0x4000:0x0009
    ret

self_destruct_sprites:
    OBJ_SPRITES 0xEE40, 9
self_destruct_adjust:
    FRAME_PUSH
    mov al, [ss:0xDBFF]
    mov cl, 0
    cmp al, 3
    ja .shift
    mov cl, al
    shl cl, 3
    sub cl, al
    shl cl, 3
.shift:
    SHIFT_ANCHOR
    FRAME_POP
    ret
self_destruct_grid:
    push cx
    mov ch, ah
    mov cl, 9
    mul cl
    mov ah, ch
    mov [ss:0xDCBF], al
    mov [ss:0xDCBB], bh
    mov [ss:0xDCBC], bl
    mov [ss:0xDCBD], bl
    mov byte [ss:0xDCBE], 3
    mov cx, 0x0303
    call 0x4C2A
    call 0x0088
    pop cx
    ret

self_destruct_body:
    FRAME_PUSH
    LOAD_GRAPHICS 0xD7, 9, 0xED20, 0xED00, 1
    mov byte [ss:0xDC18], 0
    mov byte [ss:0xDC19], 0
    mov ax, 0
    call 0x4BA8
.step:
    mov al, [ss:0xDC19]
    mov bx, 0x9000
    test al, 1
    jz .place
    mov bx, 0x7804
.place:
    mov al, 0
    call 0x4C00
    NEXT_STEP 9, 2, 11, .end
    jmp .step
.end:
    FRAME_POP
    retf

missile_body:
    FRAME_PUSH
    LOAD_GRAPHICS 0xD7, 4, 0x9110, 0x90B0, 3
    CLEAR_WORK
.step:
    xor bp, bp
.waiting:
    mov si, 0x8000
    mov ds, si
    mov si, 0x39CE
    mov ax, bp
    mov ah, 29
    call 0x0F70
    inc bp
    cmp bp, 16
    jne .waiting
    mov cl, [ss:0xDC19]
    mov dx, 0x0800
.place:
    cmp dh, 0
    je .next
    dec dh
    mov al, dh
    MISSILE_FRAME
    call 0x0F19
    mov al, dh
    add al, 8
    MISSILE_FRAME
    call 0x0F19
    mov si, 0x8000
    mov ds, si
    mov si, 0x39CE
    mov al, dh
    mov ah, [ss:0xDCFC]
    sub ah, dl
    call 0x0F70
    mov ah, [ss:0xDCFC]
    cmp ah, dl
    je .next
    sub ah, dl
    dec ah
    mov si, 0x3A1E
    mov al, dh
    add al, 8
    call 0x0F70
.next:
    cmp cl, 0
    je .placed
    dec cl
    inc dl
    jmp .place
.placed:
    inc byte [ss:0xDCFC]
    NEXT_STEP 64, 1, 28, .end
    SOUND_AT 87, 1
    SOUND_AT 87, 3
    jmp .step
.end:
    mov bx, 0x00FF
    call 0x0F70
    SEND 64
    call 0x4000:0x0009
    FRAME_POP
    retf

blast_body:
    FRAME_PUSH
    mov byte [ss:0xDC18], 0
    mov byte [ss:0xDC19], 0
    LOAD_GRAPHICS 0xD7, 141, 0x9210, 0x91B0, 3
    PLACE 0x1150
    STEP_REGS
.step:
    STEP_WORDS 0xA3B0, 120
    NEXT_STEP 120, 3, 5, .end
    SOUND_AT 49, 1
    jmp .step
.end:
    FRAME_CLOSE 0x1150, 0

cannon_background:
    mov al, 0xD9
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
    mov ax, 0x0200
    mov cx, 140
    mov si, 0x8C90
    call 0x4000:0x028E
    mov si, 0x8AB0
    mov di, 0xC600
    mov ax, 0
    mov cx, 4
    call 0x4000:0x0582
    mov ax, 0
    mov cx, 0x0A1C
    mov dx, 0
    mov bx, 0x0001
    mov si, 0x9E10
    call 0x4000:0x032D
    mov ax, 0
    mov cx, 100
    mov si, 0xA060
    call 0x4000:0x028E
    mov si, 0xA040
    mov di, 0xC400
    mov ax, 12
    mov cx, 1
    call 0x4000:0x0582
    ret

; CANNON_FADE step routine: 16 frames of the palette step over palettes 0-3.
%macro CANNON_FADE 1
    mov cx, 16
%%frame:
    push cx
    mov ax, 0
    mov cx, 4
    call 0x4000:%1
    call 0x4000:0x075B
    call 0x4000:0x0009
    call 0x4000:0x078A
    pop cx
    loop %%frame
%endmacro

cannon_body:
    FRAME_PUSH
    call 0x24C2
    CANNON_FADE 0x0607
    call 0x2466
    CANNON_FADE 0x063D
    mov byte [ss:0xDC18], 0
    mov byte [ss:0xDC19], 0
    call 0x23AD
    CANNON_FADE 0x0607
    mov al, 0
    call 0x6000:0x2E00
    CANNON_FADE 0x063D
    FRAME_POP
    retf

; --- The innate magic's grid routines and the earthquake ---
; AX_TIMES k: AX <- CL x k by additions (CX lost).
%macro AX_TIMES 1
    xor ch, ch
    xor ax, ax
    jcxz %%done
%%add:
    add ax, %1
    loop %%add
%%done:
%endmacro
; FLARE_PREPARE words, bytes a frame, n, first-slot offset, add: AL = index, AH = frame. Leaves
; AX = AL x n and ES = 0x2000.
%macro FLARE_PREPARE 5
    push bx
    push cx
    push dx
    push si
    push di
    mov bx, 0x2000
    mov es, bx
    push ax
    mov cl, ah
    AX_TIMES %2
    add ax, %1
    mov si, ax
    pop ax
    mov cl, al
    AX_TIMES %3
    push ax
    add al, %4
    xor ah, ah
    shl ax, 2
    add ax, 0xC000
    mov di, ax
    mov dx, %5
    mov cx, %3
%%word:
    mov ax, [es:si]
    add ax, dx
    or ax, 0x2000
    mov [ss:di], ax
    add di, 4
    add si, 2
    loop %%word
    pop ax
    pop di
    pop si
    pop dx
    pop cx
    pop bx
    ret
%endmacro
flare_small_prepare:
    FLARE_PREPARE 0x0CC0, 40, 20, 0, 0x0800
flare_large_prepare:
    FLARE_PREPARE 0x1860, 36, 18, 32, 0x0880
flare_flash_prepare:
    FLARE_PREPARE 0x19D8, 8, 4, 0, 0x08F0

; FLARE_ANCHOR columns, rows: the anchor from BH, BL and the offset layout.
%macro FLARE_ANCHOR 2
    mov [ss:0xDCBB], bh
    mov [ss:0xDCBC], bl
    mov [ss:0xDCBD], bl
    mov byte [ss:0xDCBE], %1
    mov cx, (%2 << 8) | %1
    call 0x0088
%endmacro
flare_small_place:
    push cx
    mov cl, al
    AX_TIMES 20
    push ax
    and al, 0xFC
    mov [ss:0xDCBF], al
    pop ax
    FLARE_ANCHOR 2, 10
    pop cx
    ret
flare_large_place:
    push cx
    mov cl, al
    AX_TIMES 18
    add al, 32
    mov [ss:0xDCBF], al
    FLARE_ANCHOR 6, 3
    pop cx
    ret
flare_flash_place:
    push cx
    push ax
    shl al, 2
    mov [ss:0xDCBF], al
    FLARE_ANCHOR 2, 2
    pop ax
    pop cx
    ret
flare_hide:
    push cx
    mov byte [ss:0xDCBF], 0
    mov byte [ss:0xDCBB], 144
    mov byte [ss:0xDCBC], 0
    mov byte [ss:0xDCBD], 0
    mov byte [ss:0xDCBE], 64
    mov ch, 2
    call 0x0088
    pop cx
    ret

; OBJECT_WORDS table, n, bytes a picture: AL = object, AH = picture; AX the last word.
%macro OBJECT_WORDS 3
    push bx
    push cx
    push dx
    push si
    push di
    mov bx, 0x2000
    mov es, bx
    push ax
    mov cl, ah
    AX_TIMES %3
    add ax, %1
    mov si, ax
    pop ax
    mov cl, al
    AX_TIMES %2
    xor ah, ah
    shl ax, 2
    add ax, 0xC000
    mov di, ax
    mov dx, 0x0800
    mov cx, %2
%%word:
    mov ax, [es:si]
    add ax, dx
    or ax, 0x2000
    mov [ss:di], ax
    add di, 4
    add si, 2
    loop %%word
    pop di
    pop si
    pop dx
    pop cx
    pop bx
    ret
%endmacro
whirlpool_prepare:
    OBJECT_WORDS 0x4FD0, 60, 120
tornado_prepare:
    OBJECT_WORDS 0xEAA0, 60, 120
droplets_prepare:
    OBJECT_WORDS 0x6B60, 32, 64
splash_prepare:
    OBJECT_WORDS 0x8AE0, 112, 224

; AL <- AL x 60 in 8 bits, AH kept (CL lost).
%macro TIMES_60 0
    mov cl, al
    shl al, 6
    shl cl, 2
    sub al, cl
%endmacro
; A column of 10 rows of 6 from BH, BL; the sandtrap moves its X first.
column_place:
    push cx
    TIMES_60
    mov [ss:0xDCBF], al
    FLARE_ANCHOR 6, 10
    pop cx
    ret
sandtrap_place:
    push cx
    TIMES_60
    mov [ss:0xDCBF], al
    mov [ss:0xDCBB], bh
    mov [ss:0xDCBC], bl
    mov [ss:0xDCBD], bl
    mov byte [ss:0xDCBE], 6
    mov cx, 0x0A06
    call sandtrap_shift
    call 0x0088
    pop cx
    ret
sandtrap_shift:
    pusha
    push ds
    push es
    push ss
    mov al, [ss:0xD6D4]
    mov ah, [ss:0xDC00]
    mov bl, [ss:0xDCBC]
    cmp al, 2
    jne .three
    cmp ah, 0
    jne .right40
    sub bl, 40
    jmp .store
.right40:
    add bl, 40
    jmp .store
.three:
    cmp al, 3
    jne .store
    cmp ah, 0
    jne .middle
    sub bl, 64
    jmp .store
.middle:
    cmp ah, 1
    je .store
    add bl, 64
.store:
    mov [ss:0xDCBC], bl
    mov [ss:0xDCBD], bl
    pop ss
    pop es
    pop ds
    popa
    ret

; TABLE_PLACE n shift count, columns, rows: object AL at point AH of DS:SI; SI advanced, AL the
; point's X.
%macro TABLE_PLACE 3
    push cx
    shl al, %1
    mov [ss:0xDCBF], al
    push ax
    mov al, ah
    xor ah, ah
    shl ax, 1
    add si, ax
    pop ax
    mov al, [si]
    mov [ss:0xDCBB], al
    mov al, [si + 1]
    mov [ss:0xDCBC], al
    mov [ss:0xDCBD], al
    mov byte [ss:0xDCBE], %2
    mov cx, (%3 << 8) | %2
    call 0x0088
    pop cx
    ret
%endmacro
droplets_place:
    TABLE_PLACE 5, 4, 8
splash_place:
    push cx
    mov cl, al
    shl al, 7
    shl cl, 4
    sub al, cl
    pop cx
    TABLE_PLACE 0, 28, 4

; The earthquake: twelve 5-frame steps of no sprites, a sound and a diagonal shake after the
; first ten, the wave fade after the eleventh.
quake_body:
    pusha
    push ds
    push es
    push ss
    mov byte [ss:0xDC18], 0
    mov byte [ss:0xDC19], 0
.step:
    call 0x4000:0x075B
    call 0x4000:0x078A
    SHOW 0
    WAIT_SS 4
    mov byte [ss:0xDC18], 0
    mov al, [ss:0xDC19]
    cmp al, 11
    je .done
    cmp al, 10
    jne .shake
    call 0x6000:0x4C4F
    jmp .next
.shake:
    mov ax, 0x0050
    call 0xD000:0xD434
    call 0x6000:0x4B38
.next:
    inc byte [ss:0xDC19]
    jmp .step
.done:
    pop ss
    pop es
    pop ds
    popa
    retf

; --- Spell, ability and status animations ---
%include "spell_effect_standins.inc"
%include "glow_standins.inc"
%include "sprite_group_standins.inc"
%include "nuclear_bomb_standins.inc"
%include "status_magic_standins.inc"
%include "innate_magic_standins.inc"
%if ($ - $$) > 0x10000
  %error "bank 0x37's stand-ins run past the bank"
%endif

; --- Bank 0x3E: the VBlank handler (counts frames, sets the flag wait_vblank waits on) ---
CART_BANK 0x3E
    AT 0x0F00
    GAME_VBLANK_COUNTER

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
