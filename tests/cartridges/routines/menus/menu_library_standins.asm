; Stand-ins for the system library's text, digit, BCD, play-time, game-state, event-flag,
; cursor, menu-graphics and item-row routines of bank 0x34, written from the routines'
; descriptions, for the differential tests in tests/game/routines (text_digits, game_state,
; cursors, menu_gfx, item_rows). Each entry sits at the game's ROM address and jumps to a body
; placed from 0x34D000 on. These are stand-ins, not the game's code: a case run against them
; checks a translation against the description it was written from.
;
; Routines they call that are translated already (draw_tilemap 0x34032D, fill_screen_rect
; 0x3402BC, set_sprite_16x16 0x340839, play_sound_effect 0x3DD434) have no code here: the tests
; install their natives on both sides. Beside the code: the data tables the routines read
; (race abbreviations, vehicles, icons, cursor positions, item icons and names, monster names
; and picture indices), with made-up contents.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

DRAW_TILEMAP     equ 0x032D
FILL_SCREEN_RECT equ 0x02BC
SET_SPRITE       equ 0x0839
DRAW_TEXT        equ 0x091D
SPRITE_COUNT     equ 0xC80F
CURSOR_KEPT      equ 0x014A
CREATION_KEPT    equ 0xD6FC
CURSOR_TILE      equ 0x3FFB

CART_BANK 0x34
    AT 0x0279
    jmp copy_mono_tiles_body
    AT 0x0815
    jmp append_sprite_16x16_body
    AT 0x0828
    jmp append_sprite_8x8_body
    AT 0x0892
    jmp sprite_grid_body
    AT 0x08C6
    jmp sprite_grid_offset_body
    AT 0x091D
    jmp draw_text_body
    AT 0x09B0
    jmp screen_cell_pointer_body
    AT 0x0AA2
    jmp number32_body
    AT 0x0B73
    jmp number_to_digits_body
    AT 0x106D
    jmp clear_game_state_body
    AT 0x10F0
vehicles:                       ; 0x3410F0: twelve bytes copied by clear_game_state
    db 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC
    AT 0x129A
    jmp char_type_body
    AT 0x12F6
    jmp lookup_name_body
    AT 0x1A80
    mov bl, [ss:0xD841]         ; draw_race_select_cursor: CS:DI table, entry 0, kept
    xor ax, ax
    call select_cursor
    ret
    AT 0x1ECB
    jmp copy_rect_body
    AT 0x1F03
    jmp wrapped_view_body
    AT 0x1F5A
    jmp draw_play_time_body
    AT 0x28E4
    jmp class_or_gender_body
    AT 0x291B
    dw 0x1010, 0x1020, 0x1030, 0x1040, 0x1050, 0x1060, 0x1070, 0x1080, 0x1090, 0x10A0
    AT 0x292F
    dw 0x2010, 0x2020, 0x2030
    AT 0x3B07
    jmp item_rows_body
    AT 0x453B
    mov si, 0x4564              ; draw_creation_step_cursor
    mov bl, [ss:0xD853]
    jmp creation_cursor_body
    AT 0x4564
    dw 0x3008, 0x3018, 0x3028, 0x3038
    AT 0x4F15
    mov si, 0x4F3E              ; draw_class_menu_cursor
    mov bl, [ss:0xD842]
    jmp creation_cursor_body
    AT 0x4F3E
    dw 0x4008, 0x4810, 0x5018, 0x5820, 0x6028, 0x6830
    AT 0x54F0
    push di                     ; draw_class_review_cursor: fixed table, entry 0, kept
    mov di, 0x5511
    mov bl, [ss:0xD842]
    xor ax, ax
    call select_cursor
    pop di
    ret
    AT 0x5511
    dw 0x5000, 0x5108, 0x5210, 0x5318
    AT 0x5546
    push di                     ; draw_growth_review_cursor
    mov di, 0x5567
    mov bl, [ss:0xD845]
    mov ax, 4
    call select_cursor
    pop di
    ret
    AT 0x5567
    dw 0x6000, 0x6110, 0x6220
    AT 0x5DB0
    jmp flag_icon_body
    AT 0x5DD5
icons:                          ; 0x345DD5: four cell words per icon
    dw 0x0101, 0x0102, 0x0103, 0x0104
    dw 0x0201, 0x0202, 0x0203, 0x0204
    dw 0x0301, 0x0302, 0x0303, 0x0304
    AT 0x5F29
    jmp test_event_flag_body
    AT 0x5FC1
    jmp masked_tilemap_body
    AT 0x61C1
    mov bl, [ss:0xD842]         ; draw_class_select_cursor
    mov ax, 24
    call select_cursor
    ret
    AT 0x61E0
    mov bl, [ss:0xD843]         ; draw_gender_select_cursor
    mov ax, 28
    call select_cursor
    ret
    AT 0x7204
    mov bl, [ss:0xD842]         ; draw_field_menu_cursor
    xor ax, ax
    call select_cursor
    ret
    AT 0x7261
    jmp field_menu_label_body
    AT 0x7281
label_pointers:                 ; 0x347281: the field menu's captions by row
    dw label_0, label_1, label_2, label_3, label_4, label_5, label_6, label_7
    AT 0x7C51
    jmp item_entry_body
    AT 0x7C67
    jmp item_icon_body
    AT 0x7CA9
    jmp item_name_body
    AT 0x7CCD
    jmp item_count_body
    AT 0x7CF3
    jmp item_without_count_body
    AT 0x7D06
    jmp text_n_body
    AT 0x7D78
    jmp bcd_number_body
    AT 0x7E0E
    jmp bcd_zero_padded_body
    AT 0x7E68
    jmp bcd_left_body
    AT 0x7EBE
    jmp to_bcd_body
    AT 0x7F06
    jmp copy_terminated_body
    AT 0x7F16
    push bx
    mov bx, 999                 ; format_stat_3digit
    mov cx, 3
    jmp format_decimal_body
    AT 0x7F4D
    jmp race_abbreviation_body
    AT 0x7F74
race_pointers:                  ; 0x347F74: eight pointers to five-byte abbreviations
    dw race_names, race_names + 5, race_names + 10, race_names + 15
    dw race_names + 20, race_names + 25, race_names + 30, race_names + 35
    AT 0x7F84
    jmp format_1digit_body
    AT 0x7FEE
    push bx
    mov bx, 99                  ; format_stat_2digit: leading blank
    mov cx, 2
    jmp format_decimal_body
    AT 0x8025
    jmp format_seconds_body
    AT 0x804C
    push bx
    mov bx, 23                  ; format_hours_2digit
    mov cx, 2
    jmp format_decimal_body
    AT 0x8083
    jmp format_gold_body
    AT 0x80CB
    push ss                     ; play_time_to_minutes_seconds
    pop ds
    mov word [0xD862], 0
    jmp frames_body
    AT 0x80FC
    jmp frames_body
    AT 0x8518
    call 0xD000:0xD434          ; trigger_sound_effect: play_sound_effect keeps every register
    ret
    AT 0x895D
    push di                     ; draw_bestiary_category_cursor
    mov di, 0x897E
    mov bl, [ss:0xD846]
    xor ax, ax
    call select_cursor
    pop di
    ret
    AT 0x897E
    dw 0x2008, 0x3008, 0x4008, 0x5008
    AT 0x8986
    push di                     ; draw_bestiary_list_cursor
    mov di, 0x89A7
    mov bl, [ss:0xD847]
    mov ax, 4
    call select_cursor
    pop di
    ret
    AT 0x89A7
    dw 0x1800, 0x2800, 0x3800, 0x4800, 0x5800
    AT 0xAEB6
    mov bl, [ss:0xD841]         ; draw_race_icon_cursor: not kept
    xor bh, bh
    shl bx, 1
    mov bx, [cs:bx + 0xAED2]
    xor ax, ax
    jmp cursor_sprite
    AT 0xAED2
    dw 0x7010, 0x7030, 0x7050, 0x7070, 0x7090
    AT 0xB566
    xor bx, bx                  ; draw_class_gender_icon_cursor
    mov bl, [ss:0xD842]
    mov al, [cs:bx + 0xB58C]
    mov bl, [ss:0xD843]
    mov ah, [cs:bx + 0xB596]
    mov bx, ax
    xor ax, ax
    jmp cursor_sprite
    AT 0xB58C
    db 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0
    AT 0xB596
    db 0x08, 0x18, 0x28
    AT 0xBEA8
item_count_text:                ; 0x34BEA8: the text drawn in place of a count
    db 0x9A, 0x9B, 0xFF
    AT 0xC0E7
icon_cells:                     ; 0x34C0E7: one map word per item icon
    dw 0x0A00, 0x0A01, 0x0A02, 0x0A03, 0x0A04, 0x0A05, 0x0A06, 0x0A07

    AT 0xD000
race_names:
    db 0x01, 0x02, 0x03, 0x04, 0x05, 0x11, 0x12, 0x13, 0x14, 0x15
    db 0x21, 0x22, 0x23, 0x24, 0x25, 0x31, 0x32, 0x33, 0x34, 0x35
    db 0x41, 0x42, 0x43, 0x44, 0x45, 0x51, 0x52, 0x53, 0x54, 0x55
    db 0x61, 0x62, 0x63, 0x64, 0x65, 0x71, 0x72, 0x73, 0x74, 0x75

play_label:                     ; the play time's caption
    db 0x70, 0x71, 0x72, 0xFF
label_0: db 0x80, 0xFF
label_1: db 0x81, 0x81, 0xFF
label_2: db 0x82, 0xFF
label_3: db 0x83, 0xFF
label_4: db 0x84, 0xFF
label_5: db 0x85, 0x85, 0x85, 0xFF
label_6: db 0x86, 0x87, 0x88, 0xFF
label_7: db 0xFF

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

; DI = the cell of map AL at BX.
cell_di_al:
    push ax
    xor ah, ah
    call cell_di
    pop ax
    ret

; --- Text runs and lookups ---

draw_text_body:
    cld
    push es
    push di
    push word 0
    pop es
    call cell_di
    mov ah, 0x1F
.next:
    mov al, [si]
    cmp al, 0xFF
    je .done
    mov [es:di], ax
    inc si
    add di, 2
    inc bl
    jmp .next
.done:
    pop di
    pop es
    retf

text_n_body:
    cld
    push es
    push di
    push word 0
    pop es
    call cell_di_al
    mov ah, 0x1F
    jcxz .done
.next:
    mov al, [si]
    cmp al, 0xFF
    je .done
    mov [es:di], ax
    inc si
    add di, 2
    inc bl
    dec cx
    jnz .next
.done:
    pop di
    pop es
    ret

copy_terminated_body:
.next:
    mov al, [si]
    mov [es:di], al
    inc si
    inc di
    loop .next
    mov al, 0xFF
    mov [es:di], al
    ret

race_abbreviation_body:
    cmp al, 0xFF
    je .done
    xor bx, bx
    mov cx, 8
.bit:
    shr al, 1
    jc .found
    inc bx
    loop .bit
    ret
.found:
    shl bx, 1
    mov si, [cs:bx + 0x7F74]
    mov cx, 5
.copy:
    mov al, [cs:si]
    mov [di], al
    inc si
    inc di
    loop .copy
.done:
    ret

lookup_name_body:
    xor ah, ah
    mov si, ax
    shl si, 3
    add si, ax
    add si, 0x6FE0
    mov ax, 0x9000
    mov ds, ax
    mov ax, si
    retf

char_type_body:
    push ds
    push bx
    xor ah, ah
    mov bx, ax
    shl bx, 1
    mov ax, 0x9000
    mov ds, ax
    mov ax, [bx + 0x76E8]
    pop bx
    pop ds
    retf

; --- Digit texts ---

number_to_digits_body:
    push bx
    push dx
    xor dx, dx
    mov bx, 10000
    div bx
    mov [si], al
    mov ax, dx
    xor dx, dx
    mov bx, 1000
    div bx
    mov [si + 1], al
    mov ax, dx
    mov bl, 100
    div bl
    mov [si + 2], al
    mov al, ah
    xor ah, ah
    mov bl, 10
    div bl
    mov [si + 3], al
    mov [si + 4], ah
    mov al, ah
    xor ah, ah
    pop dx
    pop bx
    retf

powers:
    dd 1000000000, 100000000, 10000000, 1000000, 100000, 10000, 1000, 100, 10

number32_body:
    push bx
    push cx
    push di
    mov di, powers
    xor bx, bx
.digit:
    xor cl, cl
.subtract:
    cmp dx, [cs:di + 2]
    jb .store
    ja .take
    cmp ax, [cs:di]
    jb .store
.take:
    sub ax, [cs:di]
    sbb dx, [cs:di + 2]
    inc cl
    jmp .subtract
.store:
    mov [si + bx], cl
    add di, 4
    inc bx
    cmp bx, 9
    jb .digit
    mov [si + 9], al
    xor dx, dx
    pop di
    pop cx
    pop bx
    retf

; Digits at DS:SI to characters at DS:DI: CX digits, the leading zeros but the last blank
; while BL is set; then 0xFF.
digits_text:
    test bl, bl
    jz .digits
.blank:
    cmp cx, 1
    je .digits
    cmp byte [si], 0
    jne .digits
    mov byte [di], 0xD9
    inc si
    inc di
    dec cx
    jmp .blank
.digits:
    mov al, [si]
    add al, 0xBB
    mov [di], al
    inc si
    inc di
    loop .digits
    mov al, 0xFF
    mov [di], al
    inc di
    ret

; AX at most BX, CX characters with blank leading zeros; pops the caller's BX.
format_decimal_body:
    cmp ax, bx
    jbe .fits
    mov ax, bx
.fits:
    mov si, 0xD82B
    call 0x4000:0x0B73
    mov si, 0xD830
    sub si, cx
    mov bl, 1
    call digits_text
    pop bx
    ret

format_seconds_body:
    push bx
    cmp ax, 59
    jbe .fits
    mov ax, 59
.fits:
    mov si, 0xD82B
    call 0x4000:0x0B73
    mov si, 0xD82E
    mov cx, 2
    xor bl, bl
    call digits_text
    pop bx
    ret

format_1digit_body:
    cmp ax, 9
    jbe .fits
    mov ax, 9
.fits:
    mov si, 0xD82B
    call 0x4000:0x0B73
    mov al, [si + 4]
    add al, 0xBB
    mov [di], al
    inc di
    mov al, 0xFF
    mov [di], al
    inc di
    ret

format_gold_body:
    push ds
    push es
    push si
    push di
    push bx
    xor ax, ax
    mov ds, ax
    mov es, ax
    mov ax, [0xD0A2]
    mov dx, [0xD0A4]
    mov si, 0xD82B
    call 0x4000:0x0AA2
    mov si, 0xD82F
    mov di, 0xD7EF
    mov cx, 6
    xor dx, dx
    mov bl, 1
    call digits_text
    pop bx
    pop di
    pop si
    pop es
    pop ds
    ret

to_bcd_body:
    cmp dx, 10000
    jb .convert
    mov dx, 0x9999
    ret
.convert:
    push ax
    push bx
    push cx
    mov ax, dx
    xor dx, dx
    mov bx, 1000
    div bx
    mov cx, ax
    mov ax, dx
    mov bl, 100
    div bl
    shl cx, 4
    or cl, al
    mov al, ah
    xor ah, ah
    mov bl, 10
    div bl
    shl cx, 4
    or cl, al
    shl cx, 4
    or cl, ah
    mov dx, cx
    pop cx
    pop bx
    pop ax
    ret

; --- Play time ---

frames_body:
    cmp dx, 0x019B
    ja .limit
    jb .convert
    cmp ax, 0xEB2C
    jbe .convert
.limit:
    mov ax, 0x3B63
    ret
.convert:
    push bx
    push cx
    mov bx, 4500
    div bx
    mov cx, dx
    mov bl, 60
    div bl
    mov dx, cx
    pop cx
    pop bx
    ret

draw_play_time_body:
    push ds
    push ss
    pop ds
    mov ax, [0xD0DF]
    mov dx, [0xD0E1]
    call 0x80CB
    push ax
    xor ah, ah
    mov di, 0xD807
    call 0x7FEE
    pop ax
    mov al, ah
    xor ah, ah
    mov di, 0xD80B
    call 0x8025
    xor ax, ax
    mov bx, 0x0D13
    push cs
    pop ds
    mov si, play_label
    call 0x4000:DRAW_TEXT
    xor ax, ax
    mov ds, ax
    mov si, 0xD807
    mov bx, 0x0D16
    call 0x4000:DRAW_TEXT
    xor ax, ax
    mov si, 0xD80B
    mov bx, 0x0D19
    call 0x4000:DRAW_TEXT
    pop ds
    ret

; --- BCD cells ---

bcd_number_body:
    push di
    push si
    call cell_di_al
    xor bx, bx                  ; the digits the value needs
    test dx, dx
    jz .need
    inc bx
    cmp dx, 0x10
    jb .need
    inc bx
    cmp dx, 0x100
    jb .need
    inc bx
    cmp dx, 0x1000
    jb .need
    inc bx
.need:
    cmp cx, bx
    jae .fits
    mov dx, 0x9999
.fits:
    mov si, 4                   ; the field's digits to the top of 16 bits
    sub si, cx
    mov ax, dx
.align:
    test si, si
    jz .look
    shl ax, 4
    dec si
    jmp .align
.look:
    mov bx, cx
    xor si, si
.zero:
    cmp si, cx
    jae .draw
    test ax, 0xF000
    jnz .draw
    dec bx
    shl ax, 4
    inc si
    jmp .zero
.draw:
    mov si, bx
    test si, si
    jnz .some
    inc si
.some:
    sub cx, si
    mov ah, 0x1F
.digit:
    mov al, dl
    and al, 0x0F
    add al, 0xBB
    mov [ss:di], ax
    sub di, 2
    shr dx, 4
    dec si
    jnz .digit
.blank:
    jcxz .done
    mov ax, 0x1FD9
    mov [ss:di], ax
    sub di, 2
    dec cx
    jmp .blank
.done:
    pop si
    pop di
    ret

bcd_left_body:
    push di
    push cx
    call cell_di_al
    cld
    mov ax, 0x1F00
    test dx, dx
    jnz .digits
    mov al, 0xBB
    mov [ss:di], ax
    jmp .done
.digits:
    mov cx, 4                   ; CL steps, CH set once a digit was shown
.step:
    rol dx, 4
    mov al, dl
    and al, 0x0F
    test ch, ch
    jnz .show
    test al, al
    jz .skip
    mov ch, 1
.show:
    add al, 0xBB
    mov [ss:di], ax
    add di, 2
.skip:
    dec cl
    jnz .step
.done:
    pop cx
    pop di
    ret

bcd_zero_padded_body:
    push di
    call cell_di_al
    cld
    xor bx, bx
    test dx, dx
    jz .counted
    inc bx
    cmp dx, 0x000F
    jbe .counted
    inc bx
    cmp dx, 0x00FF
    jbe .counted
    inc bx
    cmp dx, 0x0FFF
    jbe .counted
    inc bx
.counted:
    test dx, dx
    jz .draw
    cmp cx, bx
    jae .draw
    mov dx, 0x9999
.draw:
    mov ax, 0x1F00
    jcxz .done
.digit:
    mov al, dl
    and al, 0x0F
    add al, 0xBB
    mov [ss:di], ax
    shr dx, 4
    sub di, 2
    loop .digit
.done:
    pop di
    ret

; --- Game state and event flags ---

clear_game_state_body:
    cld
    push ss
    pop es
    xor ax, ax
    mov di, 0xD000
    mov cx, 0x0438 / 2
    rep stosw
    mov byte [es:0xD0DC], 1
    mov byte [es:0xD0D7], 1
    mov byte [es:0xD0DD], 0x11
    mov byte [es:0xD0D8], 0x11
    mov byte [es:0xD0DE], 0x22
    mov byte [es:0xD0D9], 0x22
    mov byte [es:0xD0DA], 1
    mov byte [es:0xD0DB], 1
    mov byte [es:0xD000], 0xFF
    mov byte [es:0xD01F], 0xFF
    mov byte [es:0xD03E], 0xFF
    mov byte [es:0xD05D], 0xFF
    mov byte [es:0xD0E6], 4
    mov byte [es:0xD0E8], 3
    mov byte [es:0xD0E9], 1
    mov byte [es:0xD0EA], 8
    mov byte [es:0xD0EB], 2
    mov byte [es:0xD0E7], 0x1F
    mov di, 0xD07C
    mov al, 0xFF
    mov cx, 34
    rep stosb
    mov ax, cs
    mov ds, ax
    mov si, 0x10F0
    mov di, 0xD0AF
    mov cx, 12
    rep movsb
    mov di, 0xD105
.queue:
    mov byte [es:di], 0
    mov byte [es:di + 1], 0
    mov byte [es:di + 2], 0x63
    mov byte [es:di + 3], 0
    add di, 4
    push ax
    mov al, 0xFF
    mov cx, 200
    rep stosb
    pop ax
    cmp al, 3
    je .done
    inc al
    jmp .queue
.done:
    ret

test_event_flag_body:
    cmp al, 0x95
    ja .done
    push ax
    push bx
    push cx
    mov bl, al
    shr bl, 3
    xor bh, bh
    mov cl, al
    and cl, 7
    mov ah, 0x80
    shr ah, cl
    test [ss:bx + 0xD0EC], ah
    pop cx
    pop bx
    pop ax
.done:
    ret

flag_icon_body:
    push ax
    push bx
    push cx
    push dx
    push ds
    call 0x5F29
    jz .done
    pushf
    push cs
    pop ds
    mov si, dx
    shl si, 3
    add si, 0x5DD5
    mov ax, 1
    mov cx, 0x0202
    call 0x4000:DRAW_TILEMAP
    popf
.done:
    pop ds
    pop dx
    pop cx
    pop bx
    pop ax
    ret

; --- Selection cursors ---

; BL the index, CS:DI the table, AX the sprite entry; the position is kept at 0x014A.
select_cursor:
    xor bh, bh
    shl bx, 1
    mov bx, [cs:bx + di]
    mov [ss:CURSOR_KEPT], bx
    mov dx, CURSOR_TILE
    call 0x4000:SET_SPRITE
    ret

; BX the position, AX the sprite entry; not kept.
cursor_sprite:
    mov dx, CURSOR_TILE
    call 0x4000:SET_SPRITE
    ret

; BL the index, CS:SI the table; kept at 0xD6FC; AX = BX = the position, CX DX DI kept.
creation_cursor_body:
    push cx
    push dx
    push di
    xor bh, bh
    shl bx, 1
    mov bx, [cs:bx + si]
    mov [ss:CREATION_KEPT], bx
    xor ax, ax
    mov dx, CURSOR_TILE
    call 0x4000:SET_SPRITE
    mov ax, bx
    pop di
    pop dx
    pop cx
    ret

class_or_gender_body:
    mov si, 0x291B
    mov bl, [ss:0xD842]
    cmp byte [ss:0xD852], 1
    jne creation_cursor_body
    mov si, 0x292F
    mov bl, [ss:0xD843]
    jmp creation_cursor_body

field_menu_label_body:
    push ds
    push cs
    pop ds
    xor bx, bx
    mov bl, [ss:0xD842]
    shl bx, 1
    mov si, [cs:bx + 0x7281]
    mov ax, 1
    mov bx, 0x1002
    call 0x4000:DRAW_TEXT
    pop ds
    ret

; --- Menu graphics ---

append_sprite_16x16_body:
    xor ax, ax
    mov al, [ss:SPRITE_COUNT]
    call 0x4000:SET_SPRITE
    mov al, 4
    add [ss:SPRITE_COUNT], al
    retf

append_sprite_8x8_body:
    xor ax, ax
    mov al, [ss:SPRITE_COUNT]
    call 0x4000:SET_SPRITE
    inc byte [ss:SPRITE_COUNT]
    retf

sprite_grid_offset_body:
    push bp
    mov bp, dx
    jmp sprite_grid
sprite_grid_body:
    push bp
    xor bp, bp
sprite_grid:
    push si
    push di
    push bx
    push cx
    xchg bl, bh
    shl ax, 2
    sub ax, 0x4000
    mov di, ax
.row:
    push bx
    push cx
.column:
    mov ax, [si]
    add ax, bp
    mov [ss:di], ax
    mov [ss:di + 2], bl
    mov [ss:di + 3], bh
    add si, 2
    add di, 4
    add bh, 8
    dec cl
    jnz .column
    pop cx
    pop bx
    add bl, 8
    dec ch
    jnz .row
    pop cx
    pop bx
    pop di
    pop si
    pop bp
    retf

screen_cell_pointer_body:
    push ax
    push bx
    mov ah, al
    xor al, al
    shl ax, 3
    add ax, 0x1000
    mov di, bx
    shr di, 8
    shl di, 6
    add ax, di
    shl bl, 1
    add al, bl
    mov di, ax
    pop bx
    pop ax
    retf

copy_rect_body:
    push ds
    push di
    push es
    pushf
    cld
    shl bl, 1
    mov al, bh
    xor ah, ah
    shl ax, 6
    add al, bl
    add si, ax
    add di, ax
    xor ax, ax
    mov ds, ax
    mov es, ax
    mov al, cl
    shl ax, 1
    neg ax
    add ax, 64
.row:
    push cx
    xor ch, ch
    rep movsw
    pop cx
    add si, ax
    add di, ax
    dec ch
    jnz .row
    popf
    pop es
    pop di
    pop ds
    ret

wrapped_view_body:
    mov bx, ax
    shr bx, 5
    and bx, 0x0780
    push ax
    sub ax, 8
    shr ax, 2
    and ax, 0x003C
    or bx, ax
    pop ax
    xor di, di
    mov cx, 0x1010
.row:
    push bx
    push cx
    push di
.block:
    mov ax, [bx]
    mov [es:di], ax
    mov ax, [bx + 2]
    mov [es:di + 2], ax
    mov ax, [bx + 64]
    mov [es:di + 64], ax
    mov ax, [bx + 66]
    mov [es:di + 66], ax
    add di, 4
    add bx, 4
    and bx, 0xFFBF
    dec cl
    jnz .block
    pop di
    pop cx
    pop bx
    add di, 128
    add bx, 128
    and bx, 0xF7FF
    dec ch
    jnz .row
    ret

masked_tilemap_body:
    push di
    call cell_di_al
    shl bl, 1
.row:
    push cx
    push di
    xor ch, ch
    jcxz .next
.cell:
    mov ax, [si]
    and ax, 0x01FF
    add ax, dx
    mov [ss:di], ax
    add si, 2
    add di, 2
    loop .cell
.next:
    pop di
    pop cx
    add di, 64
    sub ch, 1
    jnz .row
    pop di
    retf

copy_mono_tiles_body:
    cld
    cmp cx, 0x2000              ; more tiles than the 16-bit word count holds: nothing
    jae .done
    push cx
    push di
    push es
    shl cx, 3
    jz .none
    mov di, ax
    shl di, 4
    add di, 0x2000
    push word 0
    pop es
    rep movsw
.none:
    pop es
    pop di
    pop cx
.done:
    mov ax, 0x0200
    xor cx, cx
    retf

; --- Item rows ---

item_icon_body:
    push ax
    push bx
    push dx
    mov si, 0x9000
    mov ds, si
    xor dh, dh
    mov si, dx
    add si, 0x6EE0
    mov cx, 0x0101
    cmp byte [si], 0xFF
    jne .icon
    mov dx, 0x1FD9
    call 0x4000:FILL_SCREEN_RECT
    jmp .done
.icon:
    mov dl, [si]
    shl dx, 1
    add dx, 0xC0E7
    mov si, dx
    push cs
    pop ds
    call 0x4000:DRAW_TILEMAP
.done:
    pop dx
    pop bx
    pop ax
    inc bx
    ret

item_name_body:
    push ax
    push bx
    mov si, 0x9000
    mov ds, si
    mov si, dx
    and si, 0x00FF
    shl si, 3
    add si, 0x4BE0
    call 0x4000:DRAW_TEXT
    pop bx
    pop ax
    add bx, 9
    ret

item_count_body:
    cmp dh, 0xFE
    jne .count
    push cs
    pop ds
    mov si, item_count_text
    dec bl
    call 0x4000:DRAW_TEXT
    ret
.count:
    mov dl, dh
    xor dh, dh
    call 0x7EBE
    mov cx, 2
    call 0x7D78
    ret

item_entry_body:
    push ds
    cmp dh, 0xFF
    je .done
    cmp dl, 0xFC
    jae .done
    call 0x7C67
    call 0x7CA9
    call 0x7CCD
.done:
    pop ds
    ret

item_without_count_body:
    push ds
    cmp dx, 0xFEFF
    ja .done
    push ax
    mov al, dl
    and al, 0xFC
    cmp al, 0xFC
    pop ax
    je .done
    call 0x7C67
    call 0x7CA9
.done:
    pop ds
    ret

item_rows_body:
.row:
    mov dx, [si]
    push ax
    push cx
    push si
    push bx
    call 0x7C51
    pop bx
    add bx, 0x100
    pop si
    pop cx
    pop ax
    add si, 2
    loop .row
    ret

    AT 0xFFFF
    inc ax                      ; 0x34FFFF: the bank's last byte, under the return trap

CART_BANK 0x39
    AT 0x4BE0
item_names:                     ; 0x394BE0: eight bytes per item, seven characters and 0xFF
%assign i 0
%rep 16
    db 0x40 + i, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0xFF
%assign i i + 1
%endrep
    AT 0x6EE0
item_icons:                     ; 0x396EE0: one icon per item, 0xFF for none
    db 0xFF, 1, 2, 3, 4, 5, 6, 7, 0, 0xFF, 2, 3, 4, 5, 6, 7
    AT 0x6FE0
monster_names:                  ; 0x396FE0: nine bytes per monster
%assign i 0
%rep 8
    db 0x60 + i, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0xFF
%assign i i + 1
%endrep
    AT 0x76E8
monster_pictures:               ; 0x3976E8: two bytes per character type
    dw 0x0100, 0x0211, 0x0322, 0x0433, 0x1234, 0xFEDC
    AT 0xFFFF
    inc ax

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
