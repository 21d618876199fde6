; Stand-ins for the system library's save blocks of bank 0x34 (loading one save from the battery
; RAM, its primary record or else its backup, and the copy that verifies a block), written from
; the routines' descriptions, for the differential tests in tests/game/routines/menus/library.
; They cover the battery-RAM path only: the host save store has no cartridge code. Each entry
; sits at the game's ROM address and jumps to a body placed from 0x34D000 on. These are
; stand-ins, not the game's code.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

SRAM_SEGMENT    equ 0x1000
PRIMARY         equ 0x3301
BACKUP          equ 0x3FB2
STRIDE          equ 0x43B
PAYLOAD         equ 1081
MARKER_AT       equ 1077

CART_BANK 0x34
    AT 0x69A4
    jmp load_slot_body
    AT 0x69E1
    jmp copy_verify_body

    AT 0xD000
; load_save_slot: AL the slot, SS:DI the destination. The primary record of the slot, and when it
; does not verify its backup, copied to SS:DI; CF = 0 when either verified. Every register but
; FLAGS kept; the flags are the last verification's.
load_slot_body:
    push ax
    push cx
    push dx
    push bx
    push bp
    push si
    push di
    push es
    push ds
    mov bx, ss
    mov es, bx
    mov bx, SRAM_SEGMENT
    mov ds, bx
    xor bx, bx                  ; BX = slot * STRIDE, in 16 bits, without the multiplier
    mov cl, al
    mov ch, 0
    jcxz .offset
.stride:
    add bx, STRIDE
    loop .stride
.offset:
    lea si, [bx + PRIMARY]
    mov cx, PAYLOAD
    call 0x69E1
    jnc .done
    lea si, [bx + BACKUP]
    mov cx, PAYLOAD
    call 0x69E1
.done:
    pop ds
    pop es
    pop di
    pop si
    pop bp
    pop bx
    pop dx
    pop cx
    pop ax
    ret

; copy_and_verify_save_block: CX bytes from DS:SI to ES:DI, byte by byte, summed into DX (AX the
; last byte). Valid when the word at DS:SI after the block equals the sum and the bytes at
; SS:DI + 1077 and + 1078 are the marker 0x1B, 0xE4; CF = 0 then, 1 otherwise, the other flags
; the last comparison's. SI is left on the sum word; CX and DI as on entry.
copy_verify_body:
    push cx
    push di
    xor dx, dx
    jcxz .copied
.copy:
    mov al, [si]
    mov ah, 0
    mov [es:di], al
    add dx, ax
    inc si
    inc di
    loop .copy
.copied:
    pop di
    pop cx
    cmp dx, [si]
    jne .invalid
    cmp byte [ss:di + MARKER_AT], 0x1B
    jne .invalid
    cmp byte [ss:di + MARKER_AT + 1], 0xE4
    jne .invalid
    clc
    ret
.invalid:
    stc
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
