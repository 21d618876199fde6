; Stand-ins for the town services of bank 0x34 (the frozen field display, the inn, the temple and
; recruitment), written from the routines' descriptions, for the differential tests in
; tests/game/routines/town. Each entry sits at the game's ROM address and jumps to a body placed
; from 0x34D000 on. These are stand-ins, not the game's code.
;
; Routines they call that are translated already (wait_vblank 0x340009, set_sprite_16x16
; 0x340839, copy_wrapped_screen_view 0x341F03, ...) have no code here: the tests install their
; natives on both sides. Beside the code: a VBlank handler that counts frames (0x340F00).
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

SET_SPRITE       equ 0x0839
COPY_WRAPPED     equ 0x1F03
DRAW_TEXT_N_WHITE equ 0x7D06
DRAW_BCD_NUMBER  equ 0x7D78
DRAW_BCD_LEFT    equ 0x7E68
DECIMAL_TO_BCD   equ 0x7EBE
RACE_ABBR        equ 0x86FC

VBLANK_COUNTER equ 0xC80C
VBLANK_FLAG    equ 0xC80E

; DMA source, destination, length: a general-DMA copy within segment 0.
%macro DMA 3
    mov ax, 0
    out 0x42, ax
    mov ax, %1
    out 0x40, ax
    mov ax, %2
    out 0x44, ax
    mov ax, %3
    out 0x46, ax
    mov al, 0x80
    out 0x48, al
%endmacro

; SOUND id: effect `id` through the sound driver (AX = id).
%macro SOUND 1
    mov ax, %1
    call 0xD000:0xD434
%endmacro

; PARK group: the 16 x 16 sprite group at the parking place.
%macro PARK 1
    mov ax, %1
    mov dx, 0x3FFB
    mov bx, 0x00E0
    call 0x4000:SET_SPRITE
%endmacro

CART_BANK 0x34
    AT 0x0F00
irq_vblank:                     ; 0x340F00: the VBlank handler's counting; acknowledges
    push ax
    inc word [ss:VBLANK_COUNTER]
    inc byte [ss:VBLANK_FLAG]
    mov al, 0x40
    out 0xB6, al
    pop ax
    iret
    AT 0x8E1A
    jmp cancel_stay_body
    AT 0x8E22
    jmp purchase_stay_body
    AT 0x8F2B
    inc word [ss:0xDF80]        ; draw_inn_screen, counted until it is translated
    ret
    AT 0x90CD
    jmp save_display_body
    AT 0x9195
    jmp restore_buffers_body
    AT 0x928F
    jmp inn_summary_body
    AT 0x9545
    inc word [ss:0xDF82]        ; wait_menu_error_message, counted with its message
    mov [ss:0xDF84], al
    ret
    AT 0x959A
    inc word [ss:0xDF86]        ; clear_inn_message, counted until it is translated
    ret

    AT 0xD000
; Far entries of the near routines, for the tests that run them on one machine.
    call 0x90CD                 ; 0x34D000: save_field_display_for_menu
    retf
    call 0x9195                 ; 0x34D004: restore_saved_menu_buffers
    retf
    call 0x8E22                 ; 0x34D008: purchase_inn_stay
    retf

    AT 0xD100
; The field's picture frozen for a service menu.
save_display_body:
    DMA 0xC000, 0xC200, 0x200
    DMA 0xC400, 0xC600, 0x200
    mov ax, 0x0100
    mov ds, ax
    mov ax, 0x0200
    mov es, ax
    in al, 0x11
    mov ah, al
    in al, 0x10
    call COPY_WRAPPED
    mov ax, 0x0180
    mov ds, ax
    mov ax, 0x0280
    mov es, ax
    in al, 0x13
    mov ah, al
    in al, 0x12
    call COPY_WRAPPED
    call 0x4000:0x0009
    mov al, 8
    out 0x10, al
    mov al, 0
    out 0x11, al
    mov al, 8
    out 0x12, al
    mov al, 0
    out 0x13, al
    DMA 0x2000, 0x1000, 0x800
    DMA 0x2800, 0x1800, 0x800
    mov ax, 0
    mov ds, ax
    mov es, ax
    mov word [ss:0xC808], 0x0028
    in al, 0x06
    mov [ss:0xD850], al
    add al, 12
    out 0x06, al
    mov cl, [ss:0xD850]
    mov ch, 0
    mov si, 0xC200
    mov di, 0xC030
    jcxz .parked
.move:
    mov ax, [ss:si]
    mov [ss:di], ax
    mov ax, [ss:si + 2]
    mov [ss:di + 2], ax
    add si, 4
    add di, 4
    loop .move
.parked:
    PARK 0
    PARK 4
    PARK 8
    ret

; The saved sprite table, palettes, sprite count and screen maps put back.
restore_buffers_body:
    DMA 0xC200, 0xC000, 0x200
    DMA 0xC600, 0xC400, 0x200
    mov al, [ss:0xD850]
    out 0x06, al
    DMA 0x2000, 0x1000, 0x800
    DMA 0x2800, 0x1800, 0x800
    ret

; The inn's cancel row.
cancel_stay_body:
    SOUND 0x94
    stc
    ret

; One stay at the price at 0xD84C.
purchase_stay_body:
    SOUND 0x93
    mov ax, [ss:0xD0A2]
    mov dx, [ss:0xD0A4]
    cmp dx, [ss:0xD84E]
    jb .short
    ja .pay
    cmp ax, [ss:0xD84C]
    jae .pay
.short:
    SOUND 0x2A
    mov al, 1
    call 0x9545
    clc
    ret
.pay:
    sub ax, [ss:0xD84C]
    sbb dx, [ss:0xD84E]
    mov [ss:0xD0A2], ax
    mov [ss:0xD0A4], dx
    mov cx, 4
    mov si, 0xD000
.heal:
    test byte [ss:si], 1
    jnz .healed
    mov ax, [ss:si + 8]
    mov [ss:si + 6], ax
.healed:
    add si, 31
    loop .heal
    mov cx, 4
    mov si, 0xD000
.member:
    test byte [ss:si], 1
    jnz .refilled
    push cx
    push si
    mov cx, 8
    add si, 15
.entry:
    mov al, [ss:si]
    cmp al, 0x80
    jb .kept
    cmp al, 0xFC
    jae .kept
    mov bl, al
    mov bh, 0
    shl bx, 1
    push ds
    mov dx, 0x9000
    mov ds, dx
    mov bx, [bx + 0x41E0]
    mov al, [bx + 3]
    pop ds
    mov [ss:si + 1], al
.kept:
    add si, 2
    loop .entry
    pop si
    pop cx
.refilled:
    add si, 31
    loop .member
    DMA 0xC400, 0xC600, 0x200
    call 0x5000:0x03BE          ; fade_palettes_16
    call 0x8F2B
    mov cx, 30
.dusk:
    call 0x4000:0x0009
    loop .dusk
    mov ax, 0x89
    mov [ss:0xC821], al
    mov cx, 300
.night:
    call 0x4000:0x0009
    loop .night
    call 0x959A
    call 0x5000:0x0328          ; fade_field_actors_to_target
    mov al, 4
    call 0x9545
    stc
    ret

; AL screen, BX cell, DS:SI record: name and hearts, then HP and max HP or the condition.
inn_summary_body:
    cmp byte [si], 0xFF
    jne .present
    ret
.present:
    push ax
    push bx
    push si
    push ds
    push bp
    mov bp, sp                  ; [bp + 2] DS, +4 SI, +6 BX, +8 AX
    inc si
    mov cx, 4
    call DRAW_TEXT_N_WHITE
    mov ax, [bp + 8]
    mov bx, [bp + 6]
    add bx, 4
    push cs
    pop ds
    mov si, inn_summary_text_1
    mov cx, 2
    call DRAW_TEXT_N_WHITE
    mov ds, [bp + 2]
    mov si, [bp + 4]
    mov dl, [si + 10]
    and dx, 0x000F
    call DECIMAL_TO_BCD
    mov ax, [bp + 8]
    mov bx, [bp + 6]
    add bx, 6
    call DRAW_BCD_LEFT
    mov ax, [bp + 8]
    mov bx, [bp + 6]
    add bx, 0x0100
    push cs
    pop ds
    mov si, inn_summary_text_2
    mov cx, 7
    call DRAW_TEXT_N_WHITE
    mov ds, [bp + 2]
    mov si, [bp + 4]
    mov dx, [si + 6]
    call DECIMAL_TO_BCD
    mov ax, [bp + 8]
    mov bx, [bp + 6]
    add bx, 0x0102
    mov cx, 3
    call DRAW_BCD_NUMBER
    mov ds, [bp + 2]
    mov si, [bp + 4]
    cmp byte [si], 0
    je .maxhp
    mov ax, [bp + 8]
    mov bx, [bp + 6]
    add bx, 0x0104
    call RACE_ABBR
    jmp .back
.maxhp:
    mov dx, [si + 8]
    call DECIMAL_TO_BCD
    mov ax, [bp + 8]
    mov bx, [bp + 6]
    add bx, 0x0106
    mov cx, 3
    call DRAW_BCD_NUMBER
.back:
    pop bp
    pop ds
    pop si
    pop bx
    pop ax
    ret

    AT 0xE900
inn_summary_text_1:             ; 0x34E900: the summary's texts, as the tests load them
    db 0x0E, 0x0D, 0xFF
    AT 0xE910
inn_summary_text_2:             ; 0x34E910
    db 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0xFF

    AT 0xFFFF
    inc ax

CART_BANK 0x39
    AT 0x41E0
item_pointers:                  ; 0x3941E0 (0x9000:0x41E0): item id i's record at 0x6000 + 8i
%assign i 0
%rep 256
    dw 0x6000 + 8 * i
%assign i i + 1
%endrep
    AT 0x6000
items:                          ; 0x396000: eight bytes per item, full uses (+3) 0x10 + i / 4
%assign i 0
%rep 256
    db 0x02, 0, 0, 0x10 + i / 4, 0, 0, 0, 0
%assign i i + 1
%endrep

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
