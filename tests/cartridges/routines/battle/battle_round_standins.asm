; Stand-ins for the battle engine's round (0x3604DA) and its walk over the order list (0x3605CF)
; of bank 0x36, written from the routines' descriptions, for the differential tests in
; tests/game/routines/battle. Each entry sits at the game's ROM address and jumps to a body placed
; from 0x36E000 on. These are stand-ins, not the game's code. What they call (the order entries,
; the enemies' choice, the shuffle, the upkeep, the frame wait) is served on both sides by the
; translated routines and the battle world's stand-ins.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

%define ENTRIES 0xDB76
%define END_FLAGS 0xDCC2

CART_BANK 0x36
    AT 0x04DA
    jmp run_round_body
    AT 0x05CF
    jmp execute_round_body

    AT 0xE000
; Events 6 and 7 are the host's; the cartridge has no part in them.
run_round_body:
    call 0x0D6D                     ; tally_enemy_type_counts
    xor bx, bx
.entry:
    cmp byte [ss:0xDD66 + bx], 0
    jne .kept
    mov si, bx
    shl si, 2
    mov al, [ss:0xDC62 + bx]
    add al, [ss:0xDC6E + bx]
    mov [ss:ENTRIES + si], al
    mov al, [ss:0xDC20 + bx]
    mov [ss:ENTRIES + 1 + si], al
    mov al, [ss:0xDC6A + bx]
    mov [ss:ENTRIES + 2 + si], al
    mov [ss:ENTRIES + 3 + si], bl
.kept:
    inc bx
    cmp bx, 4
    jb .entry
    mov byte [ss:END_FLAGS], 0
    call 0x0DE5                     ; choose_enemy_actions
    call 0x110F                     ; battle_order_shuffle
    call 0x05CF                     ; execute_battle_round
    call 0x0D6D
    or byte [ss:END_FLAGS], 0x01
    mov cx, 6
    call 0x4000:0x0000              ; wait_frames
    mov byte [ss:0xEC7D], 0
    ret

execute_round_body:
    mov cl, [ss:0xD6D1]
    add cl, 4
    mov di, ENTRIES
.next:
    mov byte [ss:0xDBF3], 0
    mov byte [ss:0xDBF6], 0
    mov byte [ss:0xDBF7], 0
    mov byte [ss:0xDBF2], 0
    mov byte [ss:0xDBF9], 0
    call 0x0615                     ; execute_order_entry
    cmp byte [ss:END_FLAGS], 0
    jne .done
    add di, 4
    dec cl
    jnz .next
    call 0x0CB7                     ; clear_or_flag_actor_records
    call 0x0ABC                     ; mark_battle_end_flags
.done:
    ret

CART_BEGIN 0x400000
start:
    hlt
    jmp start
CART_END start
