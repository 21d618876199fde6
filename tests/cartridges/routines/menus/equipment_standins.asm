; Stand-ins for the equipment tab's transfer rules in bank 0x34 (the tower-key rule, the
; transfer's stat update, the replacement with its class rule and bonuses, the word swap and the
; slot bounds), written from the routines' descriptions, for the differential tests in
; tests/game/routines/equipment. Each entry sits at the game's ROM address and jumps to a body
; placed from 0x34D000 on. These are stand-ins, not the game's code.
;
; Bank 0x39 holds a made-up items table: record offsets at 0x41E0, eight-byte records from
; 0x43E0 (+0 flags, +3 uses, +4 power, +5 passive bonus kind); items 0x20-0x27 are equipment of
; known classes, every other item has flags 0.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

FIRST_PICK_SIDE equ 0xD854
CURRENT_SIDE    equ 0xD852
KEY_ITEM_MODE   equ 0xD855
SIDE1           equ 0xD07C
FILL_RECT       equ 0x02BC
DRAW_TILEMAP    equ 0x032D
DRAW_WINDOW     equ 0x0503
DRAW_TEXT       equ 0x091D
DRAW_ITEM_ROWS  equ 0x3B07
DRAW_TEXT_N_WHITE equ 0x7D06
BAG             equ 0xD07C
KEY_ITEMS       equ 0xD08C
SET_SPRITE_16   equ 0x0839
LOOKUP_NAME     equ 0x12F6
LOAD_PARTY_SPRITES equ 0x1793
DRAW_TEXT_N_DARK equ 0x7D3F
DRAW_BCD_NUMBER equ 0x7D78
DRAW_BCD_LEFT   equ 0x7E68
DECIMAL_TO_BCD  equ 0x7EBE
REVIEW_TEXTS    equ 0xE960          ; keys 31-40, 16 bytes apart
EDIT_TEXTS      equ 0xEA60          ; keys 46-55

; KEY_N base, k, screen, cell, count: at most `count` characters of text k of a screen.
%macro KEY_N 5
    push cs
    pop ds
    mov si, (%1) + 16 * (%2)
    mov ax, %3
    mov bx, %4
    mov cx, %5
    call DRAW_TEXT_N_WHITE
%endmacro

; NUMBER field, screen, cell, digits: the member's word at `field` as BCD digits.
%macro NUMBER 4
    call record_bx
    mov dx, [ss:bx + (%1)]
    call DECIMAL_TO_BCD
    mov ax, %2
    mov bx, %3
    mov cx, %4
    call DRAW_BCD_NUMBER
%endmacro

; WINDOW_AT row, column, width, height: a window on screen 0.
%macro WINDOW_AT 4
    xor ax, ax
    mov bx, ((%1) << 8) | (%2)
    mov cx, ((%4) << 8) | (%3)
    call 0x4000:DRAW_WINDOW
%endmacro

; DETAILS mode, texts, screen, sprite, name, race, hp text, hp, condition, max hp, hearts text,
; hearts, first label row, row step, label column, value column, digit column, value row
; offset, left arrow, right arrow: the selected member's details.
%macro DETAILS 20
    mov al, [ss:0xD853]
    xor ah, ah
    mov dx, ax
    shl dx, 9
    shl ax, 2
    add dx, ax
    mov ax, 24
    mov bx, %4
    call 0x4000:SET_SPRITE_16
    push 0
    pop ds
    call record_bx
    lea si, [bx + 1]
    mov cx, 4
    mov ax, %3
    mov bx, %5
    call DRAW_TEXT_N_WHITE
    call record_bx
    mov al, [ss:bx + 5]
    call 0x4000:LOOKUP_NAME
    mov ax, %3
    mov bx, %6
    call 0x4000:DRAW_TEXT
    push ds
    push si
    KEY_N %2, 0, %3, %7, 7
    pop si
    pop ds
    NUMBER 6, %3, %8, 3
    NUMBER 8, %3, %10, 3
    call record_bx
    mov al, [ss:bx]
    cmp al, 0
    je %%hearts
    push ds
    push si
    mov si, 0x872C
%%find:
    shr al, 1
    jc %%found
    add si, 2
    jmp %%find
%%found:
    mov si, [cs:si]
    push cs
    pop ds
    mov cx, 3
    mov ax, %3
    mov bx, %9
    call DRAW_TEXT_N_DARK
    pop si
    pop ds
%%hearts:
    KEY_N %2, 1, %3, %11, 2
    call record_bx
    mov dl, [ss:bx + 10]
    xor dh, dh
    and dl, 0x0F
    call DECIMAL_TO_BCD
    mov ax, %3
    mov bx, %12
    call DRAW_BCD_LEFT
%assign i 0
%rep 4
    KEY_N %2, 2 + 2 * i, 0, (((%13) + (%14) * i) << 8) | (%15), 4
    KEY_N %2, 3 + 2 * i, 0, (((%13) + (%14) * i + (%18)) << 8) | (%16), 1
    call record_bx
    add bx, 11 + i
    call capped_stat
    call DECIMAL_TO_BCD
    mov ax, 0
    mov bx, (((%13) + (%14) * i + (%18)) << 8) | (%17)
    mov cx, 2
    call DRAW_BCD_NUMBER
%assign i i + 1
%endrep
    mov ax, 0
    mov cx, 8
    push 0
    pop ds
    call record_bx
    mov si, bx
    mov bx, 0x0703
    call draw_member_equipment_rows
%if %1 == 1
    cmp byte [ss:FIRST_PICK_SIDE], 0
    jne %%arrows
    mov ax, %3
    mov bx, %19
    mov cx, 0x0202
    mov dx, 0x01FF
    call 0x4000:FILL_RECT
    mov ax, %3
    mov bx, %20
    mov cx, 0x0202
    mov dx, 0x01FF
    call 0x4000:FILL_RECT
    ret
%%arrows:
%endif
    push 0x9000
    pop ds
    mov si, 0x3078
    mov ax, %3
    mov bx, %19
    mov cx, 0x0202
    call 0x4000:DRAW_TILEMAP
    mov si, 0x3068
    mov ax, %3
    mov bx, %20
    mov cx, 0x0202
    call 0x4000:DRAW_TILEMAP
    ret
%endmacro

; SCREEN mode: the whole review (0) or edit (1) screen; registers kept.
%macro SCREEN 1
    pusha
    push ds
    push es
    call LOAD_PARTY_SPRITES
%assign n 0
%rep 4
    mov ax, 8 + 4 * n
    mov dx, 0x0204 * n
    mov bx, 0x9600
    call 0x4000:SET_SPRITE_16
%assign n n + 1
%endrep
    WINDOW_AT 0, 1, 28, 18
%if %1 == 0
    WINDOW_AT 2, 1, 28, 14
%else
    WINDOW_AT 0, 1, 28, 6
%endif
    WINDOW_AT 0, 1, 7, 3
%if %1 == 1
    WINDOW_AT 6, 1, 14, 10
    WINDOW_AT 16, 1, 28, 2
    push cs
    pop ds
    mov si, 0xEB80
    mov ax, 0
    mov bx, 0x0103
    call 0x4000:DRAW_TEXT
%else
    WINDOW_AT 16, 1, 28, 2
    push cs
    pop ds
    mov si, 0xEB60
    mov ax, 0
    mov bx, 0x0102
    call 0x4000:DRAW_TEXT
    mov si, 0xEB70
    mov ax, 1
    mov bx, 0x0009
    call 0x4000:DRAW_TEXT
%endif
    push 0x9000
    pop ds
    mov si, 0x3068
    mov bx, 0x031B
    mov ax, 1
    mov cx, 0x0202
%if %1 == 0
    call review_member
%else
    call edit_member
    call draw_equipment_inventory
%endif
    pop es
    pop ds
    popa
    ret
%endmacro

; BLOCK segment, offset, screen, cell: the 2x2 map words at segment:offset; DS kept.
%macro BLOCK 4
    push ds
    push %1
    pop ds
    mov si, %2
    mov ax, %3
    mov cx, 0x0202
    mov bx, %4
    call 0x4000:DRAW_TILEMAP
    pop ds
    ret
%endmacro

; CLEAR cell: 2x2 blank cells of screen 1.
%macro CLEAR 1
    mov ax, 1
    mov cx, 0x0202
    mov dx, 0x01FF
    mov bx, %1
    call 0x4000:FILL_RECT
    ret
%endmacro

; INSTRUCTIONS text: the text at CS:text on screen 1, row 16, column 2; DS kept.
%macro INSTRUCTIONS 1
    push ds
    push cs
    pop ds
    mov si, %1
    mov ax, 1
    mov bx, 0x1002
    call 0x4000:DRAW_TEXT
    pop ds
    ret
%endmacro

; ADVANCE step, mask: moves the index byte at SS:SI by step (mod 4) until its member is present
; and has none of the status bits of mask; four steps at most. Registers kept.
%macro ADVANCE 2
    push ax
    push bx
    push cx
    mov cx, 4
%%pass:
    mov al, [ss:si]
    xor ah, ah
    mov bx, ax
    shl bx, 5
    sub bx, ax
    mov ah, [ss:bx + 0xD000]
    cmp ah, 0xFF
    je %%next
    test ah, %2
    jz %%done
%%next:
    add al, %1
    and al, 3
    mov [ss:si], al
    loop %%pass
%%done:
    pop cx
    pop bx
    pop ax
    ret
%endmacro

; TOWER_KEY_OR_EMPTY reg, fail: jumps to `fail` unless the word at SS:reg is empty or item 17-19.
%macro TOWER_KEY_OR_EMPTY 2
    cmp byte [ss:%1 + 1], 0xFF
    je %%ok
    cmp byte [ss:%1], 17
    jb %2
    cmp byte [ss:%1], 19
    ja %2
%%ok:
%endmacro

; STAT op, field, amount: the member byte at BP + field changed, held within 0-255.
%macro STAT 3
    %1 byte [bp + (%2)], %3
    jnc %%kept
%ifidn %1, add
    mov byte [bp + (%2)], 0xFF
%else
    mov byte [bp + (%2)], 0
%endif
%%kept:
%endmacro

; BONUS reg, op: the stat bonus of the word at SS:reg added to or taken from the member at BP.
%macro BONUS 2
    mov bl, [ss:%1]
    cmp byte [ss:%1 + 1], 0xFF
    je %%done
    call item_record
    mov al, [es:bx]
    test al, 0x3C
    jz %%done
    mov ah, [es:bx + 4]
    STAT %2, 12, ah
    test al, 0x40
    jnz %%done
    mov al, [es:bx + 5]
    cmp al, 0
    je %%done
    cmp al, 1
    jne %%not_strength
    STAT %2, 11, 10
    jmp %%done
%%not_strength:
    cmp al, 2
    jne %%not_agility
    STAT %2, 13, 10
    jmp %%done
%%not_agility:
    cmp al, 3
    jne %%both
    STAT %2, 14, 10
    jmp %%done
%%both:
    STAT %2, 11, 10
    STAT %2, 13, 10
%%done:
%endmacro

CART_BANK 0x34
    AT 0x3749
    jmp review_screen
    AT 0x3822
    jmp review_member
    AT 0x3A93
    jmp draw_left_marker
    AT 0x3AA9
    dw 0x0D01, 0x0D02, 0x0D03, 0x0D04 ; the left marker's map words
    AT 0x3AB1
    jmp draw_right_marker
    AT 0x3AC7
    dw 0x0D05, 0x0D06, 0x0D07, 0x0D08 ; the right marker's
    AT 0x3ACF
    jmp draw_refill_inventory
    AT 0x3B1F
    jmp draw_refill_instructions
    AT 0x3B32
    jmp draw_tower_instructions
    AT 0x3B45
    jmp select_next_equipment_member
    AT 0x3B76
    jmp select_previous_equipment_member
    AT 0x42D3
    jmp prepare_equipment_transfer
    AT 0x42F7
    jmp validate_key_item_transfer
    AT 0x4371
    jmp swap_equipment_records
    AT 0x437E
    jmp replace_equipment
    AT 0x45E2
    jmp equipment_slot_bounds
    AT 0x4633
    jmp edit_screen
    AT 0x4706
    jmp select_next_party_member
    AT 0x472F
    jmp select_previous_party_member
    AT 0x4758
    jmp edit_member
    AT 0x49AF
    jmp draw_equipment_inventory
    AT 0x4A06
    call DRAW_ITEM_ROWS
    ret
    AT 0x4A1E
    jmp draw_member_equipment_rows
    AT 0x4A62
    CLEAR 0x0301
    AT 0x4A74
    CLEAR 0x031B
    AT 0x4A86
    BLOCK 0x9000, 0x3088, 1, 0x0A1B
    AT 0x4A9F
    CLEAR 0x0A1B
    AT 0x872C
conditions:                     ; 0x34872C: the condition names of status bits 0-6, then others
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
validate_key_item_transfer:
    push si
    push di
    push ax
    mov al, [ss:FIRST_PICK_SIDE]
    cmp al, [ss:CURRENT_SIDE]
    pop ax
    jne .across
    clc
    jmp .done
.across:
    cmp si, SIDE1
    jb .ordered
    xchg si, di
.ordered:
    cmp byte [ss:KEY_ITEM_MODE], 0
    je .bag
    TOWER_KEY_OR_EMPTY si, .refuse
    TOWER_KEY_OR_EMPTY di, .refuse
.allow:
    clc
    jmp .done
.bag:
    cmp byte [ss:si + 1], 0xFF
    je .allow
    cmp byte [ss:si], 17
    jb .allow
    cmp byte [ss:si], 19
    ja .allow
.refuse:
    stc
.done:
    pop di
    pop si
    ret

prepare_equipment_transfer:
    push si
    push di
    mov al, [ss:FIRST_PICK_SIDE]
    cmp al, [ss:CURRENT_SIDE]
    je .done
    cmp si, SIDE1
    jb .ordered
    xchg si, di
.ordered:
    call replace_equipment
.done:
    pop di
    pop si
    ret

replace_equipment:
    mov dx, 0xD000
    cmp si, 0xD02E
    jb .record
    mov dx, 0xD01F
    cmp si, 0xD04D
    jb .record
    mov dx, 0xD03E
    cmp si, 0xD06C
    jb .record
    mov dx, 0xD05D
.record:
    mov bp, dx
    cmp byte [ss:si], 0x80
    jb .replaceable
    cmp byte [ss:si], 0xFB
    ja .replaceable
    stc
    ret
.replaceable:
    mov ax, 0x9000
    mov es, ax
    mov bl, [ss:di]
    cmp byte [ss:di + 1], 0xFF
    je .bonuses
    call item_record
    mov ah, [es:bx]
    test ah, 0x3C
    jz .bonuses
    mov bp, dx
    add bp, 15
    mov cx, 8
    mov al, 0
.scan:
    cmp bp, si
    je .next
    cmp byte [bp + 1], 0xFF
    je .next
    mov bl, [bp]
    call item_record
    mov bh, [es:bx]
    and bh, 0x3C
    or al, bh
.next:
    add bp, 2
    loop .scan
    mov bp, dx
    test ah, al
    jz .bonuses
    stc
    ret
.bonuses:
    BONUS si, sub
    BONUS di, add
    clc
    ret

; BX := the record offset of item BL.
item_record:
    mov bh, 0
    shl bx, 1
    mov bx, [es:bx + 0x41E0]
    ret

swap_equipment_records:
    push ax
    push bx
    mov ax, [ss:si]
    mov bx, [ss:di]
    mov [ss:si], bx
    mov [ss:di], ax
    pop bx
    pop ax
    ret

equipment_slot_bounds:
    mov dl, 31
    mov al, [ss:0xD853]
    mul dl
    mov si, ax
    add si, 0xD000
    mov al, [ss:si + 10]
    mov bl, [ss:0xD842]
    test al, 0x40
    jz .free
    mov dx, 0x0808
    mov byte [ss:0xD856], 1
    ret
.free:
    mov dx, 0x0700
    mov byte [ss:0xD856], 0
    test al, 0x20
    jz .done
    mov dl, 4
    cmp bl, 3
    ja .done
    mov byte [ss:0xD842], 4
.done:
    ret

draw_left_marker:
    BLOCK cs, 0x3AA9, 0, 0x0401
draw_right_marker:
    BLOCK cs, 0x3AC7, 0, 0x041B
draw_refill_instructions:
    INSTRUCTIONS 0xE910
draw_tower_instructions:
    INSTRUCTIONS 0xE920
select_next_equipment_member:
    ADVANCE 1, 3
select_previous_equipment_member:
    ADVANCE 3, 3
select_next_party_member:
    ADVANCE 1, 0
select_previous_party_member:
    ADVANCE 3, 0

draw_refill_inventory:
    push 0
    pop ds
    xor ax, ax
    mov bx, 0x050F
    mov cx, 0x0B0E
    call 0x4000:DRAW_WINDOW
    push cs
    pop ds
    mov si, 0xE900
    xor ax, ax
    mov bx, 0x0610
    mov cx, 4
    call DRAW_TEXT_N_WHITE
    push 0
    pop ds
    xor ax, ax
    mov cx, 8
    mov bx, 0x0711
    mov si, BAG
    call DRAW_ITEM_ROWS
    ret

draw_equipment_inventory:
    push cs
    pop ds
    mov si, 0xE930
    cmp byte [ss:KEY_ITEM_MODE], 1
    jne .heading
    mov si, 0xE940
.heading:
    xor ax, ax
    mov bx, 0x0610
    call 0x4000:DRAW_TEXT
    push 0
    pop ds
    xor ax, ax
    mov bx, 0x0710
    mov cx, 8
    mov si, BAG
    cmp byte [ss:KEY_ITEM_MODE], 1
    jne .rows
    mov cx, 9
    mov si, KEY_ITEMS
.rows:
    call DRAW_ITEM_ROWS
    ret

; AL screen, BX first cell, CX rows, DS:SI the member's record.
draw_member_equipment_rows:
    test byte [si + 10], 0x20
    jz .rows
    pusha
    push ds
    push cs
    pop ds
    mov cx, 4
    add bl, 9
.mark:
    push cx
    push ax
    push bx
    mov si, 0xE950
    call 0x4000:DRAW_TEXT
    pop bx
    pop ax
    pop cx
    inc bh
    loop .mark
    pop ds
    popa
.rows:
    add si, 15
    call DRAW_ITEM_ROWS
    ret

; BX := the selected member's record; nothing else changes.
record_bx:
    push ax
    mov al, [ss:0xD853]
    xor ah, ah
    mov bx, ax
    shl bx, 5
    sub bx, ax
    add bx, 0xD000
    pop ax
    ret

; DX := the byte at SS:BX, shown at most 99.
capped_stat:
    mov dl, [ss:bx]
    xor dh, dh
    cmp dl, 99
    jbe .shown
    mov dl, 99
.shown:
    ret

review_member:
    DETAILS 0, REVIEW_TEXTS, 0, 0x2020, 0x0408, 0x040D, 0x0508, 0x050C, 0x050E, 0x0510, \
        0x0512, 0x0514, 7, 2, 17, 19, 21, 1, 0x0401, 0x041B
edit_member:
    DETAILS 1, EDIT_TEXTS, 1, 0x0458, 0x0304, 0x0309, 0x0404, 0x0408, 0x040A, 0x040C, \
        0x040E, 0x0410, 1, 1, 19, 23, 25, 0, 0x0301, 0x031B
review_screen:
    SCREEN 0
edit_screen:
    SCREEN 1

    AT 0xE900                       ; key 41: the refill screen's heading
    db 0x41, 0x42, 0x43, 0x44, 0x45, 0xFF
    AT 0xE910                       ; key 42: the refill instructions
    db 0x46, 0x47, 0x48, 0xFF
    AT 0xE920                       ; key 43: the tower instructions
    db 0x49, 0x4A, 0xFF
    AT 0xE930                       ; key 56: the bag's heading
    db 0x4B, 0x4C, 0xFF
    AT 0xE940                       ; key 57: the key items' heading
    db 0x4D, 0x4E, 0x4F, 0xFF
    AT 0xE950                       ; key 58: the fixed slots' mark
    db 0x50, 0xFF
%assign k 0
%rep 10
    AT REVIEW_TEXTS + 16 * k        ; keys 31-40: nine letters 0x58 + k
    times 9 db 0x58 + k
    db 0xFF
%assign k k + 1
%endrep
%assign k 0
%rep 10
    AT EDIT_TEXTS + 16 * k          ; keys 46-55: nine letters 0x68 + k
    times 9 db 0x68 + k
    db 0xFF
%assign k k + 1
%endrep
    AT 0xEB60                       ; key 29: the review screen's title
    db 0x78, 0x79, 0x7A, 0xFF
    AT 0xEB70                       ; key 30: its second line
    db 0x7B, 0x7C, 0xFF
    AT 0xEB80                       ; key 45: the edit screen's title
    db 0x7D, 0x7E, 0xFF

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
