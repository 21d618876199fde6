; Repeated string instructions of every kind, long enough to run across line ends, with the
; HBlank timer interrupting every other line and VBlank once a frame. Each round, forever:
;   1. REP MOVSW 300 words from a ROM bank to RAM at 0x2000 (aligned), then REP MOVSW with a
;      code-segment override from this bank to odd RAM addresses;
;   2. STD: REP MOVSB downward over an overlapping odd range of RAM, then CLD;
;   3. REPE CMPSW of the copy against ROM, with one word changed at a place that moves each
;      round, and REPNE CMPSB of two RAM ranges;
;   4. REPNE SCASB for a byte planted at a moving place, REPE SCASW over a filled range, and
;      SCASB with a count of 0 and 1;
;   5. REP STOSW at an odd address, REP STOSB with a count that changes each round;
;   6. REP MOVSW from battery RAM to RAM and back (the battery window's 8-bit bus);
;   7. in RAM: REP MOVSB upward whose destination reaches its own opcode (NOP lands there), and
;      STD, REP STOSB downward over its own opcode (STOSB on even rounds, NOP on odd ones).
; Every result stays in RAM, where the machine's comparisons see it.
;
; RAM words: 0x0100 VBlank count, 0x0102 HBlank-timer count, 0x0104 rounds, 0x0106 flags and
; counts left by the compares and scans.
%include "cart.inc"
CART_BEGIN 0x20000

%define IRQ_BASE 0x20
%define VBLANKS 0x0100
%define HTIMERS 0x0102
%define ROUNDS 0x0104
%define RESULTS 0x0106
%define COPY 0x2000
%define RAM_CODE 0x0600
%define RAM(label) ((label) - ram_code + RAM_CODE)

start:
    CART_SETUP 0x1F00
    CART_IRQ_VECTOR IRQ_BASE, 6, vblank_irq
    CART_IRQ_VECTOR IRQ_BASE, 7, htimer_irq
    CART_HBLANK_TIMER IRQ_BASE, 2 ; HBlank timer: every other line, repeating
    mov al, 0xFF
    out 0xB6, al
    mov al, 0xC0                ; VBlank and the HBlank timer
    out 0xB2, al
    xor al, al                  ; segment 2 shows ROM bank 0, segment 1 battery bank 0
    out 0xC2, al
    out 0xC1, al
    sti

round:
    inc word [ROUNDS]
    mov bp, [ROUNDS]

    ; 1. ROM to RAM.
    push ds
    mov ax, 0x2000
    mov ds, ax
    xor si, si
    mov di, COPY
    mov cx, 300
    rep movsw
    pop ds
    mov si, rom_words
    mov di, COPY + 0x301
    mov cx, 40
    db 0xF3, 0x2E, 0xA5         ; rep cs movsw
    ; 2. Downward over itself.
    std
    mov si, COPY + 0x2FF
    mov di, COPY + 0x305
    mov cx, 0x181
    rep movsb
    cld

    ; 3. Compares: the copy against ROM, one word changed at a place that moves.
    mov bx, bp
    and bx, 0xFF
    shl bx, 1
    xor word [COPY + bx], 0x0101
    push es
    mov ax, 0x2000
    mov es, ax
    mov si, COPY
    xor di, di
    mov cx, 300
    repe cmpsw
    pop es
    pushf
    pop word [RESULTS]
    mov [RESULTS + 2], cx
    mov si, COPY + 0x301
    mov di, COPY + 0x311
    mov cx, 0x50
    repne cmpsb
    mov [RESULTS + 4], cx

    ; 4. Scans.
    mov di, COPY + 0x400
    mov cx, 0x100
    mov al, 0x5A
    rep stosb
    mov bx, bp
    and bx, 0x7F
    mov byte [COPY + 0x400 + bx], 0xA5
    mov di, COPY + 0x400
    mov cx, 0x100
    mov al, 0xA5
    repne scasb
    mov [RESULTS + 6], cx
    mov di, COPY + 0x400
    mov cx, 0x80
    mov ax, 0x5A5A
    repe scasw
    mov [RESULTS + 8], cx
    xor cx, cx
    repne scasb
    mov cx, 1
    repe scasb
    pushf
    pop word [RESULTS + 10]

    ; 5. Stores.
    mov di, COPY + 0x601
    mov cx, 0x120
    mov ax, bp
    rep stosw
    mov cx, bp
    and cx, 0x3F
    mov al, 0xC3
    rep stosb

    ; 6. Battery RAM and back.
    push ds
    push es
    mov ax, 0x1000
    mov es, ax
    mov si, COPY
    mov di, 0x0011
    mov cx, 0x90
    rep movsw
    mov ds, ax
    xor ax, ax
    mov es, ax
    mov si, 0x0010
    mov di, COPY + 0x800
    mov cx, 0x91
    rep movsw
    pop es
    pop ds

    ; 7. Into its own code, from RAM.
    mov si, ram_code
    mov di, RAM_CODE
    mov cx, ram_code_end - ram_code
    db 0xF3, 0x2E, 0xA4         ; rep cs movsb
    call 0x0000:RAM_CODE
    jmp round

vblank_irq:
    CART_IRQ_COUNTER VBLANKS, 6
htimer_irq:
    CART_IRQ_COUNTER HTIMERS, 7

rom_words:
%assign i 0
%rep 40
    dw (i * 7919 + 3) & 0xFFFF
%assign i i + 1
%endrep

; Run at 0000:RAM_CODE, copied afresh each round.
ram_code:
    ; Upward from 6 bytes below the opcode: the prefix, then the opcode become NOP (copied from
    ; the NOPs below), and the rest of the count runs as NOPs in sequence.
    mov si, RAM(.nops)
    mov di, RAM(.up) - 7
    mov cx, 12
    rep movsb
.up:
    ; Downward onto the instruction from 2 bytes past it: STOSB lands on STOSB and the stores
    ; go on over the code before it, or, on odd rounds, NOP lands there and the rest of the
    ; count is left as the NOPs run in sequence.
    std
    mov di, RAM(.down) + 1
    mov cx, 10
    mov al, 0xAA
    test bp, 1
    jz .store
    mov al, 0x90
.store:
    rep stosb
.down:
    nop                         ; STOSB on even rounds, into the code already run
    nop
    cld
    retf
.nops:
    times 12 db 0x90
ram_code_end:

CART_BANK 0
%assign i 0
%rep 300
    dw (i * 4099 + 17) & 0xFFFF
%assign i i + 1
%endrep

CART_END start
