; The smallest cartridge: sets up a stack, counts in RAM word 0x0100 forever.
%include "cart.inc"
CART_BEGIN 0x10000

start:
    cli
    xor ax, ax
    mov ds, ax
    mov ss, ax
    mov sp, 0x2000
.loop:
    inc word [0x0100]
    jmp .loop

CART_END start
