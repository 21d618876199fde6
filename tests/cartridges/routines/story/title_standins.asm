; Stand-ins for the differential tests of the title menu and its palette pulse, the achievement
; vignettes and the prologue (tests/game/routines/story), written from the routines'
; descriptions at their ROM addresses in bank 0x3C (the prologue's body at 0x3C6100, the title
; menu's at 0x3C7000). These are stand-ins, not the game's code. Their callees (the frame waits,
; the keypad read, the palette steps and DMA, the screen and palette fills, the tile and map
; copies, the random range, the sprites, the load scan of the battery slots, the sound driver's
; entries and the line interrupts) run natively on both sides.
; Beside them, as the tests' fixture: the four vignette records (0x3C3A10), each with its own
; mask, picture bank and jingle, and a trampoline (0x3C6000) through which the tests far-call a
; near routine.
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

; A variant: the save frame around the card of record %1.
%macro VARIANT 1
    SAVE_FRAME
    mov bp, %1
    call 0xC000:0x3A90
    RESTORE_FRAME
    retf
%endmacro

; The reveal's display: the layers and their windows, port 0x03 = %1, and the line interrupt's
; vector (interrupt 0x24) at 0xC000:%2, that interrupt enabled.
%macro REVEAL_DISPLAY 2
    mov ax, 0xF133
    out 0x00, al
    mov al, ah
    out 0x01, al
    mov ax, 0
    out 0x08, al
    out 0x09, al
    mov ax, 0x8FDF
    out 0x0A, al
    mov al, ah
    out 0x0B, al
    mov al, %1
    out 0x03, al
    mov ax, 0
    mov ds, ax
    mov bx, 0x0090
    mov byte [bx], (%2) & 0xFF
    mov byte [bx + 1], (%2) >> 8
    mov byte [bx + 2], 0x00
    mov byte [bx + 3], 0xC0
    in al, 0xB2
    or al, 0x10
    out 0xB2, al
%endmacro

CART_BANK 0x3C
    AT 0x3A10
vignette_records:
    ; mask, bank, jingle; back tiles, back map, back palettes; front tiles, front map, palette
    db 0x01, 0xE9, 0x31
    dw 0x0000, 0x4000, 0x4400, 0x5000, 0x6000, 0x6400
    db 0x02, 0xEB, 0x32
    dw 0x0100, 0x4100, 0x4500, 0x5100, 0x6100, 0x6500
    db 0x04, 0xEC, 0x33
    dw 0x0200, 0x4200, 0x4600, 0x5200, 0x6200, 0x6600
    db 0x18, 0xED, 0x34
    dw 0x0300, 0x4300, 0x4700, 0x5300, 0x6300, 0x6700

    AT 0x3A4C
    VARIANT 0x3A10
    AT 0x3A5D
    VARIANT 0x3A1F
    AT 0x3A6E
    VARIANT 0x3A2E
    AT 0x3A7F
    VARIANT 0x3A3D

    AT 0x3A90
show_achievement_vignette:
    jmp vignette_body

    AT 0x440E
prologue:
    jmp prologue_body

    AT 0x4A60
title_menu:
    jmp title_menu_body

    AT 0x4ECA
advance_title_palette_pulse:    ; CX = state: bit 15 the direction, CL the phase
    push bx
    push dx
    push si
    push di
    test cx, 3
    jnz .phase
    mov ax, 13
    mov si, 0xC5A0
    mov di, 0xC7A0
    push cx
    mov cx, 16
.colour:
    xor bx, bx                  ; the target: black when falling
    pop dx                      ; the state, read and pushed back
    push dx
    test dx, 0x8000
    jnz .toward
    mov bx, [ss:di]
.toward:
    mov dx, [ss:si]
    push cx
    push ax
    xor ax, ax                  ; the stepped colour
    mov cl, 0
.channel:
    push dx
    push bx
    shr dx, cl
    shr bx, cl
    and dx, 15
    and bx, 15
    cmp dx, bx
    je .same
    jb .up
    dec dx
    jmp .same
.up:
    inc dx
.same:
    shl dx, cl
    or ax, dx
    pop bx
    pop dx
    add cl, 4
    cmp cl, 12
    jne .channel
    mov [ss:si], ax
    pop ax
    pop cx
    add si, 2
    add di, 2
    loop .colour
    pop cx
.phase:
    test cx, 0x8000
    jnz .falling
    inc cl
    cmp cl, 0x40
    jne .done
    mov cx, 0xFF40
    jmp .done
.falling:
    dec cl
    jnz .done
    mov cx, 0x0100
.done:
    pop di
    pop si
    pop dx
    pop bx
    ret

    AT 0x5000
vignette_body:
    SAVE_FRAME
    mov al, [ss:0xD0AE]
    test al, [cs:bp]
    jz .show
    jmp .done
.show:
    or al, [cs:bp]
    mov [ss:0xD0AE], al
    mov ax, 2
    mov cx, 0x0201
    call 0xD000:0xD0DB          ; sound_channel_reset: the music fades
    mov cx, 32
    call 0x4000:0x0000          ; wait_frames
    mov ax, 0
    call 0xD000:0xD0DB
    mov ax, 0
    call 0xD000:0xD36F          ; sound_request: silence
    call 0x4000:0x0009          ; wait_vblank
    mov ax, 0xF100
    out 0x00, al
    mov al, ah
    out 0x01, al
    mov ax, 0
    out 0x10, al
    out 0x11, al
    out 0x12, al
    out 0x13, al
    mov al, 1
    out 0x04, al
    mov al, 0x32
    out 0x07, al
    mov al, [cs:bp+1]
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
    mov ax, 0
    mov cx, 0x200
    mov si, [cs:bp+3]
    call 0x4000:0x028E          ; copy_tiles: the back layer
    mov ax, 0
    mov cx, 4
    mov si, [cs:bp+7]
    mov di, 0xC600
    call 0x4000:0x0582          ; copy_palettes
    mov si, [cs:bp+5]
    mov bx, 0
    mov ax, 0
    mov cx, 0x121C
    call 0x4000:0x032D          ; draw_tilemap: screen 1
    mov ax, 0x0200
    mov cx, 0x80
    mov si, [cs:bp+9]
    call 0x4000:0x028E          ; the front layer
    mov ax, 4
    mov cx, 1
    mov si, [cs:bp+13]
    mov di, 0xC600
    call 0x4000:0x0582
    mov si, [cs:bp+11]
    mov bx, 0
    mov ax, 1
    mov cx, 0x121C
    call 0x4000:0x032D          ; screen 2
    mov di, 0xD6FE
    mov cx, 32
.wave_bytes:
    mov ax, 0x1800
    call 0x4000:0x01D7          ; random_range 0 … 24
    mov [ss:di], al
    inc di
    loop .wave_bytes
    mov al, [cs:bp+2]
    xor ah, ah
    mov [ss:0xC820], al
    mov [ss:0xC822], al
    call 0xD000:0xD434          ; play_sound_effect: the jingle
    call 0x4000:0x0009
    REVEAL_DISPLAY 0x30, 0x3C94
    mov cx, 16
.fade_in:
    push cx
    mov ax, 0
    mov cx, 5
    call 0x4000:0x063D          ; palette_step_up_toward
    mov cx, 4
    call 0x4000:0x0000
    call 0x4000:0x078A          ; dma_palettes
    pop cx
    loop .fade_in
    mov cx, 75
    call 0x4000:0x0000
    mov cx, 224
.wave:
    push cx
    mov di, 0xD6FE
    mov cx, 32
.next_byte:
    inc byte [ss:di]
    inc di
    loop .next_byte
    call 0x4000:0x0009
    call 0x4000:0x078A
    pop cx
    loop .wave
    cli
    mov al, 0x40
    out 0xB2, al
    sti
    mov cx, 225
.hold:
    push cx
    call 0x4000:0x0009
    call 0x4000:0x005C          ; read_keypad
    pop cx
    loop .hold
    mov ax, 2
    mov cx, 0x0401
    call 0xD000:0xD0DB          ; the jingle fades
    mov cx, 16
.fade_out:
    push cx
    mov ax, 0
    mov cx, 16
    call 0x4000:0x0607          ; darken_palette_step
    mov cx, 4
    call 0x4000:0x0000
    call 0x4000:0x078A
    pop cx
    loop .fade_out
    mov ax, 0
    call 0xD000:0xD36F
    mov ax, 0
    call 0xD000:0xD434
    mov ax, 0
    call 0xD000:0xD0DB
    call 0x4000:0x0009
    call 0x4000:0x0009
    mov ax, 0x9000
    mov ds, ax
    mov ax, 0x0100
    mov cx, 0x0100
    mov si, 0x0080
    call 0x4000:0x028E          ; the text table's font again
    mov ax, 15
    mov cx, 1
    mov si, 0
    mov di, 0xC600
    call 0x4000:0x0582          ; and its palette 15
.done:
    RESTORE_FRAME
    retf

    AT 0x6000
near_trampoline:                ; the tests' far way into the near routine at RAM word 0xDF00
    call [ss:0xDF00]
    retf

; The prologue's picture from bank 0xE8: port 0xC2 written again before each group.
%macro PROLOGUE_BANK 0
    mov al, 0xE8
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
%endmacro

    AT 0x6100
prologue_body:
    SAVE_FRAME
    mov [ss:0xC818], sp
    mov ax, 0
    mov cx, 16
    mov dx, 0
    mov di, 0xC400
    call 0x4000:0x059F          ; fill_palette: black
    mov ax, 1
    mov cx, 0x2020
    mov dx, 0x2800
    mov bx, 0
    call 0x4000:0x02BC          ; fill_screen_rect: screen 2, tile 512 with palette 4
    call 0x4000:0x0009          ; wait_vblank
    call 0x4000:0x078A          ; dma_palettes
    mov ax, 0xF023
    out 0x00, al
    mov al, ah
    out 0x01, al
    mov ax, 0
    out 0x10, al
    out 0x11, al
    out 0x12, al
    out 0x13, al
    out 0x08, al
    out 0x09, al
    mov ax, 0x00DF
    out 0x0A, al
    mov al, ah
    out 0x0B, al                ; the window one line high
    PROLOGUE_BANK
    mov ax, 0
    mov cx, 0x01F8
    mov si, 0x84C0
    call 0x4000:0x028E          ; copy_tiles: 0-503
    mov ax, 0
    mov cx, 4
    mov si, 0x8440
    mov di, 0xC600
    call 0x4000:0x0582          ; copy_palettes: targets 0-3
    PROLOGUE_BANK
    mov si, 0xC3C0
    mov ax, 0
    mov cx, 0x121C
    mov bx, 0
    call 0x4000:0x032D          ; draw_tilemap: screen 1
    PROLOGUE_BANK
    mov ax, 0x0200
    mov cx, 0x58
    mov si, 0xC830
    call 0x4000:0x028E          ; tiles 512-599
    mov ax, 4
    mov cx, 4
    mov si, 0xC7B0
    mov di, 0xC600
    call 0x4000:0x0582          ; targets 4-7
    PROLOGUE_BANK
    mov si, 0xD330
    mov ax, 1
    mov cx, 0x121C
    mov bx, 0
    call 0x4000:0x032D          ; screen 2
    mov cx, 16
.fade_in:
    push cx
    mov ax, 0
    mov cx, 8
    call 0x4000:0x063D          ; palette_step_up_toward: palettes 0-7
    mov cx, 4
    call 0x4000:0x0000          ; wait_frames
    call 0x4000:0x078A
    pop cx
    loop .fade_in
    mov cx, 144
.uncover:
    push cx
    mov cx, 4
    call 0x4000:0x0000
    in al, 0x0B
    inc al
    out 0x0B, al                ; the window one line lower
    call 0x4000:0x005C          ; read_keypad
    test byte [ss:0xC804], 0x04
    jnz .uncovered              ; a new A: the counter stays on the stack
    pop cx
    loop .uncover
.uncovered:
    mov ax, 0xF003
    out 0x00, al
    mov al, ah
    out 0x01, al
    mov cx, 300
.hold:
    push cx
    call 0x4000:0x0009
    call 0x4000:0x005C
    test byte [ss:0xC804], 0x04
    jnz .held
    pop cx
    loop .hold
.held:
    mov cx, 16
.fade_out:
    push cx
    mov ax, 0
    mov cx, 16
    call 0x4000:0x0607          ; darken_palette_step
    mov cx, 4
    call 0x4000:0x0000
    call 0x4000:0x078A
    pop cx
    loop .fade_out
    mov cx, 30
    call 0x4000:0x0000
    mov sp, [ss:0xC818]
    RESTORE_FRAME
    retf

; The title menu: the picture of bank 0xEF, the reveal on the first visit of a pass (word 0xC81C
; = 0), then the menu. AX = 0 after a time-out, else the chosen entry (cursor + 1).
%macro TITLE_BANK 0
    mov al, 0xEF
    out 0xC2, al
    push word 0x2000
    pop ds
%endmacro

; AX = 1, the map at %1 drawn on screen 2 with CX = %2, DX = %3, BX = %4.
%macro TITLE_MAP 4
    mov si, %1
    mov ax, 1
    mov cx, %2
    mov dx, %3
    mov bx, %4
    call 0x4000:0x0369          ; draw_tilemap_offset
%endmacro

; Port 0x00 = %1 over background colour 0xF1, the scroll registers cleared.
%macro TITLE_DISPLAY 1
    mov ax, 0xF100 | %1
    out 0x00, al
    mov al, ah
    out 0x01, al
    mov ax, 0
    out 0x10, al
    out 0x11, al
    out 0x12, al
    out 0x13, al
%endmacro

; %1 frames of a frame wait and the keys read; a new A jumps to .reveal_end.
%macro TITLE_FRAMES_READING_A 1
    mov cx, %1
%%frame:
    push cx
    call 0x4000:0x0009          ; wait_vblank
    call 0x4000:0x005C          ; read_keypad
    pop cx
    test word [ss:0xC804], 0x0004
    jnz .reveal_end
    loop %%frame
%endmacro

    AT 0x7000
title_menu_body:
    mov ax, 0
    mov cx, 16
    mov dx, 0
    mov di, 0xC400
    call 0x4000:0x059F          ; fill_palette: the working palettes black
    mov ax, 0
    mov cx, 16
    mov dx, 0
    mov di, 0xC600
    call 0x4000:0x059F          ; and the targets
    call 0x4000:0x0009
    call 0x4000:0x078A          ; dma_palettes
    TITLE_DISPLAY 0x00
    mov ax, 0
    mov cx, 0x2020
    mov dx, 0x01EF
    mov bx, 0
    call 0x4000:0x02BC          ; fill_screen_rect: screen 1
    mov ax, 1
    mov cx, 0x2020
    mov dx, 0x01FF
    mov bx, 0
    call 0x4000:0x02BC          ; screen 2
    push word 0x9000
    pop ds
    mov ax, 0x0100
    mov cx, 0x0100
    mov si, 0x0080
    call 0x4000:0x028E          ; copy_tiles: the font, tiles 256-511
    mov ax, 15
    mov cx, 1
    mov si, 0
    mov di, 0xC600
    call 0x4000:0x0582          ; copy_palettes: its palette 15
    TITLE_BANK
    mov ax, 0
    mov cx, 131
    mov si, 0x6090
    call 0x4000:0x028E          ; tiles 0-130
    mov ax, 131
    mov cx, 36
    mov si, 0x7540
    call 0x4000:0x028E          ; tiles 131-166
    mov ax, 0
    mov cx, 3
    mov si, 0x6030
    mov di, 0xC600
    call 0x4000:0x0582          ; target palettes 0-2
    mov si, 0x70F0
    mov ax, 0
    mov cx, 0x121C
    mov bx, 0
    call 0x4000:0x032D          ; draw_tilemap: screen 1
    TITLE_MAP 0x79C0, 0x0212, 0x0083, 0x0805
    mov ax, 0x0200
    mov cx, 39
    mov si, 0x7A28
    call 0x4000:0x028E          ; tiles 512-550
    mov ax, 14
    mov cx, 1
    mov si, 0x7A08
    mov di, 0xC600
    call 0x4000:0x0582          ; target palette 14
    call 0x4000:0x6ACE          ; load_menu: CF set when a game is saved
    mov ax, 0
    jnc .no_save
    mov ax, 1
.no_save:
    mov bx, 3                   ; the entry count
    mov [ss:0xC818], ax
    mov [ss:0xC81A], bx
    cmp word [ss:0xC81C], 0
    je .reveal
    jmp .menu

.reveal:
    mov byte [ss:0xC820], 0
    mov di, 0xD6FE
    mov cx, 32
.wave_byte:
    mov ax, 0x1000
    call 0x4000:0x01D7          ; random_range: 0 … 16
    mov [ss:di], al
    inc di
    loop .wave_byte
    mov cx, 30
    call 0x4000:0x0000          ; wait_frames
    mov byte [ss:0xC820], 0x97
    TITLE_FRAMES_READING_A 75
    REVEAL_DISPLAY 0x38, 0x4EA0
    mov cx, 16
.fade_in:
    push cx
    mov ax, 0
    mov cx, 4
    call 0x4000:0x063D          ; palette_step_up_toward: palettes 0-3
    mov cx, 5
    call 0x4000:0x0000
    call 0x4000:0x078A
    pop cx
    call 0x4000:0x005C
    test word [ss:0xC804], 0x0004
    jnz .reveal_end
    loop .fade_in
    TITLE_FRAMES_READING_A 75
    mov cx, 224
.wave:
    push cx
%assign wave_byte 0
%rep 32
    inc byte [ss:0xD6FE + wave_byte]
%assign wave_byte wave_byte + 1
%endrep
    call 0x4000:0x0009
    call 0x4000:0x078A
    pop cx
    call 0x4000:0x005C
    test word [ss:0xC804], 0x0004
    jnz .reveal_end
    dec cx
    jnz .wave
    TITLE_FRAMES_READING_A 30
.reveal_end:
    cli
    mov al, 0x40
    out 0xB2, al
    sti
    TITLE_BANK
    TITLE_MAP 0x800C, 0x010F, 0x1A00, 0x0D06
    TITLE_MAP 0x7FA4, 0x011A, 0x1C00, 0x1001
    TITLE_MAP 0x7FD8, 0x0112, 0x1C00, 0x1105
    call 0x4000:0x0009
    TITLE_DISPLAY 0x03
    mov al, 1
    out 0x04, al
    mov al, 0x32
    out 0x07, al
    mov ax, ss
    mov ds, ax
    mov es, ax
    mov si, 0xC600
    mov di, 0xC400
    mov cx, 256
    rep movsw                   ; the working palettes become the targets
    TITLE_BANK
    mov ax, 13
    mov cx, 1
    mov si, 0x7A08
    mov di, 0xC600
    call 0x4000:0x0582          ; target palette 13 only: the line starts unseen
    mov byte [ss:0xC820], 0x97
    mov word [ss:0xC81E], 0x08CA
    mov cx, 0x0100
.press_a_key:
    call advance_title_palette_pulse
    push cx
    call 0x4000:0x0009
    call 0x4000:0x078A
    call 0x4000:0x005C
    pop cx
    mov ax, [ss:0xC804]
    test ax, ax
    jnz .menu
    dec word [ss:0xC81E]
    jnz .press_a_key
    mov ax, 0
    retf

.menu:
    TITLE_BANK
    mov ax, 1
    mov cx, 0x0320
    mov dx, 0x01FF
    mov bx, 0x0C00
    call 0x4000:0x02BC          ; screen 2 rows 12-14 blank
    TITLE_MAP 0x7FA4, 0x011A, 0x1C00, 0x1001
    TITLE_MAP 0x7FD8, 0x0112, 0x1C00, 0x1105
    mov si, 0x79C0
    mov ax, 0
    mov cx, 0x0212
    mov dx, 0x0083
    mov bx, 0x0805
    call 0x4000:0x0369          ; the band on screen 1
    mov si, 0x7F08
    mov ax, 1
    mov cl, 26
    mov ch, [ss:0xC81A]
    mov dx, 0x1C00
    mov bx, 0x0C0C
    call 0x4000:0x0369          ; a row per entry
    mov al, 0
    out 0x05, al
    mov al, 4
    out 0x06, al
    call 0x4000:0x0009
    call 0x4000:0x078A
    TITLE_DISPLAY 0x03
    mov al, 1
    out 0x04, al
    mov al, 0x32
    out 0x07, al
    cmp word [ss:0xC81C], 0
    je .countdown
    mov cx, 16
.fade:
    push cx
    mov ax, 0
    mov cx, 16
    call 0x4000:0x063D
    call 0x4000:0x0009
    call 0x4000:0x078A
    pop cx
    loop .fade
.countdown:
    mov word [ss:0xC81E], 0x13EC
.frame:
    mov ah, [ss:0xC818]
    shl ah, 1
    shl ah, 1
    shl ah, 1
    mov al, 0x4F
    add ax, 0x6200
    mov bx, ax                  ; y = 0x62 + 8 × cursor, x = 0x4F
    mov ax, 0
    mov dx, 0x1FFB
    call 0x4000:0x0839          ; set_sprite_16x16: the cursor
    call 0x4000:0x075B          ; dma_sprite_table
    call 0x4000:0x0009
    mov ax, 0xF107
    out 0x00, al
    mov al, ah
    out 0x01, al
    mov al, 0
    out 0x05, al
    mov al, 4
    out 0x06, al
    call 0x4000:0x078A
    call 0x4000:0x005C
    mov ax, [ss:0xC806]
    test ax, 0x06               ; Start or A
    jz .not_chosen
    mov ax, [ss:0xC818]
    inc ax
    retf
.not_chosen:
    test ax, 0x10               ; up
    jz .not_up
    mov ax, [ss:0xC818]
    cmp ax, 0
    jne .up
    mov ax, [ss:0xC81A]
.up:
    dec ax
    mov [ss:0xC818], ax
    jmp .frame
.not_up:
    test ax, 0x40               ; down
    jz .no_move
    mov ax, [ss:0xC818]
    inc ax
    cmp ax, [ss:0xC81A]
    jb .down
    mov ax, 0
.down:
    mov [ss:0xC818], ax
    jmp .frame
.no_move:
    dec word [ss:0xC81E]
    jnz .frame
    mov ax, 0
    retf

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
