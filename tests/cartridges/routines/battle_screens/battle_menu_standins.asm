; Stand-ins for the battle menus' drawing (cursors, glyphs and digits, tile boxes, member boxes,
; item and enemy lists, target cursors) and the party's battle figures and status sprites (bank
; 0x36), written from the routines' descriptions, for the differential tests in
; tests/game/routines/battle_screens. Each entry sits at the game's ROM address and jumps to a
; body placed elsewhere in the bank. These are stand-ins, not the game's code. The library's
; routines and the battle records' helpers they call run as natives on both sides; the tables
; they read (glyph words, digit and icon words, pose maps, graphics directory) are put by the
; tests, and the menu texts sit at 0x8000:0xEE00 + 8 per key from 0x117 on.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

%define KEY(k) (0xEE00 + 8 * ((k) - 0x117))

; DI = the screen-map cell of screen AL at BX (row BH, column BL), as the library computes it:
; the row's high bits and the screen form the high byte, the row's low bits and the doubled
; column the low byte.
%macro CELL_DI 0
    push ax
    push cx
    mov cl, al
    mov al, bh
    shr al, 2
    shl cl, 3
    add al, cl
    mov ah, al
    mov al, bh
    and al, 3
    shl al, 6
    mov cl, bl
    shl cl, 1
    add al, cl
    add ax, 0x1000
    and ax, 0xFFFE
    mov di, ax
    pop cx
    pop ax
%endmacro

; Text key %1 on screen 1 at column %2 of row CH, with the menus' text routine.
%macro KEYTEXT 2
    mov bh, ch
    mov bl, %2
    push 0x8000
    pop ds
    mov si, KEY(%1)
    mov ax, 1
    call 0x6000:0x3860
%endmacro

; Blank cells of screen 1 from BX on, each later row from column 0, up to column %1 of row %2.
%macro FILL 2
    mov dx, 0x9000
    mov ds, dx
    mov si, 0x227E
    mov dx, 0x1F00
    mov cx, 0x0101
%%cell:
    mov ax, 1
    call 0x4000:0x0369
    mov ax, bx
    inc bl
    cmp al, %1
    jb %%cell
    xor bl, bl
    inc bh
    cmp ah, %2
    jb %%cell
%endmacro

CART_BANK 0x36
    AT 0x1C98
    jmp load_graphics_body
    AT 0x271F
    jmp skill_list_body
    AT 0x2987
    jmp member_boxes_body
    AT 0x2A39
    jmp panels_body
    AT 0x2D6B
    jmp target_palette_body
    AT 0x2EAC
    jmp item_list_body
    AT 0x306E
    jmp selected_body
    AT 0x30D1
    jmp status_sprites_body
    AT 0x326D
    jmp hide_status_body
    AT 0x32C5
    jmp blink_body
    AT 0x32EC
    jmp enemy_cursor_body
    AT 0x3434
    jmp ally_cursor_body
    AT 0x34F1
    jmp command_cursor_body
    AT 0x3579
    jmp highlight_body
    AT 0x3714
    jmp status_row_body
    AT 0x37E0
    jmp class_body
    AT 0x3860
    jmp text_alt_body
    AT 0x3FE1
    jmp stride_byte_body
    AT 0x3FEC
    jmp stride_row_body
    AT 0x52DA
    jmp marker_body
    AT 0x530D
    jmp marker_alt_body
    AT 0x5340
    jmp marker_alt2_body
    AT 0x5373
    jmp icon_row_body
    AT 0x53A8
    jmp hide_menu_body
    AT 0x53BF
    jmp cursor_tiles_body
    AT 0x53EF
    jmp cursor_alt_body
    AT 0x5422
    jmp hide_redraw_body
    AT 0x5450
    jmp message_box_body
    AT 0x55A0
    jmp field_row_body
    AT 0x55CD
    jmp numeral_string_body
    AT 0x55EB
    jmp glyph_tile_body
    AT 0x561D
    jmp digit_row_body
    AT 0x5638
    jmp digit_tile_body
    AT 0x5686
    jmp glyph_string_body
    AT 0x56E8
    jmp blank_pad_body
    AT 0x5763
    jmp box_body
    AT 0x57E1
    jmp box_alt_body

    AT 0x8000
; --- Sprites ---

load_words:                     ; CX glyph words from 0x9000:SI into the sprites from DI
    mov ax, 0x9000
    mov es, ax
    mov dx, 0x0F00
.next:
    mov ax, [es:si]
    add ax, dx
    or ax, 0x2000
    mov [ss:di], ax
    add di, 4
    add si, 2
    loop .next
    ret

; A loader's body: %3 glyph words from 0x9000:%1 into the sprites from %2.
%macro LOADER 3
    mov si, %1
    mov di, %2
    mov cx, %3
    call load_words
    retf
%endmacro

cursor_tiles_body:
    LOADER 0x2276, 0xC000, 4
cursor_alt_body:
    LOADER 0x2276, 0xC010, 4
marker_body:
    LOADER 0x225C, 0xC020, 1
marker_alt_body:
    LOADER 0x2260, 0xC024, 1
marker_alt2_body:
    LOADER 0x2262, 0xC028, 1

highlight_body:
    xor ax, ax
    mov ds, ax
    mov bl, [0xD6E1]
    xor bh, bh
    mov al, [bx+0xDC6E]
    push ax
    mov word [0xC02A], 0x0090
    cmp al, 5
    je .lower
    mov word [0xC02A], 0x546C   ; Y 108, X 84
.lower:
    call 0x6000:0x5340
    pop ax
    mov word [0xC026], 0x0090
    cmp al, 0
    je .upper
    mov word [0xC026], 0x544C   ; Y 76, X 84
.upper:
    call 0x6000:0x530D
    ret

command_cursor_body:
    xor ax, ax
    mov ds, ax
    mov bl, [0xD6E1]
    xor bh, bh
    mov al, [bx+0xDC62]
    mov ah, 84
    cmp al, 0
    je .y
    mov ah, 92
    cmp al, 1
    je .y
    mov ah, 100
.y:
    mov [0xC002], ah
    mov byte [0xC003], 0
    mov [0xC006], ah
    mov byte [0xC007], 8
    add ah, 8
    mov [0xC00A], ah
    mov byte [0xC00B], 0
    mov [0xC00E], ah
    mov byte [0xC00F], 8
    call 0x6000:0x53BF
    ret

blink_body:
    mov al, [ss:0xDD74]
    xor al, 1
    mov [ss:0xDD74], al
    cmp al, 1
    jne .hide
    jmp command_cursor_body
.hide:
    mov ax, 0x0090
    mov [ss:0xC002], ax
    mov [ss:0xC006], ax
    mov [ss:0xC00A], ax
    mov [ss:0xC00E], ax
    ret

hide_redraw_body:
    xor ax, ax
    mov ds, ax
    mov word [0xC012], 0x0090
    mov word [0xC016], 0x0090
    mov word [0xC01A], 0x0090
    mov word [0xC01E], 0x0090
    call 0x6000:0x53EF
    mov word [0xC022], 0x0090
    call 0x6000:0x52DA
    retf

hide_menu_body:
    mov di, 0xC06C
    mov cx, 30
    mov bx, 0x0090
.next:
    mov [ss:di+2], bx
    add di, 4
    loop .next
    retf

icon_row_body:
    mov ax, 0x9000
    mov es, ax
    mov si, 0x2264
    mov dx, 0x0F00
    mov ax, [es:si]
    add ax, dx
    or ax, 0x2000
    mov di, 0xC06C
    mov bx, 0x0808              ; BL the Y, BH the X
    mov cx, 20
.next:
    mov [ss:di], ax
    mov [ss:di+2], bx
    add di, 4
    add bh, 8
    loop .next
    retf

; --- Target cursors ---

ally_cursor_body:
    mov word [ss:0xC022], 0x0090
    push 0
    pop ds
    mov bl, [0xD6E1]
    xor bh, bh
    mov al, [bx+0xDC66]
    mov ah, 0
    cmp al, 0
    je .x
    mov ah, 56
    cmp al, 1
    je .x
    mov ah, 112
    cmp al, 2
    je .x
    mov ah, 168
.x:
    mov byte [0xC012], 116
    mov [0xC013], ah
    mov byte [0xC016], 116
    add ah, 8
    mov [0xC017], ah
    sub ah, 8
    mov byte [0xC01A], 124
    mov [0xC01B], ah
    add ah, 8
    mov byte [0xC01E], 124
    mov [0xC01F], ah
    call 0x6000:0x53EF
    call 0x6000:0x52DA
    ret

enemy_cursor_body:
    mov bl, [ss:0xD6E1]
    xor bh, bh
    mov al, [ss:bx+0xDC66]      ; the group
    mov ah, [ss:0xD6D4]         ; the group count
    mov cl, 72                  ; CL the cursor's X, CH the marker's Y
    mov ch, 84
    cmp ah, 3
    jne .two
    mov cl, 8
    cmp al, 0
    je .set
    mov cl, 72
    mov ch, 92
    cmp al, 1
    je .set
    mov cl, 136
    mov ch, 100
    jmp .set
.two:
    cmp ah, 2
    jne .set
    mov cl, 32
    cmp al, 0
    je .set
    mov cl, 112
    mov ch, 92
.set:
    mov byte [ss:0xC012], 40
    mov [ss:0xC013], cl
    mov byte [ss:0xC016], 40
    add cl, 8
    mov [ss:0xC017], cl
    mov byte [ss:0xC01A], 48
    sub cl, 8
    mov [ss:0xC01B], cl
    mov byte [ss:0xC01E], 48
    add cl, 8
    mov [ss:0xC01F], cl
    mov al, ch
    mov ah, 124
    mov [ss:0xC022], ax
    call 0x6000:0x53EF
    call 0x6000:0x52DA
    ret

; --- Cells ---

text_alt_body:
    cld
    push di
    CELL_DI
    mov ah, 0x1F
    cmp byte [ss:0xDD77], 0
    je .next
    mov ah, 0x0F
.next:
    mov al, [si]
    cmp al, 0xFF
    je .end
    mov [ss:di], ax
    add di, 2
    inc si
    inc bl
    jmp .next
.end:
    pop di
    retf

glyph_tile_body:
    push si
    push cx
    push dx
    push ds
    xor ah, ah
    shl ax, 1
    add ax, 0x2080
    mov si, ax
    mov cx, 0x0101
    cmp dl, 0
    mov dx, 0x1F00
    je .colour
    mov dx, 0x0F00
.colour:
    mov ax, 0x9000
    mov ds, ax
    mov ax, [ss:0xDC75]
    call 0x4000:0x0369
    pop ds
    pop dx
    pop cx
    pop si
    retf

glyph_string_body:
    test ax, ax
    jz .done
    push si
    push cx
    xor ch, ch
    mov cl, al
.next:
    mov al, [si]
    call 0x6000:0x55EB
    inc si
    inc bl
    loop .next
    pop cx
    pop si
.done:
    retf

numeral_string_body:
    push si
    push cx
    xor ch, ch
    mov cl, al
.next:
    mov al, [si]
    add al, 0xBB
    call 0x6000:0x55EB
    inc si
    inc bl
    loop .next
    pop cx
    pop si
    retf

blank_pad_body:
    push si
    push bx
    xor si, si
    xor bl, bl                  ; nonzero once a nonzero digit came
.digit:
    mov al, [si+0xDC7B]
    or bl, al
    cmp al, 0
    jne .put
    cmp si, 4
    je .put
    cmp bl, 0
    jne .put
    mov al, 30
.put:
    mov [si+0xDC83], al
    inc si
    cmp si, 5
    jb .digit
    mov ax, [0xDC85]
    mov [0xDC7B], ax
    mov al, [0xDC87]
    mov [0xDC7D], al
    mov ax, 3
    pop bx
    pop si
    ret

digit_tile_body:
    pusha
    push ds
    cmp ax, 30
    jne .battle
    mov si, 0x2232
    mov cx, 0x9000
    cmp dl, 0
    mov dx, 0x1F00
    je .draw
    mov dx, 0x0F00
    jmp .draw
.battle:
    shl ax, 1
    add ax, 0x1150
    mov si, ax
    mov cx, 0x8000
    mov dx, 0x0FC0
.draw:
    mov ds, cx
    mov cx, 0x0101
    mov ax, [ss:0xDC75]
    call 0x4000:0x0369
    pop ds
    popa
    retf

digit_row_body:
    push si
    push cx
    xor ch, ch
    mov cl, al
.next:
    mov al, [si]
    xor ah, ah
    call 0x6000:0x5638
    inc si
    inc bl
    loop .next
    pop cx
    pop si
    retf

class_body:
    pusha
    push ds
    push es
    cmp dl, 9
    jne .icon
    mov word [ss:0xDC75], 1
    mov dl, [ss:0xDD77]
    xor dh, dh
    mov al, 0xD1
    call 0x6000:0x55EB
    jmp .done
.icon:
    mov ax, 0x9000
    mov ds, ax
    xor dh, dh
    mov si, dx
    mov al, [si+0x6EE0]
    cmp al, 0xFF
    jne .tile
    push 0x8000
    pop ds
    mov si, KEY(0x11F)
    mov ax, 1
    call 0x6000:0x3860
    jmp .done
.tile:
    xor ah, ah
    shl ax, 1
    add ax, 0x19EC
    mov si, ax
    mov ax, 0x8000
    mov ds, ax
    mov cx, [si]
    add cx, 0x1E13
    cmp byte [ss:0xDD77], 0
    je .put
    sub cx, 0x1000
.put:
    mov al, 1
    CELL_DI
    mov [ss:di], cx
.done:
    pop es
    pop ds
    popa
    ret

box_row:                        ; one row of the tiles at CS:SI from DI; DL inner cells
    push di
    mov ax, [cs:si]
    mov [ss:di], ax
    add di, 2
    mov cl, dl
    test cl, cl
    jz .right
.inner:
    mov ax, [cs:si+2]
    mov [ss:di], ax
    add di, 2
    dec cl
    jnz .inner
.right:
    mov ax, [cs:si+4]
    mov [ss:di], ax
    pop di
    add di, 64
    ret

box_common:                     ; AL screen, BX corner, CL x CH cells, CS:SI the nine tiles
    push di
    push dx
    CELL_DI
    shl bl, 1
    mov dl, cl
    sub dl, 2
    mov dh, ch
    sub dh, 2
    call box_row
    add si, 6
    test dh, dh
    jz .bottom
.middle:
    call box_row
    dec dh
    jnz .middle
.bottom:
    add si, 6
    call box_row
    xor cx, cx
    pop dx
    pop di
    ret

box_body:
    push si
    mov si, box_tiles
    call box_common
    pop si
    retf

box_alt_body:
    push si
    mov si, box_alt_tiles
    call box_common
    pop si
    retf

box_tiles:
    dw 0x0FD5, 0x0FD6, 0x0FD7, 0x0FD8, 0x0FD9, 0x0FDA, 0x0FDB, 0x0FDC, 0x0FDD
box_alt_tiles:
    dw 0x0FE6, 0x0FE7, 0x0FE8, 0x0FE9, 0x0FD9, 0x0FEA, 0x0FEB, 0x0FEC, 0x0FED

field_row_body:
    mov bx, 0x0101
    FILL 29, 1
    retf

message_box_body:
    mov bx, 0x0A01
    FILL 29, 13
    retf

stride_byte_body:
    mov al, [ss:di]
    mov [ss:si], al
    add di, 31
    inc si
    ret

stride_row_body:
    mov dh, al
    mov al, [ss:si]
    cmp al, dl
    jne .copy
    mov [ss:0xD0E3], dh
.copy:
    push si
    push di
    push ds
    mov al, bh
    xor ah, ah
    mov si, ax
    shl si, 5
    sub si, ax
    add si, 0xDAFA
    mov al, dh
    xor ah, ah
    mov di, ax
    shl di, 5
    sub di, ax
    add di, 0xD000
    mov ax, ss
    mov ds, ax
    mov cl, 31
    call 0x4083
    pop ds
    pop di
    pop si
    inc si
    ret

; --- Member boxes and lists ---

member_boxes_body:
    pusha
    push ds
    push es
    cmp ax, 4
    jae .other
    mov cl, al
    mov dl, 1
    shl dl, cl
    jmp .boxes
.other:
    mov dl, 0
    cmp ax, 254
    je .boxes
    mov dl, 15
.boxes:
    xor bp, bp
    mov bx, 0x0E01
.box:
    push dx
    push bx
    mov cx, bp
    shr dl, cl
    mov ax, 0
    mov cx, 0x0407
    test dl, 1
    jz .plain
    call 0x4000:0x0503
    jmp .drawn
.plain:
    call 0x6000:0x5763
.drawn:
    pop bx
    pop dx
    add bl, 7
    inc bp
    cmp bp, 4
    jb .box
    call skill_list_body
    pop es
    pop ds
    popa
    ret

skill_list_body:
    push 0
    pop ds
    push 0x8000
    pop es
    mov word [0xDC79], 0xD000
    mov word [0xDC75], 1
    mov word [0xDC73], 0x0F02
    xor cx, cx
    push bp
    push dx
    mov bp, sp                  ; [bp]: the caller's DX
.member:
    mov dx, [bp]
    shr dl, cl
    and dl, 1
    xor dl, 1
    xor dh, dh                  ; DX = the colour
    mov si, [0xDC79]
    cmp byte [si], 0xFF
    jne .present
    shl byte [0xDC1A], 1
    pusha
    push ds
    push es
    dec bl
    inc bh
    mov si, KEY(0x117)
    call coloured_text
    pop es
    pop ds
    popa
    jmp .next
.present:
    shl byte [0xDC1A], 1
    or byte [0xDC1A], 1
    mov ax, 4
    inc si
    mov bx, [0xDC73]
    call 0x6000:0x5686
    mov bl, cl
    xor bh, bh
    shl bx, 5
    mov ax, [bx+0xD71D]
    test ax, ax
    jnz .hp
    pusha
    push ds
    push es
    mov bx, [0xDC73]
    add bx, 0x0101
    mov si, 0x1948
    call coloured_text
    pop es
    pop ds
    popa
    jmp .counter
.hp:
    shl byte [0xDC1B], 1
    or byte [0xDC1B], 1
    cmp ax, 999
    jbe .digits
    mov ax, 999
.digits:
    mov si, 0xDC7B
    call 0x4000:0x0B73
    call 0x56E8
    cmp byte [0xEC81], 1
    jne .status
    cmp [0xD713], cl
    je .numerals
.status:
    mov bl, cl
    xor bh, bh
    shl bx, 5
    cmp byte [bx+0xD71C], 0
    jne .battle
    call 0x2936
    cmp al, 0
    jne .battle
.numerals:
    call hp_places
    call 0x6000:0x55CD
    jmp .counter
.battle:
    call hp_places
    call 0x6000:0x561D
.counter:
    mov al, 0xD1
    mov bx, [0xDC73]
    add bx, 0x0201
    call 0x6000:0x55EB
    mov al, 0xCF
    mov bx, [0xDC73]
    add bx, 0x0202
    call 0x6000:0x55EB
    mov si, [0xDC79]
    mov al, [si+10]
    and ax, 0x000F
    mov si, 0xDC7B
    call 0x4000:0x0B73
    call 0x56A6
    mov si, 0xDC7B
    mov bx, [0xDC73]
    add bx, 0x0203
    call 0x6000:0x55CD
.next:
    add word [0xDC79], 31
    add byte [0xDC73], 7
    mov bx, [0xDC73]            ; the next box's origin: an empty slot's label is drawn from it
    mov dx, [bp]
    inc cx
    cmp cx, 4
    jb .member
    pop dx
    pop bp
    ret

coloured_text:                  ; 0x8000:SI at BX on screen 1 in colour DL (kept in 0xDCD3)
    mov al, [ss:0xDD77]
    mov [ss:0xDCD3], al
    mov [ss:0xDD77], dl
    mov ax, 1
    push 0x8000
    pop ds
    call 0x6000:0x3860
    mov al, [ss:0xDCD3]
    mov [ss:0xDD77], al
    ret

hp_places:                      ; the three places of the HP at the box's second row
    mov ax, 3
    mov si, 0xDC7B
    mov bx, [0xDC73]
    add bx, 0x0101
    ret

item_list_body:
    pusha
    push ds
    push es
    mov di, ax
    and di, 0x00FF              ; the member
    call 0x4D87
    cmp al, 0
    jne .rows
    mov word [ss:0xC002], 0x0090
    mov word [ss:0xC006], 0x0090
    mov word [ss:0xC00A], 0x0090
    mov word [ss:0xC00E], 0x0090
    mov ch, 11
    KEYTEXT 0x118, 2
    mov ch, 12
    KEYTEXT 0x119, 2
    jmp .done
.rows:
    mov al, [ss:di+0xDC6E]
    mov [ss:0xDC72], al
    xor bp, bp
.row:
    mov bx, di
    shl bx, 5
    mov al, [ss:0xDC72]
    xor ah, ah
    add ax, bp
    shl ax, 1
    add bx, ax
    mov ax, [ss:bx+0xD728]      ; AL the id, AH the uses
    mov cx, bp
    add cl, 11
    mov ch, cl                  ; CH the row
    cmp ah, 0xFF
    je .empty
    cmp ah, 0xFE
    jne .item
    cmp al, 0xFE
    jne .item
.empty:
    mov dl, 0xFF
    mov bh, ch
    mov bl, 3
    call 0x37E0
    KEYTEXT 0x11C, 4
    KEYTEXT 0x11D, 12
    jmp .next
.item:
    push ax
    mov dl, al
    mov bh, ch
    mov bl, 3
    call 0x37E0
    pop ax
    push ax
    xor ah, ah
    shl ax, 3
    add ax, 0x4BE0
    mov si, ax
    push 0x9000
    pop ds
    mov ax, 1
    mov bh, ch
    mov bl, 4
    call 0x6000:0x3860
    pop ax
    cmp ah, 0xFE
    jne .count
    KEYTEXT 0x11B, 12
    jmp .next
.count:
    push ax
    mov al, ah
    xor ah, ah
    cmp al, 99
    jbe .convert
    mov al, 99
.convert:
    push 0
    pop ds
    mov si, 0xDC7B
    call 0x4000:0x0B73
    call 0x56A6
    pop dx                      ; DH the uses
    mov bl, 12
    cmp dh, 9
    ja .digits
    push ax
    KEYTEXT 0x11A, 12
    pop ax
    mov bl, 13
.digits:
    mov bh, ch
    push 0
    pop ds
    mov si, 0xDC7B
    mov dl, [ss:0xDD77]
    xor dh, dh
    call 0x6000:0x55CD
.next:
    inc bp
    cmp bp, 3
    jb .row
.done:
    pop es
    pop ds
    popa
    ret

selected_body:
    call 0x6000:0x55A0
    mov al, [ss:0xD6E1]
    call 0x6000:0x507D
    mov cl, al
    mov al, ah
    cmp al, 0xFF
    jne .record
    push 0x8000
    pop ds
    mov si, KEY(0x11E)
    jmp .draw
.record:
    push 0x9000
    pop ds
    mov bl, cl
    xor bh, bh
    mov si, bx
    shl si, 1
    add si, bx
    mov bx, si
    shl si, 3
    add si, bx                  ; 27 x the id
    add si, 0x53E0
.draw:
    mov ax, 1
    mov bx, 0x0101
    call 0x6000:0x3860
    ret

status_row_body:
    xor ax, ax
    mov ds, ax
    cmp byte [0xD6D4], 0
    je .done
.group:                         ; AX = the group
    push ax
    mov di, 0xD62F
    call 0x6000:0x50FB
    pop ax
    push ax
    mov bh, al
    add bh, 11
    mov bl, 17
    push 0
    pop es
    mov si, 0xD62F
    push 0x9000
    pop ds
    mov cx, 1
    call 0x4000:0xCB44
    pop ax
    push ax
    push 0
    pop ds
    mov bl, al
    xor bh, bh
    shl bx, 1
    mov al, [bx+0xD6D6]
    xor ah, ah
    mov si, 0xDC7B
    call 0x4000:0x0B73
    call 0x56A6
    mov si, 0xDC7B
    pop bx
    push bx
    mov bh, bl
    add bh, 11
    mov bl, 26
    mov dl, [0xDD77]
    xor dh, dh
    call 0x6000:0x55CD
    pop ax
    inc al
    cmp al, [0xD6D4]
    jb .group
.done:
    ret

; --- Party figures and status sprites ---

load_graphics_body:
    pusha
    push ds
    push es
    xor bx, bx
    mov al, [ss:si+5]
    call 0x4000:0x129A
    mov [ss:0xDCBB], ah
    xor bh, bh
    mov bl, al
    shl bx, 2
    push 0x9000
    pop es
    mov dx, [es:bx+0x3F70]
    mov si, [es:bx+0x40B0]
    mov ds, dx
    push si
    mov ax, [ss:0xDCD5]
    mov cx, 8
    call 0x4000:0x028E
    pop si
    push si
    add si, 0x800
    mov ax, [ss:0xDCD5]
    add ax, 8
    mov cx, 4
    call 0x4000:0x028E
    pop si
    add si, 0x880
    mov ax, [ss:0xDCD5]
    add ax, 12
    mov cx, 4
    call 0x4000:0x028E
    mov si, [es:bx+0x40B2]
    mov bl, [ss:0xDCBC]
    xor bh, bh
    shl bx, 1
    mov [ss:bx+0xD535], si
    mov al, [ss:0xDCBB]
    xor ah, ah
    shl ax, 5
    add si, ax
    mov ax, [ss:0xDCD7]
    mov cx, 1
    mov di, 0xC600
    call 0x4000:0x0582
    mov al, [ss:0xDCBB]
    shr bx, 1
    mov [ss:bx+0xD54D], al
    shl bx, 1
    mov [ss:bx+0xD53D], dx
    mov ax, [ss:0xDCD7]
    mov [ss:bx+0xD545], ax
    pop es
    pop ds
    popa
    ret

panels_body:
    pusha
    push ds
    push es
    cld
    xor bp, bp                  ; the member
.member:
    cmp byte [ss:0xEC81], 0
    je .status
    mov ax, bp
    cmp [ss:0xD713], al
    jne .status
    mov si, 0x09E0
    jmp .palette
.status:
    mov bx, bp
    shl bx, 5
    mov al, [ss:bx+0xD71C]
    cmp al, 0xFF
    je .next
    mov si, 0x09F8
    test al, 1
    jnz .palette
    mov si, 0x09F0
    cmp al, 3
    ja .palette
    mov si, 0x09E0
    cmp al, 0
    jne .palette
    mov ax, bp
    cmp [ss:0xD6E1], al
    jne .palette
    mov al, [ss:0xD6E2]
    cmp al, 0
    je .palette
    cmp al, 5
    je .palette
    cmp byte [ss:0xDC17], 1
    jne .palette
    mov si, 0x09E8
.palette:
    push si
    mov bx, bp
    shl bx, 1
    mov si, [ss:bx+0xD535]
    mov ds, [ss:bx+0xD53D]
    mov di, [ss:bx+0xD545]
    shl di, 5
    add di, 0xC400
    mov bx, bp
    shl bx, 5
    test byte [ss:bx+0xD71C], 2
    jz .variant
    add si, 192
    jmp .copy
.variant:
    mov al, [bp+0xD54D]
    xor ah, ah
    shl ax, 5
    add si, ax
.copy:
    push ss
    pop es
    mov cx, 16
    rep movsw
    pop si
    push 0xA000
    pop ds
    mov bx, bp
    mov ax, bx
    shl bx, 3
    sub bx, ax
    inc bx
    mov bh, 16
    mov dx, 0x3180
    mov cx, bp
    jcxz .cells
.offset:
    add dx, 0x210
    loop .offset
.cells:
    mov ax, 1
    mov cx, 0x0202
    call 0x4000:0x0369
.next:
    inc bp
    cmp bp, 4
    jb .member
    pop es
    pop ds
    popa
    ret

status_sprites_body:
    test ax, ax
    jnz .members
    mov dl, 15
    jmp hide_status_body
.members:
    xor cl, cl
.member:
    mov al, cl
    xor ah, ah
    mov si, ax
    shl si, 5
    add si, 0xD71A
    mov di, ax
    shl di, 5
    sub di, ax
    add di, 0xD000
    mov al, [ss:si+2]
    test al, 3
    jnz .hide
    mov bx, 16
    test al, 0x80
    jnz .draw
    mov bx, 32
    test al, 0x40
    jnz .draw
    mov bx, 48
    test al, 0x20
    jnz .draw
    mov bx, 64
    test al, 0x04
    jnz .draw
    mov bx, 80
    test al, 0x08
    jnz .draw
    xor bx, bx
    test al, al
    jnz .draw
    mov bx, 112
    mov al, [ss:si+7]
    cmp al, [ss:di+11]
    jne .stat
    mov bx, 144
    mov al, [ss:si+8]
    cmp al, [ss:di+12]
    jne .stat
    mov bx, 176
    mov al, [ss:si+9]
    cmp al, [ss:di+13]
    jne .stat
.hide:
    mov dl, 1
    shl dl, cl
    call hide_status_body
    jmp .next
.stat:
    jae .draw
    add bx, 16
.draw:
    call status_pass
.next:
    inc cl
    cmp cl, 4
    jb .member
    ret

status_pass:                    ; BX the pose offset, CL the first slot; slots CL-3
    pusha
    push ds
    mov si, 0x0F00
    add si, bx
    cmp byte [ss:0xDC17], 0
    je .phase
    add si, 8
.phase:
    mov ax, 0x8000
    mov ds, ax
    mov al, cl
    xor ah, ah
    mov bp, ax
.slot:
    mov di, bp
    shl di, 4
    add di, 0xC02C
    mov dx, bp
    shl dx, 6
    mov ax, bp
    shl ax, 3
    sub dx, ax                  ; DL = 56 x the slot
    xor bx, bx
.entry:
    mov ax, [si+bx]
    add ax, 0x0E40
    or ah, 0x20
    mov [ss:di], ax
    mov al, 108
    cmp bx, 4
    jb .y
    mov al, 116
.y:
    mov [ss:di+2], al
    mov al, dl
    test bx, 2
    jz .x
    add al, 8
.x:
    mov [ss:di+3], al
    add di, 4
    add bx, 2
    cmp bx, 8
    jb .entry
    inc bp
    cmp bp, 4
    jb .slot
    pop ds
    popa
    ret

hide_status_body:               ; DL bit n: hide slot n's four entries; AX = 144
    push cx
    push di
    push dx
    mov ax, 144
    mov di, 0xC02E
    mov cx, 4
.slot:
    test dl, 1
    jz .skip
    mov word [ss:di], 0x0090
    mov word [ss:di+4], 0x0090
    mov word [ss:di+8], 0x0090
    mov word [ss:di+12], 0x0090
.skip:
    shr dl, 1
    add di, 16
    loop .slot
    pop dx
    pop di
    pop cx
    ret

target_palette_body:
    pusha
    push ds
    push es
    push ss
    mov bl, [ss:0xDBFF]
    xor bh, bh
    push bx
    shl bx, 1
    mov si, [ss:bx+0xD535]
    mov ax, [ss:bx+0xD545]
    mov ds, [ss:bx+0xD53D]
    pop bx
    push bx
    shl bx, 5
    test byte [ss:bx+0xD71C], 2
    pop bx
    jz .variant
    add si, 192
    jmp .copy
.variant:
    push ax
    mov al, [ss:bx+0xD54D]
    xor ah, ah
    shl ax, 5
    add si, ax
    pop ax
.copy:
    mov cx, 1
    mov di, 0xC400
    cmp dl, 0
    je .set
    mov di, 0xC600
.set:
    call 0x4000:0x0582
    pop ss
    pop es
    pop ds
    popa
    ret

CART_BEGIN 0x400000
start:
    hlt
    jmp start
CART_END start
