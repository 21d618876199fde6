; Stand-in for the field's main loop (bank 0x35, 0x350564), written from the routine's
; description, for the differential tests in tests/game/routines/field/field_frame. It is not the
; game's code. The entry jumps to a body placed at 0x35E200; the tests lay the entry and the room
; from 0x35E200 to 0x35E2FF over the synthetic field of field_world.h, point map 5's frame handler
; at `frame_handler` and event code 0x0F's handler at `leave_handler`. Everything the loop calls
; (the field's set-up and fade, the keypad read, the people, the step, the cell, the action, the
; event dispatcher, the move's end) runs natively on both sides.
;
; Beside the loop, two handlers of the tests' own:
; - `frame_handler`, the map's frame effect, runs once a field frame (not during the fade, which
;   holds the effect back) and plays an event script from RAM 0xDFA0: entries of {frames to wait,
;   event code}, the next entry's offset in 0xDF86. When an entry's wait runs out its event is
;   queued (pending value = offset + 1, argument = code ^ 0x5A). It counts the idle frames it ran
;   in 0xDF87 and the frames of a step's scroll (a step pending in word 0xD515) in 0xDF88, so the
;   tests can tell the loop's iterations from what both sides leave.
; - `leave_handler`: an event that takes the processor out of the field for good, leaving the
;   field's stack behind; the tests stop both sides at `elsewhere`.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x35
    AT 0x0564
    jmp main_loop_body

    AT 0xE200
; Built once, then one iteration per player move or idle frame, without end.
main_loop_body:
    call 0x5000:0x0000                     ; initialize_field_controls
    call 0x5000:0x0032                     ; reset_field_state
    call 0x5000:0x03FE                     ; initialize_field_display
    call 0x5000:0x0387                     ; fade_field_to_target
.iteration:
    mov al, 1
    mov byte [ss:0xD528], 1                ; standing, unless a step says otherwise
    call 0x4000:0x005C                     ; read_keypad
    call 0x5000:0x285A                     ; npc_ai_trigger_move
    mov ax, [ss:0xC800]                    ; held keys
    test al, 0xF0
    jz .standing
    mov bx, 1                              ; X1 first, then X3, X4, X2
    test al, 0x10
    jnz .step
    mov bx, 0
    test al, 0x40
    jnz .step
    mov bx, 2
    test al, 0x80
    jnz .step
    mov bx, 3
.step:
    call 0x5000:0x0676                     ; attempt_player_step
    jmp .cell
.standing:
    mov al, 1
    mov byte [ss:0xD528], 1
.cell:
    call 0x098B                            ; process_player_cell
    call 0x0AC3                            ; process_field_action
    call 0x5000:0x80FA                     ; dispatch_field_event
    call 0x5000:0x0904                     ; finish_player_move
    jmp .iteration

    AT 0xE280
frame_handler:
    cmp word [ss:0xD515], 0
    je .idle
    inc byte [ss:0xDF88]
    jmp .script
.idle:
    inc byte [ss:0xDF87]
.script:
    mov bl, [ss:0xDF86]
    mov bh, 0
    dec byte [ss:bx + 0xDFA0]
    jnz .done
    mov al, [ss:bx + 0xDFA1]
    mov [ss:0xC826], al
    xor al, 0x5A
    mov [ss:0xC827], al
    mov al, bl
    inc al
    mov [ss:0xC825], al
    add byte [ss:0xDF86], 2
.done:
    ret

    AT 0xE2C0
leave_handler:
    mov sp, 0x3800
elsewhere:                                 ; 0x35E2C3
    jmp elsewhere

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
