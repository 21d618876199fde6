; Stand-ins for the shops of bank 0x34 (the command menu, its screen, cursors and description
; row), written from the routines' descriptions, for the differential tests in
; tests/game/routines/shops. Each entry sits at the game's ROM address and jumps to a body placed
; from 0x34D000 on. These are stand-ins, not the game's code. Beside them: the shops table, the
; prices, the item records and descriptions the tests read, and a VBlank handler that counts
; frames (0x340F00).
;
; Routines they call that are translated already (wait_vblank, set_sprite_16x16, the frozen field
; display 0x3490CD/0x349195, ...) have no code here: the tests install their natives on both sides.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

SET_SPRITE   equ 0x0839
DRAW_WINDOW  equ 0x0503
DRAW_TEXT    equ 0x091D
FORMAT_GOLD  equ 0x8083
SHOP_TEXT    equ 0xF000             ; text key k at SHOP_TEXT + 16 (k - 196), as the tests load them

%define KEY(k) (SHOP_TEXT + 0x10 * ((k) - 196))

VBLANK_COUNTER equ 0xC80C
VBLANK_FLAG    equ 0xC80E

; SOUND id: the effect through the system library (AL = id).
%macro SOUND 1
    mov al, %1
    call 0x8518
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

; FRAME_STEP n: the sprite table and palettes out, groups 1..n blinked, one frame.
%macro FRAME_STEP 1
    call 0x4000:0x075B
    call 0x4000:0x078A
    mov al, %1
    call 0xA865
    call 0x4000:0x0009
%endmacro

; TILES first, count, segment, source.
%macro TILES 4
    mov ax, %1
    mov cx, %2
    push %3
    pop ds
    mov si, %4
    call 0x4000:0x028E
%endmacro

; LIVE_CURSOR index, places: sprite group 0 on the place of the index byte's row.
%macro LIVE_CURSOR 2
    mov bl, [ss:%1]
    mov bh, 0
    shl bx, 1
    mov bx, [cs:bx + %2]
    mov [ss:0x014A], bx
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

    AT 0x9C62
    jmp shop_body
    AT 0x9DBE
command_handlers:               ; 0x349DBE: buy, sell, leave
    dw 0xA057, 0x9DF5, leave_command
leave_command:
    inc word [ss:0xDF94]
    stc
    ret
    AT 0x9DF5
    jmp sell_body
    AT 0x9F4A
    jmp confirm_sale_body
    AT 0xA057
    jmp buy_body
    AT 0xA14E
    jmp confirm_purchase_body
    AT 0xA253
purchase_handlers:              ; 0x34A253: into the inventory, onto a member
    dw 0xA473, 0xA28A
    AT 0xA28A
    jmp equip_body
    AT 0xA473
    jmp buy_into_inventory_body
    AT 0xA520
    jmp purchase_question_body
    AT 0xA57F
    jmp sale_question_body
    AT 0xA67A
    jmp stock_page_body
    AT 0xA7A3
    jmp stock_item_body
    AT 0xA80E
    jmp item_name_body
    AT 0xA83E
    jmp show_group_body
    AT 0xA854
    jmp hide_group_body
    AT 0xA865
    jmp blink_body
    AT 0xA8C5
    jmp command_cursor_body
    AT 0xA8E6
    dw 0x2CC8, 0x34C8, 0x3CC8
    AT 0xA8EC
    jmp stock_cursor_body
    AT 0xA90D
    dw 0x7018, 0x7818, 0x8018
    AT 0xA913
    jmp purchase_cursor_body
    AT 0xA934
    dw 0x34A0, 0x3CA0
    AT 0xA938
    jmp member_cursor_body
    AT 0xA959
    dw 0x2010, 0x3010, 0x4010, 0x5010
    AT 0xA961
    jmp sell_cursor_body
    AT 0xA982
    dw 0x2010, 0x2810, 0x3010, 0x3810, 0x4010, 0x4810, 0x5010, 0x5810
    AT 0xA992
    jmp choice_cursor_body
    AT 0xA9B3
    dw 0x34A0, 0x3CA0
    AT 0xA9B7
    jmp main_screen_body
    AT 0xAABA
    jmp member_screen_body
    AT 0xAB69
    jmp sale_inventory_body
    AT 0xAC44
    mov al, 0xFF                ; draw_empty_shop_description_sprites
    jmp description_body
    AT 0xAC88
    jmp pair_description_body
    AT 0xACD6
    jmp open_row_body
    AT 0xACED
    jmp close_row_body

    AT 0xC127
prices:                         ; 0x34C127: item i costs 100 i + 7 (u32), but for 0x40-0x46
%assign i 0
%rep 256
%if i == 0x40
    dd 1000
%elif i == 0x43
    dd 1001
%elif i == 0x44
    dd 3
%elif i == 0x46
    dd 0x7FFFFFFF
%else
    dd 100 * i + 7
%endif
%assign i i + 1
%endrep
    AT 0xC527
shops:                          ; 0x34C527: 22 rows of ten item ids
    db 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A  ; shop 0: ten, no end
    db 0xFF, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39  ; shop 1: none
    db 0x41, 0x42, 0xFF, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49  ; shop 2: two
    db 0x51, 0x52, 0x53, 0x54, 0xFF, 0x55, 0x56, 0x57, 0x58, 0x59  ; shop 3: four
    db 0x60, 0x61, 0x62, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF  ; shop 4: three
%assign n 5                     ; shops 5-21: (n - 5) mod 11 ids, then the end if fewer than ten
%rep 17
%assign i 0
%rep 10
%if i < (n - 5) % 11
    db 0x60 + i + n
%else
    db 0xFF
%endif
%assign i i + 1
%endrep
%assign n n + 1
%endrep
debug_shop:                     ; 0x34C603: the debug shop's 252 ids
%assign i 0
%rep 252
    db i
%assign i i + 1
%endrep

    AT 0xD000
; Far entries of the near routines, for the tests that run them on one machine.
    call 0xA9B7                 ; 0x34D000: draw_shop_main_screen
    retf
    call 0xA057                 ; 0x34D004: run_shop_buy_menu
    retf
    call 0xA14E                 ; 0x34D008: confirm_shop_purchase
    retf
    call 0x9DF5                 ; 0x34D00C: run_shop_sell_menu
    retf
    call 0x9F4A                 ; 0x34D010: confirm_shop_sale
    retf
    call 0xA28A                 ; 0x34D014: buy_and_equip_shop_item
    retf

    AT 0xD100
; The shop, AL the shop number.
shop_body:
    pusha
    push ds
    push es
    push ss
    mov [ss:0xD852], al
    cmp al, 22
    jne .purse
    mov word [ss:0xD0A2], 0x423F
    mov word [ss:0xD0A4], 0x000F
.purse:
    mov ax, 0
    mov ds, ax
    call 0x90CD
    call 0xAC44
    TILES 0x0080, 0x20, 0x9000, 0x2480
    TILES 0x00A0, 0x2C, 0x9000, 0x2AC0
    TILES 0x01F5, 0x02, 0x4000, 0xC85B
    TILES 0x00E4, 0x0C, 0x4000, 0xC89B
    mov ax, 0
    mov ds, ax
    mov es, ax
    mov byte [ss:0xD841], 0
    mov byte [ss:0xD842], 0
    mov byte [ss:0xD843], 1
    mov byte [ss:0xD844], 0
    mov byte [ss:0xD845], 0
    mov byte [ss:0xD846], 0
    mov byte [ss:0xD853], 0
    mov byte [ss:0xD854], 0
    mov byte [ss:0xD855], 0
    mov byte [ss:0xD856], 0
    mov byte [ss:0xD85D], 0
    mov al, [ss:0xD852]
    mov ah, 10
    mul ah
    mov si, ax
    add si, 0xC527
    mov cx, 10
    mov dl, 0
.count:
    mov al, [cs:si]
    cmp al, 0xFF
    je .counted
    inc dl
    inc si
    loop .count
.counted:
    cmp byte [ss:0xD852], 22
    jne .store
    mov dl, 0xFC
.store:
    mov [ss:0xD854], dl
    call 0xA8C5
    call 0xA9B7
    FRAME_STEP 0
.keys:
    call 0x4000:0x005C
    mov ax, [ss:0xC806]
    mov dl, 2
    mov si, 0xD841
    test ax, 0x08
    jz .a
    SOUND 148
    jmp .leave
.a:
    test ax, 0x04
    jz .up
    mov bl, [ss:0xD841]
    mov bh, 0
    shl bx, 1
    mov ax, [cs:bx + 0x9DBE]
    call ax
    jc .leave
    call 0xAC44
    call 0xA9B7
    jmp .tail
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
    SOUND 146
.tail:
    call 0xA8C5
    FRAME_STEP 0
    jmp .keys
.leave:
    call 0x9195
    pop ss
    pop es
    pop ds
    popa
    retf

; The shop's screen.
main_screen_body:
    pusha
    push ds
    push es
    push ss
    test byte [ss:0xD852], 1
    jnz .odd
    WINDOW 1, 0x0001, 0x0308
    TEXT 0x0103, KEY(215)
    jmp .box
.odd:
    WINDOW 1, 0x0001, 0x0307
    TEXT 0x0103, KEY(216)
.box:
    WINDOW 0, 0x0D01, 0x051C
    WINDOW 1, 0x0D01, 0x051C
    TEXT 0x0E05, KEY(217)
    WINDOW 1, 0x0519, 0x0504
    TEXT 0x061A, KEY(218)
    TEXT 0x071A, KEY(219)
    TEXT 0x081A, KEY(220)
    WINDOW 1, 0x0A13, 0x030A
    call FORMAT_GOLD
    GOLD_TEXT 0x0B14, KEY(221)
    pop ss
    pop es
    pop ds
    popa
    ret

command_cursor_body:
    LIVE_CURSOR 0xD841, 0xA8E6
stock_cursor_body:
    LIVE_CURSOR 0xD842, 0xA90D
purchase_cursor_body:
    LIVE_CURSOR 0xD843, 0xA934
member_cursor_body:
    LIVE_CURSOR 0xD844, 0xA959
sell_cursor_body:
    LIVE_CURSOR 0xD845, 0xA982
choice_cursor_body:
    LIVE_CURSOR 0xD846, 0xA9B3

; Group AL on the cursor drawn last, two pixels right.
show_group_body:
    and al, 0x3F
    mov ah, 0
    shl ax, 2
    mov bx, [ss:0x014A]
    add bl, 2
    mov dx, 0x3FFB
    call 0x4000:SET_SPRITE
    ret

; Group AL parked off the right edge.
hide_group_body:
    and al, 0x3F
    mov ah, 0
    shl ax, 2
    mov bx, 0x00E0
    mov dx, 0x3FFB
    call 0x4000:SET_SPRITE
    ret

; Groups 1..AL shown on odd counts, blank on even ones.
blink_body:
    inc byte [ss:0xD85D]
    cmp al, 0
    je .done
    mov dl, al
    mov di, 0xC010
.group:
    mov ax, 0x3FFB
    mov cx, 4
.sprite:
    test byte [ss:0xD85D], 1
    jnz .shown
    mov word [ss:di], 0x21FF
    jmp .next
.shown:
    mov [ss:di], ax
.next:
    inc ax
    add di, 4
    loop .sprite
    dec dl
    jnz .group
.done:
    ret

; The description of the pair at SS:SI, or the blank one for an empty pair.
pair_description_body:
    mov al, [ss:si]
    cmp byte [ss:si + 1], 0xFF
    jne description_body
    mov al, 0xFF
; The description of record AL in the sprites after the field's.
description_body:
    mov ah, 27
    mul ah
    mov si, ax
    add si, 0x53E0
    mov al, [ss:0xD850]
    push ax
    mov ah, 0
    add ax, 12
    shl ax, 2
    add ax, 0xC000
    mov di, ax
    pop ax
    mov ax, 0x9000
    mov es, ax
    mov bl, 8
    mov cx, 26
.char:
    mov al, [es:si]
    mov ah, 0x2F
    mov [ss:di], ax
    mov byte [ss:di + 2], 4
    mov [ss:di + 3], bl
    add bl, 8
    inc si
    add di, 4
    loop .char
    ret

open_row_body:
    WINDOW 1, 0x0001, 0x021C
    in al, 0x06
    add al, 26
    out 0x06, al
    ret

close_row_body:
    in al, 0x06
    sub al, 26
    out 0x06, al
    mov bx, 0x0001
    mov cx, 0x021C
    mov si, 0x2800
    mov di, 0x1800
    call 0x1ECB
    ret

; KEY_WAIT n: blinking frames until a key is newly pressed.
%macro KEY_WAIT 1
%%wait:
    mov al, %1
    call 0xA865
    call 0x4000:0x075B
    call 0x4000:0x0009
    call 0x4000:0x005C
    cmp word [ss:0xC804], 0
    je %%wait
%endmacro

; TEXT_AT_BX offset: the text at CS:offset on screen map 1 at BX.
%macro TEXT_AT_BX 1
    push cs
    pop ds
    mov si, %1
    mov ax, 1
    call 0x4000:DRAW_TEXT
%endmacro

; The buy menu.
buy_body:
    SOUND 147
    WINDOW 1, 0x0001, 0x021C
    in al, 0x06
    add al, 26
    out 0x06, al
    mov al, 1
    call 0xA83E
.screen:
    WINDOW 0, 0x0D01, 0x051C
    WINDOW 1, 0x0D01, 0x051C
    call 0xA67A
    call 0xA8EC
    mov si, 0xD855
    call 0xAC88
    FRAME_STEP 1
.keys:
    call 0x4000:0x005C
    mov ax, [ss:0xC806]
    mov dl, 2
    mov si, 0xD842
    test ax, 0x08
    jz .a
    SOUND 148
    jmp .exit
.a:
    test ax, 0x04
    jz .up
    mov al, [ss:0xD853]
    add al, [ss:0xD842]
    cmp al, [ss:0xD854]
    jb .buy
    SOUND 42
    jmp .tail
.buy:
    SOUND 147
    call 0xA14E
    jc .exit
    jmp .screen
.up:
    test ax, 0x10
    jz .down
    mov al, [ss:0xD842]
    cmp al, 0
    je .up_scroll
    dec al
    jmp .moved
.up_scroll:
    cmp byte [ss:0xD853], 0
    je .moved
    dec byte [ss:0xD853]
    jmp .moved
.down:
    test ax, 0x40
    jz .tail
    mov bl, [ss:0xD854]
    mov bh, 2
    cmp bl, 3
    jae .rows
    mov bh, bl
    sub bh, 1
    jnc .rows
    mov bh, 0
.rows:
    mov al, [ss:0xD842]
    cmp al, bh
    jae .scroll
    inc al
    jmp .moved
.scroll:
    mov bl, [ss:0xD854]
    sub bl, 3
    jnc .bound
    mov bl, 0
.bound:
    mov ah, [ss:0xD853]
    cmp ah, bl
    jae .moved
    inc byte [ss:0xD853]
.moved:
    mov [ss:0xD842], al
    call 0xA67A
    mov si, 0xD855
    call 0xAC88
    SOUND 146
.tail:
    call 0xA8EC
    FRAME_STEP 1
    jmp .keys
.exit:
    mov ax, 4
    mov dx, 0x3FFB
    mov bx, 0x00E0
    call 0x4000:SET_SPRITE
    in al, 0x06
    sub al, 26
    out 0x06, al
    mov bx, 0x0001
    mov cx, 0x021C
    mov si, 0x2800
    mov di, 0x1800
    call 0x1ECB
    clc
    ret

; The purchase question, after the gold check.
confirm_purchase_body:
    mov ax, 0
    mov ds, ax
    mov es, ax
    mov ax, [ss:0xD0A4]
    cmp ax, [ss:0xD84E]
    ja .affordable
    jb .short
    mov ax, [ss:0xD0A2]
    cmp ax, [ss:0xD84C]
    jae .affordable
.short:
    WINDOW 0, 0x0D01, 0x051C
    WINDOW 1, 0x0D01, 0x051C
    TEXT 0x0E05, KEY(199)
    mov ax, 0
    mov dx, 0x3FFB
    mov bx, 0x00E0
    call 0x4000:SET_SPRITE
    call 0x4000:0x075B
    SOUND 42
    KEY_WAIT 1
    clc
    ret
.affordable:
    call 0xA913
    call 0xA520
    FRAME_STEP 1
.keys:
    call 0x4000:0x005C
    mov ax, [ss:0xC806]
    mov dl, 1
    mov si, 0xD843
    test ax, 0x08
    jz .a
    SOUND 148
    jmp .done
.a:
    test ax, 0x04
    jz .up
    mov bl, [ss:0xD843]
    mov bh, 0
    shl bx, 1
    mov ax, [cs:bx + 0xA253]
    call ax
    jc .done
    call 0xA520
    jmp .tail
.up:
    test ax, 0x10
    jz .down
    mov al, [ss:0xD843]
    sub al, 1
    jnc .set
    mov al, dl
    jmp .set
.down:
    test ax, 0x40
    jz .tail
    mov al, [ss:0xD843]
    inc al
    cmp al, dl
    jbe .set
    mov al, 0
.set:
    mov [ss:0xD843], al
    SOUND 146
.tail:
    call 0xA913
    FRAME_STEP 1
    jmp .keys
.done:
    mov bx, 0x0614
    mov cx, 0x0405
    mov si, 0x2800
    mov di, 0x1800
    call 0x1ECB
    clc
    ret

; The purchase question's box.
purchase_question_body:
    push cs
    pop ds
    WINDOW 0, 0x0D01, 0x051C
    WINDOW 1, 0x0D01, 0x051C
    TEXT 0x0E05, KEY(207)
    WINDOW 1, 0x0614, 0x0405
    TEXT 0x0715, KEY(208)
    TEXT 0x0815, KEY(209)
    ret

; The stock item into the first free inventory slot.
buy_into_inventory_body:
    mov si, 0xD07C
    mov cx, 8
.find:
    cmp byte [ss:si + 1], 0xFF
    je .found
    add si, 2
    loop .find
    TEXT 0x0E05, KEY(205)
    SOUND 42
    KEY_WAIT 1
    clc
    ret
.found:
    mov al, [ss:0xD855]
    mov [ss:si], al
    mov al, [ss:0xD856]
    mov [ss:si + 1], al
    mov ax, [ss:0xD0A2]
    sub ax, [ss:0xD84C]
    mov [ss:0xD0A2], ax
    mov ax, [ss:0xD0A4]
    sbb ax, [ss:0xD84E]
    mov [ss:0xD0A4], ax
    mov ax, 1
    mov dl, [ss:0xD855]
    mov bx, 0x0E05
    call 0xA80E
    TEXT_AT_BX KEY(206)
    SOUND 161
    KEY_WAIT 1
    stc
    ret

; The gold window, the three visible rows, the arrows and the entry under the cursor.
stock_page_body:
    push ds
    push es
    WINDOW 1, 0x0A13, 0x030A
    call FORMAT_GOLD
    GOLD_TEXT 0x0B14, KEY(213)
    push cs
    pop ds
    push word 0x9000
    pop es
    mov al, [ss:0xD852]
    mov ah, 10
    mul ah
    mov si, ax
    add si, 0xC527
    mov al, [ss:0xD853]
    mov ah, 0
    add si, ax
    mov bx, 0x0E05
    mov cx, 3
.row:
    mov al, [si]
    push si
    push cx
    push bx
    call 0xA7A3
    pop bx
    pop cx
    pop si
    inc si
    add bh, 1
    loop .row
    mov dx, 0x1FD6
    cmp byte [ss:0xD853], 0
    je .top
    mov dx, 0x1FF5
.top:
    mov ax, 1
    mov bx, 0x0D09
    mov cx, 0x0101
    call 0x4000:0x02BC
    mov al, [ss:0xD854]
    sub al, 3
    jnc .last
    mov al, 0
.last:
    mov dx, 0x1FDC
    cmp [ss:0xD853], al
    jae .bottom
    mov dx, 0x1FF6
.bottom:
    mov ax, 1
    mov bx, 0x1109
    mov cx, 0x0101
    call 0x4000:0x02BC
    mov al, [ss:0xD852]
    mov ah, 10
    mul ah
    mov si, ax
    add si, 0xC527
    mov al, [ss:0xD853]
    add al, [ss:0xD842]
    mov ah, 0
    add si, ax
    mov al, [si]
    mov [ss:0xD855], al
    mov bl, al
    mov bh, 0
    shl bx, 1
    mov bx, [es:bx + 0x41E0]
    mov al, [es:bx + 3]
    mov [ss:0xD856], al
    mov bl, [ss:0xD855]
    mov bh, 0
    shl bx, 2
    mov ax, [bx + 0xC127]
    mov [ss:0xD84C], ax
    mov ax, [bx + 0xC129]
    mov [ss:0xD84E], ax
    pop es
    pop ds
    ret

; One stock row: AL the item, BX the row.
stock_item_body:
    push ds
    push cs
    pop ds
    push word 0x9000
    pop es
    push bx
    mov dl, al
    mov bl, al
    mov bh, 0
    shl bx, 1
    mov bx, [es:bx + 0x41E0]
    mov dh, [es:bx + 3]
    mov bl, dl
    mov bh, 0
    shl bx, 2
    mov ax, [bx + 0xC127]
    mov [ss:0xD84C], ax
    mov ax, [bx + 0xC129]
    mov [ss:0xD84E], ax
    pop bx
    push bx
    mov ax, 1
    call 0x7C51
    push word [ss:0xD0A2]
    push word [ss:0xD0A4]
    mov ax, [ss:0xD84C]
    mov [ss:0xD0A2], ax
    mov ax, [ss:0xD84E]
    mov [ss:0xD0A4], ax
    call FORMAT_GOLD
    pop word [ss:0xD0A4]
    pop word [ss:0xD0A2]
    pop bx
    push bx
    mov bl, 20
    TEXT_AT_BX KEY(214)
    pop bx
    push bx
    mov bl, 20
    push 0
    pop ds
    mov si, 0xD7EF
    mov ax, 1
    call 0x4000:DRAW_TEXT
    pop bx
    pop ds
    ret

; The item DL's name up to its first blank, at BX on screen map AL.
item_name_body:
    push ds
    push ax
    mov al, dl
    mov ah, 8
    mul ah
    mov si, ax
    add si, 0x4BE0
    push word 0x9000
    pop ds
    mov cx, 0
    push si
.len:
    cmp byte [si], 0xD9
    je .end
    cmp byte [si], 0xFF
    je .end
    inc cx
    inc si
    cmp cx, 64
    jb .len
.end:
    pop si
    pop ax
    call 0x7D06
    pop ds
    ret

; SLOT_PAIR: BX = 2 x the sell cursor, SI its inventory pair.
%macro SLOT_PAIR 0
    mov bl, [ss:0xD845]
    mov bh, 0
    shl bx, 1
    mov si, bx
    add si, 0xD07C
%endmacro

; The sell menu.
sell_body:
    SOUND 147
    WINDOW 1, 0x0001, 0x021C
    in al, 0x06
    add al, 26
    out 0x06, al
    mov al, 1
    call 0xA83E
.screen:
    WINDOW 0, 0x0D01, 0x051C
    WINDOW 1, 0x0D01, 0x051C
    TEXT 0x0E05, KEY(196)
    call 0xAB69
    call 0xA961
    FRAME_STEP 1
.keys:
    call 0x4000:0x005C
    mov ax, [ss:0xC806]
    mov dl, 7
    mov si, 0xD845
    test ax, 0x08
    jz .a
    SOUND 148
    jmp .exit
.a:
    test ax, 0x04
    jz .up
    SOUND 147
    SLOT_PAIR
    cmp byte [ss:si + 1], 0xFF
    jne .offer
    push ds
    TEXT 0x0E05, KEY(197)
    pop ds
    SOUND 42
    KEY_WAIT 1
    push ds
    TEXT 0x0E05, KEY(198)
    pop ds
    jmp .tail
.offer:
    call 0x9F4A
    jc .exit
    jmp .screen
.up:
    test ax, 0x10
    jz .down
    mov al, [ss:0xD845]
    sub al, 1
    jnc .set
    mov al, dl
    jmp .set
.down:
    test ax, 0x40
    jz .tail
    mov al, [ss:0xD845]
    inc al
    cmp al, dl
    jbe .set
    mov al, 0
.set:
    mov [ss:0xD845], al
    SOUND 146
.tail:
    call 0xA961
    SLOT_PAIR
    call 0xAC88
    FRAME_STEP 1
    jmp .keys
.exit:
    mov bx, 0x0302
    mov cx, 0x0A0D
    mov si, 0x2800
    mov di, 0x1800
    call 0x1ECB
    mov al, 1
    call 0xA854
    call 0xACED
    clc
    ret

; The sale question: the price, then yes (sold) or no.
confirm_sale_body:
    mov ax, 0
    mov ds, ax
    mov es, ax
    mov al, 2
    call 0xA83E
    call 0xA992
    call 0xA57F
    jc .refused
    FRAME_STEP 2
.keys:
    call 0x4000:0x005C
    mov ax, [ss:0xC806]
    mov dl, 1
    mov si, 0xD846
    test ax, 0x08
    jz .a
    push word 148
    jmp .done
.a:
    test ax, 0x04
    jz .up
    cmp byte [ss:0xD846], 0
    jne .no
    mov ax, [ss:0xD0A2]
    add ax, [ss:0xD84C]
    mov [ss:0xD0A2], ax
    mov ax, [ss:0xD0A4]
    adc ax, [ss:0xD84E]
    mov [ss:0xD0A4], ax
    cmp ax, 0x000F
    ja .cap
    jb .sold
    cmp word [ss:0xD0A2], 0x423F
    jbe .sold
.cap:
    mov word [ss:0xD0A2], 0x423F
    mov word [ss:0xD0A4], 0x000F
.sold:
    mov bl, [ss:0xD845]
    mov bh, 0
    shl bx, 1
    mov word [ss:bx + 0xD07C], 0xFFFF
    push word 161
    jmp .done
.no:
    push word 148
    jmp .done
.up:
    test ax, 0x10
    jz .down
    mov al, [ss:0xD846]
    sub al, 1
    jnc .set
    mov al, dl
    jmp .set
.down:
    test ax, 0x40
    jz .tail
    mov al, [ss:0xD846]
    inc al
    cmp al, dl
    jbe .set
    mov al, 0
.set:
    mov [ss:0xD846], al
    SOUND 146
.tail:
    call 0xA992
    FRAME_STEP 2
    jmp .keys
.refused:
    push word 42
.done:
    pop ax
    call 0x8518
    mov bx, 0x0614
    mov cx, 0x0405
    mov si, 0x2800
    mov di, 0x1800
    call 0x1ECB
    mov al, 2
    call 0xA854
    clc
    ret

; The sale price of the slot under the cursor and the question; CF = 1 when it has none.
sale_question_body:
    push cs
    pop ds
    WINDOW 0, 0x0D01, 0x051C
    WINDOW 1, 0x0D01, 0x051C
    TEXT 0x0E05, KEY(210)
    push word 0x9000
    pop es
    SLOT_PAIR
    mov bl, [ss:si]
    mov bh, 0
    shl bx, 1
    mov bx, [es:bx + 0x41E0]
    mov cl, [es:bx + 3]
    mov ch, 0
    mov bl, [ss:si]
    mov bh, 0
    shl bx, 2
    mov ax, [bx + 0xC127]
    mov dx, [bx + 0xC129]
    cmp cl, 0xFE
    jne .counted
    shr dx, 1
    rcr ax, 1
    jmp .store
.counted:
    mov bl, [ss:si + 1]
    mov bh, 0
    shl bx, 4
    push si
    push cx
    mov si, ax
    mov di, dx
    or bx, bx                   ; a count of 0 is 65,536: the price shifted up a word
    jnz .multiply
    mov dx, ax
    mov ax, 0
    jmp .multiplied
.multiply:
    mov ax, di
    mul bx
    mov cx, ax
    mov ax, si
    mul bx
    add dx, cx
.multiplied:
    pop cx
    pop si
%rep 5
    shr dx, 1
    rcr ax, 1
%endrep
    cmp dx, cx
    jae .fail
    div cx
    mov dx, 0
.store:
    mov [ss:0xD84C], ax
    mov [ss:0xD84E], dx
    push word [ss:0xD0A2]
    push word [ss:0xD0A4]
    mov ax, [ss:0xD84C]
    mov [ss:0xD0A2], ax
    mov ax, [ss:0xD84E]
    mov [ss:0xD0A4], ax
    call FORMAT_GOLD
    pop word [ss:0xD0A4]
    pop word [ss:0xD0A2]
    push 0
    pop ds
    mov si, 0xD7EF
    mov ax, 1
    mov bx, 0x0E09
    call 0x4000:DRAW_TEXT
    push cs
    pop ds
    WINDOW 1, 0x0614, 0x0405
    TEXT 0x0715, KEY(211)
    TEXT 0x0815, KEY(212)
    clc
    ret
.fail:
    mov word [ss:0xD84C], 0
    mov word [ss:0xD84E], 0
    stc
    ret

; The gold window and the eight inventory rows.
sale_inventory_body:
    push ss
    pop ds
    WINDOW 1, 0x0A13, 0x030A
    call FORMAT_GOLD
    GOLD_TEXT 0x0B14, KEY(223)
    WINDOW 1, 0x0302, 0x0A0D
    push ss
    pop ds
%assign s 0
%rep 8
    mov ax, 1
    mov bx, ((4 + s) << 8) | 3
    mov dx, [ss:0xD07C + 2 * s]
    call 0x7C51
%assign s s + 1
%endrep
    push ss
    pop ds
    ret

; SKIP step: the member byte at SS:SI moved on while the member there is absent, four tries.
%macro SKIP 1
    push ax
    push bx
    push cx
    mov cx, 4
%%try:
    mov bl, [ss:si]
    and bx, 3
    mov ax, bx
    shl bx, 5
    sub bx, ax
    cmp byte [ss:bx + 0xD000], 0xFF
    jne %%found
    mov al, [ss:si]
    add al, %1
    and al, 3
    mov [ss:si], al
    loop %%try
%%found:
    pop cx
    pop bx
    pop ax
%endmacro

; REFUSE_EQUIP offset: the message, the refusal sound until a key, the member question again.
%macro REFUSE_EQUIP 1
    TEXT 0x0E05, %1
    SOUND 42
    KEY_WAIT 2
    TEXT 0x0E05, KEY(203)
    jmp .tail
%endmacro

; Buying onto a member's equipment.
equip_body:
    SOUND 147
    mov al, 2
    call 0xA83E
    call 0xAABA
    call 0xA938
    FRAME_STEP 2
.keys:
    call 0x4000:0x005C
    mov ax, [ss:0xC806]
    mov dl, 3
    mov si, 0xD844
    test ax, 0x08
    jz .a
    SOUND 148
    clc
    jmp .leave
.a:
    test ax, 0x04
    jz .up
    mov al, [ss:0xD844]
    mov ah, 31
    mul ah
    mov si, ax
    add si, 0xD000
    mov al, [ss:si + 10]
    test al, 0x20
    jz .all
    add si, 23
    mov cx, 4
    jmp .find
.all:
    test al, 0x80
    jz .no_class
    add si, 15
    mov cx, 8
.find:
    cmp byte [ss:si + 1], 0xFF
    je .free
    add si, 2
    loop .find
    REFUSE_EQUIP KEY(200)
.no_class:
    REFUSE_EQUIP KEY(201)
.free:
    mov di, 0xD855
    call 0x437E
    jnc .take
    REFUSE_EQUIP KEY(202)
.take:
    mov al, [ss:0xD855]
    mov [ss:si], al
    mov al, [ss:0xD856]
    mov [ss:si + 1], al
    mov ax, [ss:0xD0A2]
    sub ax, [ss:0xD84C]
    mov [ss:0xD0A2], ax
    mov ax, [ss:0xD0A4]
    sbb ax, [ss:0xD84E]
    mov [ss:0xD0A4], ax
    mov ax, 1
    mov dl, [ss:0xD855]
    mov bx, 0x0E05
    call 0xA80E
    TEXT_AT_BX KEY(204)
    SOUND 161
    KEY_WAIT 2
    stc
    jmp .leave
.up:
    test ax, 0x10
    jz .down
    mov al, [ss:0xD844]
    sub al, 1
    jnc .set_up
    mov al, dl
.set_up:
    mov [ss:0xD844], al
    SKIP -1
    SOUND 146
    jmp .tail
.down:
    test ax, 0x40
    jz .tail
    mov al, [ss:0xD844]
    inc al
    cmp al, dl
    jbe .set_down
    mov al, 0
.set_down:
    mov [ss:0xD844], al
    SKIP 1
    SOUND 146
.tail:
    call 0xA938
    FRAME_STEP 2
    jmp .keys
.leave:
    pushf
    mov bx, 0x0302
    mov cx, 0x0A0B
    mov si, 0x2000
    mov di, 0x1000
    call 0x1ECB
    mov bx, 0x0302
    mov cx, 0x0A0B
    mov si, 0x2800
    mov di, 0x1800
    call 0x1ECB
    mov al, 2
    call 0xA854
    popf
    ret

; The member panel of buying onto a member.
member_screen_body:
    pusha
    push ds
    push es
    push ss
    WINDOW 1, 0x0D01, 0x051C
    TEXT 0x0E05, KEY(222)
    WINDOW 0, 0x0302, 0x0A0B
    WINDOW 1, 0x0302, 0x0A0B
    call 0x935B
%assign i 0
%rep 4
    mov ax, 1
    mov dx, i
    mov bx, 0x0403 + 0x200 * i
    call 0x923C
%assign i i + 1
%endrep
    push 0
    pop ds
%assign i 0
%rep 4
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

    AT SHOP_TEXT
%assign i 0
%rep 28
    db 0x50 + i, 0x20 + i, 0xFF
    times 13 db 0xFF
%assign i i + 1
%endrep

    AT 0xFFFF
    inc ax

CART_BANK 0x39
    AT 0x41E0
item_pointers:                  ; 0x3941E0 (0x9000:0x41E0): item id i's record at 0x7000 + 8i
%assign i 0
%rep 256
    dw 0x7000 + 8 * i
%assign i i + 1
%endrep
    AT 0x4BE0
names:                          ; 0x394BE0: eight characters per item: three letters, a blank
%assign i 0
%rep 256
    db 0x30 + (i & 0x0F), 0x40 + (i >> 4), 0x31, 0xD9, 0x32, 0x33, 0xFF, 0xFF
%assign i i + 1
%endrep
    AT 0x53E0
descriptions:                   ; 0x3953E0: 27 characters per item
%assign i 0
%rep 256
%assign c 0
%rep 27
    db (i + c) & 0x7F
%assign c c + 1
%endrep
%assign i i + 1
%endrep
    AT 0x7000
items:                          ; 0x397000: eight bytes per item; full uses (+3) 50, 0xFE for
                                ; every fourth item, 1 for item 0x44 and 0 for item 0x45
%assign i 0
%rep 256
%if i == 0x44
    db 0x02, 0, 0, 1, 0, 0, 0, 0
%elif i == 0x45
    db 0x02, 0, 0, 0, 0, 0, 0, 0
%elif i % 4 == 3
    db 0x02, 0, 0, 0xFE, 0, 0, 0, 0
%else
    db 0x02, 0, 0, 50, 0, 0, 0, 0
%endif
%assign i i + 1
%endrep

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
