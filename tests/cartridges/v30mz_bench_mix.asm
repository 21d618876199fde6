; Interpreter workload for the V30MZ benchmark and the allocation test: an endless loop of
; register arithmetic, memory operands, repeated string instructions and near calls, in the
; proportions of the game's untranslated code (mostly short ALU and MOV forms).
%include "cart.inc"
CART_BEGIN 0x10000

start:
    cli
    xor ax, ax
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov sp, 0x2000
    mov word [0x20 * 4], irq        ; the allocation test raises interrupt 0x20
    mov word [0x20 * 4 + 2], cs
    mov di, 0x1234
frame:
    ; register arithmetic
    mov cx, 64
.alu:
    add ax, bx
    adc dx, ax
    xor bx, cx
    shl ax, 1
    inc si
    cmp si, di
    jnz .next
.next:
    loop .alu
    ; memory operands
    mov si, 0x0400
    mov cx, 32
.mem:
    mov ax, [si]
    add [si + 2], ax
    inc word [si + 4]
    mov bl, [si + 1]
    add si, 2
    loop .mem
    ; strings
    cld
    mov si, 0x0400
    mov di, 0x0800
    mov cx, 64
    rep movsw
    mov di, 0x0C00
    mov cx, 64
    mov ax, 0x1234
    rep stosw
    mov si, 0x0800
    mov di, 0x0C00
    mov cx, 32
    repe cmpsb
    ; calls and the stack
    call mix
    mov di, 0x1234
    jmp frame

mix:
    push ax
    push bx
    mul bx
    pop bx
    pop ax
    ret

irq:
    iret

CART_END start
