; A busy cartridge for the machine-core benchmark: never halts. The main loop mixes ALU work,
; RAM reads and writes, ROM reads through a bank window, string moves and a call, the way game
; code does, while the VBlank interrupt and the HBlank timer (every 8 lines) fire.
;   0x0100 main-loop passes (32-bit)   0x0104 VBlank interrupts   0x0106 HBlank-timer interrupts
%include "cart.inc"
CART_BEGIN 0x20000

PASSES        equ 0x0100
VBLANK_COUNT  equ 0x0104
HTIMER_COUNT  equ 0x0106
BUFFER        equ 0x1000
IRQ_BASE      equ 0x20

start:
    CART_SETUP 0x0FF0
    mov di, PASSES
    mov cx, 8
    rep stosw
    CART_IRQ_VECTOR IRQ_BASE, 6, vblank_irq
    CART_IRQ_VECTOR IRQ_BASE, 7, htimer_irq
    CART_HBLANK_TIMER IRQ_BASE, 8
    mov al, 0xFF
    out 0xB6, al
    mov al, 0xC0
    out 0xB2, al
    mov al, 0x00                ; segment 2 shows ROM bank 0 (the data below)
    out 0xC2, al
    sti

main:
    ; Sum and scramble 64 words of ROM data into the RAM buffer.
    mov ax, 0x2000
    mov es, ax                  ; ES is only borrowed for the ROM reads
    xor si, si
    mov di, BUFFER
    mov cx, 64
    xor dx, dx
.mix:
    mov ax, [es:si]
    add dx, ax
    xor ax, dx
    rol ax, 3
    mov bx, ax
    and bx, 0x1E
    add ax, [bx + BUFFER]
    mov [di], ax
    add si, 2
    add di, 2
    loop .mix
    xor ax, ax
    mov es, ax

    ; Copy the buffer up and compare it back.
    mov si, BUFFER
    mov di, BUFFER + 0x100
    mov cx, 64
    rep movsw
    mov si, BUFFER
    mov di, BUFFER + 0x100
    mov cx, 64
    repe cmpsw

    call checksum
    add word [PASSES], 1
    adc word [PASSES + 2], 0
    jmp main

; Byte sum of the buffer in AL, with a multiply and a shift per byte.
checksum:
    mov si, BUFFER
    mov cx, 32
    xor ax, ax
.next:
    mov bl, [si]
    add al, bl
    mov bh, al
    shr bh, 1
    inc si
    loop .next
    mov bl, 3
    mul bl
    ret

vblank_irq:
    CART_IRQ_COUNTER VBLANK_COUNT, 6

htimer_irq:
    CART_IRQ_COUNTER HTIMER_COUNT, 7

CART_BANK 0
%assign i 0
%rep 128
    dw (i * 4099 + 17) & 0xFFFF
%assign i i + 1
%endrep

CART_END start
