; Stand-ins for the field menu's party routines of bank 0x34 (the character data lookups, the
; formation tab, the compact party panel, the monster history screens, menu and bestiary list, and
; the party overview), written from the routines' descriptions, for the differential tests in
; tests/game/routines/party and progress_tab. Each entry sits at the game's ROM address and jumps to
; a body placed from 0x34D000 on. These are stand-ins, not the game's code.
;
; Routines they call that are translated already have no code here: the tests install their
; natives on both sides. Beside the code: made-up data tables in banks 0x36 (monster records)
; and 0x39 (families, ranks, meat pairs and results, descriptors, items).
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

; Translated routines the stand-ins call (far, or near within the bank).
COPY_TILES        equ 0x028E
FILL_SCREEN_RECT  equ 0x02BC
DRAW_TILEMAP      equ 0x032D
DRAW_WINDOW       equ 0x0503
COPY_PALETTES     equ 0x0582
SET_SPRITE_16     equ 0x0839
DRAW_TEXT         equ 0x091D
CHAR_TYPE_TO_GFX  equ 0x129A
LOOKUP_NAME       equ 0x12F6
DRAW_TEXT_N_WHITE equ 0x7D06
DRAW_BCD_NUMBER   equ 0x7D78
DECIMAL_TO_BCD    equ 0x7EBE
DRAW_TEXT_N_DARK  equ 0x7D3F
DRAW_BCD_LEFT     equ 0x7E68
DRAW_PLAY_TIME    equ 0x1F5A
COPY_TERMINATED   equ 0x7F06
FORMAT_3DIGIT     equ 0x7F16
WRITE_RACE_ABBR   equ 0x7F4D
FORMAT_1DIGIT     equ 0x7F84
FORMAT_2DIGIT     equ 0x7FEE
FORMAT_FLOOR      equ 0x804C
FORMAT_GOLD       equ 0x8083

; TEXT_AT segment, offset, screen, row, column: draw_text of the text at segment:offset.
%macro TEXT_AT 5
    push %1
    pop ds
    mov si, %2
    mov ax, %3
    mov bx, ((%4) << 8) | (%5)
    call 0x4000:DRAW_TEXT
%endmacro

; The overview's lines of member %1 (row %2, screen %3).
%macro OVERVIEW_MEMBER 3
    cmp byte [ss:0xD000 + 31 * %1], 0xFF
    je %%skip
    TEXT_AT cs, overview_texts + 32 * %1, %3, %2 + 1, 5
    TEXT_AT cs, overview_texts + 32 * %1 + 16, %3, %2 + 1, 15
    TEXT_AT 0, 0xD701 + 51 * %1, %3, %2, 5
    TEXT_AT 0, 0xD701 + 51 * %1 + 0x08, %3, %2, 10
    TEXT_AT 0, 0xD701 + 51 * %1 + 0x18, %3, %2 + 1, 7
    cmp byte [ss:0xD000 + 31 * %1], 0
    je %%maxhp
    push 0
    pop ds
    mov si, 0xD701 + 51 * %1 + 0x1C
    mov ax, %3
    mov bx, ((%2 + 1) << 8) | 11
    mov cl, 3
    call DRAW_TEXT_N_DARK
    jmp %%hearts
%%maxhp:
    TEXT_AT 0, 0xD701 + 51 * %1 + 0x1C, %3, %2 + 1, 11
%%hearts:
    TEXT_AT 0, 0xD701 + 51 * %1 + 0x31, %3, %2 + 1, 17
%%skip:
%endmacro

CART_BANK 0x34
    AT 0x11A0
    jmp meat_body
    AT 0x11F8
    jmp init_member_body
    AT 0x12B2
    jmp descriptor_body
    AT 0x1310
    jmp categories_body
    AT 0x14C1
    jmp prepare_body
    AT 0x1793
    jmp party_sprites_body
    AT 0x1A9F
    jmp overview_body
    AT 0x2FE2
    jmp count_members_body
    AT 0x300E
    jmp find_last_body
    AT 0x4CB1
    jmp validate_body
    AT 0x4CF9
    jmp swap_records_body
    AT 0x4E3D
    jmp swap_tiles_body
    AT 0x4EAA
    jmp swap_label_body
    AT 0x4ED4
labels:                         ; 0x344ED4: per place the window's AX and BX, the caption (x, y)
    dw 0x0000, 0x0210, 0x2098, 0
    dw 0x0001, 0x0412, 0x30A0, 0
    dw 0x0000, 0x0612, 0x40A8, 0
    dw 0x0001, 0x0814, 0xF8B0, 0
    AT 0x5004
    jmp summary_body
    AT 0x5101
    jmp label_sprites_body
    AT 0x5F89
    jmp swap_blocks_body
    AT 0x7F74
condition_names:                ; 0x347F74: per condition bit its five-letter name
%assign k 0
%rep 8
    dw 0x8800 + 8 * k
%assign k k + 1
%endrep
    AT 0x86FC
    jmp race_abbreviation_body
    AT 0x872C
conditions:                     ; 0x34872C: per condition bit its three-letter abbreviation
    dw 0x8760, 0x8764, 0x8768, 0x876C, 0x8770, 0x8774, 0x8778, 0x877C
    dw 0x8780                   ; 0x34873C: code in the game; here the word status 0 reads
    AT 0x8760
%assign k 0
%rep 9
    db 0x70 + k, 0x80 + k, 0x90 + k, 0xFF
%assign k k + 1
%endrep
    AT 0x8800
%assign k 0
%rep 8
    db 0xA0 + k, 0xA8, 0xA9, 0xAA, 0xAB, 0xFF, 0xFF, 0xFF
%assign k k + 1
%endrep
    AT 0x889B
    jmp bestiary_list_body
    AT 0x89C5
    jmp history_screen_body
    AT 0x8A6D
    jmp history_members_body
    AT 0x8AA9
    jmp history_member_body
    AT 0x8AE6
    jmp selected_history_body
    AT 0x8B83
    jmp history_page_body
    AT 0x8C12
    jmp history_row_body
    AT 0x8CE1
    jmp advance_body
    AT 0x8CF3
    jmp select_next_body
    AT 0x8D25
    jmp select_previous_body
    AT 0x923C
    jmp icon_body
    AT 0x926F
icon_maps:                      ; 0x34926F: the 2 x 2 cell words of each member's picture
    dw 0x80D4, 0x80D5, 0x80D6, 0x80D7
    dw 0x84D8, 0x84D9, 0x84DA, 0x84DB
    dw 0x85DC, 0x85DD, 0x85DE, 0x85DF
    dw 0x86E0, 0x86E1, 0x86E2, 0x86E3
    AT 0x935B
    jmp compact_body

    AT 0xB92D
blocks:                         ; 0x34B92D: each member's history block
    dw 0xD105, 0xD1D1, 0xD29D, 0xD369

    AT 0xD000
; AL eater, AH meat: AX the resulting type, or 0x00FF.
meat_body:
    push bx
    push cx
    push ds
    mov bx, 0x9000
    mov ds, bx
    mov bl, ah
    mov bh, 0
    mov cl, [bx + 0x7AD0]       ; the meat's family
    mov ch, [bx + 0x7A08]       ; the meat's rank
    mov bl, al
    mov ah, [bx + 0x7A08]       ; the eater's rank
    mov bl, [bx + 0x7AD0]       ; the eater's family
    push ax
    mov ax, bx                  ; x 29 = x 32 - x 2 - x
    shl bx, 5
    sub bx, ax
    sub bx, ax
    sub bx, ax
    pop ax
    add bl, cl
    adc bh, 0
    mov al, [bx + 0x7B98]
    cmp al, 0xFF
    je .none
    cmp ah, ch
    jae .rank
    mov ah, ch
.rank:
    mov bl, al
    mov bh, 0
    shl bx, 4
    add bl, ah
    adc bh, 0
    mov al, [bx + 0x7E6D]
.none:
    mov ah, 0
    pop ds
    pop cx
    pop bx
    retf

; AL type: AX its descriptor word.
descriptor_body:
    push bx
    push ds
    mov bx, 0x9000
    mov ds, bx
    mov bl, al
    mov bh, 0
    add bx, bx
    mov ax, [bx + 0x7878]
    pop ds
    pop bx
    retf

; AL member (low two bits), AH type: the member's record from the monster record.
init_member_body:
    pusha
    push ds
    push es
    mov dl, ah                  ; the type
    and ax, 3
    mov di, ax                  ; x 31 = x 32 - x
    shl di, 5
    sub di, ax
    add di, 0xD000              ; the record
    mov bx, 0x6000
    mov ds, bx
    mov bx, 0x9000
    mov es, bx
    mov al, dl
    mov bl, dl
    mov bh, 0
    add bx, bx
    mov si, [bx + 0xD1FB]       ; the monster record
    mov byte [ss:di], 0
    mov [ss:di + 5], al
    mov ax, [si + 3]
    mov [ss:di + 6], ax
    mov [ss:di + 8], ax
    mov ax, [si + 5]
    mov [ss:di + 11], ax
    mov ax, [si + 7]
    mov [ss:di + 13], ax
    push di
    add di, 15
    mov cx, 16
.empty:
    mov byte [ss:di], 0xFF
    inc di
    loop .empty
    pop di
    mov cl, [si + 2]            ; at most eight, and none for 0
    mov ch, 0
    cmp cx, 8
    jbe .counted
    mov cx, 8
.counted:
    jcxz .done
    add si, 11
    add di, 15
.gear:
    mov bl, [si]
    mov [ss:di], bl
    mov bh, 0
    shl bx, 3
    mov al, [es:bx + 0x43E3]
    mov [ss:di + 1], al
    inc si
    add di, 2
    loop .gear
.done:
    pop es
    pop ds
    popa
    retf

; DS:SI, DS:DI records: CF set refuses the exchange; otherwise the leader follows it.
validate_body:
    push si
    push di
    cmp si, di
    jbe .ordered
    xchg si, di
.ordered:
    cmp byte [si], 0xFF
    je .refuse
    cmp byte [di], 0xFF
    je .refuse
    test byte [si], 3
    jnz .refuse
    test byte [di], 3
    jnz .refuse
    mov al, [ss:0xD0E3]
    mov ah, 0
    cmp al, [ss:0xD840]
    jne .second
    mov al, [ss:0xD842]
    jmp .store
.second:
    cmp al, [ss:0xD842]
    jne .store
    mov al, [ss:0xD840]
.store:
    mov [ss:0xD0E3], al
    clc
    jmp .done
.refuse:
    stc
.done:
    pop di
    pop si
    ret

; DS:SI, DS:DI records exchanged, then the picks' history blocks.
swap_records_body:
    mov cx, 31
.next:
    mov al, [si]
    mov ah, [di]
    mov [si], ah
    mov [di], al
    inc si
    inc di
    loop .next
    mov al, [ss:0xD840]
    mov bl, [ss:0xD842]
    call 0x4000:0x5F89
    ret

; AL, BL members: their 204-byte history blocks exchanged; registers kept.
swap_blocks_body:
    push ax
    push bx
    push cx
    push dx
    push si
    push di
    mov si, 0xD105
    mov cl, al
    mov ch, 0
    jcxz .i_done
.i:
    add si, 204
    loop .i
.i_done:
    mov di, 0xD105
    mov cl, bl
    mov ch, 0
    jcxz .j_done
.j:
    add di, 204
    loop .j
.j_done:
    mov cx, 204
.swap:
    mov dl, [ss:si]
    mov dh, [ss:di]
    mov [ss:si], dh
    mov [ss:di], dl
    inc si
    inc di
    loop .swap
    pop di
    pop si
    pop dx
    pop cx
    pop bx
    pop ax
    retf

; Every eighth call: the first pick's four tiles from the next animation frame.
swap_tiles_body:
    inc byte [ss:0xD85C]
    mov al, [ss:0xD85C]
    test al, 7
    jnz .done
    push ds
    push 0
    pop ds
    mov al, [ss:0xD840]
    mov dx, 31
    mul dl
    mov si, ax
    add si, 0xD000
    mov al, [ss:si + 5]
    call 0x4000:0x129A          ; char_type_to_gfx_index
    mov bl, al
    mov bh, 0
    shl bx, 2
    mov bp, bx
    mov bx, 0x9000
    mov es, bx
    mov ds, [es:bp + 0x3F70]
    mov si, [es:bp + 0x40B0]
    mov al, [ss:0xD840]
    mov ah, 0
    shl ax, 2
    mov cx, 4
    mov bl, [ss:0xD85C]
    shr bl, 3
    and bx, 1
    add bl, [ss:0xD85B]
    adc bh, 0
    shl bx, 7
    add si, bx
    call 0x4000:0x028E          ; copy_tiles
    pop ds
.done:
    ret

; The second pick's label window and its caption.
swap_label_body:
    mov bl, [ss:0xD842]
    mov bh, 0
    shl bx, 3
    lea si, [bx + 0x4ED4]
    mov ax, [cs:bx + 0x4ED4]
    push bx
    mov bx, [cs:bx + 0x4ED6]
    mov cx, 0x0208
    call 0x4000:0x0503          ; draw_window
    pop bx
    mov bx, [cs:bx + 0x4ED8]
    xchg bl, bh
    call label_sprites_body
    ret

; BL y, BH x: six caption sprites after those shown.
label_sprites_body:
    push cs
    pop es
    mov si, caption_text
    in al, 0x06
    mov ah, 0
    shl ax, 2
    mov di, ax
    add di, 0xC000
    mov cx, 6
.letter:
    mov al, [es:si]
    mov dx, 0x2F00
    mov dl, al
    mov [ss:di], dx
    mov [ss:di + 2], bl
    mov [ss:di + 3], bh
    inc si
    add di, 4
    add bh, 8
    loop .letter
    in al, 0x06
    add al, 6
    out 0x06, al
    ret

; AL screen, DL member, BX cell: the member's 2 x 2 picture; AX, CX, DX, BX and DS kept.
icon_body:
    push ax
    push cx
    push dx
    push bx
    push ds
    mov dh, 0
    mov si, dx
    shl si, 5
    sub si, dx
    cmp byte [ss:si + 0xD000], 0xFF
    je .done
    push cs
    pop ds
    mov si, dx
    shl si, 3
    add si, 0x926F
    mov cx, 0x0202
    call 0x4000:0x032D          ; draw_tilemap
.done:
    pop ds
    pop bx
    pop dx
    pop cx
    pop ax
    ret

; The four members' compact pictures: tiles 0xD4 + 4i, palettes 8, 4, 5, 6.
compact_body:
    push bx
    push dx
    push es
    mov bx, 0x9000
    mov es, bx
    mov dl, 0
.member:
    mov bl, dl
    mov bh, 0
    mov si, bx
    shl si, 5
    sub si, bx
    add si, 0xD000
    mov dh, [ss:si]             ; status
    mov al, [ss:si + 5]
    call 0x4000:0x129A          ; char_type_to_gfx_index
    push ax
    mov bl, al
    mov bh, 0
    shl bx, 2
    mov ds, [es:bx + 0x3F70]
    mov si, [es:bx + 0x40B0]
    call status_tiles
    mov al, dl
    mov ah, 0
    shl ax, 2
    add ax, 0xD4
    mov cx, 4
    call 0x4000:0x028E          ; copy_tiles
    pop ax
    call status_palette
    mov di, 0xC400
    mov cx, 1
    mov bl, dl
    mov bh, 0
    mov al, [cs:bx + compact_palettes]
    mov ah, 0
    call 0x4000:0x0582          ; copy_palettes
    push 0
    pop ds
    inc dl
    cmp dl, 4
    jb .member
    pop es
    pop dx
    pop bx
    ret
compact_palettes:
    db 8, 4, 5, 6

; DH status: SI moved to the dead frames (bit 0) or the cursed or blind ones (bits 2, 3).
status_tiles:
    test dh, 1
    jz .not_dead
    add si, 0x880
    ret
.not_dead:
    test dh, 0x0C
    jz .done
    add si, 0x800
.done:
    ret

; AH variant, BX 4 x graphics index, DH status: SI the palette (the stone one for bit 1).
status_palette:
    mov si, [es:bx + 0x40B2]
    test dh, 2
    jz .variant
    add si, 0xC0
    ret
.variant:
    mov al, ah
    mov ah, 0
    shl ax, 5
    add si, ax
    ret

; The monster history frame: sprites parked, screen 1 cleared, the window, the fixed texts and
; the four members; registers kept.
history_screen_body:
    pusha
    push ds
    push es
    mov ax, 0
.park:
    push ax
    mov dx, 0x3FFB
    mov bx, 0x00E0
    call 0x4000:SET_SPRITE_16
    pop ax
    add ax, 4
    cmp ax, 16
    jb .park
    mov ax, 1
    mov bx, 0x0001
    mov cx, 0x121C
    mov dx, 0x01FF
    call 0x4000:FILL_SCREEN_RECT
    mov ax, 0
    mov bx, 0x0E01
    mov cx, 0x040A
    call 0x4000:DRAW_WINDOW
    push cs
    pop ds
    mov si, history_text_1
    mov ax, 0
    mov bx, 0x1007
    call 0x4000:DRAW_TEXT
    mov si, history_text_2
    mov ax, 1
    mov bx, 0x0012
    call 0x4000:DRAW_TEXT
    mov si, history_text_3
    mov ax, 1
    mov bx, 0x0B03
    call 0x4000:DRAW_TEXT
    mov si, history_text_4
    mov ax, 1
    mov bx, 0x0C03
    call 0x4000:DRAW_TEXT
    call history_members
    pop es
    pop ds
    popa
    ret

history_members_body:
    pusha
    push ds
    push es
    call history_members
    pop es
    pop ds
    popa
    ret

history_members:
    call compact_body
    mov dx, 0
.member:
    mov ax, 1
    mov bh, dl
    shl bh, 1
    add bh, 3
    mov bl, 3
    call history_member_body
    inc dx
    cmp dx, 4
    jb .member
    ret

; BX cell, DX member: its picture on screen 1 and its name on screen 0, a row lower and two
; columns right; AX, BX, SI and DS kept.
history_member_body:
    push ax
    push bx
    push si
    push ds
    mov si, dx
    shl si, 5
    sub si, dx
    add si, 0xD000
    cmp byte [ss:si], 0xFF
    je .done
    mov ax, 1
    push si
    call icon_body
    pop si
    push ss
    pop ds
    mov ax, 0
    mov cx, 4
    add bx, 0x0102
    inc si
    call DRAW_TEXT_N_WHITE
.done:
    pop ds
    pop si
    pop bx
    pop ax
    ret

; The selected member's header, its counts and the page; registers kept.
selected_history_body:
    pusha
    push ds
    push es
    mov ax, 1
    mov bx, 0x010B
    mov cx, 0x1212
    mov dx, 0x01FF
    call 0x4000:FILL_SCREEN_RECT
    mov bl, [ss:0xD846]
    mov bh, 0
    mov si, bx
    shl si, 5
    sub si, bx
    add si, 0xD000
    push si
    mov al, [ss:si + 5]
    call 0x4000:LOOKUP_NAME
    mov ax, 0
    mov bx, 0x0F02
    call 0x4000:DRAW_TEXT
    push ss
    pop ds
    pop si
    inc si
    mov ax, 1
    mov bx, 0x000D
    mov cx, 4
    call DRAW_TEXT_N_WHITE
    push ss
    pop ds
    mov bl, [ss:0xD846]
    mov bh, 0
    add bx, bx
    mov di, [cs:bx + blocks]
    mov dx, [ss:di]
    mov [ss:0xD857], dx
    call DECIMAL_TO_BCD
    mov ax, 0
    mov cx, 4
    mov bx, 0x1005
    call DRAW_BCD_NUMBER
    mov ax, 0
    mov cx, 100
    lea si, [di + 4]
.count:
    cmp byte [ss:si], 0xFF
    je .empty
    inc ax
.empty:
    inc si
    loop .count
    mov [ss:0xD855], ax
    call history_page
    pop es
    pop ds
    popa
    ret

history_page_body:
    pusha
    push ds
    push es
    call history_page
    pop es
    pop ds
    popa
    ret

; Fourteen rows from the scroll position, then the scroll marks.
history_page:
    mov bl, [ss:0xD846]
    mov bh, 0
    add bx, bx
    mov di, [cs:bx + blocks]
    mov bp, [ss:di + 2]
    call advance_body
    lea si, [di + 4]
    mov cx, [ss:0xD853]
    jcxz .scrolled
.scroll:
    call advance_body
    loop .scroll
.scrolled:
    mov dx, [ss:0xD857]
    sub dx, [ss:0xD853]
    mov cx, 14
    mov bx, 0x020C
.row:
    push bx
    push cx
    push dx
    push si
    call history_row_body
    pop si
    pop dx
    pop cx
    pop bx
    call advance_body
    add bx, 0x0100
    dec dx
    loop .row
    mov dx, 0x01FF
    cmp word [ss:0xD853], 0
    je .up
    mov dx, 0x1FF0
.up:
    mov ax, 1
    mov bx, 0x0116
    mov cx, 0x0101
    call 0x4000:FILL_SCREEN_RECT
    mov dx, 0x01FF
    mov ax, [ss:0xD853]
    add ax, 14
    cmp ax, [ss:0xD855]
    jae .down
    mov dx, 0x1FF1
.down:
    mov ax, 1
    mov bx, 0x1016
    mov cx, 0x0101
    call 0x4000:FILL_SCREEN_RECT
    ret

; SS:SI slots, BP slot, BX cell, DX generation: the type's name and the generation.
history_row_body:
    mov al, [ss:bp + si]
    cmp al, 0xFF
    je .done
    push si
    push dx
    push bx
    call 0x4000:LOOKUP_NAME
    mov ax, 1
    call 0x4000:DRAW_TEXT
    pop bx
    pop dx
    pop si
    call DECIMAL_TO_BCD
    mov ax, 1
    mov cx, 4
    add bl, 14
    call DRAW_BCD_NUMBER
.done:
    ret

; BP + 1, 0 after 99.
advance_body:
    inc bp
    cmp bp, 100
    jb .done
    xor bp, bp
.done:
    ret

select_next_body:
    push ax
    mov ah, 1
    jmp select_member
select_previous_body:
    push ax
    mov ah, 0xFF
; SS:SI the selection: from it on, the first member present with bit 6 of its flags set.
select_member:
    push bx
    push cx
    push di
    mov cx, 4
.try:
    mov bl, [ss:si]
    mov bh, 0
    mov di, bx
    shl di, 5
    sub di, bx
    cmp byte [ss:di + 0xD000], 0xFF
    je .next
    test byte [ss:di + 0xD00A], 0x40
    jnz .done
.next:
    add bl, ah
    and bl, 3
    mov [ss:si], bl
    loop .try
.done:
    pop di
    pop cx
    pop bx
    pop ax
    ret

; AX keys: CF set when Start, or a Y button whose byte is neither 0 nor 9, opens the field menu.
categories_body:
    test ax, 2
    jz .y
    stc
    retf
.y:
    push ax
    mov cx, 4
    mov si, 0xD0EB
    shl ax, 4
.next:
    shl ax, 1
    jnc .skip
    cmp byte [ss:si], 0
    je .skip
    cmp byte [ss:si], 9
    je .skip
    pop ax
    stc
    retf
.skip:
    dec si
    loop .next
    pop ax
    mov cl, 0x81
    or cl, cl
    retf

count_members_body:
    mov dl, 0
    mov si, 0xD000
    mov cx, 4
.member:
    cmp byte [ss:si], 0xFF
    je .empty
    inc dl
.empty:
    add si, 31
    loop .member
    ret

find_last_body:
    mov dx, 3
    mov si, 0xD05D
    mov cx, 4
.member:
    cmp byte [ss:si], 0xFF
    jne .found
    dec dx
    sub si, 31
    loop .member
.found:
    ret

; CL status: BX = 2k for its lowest set bit k, 16 for none.
lowest_bit:
    mov bx, 0
.next:
    cmp bx, 16
    je .done
    shr cl, 1
    jc .done
    add bx, 2
    jmp .next
.done:
    ret

; AL screen, BX cell, SS:SI record: three letters of its condition; AX, BX, SI and DS kept.
race_abbreviation_body:
    push ax
    push bx
    push si
    push ds
    push bx
    mov cl, [ss:si]
    call lowest_bit
    mov si, [cs:bx + conditions]
    pop bx
    push cs
    pop ds
    mov cx, 3
    call DRAW_TEXT_N_DARK
    pop ds
    pop si
    pop bx
    pop ax
    ret

; SI record, AL place: the member's four sprite tiles and its palette.
member_graphics:
    push ds
    push bx
    push dx
    mov dl, al
    mov bx, si
    mov al, [ss:bx + 5]
    call 0x4000:CHAR_TYPE_TO_GFX
    mov dh, ah
    push ax
    mov ah, 0
    shl ax, 2
    mov bp, ax
    pop ax
    push bx
    mov bx, 0x9000
    mov es, bx
    pop bx
    mov ds, [es:bp + 0x3F70]
    mov si, [es:bp + 0x40B0]
    mov al, dl
    mov ah, 0
    shl ax, 2
    mov cx, 4
    push dx
    mov dh, [ss:bx]
    call status_tiles
    pop dx
    call 0x4000:COPY_TILES
    push dx
    mov ah, dh
    mov dh, [ss:bx]
    push bx
    mov bx, bp
    call status_palette
    pop bx
    pop dx
    mov di, 0xC400
    mov cx, 1
    mov al, dl
    mov ah, 0
    add ax, 8
    call 0x4000:COPY_PALETTES
    pop dx
    pop bx
    pop ds
    ret

party_sprites_body:
    mov ax, 0
    mov ds, ax
    mov si, 0xD000
    mov al, 0
    call member_graphics
    mov si, 0xD01F
    mov al, 1
    call member_graphics
    mov si, 0xD03E
    mov al, 2
    call member_graphics
    mov si, 0xD05D
    mov al, 3
    call member_graphics
    ret

; AL screen, BX cell (row r, column c), DS:SI record: the two-line summary; AX, SI and DS kept,
; BX the entry cell, or (r + 1, c + 6) with a condition.
summary_body:
    cmp byte [ss:si], 0xFF
    jne .present
    ret
.present:
    push ax
    push si
    push ds
    push bx
    push bp
    mov bp, sp                  ; [bp + 2] cell, +4 DS, +6 SI, +8 AX
    inc si
    mov cx, 4
    call DRAW_TEXT_N_WHITE
    mov ax, [bp + 8]
    mov bx, [bp + 2]
    add bx, 4
    push cs
    pop ds
    mov si, summary_text_1
    mov cx, 1
    call DRAW_TEXT_N_WHITE
    mov si, [bp + 6]
    mov al, [ss:si + 5]
    call 0x4000:LOOKUP_NAME
    mov ax, [bp + 8]
    mov ah, 0
    mov bx, [bp + 2]
    add bx, 5
    call 0x4000:DRAW_TEXT
    mov ax, [bp + 8]
    mov bx, [bp + 2]
    add bx, 0x010A
    push cs
    pop ds
    mov si, summary_text_2
    mov cx, 2
    call DRAW_TEXT_N_WHITE
    mov ds, [bp + 4]
    mov si, [bp + 6]
    mov dl, [si + 10]
    and dx, 0x000F
    call DECIMAL_TO_BCD
    mov ax, [bp + 8]
    mov bx, [bp + 2]
    add bx, 0x010C
    call DRAW_BCD_LEFT
    mov ax, [bp + 8]
    mov bx, [bp + 2]
    add bx, 0x0100
    push cs
    pop ds
    mov si, summary_text_3
    mov cx, 7
    call DRAW_TEXT_N_WHITE
    mov ds, [bp + 4]
    mov si, [bp + 6]
    mov dx, [si + 6]
    call DECIMAL_TO_BCD
    mov ax, [bp + 8]
    mov bx, [bp + 2]
    add bx, 0x0104
    mov cx, 3
    call DRAW_BCD_NUMBER
    mov ds, [bp + 4]
    mov si, [bp + 6]
    mov cl, [ss:si]
    or cl, cl
    jz .maxhp
    call lowest_bit
    mov si, [cs:bx + conditions]
    push cs
    pop ds
    mov ax, [bp + 8]
    mov bx, [bp + 2]
    add bx, 0x0106
    mov cx, 3
    call DRAW_TEXT_N_DARK
    mov bx, [bp + 2]
    add bx, 0x0106
    pop bp
    add sp, 2
    jmp .back
.maxhp:
    mov dx, [si + 8]
    call DECIMAL_TO_BCD
    mov ax, [bp + 8]
    mov bx, [bp + 2]
    add bx, 0x0108
    mov cx, 3
    call DRAW_BCD_NUMBER
    pop bp
    pop bx
.back:
    pop ds
    pop si
    pop ax
    ret

; The overview's texts at 0xD701 (51 bytes per member), gold, floors and play time, then its
; tiles, palettes and sprites.
prepare_body:
    mov ax, 0
    mov es, ax
    mov ds, ax
%assign i 0
%rep 4
    mov si, 0xD001 + 31 * i
    mov di, 0xD701 + 51 * i
    mov cx, 4
    call COPY_TERMINATED
%assign i i + 1
%endrep
%assign i 0
%rep 4
    mov ax, [ss:0xD006 + 31 * i]
    mov di, 0xD701 + 51 * i + 0x18
    call FORMAT_3DIGIT
%assign i i + 1
%endrep
%assign i 0
%rep 4
    mov ax, [ss:0xD008 + 31 * i]
    mov di, 0xD701 + 51 * i + 0x1C
    call FORMAT_3DIGIT
%assign i i + 1
%endrep
%assign i 0
%rep 4
    mov al, [ss:0xD000 + 31 * i]
    mov di, 0xD701 + 51 * i + 0x1C
    call WRITE_RACE_ABBR
%assign i i + 1
%endrep
%assign i 0
%rep 4
    mov al, [ss:0xD00A + 31 * i]
    and ax, 0x000F
    mov di, 0xD701 + 51 * i + 0x31
    call FORMAT_1DIGIT
%assign i i + 1
%endrep
    call FORMAT_GOLD
%assign i 0
%rep 4
    mov al, [ss:0xD005 + 31 * i]
    call 0x4000:LOOKUP_NAME
    mov cx, 8
    mov di, 0xD701 + 51 * i + 0x08
    call COPY_TERMINATED
    push 0
    pop ds
%assign i i + 1
%endrep
%assign k 0
%rep 4
%assign i 0
%rep 4
    mov al, [ss:0xD00B + 31 * i + k]
    mov ah, 0
    mov di, 0xD701 + 51 * i + 0x21 + 4 * k
    call FORMAT_2DIGIT
%assign i i + 1
%endrep
%assign k k + 1
%endrep
    mov al, [ss:0xD0DA]
    mov ah, 0
    mov di, 0xD7FF
    call FORMAT_FLOOR
    mov al, [ss:0xD0DB]
    mov ah, 0
    mov di, 0xD803
    call FORMAT_FLOOR
    call DRAW_PLAY_TIME
    push 0x9000
    pop ds
    mov si, 0x0080
    mov ax, 0x0100
    mov cx, 0x0100
    call 0x4000:COPY_TILES
    mov si, 0x0000
    mov ax, 15
    mov cx, 1
    mov di, 0xC400
    call 0x4000:COPY_PALETTES
    mov ax, 0
    mov dx, 0x3FFB
    mov bx, 0x0898
    call 0x4000:SET_SPRITE_16
    mov ax, 4
    mov dx, 0x3FFB
    mov bx, 0x00E0
    call 0x4000:SET_SPRITE_16
    push 0x9000
    pop ds
    mov si, 0x2480
    mov ax, 0x80
    mov cx, 32
    call 0x4000:COPY_TILES
    mov si, 0x2AC0
    mov ax, 0xA0
    mov cx, 44
    call 0x4000:COPY_TILES
    mov si, 0x3D46
    mov ax, 0xCC
    mov cx, 16
    call 0x4000:COPY_TILES
    mov si, 0x3D06
    mov ax, 13
    mov cx, 2
    mov di, 0xC400
    call 0x4000:COPY_PALETTES
    push cs
    pop ds
    mov si, 0xC89B
    mov ax, 0xE4
    mov cx, 12
    call 0x4000:COPY_TILES
    call party_sprites_body
    push ds
    push cs
    pop ds
    mov si, 0xC81B
    mov ax, 0x1F3
    mov cx, 1
    call 0x4000:COPY_TILES
    mov si, 0xC83B
    mov ax, 0x1F4
    mov cx, 1
    call 0x4000:COPY_TILES
    pop ds
    ret

; The overview; registers kept.
overview_body:
    pusha
    push ds
    push es
    mov ax, 1
    mov cx, 0x2020
    mov dx, 0x01FF
    mov bx, 0
    call 0x4000:FILL_SCREEN_RECT
    push 0
    pop ds
%assign i 0
%rep 4
    mov ax, 8 + 4 * i
    mov dx, 4 * i
    mov bx, 0x00E0
    call 0x4000:SET_SPRITE_16
%assign i i + 1
%endrep
%assign i 0
%rep 4
    cmp byte [ss:0xD000 + 31 * i], 0xFF
    je .skip_sprite_%[i]
    mov ax, 8 + 4 * i
    mov dx, 0x0204 * i
    mov bx, ((0x10 + 0x14 * i) << 8) | 0x10
    call 0x4000:SET_SPRITE_16
.skip_sprite_%[i]:
%assign i i + 1
%endrep
    mov ax, 0
    mov bx, 0x0001
    mov cx, 0x121C
    call 0x4000:DRAW_WINDOW
    mov ax, 1
    mov bx, 0x0C03
    mov cx, 0x040F
    call 0x4000:DRAW_WINDOW
    mov ax, 0
    mov bx, 0x0214
    mov cx, 0x0907              ; the extra category shown
    call 0x4000:DRAW_WINDOW
    OVERVIEW_MEMBER 0, 2, 0
    OVERVIEW_MEMBER 1, 4, 1
    OVERVIEW_MEMBER 2, 7, 0
    OVERVIEW_MEMBER 3, 9, 1
%assign i 0
%rep 6
    TEXT_AT cs, overview_texts + 128 + 16 * i, 0, 3 + i, 21
%assign i i + 1
%endrep
    TEXT_AT cs, overview_texts + 128 + 16 * 6, 0, 9, 21
    TEXT_AT cs, overview_texts + 128 + 16 * 7, 0, 15, 19
    TEXT_AT 0, 0xD7EF, 0, 15, 19
    TEXT_AT cs, overview_texts + 128 + 16 * 8, 0, 13, 19
    TEXT_AT 0, 0xD807, 0, 13, 22
    TEXT_AT 0, 0xD80B, 0, 13, 25
    TEXT_AT cs, overview_texts + 128 + 16 * 9, 1, 13, 5
    TEXT_AT cs, overview_texts + 128 + 16 * 10, 1, 14, 5
    TEXT_AT 0, 0xD803, 1, 13, 12
    TEXT_AT 0, 0xD7FF, 1, 14, 5
    pop es
    pop ds
    popa
    ret

    AT 0xE000
history_refusal_1:              ; the refusal box's texts and the list's caption, as the tests
    db 0x41, 0xFF               ; load them for keys 165, 166 and 167
    AT 0xE010
history_refusal_2:
    db 0x42, 0xFF
    AT 0xE060
bestiary_caption:
    db 0x47, 0xFF

    AT 0xE100
; run_monster_history_menu. Its ROM address, 0x348765, lies inside the made-up condition texts
; above; a test that compares the menu lays a near jump to this body there.
history_menu_body:
    mov ax, 0
    mov ds, ax
    mov byte [0xD847], 0
    mov word [0xD853], 0
    mov word [0xD855], 0
    mov word [0xD857], 0
    mov si, 0xD846
    call 0x8CF3                 ; the first member it accepts
    in al, 0x06
    mov [0xD859], al
    test byte [0xD000 + 10], 0x40
    jnz .screen
    test byte [0xD01F + 10], 0x40
    jnz .screen
    test byte [0xD03E + 10], 0x40
    jnz .screen
    test byte [0xD05D + 10], 0x40
    jnz .screen
    mov al, 42
    call 0x8518
    mov ax, 1
    mov bx, 0x0708
    mov cx, 0x040D
    call 0x4000:DRAW_WINDOW
    push ds
    push cs
    pop ds
    mov si, history_refusal_1
    mov ax, 1
    mov bx, 0x080A
    call 0x4000:DRAW_TEXT
    mov si, history_refusal_2
    mov ax, 1
    mov bx, 0x0909
    call 0x4000:DRAW_TEXT
    pop ds
.refused:
    call 0x4000:0x0009
    call 0x4000:0x005C
    cmp word [0xC804], 0
    je .refused
    jmp .leave
.screen:
    call 0x895D
    call 0x89C5
    call 0x8AE6
    call 0x4000:0x075B
    call 0x4000:0x0009
    call 0x4000:0x078A
.frame:
    call 0x4000:0x005C
    mov ax, [ss:0xC806]
    mov dl, 3
    mov si, 0xD846
    test ax, 0x08
    jz .not_b
    mov al, 148
    call 0x8518
    jmp .leave
.not_b:
    test ax, 0x04
    jz .not_a
    mov al, 147
    call 0x8518
    call 0x889B
    mov word [0xD853], 0
    jmp .screen
.not_a:
    test ax, 0x10
    jz .not_up
    cmp byte [ss:si], 0
    jne .up
    mov byte [ss:si], 4
.up:
    dec byte [ss:si]
    call 0x8D25
    jmp .moved
.not_up:
    test ax, 0x40
    jz .present
    inc byte [ss:si]
    cmp byte [ss:si], 4
    jne .down
    mov byte [ss:si], 0
.down:
    call 0x8CF3
.moved:
    call 0x8AE6
    mov al, 146
    call 0x8518
.present:
    call 0x895D
    call 0x4000:0x075B
    call 0x4000:0x078A
    call 0x4000:0x0009
    jmp .frame
.leave:
    mov al, [0xD859]
    out 0x06, al
    clc
    ret

; browse_bestiary_list: fourteen visible rows from the word at 0xD853 over the word count at
; 0xD855; the cursor at 0xD847 presses against the top and bottom rows to scroll.
bestiary_list_body:
    mov ax, 0
    mov ds, ax
    mov byte [0xD847], 0
    mov word [0xD853], 0
    push ds
    TEXT_AT cs, bestiary_caption, 1, 11, 3
    pop ds
    call 0x8986
    call 0x4000:0x075B
    call 0x4000:0x0009
    call 0x4000:0x078A
.frame:
    call 0x4000:0x005C
    mov ax, [ss:0xC806]
    mov dl, 13
    mov si, 0xD847
    test ax, 0x08
    jnz .leave
    test ax, 0x50
    jz .present
    test ax, 0x10
    jz .down
    cmp byte [0xD847], 0
    je .scroll_up
    dec byte [0xD847]
    jmp .moved
.scroll_up:
    cmp word [0xD853], 0
    je .moved
    dec word [0xD853]
    jmp .moved
.down:
    cmp byte [0xD847], 13
    jae .bottom
    inc byte [0xD847]
    jmp .moved
.bottom:
    jne .moved
    push ax
    mov ax, [0xD853]
    add ax, 14
    cmp ax, [0xD855]
    pop ax
    jae .moved
    inc word [0xD853]
.moved:
    call 0x8B83
    mov ax, 146
    call 0xD000:0xD434
.present:
    call 0x8986
    call 0x4000:0x075B
    call 0x4000:0x078A
    call 0x4000:0x0009
    jmp .frame
.leave:
    mov ax, 148
    call 0xD000:0xD434
    ret

    AT 0xE800
caption_text:                   ; the caption's text, as the tests load it for the key
    db 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0xFF
    AT 0xE810
history_text_1:                 ; the monster history's texts, as the tests load them
    db 0x41, 0x42, 0xFF
    AT 0xE820
history_text_2:
    db 0x43, 0x44, 0x45, 0xFF
    AT 0xE830
history_text_3:
    db 0x46, 0xFF
    AT 0xE840
history_text_4:
    db 0x47, 0x48, 0xFF
    AT 0xE850
summary_text_1:                 ; the member summary's texts, as the tests load them
    db 0x0F, 0xFF
    AT 0xE860
summary_text_2:
    db 0x0E, 0x0D, 0xFF
    AT 0xE870
summary_text_3:
    db 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0xFF
    AT 0xE900
overview_texts:                 ; 0x34E900: the overview's texts 1-19, 16 bytes apart
%assign i 0
%rep 8
    db 0x50 + i, 0x51 + i, 0xFF
    times 16 - 3 db 0xFF
%assign i i + 1
%endrep
%assign i 0
%rep 11
    db 0x58 + i, 0xFF
    times 16 - 2 db 0xFF
%assign i i + 1
%endrep

    AT 0xFFFF
    inc ax

CART_BANK 0x36
    AT 0xD1FB
monster_pointers:               ; 0x36D1FB: 200 record offsets; types 0-5 their own, the rest 0's
    dw monster_0, monster_1, monster_2, monster_3, monster_4, monster_5
%rep 194
    dw monster_0
%endrep
    AT 0xD38B
; gear count, hp, strength, defense, agility, magic, two more bytes, then the gear ids
monster_0: db 0x10, 0x20, 2, 0x34, 0x12, 11, 12, 13, 14, 0, 0, 3, 4
monster_1: db 0x11, 0x21, 3, 0xE7, 0x03, 21, 22, 23, 24, 0, 0, 5, 6, 7
monster_2: db 0x12, 0x22, 10, 0x99, 0x00, 31, 32, 33, 34, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10
monster_3: db 0x13, 0x23, 0, 0x05, 0x01, 41, 42, 43, 44, 0, 0
monster_4: db 0x14, 0x24, 8, 0x00, 0x01, 51, 52, 53, 54, 0, 0, 15, 14, 13, 12, 11, 10, 9, 8
monster_5: db 0x15, 0x25, 1, 0xFF, 0xFF, 61, 62, 63, 64, 0, 0, 0xFE
    AT 0xFFFF
    inc ax

CART_BANK 0x38
pictures:                       ; 0x380000: tiles and palettes of every graphics index, a pattern
%assign i 0
%rep 0x8000
    dw (i * 0x9E37) & 0xFFFF
%assign i i + 1
%endrep

CART_BANK 0x39
    AT 0x3F70
picture_segments:               ; 0x393F70: per graphics index its segment (and a spare word)
%rep 80
    dw 0x8000, 0
%endrep
    AT 0x40B0
picture_offsets:                ; 0x3940B0: per graphics index its tiles and palettes
%assign g 0
%rep 8
    dw g * 0x1000, 0xE000 + g * 0x100
%assign g g + 1
%endrep
    AT 0x43E0
items:                          ; 0x3943E0: eight bytes per item; byte 3 its uses
%assign i 0
%rep 256
    db 0, 0, 0, (i * 7 + 1) & 0xFF, 0, 0, 0, 0
%assign i i + 1
%endrep
    AT 0x6FE0
monster_names:                  ; 0x396FE0: nine bytes per monster
%assign i 0
%rep 8
    db 0x60 + i, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0xFF
%assign i i + 1
%endrep
    AT 0x76E8
picture_indexes:                ; 0x3976E8: per type its graphics index and palette variant
    db 0, 0, 1, 1, 2, 2, 3, 0, 4, 3, 5, 1, 6, 2, 7, 0
    AT 0x7878
descriptors:                    ; 0x397878: one word per type
%assign i 0
%rep 200
    dw 0x1000 + i * 0x0101
%assign i i + 1
%endrep
    AT 0x7A08
ranks:                          ; 0x397A08: one byte per type
    db 3, 5, 4, 4, 0, 15, 7, 2
    AT 0x7AD0
families:                       ; 0x397AD0: one byte per type
    db 0, 1, 2, 28, 24, 3, 1, 0
    AT 0x7B98
meat_pairs:                     ; 0x397B98: 29 bytes per eater's family, the result family
%assign r 0
%rep 25
%assign f 0
%rep 29
%if (r + f) % 5 == 4
    db 0xFF
%else
    db (r * 3 + f) % 25
%endif
%assign f f + 1
%endrep
%assign r r + 1
%endrep
    AT 0x7E6D
meat_results:                   ; 0x397E6D: 16 bytes per family, the type of each rank
%assign r 0
%rep 25
%assign k 0
%rep 16
    db (r * 16 + k) & 0xFF
%assign k k + 1
%endrep
%assign r r + 1
%endrep
    AT 0xFFFF
    inc ax

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
