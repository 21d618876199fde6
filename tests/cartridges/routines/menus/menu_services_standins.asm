; Stand-ins for the menus' shared services of bank 0x34 (the letter-by-letter message text, the
; wave table's reads, the dark counted text, the menu and sub-menu cursors, the register-keeping
; menu sound and the race stat text), written from the routines' descriptions, for the
; differential tests in tests/game/routines/menu_services. Each entry sits at the game's ROM address and jumps to a
; body placed from 0x34D000 on. These are stand-ins, not the game's code.
;
; Routines they call that are translated already (wait_vblank 0x340009, read_keypad 0x34005C,
; set_sprite_16x16 0x340839, draw_text 0x34091D, play_sound_effect 0x3DD434) have no code here:
; the tests install their natives on both sides.
; Beside the code: a made-up wave table of 256 words at 0x340CD7 and a VBlank handler that
; counts frames (0x340F00).
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

SET_SPRITE equ 0x0839
DRAW_TEXT  equ 0x091D

VBLANK_COUNTER equ 0xC80C
VBLANK_FLAG    equ 0xC80E

CART_BANK 0x34
    AT 0x09CE
    jmp key_skip_text_body
    AT 0x0BC2
    jmp alternate_body
    AT 0x0BC9
    jmp wave_body
    AT 0x0CD7
wave_table:                     ; 0x340CD7: 256 words, entry i = 0x0101 * i XOR 0x5A3C
%assign i 0
%rep 256
    dw (0x0101 * i) ^ 0x5A3C
%assign i i + 1
%endrep
    AT 0x0F00
irq_vblank:                     ; 0x340F00: the VBlank handler's counting; acknowledges
    push ax
    inc word [ss:VBLANK_COUNTER]
    inc byte [ss:VBLANK_FLAG]
    mov al, 0x40
    out 0xB6, al
    pop ax
    iret
    AT 0x7D3F
    jmp dark_text_body
    AT 0x81E2
    push bx
    mov bl, 4
    jmp show_cursor_body
    AT 0x8206
    push bx
    mov bl, 6
    jmp show_cursor_body
    AT 0x822A
    push bx
    mov bx, 4
    jmp hide_cursor_body
    AT 0x8246
    push bx
    mov bx, 0
    jmp hide_cursor_body
    AT 0x8526
    jmp menu_sound_body
    AT 0x873C
    jmp race_stat_body

    AT 0xD000
alternate_body:
    add al, 64
wave_body:                      ; AX := word AL of the table; FLAGS untouched
    push bx
    push si
    mov ah, 0
    mov bx, ax
    mov si, ax
    mov ax, [cs:bx + si + wave_table]
    pop si
    pop bx
    retf

; DI := the cell of screen AL at BX (row BH, column BL doubled within the byte).
cell_di:
    push ax
    push bx
    mov ah, 0
    mov di, ax
    shl di, 11
    add di, 0x1000
    mov al, bh
    mov ah, 0
    shl ax, 6
    add di, ax
    shl bl, 1
    mov al, bl
    mov ah, 0
    add di, ax
    pop bx
    pop ax
    ret

dark_text_body:
    call dark_text
    ret

dark_text:
    push di
    call cell_di
    cld
    mov ax, 0x1E00
.next:
    mov al, [si]
    cmp al, 0xFF
    je .done
    inc si
    inc bl
    mov [ss:di], ax
    add di, 2
    dec cx
    jnz .next
.done:
    pop di
    ret

; BL x offset (BX pushed by the entry).
show_cursor_body:
    push ax
    push cx
    push dx
    push bp
    push si
    push di
    push es
    push ss
    push ds
    push word 0
    pop ds
    mov al, bl
    mov bx, [0xD6FC]
    mov [0xD848], bx
    add bl, al
    mov ax, 4
    jmp cursor_common

; BX sprite (BX pushed by the entry).
hide_cursor_body:
    push ax
    push cx
    push dx
    push bp
    push si
    push di
    push es
    push ss
    push ds
    push word 0
    pop ds
    mov ax, bx
    mov bx, 0x00E0
cursor_common:
    mov dx, 0x3FFB
    call 0x4000:SET_SPRITE
    pop ds
    pop ss
    pop es
    pop di
    pop si
    pop bp
    pop dx
    pop cx
    pop ax
    pop bx
    ret

menu_sound_body:
    pusha
    push ds
    push es
    push ss
    call 0xD000:0xD434
    pop ss
    pop es
    pop ds
    popa
    retf

key_skip_text_body:
    push es
    push di
    push cx
    cld
    call cell_di
    xor ax, ax
    mov byte [ss:0xC82B], 0     ; not hurried yet
    mov es, ax
.next:
    mov ax, 0x1F00
    mov al, [si]
    cmp al, 0xFF
    je .done
    inc si
    inc bl
    stosw
    mov cl, [ss:0xC82B]
    or cl, cl
    jnz .next
    mov cl, [ss:0xD0E6]         ; message speed + 1 wait steps
    inc cl
.wait:
    call 0x4000:0x0009
    call 0x4000:0x0009
    call 0x4000:0x005C
    and ax, 0x0004              ; A held: the rest at once
    jz .still
    mov byte [ss:0xC82B], 1
    jmp .next
.still:
    dec cl
    jnz .wait
    jmp .next
.done:
    pop cx
    pop di
    pop es
    retf

race_stat_body:
    or cl, cl
    jz .whole
    mov cl, 3
    call dark_text
    ret
.whole:
    call 0x4000:DRAW_TEXT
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
