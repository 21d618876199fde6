; Stand-ins for the field menu's party routines of bank 0x34 (the character data lookups, the
; formation tab, the compact party panel, the monster history screens and the party overview),
; written from the routines' descriptions, for the differential tests in
; tests/game/routines/party. Each entry sits at the game's ROM address and jumps to a body placed
; from 0x34D000 on. These are stand-ins, not the game's code.
;
; Routines they call that are translated already have no code here: the tests install their
; natives on both sides. Beside the code: made-up data tables in banks 0x36 (monster records)
; and 0x39 (families, ranks, meat pairs and results, descriptors, items).
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x34
    AT 0x11A0
    jmp meat_body
    AT 0x11F8
    jmp init_member_body
    AT 0x12B2
    jmp descriptor_body

    AT 0xD000
; AL eater, AH meat: AX the resulting type, or 0x00FF.
meat_body:
    push bx
    push cx
    push ds
    mov bx, 0x9000
    mov ds, bx
    mov bl, ah
    mov bh, 0
    mov cl, [bx + 0x7AD0]       ; the meat's family
    mov ch, [bx + 0x7A08]       ; the meat's rank
    mov bl, al
    mov ah, [bx + 0x7A08]       ; the eater's rank
    mov bl, [bx + 0x7AD0]       ; the eater's family
    push ax
    mov ax, bx                  ; x 29 = x 32 - x 2 - x
    shl bx, 5
    sub bx, ax
    sub bx, ax
    sub bx, ax
    pop ax
    add bl, cl
    adc bh, 0
    mov al, [bx + 0x7B98]
    cmp al, 0xFF
    je .none
    cmp ah, ch
    jae .rank
    mov ah, ch
.rank:
    mov bl, al
    mov bh, 0
    shl bx, 4
    add bl, ah
    adc bh, 0
    mov al, [bx + 0x7E6D]
.none:
    mov ah, 0
    pop ds
    pop cx
    pop bx
    retf

; AL type: AX its descriptor word.
descriptor_body:
    push bx
    push ds
    mov bx, 0x9000
    mov ds, bx
    mov bl, al
    mov bh, 0
    add bx, bx
    mov ax, [bx + 0x7878]
    pop ds
    pop bx
    retf

; AL member (low two bits), AH type: the member's record from the monster record.
init_member_body:
    pusha
    push ds
    push es
    mov dl, ah                  ; the type
    and ax, 3
    mov di, ax                  ; x 31 = x 32 - x
    shl di, 5
    sub di, ax
    add di, 0xD000              ; the record
    mov bx, 0x6000
    mov ds, bx
    mov bx, 0x9000
    mov es, bx
    mov al, dl
    mov bl, dl
    mov bh, 0
    add bx, bx
    mov si, [bx + 0xD1FB]       ; the monster record
    mov byte [ss:di], 0
    mov [ss:di + 5], al
    mov ax, [si + 3]
    mov [ss:di + 6], ax
    mov [ss:di + 8], ax
    mov ax, [si + 5]
    mov [ss:di + 11], ax
    mov ax, [si + 7]
    mov [ss:di + 13], ax
    push di
    add di, 15
    mov cx, 16
.empty:
    mov byte [ss:di], 0xFF
    inc di
    loop .empty
    pop di
    mov cl, [si + 2]            ; at most eight, and none for 0
    mov ch, 0
    cmp cx, 8
    jbe .counted
    mov cx, 8
.counted:
    jcxz .done
    add si, 11
    add di, 15
.gear:
    mov bl, [si]
    mov [ss:di], bl
    mov bh, 0
    shl bx, 3
    mov al, [es:bx + 0x43E3]
    mov [ss:di + 1], al
    inc si
    add di, 2
    loop .gear
.done:
    pop es
    pop ds
    popa
    retf

    AT 0xFFFF
    inc ax

CART_BANK 0x36
    AT 0xD1FB
monster_pointers:               ; 0x36D1FB: 200 record offsets; types 0-5 their own, the rest 0's
    dw monster_0, monster_1, monster_2, monster_3, monster_4, monster_5
%rep 194
    dw monster_0
%endrep
    AT 0xD38B
; gear count, hp, strength, defense, agility, magic, two more bytes, then the gear ids
monster_0: db 0x10, 0x20, 2, 0x34, 0x12, 11, 12, 13, 14, 0, 0, 3, 4
monster_1: db 0x11, 0x21, 3, 0xE7, 0x03, 21, 22, 23, 24, 0, 0, 5, 6, 7
monster_2: db 0x12, 0x22, 10, 0x99, 0x00, 31, 32, 33, 34, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10
monster_3: db 0x13, 0x23, 0, 0x05, 0x01, 41, 42, 43, 44, 0, 0
monster_4: db 0x14, 0x24, 8, 0x00, 0x01, 51, 52, 53, 54, 0, 0, 15, 14, 13, 12, 11, 10, 9, 8
monster_5: db 0x15, 0x25, 1, 0xFF, 0xFF, 61, 62, 63, 64, 0, 0, 0xFE
    AT 0xFFFF
    inc ax

CART_BANK 0x39
    AT 0x43E0
items:                          ; 0x3943E0: eight bytes per item; byte 3 its uses
%assign i 0
%rep 256
    db 0, 0, 0, (i * 7 + 1) & 0xFF, 0, 0, 0, 0
%assign i i + 1
%endrep
    AT 0x7878
descriptors:                    ; 0x397878: one word per type
%assign i 0
%rep 200
    dw 0x1000 + i * 0x0101
%assign i i + 1
%endrep
    AT 0x7A08
ranks:                          ; 0x397A08: one byte per type
    db 3, 5, 4, 4, 0, 15, 7, 2
    AT 0x7AD0
families:                       ; 0x397AD0: one byte per type
    db 0, 1, 2, 28, 24, 3, 1, 0
    AT 0x7B98
meat_pairs:                     ; 0x397B98: 29 bytes per eater's family, the result family
%assign r 0
%rep 25
%assign f 0
%rep 29
%if (r + f) % 5 == 4
    db 0xFF
%else
    db (r * 3 + f) % 25
%endif
%assign f f + 1
%endrep
%assign r r + 1
%endrep
    AT 0x7E6D
meat_results:                   ; 0x397E6D: 16 bytes per family, the type of each rank
%assign r 0
%rep 25
%assign k 0
%rep 16
    db (r * 16 + k) & 0xFF
%assign k k + 1
%endrep
%assign r r + 1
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
