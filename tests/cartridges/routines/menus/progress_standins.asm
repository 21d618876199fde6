; Stand-ins for the progress records of bank 0x34 (event flags, progress histories and the packed
; progress counters), written from the routines' descriptions, for the differential tests in
; tests/game/routines/progress. Each entry sits at the game's ROM address and jumps to a body
; placed from 0x34D000 on. These are stand-ins, not the game's code. Beside the code: the flag
; bit masks (0x345F21) and the history block addresses (0x34B92D).
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x34
    AT 0x5E5A
    jmp clear_flags_body
    AT 0x5E78
    jmp clear_histories_body
    AT 0x5E8D
    jmp clear_history_body
    AT 0x5EB7
    jmp append_body
    AT 0x5EF9
    jmp set_flag_body
    AT 0x5F21
flag_masks:                     ; 0x345F21: the bit of flag n within its byte
    db 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01
    AT 0x5F89
    jmp swap_body
    AT 0x84FD
    jmp nibble_body
    AT 0xB92D
blocks:                         ; 0x34B92D: each member's history block
    dw 0xD105, 0xD1D1, 0xD29D, 0xD369

    AT 0xD000
clear_flags_body:
    mov cx, 19
    mov di, 0xD0EC
    mov al, 0
.next:
    mov [ss:di], al
    inc di
    loop .next
    retf

clear_histories_body:
    mov al, 0
    call clear_history
    inc al
    call clear_history
    inc al
    call clear_history
    inc al
    call clear_history
    retf

clear_history_body:
    call clear_history
    ret

; AL member: count 0, position 99, every slot 0xFFFF.
clear_history:
    push bx
    mov bl, al
    mov bh, 0
    add bx, bx
    mov di, [cs:bx + blocks]
    mov word [ss:di], 0
    mov word [ss:di + 2], 99
    add di, 4
    mov cx, 200
.fill:
    mov byte [ss:di], 0xFF
    inc di
    loop .fill
    pop bx
    ret

set_flag_body:
    call set_flag
    ret

; AL flag number; every register kept.
set_flag:
    cmp al, 149
    ja .done
    push ax
    push bx
    mov bl, al
    and bl, 7
    mov bh, 0
    mov ah, [cs:bx + flag_masks]
    mov bl, al
    shr bl, 3
    or [ss:bx + 0xD0EC], ah
    pop bx
    pop ax
.done:
    ret

append_body:
    push bx
    push cx
    push di
    call set_flag
    mov bh, 0
    add bx, bx
    mov di, [cs:bx + blocks]
    mov cx, [ss:di]
    cmp cx, 999                 ; the count stays at 999
    je .counted
    inc cx
    mov [ss:di], cx
.counted:
    mov bx, [ss:di + 2]
    mov [ss:di + bx + 4], al
    mov [ss:di + bx + 104], ah
    or bx, bx
    jnz .down
    mov bx, 100                 ; 0 is followed by 99
.down:
    dec bx
    mov [ss:di + 2], bx
    pop di
    pop cx
    pop bx
    retf

swap_body:
    push ax
    push bx
    push cx
    push dx
    push si
    push di
    mov si, 0xD105
    mov cl, al
    mov ch, 0
    jcxz .i_done
.i:
    add si, 204
    loop .i
.i_done:
    mov di, 0xD105
    mov cl, bl
    mov ch, 0
    jcxz .j_done
.j:
    add di, 204
    loop .j
.j_done:
    mov cx, 204
.swap:
    mov dl, [ss:si]
    mov dh, [ss:di]
    mov [ss:si], dh
    mov [ss:di], dl
    inc si
    inc di
    loop .swap
    pop di
    pop si
    pop dx
    pop cx
    pop bx
    pop ax
    retf

nibble_body:
    push bx
    mov bx, ax
    shr bx, 1
    and bx, 0x7F
    test al, 1
    mov al, [ss:bx + 0xD0A6]
    jnz .low
    shr al, 4
    jmp .done
.low:
    and al, 0x0F
.done:
    mov ah, 0
    pop bx
    ret

    AT 0xFFFF
    inc ax

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
