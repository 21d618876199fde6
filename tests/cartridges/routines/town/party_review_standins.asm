; Stand-ins for the party review screen of bank 0x34 (the screen with its cursor sprites, and the
; members' pictures, sprites and summaries), written from the routines' descriptions, for the
; differential tests in tests/game/routines/party_review. Each entry sits at the game's ROM
; address. These are stand-ins, not the game's code.
;
; The routines they call are translated already (the members' pictures 0x341793, the 16 x 16
; sprite 0x340839, the member summary 0x345004): the tests install their natives on both sides.
; Bank 0x39 holds made-up names (0x396FE0) and picture indexes (0x3976E8) of the first types.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

LOAD_PARTY_SPRITES equ 0x1793
SET_SPRITE_16      equ 0x0839
MEMBER_SUMMARY     equ 0x5004

; SPRITE member, first entry, tile word, position: the member's sprite when present.
%macro SPRITE 4
    cmp byte [0xD000 + 31 * (%1)], 0xFF
    je %%absent
    mov ax, %2
    mov dx, %3
    mov bx, %4
    call 0x4000:SET_SPRITE_16
%%absent:
%endmacro

; SUMMARY member, screen, cell
%macro SUMMARY 3
    push 0
    pop ds
    mov si, 0xD000 + 31 * (%1)
    mov cx, 0x0E0E
    mov ax, %2
    mov bx, %3
    call MEMBER_SUMMARY
%endmacro

CART_BANK 0x34
    AT 0x4F46
draw_review_screen:             ; 0x344F46
    pusha
    push ds
    push es
    mov ax, 24
    mov dx, 0x3FFB
    mov bx, 0x3092
    call 0x4000:SET_SPRITE_16
    call draw_review_members
    pop es
    pop ds
    popa
    ret
    AT 0x4F60
draw_review_members:            ; 0x344F60
    pusha
    push ds
    push es
    xor ax, ax
    mov ds, ax
    call LOAD_PARTY_SPRITES
    SPRITE 0, 8, 0x0000, 0x1010
    SPRITE 1, 12, 0x0204, 0x2410
    SPRITE 2, 16, 0x0408, 0x3810
    SPRITE 3, 20, 0x060C, 0x4C10
    SUMMARY 0, 0, 0x0205
    SUMMARY 1, 1, 0x0405
    SUMMARY 2, 0, 0x0705
    SUMMARY 3, 1, 0x0905
    pop es
    pop ds
    popa
    ret
    AT 0xFFFF
    inc ax

CART_BANK 0x39
    AT 0x6FE0
monster_names:                  ; 0x396FE0: nine bytes per type, the races' names
%assign i 0
%rep 8
    db 0x60 + i, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0xFF
%assign i i + 1
%endrep
    AT 0x76E8
picture_indexes:                ; 0x3976E8: per type its graphics index and palette variant
    db 0, 0, 1, 1, 2, 2, 3, 0, 4, 3, 5, 1, 6, 2, 7, 0
    AT 0xFFFF
    db 0xFF

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
