; Stand-ins of the innate magic damage and the gold theft handlers of bank 0x36, written from the
; routines' descriptions, for the differential tests in tests/game/routines/battle. Each entry
; sits at the game's ROM address and jumps to a body placed from 0x36E000 on. These are
; stand-ins, not the game's code. What they call (the announcement, the resistance check and
; message, the mask test, the meter, the popups, the knock-out check, the theft's messages, the
; animations, the system library's random numbers) is served on both sides by the translated
; routines and the battle world's stand-ins.
%include "cart.inc"
%include "battle_messages.inc"

; Item %1: palette %2 into RAM 0xDC12, then far routine 0x7000:%3.
%macro ANIMATE 3
    cmp al, %1
    jne %%next
    mov byte [ss:0xDC12], %2
    call 0x7000:%3
    jmp .opened
%%next:
%endmacro

CART_BANK 0x36
    AT 0x910C
    jmp innate_magic
    AT 0x9458
    jmp gold_theft

    AT 0xE000
innate_magic:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .opened
    call 0xA253
    cmp byte [ss:0xDBFF], 4
    jb .opened
    mov al, [ss:0xDBFE]
    cmp al, 4
    jae .opened
    call EQUIPMENT
    ANIMATE 0x1C, 0, 0x4040
    ANIMATE 0xC0, 1, 0x4410
    cmp al, 0xED
    jne .opened
    mov byte [ss:0xDD73], 0xFF
    mov byte [ss:0xDC12], 4
    call 0x7000:0x2E80
.opened:
    mov byte [ss:0xDCD3], 0
    mov byte [ss:0xDCD4], 1
    call 0x6923
    cmp byte [ss:0xDCD3], 1
    jne .damage
    cmp byte [ss:0xDBFF], 4
    jb .resisted
    cmp byte [ss:0xDBF7], 0
    jne .counted
.resisted:
    call 0x9FBD
    jmp .counted
.damage:
    xor bp, bp
    call 0x6779
    jz .unmasked
    POINT 0xDBFF
    mov al, [ss:si + 10]
    xor ah, ah
    mov bp, ax
.unmasked:
    push bp
    POINT 0xDBFE
    pop bp
    mov al, [ss:si + 10]
    xor ah, ah
    add bp, ax
    shr al, 1
    shr al, 1
    mov cl, al
    push bp
    ITEM 4
    pop bp
    mul cl
    add bp, ax
    shr al, 1
    mov ah, al
    mov al, 0
    push bp
    call RANDOM
    pop bp
    xor ah, ah
    add bp, ax
    cmp bp, 1
    jge .hit
    call 0xA399
    jmp .counted
.hit:
    mov dx, bp
    call 0x4FB1
    call 0xA557
    call 0x4DCE
.counted:
    inc byte [ss:0xDBF7]
    RESTORE
    ret

gold_theft:
    SAVE
    cmp byte [ss:0xDBF7], 0
    jne .counted
    POINT 0xDBFE
    mov cl, [ss:si + 9]
    test byte [ss:si + 2], 8
    jz .sighted
    shr cl, 1
.sighted:
    ITEM 4
    add cl, al
    push cx
    mov ax, 0x6400
    call RANDOM
    pop cx
    cmp al, cl
    jae .failed
    mov ax, [ss:0xD86B]
    or ax, [ss:0xD86D]
    jz .failed
    POINT 0xDBFE
    mov ah, [ss:si + 9]
    mov al, 0
    call RANDOM
    xor ah, ah
    inc ax
    mov cx, ax
    ITEM 5
    xor ah, ah
    mul cx
    mov [ss:0xDC0B], ax
    sub [ss:0xD86B], ax
    sbb word [ss:0xD86D], 0
    jnc .told
    mov word [ss:0xD86B], 0
    mov word [ss:0xD86D], 0
.told:
    call 0xBACD
    jmp .counted
.failed:
    call 0xBB2A
.counted:
    inc byte [ss:0xDBF7]
    RESTORE
    ret
