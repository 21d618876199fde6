; Stand-ins for the field's event commands that move and pose people, flash, shake and darken the
; field, and for the extended command table with its sound, music and scene commands (bank 0x35),
; and for the story-scene dispatcher, the field frame's three scene handler trampolines and the
; two scene sound routines (bank 0x3C), written from the routines' descriptions, for the
; differential tests in tests/game/routines/scripts/event_commands and tests/game/routines/story.
; These are stand-ins, not the game's code. Entries that fit sit whole at the game's ROM address;
; the others jump to a body placed from 0x35E800 on. The routines they call (the field's walk,
; frame and people, the library's waits, random numbers and palettes, the sound driver) are
; installed as natives on both sides. The tests lay these bytes over a synthetic field and place
; the tables' contents (walk steps, poses, the extended table, the scene command table) themselves.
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

; AL to port %1, AH to port %2; no flags change.
%macro OUT_AL_AH 2
    out %1, al
    xchg al, ah
    out %2, al
    xchg al, ah
%endmacro

CART_BANK 0x35
    AT 0x85CC
    jmp move_or_turn_body
    AT 0x870D
    jmp screen_effect_body
    AT 0x87F2
    jmp extended_body
    AT 0x8832
    jmp freeze_body
    AT 0x883E
    jmp darken_body
    AT 0x886C                              ; event_play_immediate_sound
    call 0xD000:0xD434
    ret
    AT 0x8872                              ; event_set_music_request
    mov [ss:0xC820], al
    ret
    AT 0x8877                              ; event_set_sound_request
    mov [ss:0xC821], al
    ret
    AT 0x887C                              ; event_run_intro_command
    call 0xC000:0x0000
    ret                                    ; 0x8881: where a scene index past the table returns
    AT 0x8882                              ; event_start_upward_portamento
    mov cl, al
    and cl, 0x0F
    mov ch, al
    shr ch, 4
    mov ax, 1
    call 0xD000:0xD0DB
    ret
    AT 0x8895                              ; event_start_downward_portamento
    mov cl, al
    and cl, 0x0F
    mov ch, al
    shr ch, 4
    mov ax, 2
    call 0xD000:0xD0DB
    ret
    AT 0x88C1                              ; event_set_player_animation
    PUSH_ALL
    and al, 0x1F
    mov [ss:0xD521], al
    POP_ALL
    ret
    AT 0x88D0
    jmp gesture_body
    AT 0x8902
    jmp npc_sprite_body
    AT 0x8929                              ; event_force_player_step
    PUSH_ALL
    call 0x5000:0x07FD
    POP_ALL
    ret
    AT 0x8937                              ; event_move_player_forward
    PUSH_ALL
    call 0x0830
    POP_ALL
    ret

    AT 0xE800
; Event code bits 4-7: the person (15 the player); argument bits 6-7 the way, bits 0-3 the cells.
move_or_turn_body:
    PUSH_ALL
    mov ah, [ss:0xC826]
    mov al, ah
    shr al, 4
    cmp al, 15
    jne .npc
    mov al, [ss:0xC827]
    mov ah, al
    and al, 0x0F
    mov bl, ah
    shr bl, 6
    mov bh, 0
    or al, al
    jz .turn
    mov cl, al                             ; CL cells; CH is not counted
    mov bl, [cs:bx + 0x8705]
    mov bh, 0
    mov al, [ss:0xC811]
    push ax
    mov byte [ss:0xC811], 1
.walk:
    push bx
    push cx
    call 0x5000:0x0676                     ; attempt_player_step
    call 0x5000:0x0904                     ; finish_player_move
    pop cx
    pop bx
    dec cl
    jnz .walk
    mov byte [ss:0xD528], 1
    pop ax
    mov [ss:0xC811], al
    jmp .done
.turn:
    mov al, [cs:bx + 0x8705]
    mov [ss:0xC810], al
    mov al, [cs:bx + 0x8709]
    mov [ss:0xD521], al
    call 0x5000:0x05A6                     ; update_field_frame
    jmp .done
.npc:
    push ax
    call 0x5000:0x282F                     ; wait_npc_movements
    pop ax
    mov bl, al
    mov bh, 0
    and bx, 0x000F
    mov si, bx
    shl si, 2
    shl bx, 4
    add si, bx
    add si, 0xD5AE
    cmp byte [ss:si], 0xFF
    je .done
    test byte [ss:si + 17], 0x08
    jnz .done
    mov [ss:0xD5A1], si
    mov al, [ss:0xC827]
    mov ah, al
    and al, 0x0F
    mov bl, ah
    shr bl, 6
    mov bh, 0
    or al, al
    jz .npc_turn
    mov cl, al
    shl bx, 3
    mov al, [ss:0xC811]
    push ax
    mov word [ss:0xD515], 0
    mov byte [ss:0xD528], 1
    mov byte [ss:0xC811], 1
    mov al, [cs:bx + 0x8665]
    or al, 0xC0
    mov [ss:si], al
    mov ax, [cs:bx + 0x8667]
    add ax, ax
    mov [ss:si + 10], ax
    mov ax, [cs:bx + 0x8669]
    add ax, ax
    mov [ss:si + 12], ax
    mov [ss:si + 14], cl
    call 0x5000:0x282F                     ; wait_npc_movements
    pop ax
    mov [ss:0xC811], al
    jmp .done
.npc_turn:
    mov al, [cs:bx + 0x8709]
    or al, 0x40
    mov [ss:si], al
.done:
    POP_ALL
    ret

screen_effect_body:
    mov al, [ss:0xC827]
    or al, al
    jz .flash
    dec al
    jz .quake
    dec al
    jz .none
    dec al
    jz .empty_people
    dec al
    jz .none
    dec al
    jz .message_speed
    dec al
    jz .forever
.none:
    ret
.message_speed:
    mov al, 10
    mov [ss:0xD0E6], al
    ret
.forever:
    call 0x5000:0x05A6
    jmp .forever
.empty_people:
    PUSH_ALL
    mov al, 0xFF
    mov si, 0xD5AE
    mov [ss:si], al
    add si, 20
    mov [ss:si], al
    POP_ALL
    ret
.flash:
    PUSH_ALL
    in al, 0x01
    mov ah, al
    in al, 0x00
    push ax
    mov ah, 0xF2
    OUT_AL_AH 0x00, 0x01
    mov cx, 4
.flash_step:
    push cx
    push ax
    mov cx, 4
    call 0x4000:0x0000                     ; wait_frames
    mov al, 0
    OUT_AL_AH 0x00, 0x01
    mov cx, 4
    call 0x4000:0x0000
    pop ax
    OUT_AL_AH 0x00, 0x01
    pop cx
    loop .flash_step
    pop ax
    OUT_AL_AH 0x00, 0x01
    POP_ALL
    ret
.quake:
    PUSH_ALL
    mov ax, [ss:0xD511]
    mov bl, [ss:0xD0DD]                    ; top row: (x - 7, y - 5)
    sub bl, 7
    mov bh, [ss:0xD0DE]
    sub bh, 5
    mov dx, ax
    sub dx, 0x1000
    call .rows_and_columns_f8
    mov cx, 0x0110
    call .draw                             ; draw_map_rectangle
    mov bl, [ss:0xD0DD]                    ; bottom row: (x - 7, y + 5)
    sub bl, 7
    mov bh, [ss:0xD0DE]
    add bh, 5
    mov dx, ax
    sub dx, 0x7000
    call .rows_and_columns_f8
    mov cx, 0x0110
    call .draw
    mov bl, [ss:0xD0DD]                    ; left column: (x - 8, y - 4)
    sub bl, 8
    mov bh, [ss:0xD0DE]
    sub bh, 4
    mov dx, ax
    call .rows_and_columns_e8
    mov cx, 0x0B01
    call .draw
    mov bl, [ss:0xD0DD]                    ; right column: (x + 8, y - 4)
    add bl, 8
    mov bh, [ss:0xD0DE]
    sub bh, 4
    mov dx, ax
    call .rows_and_columns_e8
    mov cx, 0x0B01
    call .draw
    in al, 0x11
    mov ah, al
    in al, 0x10
    mov bx, ax
    mov cx, 30
.shake:
    push cx
    mov ax, 0x1000
    call 0x4000:0x01D7                     ; random_range
    sub al, 8
    mov dl, al
    mov ax, 0x1000
    call 0x4000:0x01D7
    sub al, 8
    mov dh, al
    mov cx, 2
    call 0x4000:0x0000                     ; wait_frames
    mov al, bl
    add al, dl
    mov ah, bh
    add ah, dh
    OUT_AL_AH 0x10, 0x11
    OUT_AL_AH 0x12, 0x13
    pop cx
    loop .shake
    mov ax, bx
    OUT_AL_AH 0x10, 0x11
    OUT_AL_AH 0x12, 0x13
    POP_ALL
    ret
; draw_map_rectangle with AX, BX, CX, SI and DI the same afterwards.
.draw:
    push ax
    push bx
    push cx
    push si
    push di
    call 0x1893
    pop di
    pop si
    pop cx
    pop bx
    pop ax
    ret
; DI = ((DX >> 5) & 0x0780) | (((AX + bias) >> 2) & 0x003C)
.rows_and_columns_f8:
    mov di, ax
    add di, 0xF8
    jmp .rows_and_columns
.rows_and_columns_e8:
    mov di, ax
    add di, 0xE8
.rows_and_columns:
    shr di, 2
    and di, 0x003C
    shr dx, 5
    and dx, 0x0780
    or di, dx
    ret

extended_body:
    mov bx, 0
    mov ax, 0
    mov bl, [ss:0xC826]
    mov al, [ss:0xC827]
    shr bx, 3
    and bx, 0x1E
    mov bx, [cs:bx + 0x8812]
    or bx, bx
    jz .none
    call bx
.none:
    ret

freeze_body:
    mov ax, 0
    mov [ss:0xD515], ax
    mov al, 1
    mov [ss:0xD528], al
darken_body:
    mov dl, al
    mov dh, 0
    shr dx, 4
    and dx, 0x0F
    mov cl, al
    and cl, 0x0F
.step:
    push cx
    mov ax, 0
    mov cx, 15
    call 0x4000:0x0607                     ; darken_palette_step
    call 0x5000:0x05A6                     ; update_field_frame
    mov cx, dx
    or dx, dx
    jz .no_wait
    call 0x4000:0x0000                     ; wait_frames
.no_wait:
    pop cx
    dec cl
    jnz .step
    ret

gesture_body:
    PUSH_ALL
    mov al, [ss:0xD521]
    push ax
    mov bl, [ss:0xC810]
    mov bh, 0
    mov al, [cs:bx + 0x88FE]
    mov [ss:0xD521], al
    mov cx, 30
.frame:
    call 0x5000:0x05A6
    loop .frame
    pop ax
    mov [ss:0xD521], al
    POP_ALL
    ret

npc_sprite_body:
    PUSH_ALL
    mov bl, al
    shr al, 5
    mov ah, 0
    mov bp, ax
    shl bp, 2
    shl ax, 4
    add ax, bp
    mov bp, ax
    add bp, 0xD5AE
    cmp byte [bp], 0xFF
    je .empty
    and bx, 0xFF1F
    mov [bp], bl
.empty:
    POP_ALL
    ret

CART_BANK 0x3C
    AT 0x0000                              ; dispatch_intro_command
    pusha
    push ds
    push es
    push ss
    mov bl, al
    mov bh, 0
    shl bx, 1
    add bx, byte 0x1C
    mov bx, [cs:bx]
    or bx, bx
    jz short 0x0017
    nop
    AT 0x0015
    call bx
    AT 0x0017
    pop ss
    pop es
    pop ds
    popa
    retf
    AT 0x00AE                              ; run_field_pre_sprite_callback
    pusha
    push ds
    push es
    push ss
    mov bx, [ss:0xD501]
    or bx, bx
    jz .pre_done
    call bx
.pre_done:
    pop ss
    pop es
    pop ds
    popa
    retf
    AT 0x00C2                              ; run_field_post_sprite_callback
    pusha
    push ds
    push es
    push ss
    mov bx, [ss:0xD503]
    or bx, bx
    jz .post_done
    call bx
.post_done:
    pop ss
    pop es
    pop ds
    popa
    retf
    AT 0x00D6                              ; run_field_npc_callback
    pusha
    push ds
    push es
    push ss
    mov bx, [ss:0xD505]
    or bx, bx
    jz .npc_done
    call bx
.npc_done:
    pop ss
    pop es
    pop ds
    popa
    retf
    AT 0x00EA                              ; play_intro_sound_if_enabled
    push ax
    mov al, [ss:0xC812]
    or al, al
    pop ax
    jnz .quiet
    call 0xD000:0xD434
.quiet:
    ret
    AT 0x00FA                              ; request_intro_music_if_enabled
    push ax
    mov al, [ss:0xC812]
    or al, al
    pop ax
    jnz .silent
    mov [ss:0xC820], al
.silent:
    ret

; Scene commands and frame handlers of the tests' own. The command at 0x1000 writes down what it
; was entered with (AL at RAM 0xD6F0, BX at 0xD6F2, SP at 0xD6F4), counts its runs at 0xD6F6, then
; changes every register the dispatcher keeps (SS aside, which its pops read through) and leaves
; flags of its own; the one at 0x1030 does the same but for SP, which differs where a translated
; caller calls the dispatcher's body without a return address. The one at 0x1060 waits three
; frames. The handlers at 0x1080, 0x10C0 and 0x1100 append their mark and the sprite count (RAM
; 0xC80F) they found to the log at 0xD701 (length in 0xD700).
%macro RECORDING_COMMAND 1
    mov [ss:0xD6F0], al
    mov [ss:0xD6F2], bx
%if %1
    mov [ss:0xD6F4], sp
%endif
    inc byte [ss:0xD6F6]
    mov ax, 0xA1A1
    mov bx, 0xB2B2
    mov cx, 0xC3C3
    mov dx, 0xD4D4
    mov si, 0xE5E5
    mov di, 0xF6F6
    mov bp, 0x0707
    mov ds, ax
    mov es, bx
    cmp ax, 0x7FFF
    ret
%endmacro
    AT 0x1000
    RECORDING_COMMAND 1
    AT 0x1030
    RECORDING_COMMAND 0
    AT 0x1060
    inc byte [ss:0xD6F6]
    mov cx, 3
    call 0x4000:0x0000
    ret

%macro SCENE_HANDLER 2
    AT %1
    mov bl, [ss:0xD700]
    mov bh, 0
    mov byte [ss:bx + 0xD701], %2
    mov al, [ss:0xC80F]
    mov [ss:bx + 0xD702], al
    add byte [ss:0xD700], 2
    mov ax, 0x5A5A
    mov cx, ax
    mov si, ax
    cmp byte [ss:0xD700], 5
    ret
%endmacro
    SCENE_HANDLER 0x1080, 0xA1
    SCENE_HANDLER 0x10C0, 0xB2
    SCENE_HANDLER 0x1100, 0xC3

    AT 0x1E60                              ; what index 73 reads: the bytes of 0x00AE
    jmp 0x1030

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
