; Stand-ins for the field maps' animation handlers (bank 0x35), written from the handlers'
; descriptions for the differential tests in tests/game/routines/field/field_effects: all 26 tile
; handlers (a delay counter, the frame counter n and groups of general DMA copies from banks 0xCB,
; 0xCC and 0xEB-0xED) and the eight palette handlers but animate_map_palette_cycle (a delay, the
; counters A and C, and one or two palette copies from bank 0xCF). The first bodies are one of
; each shape: one group (0x35984B), two banks with a half-rate group (0x3595DB), continuing groups
; (0x35A146), the story-progress handler (0x359CB2), the strip whose frame counter stays below 4
; (0x359C4A), one palette (0x35A5D2) and two palettes (0x35A6FA); the others follow, each built
; by the same macros from its own period, counts and groups.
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
    AT 0x9679
    jmp half_rate_two_frame_body
    AT 0x96D8
    jmp nine_strip_two_frame_body
    AT 0x9776
    jmp mixed_eight_frame_body
    AT 0x984B
    jmp one_group_body
    AT 0x98A8
    jmp three_strip_eight_frame_body
    AT 0x9905
    jmp two_strip_eight_frame_body
    AT 0x9962
    jmp four_strip_eight_frame_body
    AT 0x99BF
    jmp alternate_two_strip_body
    AT 0x9A1C
    jmp five_strip_eight_frame_body
    AT 0x9A79
    jmp three_strip_sixteen_frame_body
    AT 0x9AD6
    jmp six_strip_two_frame_body
    AT 0x9B33
    jmp fast_sixteen_frame_body
    AT 0x9B90
    jmp fast_two_strip_four_frame_body
    AT 0x9BED
    jmp alternate_fast_four_frame_body
    AT 0x9C4A
    jmp four_frame_body
    AT 0x9CB2
    jmp progress_body
    AT 0x9DFC
    jmp mixed_sixteen_frame_body
    AT 0x9E93
    jmp fast_single_four_frame_body
    AT 0x9EF0
    jmp single_thirty_two_frame_body
    AT 0x9F4D
    jmp four_rate_body
    AT 0xA052
    jmp six_tick_mixed_body
    AT 0xA0E9
    jmp slow_six_strip_body
    AT 0xA146
    jmp continuing_body
    AT 0xA1DF
    jmp mixed_four_and_two_frame_body
    AT 0xA276
    jmp alternate_four_strip_body
    AT 0xA4AA
    jmp dual_two_frame_body
    AT 0xA51E
    jmp palette_one_six_body
    AT 0xA578
    jmp palette_three_twelve_body
    AT 0xA5D2
    jmp one_palette_body
    AT 0xA62C
    jmp palette_two_six_body
    AT 0xA6FA
    jmp two_palettes_body
    AT 0xA76E
    jmp palette_three_four_body
    AT 0xA7C8
    jmp palette_three_two_body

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


; The other tile handlers, each with its own period and groups.
half_rate_two_frame_body:                  ; 0x359679
    COUNT_DOWN 0xD51F, 10, .out
    inc byte [ss:0xD51E]
    GROUP 0xED, 1, 1, 0x0100, 2, 0x100, 0x8000
.out:
    ret

nine_strip_two_frame_body:                 ; 0x3596D8
    COUNT_DOWN 0xD51F, 8, .out
    inc byte [ss:0xD51E]
    GROUP 0xEC, 1, 0, 0xF580, 9, 0x100, 0x8000
    GROUP 0xED, 1, 1, 0x0300, 3, 0x100, 0x8480
.out:
    ret

mixed_eight_frame_body:                    ; 0x359776
    COUNT_DOWN 0xD51F, 8, .out
    inc byte [ss:0xD51E]
    GROUP 0xEB, 7, 0, 0x0600, 5, 0x400, 0x8000
    GROUP 0, 1, 0, 0x1A00, 6, 0x100, 0
    GROUP 0xED, 1, 1, 0x0600, 1, 0x100, 0x8580
.out:
    ret

three_strip_eight_frame_body:              ; 0x3598A8
    COUNT_DOWN 0xD51F, 8, .out
    inc byte [ss:0xD51E]
    GROUP 0xEB, 7, 0, 0x4000, 3, 0x400, 0x8000
.out:
    ret

two_strip_eight_frame_body:                ; 0x359905
    COUNT_DOWN 0xD51F, 8, .out
    inc byte [ss:0xD51E]
    GROUP 0xEB, 7, 0, 0x5800, 2, 0x400, 0x8000
.out:
    ret

four_strip_eight_frame_body:               ; 0x359962
    COUNT_DOWN 0xD51F, 8, .out
    inc byte [ss:0xD51E]
    GROUP 0xEB, 7, 0, 0x6800, 4, 0x400, 0x8000
.out:
    ret

alternate_two_strip_body:                  ; 0x3599BF
    COUNT_DOWN 0xD51F, 8, .out
    inc byte [ss:0xD51E]
    GROUP 0xEB, 7, 0, 0x8800, 2, 0x400, 0x8000
.out:
    ret

five_strip_eight_frame_body:               ; 0x359A1C
    COUNT_DOWN 0xD51F, 8, .out
    inc byte [ss:0xD51E]
    GROUP 0xCB, 7, 0, 0x0000, 5, 0x400, 0x8000
.out:
    ret

three_strip_sixteen_frame_body:            ; 0x359A79
    COUNT_DOWN 0xD51F, 6, .out
    inc byte [ss:0xD51E]
    GROUP 0xCB, 15, 0, 0x2800, 3, 0x800, 0x8000
.out:
    ret

six_strip_two_frame_body:                  ; 0x359AD6
    COUNT_DOWN 0xD51F, 8, .out
    inc byte [ss:0xD51E]
    GROUP 0xED, 1, 0, 0x6D00, 6, 0x100, 0x8000
.out:
    ret

fast_sixteen_frame_body:                   ; 0x359B33
    COUNT_DOWN 0xD51F, 4, .out
    inc byte [ss:0xD51E]
    GROUP 0xED, 15, 0, 0x1500, 3, 0x800, 0x8000
.out:
    ret

fast_two_strip_four_frame_body:            ; 0x359B90
    COUNT_DOWN 0xD51F, 4, .out
    inc byte [ss:0xD51E]
    GROUP 0xEC, 3, 0, 0xF180, 2, 0x200, 0x8000
.out:
    ret

alternate_fast_four_frame_body:            ; 0x359BED
    COUNT_DOWN 0xD51F, 4, .out
    inc byte [ss:0xD51E]
    GROUP 0xCB, 3, 0, 0x4000, 2, 0x200, 0x8000
.out:
    ret

mixed_sixteen_frame_body:                  ; 0x359DFC
    COUNT_DOWN 0xD51F, 4, .out
    inc byte [ss:0xD51E]
    GROUP 0xED, 15, 0, 0x2D00, 3, 0x800, 0x8000
    GROUP 0, 7, 0, 0x4500, 7, 0x400, 0
.out:
    ret

fast_single_four_frame_body:               ; 0x359E93
    COUNT_DOWN 0xD51F, 4, .out
    inc byte [ss:0xD51E]
    GROUP 0xEC, 3, 0, 0xEF80, 1, 0x200, 0x8000
.out:
    ret

single_thirty_two_frame_body:              ; 0x359EF0
    COUNT_DOWN 0xD51F, 6, .out
    inc byte [ss:0xD51E]
    GROUP 0xEB, 31, 0, 0x9800, 1, 0x1000, 0x8000
.out:
    ret

four_rate_body:                            ; 0x359F4D
    COUNT_DOWN 0xD51F, 8, .out
    inc byte [ss:0xD51E]
    GROUP 0xEC, 15, 0, 0x6800, 1, 0x800, 0x8000
    GROUP 0, 3, 0, 0x7000, 7, 0x200, 0
    GROUP 0, 15, 0, 0x7E00, 4, 0x800, 0
    GROUP 0, 7, 0, 0x9E00, 2, 0x400, 0
.out:
    ret

six_tick_mixed_body:                       ; 0x35A052
    COUNT_DOWN 0xD51F, 6, .out
    inc byte [ss:0xD51E]
    GROUP 0xEC, 15, 0, 0xA800, 4, 0x800, 0x8000
    GROUP 0, 1, 0, 0xC800, 2, 0x100, 0
.out:
    ret

slow_six_strip_body:                       ; 0x35A0E9
    COUNT_DOWN 0xD51F, 12, .out
    inc byte [ss:0xD51E]
    GROUP 0xED, 1, 0, 0xB300, 6, 0x100, 0x8000
.out:
    ret

mixed_four_and_two_frame_body:             ; 0x35A1DF
    COUNT_DOWN 0xD51F, 6, .out
    inc byte [ss:0xD51E]
    GROUP 0xEC, 3, 0, 0xCA00, 1, 0x200, 0x8000
    GROUP 0, 1, 0, 0xCC00, 4, 0x100, 0
.out:
    ret

alternate_four_strip_body:                 ; 0x35A276
    COUNT_DOWN 0xD51F, 8, .out
    inc byte [ss:0xD51E]
    GROUP 0xEC, 7, 0, 0xD000, 4, 0x400, 0x8000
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

; The other palette handlers: counts A and C, then their copies.
dual_two_frame_body:                       ; 0x35A4AA
    PALETTE_STEP 2, 2, .out
    PALETTE_COPY 0xD51A, 4, 0xC420
    PALETTE_COPY 0xD51C, 6, 0xC460
.out:
    ret

palette_one_six_body:                      ; 0x35A51E
    PALETTE_STEP 6, 6, .out
    PALETTE_COPY 0xD51A, 4, 0xC420
.out:
    ret

palette_three_twelve_body:                 ; 0x35A578
    PALETTE_STEP 12, 12, .out
    PALETTE_COPY 0xD51A, 4, 0xC460
.out:
    ret

palette_two_six_body:                      ; 0x35A62C
    PALETTE_STEP 6, 6, .out
    PALETTE_COPY 0xD51A, 4, 0xC440
.out:
    ret

palette_three_four_body:                   ; 0x35A76E
    PALETTE_STEP 4, 4, .out
    PALETTE_COPY 0xD51C, 4, 0xC460
.out:
    ret

palette_three_two_body:                    ; 0x35A7C8
    PALETTE_STEP 2, 2, .out
    PALETTE_COPY 0xD51A, 4, 0xC460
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
