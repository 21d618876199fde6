; Stand-ins for the town services of bank 0x34 (the frozen field display, the inn, the temple and
; recruitment), written from the routines' descriptions, for the differential tests in
; tests/game/routines/town. Each entry sits at the game's ROM address and jumps to a body placed
; from 0x34D000 on. These are stand-ins, not the game's code.
;
; Routines they call that are translated already (wait_vblank 0x340009, set_sprite_16x16
; 0x340839, copy_wrapped_screen_view 0x341F03, wait_menu_error_message 0x349545, ...) have no
; code here: the tests install their natives on both sides. Beside the code: a VBlank handler that counts frames (0x340F00).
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
DRAW_WINDOW      equ 0x0503
DRAW_TEXT        equ 0x091D
FORMAT_GOLD      equ 0x8083
INN_TEXT         equ 0xE920         ; the inn's texts, 16 bytes apart, as the tests load them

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

; WINDOW screen, position, size.
%macro WINDOW 3
    mov ax, %1
    mov bx, %2
    mov cx, %3
    call 0x4000:DRAW_WINDOW
%endmacro

; TEXT position, offset: the text at CS:offset on screen map 1.
%macro TEXT 2
    push cs
    pop ds
    mov si, %2
    mov ax, 1
    mov bx, %1
    call 0x4000:DRAW_TEXT
%endmacro

; GOLD_TEXT position, offset: the text, then the amount's digits at 0:0xD7EF over it.
%macro GOLD_TEXT 2
    TEXT %1, %2
    push 0
    pop ds
    mov si, 0xD7EF
    mov ax, 1
    mov bx, %1
    call 0x4000:DRAW_TEXT
%endmacro

; REFUSE message: the refusal sound, the message, CF = 0.
%macro REFUSE 1
    SOUND 0x2A
    mov al, %1
    call 0x9545
    clc
    ret
%endmacro

; PARK group: the 16 x 16 sprite group at the parking place.
%macro PARK 1
    mov ax, %1
    mov dx, 0x3FFB
    mov bx, 0x00E0
    call 0x4000:SET_SPRITE
%endmacro

; KEPT_CURSOR byte, places: the cursor of the byte on the place table, its place kept at
; 0x014A.
%macro KEPT_CURSOR 2
    mov bl, [ss:%1]
    mov bh, 0
    shl bx, 1
    mov ax, [cs:bx + %2]
    mov [ss:0x014A], ax
    mov bx, ax
    mov ax, 0
    mov dx, 0x3FFB
    call 0x4000:SET_SPRITE
    ret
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
    AT 0x8D57
    jmp inn_visit_body
    AT 0x8DED
inn_choices:                    ; 0x348DED: the two rows' handlers
    dw 0x8E22, 0x8E1A
    AT 0x8E1A
    jmp cancel_stay_body
    AT 0x8E22
    jmp purchase_stay_body
    AT 0x8F0B
    jmp inn_cursor_body
    AT 0x8F27
inn_cursor_places:              ; 0x348F27: the two rows' cursor places (BH = y, BL = x)
    dw 0x3888, 0x4088
    AT 0x8F2B
    jmp inn_screen_body
    AT 0x905C
    jmp inn_party_body
    AT 0x90CD
    jmp save_display_body
    AT 0x9195
    jmp restore_buffers_body
    AT 0x91F4
    jmp inn_cost_body           ; format_inn_cost
    AT 0x928F
    jmp inn_summary_body
    AT 0x959A
    jmp clear_message_body
    AT 0x95C9
    jmp temple_visit_body
    AT 0x9690
    jmp revive_body
    AT 0x9729
    jmp temple_cursor_body
    AT 0x9745
temple_cursor_places:           ; 0x349745: each member's cursor place
    dw 0x2010, 0x3010, 0x4010, 0x5010
    AT 0x974D
    jmp temple_screen_body
    AT 0x9809
    jmp temple_party_body
    AT 0x987A
    jmp recruit_visit_body
    AT 0x993A
    jmp replace_body
    AT 0x9A48
    jmp confirm_replace_body
    AT 0x9B04
    KEPT_CURSOR 0xD840, recruit_places  ; draw_recruitment_member_cursor
    AT 0x9B24
recruit_places:                 ; 0x349B24: each party place's cursor place
    dw 0x2018, 0x3018, 0x4018, 0x5018
    AT 0x9B2C
    KEPT_CURSOR 0xD841, answer_places   ; draw_replacement_confirmation_cursor
    AT 0x9B4C
answer_places:                  ; 0x349B4C: the two answers' cursor places
    dw 0x50B8, 0x58B8
    AT 0x9B50
    jmp recruit_screen_body
    AT 0x9BBA
    jmp question_box_body
    AT 0x9BF1
    jmp temple_party_body       ; the same panel as the temple's
; The creation screen's data (new_game_setup 0x34AD05 runs its native on both sides): where its
; type names and sheet rows go, the members' progress histories, and 31 pages of type 0, whose
; name (bank 0x39) is empty.
    AT 0xAF94
    times 8 dw 0, 0x0403
    AT 0xB70C
    times 9 dw 0, 0x0507
    AT 0xB92D
    dw 0xE400, 0xE4D0, 0xE5A0, 0xE670
    AT 0xC703
    times 31 * 8 db 0

    AT 0xD000
; Far entries of the near routines, for the tests that run them on one machine.
    call 0x90CD                 ; 0x34D000: save_field_display_for_menu
    retf
    call 0x9195                 ; 0x34D004: restore_saved_menu_buffers
    retf
    call 0x8E22                 ; 0x34D008: purchase_inn_stay
    retf
    call 0x9690                 ; 0x34D00C: revive_selected_member
    retf
    call 0x993A                 ; 0x34D010: replace_selected_party_member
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

; The inn's visit.
inn_visit_body:
    pusha
    push ds
    push es
    push ss
    mov ax, 0
    mov ds, ax
    call 0x90CD
    push ds
    mov ax, 0x4000
    mov ds, ax
    mov ax, 0x00E4
    mov cx, 0x000C
    mov si, 0xC89B
    call 0x4000:0x028E          ; copy_tiles
    pop ds
    mov ax, 0
    mov ds, ax
    mov es, ax
    mov byte [ss:0xD841], 0
    call 0x8F0B
    call 0x8F2B
    call 0x4000:0x075B          ; dma_sprite_table
    call 0x4000:0x078A          ; dma_palettes
    call 0x4000:0x0009
.keys:
    call 0x4000:0x005C
    mov ax, [ss:0xC806]
    mov dl, 1
    mov si, 0xD841
    test ax, 0x08
    jnz .leave
    test ax, 0x04
    jz .move
    mov bl, [ss:0xD841]
    mov bh, 0
    shl bx, 1
    mov ax, [cs:bx + inn_choices]
    call ax
    jc .done
    call 0x8F2B
    jmp .tail
.move:
    test ax, 0x10
    jz .down
    mov al, [ss:0xD841]
    sub al, 1
    jnc .set
    mov al, dl
    jmp .set
.down:
    test ax, 0x40
    jz .tail
    mov al, [ss:0xD841]
    inc al
    cmp al, dl
    jbe .set
    mov al, 0
.set:
    mov [ss:0xD841], al
    SOUND 0x92
.tail:
    call 0x8F0B
    call 0x4000:0x075B
    call 0x4000:0x078A
    call 0x4000:0x0009
    jmp .keys
.leave:
    SOUND 0x94
.done:
    call 0x9195
    pop ss
    pop es
    pop ds
    popa
    retf

; The temple's visit.
temple_visit_body:
    pusha
    push ds
    push es
    push ss
    mov ax, 0
    mov ds, ax
    call 0x90CD
    push ds
    mov ax, 0x4000
    mov ds, ax
    mov ax, 0x00E4
    mov cx, 0x000C
    mov si, 0xC89B
    call 0x4000:0x028E
    pop ds
    mov ax, 0
    mov ds, ax
    mov es, ax
    mov byte [ss:0xD841], 0
    call 0x9729
    call 0x974D
    call 0x4000:0x075B
    call 0x4000:0x078A
    call 0x4000:0x0009
.keys:
    call 0x4000:0x005C
    mov ax, [ss:0xC806]
    mov dl, 3
    mov si, 0xD841
    test ax, 0x08
    jz .a
    SOUND 0x94
    call 0x9195
    pop ss
    pop es
    pop ds
    popa
    retf
.a:
    test ax, 0x04
    jz .up
    SOUND 0x93
    call 0x9690
    call 0x974D
    jmp .tail
.up:
    test ax, 0x10
    jz .down
    mov al, [ss:0xD841]
    sub al, 1
    jnc .set_up
    mov al, dl
.set_up:
    mov [ss:0xD841], al
    mov bp, -1
    jmp .skip
.down:
    test ax, 0x40
    jz .tail
    mov al, [ss:0xD841]
    inc al
    cmp al, 3
    jbe .set_down
    mov al, 0
.set_down:
    mov [ss:0xD841], al
    mov bp, 1
.skip:
    push ax
    push bx
    push cx
    mov cx, 4
.try:
    mov bl, [ss:si]
    and bx, 3
    mov ax, bx
    shl bx, 5
    sub bx, ax
    cmp byte [ss:bx + 0xD000], 0xFF
    jne .found
    mov al, [ss:si]
    add ax, bp
    and al, 3
    mov [ss:si], al
    loop .try
.found:
    pop cx
    pop bx
    pop ax
    SOUND 0x92
.tail:
    call 0x9729
    call 0x4000:0x075B
    call 0x4000:0x078A
    call 0x4000:0x0009
    jmp .keys

; A revival of the member under the cursor.
revive_body:
    mov ax, 0
    mov ds, ax
    mov al, [ss:0xD841]
    mov dl, 31
    mul dl
    mov si, ax
    add si, 0xD000
    test byte [ss:si], 1
    jnz .fallen
    REFUSE 2
.fallen:
    mov al, [ss:si + 10]
    and al, 0x0F
    jnz .hearts
    REFUSE 3
.hearts:
    mov ax, [ss:0xD0A2]
    mov dx, [ss:0xD0A4]
    cmp dx, 0
    jne .pay
    cmp ax, 100
    jae .pay
    REFUSE 1
.pay:
    sub ax, 100
    sbb dx, 0
    mov [ss:0xD0A2], ax
    mov [ss:0xD0A4], dx
    and byte [ss:si], 0xFE
    mov word [ss:si + 6], 1
    mov al, [ss:si + 10]
    and al, 0x0F
    dec al
    mov ah, [ss:si + 10]
    and ah, 0xF0
    or ah, al
    mov [ss:si + 10], ah
    SOUND 0x5D
    call 0x9809
    mov al, 6
    call 0x9545
    clc
    ret

; The temple's cursor on member 0xD841.
temple_cursor_body:
    mov bl, [ss:0xD841]
    mov bh, 0
    shl bx, 1
    mov bx, [cs:bx + temple_cursor_places]
    mov ax, 0
    mov dx, 0x3FFB
    call 0x4000:SET_SPRITE
    ret

; The temple's party panel: pictures at column 3, summaries at column 5.
temple_party_body:
    pusha
    push ds
    push es
    push ss
    call 0x935B
%assign i 0
%rep 4
    mov ax, 1
    mov dx, i
    mov bx, 0x0403 + 0x200 * i
    call 0x923C
    push 0
    pop ds
    mov ax, 1
    mov bx, 0x0405 + 0x200 * i
    mov si, 0xD000 + 31 * i
    call 0x928F
%assign i i + 1
%endrep
    pop ss
    pop es
    pop ds
    popa
    ret

; The temple's screen.
temple_screen_body:
    pusha
    push ds
    push es
    push ss
    WINDOW 1, 0x0001, 0x030A
    TEXT 0x0102, INN_TEXT + 0xA0
    WINDOW 0, 0x0302, 0x0A0B
    WINDOW 1, 0x0302, 0x0A0B
    call 0x9809
    WINDOW 1, 0x0D01, 0x051C
    TEXT 0x0E05, INN_TEXT + 0xB0
    TEXT 0x0F05, INN_TEXT + 0xC0
    TEXT 0x1005, INN_TEXT + 0xD0
    WINDOW 1, 0x0A13, 0x030A
    call FORMAT_GOLD
    GOLD_TEXT 0x0B14, INN_TEXT + 0xE0
    pop ss
    pop es
    pop ds
    popa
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

; The inn's choice cursor at row 0xD841.
inn_cursor_body:
    mov bl, [ss:0xD841]
    mov bh, 0
    shl bx, 1
    mov bx, [cs:bx + inn_cursor_places]
    mov ax, 0
    mov dx, 0x3FFB
    call 0x4000:SET_SPRITE
    ret

; The inn's party panel: pictures at column 2, summaries at column 4 of rows 4, 6, 8, 10.
inn_party_body:
    pusha
    push ds
    push es
    push ss
    call 0x935B
%assign i 0
%rep 4
    mov ax, 1
    mov dx, i
    mov bx, 0x0402 + 0x200 * i
    call 0x923C
    push 0
    pop ds
    mov ax, 1
    mov bx, 0x0404 + 0x200 * i
    mov si, 0xD000 + 31 * i
    call 0x928F
%assign i i + 1
%endrep
    pop ss
    pop es
    pop ds
    popa
    ret

; The inn's screen and the price of a stay.
inn_screen_body:
    pusha
    push ds
    push es
    push ss
    WINDOW 1, 0x0001, 0x0307
    TEXT 0x0103, INN_TEXT
    WINDOW 0, 0x0301, 0x0A0B
    WINDOW 1, 0x0301, 0x0A0B
    call 0x905C
    WINDOW 1, 0x0D01, 0x051C
    TEXT 0x0E05, INN_TEXT + 0x10
    TEXT 0x0F05, INN_TEXT + 0x20
    WINDOW 1, 0x0617, 0x0406
    TEXT 0x0718, INN_TEXT + 0x30
    TEXT 0x0818, INN_TEXT + 0x40
    WINDOW 1, 0x0A13, 0x030A
    call FORMAT_GOLD
    GOLD_TEXT 0x0B14, INN_TEXT + 0x50
    mov ax, 0
    mov dx, 0
    mov cx, 4
    mov si, 0xD000
.member:
    test byte [ss:si], 1
    jnz .next
    add ax, [ss:si + 8]
    add dx, [ss:si + 6]
.next:
    add si, 31
    loop .member
    sub ax, dx
    mov [ss:0xD84C], ax
    mov word [ss:0xD84E], 0
    call 0x91F4
    GOLD_TEXT 0x0F14, INN_TEXT + 0x60
    pop ss
    pop es
    pop ds
    popa
    ret

; The inn's price, the u32 at 0xD84C, as the game shows amounts: its ten digits at 0xD82B
; (number32_to_digits), the last six of them as characters at 0xD7EF, leading zeros blank but
; the last digit, then 0xFF. The characters are made without touching FLAGS, so that the INC of
; DI past the end leaves them, CF as the digits left it. DS, ES, SI, DI and BX kept; CX = 0,
; DX = 0, AL = 0xFF.
inn_cost_body:
    push ds
    push es
    push si
    push di
    push bx
    mov ax, 0
    mov ds, ax
    mov es, ax
    mov ax, [0xD84C]
    mov dx, [0xD84E]
    mov si, 0xD82B
    call 0x4000:0x0AA2          ; number32_to_digits
    push ax
    mov si, 0xD82B + 4           ; the 10^5 digit: the four above it are dropped
    mov di, 0xD7EF
    mov dx, 0
    mov bx, 6                   ; digits left to write
    mov cx, 5                   ; leading places that may be blank
.blank:
    push cx
    mov cl, [si]
    mov ch, 0
    jcxz .zero
    pop cx
    jmp .digits
.zero:
    pop cx
    mov byte [di], 0xD9
    lea si, [si + 1]
    lea di, [di + 1]
    lea bx, [bx - 1]
    loop .blank
.digits:
    mov cx, bx
.digit:
    mov bl, [si]
    mov bh, 0
    lea bx, [bx + 0xBB]
    mov [di], bl
    lea si, [si + 1]
    lea di, [di + 1]
    loop .digit
    pop ax
    mov al, 0xFF
    mov [di], al
    inc di
    pop bx
    pop di
    pop si
    pop es
    pop ds
    ret

; The message box's three lines blanked.
clear_message_body:
    push ds
    TEXT 0x0E02, INN_TEXT + 0x70
    TEXT 0x0F02, INN_TEXT + 0x80
    TEXT 0x1002, INN_TEXT + 0x90
    pop ds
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

    AT INN_TEXT
%assign i 0
%rep 21
    db 0x50 + i, 0x60 + i, 0xFF
    times 13 db 0xFF
%assign i i + 1
%endrep

RECRUIT_TEXT equ INN_TEXT + 0xF0   ; keys 190-195, 16 bytes apart

; Recruitment's visit, AL the newcomer's type.
recruit_visit_body:
    pusha
    push ds
    push es
    push ss
    mov [ss:0xD853], al
    mov ax, 0
    mov ds, ax
    call 0x90CD
    push ds
    mov ax, 0x4000
    mov ds, ax
    mov ax, 0x00E4
    mov cx, 0x000C
    mov si, 0xC89B
    call 0x4000:0x028E
    pop ds
    mov ax, 0
    mov ds, ax
    mov es, ax
    mov byte [ss:0xD840], 0
    call 0x9B04
    call 0x9B50
    call 0x4000:0x075B
    call 0x4000:0x078A
    call 0x4000:0x0009
.keys:
    call 0x4000:0x005C
    mov ax, [ss:0xC806]
    mov dl, 3
    mov si, 0xD840
    test ax, 0x08
    jz .a
    SOUND 0x94
    call 0x9195
    pop ss
    pop es
    pop ds
    popa
    retf
.a:
    test ax, 0x04
    jz .up
    SOUND 0x93
    call 0x993A
    call 0x9B50
    jmp .tail
.up:
    test ax, 0x10
    jz .down
    mov al, [ss:0xD840]
    sub al, 1
    jnc .set
    mov al, dl
    jmp .set
.down:
    test ax, 0x40
    jz .tail
    mov al, [ss:0xD840]
    inc al
    cmp al, dl
    jbe .set
    mov al, 0
.set:
    mov [ss:0xD840], al
    SOUND 0x92
.tail:
    call 0x9B04
    call 0x4000:0x075B
    call 0x4000:0x078A
    call 0x4000:0x0009
    jmp .keys

; A on the place at 0xD840.
replace_body:
    mov ax, 0
    mov ds, ax
    cmp byte [ss:0xD853], 6
    jae .shape
    mov al, [ss:0xD840]
    cmp al, [ss:0xD0E3]
    jne .shape
    REFUSE 5
.shape:
    mov al, [ss:0xD840]
    mov dl, 31
    mul dl
    mov si, ax
    add si, 0xD000
    cmp byte [ss:0xD853], 6
    jae .items
    test byte [ss:si], 1
    jnz .items
    call refusal_box_body
    clc
    ret
.items:
    push si
    add si, 15
    mov cx, 8
.item:
    mov al, [ss:si]
    cmp al, 0x10
    jb .next
    cmp al, 0x12
    jbe .kept
.next:
    add si, 2
    loop .item
    pop si
    call 0x9A48
    jnc .yes
    clc
    ret
.kept:
    pop si
    REFUSE 9
.yes:
    mov ax, 0
    mov bx, 0
    mov al, [ss:0xD840]
    mov bl, [ss:0xD853]
    call 0x4000:0xAD05
    call 0x4000:0x075B
    call 0x4000:0x078A
    call 0x4000:0x0009
    call 0x9195
    call 0x90CD
    call 0x9B50
    call 0x4000:0x075B
    call 0x4000:0x078A
    call 0x4000:0x0009
    clc
    ret

; The box refusing a living member, open until a key is pressed.
refusal_box_body:
    mov al, [ss:0xD840]
    shl al, 1
    push ax
    add al, 4
    mov bh, al
    mov bl, 9
    push bx
    mov ax, 1
    mov cx, 0x030B
    call 0x4000:DRAW_WINDOW
    pop bx
    pop ax
    add al, 5
    mov ah, al
    mov al, 10
    push bx
    mov bx, ax
    push cs
    pop ds
    mov si, RECRUIT_TEXT
    mov ax, 1
    call 0x4000:DRAW_TEXT
    SOUND 0x2A
.wait:
    call 0x4000:0x0009
    call 0x4000:0x005C
    cmp word [ss:0xC804], 0
    je .wait
    pop bx
    mov cx, 0x030B
    mov si, 0x2800
    mov di, 0x1800
    call 0x1ECB
    ret

; The yes/no question: CF = 1 keeps the old member.
confirm_replace_body:
    mov ax, 4
    mov bx, [ss:0x014A]
    add bl, 2
    mov dx, 0x3FFB
    call 0x4000:SET_SPRITE
    mov byte [ss:0xD841], 0
    call 0x9B2C
    call 0x9BBA
    call 0x4000:0x075B
    call 0x4000:0x078A
    call 0x4000:0x0009
    TEXT 0x0E05, RECRUIT_TEXT + 0x10
.keys:
    call 0x4000:0x005C
    mov ax, [ss:0xC806]
    mov dl, 1
    mov si, 0xD841
    test ax, 0x08
    jz .a
    SOUND 0x94
    stc
    jmp .done
.a:
    test ax, 0x04
    jz .up
    SOUND 0x93
    cmp byte [ss:0xD841], 1
    jmp .done
.up:
    test ax, 0x10
    jz .down
    mov al, [ss:0xD841]
    sub al, 1
    jnc .set
    mov al, dl
    jmp .set
.down:
    test ax, 0x40
    jz .tail
    mov al, [ss:0xD841]
    inc al
    cmp al, dl
    jbe .set
    mov al, 0
.set:
    mov [ss:0xD841], al
    SOUND 0x92
.tail:
    call 0x9B2C
    call 0x4000:0x075B
    call 0x4000:0x078A
    call 0x4000:0x0009
    jmp .keys
.done:
    pushf
    mov bx, 0x0917
    mov cx, 0x0406
    mov si, 0x2800
    mov di, 0x1800
    call 0x1ECB
    PARK 4
    popf
    ret

; Recruitment's screen.
recruit_screen_body:
    pusha
    push ds
    push es
    push ss
    WINDOW 1, 0x0001, 0x030E
    TEXT 0x0102, RECRUIT_TEXT + 0x20
    WINDOW 0, 0x0302, 0x0A0B
    WINDOW 1, 0x0302, 0x0A0B
    call 0x9BF1
    WINDOW 1, 0x0D01, 0x051C
    TEXT 0x0E05, RECRUIT_TEXT + 0x30
    pop ss
    pop es
    pop ds
    popa
    ret

; The question's box.
question_box_body:
    pusha
    push ds
    push es
    push ss
    WINDOW 1, 0x0917, 0x0406
    TEXT 0x0A18, RECRUIT_TEXT + 0x40
    TEXT 0x0B18, RECRUIT_TEXT + 0x50
    pop ss
    pop es
    pop ds
    popa
    ret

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
    AT 0x6FE0
    db 0xFF                     ; the creation's type 0: an empty name

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
