; Interrupt, timer and DMA soak of the machine core. Draws nothing. Once per frame the main loop
; copies 256 bytes of a ROM table into RAM by general DMA and checks the copy and the DMA ports,
; then halts until the next interrupt. Handlers for the key, line-compare (line 80), VBlank,
; VBlank-timer (every 3 frames) and HBlank-timer (every 40 lines) causes count in RAM:
;   0x0100 frames of main-loop work     0x0102 VBlank interrupts
;   0x0104 line-compare interrupts      0x0106 HBlank-timer interrupts
;   0x0108 VBlank-timer interrupts      0x010A DMA errors (copy or ports wrong)
;   0x010C DMA transfers                0x010E key interrupts
;   0x0110 line-compare interrupts taken on a line other than 80
%include "cart.inc"
CART_BEGIN 0x10000

MAIN_FRAMES   equ 0x0100
VBLANK_COUNT  equ 0x0102
LINE_COUNT    equ 0x0104
HTIMER_COUNT  equ 0x0106
VTIMER_COUNT  equ 0x0108
DMA_ERRORS    equ 0x010A
DMA_COUNT     equ 0x010C
KEY_COUNT     equ 0x010E
LINE_WRONG    equ 0x0110
LAST_VBLANK   equ 0x0112

IRQ_BASE      equ 0x20
DMA_DEST      equ 0x3000
DMA_BYTES     equ 256
COMPARE_LINE  equ 80

start:
    CART_SETUP 0x0FF0
    mov di, MAIN_FRAMES
    mov cx, 0x10
    rep stosw

    CART_IRQ_VECTOR IRQ_BASE, 1, key_irq
    CART_IRQ_VECTOR IRQ_BASE, 4, line_irq
    CART_IRQ_VECTOR IRQ_BASE, 5, vtimer_irq
    CART_IRQ_VECTOR IRQ_BASE, 6, vblank_irq
    CART_IRQ_VECTOR IRQ_BASE, 7, htimer_irq
    mov al, IRQ_BASE
    out 0xB0, al
    mov al, COMPARE_LINE
    out 0x03, al
    mov ax, 40                  ; HBlank timer: every 40 lines
    out 0xA4, ax
    mov ax, 3                   ; VBlank timer: every 3 frames
    out 0xA6, ax
    mov al, 0x0F                ; both timers on, both repeating
    out 0xA2, al
    mov al, 0xFF
    out 0xB6, al
    mov al, 0xF2                ; causes 1, 4, 5, 6, 7
    out 0xB2, al
    sti

main:
    ; Clear the destination so that a transfer that copies nothing is caught.
    mov di, DMA_DEST
    mov cx, DMA_BYTES / 2
    xor ax, ax
    rep stosw

    ; Source: the table in this bank (segment 0xF000 = linear 0xF0000) at an offset that moves
    ; from frame to frame.
    mov bx, [MAIN_FRAMES]
    and bx, 7
    shl bx, 5
    add bx, table
    mov ax, bx
    out 0x40, al
    mov al, ah
    out 0x41, al
    mov al, 0x0F
    out 0x42, al
    mov ax, DMA_DEST
    out 0x44, ax
    mov ax, DMA_BYTES
    out 0x46, ax
    mov al, 0x80
    out 0x48, al
    inc word [DMA_COUNT]

    ; The ports must show the transfer finished: start bit clear, length 0, source advanced.
    in al, 0x48
    test al, 0x80
    jnz .bad
    in ax, 0x46
    test ax, ax
    jnz .bad
    in ax, 0x40
    mov dx, bx
    add dx, DMA_BYTES
    cmp ax, dx
    jne .bad
    in ax, 0x44
    cmp ax, DMA_DEST + DMA_BYTES
    jne .bad

    mov si, bx
    mov di, DMA_DEST
    mov cx, DMA_BYTES / 2
    cs repe cmpsw
    je .good
.bad:
    inc word [DMA_ERRORS]
.good:
    inc word [MAIN_FRAMES]

.wait:
    hlt
    mov ax, [VBLANK_COUNT]
    cmp ax, [LAST_VBLANK]
    je .wait
    mov [LAST_VBLANK], ax
    jmp main

; Each handler counts, acknowledges its cause and returns. DS is 0 throughout.
key_irq:
    CART_IRQ_COUNTER KEY_COUNT, 1

line_irq:
    push ax
    inc word [LINE_COUNT]
    in al, 0x02
    cmp al, COMPARE_LINE
    je .on_line
    inc word [LINE_WRONG]
.on_line:
    mov al, 0x10
    out 0xB6, al
    pop ax
    iret

vtimer_irq:
    CART_IRQ_COUNTER VTIMER_COUNT, 5

vblank_irq:
    CART_IRQ_COUNTER VBLANK_COUNT, 6

htimer_irq:
    CART_IRQ_COUNTER HTIMER_COUNT, 7

align 2
table:
%assign i 0
%rep DMA_BYTES + 8 * 32
    db (i * 37 + 11) & 0xFF
%assign i i + 1
%endrep

CART_END start
