; Stand-ins for the equipment item menu of bank 0x34 (the member's item page, the second A, the
; choice's check, the use by id, the member's refill), written from the routines' descriptions,
; for the differential tests in tests/game/routines/equipment_items. Each entry sits at the
; game's ROM address and jumps to a body placed from 0x34D000 on. These are stand-ins, not the
; game's code.
;
; Routines they call that are translated already (frame wait, keypad, screen fill, window,
; sprites, DMA, text, the cursors, the markers, the review screen, the description line, the
; member steps, the item rows, the equipment replacement, the sound driver's effect entry) have
; no code here: the tests install their natives on both sides. The item use selectors and the
; unusable-item box are their stand-ins (item_menu_standins.inc); the key items' bodies of bank
; 0x35 are one recorder that counts its calls in RAM 0xC923 (CF = 1 while RAM 0xC926 is 0).
%include "cart.inc"
%include "item_menu_standins.inc"

SHOW_SECONDARY    equ 0x81E2
DESCRIPTION       equ 0x8262
ACTION_CURSOR     equ 0x36E2

CART_BANK 0x34
    ITEM_MENU_VBLANK
    AT 0x22E9
    dw 0x3860, 0x3878, 0x4860, 0x4878 ; 0x3422E9: the crystal cursor's four positions
    AT 0x281F
    jmp unusable_body
    AT 0x2E5B
    jmp run_menu_body
    AT 0x3024
    jmp select_action_body
    AT 0x3126
    jmp accept_body
    AT 0x31E2
    jmp dispatch_body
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
    UNUSABLE_BODY
    EQUIPMENT_REFILL_BODY

; run_equipment_item_menu.
run_menu_body:
    mov ax, 0
    mov ds, ax
    mov byte [0xD840], 0
    mov byte [0xD842], 0
    mov byte [0xD843], 0
    mov byte [0xD844], 0
    mov byte [0xD852], 0
    mov byte [0xD854], 0
    mov byte [0xD84A], 0
    mov ax, 1
    mov bx, 0
    mov cx, 0x2020
    mov dx, 0x01FF
    call 0x4000:FILL_SCREEN_RECT
.redraw:
    call ACTION_CURSOR
    call 0x3749
    call 0x4000:DMA_SPRITES
    call 0x4000:WAIT_VBLANK
    call 0x4000:DMA_PALETTES
    DISPLAY_PORTS
    call DESCRIPTION
.frame:
    ITEM_FRAME 28, ACTION_CURSOR
    mov dx, 0x0307
    mov si, 0xD842
    cmp byte [0xD852], 0
    je .keys
    mov si, 0xD843
.keys:
    test ax, 0x200
    jz .y4
    mov al, [0xD853]
    inc al
    call 0x300E
    cmp al, dl
    jbe .next
    mov al, 0
.next:
    mov [0xD853], al
    mov si, 0xD853
    call 0x3B45
    SOUND 146
    call DESCRIPTION
    jmp .frame
.y4:
    test ax, 0x800
    jz .cancel
    mov al, [0xD853]
    cmp al, 0
    jne .previous
    mov al, 4
.previous:
    dec al
    mov [0xD853], al
    mov si, 0xD853
    call 0x3B76
    SOUND 146
    jmp .frame
.cancel:
    test ax, 0x08
    jz .accept
    SOUND 148
    ret
.accept:
    test ax, 0x04
    jz .move
    SOUND 147
    call 0x3024
    cmp byte [0xD84A], 0
    jne .exit
    jmp .redraw
.exit:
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

; select_equipment_item_action: DS:SI the cursor byte.
select_action_body:
    push si
    call 0x3A93
    call 0x3AB1
    pop si
    mov al, [si]
    mov [0xD840], al
    mov al, [0xD852]
    mov [0xD854], al
    call SHOW_SECONDARY
    cmp al, 8
    jne .list
    call 0x21E3
    call HIDE_SECONDARY
    ret
.list:
    call DESCRIPTION
.frame:
    ITEM_FRAME 28, ACTION_CURSOR
    mov dl, 7
    mov si, 0xD842
    cmp byte [0xD852], 0
    je .keys
    mov si, 0xD843
.keys:
    test ax, 0x08
    jz .accept
    call HIDE_SECONDARY
    SOUND 148
    ret
.accept:
    test ax, 0x04
    jz .frame
    SOUND 147
    call 0x3126
    call HIDE_SECONDARY
    ret

; accept_equipment_item_action: CF = 1 when nothing was done.
accept_body:
    mov ax, 0
    mov ds, ax
    ITEM_POINTER 0xD854, 0xD840
    push si
    cmp byte [0xD852], 0
    jne .bag
    ITEM_POINTER 0xD852, 0xD842
    jmp .second
.bag:
    ITEM_POINTER 0xD852, 0xD843
.second:
    mov di, si
    pop si
    cmp si, di
    jne .refuse
    cmp byte [si + 1], 0
    je .refuse
    cmp byte [si + 1], 0xFF
    je .refuse
    call 0x31E2
    clc
    ret
.refuse:
    stc
    ret

; dispatch_equipment_item_action: SI the item's record.
dispatch_body:
    mov al, [si]
    cmp al, 10
    jne .not_refill
    call 0x3286
    ret
.not_refill:
    cmp al, 11
    je .travel
    cmp al, 134
    je .travel
    cmp al, 17
    je .key_item
    cmp al, 19
    je .key_item
    cmp al, 21
    je .key_item
    cmp al, 22
    je .key_item
    cmp al, 23
    je .key_item
    cmp al, 18
    je .second_key
    cmp al, 9
    jbe .target
    cmp al, 12
    jb .unusable
    cmp al, 16
    jbe .target
    cmp al, 122
    jb .unusable
    cmp al, 125
    jbe .target
    cmp al, 128
    jb .unusable
    cmp al, 133
    jbe .target
.unusable:
    mov ax, 0
    call 0x4000:0x281F
    ret
.travel:
    call 0x33FF
    ret
.key_item:
    call 0x5000:0xB9B9
    ret
.second_key:
    call 0x5000:0xB9CC
    jc .done
    mov word [si], 0xFE12
    mov word [0xD855], 0xFFFF
    mov di, 0xD855
    call 0x437E
    mov word [si], 0xFFFF
.done:
    ret
.target:
    call 0x34E7
    ret

    ITEM_MENU_HANDLERS_AND_CALLERS

CART_BANK 0x35
    AT 0xB9B9
    inc byte [ss:0xC923]        ; 0x35B9B9: the key items' bodies (one recorder)
    retf
    AT 0xB9CC
    inc byte [ss:0xC923]        ; 0x35B9CC: the second tower key: CF = 1 while 0xC926 is 0
    cmp byte [ss:0xC926], 1
    retf
    AT 0xFFFF
    inc ax

    ITEM_MENU_BANK39
    ITEM_MENU_CODE
