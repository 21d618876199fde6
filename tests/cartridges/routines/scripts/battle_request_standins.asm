; Two battles that end at once, for the differential tests of the battle event command in
; tests/game/routines/scripts/field_events. These are test devices, not the game's code. The tests
; lay them over the synthetic field of field_events_world.h (the command's own stand-in is in
; field_events_standins.asm); the battle engine, the entry and the field's rebuilding run natively
; on both sides, and the battle screens' texts are absent, so the engine calls the cartridge's
; set-up and debug menu, which are these:
; - the set-up (bank 0x36, 0x1A21, near) leaves the battle for good, as the game's restart after a
;   lost battle does, leaving the field's stack behind; the tests stop both sides at `restart`;
; - the debug menu (bank 0x36, 0x5A3D, far) is cancelled at once, so the battle ends there and
;   the field comes back. The engine opens it when word RAM 0xC81C is set as the battle starts:
;   the command clears that word, so a VBlank handler of the tests' own (bank 0x3E, 0x0F80) sets it
;   once from word RAM 0xDF94, when that is nonzero, and goes on to the field's own handler.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x36
    AT 0x1A21
setup_leaving:
    mov sp, 0x3800
restart:                                   ; 0x361A24
    jmp restart

    AT 0x5A3D
debug_menu_cancelled:
    mov byte [ss:0xDD2A], 0xFF             ; the debug menu's result: cancelled
    retf

CART_BANK 0x3E
    AT 0x0F80
vblank_arming:
    push ax
    mov ax, [ss:0xDF94]
    or ax, ax
    jz .field
    mov [ss:0xC81C], ax
    mov word [ss:0xDF94], 0
.field:
    pop ax
    jmp 0xE000:0x0F00                      ; the field's VBlank handler

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
