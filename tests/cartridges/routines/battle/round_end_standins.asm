; Stand-ins for the battle engine's end-of-round upkeep (0x360CB7, 0x360CE2), the growth with
; its new-ability draw and messages (0x363B61, 0x3639D2, 0x36BD14-0x36C24C) and the gold award with its
; arithmetic (0x363963, 0x3638A6, 0x3638F5, 0x36392C) of bank 0x36, written from the routines'
; descriptions, for the differential tests in
; tests/game/routines/battle. Each entry sits at the game's ROM address and jumps to a body placed
; from 0x36E000 on. These are stand-ins, not the game's code. What they call (the system library,
; the name and knock-out routines, the messages and the meter) is served on both sides by the
; library's natives, the translated battle routines and the battle world's stand-ins.
%include "cart.inc"

%include "battle_messages.inc"

%define RANDOM_RANGE 0x4000:0x01D7
%define DIGITS32 0x4000:0x0AA2
%define PARTY_SLOT 0x6000:0x40E6
%define MONEY 0xD0A2
%define REWARD 0xDD6B
%define TOTAL 0xDD6F

; DX:AX = the 32-bit value at %1 + the reward, capped at 999,999 into %1; DX:AX the sum before.
%macro ADD_REWARD 1
    mov ax, [ss:%1]
    mov dx, [ss:%1 + 2]
    add ax, [ss:REWARD]
    adc dx, [ss:REWARD + 2]
    push dx
    push ax
    cmp dx, 0x000F
    jb %%store
    ja %%cap
    cmp ax, 0x423F
    jbe %%store
%%cap:
    mov ax, 0x423F
    mov dx, 0x000F
%%store:
    mov [ss:%1], ax
    mov [ss:%1 + 2], dx
    pop ax
    pop dx
    ret
%endmacro

; The growth messages' buffers: the name of member BP (low byte), the amount 0xDC0B and the name
; of the item in RAM byte %1, asked for with the actor byte 0xDBFE (%2 = 1) or 0 as the low byte.
%macro GROWTH_WORDS 2
    mov ax, bp
    mov di, 0xD60F
    call 0x6000:0x51C2
    mov ax, [ss:0xDC0B]
    push word 0
    pop ds
    call 0x6000:0x50C3
  %if %2
    mov al, [ss:0xDBFE]
  %else
    mov al, 0
  %endif
    mov ah, [ss:%1]
    mov dl, 1
    call 0x6000:0x5212
%endmacro

; A maximum-HP or stat message: keys %1 to %1 + 2, the amount, key %1 + 3.
%macro STAT_MESSAGE 1
    SAVE
    mov bp, ax
    GROWTH_WORDS 0xDBFC, 0
    QBUF 0xD60F, 0
    QKEY (%1), 0xFF
    QKEY (%1) + 1, 0xFF
    QKEY (%1) + 2, 0xFF
    QBUF 0xD66F, 0xFF
    QKEY (%1) + 3, 0xFF
    POPUP
    RESTORE
    ret
%endmacro

; An ability message: key %1, the item, keys %1 + 1 and %1 + 2; %2 as for GROWTH_WORDS.
%macro ABILITY_MESSAGE 2
    SAVE
    mov bp, ax
    GROWTH_WORDS 0xDBFC, %2
    QBUF 0xD60F, 0
    QKEY (%1), 0xFF
    QBUF 0xD64F, 0xFF
    QKEY (%1) + 1, 0xFF
    QKEY (%1) + 2, 0xFF
    POPUP
    RESTORE
    ret
%endmacro

; AL = byte %2 of the record of item %1 (a byte register but AL and AH); ES and DI changed.
%macro ITEM_BYTE 2
    mov ax, 0x9000
    mov es, ax
    mov al, %1
    xor ah, ah
    shl ax, 1
    mov di, ax
    mov di, [es:di + 0x41E0]
    mov al, [es:di + %2]
%endmacro

CART_BANK 0x36
    AT 0x0CB7
    jmp clear_body
    AT 0x0CE2
    jmp poison_body
    AT 0x38A6
    jmp format_body
    AT 0x38F5
    jmp money_body
    AT 0x392C
    jmp total_body
    AT 0x3963
    jmp award_body
    AT 0x39D2
    jmp ability_index_body
    AT 0x3B61
    jmp grow_body
    AT 0xBD14
    jmp max_hp_message
    AT 0xBDB4
    jmp stat_b_message
    AT 0xBE54
    jmp stat_e_message
    AT 0xBEF4
    jmp stat_d_message
    AT 0xBF94
    jmp stat_c_message
    AT 0xC034
    jmp gained_message
    AT 0xC0CF
    jmp replaced_body
    AT 0xC1AD
    jmp uses_up_message
    AT 0xC24C
    jmp uses_down_message

    AT 0xE000
; Every record: knocked out (or not in use) has its HP zeroed, poisoned and able a poison round.
clear_body:
    mov si, ACTORS
    xor cl, cl
    mov bl, 31
.next:
    mov al, [ss:si + 2]
    test al, 0x01
    jz .standing
    mov word [ss:si + 3], 0
    jmp .step
.standing:
    test al, 0x02
    jnz .step
    test al, 0x10
    jz .step
    call 0x0CE2
.step:
    add si, 32
    inc cl
    dec bl
    jnz .next
    ret

; The poison round of actor CL.
poison_body:
    push bx
    push cx
    mov al, cl
    xor ah, ah
    shl ax, 5
    add ax, ACTORS
    mov si, ax
    mov dh, [ss:si + 10]
    mov ax, 0x6400
    call RANDOM_RANGE
    cmp al, dh
    jae .damage
    mov al, [ss:si + 2]
    and al, 0xEF
    mov [ss:si + 2], al
    mov [ss:0xDC00], al
    mov [ss:0xDBFE], cl
    call 0xB337
    jmp .done
.damage:
    mov ax, [ss:si + 5]
    shr ax, 4
    mov [ss:0xDC0B], ax
    mov di, 0xDB76
    mov [ss:di + 3], cl
    mov [ss:0xDBFF], cl
    mov al, [ss:si + 31]
    call PARTY_SLOT
    mov [ss:0xDC00], al
    mov [ss:0xDBFE], cl
    mov [ss:0xDBFF], cl
    call 0xB5FE
    mov byte [ss:0xDBFC], 0
    mov dx, [ss:0xDC0B]
    call 0x4FB1
    mov byte [ss:0xDBF6], 1
    call 0x4DCE
.done:
    pop cx
    pop bx
    ret

; The total as words 2 x (0xBB + digit) from its first non-zero digit, then 0xFFFF.
format_body:
    push ds
    push es
    push si
    push di
    xor ax, ax
    mov ds, ax
    mov es, ax
    mov ax, [TOTAL]
    mov dx, [TOTAL + 2]
    mov si, 0xDC8B
    call DIGITS32
    mov cx, 10
.skip:
    cmp byte [si], 0
    jne .found
    inc si
    loop .skip
    dec si
    mov cx, 1
.found:
    mov di, 0xDC9B
.put:
    mov al, [si]
    xor ah, ah
    add ax, 0xBB
    shl ax, 1
    stosw
    inc si
    loop .put
    mov ax, 0xFFFF
    stosw
    xor dx, dx
    pop di
    pop si
    pop es
    pop ds
    ret

money_body:
    ADD_REWARD MONEY

total_body:
    ADD_REWARD TOTAL

; The gold of every enemy record in use added to the total and the money, the total shown until
; A is pressed unless its low word is 0, then sound effect 147. Every register kept.
award_body:
    SAVE
    xor ax, ax
    mov [ss:REWARD], ax
    mov [ss:REWARD + 2], ax
    mov [ss:TOTAL], ax
    mov [ss:TOTAL + 2], ax
    mov cl, 4
.next:
    mov al, cl
    xor ah, ah
    shl ax, 5
    add ax, ACTORS
    mov si, ax
    cmp byte [ss:si + 2], 0xFF
    je .skip
    mov bl, [ss:si + 31]
    xor bh, bh
    shl bx, 1
    mov ax, 0x6000
    mov es, ax
    mov di, [es:bx + 0xD1FB]
    mov ax, [es:di + 9]
    mov [ss:REWARD], ax
    call 0x392C
    call 0x38F5
.skip:
    inc cl
    cmp cl, 31
    jb .next
    call 0x38A6
    cmp word [ss:TOTAL], 0
    je .sound
    call 0xBBBD
.wait:
    call 0x4000:0x0009
    call 0x4000:0x005C
    test word [ss:0xC806], 0x04
    jz .wait
.sound:
    mov al, 147
    call 0xD000:0xD434
    RESTORE
    ret

; One growth event for every living mutant member (record BX, index CL). Every register kept.
grow_body:
    SAVE
    xor cl, cl
.member:
    mov al, cl
    xor ah, ah
    mov bx, ax
    shl bx, 5
    sub bx, ax
    add bx, 0xD000
    test byte [ss:bx], 0x03
    jnz .next
    test byte [ss:bx + 10], 0x20
    jz .next
    mov ax, 0xFF00
    call RANDOM_RANGE
    cmp al, 34
    jbe .replace
    cmp al, 68
    jbe .hp
    cmp al, 98
    jbe .magic
    cmp al, 116
    jbe .agility
    cmp al, 134
    jbe .strength
    cmp al, 142
    jbe .defense
    cmp al, 146
    jbe .uses
    jmp .next
.replace:
    call replace_ability
    jmp .next
.hp:
    call grow_max_hp
    jmp .next
.uses:
    call change_use_counts
    jmp .next
.magic:
    mov si, 14
    mov dx, 0x0501
    mov di, 0xBE54
    jmp .stat
.agility:
    mov si, 13
    mov dx, 0x0301
    mov di, 0xBEF4
    jmp .stat
.strength:
    mov si, 11
    mov dx, 0x0501
    mov di, 0xBDB4
    jmp .stat
.defense:
    mov si, 12
    mov dx, 0x0501
    mov di, 0xBF94
.stat:
    call grow_member_stat
.next:
    inc cl
    cmp cl, 4
    jb .member
    RESTORE
    ret

; Stat SI of member BX by a draw of DL-DH; DI = its message. A gain past 99 is lost.
grow_member_stat:
    mov ax, dx
    call RANDOM_RANGE
    mov ah, [ss:bx + si]
    cmp ah, 99
    jae .none
    mov dl, ah
    add dl, al
    cmp dl, 100
    jae .none
    mov [ss:bx + si], dl
    sub dl, ah
    xor dh, dh
    mov [ss:0xDC0B], dx
    mov al, cl
    call di
    mov byte [ss:0xDC13], 1
.none:
    ret

grow_max_hp:
    mov ax, 0x0F0A
    call RANDOM_RANGE
    mov dx, [ss:bx + 8]
    cmp dx, 999
    jae .none
    xor ah, ah
    add ax, dx
    cmp ax, 999
    jbe .store
    mov ax, 999
.store:
    mov [ss:bx + 8], ax
    sub ax, dx
    mov [ss:0xDC0B], ax
    mov al, cl
    call 0xBD14
    mov byte [ss:0xDC13], 1
.none:
    ret

; The use counts of the four slots (SI) of member BX: item DL, old uses DH, choice BP.
change_use_counts:
    lea si, [bx + 15]
    mov ch, 4
.slot:
    mov dl, [ss:si]
    mov dh, [ss:si + 1]
    mov [ss:0xEC97], dh
    cmp dh, 254
    jae .next
    ITEM_BYTE dl, 0
    test al, 0x01
    jz .next
    mov ax, 0x0300
    call RANDOM_RANGE
    xor ah, ah
    mov bp, ax
    ITEM_BYTE dl, 3
    cmp bp, 3
    je .set
    cmp bp, 0
    je .halve
    mov ah, al
    xor al, al
    call RANDOM_RANGE
    cmp bp, 1
    jne .fewer
    cmp dh, 98
    ja .next
    add al, dh
    cmp al, 99
    jbe .set
    mov al, 99
    jmp .set
.fewer:
    test dh, dh
    jz .next
    cmp al, dh
    ja .zero
    mov ah, dh
    sub ah, al
    mov al, ah
    jmp .set
.zero:
    xor al, al
    jmp .set
.halve:
    test dh, dh
    jz .next
    mov al, dh
    cmp al, 1
    je .set
    shr al, 1
.set:
    mov [ss:0xEC98], al
    mov [ss:si + 1], al
    mov byte [ss:0xDC13], 1
    mov [ss:0xDBFC], dl
    cmp dh, al
    je .next
    mov al, cl
    jb .up
    call 0xC24C
    jmp .next
.up:
    call 0xC1AD
.next:
    add si, 2
    dec ch
    jnz .slot
    ret

; A new ability for slot SI of member BX (old item DL, uses DH, BP = 1 when empty), drawn until
; the member lacks it, at most 256 times; the host always agrees here.
replace_ability:
    mov ax, 0x0300
    call RANDOM_RANGE
    xor ah, ah
    shl ax, 1
    lea si, [bx + 15]
    add si, ax
    mov dl, [ss:si]
    mov dh, [ss:si + 1]
    xor bp, bp
    cmp dh, 255
    je .empty
    cmp dx, 0xFEFE
    jne .start
.empty:
    mov bp, 1
.start:
    xor ch, ch
.draw:
    mov [ss:0xDBFC], dl
    call 0x39D2
    mov di, ax
    shl di, 1
    mov ax, 0x8000
    mov es, ax
    mov al, [es:di + 0x2FC5]
    test bp, bp
    jnz .held
    cmp al, dl
    je .again
.held:
    cmp al, [ss:bx + 15]
    je .again
    cmp al, [ss:bx + 17]
    je .again
    cmp al, [ss:bx + 19]
    je .again
    cmp al, [ss:bx + 21]
    je .again
    jmp .found
.again:
    dec ch
    jnz .draw
    ret
.found:
    mov [ss:si], al
    test bp, bp
    jz .occupied
    mov [ss:0xDBFC], al
    jmp .uses
.occupied:
    mov [ss:0xDBFD], al
.uses:
    mov dl, al
    ITEM_BYTE dl, 3
    mov [ss:si + 1], al
    mov al, cl
    test bp, bp
    jz .replaced
    call 0xC034
    jmp .done
.replaced:
    call 0xC0CF
.done:
    mov byte [ss:0xDC13], 1
    ret

max_hp_message:
    STAT_MESSAGE 0x1E8
stat_b_message:
    STAT_MESSAGE 0x1EC
stat_e_message:
    STAT_MESSAGE 0x1F0
stat_d_message:
    STAT_MESSAGE 0x1F4
stat_c_message:
    STAT_MESSAGE 0x1F8
gained_message:
    ABILITY_MESSAGE 0x1FC, 0
uses_up_message:
    ABILITY_MESSAGE 0x203, 1
uses_down_message:
    ABILITY_MESSAGE 0x206, 1

; The ability-replaced message: the old ability's line, then the new one's.
replaced_body:
    SAVE
    mov bp, ax
    GROWTH_WORDS 0xDBFC, 0
    QBUF 0xD60F, 0
    QKEY 0x1FF, 0xFF
    QBUF 0xD64F, 0xFF
    QKEY 0x200, 0xFF
    POPUP
    GROWTH_WORDS 0xDBFD, 0
    QBUF 0xD64F, 0
    QKEY 0x201, 0xFF
    QKEY 0x202, 0xFF
    POPUP
    RESTORE
    ret

; AL = an index of the new-ability table: 0 for draws of 128 or more, else the draw / 4.
ability_index_body:
    mov ax, 0x9000
    call RANDOM_RANGE
    cmp al, 128
    jb .quarter
    xor al, al
.quarter:
    shr al, 2
    ret

CART_BEGIN 0x400000
start:
    hlt
    jmp start
CART_END start
