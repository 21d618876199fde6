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

    AT 0xFFFF
    inc ax

CART_BANK 0x39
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
    AT 0xFFFF
    inc ax

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
