; The four sound channels programmed through the ports: channel 1 a square wave on the left
; only (a step every 200 cycles, a wave every 6,400), channel 2 a triangle, channel 3 a
; triangle swept up by one every 8,192 cycles and channel 4 noise (tap 14, a step every 16
; cycles), all three on the right only. The main loop halts; the VBlank handler logs the noise
; register as the CPU reads it from ports 0x92/0x93.
;   0x0100 port 0x81 read back after writing 0xFF     0x0102 VBlank interrupts
;   0x0200 noise register at VBlank n, in a ring of 64 words at 0x0200 + (n mod 64) × 2
%include "cart.inc"
CART_BEGIN 0x10000

NARROWED      equ 0x0100
FRAMES        equ 0x0102
NOISE_LOG     equ 0x0200
WAVES         equ 0x1000        ; port 0x8F = 0x40
IRQ_BASE      equ 0x20

start:
    CART_SETUP 0x0FF0
    mov di, NARROWED
    mov cx, 0x100
    rep stosw

    ; The wave tables, from ROM.
    push cs
    pop ds
    mov si, waves
    mov di, WAVES
    mov cx, 64
    rep movsb
    xor ax, ax
    mov ds, ax

    ; The high frequency ports keep three bits.
    mov al, 0xFF
    out 0x81, al
    in al, 0x81
    mov [NARROWED], al

    mov al, WAVES / 64
    out 0x8F, al
    mov ax, 2048 - 200
    out 0x80, ax
    mov ax, 2048 - 96
    out 0x82, ax
    mov ax, 0x400
    out 0x84, ax
    mov ax, 2048 - 16
    out 0x86, ax
    mov ax, 0x0FF0              ; channel 1 left 15, channel 2 right 15
    out 0x88, ax
    mov ax, 0x070F              ; channel 3 right 15, channel 4 right 7
    out 0x8A, ax
    mov al, 1                   ; sweep: +1 every 8,192 cycles
    out 0x8C, al
    mov al, 0
    out 0x8D, al
    mov al, 0x18                ; noise: clear, run, tap 14
    out 0x8E, al

    CART_IRQ_VECTOR IRQ_BASE, 6, vblank_irq
    mov al, IRQ_BASE
    out 0xB0, al
    mov al, 0xFF
    out 0xB6, al
    mov al, 0x40
    out 0xB2, al
    mov al, 0xCF                ; all four channels, sweep, noise
    out 0x90, al
    sti

main:
    hlt
    jmp main

vblank_irq:
    push ax
    push bx
    in ax, 0x92
    mov bx, [FRAMES]
    and bx, 63
    shl bx, 1
    mov [bx + NOISE_LOG], ax
    inc word [FRAMES]
    mov al, 0x40
    out 0xB6, al
    pop bx
    pop ax
    iret

waves:
    times 8 db 0x00             ; channel 1: 16 samples of 0, 16 of 15
    times 8 db 0xFF
    db 0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE   ; channel 2: 0 up to 15,
    db 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01   ; 15 down to 0
    db 0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE   ; channel 3: the same
    db 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01
    times 16 db 0x5A            ; channel 4: ignored in noise mode

CART_END start
