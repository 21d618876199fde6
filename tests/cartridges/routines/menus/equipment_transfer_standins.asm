; Stand-ins for the field menu's equipment transfer panel in bank 0x34 (the panel in its two
; modes, the transfer of two choices, the automatic move of a record picked twice and the stat
; rule's refusal message), written from the routines' descriptions, for the differential tests in
; tests/game/routines/equipment_transfer. Each entry sits at the game's ROM address and jumps to a
; body placed from 0x34D000 on. These are stand-ins, not the game's code.
;
; The routines they call are translated already (the frame wait, the keypad, the screen fill, DMA,
; text, the equipment screens, markers, arrows, cursor and slot bounds, the member steps, the
; transfer rules, the description line, the secondary cursor, the sound triggers and the sound
; driver's effect entry): the tests install their natives on both sides. Beside the code: a
; VBlank handler that counts frames (0x340F00), the refusal text (0x34E800, as the tests load key
; 44), the tests' caller (0x34F800), and in bank 0x39 the equipment tests' made-up item table,
; names, icons and arrows.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

WAIT_VBLANK     equ 0x0009
READ_KEYPAD     equ 0x005C
FILL_SCREEN     equ 0x02BC
DMA_SPRITES     equ 0x075B
DMA_PALETTES    equ 0x078A
DRAW_TEXT       equ 0x091D
CRYSTAL_CHOOSER equ 0x21E3
FIND_LAST       equ 0x300E
PREPARE         equ 0x42D3
VALIDATE_KEYS   equ 0x42F7
SWAP_RECORDS    equ 0x4371
REPLACE_STATS   equ 0x437E
SELECT_CURSOR   equ 0x456C
SLOT_BOUNDS     equ 0x45E2
EDIT_SCREEN     equ 0x4633
NEXT_MEMBER     equ 0x4706
PREVIOUS_MEMBER equ 0x472F
CLEAR_LEFT      equ 0x4A62
CLEAR_RIGHT     equ 0x4A74
DRAW_ARROW      equ 0x4A86
CLEAR_ARROW     equ 0x4A9F
SHOW_SECONDARY  equ 0x81E2
HIDE_SECONDARY  equ 0x822A
DESCRIPTION     equ 0x8262
TRIGGER_SOUND   equ 0x8518
ERROR_TEXT      equ 0xE800

; SOUND id: AX = id, the sound driver's effect entry.
%macro SOUND 1
    mov ax, %1
    call 0xD000:0xD434
%endmacro

; PORT port, value
%macro PORT 2
    mov al, %2
    out %1, al
%endmacro

%macro DISPLAY_PORTS 0
    PORT 0x00, 0x07
    PORT 0x01, 0x00
    PORT 0x10, 0x08
    PORT 0x11, 0x00
    PORT 0x12, 0x08
    PORT 0x13, 0xFC
    PORT 0x07, 0x32
%endmacro

; POINTER reg, selector, row, key items: the record the selector and the row point at.
%macro POINTER 4
    cmp byte [%2], 0
    jne %%bag
    mov dl, 31
    mov al, [0xD853]
    mul dl
    add ax, 0xD00F
    mov %1, ax
    jmp %%row
%%bag:
    mov %1, 0xD07C
%if %4
    cmp byte [0xD855], 0
    je %%row
    mov %1, 0xD08C
%endif
%%row:
    mov al, [%3]
    mov ah, 0
    add ax, ax
    add %1, ax
%endmacro

; REFUSE: AX = 42, the sound, CF = 1, return.
%macro REFUSE 0
    mov ax, 42
    call TRIGGER_SOUND
    stc
    ret
%endmacro

CART_BANK 0x34
    AT 0x0F00
irq_vblank:                     ; 0x340F00: the VBlank handler's counting; acknowledges
    GAME_VBLANK_COUNTER
    AT 0x3CBE
    jmp first_panel
    AT 0x3EC3
    jmp second_panel
    AT 0x40C4
    jmp apply_choice
    AT 0x417B
    jmp auto_transfer
    AT 0x42A8
    jmp transfer_error

    AT 0xD000
first_panel:                    ; 0x343CBE
    mov ax, 0
    mov ds, ax
    mov [0xD840], al
    mov [0xD842], al
    mov [0xD843], al
    mov [0xD852], al
    mov [0xD855], al
    mov [0xD856], al
    mov [0xD84A], al
    mov byte [0xD854], 0xFF
    mov ax, 1
    mov bx, 0
    mov cx, 0x2020
    mov dx, 0x01FF
    call 0x4000:FILL_SCREEN
.full:
    call SLOT_BOUNDS
    call SELECT_CURSOR
    call EDIT_SCREEN
    call 0x4000:DMA_SPRITES
    call 0x4000:WAIT_VBLANK
    call 0x4000:DMA_PALETTES
    DISPLAY_PORTS
.describe:
    call DESCRIPTION
.frame:
    call frame_keys
    test ax, 0x0A00
    jz .no_member
    call change_member
    SOUND 146
    jmp .full
.no_member:
    test ax, 0x08
    jz .not_b
    SOUND 148
    ret
.not_b:
    cmp dl, 8
    je .frame
    test ax, 0x04
    jz .not_a
    SOUND 147
    call 0x3EC3                 ; select_equipment_transfer_destination
    mov byte [0xD854], 0xFF
    cmp byte [0xD84A], 0
    je .full
    ret
.not_a:
    test ax, 0x50
    jz .not_up_down
    call move_cursor
    SOUND 146
    jmp .describe
.not_up_down:
    test ax, 0x20
    jz .not_right
    cmp byte [0xD852], 0
    je .right_from_slots
    SOUND 146
    xor byte [0xD855], 1
    call bag_within_inventory
    jmp .full
.right_from_slots:
    SOUND 146
    call bag_within_inventory
    mov byte [0xD852], 1
    call DRAW_ARROW
    jmp .describe
.not_right:
    test ax, 0x80
    jz .frame
    cmp byte [0xD856], 0
    jne .frame
    cmp byte [0xD852], 0
    je .frame
    mov byte [0xD852], 0
    call CLEAR_ARROW
    SOUND 146
    jmp .describe

second_panel:                   ; 0x343EC3
    mov al, [si]
    mov [0xD840], al
    mov al, [0xD852]
    mov [0xD854], al
    cmp al, 0
    je .markers
    call CLEAR_ARROW
    jmp .shown
.markers:
    call CLEAR_LEFT
    call CLEAR_RIGHT
.shown:
    call SHOW_SECONDARY
    mov al, [0xD852]
    cmp al, 8
    jne .describe
    call CRYSTAL_CHOOSER
    ret
.edit:
    call EDIT_SCREEN
.describe:
    call DESCRIPTION
.frame:
    call frame_keys
    test ax, 0x0A00
    jz .no_member
    cmp byte [0xD854], 0
    je .no_member
    call change_member
    SOUND 146
    jmp .edit
.no_member:
    test ax, 0x08
    jz .not_b
    call HIDE_SECONDARY
    SOUND 148
    cmp byte [0xD852], 0
    je .b_done
    call DRAW_ARROW
.b_done:
    ret
.not_b:
    cmp dl, 8
    je .frame
    test ax, 0x04
    jz .not_a
    SOUND 147
    call 0x40C4                 ; apply_equipment_transfer_choice
    jc .frame
    call HIDE_SECONDARY
    cmp byte [0xD854], 0
    jne .arrow
    cmp byte [0xD852], 1
.arrow:
    cmp byte [0xD852], 0
    je .a_done
    call DRAW_ARROW
.a_done:
    ret
.not_a:
    test ax, 0x50
    jz .not_up_down
    call move_cursor
    SOUND 146
    jmp .describe
.not_up_down:
    test ax, 0x20
    jz .not_right
    cmp byte [0xD852], 0
    je .right_from_slots
    cmp byte [0xD854], 0
    jne .frame
    SOUND 146
    xor byte [0xD855], 1
    call bag_within_inventory
    jmp .edit
.right_from_slots:
    SOUND 146
    call bag_within_inventory
    mov byte [0xD852], 1
    cmp byte [0xD854], 0
    jne .describe
    call DRAW_ARROW
    jmp .describe
.not_right:
    test ax, 0x80
    jz .frame
    cmp byte [0xD856], 0
    jne .frame
    cmp byte [0xD852], 0
    je .frame
    mov byte [0xD852], 0
    call CLEAR_ARROW
    SOUND 146
    jmp .describe

; One frame of the panel: AX the keys, SI the cursor, DX its bounds.
frame_keys:
    PORT 0x05, 0
    PORT 0x06, 28
    call SLOT_BOUNDS
    call SELECT_CURSOR
    call 0x4000:DMA_SPRITES
    call 0x4000:WAIT_VBLANK
    call 0x4000:DMA_PALETTES
    DISPLAY_PORTS
    call 0x4000:READ_KEYPAD
    mov ax, [0xC806]
    push ax
    call SLOT_BOUNDS
    pop ax
    mov si, 0xD842
    cmp byte [0xD852], 0
    je .done
    mov si, 0xD843
    mov dx, 0x0700
    cmp byte [0xD855], 0
    je .done
    mov dx, 0x0800
.done:
    ret

; AX the keys: Y2 the next member, else Y4 the previous one.
change_member:
    test ax, 0x0200
    jz .previous
    mov si, 0xD853
    mov al, [0xD853]
    inc al
    push ax
    call FIND_LAST
    pop ax
    cmp al, dl
    jbe .next_store
    mov al, 0
.next_store:
    mov [0xD853], al
    mov si, 0xD853
    call NEXT_MEMBER
    ret
.previous:
    mov si, 0xD853
    mov al, [0xD853]
    cmp al, 0
    jne .less
    mov al, 3
    jmp .previous_store
.less:
    dec al
.previous_store:
    mov [0xD853], al
    call PREVIOUS_MEMBER
    ret

; AX the keys: the cursor at SI down (X3) or up within DL..DH.
move_cursor:
    test ax, 0x40
    jz .up
    mov al, [si]
    inc al
    cmp al, dh
    jbe .store
    mov al, dl
    jmp .store
.up:
    mov al, [si]
    cmp al, 0
    je .top
    cmp al, dl
    je .top
    dec al
    jmp .store
.top:
    mov al, dh
.store:
    mov [si], al
    ret

bag_within_inventory:
    cmp byte [0xD855], 0
    jne .done
    cmp byte [0xD843], 8
    jne .done
    mov byte [0xD843], 7
.done:
    ret

apply_choice:                   ; 0x3440C4
    mov ax, 0
    mov ds, ax
    POINTER si, 0xD854, 0xD840, 1
    cmp byte [0xD852], 0
    jne .bag_cursor
    POINTER di, 0xD852, 0xD842, 1
    jmp .picked
.bag_cursor:
    POINTER di, 0xD852, 0xD843, 1
.picked:
    cmp si, di
    jne .two
    call 0x417B                 ; auto_transfer_equipment_item
    ret
.two:
    call VALIDATE_KEYS
    jnc .keys_allowed
    REFUSE
.keys_allowed:
    call PREPARE
    jnc .stats_allowed
    call 0x42A8                 ; wait_equipment_transfer_error
    stc
    ret
.stats_allowed:
    call SWAP_RECORDS
    clc
    ret

auto_transfer:                  ; 0x34417B
    cmp byte [ss:si + 1], 0xFF
    jne .item
    cmp byte [0xD856], 0
    je .switch
    REFUSE
.switch:
    xor byte [0xD852], 1
    jz .sides_done
    cmp byte [0xD855], 0
    jne .sides_done
    cmp byte [0xD843], 8
    jne .sides_done
    mov byte [0xD843], 7
.sides_done:
    stc
    ret
.item:
    mov al, [ss:si]
    cmp byte [0xD852], 0
    jne .from_bag
    mov di, 0xD07C
    mov cx, 8
    cmp al, 17
    jb .inventory
    cmp al, 26
    jbe .key_item
    cmp al, 30
    je .key_item
    cmp al, 31
    je .key_item
.inventory:
    mov byte [0xD855], 0
    jmp .place
.key_item:
    mov di, 0xD08C
    mov cx, 9
    mov byte [0xD855], 1
.place:
    push di
    push cx
    call EDIT_SCREEN
    pop cx
    pop di
    jmp .find
.from_bag:
    cmp byte [0xD855], 0
    je .member
    cmp al, 17
    jb .refused
    cmp al, 19
    ja .refused
.member:
    mov dl, 31
    mov al, [0xD853]
    mul dl
    mov bx, ax
    add bx, 0xD000
    mov al, [ss:bx + 10]
    test al, 0x80
    jz .last_four
    lea di, [bx + 15]
    mov cx, 8
    jmp .find
.last_four:
    test al, 0x20
    jz .refused
    lea di, [bx + 23]
    mov cx, 4
.find:
    cmp byte [ss:di + 1], 0xFF
    je .found
    add di, 2
    loop .find
.refused:
    REFUSE
.found:
    cmp byte [0xD852], 0
    je .replace
    xchg si, di
.replace:
    call REPLACE_STATS
    jnc .move
    call 0x42A8                 ; wait_equipment_transfer_error
    stc
    ret
.move:
    call SWAP_RECORDS
    clc
    ret

transfer_error:                 ; 0x3442A8
    push ds
    push cs
    pop ds
    mov si, ERROR_TEXT
    mov ax, 1
    mov bx, 0x1002
    call 0x4000:DRAW_TEXT
    pop ds
    mov ax, 42
    call TRIGGER_SOUND
.wait:
    call 0x4000:WAIT_VBLANK
    call 0x4000:READ_KEYPAD
    mov ax, [ss:0xC804]
    test ax, ax
    jz .wait
    ret

    AT ERROR_TEXT
    db 0x45, 0x52, 0x52, 0xFF   ; the refusal line, as the tests load key 44
    AT 0xF800
test_caller:                    ; 0x34F800: the tests' caller: a near call of the word at RAM
    call [ss:0x3E02]            ; 0x3E02, then RAM 0x3E00 = 1
    mov byte [ss:0x3E00], 1
.halt:
    hlt
    jmp .halt
    AT 0xFFFF
    inc ax

CART_BANK 0x39
    AT 0x3068
    dw 0x0E01, 0x0E02, 0x0E03, 0x0E04 ; the right arrow's map words
    AT 0x3078
    dw 0x0E05, 0x0E06, 0x0E07, 0x0E08 ; the left arrow's
    AT 0x3088
    dw 0x0E09, 0x0E0A, 0x0E0B, 0x0E0C ; the inventory arrow's
    AT 0x41E0
item_pointers:                  ; 0x3941E0: the record offset of each item
%assign i 0
%rep 256
    dw 0x43E0 + i * 8
%assign i i + 1
%endrep
items:                          ; 0x3943E0: eight bytes per item
%assign i 0
%rep 256
%if i == 0x20
    db 0x04, 0, 0, 1, 10, 0, 0, 0   ; class bit 2, power 10
%elif i == 0x21
    db 0x08, 0, 0, 1, 30, 1, 0, 0   ; class bit 3, power 30, strength
%elif i == 0x22
    db 0x08, 0, 0, 1, 5, 2, 0, 0    ; class bit 3, power 5, agility
%elif i == 0x23
    db 0x10, 0, 0, 1, 7, 3, 0, 0    ; class bit 4, power 7, magic
%elif i == 0x24
    db 0x20, 0, 0, 1, 12, 5, 0, 0   ; class bit 5, power 12, strength and agility
%elif i == 0x25
    db 0x44, 0, 0, 1, 9, 1, 0, 0    ; class bit 2, defence only, power 9
%elif i == 0x26
    db 0x00, 0, 0, 1, 50, 1, 0, 0   ; no class: no bonus at all
%elif i == 0x27
    db 0x30, 0, 0, 1, 3, 4, 0, 0    ; class bits 4 and 5, power 3, strength and agility
%else
    db 0, 0, 0, 1, 0, 0, 0, 0
%endif
%assign i i + 1
%endrep
    AT 0x4BE0
item_names:                     ; 0x394BE0: eight bytes per item, three letters and 0xFF
%assign i 0
%rep 256
    db 0x40 + (i & 0x1F), 0x41, 0x42, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF
%assign i i + 1
%endrep
    AT 0x6EE0
item_icons:                     ; 0x396EE0: one icon per item, 0xFF none
%assign i 0
%rep 256
%if i % 4 == 3
    db 0xFF
%else
    db i & 0x0F
%endif
%assign i i + 1
%endrep
    AT 0xFFFF
    inc ax

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
