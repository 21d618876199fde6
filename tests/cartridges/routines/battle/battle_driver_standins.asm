; Stand-in for the battle engine's driver (0x360062) of bank 0x36, written from the routine's
; description, for the differential test in tests/game/routines/battle. It sits at the game's ROM
; address, in place from 0x0062 on so that its step's call of the input step returns to 0x0116,
; as the cartridge's does. These are stand-ins, not the game's code. What it calls (the battle
; screens, the input step, the library's random range) is served on both sides by the translated
; routines and the battle world's stand-ins; Events 0 and 1 are the host's.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x36
    AT 0x0062
run_battle:
    mov byte [ss:0xDD2D], 0
    mov byte [ss:0xDD2E], 0
    mov byte [ss:0xDD2F], 0
    push bx
    xor bx, bx
.bonus:
    mov byte [ss:0xDD5A + bx], 0
    mov byte [ss:0xDD5E + bx], 0
    mov byte [ss:0xDD62 + bx], 0
    inc bx
    cmp bx, 4
    jb .bonus
    pop bx
    cmp word [ss:0xC81C], 0
    je .setup
    call 0x6000:0x5A3D              ; run_debug_configuration_menu
    cmp byte [ss:0xDD2A], 0xFF
    jne .debug_kept
    retf
.debug_kept:
    mov byte [ss:0xDD2F], 0
.setup:
    call 0x1A21                     ; setup_battle
    mov al, [ss:0xD6D5]             ; the tune by group 0's monster
    mov ah, 142
    cmp al, 199
    je .tune
    mov ah, 143
    cmp al, 172
    je .tune
    cmp al, 189
    jb .plain
    cmp al, 198
    jbe .tune
.plain:
    mov ah, 145
.tune:
    mov [ss:0xC820], ah
    call 0x19E1                     ; fade_in_battle_scene
    call 0x2A39                     ; draw_battle_member_panels
    call 0x6507                     ; battle_opening
    jmp step
.done:
    call 0x19B6                     ; fade_all_palettes_to_black
    retf
.loop:
    test byte [ss:0xD70E], 0x04
    jnz .done
    test byte [ss:0xDCC2], 0x06
    jnz .done
    call 0x2A39                     ; draw_battle_member_panels
    cmp byte [ss:0xD6E2], 5
    je .flush
    mov ax, 1
    call 0x30D1                     ; draw_battle_status_sprites
.flush:
    call 0x6000:0x0142              ; flush_battle_frame
    jmp step

    AT 0x010B
step:
    mov ax, 0x6400                  ; a draw of 0-100 whose value is never used
    call 0x4000:0x01D7              ; random_range
    call 0x0186                     ; battle_input_step, returning to 0x0116
    jmp run_battle.loop

CART_BEGIN 0x400000
start:
    hlt
    jmp start
CART_END start
