; Stand-ins for the story progress counters, treasure bits and item searches of bank 0x35,
; written from the routines' descriptions, for the differential tests in
; tests/game/routines/story_state. Each entry sits at the game's ROM address and jumps to a body
; placed from 0x35E000 on. These are stand-ins, not the game's code.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x35
    AT 0x7D76
    jmp find_body
    AT 0x7DBD
    jmp scan_body
    AT 0x7DD1
    jmp bit_body
    AT 0x7E03
    jmp read_body
    AT 0x7E1E
    jmp write_body

    AT 0xE000
; SI first record, CX records, AL item, AH second byte passed over: ZF set when found.
scan_body:
    cmp ah, [ss:si + 1]
    je .skip
    cmp al, [ss:si]
    je .found
.skip:
    add si, 2
    loop scan_body
    test ah, ah
.found:
    ret

%macro SEARCH 2
    mov si, %1
    mov cx, %2
    call scan_body
    jz .done
%endmacro

find_body:
    push ax
    push cx
    mov ah, 0xFF
    SEARCH 0xD00F, 8
    SEARCH 0xD02E, 8
    SEARCH 0xD04D, 8
    SEARCH 0xD06C, 8
    SEARCH 0xD07C, 8
    mov si, 0xD08C
    mov cx, 9
    call scan_body
.done:
    pop cx
    pop ax
    ret

bit_body:
    push bx
    push cx
    mov bx, ax
    shr bx, 3
    and bx, 0x1F
    mov cl, al
    and cl, 7
    mov al, [ss:bx + 0xD0BB]
    shr al, cl
    and ax, 1
    pop cx
    pop bx
    ret

read_body:
    pushf
    push bx
    mov bl, al
    shr bl, 1
    mov bh, 0
    test al, 1
    mov al, [ss:bx + 0xD0A6]
    jnz .low
    shr al, 4
.low:
    and al, 0x0F
    mov ah, 0
    pop bx
    popf
    retf

write_body:
    push bx
    mov ah, al
    mov bl, al
    shr bl, 1
    mov bh, 0
    mov al, [ss:bx + 0xD0A6]
    test ah, 1
    jz .even
    and dl, 0x0F
    and al, 0xF0
    jmp .store
.even:
    shl dl, 4
    and al, 0x0F
.store:
    or al, dl
    mov [ss:bx + 0xD0A6], al
    pop bx
    retf

    AT 0xFFFF
    inc ax

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
