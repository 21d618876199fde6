; Interrupts that become enterable in the middle of a line. The HBlank timer fires on every line
; while the main loop masks interrupts over straight-line code, so the cause is pending when STI
; unmasks them; the interrupt is entered after the one instruction STI lets run. The straight-line
; code counts AX up and the handler keeps AX in a ring, so the instruction after which each
; interrupt was entered shows in RAM:
;   0x0100 HBlank-timer count   0x0102 ring position   0x0104 last store   0x0200-0x02FF the ring
%include "cart.inc"
CART_BEGIN 0x10000

IRQ_BASE equ 0x20
HTIMERS  equ 0x0100
RING_AT  equ 0x0102
STORED   equ 0x0104
RING     equ 0x0200

start:
    CART_SETUP 0x2000
    CART_IRQ_VECTOR IRQ_BASE, 7, htimer_irq
    CART_HBLANK_TIMER IRQ_BASE, 1 ; HBlank timer: every line, repeating
    mov al, 0xFF
    out 0xB6, al
    mov al, 0x80                ; the HBlank timer only
    out 0xB2, al
    xor ax, ax

main:
    ; Masked for longer than a line: the cause is pending at STI.
    cli
%rep 300
    inc ax
%endrep
    sti
%rep 40
    inc ax
%endrep
    ; Masked over a stretch a line start falls in only some rounds, then stores and arithmetic.
    cli
%rep 30
    add ax, 3
%endrep
    sti
%rep 30
    mov [STORED], ax
    add ax, 5
%endrep
    jmp main

htimer_irq:
    push bx
    mov bx, [RING_AT]
    mov [RING + bx], ax
    add bx, 2
    and bx, 0xFE
    mov [RING_AT], bx
    inc word [HTIMERS]
    push ax
    mov al, 0x80
    out 0xB6, al
    pop ax
    pop bx
    iret

CART_END start
