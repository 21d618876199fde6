; Channel 2 in voice mode: the HBlank timer interrupts every line and the handler flips the
; voice byte (port 0x89) between 0x00 and 0xFF, a square wave of two lines (512 cycles), played
; at full volume on the left and half on the right (port 0x94 = 0x06). The VBlank handler reads
; the channel sums as the game would (ports 0x96-0x9B, as words).
;   0x0100 HBlank-timer interrupts   0x0102 VBlank interrupts
;   0x0104 ports 0x96/0x97 (right)   0x0106 ports 0x98/0x99 (left)   0x0108 ports 0x9A/0x9B
%include "cart.inc"
CART_BEGIN 0x10000

LINES         equ 0x0100
FRAMES        equ 0x0102
SUM_RIGHT     equ 0x0104
SUM_LEFT      equ 0x0106
SUM_BOTH      equ 0x0108
VOICE         equ 0x010A
IRQ_BASE      equ 0x20

start:
    CART_SETUP 0x0FF0
    mov di, LINES
    mov cx, 8
    rep stosw

    CART_IRQ_VECTOR IRQ_BASE, 6, vblank_irq
    CART_IRQ_VECTOR IRQ_BASE, 7, htimer_irq
    CART_HBLANK_TIMER IRQ_BASE, 1 ; HBlank timer: every line, repeating
    mov al, 0x06                ; voice: left full, right half
    out 0x94, al
    mov al, 0x00
    out 0x89, al
    mov al, 0x20                ; voice only
    out 0x90, al
    mov al, 0xFF
    out 0xB6, al
    mov al, 0xC0
    out 0xB2, al
    sti

main:
    hlt
    jmp main

htimer_irq:
    push ax
    mov al, [VOICE]
    not al
    mov [VOICE], al
    out 0x89, al
    inc word [LINES]
    mov al, 0x80
    out 0xB6, al
    pop ax
    iret

vblank_irq:
    push ax
    in ax, 0x96
    mov [SUM_RIGHT], ax
    in ax, 0x98
    mov [SUM_LEFT], ax
    in ax, 0x9A
    mov [SUM_BOTH], ax
    inc word [FRAMES]
    mov al, 0x40
    out 0xB6, al
    pop ax
    iret

CART_END start
