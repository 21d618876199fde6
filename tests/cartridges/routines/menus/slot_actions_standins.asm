; Stand-ins for the inventory tab's slot actions of bank 0x34 (the second choice of a row, the
; decision of the pair, the use of an item by its id, the unusable-item box), written from the
; routines' descriptions, for the differential tests in tests/game/routines/slot_actions. Each
; entry sits at the game's ROM address and jumps to a body placed from 0x34D000 on. These are
; stand-ins, not the game's code.
;
; Routines they call that are translated already (frame wait, keypad, screen fill, window,
; sprites, DMA, text, the list cursor, the description line, the secondary cursor, the crystal
; chooser, the item records' erase and swap, the sound driver's effect entry) have no code here:
; the tests install their natives on both sides. The item selectors the used item opens are the
; item use stand-ins (item_menu_standins.inc); the key items' bodies of bank 0x35 are one
; recorder that counts its calls in RAM 0xC923.
%include "cart.inc"
%include "item_menu_standins.inc"

SHOW_SECONDARY    equ 0x81E2
DESCRIPTION       equ 0x8262
LIST_CURSOR       equ 0x28E4

CART_BANK 0x34
    ITEM_MENU_VBLANK
    AT 0x20E7
    jmp select_class_action_body
    AT 0x22E9
crystal_positions:              ; 0x3422E9: the crystal cursor's four positions
    dw 0x3860, 0x3878, 0x4860, 0x4878
    AT 0x2383
    jmp apply_choice_body
    AT 0x23FD
    jmp dispatch_body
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
    jmp unusable_body
    ITEM_MENU_USE_TABLE

    AT 0xD000
    ITEM_MENU_MOVES
    ITEM_USE_BODIES
    UNUSABLE_BODY

; select_class_action: DS:SI the current list's cursor.
select_class_action_body:
    mov al, [si]
    mov [0xD840], al
    call SHOW_SECONDARY
    cmp byte [0xD852], 0
    jne .list
    cmp al, 8
    jne .list
    call 0x21E3
    call HIDE_SECONDARY
    ret
.list:
    call DESCRIPTION
.frame:
    ITEM_FRAME 24, LIST_CURSOR
    mov dl, 9
    mov si, 0xD842
    cmp byte [0xD852], 0
    je .keys
    mov dl, 8
    mov si, 0xD843
.keys:
    test ax, 0x08
    jz .accept
    call HIDE_SECONDARY
    SOUND 148
    ret
.accept:
    test ax, 0x04
    jz .move
    SOUND 147
    call 0x2383
    call HIDE_SECONDARY
    ret
.move:
    test ax, 0x50
    jz .frame
    test ax, 0x40
    jz .up
    call move_down
    jmp .moved
.up:
    call move_up
.moved:
    SOUND 146
    call DESCRIPTION
    jmp .frame

; apply_inventory_slot_choice: 0xD840 the first row, the list's cursor the second.
apply_choice_body:
    mov si, 0xD842
    cmp byte [0xD852], 0
    je .picked
    mov si, 0xD843
.picked:
    mov al, [si]
    mov bl, [0xD840]
    cmp al, bl
    jne .different
    cmp byte [0xD852], 0
    jne .use_key_item
    cmp al, 9
    je .refuse
    mov si, 0xD07C
    call 0x23FD
    ret
.use_key_item:
    mov si, 0xD08C
    call 0x23FD
    ret
.different:
    cmp byte [0xD852], 0
    jne .swap_key_items
    cmp bl, 9
    je .trash
    cmp al, 9
    jne .swap_items
    mov al, bl
.trash:
    cmp al, 8
    je .refuse
    mov si, 0xD07C
    call 0x28D9
    clc
    ret
.swap_items:
    cmp bl, 8
    je .refuse
    cmp al, 8
    je .refuse
    mov si, 0xD07C
    call 0x28C2
    clc
    ret
.swap_key_items:
    mov si, 0xD08C
    call 0x28C2
    clc
    ret
.refuse:
    stc
    ret

; dispatch_inventory_item_action: AL the row, SI the list.
dispatch_body:
    mov ah, 0
    shl ax, 1
    add si, ax
    mov al, [si + 1]
    cmp al, 0
    je .refuse
    cmp al, 0xFF
    je .refuse
    mov al, [si]
    push si
    cmp al, 10
    jne .not_refill
    call 0x248A
    jmp .done
.not_refill:
    cmp al, 11
    jne .not_travel
    call 0x2576
    jmp .done
.not_travel:
    cmp al, 17
    je .key_item
    cmp al, 18
    je .key_item
    cmp al, 19
    je .key_item
    cmp al, 21
    je .key_item
    cmp al, 22
    je .key_item
    cmp al, 23
    je .key_item
    cmp al, 16
    jbe .target
    cmp al, 122
    jb .unusable
    cmp al, 125
    jbe .target
.unusable:
    mov ax, 0
    call 0x4000:0x281F
    jmp .done
.key_item:
    call 0x5000:0xB9B9
    jmp .done
.target:
    call 0x26B9
.done:
    pop si
    clc
    ret
.refuse:
    stc
    ret

    ITEM_MENU_HANDLERS_AND_CALLERS

CART_BANK 0x35
    AT 0xB9B9
    inc byte [ss:0xC923]        ; 0x35B9B9: the key items' bodies (one recorder)
    retf
    AT 0xFFFF
    inc ax

    ITEM_MENU_BANK39
    ITEM_MENU_CODE
