; Stand-ins for the field menu's item use selectors of bank 0x34 (the refill, travel and target
; selectors of the inventory and of a member's list, the travel use, the use on a member),
; written from the routines' descriptions, for the differential tests in
; tests/game/routines/item_use. Each entry sits at the game's ROM address and jumps to a body
; placed from 0x34D000 on. These are stand-ins, not the game's code.
;
; Routines they call that are translated already (frame wait, keypad, screen fill, sprites, DMA,
; the cursors, the refill and travel boxes, the item target panel, the item rows, the member
; steps, the inventory refill, the item effect dispatch, the travel item of bank 0x35 and the
; sound driver's effect entry) have no code here: the tests install their natives on both
; sides. A stand-in asks no host: a use is always counted. The member list's refill (0x34333A)
; is the equipment item menu's stand-in; the unusable-item box (0x34281F) is a recorder that
; counts its calls in RAM 0xC924.
%include "cart.inc"
%include "item_menu_standins.inc"

CART_BANK 0x34
    ITEM_MENU_VBLANK
    AT 0x248A
    jmp refill_inventory_body
    AT 0x2576
    jmp destination_inventory_body
    AT 0x263B
    jmp use_destination_inventory_body
    AT 0x26B9
    jmp target_inventory_body
    AT 0x2761
    jmp use_inventory_body
    AT 0x281F
    inc byte [ss:0xC924]        ; 0x34281F: the unusable-item box
    retf
    AT 0x3286
    jmp refill_equipment_body
    AT 0x333A
    jmp equipment_refill_body
    AT 0x33FF
    jmp destination_equipment_body
    AT 0x34C4
    jmp use_destination_equipment_body
    AT 0x34E7
    jmp target_equipment_body
    AT 0x3586
    jmp use_equipment_body
    ITEM_MENU_USE_TABLE

    AT 0xD000
    ITEM_MENU_MOVES

    ITEM_USE_BODIES
    EQUIPMENT_REFILL_BODY

    ITEM_MENU_HANDLERS_AND_CALLERS
    ITEM_MENU_BANK39
    ITEM_MENU_CODE
