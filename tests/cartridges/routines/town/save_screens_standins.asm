; Stand-ins for the routines of the save and load screens in bank 0x34 (the two screens, the
; panels' redraw, the save tab's question bar, a slot's summary panel and the three panels, the party preview of a row, the leader's
; picture, a member's picture and the load tab's cursor), written from the routines' descriptions for the differential tests in
; tests/game/routines/save_load. Each entry sits at the game's ROM address and jumps to a body
; placed from 0x34D000 on; the library routines they call (windows, texts, sprites, the slot
; load, a member's graphics, numbers, the play time) run as their natives on both sides. The
; question bar's texts lie at 0x34E000, the panels' at 0x34E100 and the screens' titles at
; 0x34E200 (save) and 0x34E230 (load), 0x10 bytes apart in key order; the ending mark at 0x346912 and the load tab's cursor positions at 0x34784E. These are stand-ins, not
; the game's code.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

%define FILL_SCREEN_RECT 0x4000:0x02BC
%define DRAW_WINDOW 0x4000:0x0503
%define SET_SPRITE_16 0x4000:0x0839
%define DRAW_TEXT 0x4000:0x091D
LOAD_SAVE_SLOT    equ 0x69A4
MEMBER_GRAPHICS   equ 0x6627
LOADED_SAVE       equ 0xD8FE
MENU_ROW          equ 0xD842
SLOT_HOLDS_SAVE   equ 0xD843
PREVIEW_LEADER    equ 0xD852
DRAW_TEXT_N       equ 0x7D06
DRAW_BCD_NUMBER   equ 0x7D78
DRAW_BCD_ZEROS    equ 0x7E0E
DRAW_BCD_LEFT     equ 0x7E68
DECIMAL_TO_BCD    equ 0x7EBE
PLAY_TIME         equ 0x80CB
PANEL_TEXTS       equ 0xE100
SCREEN_TEXTS      equ 0xE200

; CELL rows, columns: BX = the panel's cell (kept at BP - 4) moved by rows and columns.
%macro CELL 2
    mov bx, [bp - 4]
    add bh, %1
    add bl, %2
%endmacro

; PANEL_TEXT n, map, rows, columns: panel text n (DS = CS) drawn with AX = map.
%macro PANEL_TEXT 4
    push cs
    pop ds
    mov si, PANEL_TEXTS + 0x10 * (%1)
    mov ax, %2
    CELL %3, %4
    call DRAW_TEXT
%endmacro

; PANEL_TEXT_N n, count, rows, columns: panel text n, at most `count` characters, on map 1.
%macro PANEL_TEXT_N 4
    push cs
    pop ds
    mov si, PANEL_TEXTS + 0x10 * (%1)
    mov ax, 1
    mov cx, %2
    CELL %3, %4
    call DRAW_TEXT_N
%endmacro

; NUMBER digits, rows, columns, routine: DX in BCD drawn with AX = 1 and CX = digits.
%macro NUMBER 4
    call DECIMAL_TO_BCD
    mov ax, 1
    mov cx, %1
    CELL %2, %3
    call %4
%endmacro

; TEXT n, cell: the text at 0xE000 + 0x10 n (DS = CS) on screen map 1 at `cell`.
%macro TEXT 2
    mov si, 0xE000 + 0x10 * (%1)
    mov ax, 1
    mov bx, %2
    call DRAW_TEXT
%endmacro

CART_BANK 0x34
    AT 0x61FF
    jmp save_menu_body
    AT 0x6311
    jmp redraw_panels_body
    AT 0x640A
    jmp confirmation_body
    AT 0x653B
    jmp selected_party_body
    AT 0x6553
    jmp preview_body
    AT 0x65F3
    jmp member_sprite_body
    AT 0x66AA
    jmp summaries_body
    AT 0x66C6
    jmp summary_body
    AT 0x6912
    db 0x5E                         ; the ending mark, one character
    jmp leader_sprite_body          ; 0x346913
    AT 0x784E
    dw 0x0418, 0x0918, 0x0E18
    AT 0x79B9
    jmp load_cursor_body
    AT 0x79F7
    jmp load_screen_body

    AT 0xD000
; The question bar: every register but FLAGS kept.
confirmation_body:
    push ds
    push es
    pusha
    xor ax, ax
    mov ds, ax
    mov cx, 0x031C
    mov bx, 0x0001
    call DRAW_WINDOW
    mov ax, 1
    mov cx, 0x021C
    mov dx, 0x01FF
    mov bx, 0x0001
    call FILL_SCREEN_RECT
    push cs
    pop ds
    TEXT 0, 0x0113
    TEXT 1, 0x0117
    mov al, [ss:MENU_ROW]
    mov di, LOADED_SAVE
    call LOAD_SAVE_SLOT
    jc .empty
    mov byte [ss:SLOT_HOLDS_SAVE], 1
    TEXT 3, 0x0102
    TEXT 4, 0x0002
    jmp .done
.empty:
    mov byte [ss:SLOT_HOLDS_SAVE], 0
    TEXT 2, 0x0002
.done:
    popa
    pop es
    pop ds
    ret

; BX = the cell: BX = the sprite position over it, y = row x 8 + 4, x = (column + 1) x 8.
sprite_position:
    inc bl
    and bl, 0x1F
    shl bx, 3
    or bx, 0x0400
    ret

; DX = graphics place n, BX = the cell: sprite 4n with tiles n x 0x204 + 0x2000 there.
show_member_sprite:
    mov ax, dx
    shl ax, 2
    mov cx, dx
    shl cx, 9
    mov dx, cx
    add dx, ax
    add dx, 0x2000
    call sprite_position
    call SET_SPRITE_16
    ret

; AL = the list row, BX = the preview's cell.
preview_body:
    mov di, LOADED_SAVE
    call LOAD_SAVE_SLOT
    pushf
    push bx
    mov bx, 0x00E0
    mov dx, 0x2000
    mov ax, 12
    call SET_SPRITE_16
    mov ax, 16
    call SET_SPRITE_16
    mov ax, 20
    call SET_SPRITE_16
    pop bx
    popf
    jc .done
    mov al, [ss:LOADED_SAVE + 0xE3]
    mov [ss:PREVIEW_LEADER], al
    mov si, LOADED_SAVE
    mov ax, 0
    mov cx, 4
    mov dx, 3
.member:
    cmp al, [ss:PREVIEW_LEADER]
    je .next
    cmp byte [ss:si], 0xFF
    je .next
    pusha
    push bx
    mov bx, si
    call MEMBER_GRAPHICS
    pop bx
    call show_member_sprite
    popa
    add bl, 2
    inc dx
.next:
    add si, 31
    inc al
    loop .member
.done:
    ret

; The preview of the menu row at row x 0x500 + 0x306.
selected_party_body:
    mov al, [ss:MENU_ROW]
    mov cx, 5
    mov bl, al
    shl bl, 2
    add bl, al
    add bl, 3
    mov bh, bl
    mov bl, 6
    jmp preview_body

; SI = a member record, DX = graphics place, BX = the cell; AX and BX kept.
member_sprite_body:
    push ax
    push bx
    mov bx, si
    call MEMBER_GRAPHICS
    pop bx
    push bx
    call show_member_sprite
    pop bx
    pop ax
    ret

; BX = a loaded save, DX = graphics place: its leader's graphics there.
leader_sprite_body:
    mov al, [ss:bx + 0xE3]
    mov cx, 31
    mul cl
    add bx, ax
    call MEMBER_GRAPHICS
    ret

; AL = the list row H, BX = the panel's cell G: the summary of the slot. AX = H, BX = G; BP as
; the leader's picture leaves it (4H) after a save. The frame keeps H at BP - 2 and G at BP - 4.
summary_body:
    push bp
    mov bp, sp
    push ax
    push bx
    mov bl, al
    mov bh, 0
    shl bx, 1
    push cs
    pop ds
    mov si, [cs:bx + row_labels]
    mov ax, 1
    mov bx, [bp - 4]
    call DRAW_TEXT
    push cs
    pop ds
    mov al, [bp - 2]
    mov di, LOADED_SAVE
    call LOAD_SAVE_SLOT
    jnc .saved
    PANEL_TEXT 3, 0, 2, 10
    mov al, [bp - 2]
    mov ah, 0
    mov dx, 0x2000
    add dx, ax
    shl ax, 2
    mov bx, 0x00E0
    call SET_SPRITE_16
    jmp .done
.saved:
    mov bx, LOADED_SAVE
    mov dl, [bp - 2]
    mov dh, 0
    push bp
    call 0x6913                     ; the leader's picture into place H; BP = 4H after it
    mov cx, bp
    pop bp
    mov [bp], cx                    ; the BP to return with
    mov dl, [bp - 2]
    mov dh, 0
    mov bx, [bp - 4]
    call show_member_sprite
    PANEL_TEXT 4, 1, 0, 13
    mov dl, [ss:LOADED_SAVE + 0xDB]
    mov dh, 0
    NUMBER 2, 0, 21, DRAW_BCD_NUMBER
    PANEL_TEXT 5, 1, 1, 13
    mov dl, [ss:LOADED_SAVE + 0xDA]
    mov dh, 0
    NUMBER 2, 1, 14, DRAW_BCD_NUMBER
    call leader_record
    inc ax
    mov si, ax
    push ss
    pop ds
    mov ax, 0
    mov cx, 4
    CELL 3, 2
    call DRAW_TEXT_N
    call leader_record
    mov si, ax
    push word [ss:si + 6]
    PANEL_TEXT_N 6, 5, 3, 7
    pop dx
    NUMBER 3, 3, 11, DRAW_BCD_NUMBER
    call leader_record
    mov si, ax
    mov dl, [ss:si + 10]
    and dl, 0x0F
    mov dh, 0
    push dx
    PANEL_TEXT_N 7, 2, 3, 13
    pop dx
    call DECIMAL_TO_BCD
    mov ax, 1
    CELL 3, 15
    call DRAW_BCD_LEFT
    PANEL_TEXT_N 8, 8, 3, 17
    mov ax, [ss:LOADED_SAVE + 0xDF]
    mov dx, [ss:LOADED_SAVE + 0xE1]
    call PLAY_TIME
    mov [ss:0xD85E], al
    mov [ss:0xD85F], ah
    push ax
    mov dl, al
    mov dh, 0
    NUMBER 2, 3, 21, DRAW_BCD_NUMBER
    pop ax
    mov dl, ah
    mov dh, 0
    NUMBER 2, 3, 24, DRAW_BCD_ZEROS
    cmp byte [ss:LOADED_SAVE + 0xE5], 0
    je .done
    push cs
    pop ds
    mov si, 0x6912
    mov ax, 0
    mov cx, 1
    CELL 3, 0
    call DRAW_TEXT_N
.done:
    mov al, [bp - 2]
    mov ah, 0
    mov bx, [bp - 4]
    mov sp, bp
    pop bp
    ret

; AX = the loaded save's leader record.
leader_record:
    push cx
    mov al, [ss:LOADED_SAVE + 0xE3]
    mov cl, 31
    mul cl
    add ax, LOADED_SAVE
    pop cx
    ret

row_labels:
    dw PANEL_TEXTS, PANEL_TEXTS + 0x10, PANEL_TEXTS + 0x20

; The three panels at rows 3, 8 and 13.
summaries_body:
    mov ax, 0
    mov bx, 0x0303
    call summary_body
    mov ax, 1
    mov bx, 0x0803
    call summary_body
    mov ax, 2
    mov bx, 0x0D03
    call summary_body
    ret

; WINDOW size, cell: a window on screen map 0.
%macro WINDOW 2
    mov ax, 0
    mov cx, %1
    mov bx, %2
    call DRAW_WINDOW
%endmacro

; The eight 16x16 sprites parked off screen.
park_screen_sprites:
    mov ax, 0
.next:
    mov dx, 0x3FFB
    mov bx, 0x00E0
    push ax
    call SET_SPRITE_16
    pop ax
    add ax, 4
    cmp ax, 28
    jbe .next
    ret

; The save (SI = its titles) or load screen: every register but DS kept, DS = 0.
slot_screen:
    push es
    pusha
    xor ax, ax
    mov ds, ax
    push si
    call park_screen_sprites
    WINDOW 0x121C, 0x0001
    mov ax, 1
    mov cx, 0x021C
    mov dx, 0x01FF
    mov bx, 0x0001
    call FILL_SCREEN_RECT
    WINDOW 0x0D1C, 0x0001
    WINDOW 0x081C, 0x0001
    WINDOW 0x0307, 0x0001
    WINDOW 0x0315, 0x0008
    pop si
    push cs
    pop ds
    push si
    mov ax, 0
    mov bx, 0x0103
    call DRAW_TEXT
    pop si
    push si
    add si, 0x10
    mov ax, 1
    mov bx, 0x0009
    call DRAW_TEXT
    pop si
    add si, 0x20
    mov ax, 1
    mov bx, 0x0110
    call DRAW_TEXT
    call summaries_body
    popa
    pop es
    push word 0
    pop ds
    ret

save_menu_body:
    push si
    mov si, SCREEN_TEXTS
    call slot_screen
    pop si
    ret

load_screen_body:
    push si
    mov si, SCREEN_TEXTS + 0x30
    call slot_screen
    pop si
    ret

; The panels again, without the titles.
redraw_panels_body:
    xor ax, ax
    mov ds, ax
    call park_screen_sprites
    WINDOW 0x121C, 0x0001
    mov ax, 1
    mov cx, 0x121C
    mov dx, 0x01FF
    mov bx, 0x0001
    call FILL_SCREEN_RECT
    WINDOW 0x0D1C, 0x0001
    WINDOW 0x081C, 0x0001
    push cs
    pop ds
    mov si, 0xBC4C
    call summaries_body
    ret

; The cursor at CS:DI + 2 x the menu row, remembered at 0x014A.
load_cursor_body:
    mov bl, [ss:MENU_ROW]
    mov bh, 0
    shl bx, 1
    mov bx, [cs:bx + di]
    mov [ss:0x014A], bx
    mov ax, 0x18
    mov dx, 0x3FFB
    call SET_SPRITE_16
    ret

    AT 0xE000
%assign i 0
%rep 5
    db 0x41 + i, 0xFF
    times 14 db 0
%assign i i + 1
%endrep
    AT PANEL_TEXTS
%assign i 0
%rep 9
    db 0x50 + i, 0x60 + i, 0xFF
    times 13 db 0
%assign i i + 1
%endrep
    AT SCREEN_TEXTS
%assign i 0
%rep 6
    db 0x70 + i, 0xFF
    times 14 db 0
%assign i i + 1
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
