; Stand-ins for the field menu's inventory-tab routines of bank 0x34 (item classification, the
; bag's swap, erase and refill, the error picture, the tab's screen, the
; choice cursors, direction choices, the tower-destination box and the
; item-target panel), written from the routines' descriptions, for
; the differential tests in tests/game/routines/inventory. Each entry sits at the game's ROM
; address and jumps to a body placed from 0x34D000 on. These are stand-ins, not the game's code.
;
; Routines they call that are translated already (draw_tilemap, draw_window, set_sprite_16x16,
; draw_text, the item rows, draw_text_n_white) have no code here: the tests install their natives
; on both sides. Beside the code: the error picture's map words, the tab's texts, icon map words,
; and made-up tables in bank 0x39 (the bag picture, item record pointers at 0x41E0, eight-byte
; records from 0x43E0, item names from 0x4BE0 and icons from 0x6EE0).
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

DRAW_TILEMAP      equ 0x032D
DRAW_WINDOW       equ 0x0503
SET_SPRITE_16     equ 0x0839
DRAW_TEXT         equ 0x091D
DRAW_ITEM_ENTRY   equ 0x7C51
DRAW_ITEM_ICON    equ 0x7C67
DRAW_TEXT_N_WHITE equ 0x7D06
DRAW_BCD_NUMBER   equ 0x7D78
DRAW_TEXT_N_DARK  equ 0x7D3F
COPY_TERMINATED   equ 0x7F06
BUFFER            equ 0xD80F
DRAW_BCD_LEFT     equ 0x7E68
LOAD_PARTY_SPRITES equ 0x1793
DECIMAL_TO_BCD    equ 0x7EBE
BAG               equ 0xD07C
KEY_ITEMS         equ 0xD08C
REFILL_INDEX      equ 0xD840
CURSOR_POSITION   equ 0xD6FC
ITEM_NAMES        equ 0x4BE0

; TEXT_AT segment, offset, screen, row, column: draw_text of the text at segment:offset.
%macro TEXT_AT 5
    push %1
    pop ds
    mov si, %2
    mov ax, %3
    mov bx, ((%4) << 8) | (%5)
    call 0x4000:DRAW_TEXT
%endmacro

; KEY_ITEM k: key item k's icon and name at row 5 + k, column 19, unless empty or hidden.
%macro KEY_ITEM 1
    mov dx, [ss:KEY_ITEMS + 2 * (%1)]
    cmp dh, 0xFF
    je %%skip
    cmp dl, 0xFC
    jae %%skip
    xor ax, ax
    mov bx, ((5 + (%1)) << 8) | 19
    call DRAW_ITEM_ICON
    push 0x9000
    pop ds
    xor dh, dh
    mov si, dx
    shl si, 3
    add si, ITEM_NAMES
    call 0x4000:DRAW_TEXT
%%skip:
%endmacro

; CHOICE_CURSOR index address, table: the cursor at the table's position for the index byte
; DS:index address, kept at DS:0xD6FC; AX = BX = the position, SI = the table.
%macro CHOICE_CURSOR 2
    mov bl, [%1]
    xor bh, bh
    shl bx, 1
    mov si, %2
    mov ax, [cs:si + bx]
    mov [CURSOR_POSITION], ax
    mov bx, ax
    CURSOR_SPRITE
    mov si, %2
%endmacro

; CURSOR_SPRITE: the cursor sprite at BX, with CX, DX, DI, ES and DS kept; AX = BX = BX.
%macro CURSOR_SPRITE 0
    push cx
    push dx
    push di
    push es
    push ds
    push bx
    xor ax, ax
    mov dx, 0x3FFB
    call 0x4000:SET_SPRITE_16
    pop bx
    mov ax, bx
    pop ds
    pop es
    pop di
    pop dx
    pop cx
%endmacro

; DIRECTION row, column, icon: the icon's 2x2 block on screen 1.
%macro DIRECTION 3
    mov ax, 1
    mov cx, 0x0202
    mov bx, ((%1) << 8) | (%2)
    mov dx, %3
    push 0x9000
    pop ds
    mov si, 0x3F46 + 8 * (%3)
    call 0x4000:DRAW_TILEMAP
%endmacro

; SAVE / RESTORE: SI, DS and AX around a call; RELOAD_AX: AX back from the saved copy.
%macro SAVE 0
    push si
    push ds
    push ax
%endmacro
%macro RESTORE 0
    pop ax
    pop ds
    pop si
%endmacro
%macro RELOAD_AX 0
    pop ax
    push ax
%endmacro

; TARGET_SPRITE n: member n's sprite beside the panel, unless the place is empty.
%macro TARGET_SPRITE 1
    cmp byte [ss:0xD000 + 31 * (%1)], 0xFF
    je %%skip
    mov ax, 8 + 4 * (%1)
    mov dx, 0x0204 * (%1)
    mov bx, (0x18 * ((%1) + 1)) << 8 | 0x78
    call 0x4000:SET_SPRITE_16
%%skip:
%endmacro

; WINDOW row, column, width, height: a window on screen 0.
%macro WINDOW 4
    xor ax, ax
    mov bx, ((%1) << 8) | (%2)
    mov cx, ((%4) << 8) | (%3)
    call 0x4000:DRAW_WINDOW
%endmacro

CART_BANK 0x34
    AT 0x22C2
    jmp direction_cursor_body
    AT 0x22E9
%assign k 0
%rep 4
    dw ((0x20 + 0x10 * k) << 8) | 0xBA
%assign k k + 1
%endrep
    AT 0x22F1
    jmp direction_choices_body
    AT 0x2361
    jmp direction_icon_body
    AT 0x2524
    jmp refill_body
    AT 0x2652
    jmp tower_body
    AT 0x2698
    jmp tower_number_body
    AT 0x2878
    jmp error_tiles_body
    AT 0x2892
error_tiles:                    ; 0x342892: 12x2 map words
%assign k 0
%rep 24
    dw 0x2100 + k * 3
%assign k k + 1
%endrep
    AT 0x28C2
    jmp swap_body
    AT 0x28D9
    jmp erase_body
    AT 0x2941
    jmp refill_cursor_body
    AT 0x2968
%assign k 0
%rep 8
    dw ((0x20 + 0x10 * k) << 8) | 0x5A
%assign k k + 1
%endrep
    AT 0x2978
    jmp target_cursor_body
    AT 0x299F
%assign k 0
%rep 4
    dw ((0x20 + 0x10 * k) << 8) | 0x67
%assign k k + 1
%endrep
    AT 0x29A7
    jmp targets_body
    AT 0x2A50
    jmp summary_body
    AT 0x2B08
    jmp screen_body
    AT 0x2BFB
    db 0x3F                     ; 0x342BFB: the bag's one-character icon text
    jmp inventory_body
    AT 0x2C8A
    jmp key_items_body
    AT 0x3688
    jmp equipment_refill_cursor_body
    AT 0x36C0
%assign k 0
%rep 8
    dw ((0x20 + 0x10 * k) << 8) | 0xB0
%assign k k + 1
%endrep
    AT 0x36D0
%assign k 0
%rep 8
    dw ((0x20 + 0x10 * k) << 8) | 0xB4
%assign k k + 1
%endrep
    AT 0x36E2
    jmp equipment_action_cursor_body
    AT 0x3727
%assign k 0
%rep 8
    dw ((0x20 + 0x10 * k) << 8) | 0xC9
%assign k k + 1
%endrep
    AT 0x3737
%assign k 0
%rep 8
    dw ((0x20 + 0x10 * k) << 8) | 0xCD
%assign k k + 1
%endrep
    AT 0x456C
    jmp equipment_selection_cursor_body
    AT 0x45BE
%assign k 0
%rep 9
    dw ((0x20 + 0x10 * k) << 8) | 0x6F
%assign k k + 1
%endrep
    AT 0x45D0
%assign k 0
%rep 9
    dw ((0x20 + 0x10 * k) << 8) | 0x74
%assign k k + 1
%endrep
    AT 0x8262
    jmp menu_description_body
    AT 0x8284
    ret                         ; ignore_menu_item_description
    AT 0x8295
    jmp inventory_description_body
    AT 0x8328
    jmp equipment_description_body
    AT 0x83CA
    jmp usable_description_body
    AT 0x8487
    jmp command_description_body
    AT 0x84BF
    jmp classify_body
    AT 0x872C
conditions:                     ; 0x34872C: the condition names of status bits 0-7
%assign k 0
%rep 8
    dw condition_names + 4 * k
%assign k k + 1
%endrep
condition_names:
%assign k 0
%rep 8
    db 0x70 + k, 0x71, 0x72, 0xFF
%assign k k + 1
%endrep
    AT 0xC0E7
icon_cells:                     ; 0x34C0E7: one map word per icon
%assign k 0
%rep 16
    dw 0x0A00 + k
%assign k k + 1
%endrep

    AT 0xD000
; classify_item_entry: DS:BX item word; AL = 1 empty or not an item, AH = 1 without a count.
classify_body:
    xor ax, ax
    cmp byte [bx + 1], 0xFF
    je .not_an_item
    cmp byte [bx], 251
    jbe .counted
.not_an_item:
    mov al, 1
.counted:
    cmp byte [bx + 1], 0xFE
    jne .done
    mov ah, 1
.done:
    ret

; swap_item_records: AL, BL indices into the words at DS:SI.
swap_body:
    xor ah, ah
    shl ax, 1
    xor bh, bh
    shl bx, 1
    mov di, si
    add di, bx
    add si, ax
    push cx
    push dx
    mov cx, [si]
    mov dx, [di]
    mov [si], dx
    mov [di], cx
    pop dx
    pop cx
    ret

; erase_item_record: AL index into the words at DS:SI.
erase_body:
    xor ah, ah
    shl ax, 1
    add si, ax
    mov byte [si], 0xFF
    mov byte [si + 1], 0xFF
    ret

; refill_inventory_item: DS:SI the target's bag index, DS:0xD840 the refill item's.
refill_body:
    mov bl, [si]
    xor bh, bh
    mov al, [REFILL_INDEX]
    xor ah, ah
    shl ax, 1
    shl bx, 1
    mov si, BAG
    add si, ax
    mov di, BAG
    add di, bx
    cmp byte [di], 0x0A
    je .refused
    cmp byte [di], 0xFF
    je .refused
    cmp byte [di + 1], 0xFF
    je .refused
    mov ax, 0x9000
    mov es, ax
    mov bl, [di]
    xor bh, bh
    shl bx, 1
    mov bx, [es:bx + 0x41E0]
    mov al, [es:bx + 3]
    xor ah, ah
    mov [di + 1], al
    dec byte [si + 1]
    jnz .refilled
    mov word [si], 0xFFFF
.refilled:
    clc
    ret
.refused:
    stc
    ret

; draw_item_error_tiles: the 12x2 picture at CS:0x2892 on screen 0, row 14, column 9.
error_tiles_body:
    push si
    push ds
    push cs
    pop ds
    xor ax, ax
    mov cx, 0x020C
    mov bx, 0x0E09
    mov si, error_tiles
    call 0x4000:DRAW_TILEMAP
    pop ds
    pop si
    ret

; draw_inventory_items: the eight bag rows from row 4, column 4; DS = 0.
inventory_body:
    push 0
    pop ds
    xor ax, ax
    mov bx, 0x0404
%assign k 0
%rep 8
    mov dx, [BAG + 2 * k]
    call DRAW_ITEM_ENTRY
    xor ax, ax
    mov bx, ((5 + k) << 8) | 4
%assign k k + 1
%endrep
    ret

; draw_key_items: the heading and the nine key items with icon and name; registers kept.
key_items_body:
    pusha
    push ds
    push es
    TEXT_AT cs, key_texts + 0x30, 0, 3, 18
    KEY_ITEM 0
    KEY_ITEM 1
    KEY_ITEM 2
    KEY_ITEM 3
    KEY_ITEM 4
    KEY_ITEM 5
    KEY_ITEM 6
    KEY_ITEM 7
    KEY_ITEM 8
    pop es
    pop ds
    popa
    ret

; draw_inventory_screen: the whole tab; registers kept.
screen_body:
    push ax
    push cx
    push dx
    push bx
    push si
    push di
    push es
    push ds
    push ss
    push 0
    pop ds
%assign k 0
%rep 4
    mov ax, 8 + 4 * k
    mov dx, 0x0204 * k
    mov bx, 0x9600
    call 0x4000:SET_SPRITE_16
%assign k k + 1
%endrep
    WINDOW 0, 1, 28, 15
    WINDOW 2, 1, 16, 14
    WINDOW 2, 17, 12, 14
    WINDOW 0, 1, 8, 3
    WINDOW 16, 1, 28, 2
    TEXT_AT cs, key_texts, 0, 1, 3
    TEXT_AT cs, key_texts + 0x10, 1, 0, 9
    TEXT_AT cs, key_texts + 0x20, 1, 12, 5
    call inventory_body
    push 0x9000
    pop ds
    mov si, 0x3040
    mov ax, 1
    mov bx, 0x0D04
    mov cx, 0x0202
    call 0x4000:DRAW_TILEMAP
    push cs
    pop ds
    mov si, 0x2BFB
    mov ax, 1
    mov bx, 0x0C04
    mov cx, 1
    call DRAW_TEXT_N_WHITE
    pop ax                      ; the saved SS, then the caller's DS
    pop ds
    push ds
    push ax
    call key_items_body
    pop ss
    pop ds
    pop es
    pop di
    pop si
    pop bx
    pop dx
    pop cx
    pop ax
    ret

direction_cursor_body:
    CHOICE_CURSOR 0xD840, 0x22E9
    ret

refill_cursor_body:
    CHOICE_CURSOR 0xD842, 0x2968
    ret

target_cursor_body:
    CHOICE_CURSOR 0xD844, 0x299F
    ret

equipment_refill_cursor_body:
    cmp byte [ss:0xD852], 0
    jne .side1
    CHOICE_CURSOR 0xD842, 0x36C0
    ret
.side1:
    CHOICE_CURSOR 0xD843, 0x36D0
    ret

equipment_action_cursor_body:
    push ds
    push ss
    pop ds
    cmp byte [0xD852], 1
    jne .side0
    CHOICE_CURSOR 0xD843, 0x3737
    pop ds
    ret
.side0:
    CHOICE_CURSOR 0xD842, 0x3727
    pop ds
    ret

equipment_selection_cursor_body:
    push ds
    push ss
    pop ds
    cmp byte [0xD852], 1
    jne .side0
    CHOICE_CURSOR 0xD843, 0x45D0
    jmp .done
.side0:
    cmp byte [0xD856], 1
    jne .free
    mov ax, 0x00E0
    mov bx, ax
    mov [CURSOR_POSITION], ax
    CURSOR_SPRITE
    jmp .done
.free:
    CHOICE_CURSOR 0xD842, 0x45BE
.done:
    pop ds
    ret

; draw_direction_choice_icon: AL screen, BX cell, DX icon.
direction_icon_body:
    push ax
    push cx
    push dx
    push bx
    push ds
    push 0x9000
    pop ds
    mov si, dx
    shl si, 3
    add si, 0x3F46
    mov cx, 0x0202
    call 0x4000:DRAW_TILEMAP
    pop ds
    pop bx
    pop dx
    pop cx
    pop ax
    ret

; draw_direction_choices: the window and the first n of the four icons, n the high nibble of
; SS:0xD0AB when it is 1-4; registers kept.
direction_choices_body:
    push ax
    push cx
    push dx
    push bx
    push bp
    push si
    push di
    push es
    push ss
    push ds
    WINDOW 7, 11, 8, 6
    push 0
    pop ds
    mov al, [ss:0xD0AB]
    mov cl, al
    shr cl, 4
    xor ch, ch
    cmp al, 0x10
    jb .done
    cmp al, 0x50
    jae .done
    mov bp, cx
    DIRECTION 7, 12, 0
    dec bp
    jz .done
    DIRECTION 7, 16, 1
    dec bp
    jz .done
    DIRECTION 10, 12, 3
    dec bp
    jz .done
    DIRECTION 10, 16, 2
.done:
    pop ds
    pop ss
    pop es
    pop di
    pop si
    pop bp
    pop bx
    pop dx
    pop cx
    pop ax
    ret

; draw_tower_destination: the box, its two captions and the floor; registers kept.
tower_body:
    push ax
    push cx
    push dx
    push bx
    push si
    push di
    push es
    push ss
    push ds
    WINDOW 8, 10, 9, 3
    push cs
    pop ds
    mov si, key_texts + 0x40
    mov ax, 1
    mov bx, 0x080B
    mov cx, 7
    call DRAW_TEXT_N_WHITE
    push cs
    pop ds
    mov si, key_texts + 0x50
    mov ax, 1
    mov bx, 0x090C
    mov cx, 5
    call DRAW_TEXT_N_WHITE
    mov ax, 1
    mov bx, 0x080F
    call tower_number_body
    pop ds
    pop ss
    pop es
    pop di
    pop si
    pop bx
    pop dx
    pop cx
    pop ax
    ret

; draw_tower_destination_number: the floor (0xD84B) in two digits ending at AL/BX.
tower_number_body:
    push ax
    push bx
    push cx
    push dx
    push ds
    push 0
    pop ds
    mov dl, [0xD84B]
    xor dh, dh
    call DECIMAL_TO_BCD
    mov cx, 2
    call DRAW_BCD_NUMBER
    pop ds
    pop dx
    pop cx
    pop bx
    pop ax
    ret

; draw_item_target_summary: AL screen, BX first cell, DS:SI member record.
summary_body:
    cmp byte [ss:si], 0xFF
    jne .present
    ret
.present:
    push bp
    mov bp, bx
    SAVE
    inc si
    mov cx, 4
    call DRAW_TEXT_N_WHITE
    RESTORE
    SAVE
    push cs
    pop ds
    mov si, key_texts + 0x60
    lea bx, [bp + 5]
    mov cx, 2
    call DRAW_TEXT_N_WHITE
    RESTORE
    SAVE
    mov dl, [si + 10]
    and dx, 0x000F
    call DECIMAL_TO_BCD
    RELOAD_AX
    lea bx, [bp + 7]
    call DRAW_BCD_LEFT
    RESTORE
    SAVE
    push cs
    pop ds
    mov si, key_texts + 0x70
    lea bx, [bp + 0x100]
    mov cx, 7
    call DRAW_TEXT_N_WHITE
    RESTORE
    SAVE
    mov dx, [si + 6]
    call DECIMAL_TO_BCD
    RELOAD_AX
    lea bx, [bp + 0x104]
    mov cx, 3
    call DRAW_BCD_NUMBER
    RESTORE
    cmp byte [si], 0
    je .max_hp
    SAVE
    mov cl, [si]
    mov bx, conditions
.find:
    shr cl, 1
    jc .found
    add bx, 2
    jmp .find
.found:
    mov si, [cs:bx]
    push cs
    pop ds
    lea bx, [bp + 0x106]
    mov cx, 3
    call DRAW_TEXT_N_DARK
    RESTORE
    lea bx, [bp + 0x106]
    pop bp
    ret
.max_hp:
    SAVE
    mov dx, [si + 8]
    call DECIMAL_TO_BCD
    RELOAD_AX
    lea bx, [bp + 0x108]
    mov cx, 3
    call DRAW_BCD_NUMBER
    RESTORE
    lea bx, [bp + 0x108]
    pop bp
    ret

; draw_item_targets: sprites, the window and the four summaries; registers kept.
targets_body:
    pusha
    push ds
    push es
    call LOAD_PARTY_SPRITES
    TARGET_SPRITE 0
    TARGET_SPRITE 1
    TARGET_SPRITE 2
    TARGET_SPRITE 3
    WINDOW 2, 15, 14, 14
    push 0
    pop ds
%assign n 0
%rep 4
    xor ax, ax
    mov bx, ((3 + 3 * n) << 8) | 18
    mov si, 0xD000 + 31 * n
    call summary_body
%assign n n + 1
%endrep
    pop es
    pop ds
    popa
    ret

; The description handlers: side (DS:0xD852) and index (DS:0xD842 or 0xD843) pick the word, or
; on side 0 rows 8 and 9 a text; the 26 bytes go to the buffer at 0xD80F, drawn at row 16,
; column 2 of screen 1.
inventory_description_body:
    mov di, BUFFER
    cmp byte [0xD852], 0
    jne .side1
    mov bl, [0xD842]
    mov si, key_texts + 0x80
    cmp bl, 8
    je text_line
    mov si, key_texts + 0x90
    cmp bl, 9
    je text_line
    xor bh, bh
    shl bx, 1
    add bx, BAG
    jmp word_line
.side1:
    mov bl, [0xD843]
    xor bh, bh
    shl bx, 1
    add bx, KEY_ITEMS
    jmp word_line

equipment_description_body:
    mov di, BUFFER
    cmp byte [0xD852], 0
    jne .side1
    mov bl, [0xD842]
    mov si, key_texts + 0xB0
    cmp bl, 8
    je text_line
    mov si, key_texts + 0xA0
    cmp bl, 9
    je text_line
    call member_slot
    jmp word_line
.side1:
    mov bl, [0xD843]
    xor bh, bh
    shl bx, 1
    add bx, BAG
    jmp word_line

usable_description_body:
    mov di, BUFFER
    call member_flags
    test al, 0x40
    jz .free
    mov al, 0xFF
    call record_line
    jmp usable_draw
.free:
    cmp byte [0xD852], 0
    jne .side1
    mov bl, [0xD842]
    mov si, key_texts + 0xD0
    cmp bl, 8
    je .text
    mov si, key_texts + 0xC0
    cmp bl, 9
    je .text
    call member_slot
    call word_record
    call record_line
    jmp usable_draw
.text:
    call copy_text
    jmp usable_draw
.side1:
    mov bl, [0xD843]
    xor bh, bh
    shl bx, 1
    add bx, BAG
    cmp byte [0xD855], 0
    je .bag
    add bx, KEY_ITEMS - BAG
.bag:
    call word_record
    call record_line
usable_draw:
    push ds
    push ss
    pop ds
    call draw_line
    pop ds
    ret

; BX := the address of slot BL of the selected member (SS:0xD853).
member_slot:
    xor bh, bh
    shl bx, 1
    push ax
    call member_offset
    add bx, ax
    pop ax
    add bx, 0xD00F
    ret

; AX := 31 times the selected member (SS:0xD853), without the multiplier.
member_offset:
    push cx
    mov al, [ss:0xD853]
    xor ah, ah
    mov cx, ax
    shl ax, 5
    sub ax, cx
    pop cx
    ret

; AL := the selected member's equipment flags.
member_flags:
    push bx
    call member_offset
    mov bx, ax
    mov al, [ss:bx + 0xD00A]
    pop bx
    ret

; AL := the record of the word at DS:BX (255 for an empty slot or no item).
word_record:
    mov al, 0xFF
    cmp byte [bx + 1], 0xFF
    je .done
    cmp byte [bx], 251
    ja .done
    mov al, [bx]
.done:
    ret

word_line:
    call word_record
    call record_line
    jmp draw_line

; Record AL copied to the buffer.
record_line:
    mov ah, 27
    mul ah
    mov si, ax
    add si, 0x53E0
    push es
    push ds
    push 0x9000
    pop ds
    xor ax, ax
    mov cx, 26
    push 0
    pop es
    call COPY_TERMINATED
    pop ds
    pop es
    ret

; The text at CS:SI copied to the buffer.
copy_text:
    push es
    push ds
    push cs
    pop ds
    xor ax, ax
    mov cx, 26
    push 0
    pop es
    call COPY_TERMINATED
    pop ds
    pop es
    ret

text_line:
    call copy_text
draw_line:
    mov ax, 1
    mov bx, 0x1002
    mov si, BUFFER
    call 0x4000:DRAW_TEXT
    ret

; draw_menu_selection_description: the line for the menu context at 0xD83F; registers kept.
menu_description_body:
    pusha
    push ds
    push es
    xor ax, ax
    mov ds, ax
    push 0x9000
    pop es
    mov al, [0xD83F]
    mov bp, ax
    cmp al, 7
    je .commands
    cmp al, 1
    jb .done
    cmp al, 3
    ja .done
    mov di, BUFFER
    mov ah, [0xD852]
    mov bl, [0xD842]
    or ah, ah
    jz .locked
    mov bl, [0xD843]
.locked:
    cmp al, 3
    jne .rows
    push ax
    call member_flags
    test al, 0x40
    pop ax
    jz .rows
    mov al, 0xFF
    call record_line
    jmp .draw
.rows:
    or ah, ah
    jnz .word
    cmp bl, 8
    je .row8
    cmp bl, 9
    je .row9
.word:
    xor bh, bh
    shl bx, 1
    or ah, ah
    jz .side0
    cmp al, 1
    je .keys
    cmp al, 2
    je .bag
    cmp byte [0xD855], 0
    je .bag
.keys:
    add bx, KEY_ITEMS
    jmp .record
.side0:
    cmp al, 1
    je .bag
    push ax
    call member_offset
    add bx, ax
    pop ax
    add bx, 0xD00F
    jmp .record
.bag:
    add bx, BAG
.record:
    call word_record
    call record_line
    jmp .draw
.row8:
    mov si, key_texts + 0x80
    cmp al, 1
    je .text
    mov si, key_texts + 0x90
    jmp .text
.row9:
    mov si, key_texts + 0x90
    cmp al, 1
    je .text
    mov si, key_texts + 0x80
.text:
    call copy_text
.draw:
    push 0
    pop ds
    mov ax, bp
    cmp al, 3
    jne .ds_set
    push ss
    pop ds
.ds_set:
    push 0x9000
    pop es
    call draw_line
    jmp .done
.commands:
    mov bl, [0xD842]
    xor bh, bh
    cmp bl, 4
    jbe .lookup
    xor bl, bl
.lookup:
    shl bx, 1
    mov si, [cs:bx + command_keys]
    push cs
    pop ds
    mov ax, 1
    mov bx, 0x1002
    call 0x4000:DRAW_TEXT
.done:
    pop es
    pop ds
    popa
    ret

command_keys:                   ; keys 158, 530, 531, 532, 533
    dw key_texts + 0xE0, key_texts + 0x130, key_texts + 0x140, key_texts + 0x150
    dw key_texts + 0x120

; draw_inventory_command_description: the text of command DS:0xD842.
command_description_body:
    mov bl, [0xD842]
    xor bh, bh
    cmp bl, 4
    jbe .known
    xor bl, bl
.known:
    shl bx, 4
    lea si, [bx + key_texts + 0xE0]
    push cs
    pop ds
    mov ax, 1
    mov bx, 0x1002
    call 0x4000:DRAW_TEXT
    ret

    AT 0xE900
key_texts:                      ; 0x34E900: the tab's texts 25-28, 16 bytes apart
    db 0x30, 0x31, 0xFF
    AT 0xE910
    db 0x32, 0x33, 0x34, 0xFF
    AT 0xE920
    db 0x35, 0xFF
    AT 0xE930
    db 0x36, 0x37, 0xFF
    AT 0xE940
    db 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0xFF
    AT 0xE950
    db 0x29, 0x2A, 0xFF
    AT 0xE960
    db 0x2B, 0x2C, 0x2D, 0xFF
    AT 0xE970
    db 0x2E, 0x2F, 0xFF
    AT 0xE980                   ; the extra rows' texts (keys 152-157) and the commands' (158-161,
                                ; 533, 530-532), 16 bytes apart
%assign k 0
%rep 14
    times 13 db 0x10 + k
    db 0xFF
    AT 0xE990 + 16 * k
%assign k k + 1
%endrep

    AT 0xFFFF
    inc ax

CART_BANK 0x39
    AT 0x3040
bag_picture:                    ; 0x393040: the bag's 2x2 map words
    dw 0x0B01, 0x0B02, 0x0B03, 0x0B04
    AT 0x3F46
direction_icons:                ; 0x393F46: 2x2 map words per direction icon
%assign k 0
%rep 16
    dw 0x0C00 + k
%assign k k + 1
%endrep
    AT 0x41E0
item_pointers:                  ; 0x3941E0: the record offset of each item
%assign i 0
%rep 256
    dw 0x43E0 + i * 8
%assign i i + 1
%endrep
items:                          ; 0x3943E0: eight bytes per item; byte 3 its full uses
%assign i 0
%rep 256
    db 0, 0, 0, (i * 5 + 3) & 0xFF, 0, 0, 0, 0
%assign i i + 1
%endrep
item_names:                     ; 0x394BE0: eight bytes per item, seven letters and 0xFF
%assign i 0
%rep 256
    db 0x40 + (i & 0x1F), 0x41, 0x42, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF
%assign i i + 1
%endrep
descriptions:                   ; 0x3953E0: 27 bytes per item, the last (0x396EC5) the blank one
%assign i 0
%rep 256
    db 0x60 + (i & 0x0F), 0x50 + (i >> 4)
    times 25 db 0x20 + (i & 0x07)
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
