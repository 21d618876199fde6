; Stand-ins for the three stat-increase messages of bank 0x34, written from the routines'
; descriptions, for the differential tests in tests/game/routines/field_items. These are
; stand-ins, not the game's code. (The field-effect stubs run against the effects' own stand-ins
; in field_items_standins.asm.)
;
; draw_text, decimal_to_bcd_clamped and draw_bcd_number have no code here: the tests install
; their natives on both sides. The messages' texts lie at 0x34E900, 0x34E910 and 0x34E920.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

DRAW_TEXT         equ 0x091D
DRAW_BCD_NUMBER   equ 0x7D78
DECIMAL_TO_BCD    equ 0x7EBE

; STAT_MESSAGE text, digits, cell: the message at CS:text on screen 1, row 16, column 2, then
; BX as `digits` BCD digits ending at `cell`; every register kept.
%macro STAT_MESSAGE 3
    pusha
    push ds
    push es
    push ss
    push cs
    pop ds
    push bx
    mov si, %1
    mov ax, 1
    mov bx, 0x1002
    call 0x4000:DRAW_TEXT
    pop dx
    mov bx, dx
    call DECIMAL_TO_BCD
    mov ax, 1
    mov cx, %2
    mov bx, %3
    call DRAW_BCD_NUMBER
    pop ss
    pop es
    pop ds
    popa
    retf
%endmacro

CART_BANK 0x34
    AT 0x8534
    STAT_MESSAGE 0xE900, 2, 0x1008  ; show_strength_increase_message
    AT 0x8560
    STAT_MESSAGE 0xE910, 2, 0x1008  ; show_agility_increase_message
    AT 0x858C
    STAT_MESSAGE 0xE920, 3, 0x1007  ; show_max_hp_increase_message

    AT 0xE900                       ; the strength message (key 162)
    db 0x30, 0x31, 0x32, 0x33, 0xFF
    AT 0xE910                       ; the agility message (key 163)
    db 0x34, 0x35, 0x36, 0xFF
    AT 0xE920                       ; the maximum-HP message (key 164)
    db 0x37, 0x38, 0xFF
    AT 0xFFFF
    inc ax

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
