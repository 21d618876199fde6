; Stand-ins for the comparisons of the cartridge's start (tests/game/routines/story): the reset
; vector, the cold start with its colour test, written from their descriptions at their ROM
; addresses in bank 0x3F, which runs at CS = 0xFC00 from the vector and at CS = 0xF000 when a
; test calls it. These are stand-ins, not the game's code. Where the start leaves the processor
; (0x4000:0x0EE0, the monochrome path at 0x3FC7B7) a halt waits: the comparisons stop on
; arrival there.
%include "cart.inc"

CART_BANK 0x34
    times 0x0EE0 - ($ - $$) db 0xFF
entered_main:                   ; 0x340EE0: where a colour handheld goes on
    hlt
    jmp entered_main

CART_BEGIN 0x400000
    times 0xC000 - ($ - $$) db 0xFF
reset:                          ; 0x3FC000
    cli
    mov ax, 0
    mov ss, ax
    mov ds, ax
    mov es, ax
    mov cx, ax
    mov dx, ax
    mov bx, ax
    mov sp, 0x2000
    mov bp, ax
    out 0xB2, al
    out 0x00, al
    out 0x01, al
    out 0x04, al
    out 0x05, al
    out 0x06, al
    mov al, 0x32
    out 0x07, al
    mov al, 0
    out 0x10, al
    out 0x11, al
    out 0x12, al
    out 0x13, al
%assign port 0x08
%rep 8
    out port, al
%assign port port + 1
%endrep
    mov al, 0xCF                ; the LCD shade pool
    out 0x1C, al
    mov al, 0x8A
    out 0x1D, al
    mov al, 0x46
    out 0x1E, al
    mov al, 0x02
    out 0x1F, al
    mov al, 0
%assign port 0x20
%rep 32
    out port, al
%assign port port + 1
%endrep
    out 0x90, al                ; sound off, ports 0x89-0x8B written twice each
    out 0x91, al
    out 0x88, al
    out 0x89, al
    out 0x89, al
    out 0x8A, al
    out 0x8A, al
    out 0x8B, al
    out 0x8B, al
    out 0x8C, al
%assign port 0x80
%rep 8
    out port, al
%assign port port + 1
%endrep
    mov ax, 0
    pusha
    push ds
    push es
    push ss
    times 0xC0D9 - ($ - $$) nop
    call boot_color_check       ; returns to 0xC0DC on a colour handheld
    pop ss
    pop es
    pop ds
    popa
    mov al, 0
    out 0xC1, al
    jmp 0x4000:0x0EE0

    times 0xC7B0 - ($ - $$) db 0xFF
boot_color_check:               ; 0x3FC7B0
    in al, 0xA0
    test al, 2
    jz monochrome
    ret
monochrome:                     ; 0x3FC7B7: the cartridge's monochrome path
    hlt
    jmp monochrome

; The footer by hand: the reset vector jumps to 0xFC00:0x0000, not into segment 0xF000.
    times 0xFFF0 - ($ - $$) db 0xFF
reset_vector:                   ; 0x3FFFF0
    jmp 0xFC00:0x0000
    db 0x00, CART_PUBLISHER, 1, CART_GAME, 0x00, 0x00, 0x00, 0x04, 0x00
    dw 0x0000
