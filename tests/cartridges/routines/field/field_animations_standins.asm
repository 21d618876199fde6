; Stand-ins for six of the field maps' animation handlers (bank 0x35), one of each shape, written
; from the handlers' descriptions for the differential tests in
; tests/game/routines/field/field_effects: one group (0x35984B), two banks with a half-rate group
; (0x3595DB), continuing groups (0x35A146), the story-progress handler (0x359CB2), the strip whose
; frame counter stays below 4 (0x359C4A), one palette (0x35A5D2) and two palettes (0x35A6FA).
; Each entry sits at the game's ROM address and jumps to a body placed from 0x35E000 on. These
; are stand-ins, not the game's code. The progress counters are read by the native of
; read_packed_progress (0x357E03) on both sides. Beside them: banks 0xCB, 0xCC and 0xEB-0xED in
; which every 128-byte block starts with its bank and its offset >> 7, and bank 0xCF in which
; every word holds its own offset.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

; A bank of named blocks: {bank, block low, block high}, then 125 bytes that differ by block.
%macro NAMED_BLOCKS 2                      ; the bank, its 64 KiB bank of the 4 MiB image
CART_BANK %2
%assign block 0
%rep 512
    db (%1), block & 0xFF, block >> 8
    times 125 db ((block * 5) ^ (%1)) & 0xFF
%assign block block + 1
%endrep
%endmacro

NAMED_BLOCKS 0xCB, 0x0B
NAMED_BLOCKS 0xCC, 0x0C

CART_BANK 0x0F                             ; bank 0xCF: every word its offset
%assign w 0
%rep 0x8000
    dw w * 2
%assign w w + 1
%endrep

NAMED_BLOCKS 0xEB, 0x2B
NAMED_BLOCKS 0xEC, 0x2C
NAMED_BLOCKS 0xED, 0x2D

CART_BANK 0x35
    AT 0x95DB
    jmp two_banks_body
    AT 0x984B
    jmp one_group_body
    AT 0x9C4A
    jmp four_frame_body
    AT 0x9CB2
    jmp progress_body
    AT 0xA146
    jmp continuing_body
    AT 0xA5D2
    jmp one_palette_body
    AT 0xA6FA
    jmp two_palettes_body

    AT 0xE000
; Steps 1-2: AL = the delay - 1, written back; on 0 the delay is reloaded, else out.
%macro COUNT_DOWN 3                        ; delay byte, reload, label when no step
    mov al, [ss:%1]
    dec al
    mov [ss:%1], al
    jnz %3
    mov al, %2
    mov [ss:%1], al
%endmacro

; One copy group: bank (0: the same), frame mask, rate shift, base, strips, spacing, destination
; (0: continues).
%macro GROUP 7
%if %1
    mov al, %1
    out 0xC2, al
    mov ax, 0x2000
    mov ds, ax
    push ss
    pop es
%endif
    mov ax, 0
    mov al, [ss:0xD51E]
%if %3
    shr al, %3
%endif
    and al, %2
    shl ax, 7
    add ax, %4
    mov si, ax
%if %7
    mov di, %7
%endif
    mov cx, %5
%%block:
    mov ax, si
    out 0x40, ax
    mov ax, 0x0002
    out 0x42, ax
    mov ax, di
    out 0x44, ax
    mov ax, 0x0080
    out 0x46, ax
    mov al, 0x80
    out 0x48, al
    add si, %6
    add di, 0x80
    dec cx
    jnz %%block
%endmacro

one_group_body:
    COUNT_DOWN 0xD51F, 8, .out
    inc byte [ss:0xD51E]
    GROUP 0xEB, 3, 0, 0x2E00, 9, 0x200, 0x8000
.out:
    ret

two_banks_body:
    COUNT_DOWN 0xD51F, 8, .out
    inc byte [ss:0xD51E]
    GROUP 0xEB, 3, 0, 0x0000, 3, 0x200, 0x8000
    GROUP 0xED, 1, 1, 0x0000, 1, 0x100, 0x8180
.out:
    ret

continuing_body:
    COUNT_DOWN 0xD51F, 8, .out
    inc byte [ss:0xD51E]
    GROUP 0xED, 1, 0, 0x7300, 2, 0x100, 0x8000
    GROUP 0, 3, 1, 0x7500, 21, 0x200, 0
.out:
    ret

four_frame_body:
    COUNT_DOWN 0xD51F, 6, .out
    mov ax, 0
    mov al, [ss:0xD51E]
    inc al
    cmp al, 4
    jb .kept
    mov al, 0
.kept:
    mov [ss:0xD51E], al
    GROUP 0xCC, 3, 0, 0x0000, 1, 0x200, 0x8000
.out:
    ret

progress_body:
    COUNT_DOWN 0xD51F, 8, .out
    inc byte [ss:0xD51E]
    mov ax, 0x2000
    mov ds, ax
    mov ax, ss
    mov es, ax
    mov al, [ss:0xD0DC]
    cmp al, 0x7A
    jne .plain
    mov al, 6
    call 0x5000:0x7E03                     ; read_packed_progress
    cmp al, 14
    jne .plain
    GROUP 0xEC, 15, 0, 0x4000, 4, 0x800, 0x8000
    GROUP 0xEC, 31, 0, 0x0000, 1, 0, 0
    jmp .rest
.plain:
    GROUP 0xEC, 31, 0, 0x0000, 5, 0, 0x8000
.rest:
    GROUP 0, 3, 0, 0x1000, 12, 0x200, 0
    GROUP 0, 1, 0, 0x2800, 17, 0x100, 0
.out:
    ret

; Steps 1-6 of a palette handler: the delay, both counters modulo their counts, the bank.
%macro PALETTE_STEP 3                      ; count A, count C, label when no step
    COUNT_DOWN 0xD51B, 8, %3
    mov al, [ss:0xD51A]
    inc al
    cmp al, %1
    jb %%a_kept
    mov al, 0
%%a_kept:
    mov [ss:0xD51A], al
    mov al, [ss:0xD51C]
    inc al
    cmp al, %2
    jb %%c_kept
    mov al, 0
%%c_kept:
    mov [ss:0xD51C], al
    mov al, 0xCF
    out 0xC2, al
    push word 0x2000
    pop ds
    push ss
    pop es
%endmacro

; One palette: the counter's byte, the first block palette, the working palette's address.
%macro PALETTE_COPY 3
    mov ax, 0
    mov al, [ss:%1]
    add al, %2
    shl ax, 5
    add ax, [ss:0xD538]
    mov si, ax
    mov di, %3
    mov cx, 16
    rep movsw
%endmacro

one_palette_body:
    PALETTE_STEP 6, 6, .out
    PALETTE_COPY 0xD51C, 10, 0xC460
.out:
    ret

two_palettes_body:
    PALETTE_STEP 2, 6, .out
    PALETTE_COPY 0xD51A, 4, 0xC440
    PALETTE_COPY 0xD51C, 10, 0xC460
.out:
    ret

    AT 0xFFFF
    inc ax

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
