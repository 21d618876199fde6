; Code that rewrites itself in RAM while it runs, with the VBlank and HBlank-timer interrupts
; landing anywhere in it. Copied to 0000:0400 and run there, forever, each round:
;   1. stores into the immediate of the very next instruction, which must load the new value;
;   2. toggles the next instruction's opcode between INC DX and DEC DX;
;   3. stores into the immediate at the target of a taken jump;
;   4. REP STOSB fills the 16 bytes right after itself with NOP or INC BX (alternating rounds),
;      and those bytes then run.
; Every check that sees an old instruction run counts a fault in the word at 0x0110.
;
; RAM words: 0x0100 VBlank count, 0x0102 HBlank-timer count, 0x0104 rounds, 0x0106 the round's
; byte, 0x0110 faults.
%include "cart.inc"
CART_BEGIN 0x10000

%define IRQ_BASE 0x20
%define RAM_BASE 0x0400
%define RAM(label) ((label) - ram_code + RAM_BASE)
%define VBLANKS 0x0100
%define HTIMERS 0x0102
%define ROUNDS 0x0104
%define ROUND_BYTE 0x0106
%define FAULTS 0x0110

start:
    CART_SETUP 0x2000
    CART_IRQ_VECTOR IRQ_BASE, 6, vblank_irq
    CART_IRQ_VECTOR IRQ_BASE, 7, htimer_irq
    ; The code block from this bank into RAM.
    push ds
    mov ax, cs
    mov ds, ax
    mov si, ram_code
    mov di, RAM_BASE
    mov cx, ram_code_end - ram_code
    rep movsb
    pop ds
    CART_HBLANK_TIMER IRQ_BASE, 7 ; HBlank timer: every 7 lines, repeating
    mov al, 0xFF
    out 0xB6, al
    mov al, 0xC0                ; VBlank and the HBlank timer
    out 0xB2, al
    sti
    jmp 0x0000:RAM_BASE

vblank_irq:
    CART_IRQ_COUNTER VBLANKS, 6
htimer_irq:
    CART_IRQ_COUNTER HTIMERS, 7

ram_code:
    inc word [ROUNDS]
    inc byte [ROUND_BYTE]
    mov al, [ROUND_BYTE]
    ; 1. The next instruction's immediate.
    mov [RAM(.next + 1)], al
.next:
    mov ah, 0x00
    cmp ah, al
    je .next_ok
    inc word [FAULTS]
.next_ok:
    ; 2. The next instruction's opcode: 0x42 INC DX, 0x4A DEC DX.
    xor dx, dx
    xor byte [RAM(.toggled)], 0x08
.toggled:
    inc dx
    mov bx, 1
    test byte [RAM(.toggled)], 0x08
    jz .toggled_check
    neg bx
.toggled_check:
    cmp dx, bx
    je .toggled_ok
    inc word [FAULTS]
.toggled_ok:
    ; 3. The immediate at a taken jump's target.
    not al
    mov [RAM(.target + 1)], al
    jmp short .target
    inc word [FAULTS]           ; never runs
.target:
    mov cl, 0x00
    cmp cl, al
    je .target_ok
    inc word [FAULTS]
.target_ok:
    ; 4. A string store over the code after it: INC BX (0x43) on odd rounds, NOP (0x90) on even.
    xor bx, bx
    mov al, 0x90
    test byte [ROUND_BYTE], 1
    jz .fill
    mov al, 0x43
.fill:
    mov di, RAM(.filled)
    mov cx, 16
    rep stosb
.filled:
    times 16 db 0x90
    and al, 1                   ; 16 INC BX on odd rounds, none on even
    mov ah, 16
    mul ah
    cmp bx, ax
    je .filled_ok
    inc word [FAULTS]
.filled_ok:
    jmp ram_code                ; relative: stays in RAM
ram_code_end:

CART_END start
