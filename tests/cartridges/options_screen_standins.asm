; Stand-ins for the options screen's routines of bank 0x34 (the option setters, the two resets
; of the options), written from the routines' descriptions, for the differential tests in
; tests/game/routines/options_screen. The setters sit at the game's ROM addresses, each exactly
; as long as the room before the next routine; longer routines jump to a body placed from
; 0x34D000 on. These are stand-ins, not the game's code.
;
; Routines they call that are translated already (trigger_sound_effect 0x348518) have no code
; here: the tests install their natives on both sides.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

DIALOGUE_SPEED equ 0xD0E6
FIELD_OPTIONS  equ 0xD0E7
PARTY_ORDER    equ 0xD0E8
TRIGGER_SOUND  equ 0x8518

CART_BANK 0x34
    AT 0x6CC7
disable_dash:                   ; 0x346CC7
    and byte [ss:FIELD_OPTIONS], 0xFE
    stc
    ret
    AT 0x6D79
dash_while_button_held:         ; 0x346D79
    and byte [ss:FIELD_OPTIONS], 0xFE
    or byte [ss:FIELD_OPTIONS], 0x01
    and byte [ss:FIELD_OPTIONS], 0xFB
    stc
    ret
    AT 0x6D8D
dash_while_button_released:     ; 0x346D8D
    and byte [ss:FIELD_OPTIONS], 0xFE
    or byte [ss:FIELD_OPTIONS], 0x01
    and byte [ss:FIELD_OPTIONS], 0xFB
    or byte [ss:FIELD_OPTIONS], 0x04
    stc
    ret
    AT 0x6E56
disable_auto_target:            ; 0x346E56
    and byte [ss:FIELD_OPTIONS], 0xFD
    stc
    ret
    AT 0x6E5E
enable_auto_target:             ; 0x346E5E
    and byte [ss:FIELD_OPTIONS], 0xFD
    or byte [ss:FIELD_OPTIONS], 0x02
    stc
    ret
    AT 0x6F1C
disable_monster_preview:        ; 0x346F1C
    and byte [ss:FIELD_OPTIONS], 0xF7
    stc
    ret
    AT 0x6F24
enable_monster_preview:         ; 0x346F24
    and byte [ss:FIELD_OPTIONS], 0xF7
    or byte [ss:FIELD_OPTIONS], 0x08
    stc
    ret
    AT 0x7138
    jmp reset_with_sound_body   ; 0x347138
    AT 0x76B3 + 2 * 10
    dw category_ten_name        ; the category names' word table, entry 10
    AT 0x7722
    call write_defaults         ; 0x347722
    retf

    AT 0xD000
reset_with_sound_body:
    mov al, 17
    call TRIGGER_SOUND
    call write_defaults
    ret

write_defaults:
    mov byte [ss:DIALOGUE_SPEED], 4
    mov byte [ss:PARTY_ORDER], 3
    mov byte [ss:PARTY_ORDER + 1], 1
    mov byte [ss:PARTY_ORDER + 2], 8
    mov byte [ss:PARTY_ORDER + 3], 2
    mov al, 0x1F
    mov [ss:FIELD_OPTIONS], al
    ret

category_ten_name:
    db 0xCA, 0xFF

    AT 0xD200
positions:                      ; a cursor position table: y in the high byte, x in the low
    dw 0x3010, 0x3820, 0x4030

    AT 0xFFFF
    inc ax

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
