; Stand-ins for field item use in bank 0x34 (the 31 field-effect stubs and the three
; stat-increase messages), written from the routines' descriptions, for the differential tests
; in tests/game/routines/field_items. These are stand-ins, not the game's code.
;
; Each stub at 0x348642-0x3486F6 is the game's six-byte shape: a far call of its effect in bank
; 0x35 and a near return. The effects are made-up stand-ins at the effects' own addresses, each
; keeping the effects' contract: effect n writes n to RAM 0xC900, puts n into AX and returns CF
; = 1 when the target (DS:DI) has status bit 0 or 1 set; the tower keys keep every register and
; clear CF; the sage's stone and the teleport spell only clear CF.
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
EFFECT_MARK       equ 0xC900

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

; STUB effect: the field-effect stub of one item.
%macro STUB 1
    call 0x5000:(%1)
    ret
%endmacro

CART_BANK 0x34
    AT 0x8534
    STAT_MESSAGE 0xE900, 2, 0x1008  ; show_strength_increase_message
    AT 0x8560
    STAT_MESSAGE 0xE910, 2, 0x1008  ; show_agility_increase_message
    AT 0x858C
    STAT_MESSAGE 0xE920, 3, 0x1007  ; show_max_hp_increase_message

    AT 0x8642
    STUB 0xBC73                     ; potion
    STUB 0xBCA3                     ; hi-potion
    STUB 0xBCA9                     ; cure book
    STUB 0xBCF6                     ; healing staff
    STUB 0xBCFC                     ; gold needle
    STUB 0xBD23                     ; cross
    STUB 0xBD29                     ; eye drops
    STUB 0xBD2F                     ; revive item
    STUB 0xBD6A                     ; elixir
    STUB 0xBDC7                     ; heart
    STUB 0xBDED                     ; sage's stone
    STUB 0xBDEF                     ; door
    STUB 0xBE38                     ; strength source
    STUB 0xBE8F                     ; agility source
    STUB 0xBF1B                     ; HP 200
    STUB 0xBF5D                     ; HP 400
    STUB 0xBF63                     ; HP 600
    STUB 0xB9B9                     ; first tower key
    STUB 0xB9CC                     ; second tower key
    STUB 0xB9DE                     ; third tower key
    STUB 0xBF69                     ; antidote
    STUB 0xBF85                     ; wake bell
    STUB 0xBFA1                     ; frying pan
    STUB 0xBFBD                     ; paralysis cure
    STUB 0xBFD9                     ; nectar
    STUB 0xBFDF                     ; cure spell
    STUB 0xBFE5                     ; healing spell
    STUB 0xBFEB                     ; revival spell
    STUB 0xC013                     ; treatment spell
    STUB 0xC019                     ; raise spell
    STUB 0xC01F                     ; teleport spell
%if ($ - $$) != 0x86FC
    %error "the stubs are six bytes apart"
%endif

    AT 0xE900                       ; the strength message (key 162)
    db 0x30, 0x31, 0x32, 0x33, 0xFF
    AT 0xE910                       ; the agility message (key 163)
    db 0x34, 0x35, 0x36, 0xFF
    AT 0xE920                       ; the maximum-HP message (key 164)
    db 0x37, 0x38, 0xFF
    AT 0xFFFF
    inc ax

; EFFECT n: effect n of the stand-ins, six bytes: AX := n and the shared ending.
%macro EFFECT 1
    mov ax, %1
    jmp effect_end
%endmacro

; TOWER_KEY n: keeps every register, marks n, clears CF.
%macro TOWER_KEY 1
    pusha
    mov byte [ss:EFFECT_MARK], %1
    popa
    clc
    retf
%endmacro

CART_BANK 0x35
    AT 0xB9B9
    TOWER_KEY 18
    AT 0xB9CC
    TOWER_KEY 19
    AT 0xB9DE
    TOWER_KEY 20
    AT 0xBA00
effect_end:                         ; marks AL, CF := the target's status bit 0 or 1
    mov [ss:EFFECT_MARK], al
    test byte [di], 3
    jz .usable
    stc
    retf
.usable:
    clc
    retf
    AT 0xBC73
    EFFECT 1
    AT 0xBCA3
    EFFECT 2
    AT 0xBCA9
    EFFECT 3
    AT 0xBCF6
    EFFECT 4
    AT 0xBCFC
    EFFECT 5
    AT 0xBD23
    EFFECT 6
    AT 0xBD29
    EFFECT 7
    AT 0xBD2F
    EFFECT 8
    AT 0xBD6A
    EFFECT 9
    AT 0xBDC7
    EFFECT 10
    AT 0xBDED                       ; the sage's stone
    clc
    retf
    AT 0xBDEF
    EFFECT 12
    AT 0xBE38
    EFFECT 13
    AT 0xBE8F
    EFFECT 14
    AT 0xBF1B
    EFFECT 15
    AT 0xBF5D
    EFFECT 16
    AT 0xBF63
    EFFECT 17
    AT 0xBF69
    EFFECT 21
    AT 0xBF85
    EFFECT 22
    AT 0xBFA1
    EFFECT 23
    AT 0xBFBD
    EFFECT 24
    AT 0xBFD9
    EFFECT 25
    AT 0xBFDF
    EFFECT 26
    AT 0xBFE5
    EFFECT 27
    AT 0xBFEB
    EFFECT 28
    AT 0xC013
    EFFECT 29
    AT 0xC019
    EFFECT 30
    AT 0xC01F                       ; the teleport spell
    clc
    retf
    AT 0xFFFF
    inc ax

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
