; Stand-ins for the system library of bank 0x34, written from the routines' descriptions, for
; the library's differential tests (tests/game/routines/library). Each entry sits at the game's
; ROM address and jumps to a body placed further on in the bank. These are stand-ins, not the
; game's code: a case run against them checks a translation against the description it was
; written from. Around them: an identity random table (entry i holds i, so a draw shows its
; index), a VBlank handler, a main routine that records the restart, and a sound driver request
; entry that logs the ids it is sent.
%include "cart.inc"

HELD_KEYS      equ 0xC800
PREVIOUS_KEYS  equ 0xC802
NEW_KEYS       equ 0xC804
PRESSED_KEYS   equ 0xC806
REPEAT_COUNT   equ 0xC808
RANDOM_COUNTER equ 0xC80A
VBLANK_COUNTER equ 0xC80C
VBLANK_FLAG    equ 0xC80E
MUSIC_REQUEST  equ 0xC820
EFFECT_REQUEST equ 0xC821
CURRENT_MUSIC  equ 0xC822
SOUND_COUNT    equ 0x0300   ; ids the sound entry was sent: count, then the ids
SOUND_LOG      equ 0x0301
RESTARTED      equ 0x0310   ; set by the main routine

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x34
    AT 0x0000
wait_frames:                    ; 0x340000: LOOP over far calls of wait_vblank
    call 0x4000:0x0009
    loop wait_frames
    retf
    AT 0x0009
    jmp wait_vblank_body
    AT 0x0051
    jmp wait_visible_scanline_body
    AT 0x005C
    jmp read_keypad_body
    AT 0x01BD
    jmp random_byte_body
    AT 0x01D7
    jmp random_range_body
    AT 0x028E
    jmp copy_tiles_body
    AT 0x02A3
    jmp clear_tiles_body
    AT 0x02BC
    jmp fill_screen_rect_body
    AT 0x032D
    jmp draw_tilemap_body
    AT 0x0369
    jmp draw_tilemap_offset_body
    AT 0x047F
    push es                     ; draw_window_alt: segment 0, the second frame
    push si
    push word 0
    pop es
    mov si, second_frame
    jmp window_body
    AT 0x0503
    push es                     ; draw_window: segment SS, the plain frame
    push si
    push ss
    pop es
    mov si, plain_frame
    jmp window_body
    AT 0x0582
    jmp copy_palettes_body
    AT 0x059F
    jmp fill_palette_body
    AT 0x05C5
    jmp brighten_body
    AT 0x0607
    jmp darken_body
    AT 0x063D
    jmp up_toward_body
    AT 0x06EF
    jmp toward_body
    AT 0x075B
    jmp dma_sprite_table_body
    AT 0x078A
    jmp dma_palettes_body
    AT 0x0839
    jmp set_sprite_body

    AT 0x0BD7
random_table:                   ; identity: entry i holds i
%assign i 0
%rep 256
    db i
%assign i i + 1
%endrep

    AT 0x0EE0
main:                           ; 0x340EE0: records the restart, takes back the DX and BX the
    mov byte [ss:RESTARTED], 1  ; keypad routine left pushed and returns to the keypad's caller
    pop dx
    pop bx
    retf

    AT 0x0F00
irq_vblank:                     ; 0x340F00: the VBlank handler's counting; acknowledges
    push ax
    inc word [ss:VBLANK_COUNTER]
    inc byte [ss:VBLANK_FLAG]
    mov al, 0x40
    out 0xB6, al
    pop ax
    iret

    AT 0x1000
wait_vblank_body:
    push ax
    push cx
    push dx
    push bx
    push bp
    push si
    push di
    push es
    push ds
    mov byte [ss:VBLANK_FLAG], 0
    mov al, [ss:MUSIC_REQUEST]
    cmp al, [ss:CURRENT_MUSIC]
    je .effect
    mov [ss:CURRENT_MUSIC], al
    xor ah, ah
    call 0xD000:0xD36F
.effect:
    mov al, [ss:EFFECT_REQUEST]
    or al, al
    jz .wait
    xor ah, ah
    call 0xD000:0xD36F
    mov byte [ss:EFFECT_REQUEST], 0
.wait:
    test byte [ss:VBLANK_FLAG], 0xFF
    jnz .done
    hlt
    jmp .wait
.done:
    pop ds
    pop es
    pop di
    pop si
    pop bp
    pop bx
    pop dx
    pop cx
    pop ax
    retf

wait_visible_scanline_body:
    push ax
.line:
    in al, 0x02
    cmp al, 0x8D
    jb .done
    jmp .line
.done:
    pop ax
    retf

read_keypad_body:
    push bx
    push dx
    push ax
    mov dx, [ss:HELD_KEYS]
    mov [ss:PREVIOUS_KEYS], dx
    mov al, 0x10
    out 0xB5, al
    out 0xB5, al
    in al, 0xB5
    and al, 0x0F
    mov bh, al                  ; Y1-Y4
    mov al, 0x20
    out 0xB5, al
    in al, 0xB5
    and al, 0x0F
    shl al, 4
    mov bl, al                  ; X1-X4
    mov al, 0x40
    out 0xB5, al
    in al, 0xB5
    mov ah, al                  ; the raw button group
    and al, 0x0F
    or bl, al                   ; BX = held keys
    mov [ss:HELD_KEYS], bx
    not dx
    and dx, bx                  ; DX = new keys
    mov [ss:NEW_KEYS], dx
    cmp bx, [ss:PREVIOUS_KEYS]
    jne .changed
    dec word [ss:REPEAT_COUNT]
    jz .repeat
    mov word [ss:PRESSED_KEYS], 0
    jmp .restart
.repeat:
    mov word [ss:REPEAT_COUNT], 7
    mov [ss:PRESSED_KEYS], bx
    jmp .restart
.changed:
    mov [ss:PRESSED_KEYS], dx
    mov word [ss:REPEAT_COUNT], 40
.restart:
    and ah, 0x0E
    cmp ah, 0x0E
    jne .return
    pop ax
    jmp 0x4000:main
.return:
    pop ax
    mov ax, bx
    pop dx
    pop bx
    retf

; BX = (counter + 1 + VBlank counter) & 0xFF, the counter stored; AL = the table byte there.
draw_random:
    inc word [ss:RANDOM_COUNTER]
    mov bx, [ss:RANDOM_COUNTER]
    add bx, [ss:VBLANK_COUNTER]
    and bx, 0x00FF
    mov al, [cs:bx + random_table]
    ret

random_byte_body:
    pushf
    push bx
    call draw_random
    xor ah, ah
    pop bx
    popf
    retf

random_range_body:
    pushf
    push bx
    push cx
    push dx
    mov cx, ax
    sub ch, cl                  ; span
    call draw_random
    mul ch
    mov dx, ax
    shr dx, 7
    and dl, 1
    mov al, ah
    add al, cl
    add al, dl
    xor ah, ah
    pop dx
    pop cx
    pop bx
    popf
    retf

; DI = the cell of map AX at BX (column BL, row BH); other registers kept, FLAGS changed.
cell_di:
    push ax
    push bx
    mov di, ax
    shl di, 11
    mov al, bh
    and al, 3
    shl al, 6
    shl bl, 1
    add al, bl
    shr bh, 2
    mov ah, bh
    add di, ax
    add di, 0x1000
    pop bx
    pop ax
    ret

copy_tiles_body:
    cld
    push es
    push di
    push word 0
    pop es
    mov di, ax
    shl di, 5
    add di, 0x4000
    shl cx, 4
    rep movsw
    pop di
    pop es
    mov ax, 0x0400
    xor cx, cx
    retf

clear_tiles_body:
    cld
    push ax
    push cx
    push di
    push es
    xor ax, ax
    mov es, ax
    mov di, 0x4000
    mov cx, 0x4000
    rep stosw
    pop es
    pop di
    pop cx
    pop ax
    retf

fill_screen_rect_body:
    push es
    push di
    push si
    call cell_di
    shl bl, 1
    push word 0
    pop es
    mov al, 64
    sub al, cl
    sub al, cl
    and al, 0xFE
    xor ah, ah
    mov si, ax                  ; the gap after a row
.row:
    push cx
    xor ch, ch
    jcxz .next
.cell:
    mov [es:di], dx
    add di, 2
    loop .cell
.next:
    pop cx
    add di, si
    sub ch, 1
    jnz .row
    mov ax, si
    pop si
    pop di
    pop es
    retf

draw_tilemap_body:
    pushf
    pusha
    push es
    test cl, cl
    jz .done
    call cell_di
    push ss
    pop es
    xor ah, ah
    mov al, cl
    shl ax, 1
    mov dx, 64
    sub dx, ax
    and dx, 0x01FE              ; the gap after a row
    mov bh, cl
    mov bl, ch
.row:
    xor ch, ch
    mov cl, bh
    rep movsw
    add di, dx
    dec bl
    jnz .row
.done:
    pop es
    popa
    popf
    retf

draw_tilemap_offset_body:
    pushf
    pusha
    push es
    call cell_di
    push ss
    pop es
    mov bh, cl
    mov bl, ch
.row:
    push di
    mov cl, bh
.cell:
    mov ax, [si]
    add ax, dx
    mov [es:di], ax
    add si, 2
    add di, 2
    dec cl
    jnz .cell
    pop di
    add di, 64
    dec bl
    jnz .row
    pop es
    popa
    popf
    retf

plain_frame:
    dw 0x1FD5, 0x1FD6, 0x1FD7, 0x1FD8, 0x1FD9, 0x1FDA, 0x1FDB, 0x1FDC, 0x1FDD
second_frame:
    dw 0x1FE6, 0x1FE7, 0x1FE8, 0x1FE9, 0x1FD9, 0x1FEA, 0x1FEB, 0x1FEC, 0x1FED

; One window row at ES:DI from the three cells at CS:SI, DL middle cells; DI to the next row.
window_row:
    push di
    mov ax, [cs:si]
    stosw
    mov ax, [cs:si + 2]
    xor cx, cx
    mov cl, dl
    rep stosw
    mov ax, [cs:si + 4]
    stosw
    pop di
    add di, 64
    ret

; ES = the segment, CS:SI = the frame set; ES and SI pushed by the entry.
window_body:
    cld
    push di
    push dx
    call cell_di
    shl bl, 1
    mov dl, cl
    sub dl, 2
    mov dh, ch
    sub dh, 2
    call window_row
    add si, 6
.middle:
    test dh, dh
    jz .bottom
    call window_row
    dec dh
    jmp .middle
.bottom:
    add si, 6
    call window_row
    mov ax, [cs:si + 4]
    xor cx, cx
    pop dx
    pop di
    pop si
    pop es
    retf

copy_palettes_body:
    cld
    push es
    push cx
    shl ax, 5
    add di, ax
    or di, 0xC000
    shl cx, 4
    push word 0
    pop es
    rep movsw
    pop cx
    pop es
    xor ax, ax
    retf

fill_palette_body:
    cld
    push ax
    push cx
    push di
    push es
    and ax, 0x000F
    shl ax, 5
    add ax, di
    or ax, 0xC000
    mov di, ax
    push word 0
    pop es
    shl cx, 4
    mov ax, dx
    rep stosw
    pop es
    pop di
    pop cx
    pop ax
    retf

; Channel steps: AX = colour, BX = target, the new channel ORed into DX; BP and SI scratch.
%macro BRIGHTER 2
    mov bp, ax
    and bp, %1
    cmp bp, %1
    je %%keep
    add bp, %2
%%keep:
    or dx, bp
%endmacro
%macro DARKER 2
    mov bp, ax
    and bp, %1
    jz %%keep
    sub bp, %2
%%keep:
    or dx, bp
%endmacro
%macro TOWARD 2
    mov bp, ax
    and bp, %1
    mov si, bx
    and si, %1
    cmp bp, si
    je %%keep
    jb %%up
    sub bp, %2
    jmp %%keep
%%up:
    add bp, %2
%%keep:
    or dx, bp
%endmacro
%macro UP_WHILE_BELOW 2
    mov bp, ax
    and bp, %1
    mov si, bx
    and si, %1
    cmp bp, si
    jae %%keep
    add bp, %2
%%keep:
    or dx, bp
%endmacro
%macro UP_UNLESS_EQUAL 2         ; wraps 15 to 0
    mov bp, ax
    and bp, %1
    mov si, bx
    and si, %1
    cmp bp, si
    je %%keep
    add bp, %2
    and bp, %1
%%keep:
    or dx, bp
%endmacro

; A step routine: (CX & 0x1F) × 16 working colours from palette AX & 0x0F; all kept.
%macro STEP_ROUTINE 3
    pushf
    pusha
    mov di, ax
    and di, 0x000F
    shl di, 5
    add di, 0xC400
    and cx, 0x001F
    shl cx, 4
    jcxz %%done
%%colour:
    mov ax, [ss:di]
    mov bx, [ss:di + 0x200]
    xor dx, dx
    %1 0x000F, 0x0001
    %2 0x00F0, 0x0010
    %3 0x0F00, 0x0100
    mov [ss:di], dx
    add di, 2
    loop %%colour
%%done:
    popa
    popf
    retf
%endmacro

brighten_body:
    STEP_ROUTINE BRIGHTER, BRIGHTER, BRIGHTER
darken_body:
    STEP_ROUTINE DARKER, DARKER, DARKER
up_toward_body:
    STEP_ROUTINE UP_WHILE_BELOW, UP_UNLESS_EQUAL, UP_WHILE_BELOW
toward_body:
    STEP_ROUTINE TOWARD, TOWARD, TOWARD

%macro DMA 2                    ; source high byte, destination high byte; FLAGS kept
    mov al, 0x00
    out 0x40, al
    mov al, %1
    out 0x41, al
    mov al, 0x00
    out 0x42, al
    out 0x43, al
    out 0x44, al
    mov al, %2
    out 0x45, al
    mov al, 0x00
    out 0x46, al
    mov al, 0x02
    out 0x47, al
    mov al, 0x80
    out 0x48, al
    mov ah, 0x02
    retf
%endmacro

dma_sprite_table_body:
    DMA 0xC0, 0x02
dma_palettes_body:
    DMA 0xC4, 0xFE

set_sprite_body:
    push ax
    push di
    push bx
    push dx
    mov di, ax
    shl di, 2
    add di, 0xC000
    mov [ss:di], dx
    mov [ss:di + 2], bh
    mov [ss:di + 3], bl
    mov al, bl
    add al, 8                   ; the right-hand x
    mov ah, bh
    add ah, 8                   ; the lower y
    mov [ss:di + 6], bh
    mov [ss:di + 7], al
    mov [ss:di + 10], ah
    mov [ss:di + 11], bl
    mov [ss:di + 14], ah
    mov [ss:di + 15], al
    inc dx
    mov [ss:di + 4], dx
    inc dx
    mov [ss:di + 8], dx
    add bl, 8                   ; CF as the right-hand x is formed
    inc dx
    mov [ss:di + 12], dx
    pop dx
    pop bx
    pop di
    pop ax
    retf

    AT 0xFFFF
    inc ax                      ; 0x34FFFF: the bank's last byte, under the return trap

CART_BANK 0x3D
    AT 0xD36F
sound_request:                  ; 0x3DD36F: logs AL; far return
    push bx
    xor bx, bx
    mov bl, [ss:SOUND_COUNT]
    mov [ss:bx + SOUND_LOG], al
    inc byte [ss:SOUND_COUNT]
    pop bx
    retf
    AT 0xFFFF
    inc ax

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt

    AT 0x0100
idle_menu:                      ; F000:0100: a menu loop with nothing to draw: the VBlank handler
    cli                         ; installed, then wait_vblank and read_keypad once per frame
    xor ax, ax
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov sp, 0x2000
    mov al, 0x80
    out 0x60, al                ; colour mode: work RAM above 0x4000
    mov word [(0x08 + 6) * 4], irq_vblank
    mov word [(0x08 + 6) * 4 + 2], 0x4000
    mov al, 0x08
    out 0xB0, al
    mov al, 0x40
    out 0xB2, al
    sti
.frame:
    call 0x4000:0x0009
    call 0x4000:0x005C
    jmp .frame
CART_END start
