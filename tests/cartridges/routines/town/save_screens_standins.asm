; Stand-ins for the routines of the save and load screens in bank 0x34 (the two screens, the
; panels' redraw, the save tab's question bar, a slot's summary panel and the three panels, the party preview of a row, the leader's
; picture, a member's picture and the load tab's cursor), written from the routines' descriptions for the differential tests in
; tests/game/routines/save_load. Each entry sits at the game's ROM address and jumps to a body
; placed from 0x34D000 on; the library routines they call (windows, texts, sprites, the slot
; load, a member's graphics, numbers, the play time) run as their natives on both sides. The
; question bar's texts lie at 0x34E000, the panels' at 0x34E100 and the screens' titles at
; 0x34E200 (save) and 0x34E230 (load), 0x10 bytes apart in key order; the ending mark at 0x346912 and the load tab's cursor positions at 0x34784E. These are stand-ins, not
; the game's code.
;
; Also the screens' frame-by-frame routines: the save question (0x346102) and its saved message
; (0x3464B5), the load tab (0x347747), its confirmation (0x347854) and prompt (0x347B09), and a
; member's picture loaded (0x346627), with a VBlank handler that counts frames (0x340F00). They
; take the battery path (a slot is its list row); a finished save's new game runs the creation
; screens' natives, with the data they read at 0x34AF94-0x34C70A and 0x396FE0. The saved
; message's texts lie at 0x34E050, the prompt's at 0x34E300; the choice positions at 0x3461BD
; (save) and 0x3479B5 (load). Bank 0x39 holds picture tables whose tiles and palettes sit in RAM (segments 0x0500 on),
; each graphics index at its own place, so that a wrong index or status offset shows.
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
MESSAGE_TEXTS     equ 0xE050
PROMPT_TEXTS      equ 0xE300
CHOICE            equ 0xD843
KEYS              equ 0xC806
NEW_KEYS          equ 0xC804
CHOICE_CURSOR     equ 0x61E0
SAVE_CHOICES      equ 0x61BD
LOAD_CHOICES      equ 0x79B5
TRIGGER_SOUND     equ 0x8518
%define WAIT_VBLANK 0x4000:0x0009
%define READ_KEYPAD 0x4000:0x005C
%define DMA_SPRITES 0x4000:0x075B
%define DMA_PALETTES 0x4000:0x078A
%define CHAR_GRAPHICS 0x4000:0x129A
%define COPY_TILES 0x4000:0x028E
%define COPY_PALETTES 0x4000:0x0582
%define PLAY_SOUND 0xD000:0xD434

; SOUND id: effect `id` through the sound driver with AX = id.
%macro SOUND 1
    mov ax, %1
    call PLAY_SOUND
%endmacro

; QUIET_SOUND id: effect `id` through the sound driver, every register kept.
%macro QUIET_SOUND 1
    push ax
    mov al, %1
    call PLAY_SOUND
    pop ax
%endmacro

; PORT port, value: the value out through AL.
%macro PORT 2
    mov al, %2
    out %1, al
%endmacro

; QUIET_TRIGGER id: effect `id` through trigger_sound_effect, every register kept.
%macro QUIET_TRIGGER 1
    push ax
    mov al, %1
    call TRIGGER_SOUND
    pop ax
%endmacro

; PROMPT_TEXT n, cell: prompt text n (0-8, keys 142-150) on screen map 1, DS = CS.
%macro PROMPT_TEXT 2
    mov si, PROMPT_TEXTS + 0x10 * (%1)
    mov ax, 1
    mov bx, %2
    call DRAW_TEXT
%endmacro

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
    AT 0x0F00
    GAME_VBLANK_COUNTER         ; 0x340F00
    AT 0x6102
    jmp save_question_body
    AT 0x61BD
    dw 0x0890, 0x08B8           ; the save question's yes and no
    AT 0x61FF
    jmp save_menu_body
    AT 0x6311
    jmp redraw_panels_body
    AT 0x640A
    jmp confirmation_body
    AT 0x64B5
    jmp saved_message_body
    AT 0x653B
    jmp selected_party_body
    AT 0x6553
    jmp preview_body
    AT 0x65F3
    jmp member_sprite_body
    AT 0x6627
    jmp member_graphics_body
    AT 0x66AA
    jmp summaries_body
    AT 0x66C6
    jmp summary_body
    AT 0x6912
    db 0x5E                         ; the ending mark, one character
    jmp leader_sprite_body          ; 0x346913
    AT 0x7747
    jmp load_tab_body
    AT 0x784E
    dw 0x0418, 0x0918, 0x0E18
    AT 0x7854
    jmp load_question_body
    AT 0x79B5
    dw 0x0C70, 0x0C98           ; the load prompt's yes and no
    AT 0x79B9
    jmp load_cursor_body
    AT 0x79F7
    jmp load_screen_body
    AT 0x7B09
    jmp prompt_body

; A new game's creation screen: where its type names and sheet rows go, the members' progress
; histories, and a page of type 0, whose name (bank 0x39) is empty.
    AT 0xAF94
    times 8 dw 0, 0x0403
    AT 0xB70C
    times 9 dw 0, 0x0507
    AT 0xB92D
    dw 0xE400, 0xE4D0, 0xE5A0, 0xE670
    AT 0xC703
    times 8 db 0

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

; The cursor byte at SS:SI moved up: 0 becomes DL, else one less; AL the new value.
move_up:
    mov al, [ss:si]
    cmp al, 0
    jne .less
    mov al, dl
    jmp .store
.less:
    dec al
.store:
    mov [ss:si], al
    ret

; The cursor byte at SS:SI moved down: one more, and 0 past DL; AL the new value.
move_down:
    mov al, [ss:si]
    inc al
    cmp al, dl
    jbe .store
    mov al, 0
.store:
    mov [ss:si], al
    ret

; The sprites and palettes out, then a frame.
present:
    call DMA_SPRITES
    call DMA_PALETTES
    call WAIT_VBLANK
    ret

; The save question over the slot of the menu row: yes saves it, redraws the panels and shows
; the saved message (CF = 0); no or B leaves with AX = 148.
save_question_body:
    xor ax, ax
    mov ds, ax
    mov ax, 1
    mov byte [CHOICE], 1
    mov di, SAVE_CHOICES
    call CHOICE_CURSOR
    call 0x640A                     ; the question bar: the choice by the slot
    call DMA_SPRITES
    call WAIT_VBLANK
    call DMA_PALETTES
.frame:
    call READ_KEYPAD
    mov ax, [KEYS]
    mov dl, 1
    mov si, CHOICE
    test ax, 0x08
    jnz .cancel
    test ax, 0x04
    jz .not_a
    cmp byte [CHOICE], 0
    je .save
.cancel:
    SOUND 148
    ret
.save:
    SOUND 17
    cmp byte [0xD700], 0
    je .slot
    mov byte [0xD0E4], 0xFF         ; saved from the ending: a finished game
.slot:
    mov al, [MENU_ROW]
    call 0x6A0C                     ; write_save_slot
    call 0x6311                     ; the panels again
    call 0x653B                     ; the row's party
    call DMA_PALETTES
    call 0x64B5                     ; the saved message
    clc
    ret
.not_a:
    test ax, 0xA0
    jz .show
    test ax, 0x80
    jz .down
    call move_up
    jmp .moved
.down:
    call move_down
.moved:
    SOUND 146
.show:
    mov di, SAVE_CHOICES
    call CHOICE_CURSOR
    call present
    jmp .frame

; The saved message: two lines until A alone is newly pressed; every register kept.
saved_message_body:
    pusha
    push ds
    push es
    push ss
    xor ax, ax
    mov ds, ax
    mov ax, 28
    mov dx, 0x3FFB
    mov bx, 0x00E0
    call SET_SPRITE_16              ; the choice cursor off the screen
    call DMA_SPRITES
    mov ax, 0
    mov bx, 0x0001
    mov cx, 0x031C
    call DRAW_WINDOW
    mov ax, 1
    mov bx, 0x0001
    mov cx, 0x021C
    mov dx, 0x01FF
    call FILL_SCREEN_RECT
    push cs
    pop ds
    mov si, MESSAGE_TEXTS
    mov ax, 1
    mov bx, 0x0002
    call DRAW_TEXT
    mov si, MESSAGE_TEXTS + 0x10
    mov ax, 1
    mov bx, 0x0102
    call DRAW_TEXT
.frame:
    call WAIT_VBLANK
    call READ_KEYPAD
    mov ax, [ss:NEW_KEYS]
    cmp ax, 0x04
    jne .frame
    SOUND 147
    pop ss
    pop es
    pop ds
    popa
    ret

; BX a member record, DX its graphics place: the member's four tiles and palette loaded there;
; BX and DX put back after the index lookup and the tile copy, BX and DS at the end.
member_graphics_body:
    push ds
    push bx                         ; [SP + 4]: the record
    push dx                         ; [SP + 2]: the place
    mov al, [ss:bx + 5]
    call CHAR_GRAPHICS              ; AL graphics index g, AH palette variant v
    push ax                         ; [SP]: g and v
    mov bx, sp
    mov dx, [ss:bx + 2]
    mov bx, [ss:bx + 4]
    mov bl, al
    mov bh, 0
    shl bx, 2
    mov bp, bx                      ; 4g
    mov ax, 0x9000
    mov es, ax
    mov ds, [es:bp + 0x3F70]
    mov si, [es:bp + 0x40B0]
    mov bx, sp
    mov ax, [ss:bx + 2]
    shl ax, 2
    mov cx, 4
    mov bx, [ss:bx + 4]
    test byte [ss:bx], 0x01
    jz .alive
    add si, 0x880
    jmp .tiles
.alive:
    test byte [ss:bx], 0x0C
    jz .tiles
    add si, 0x800
.tiles:
    mov bx, sp
    mov dx, [ss:bx + 2]
    mov bx, [ss:bx + 4]
    call COPY_TILES
    mov bx, sp
    mov dx, [ss:bx + 2]
    mov bx, [ss:bx + 4]
    push es
    mov si, 0x9000
    mov es, si
    mov si, [es:bp + 0x40B2]
    pop es
    test byte [ss:bx], 0x02
    jz .variant
    add si, 0xC0
    jmp .palette
.variant:
    mov bx, sp
    mov al, [ss:bx + 1]
    mov ah, 0
    shl ax, 5
    add si, ax
.palette:
    mov di, 0xC400
    mov cx, 1
    mov bx, sp
    mov ax, [ss:bx + 2]
    add ax, 8
    call COPY_PALETTES
    pop bx
    pop bx
    pop bx
    pop ds
    ret

; The load prompt over the slot of the menu row, or its message and a key when the slot cannot be
; read (CF = 1); every register kept.
prompt_body:
    pusha
    push ds
    push es
    push ss
    xor ax, ax
    mov ds, ax
    mov ax, 1
    mov bx, 0x0001
    mov cx, 0x021C
    mov dx, 0x01FF
    call FILL_SCREEN_RECT
    mov al, [ss:MENU_ROW]
    mov ah, 0
    mov di, LOADED_SAVE
    call LOAD_SAVE_SLOT
    jnc .readable
    mov ax, 28
    mov dx, 0x3FFB
    mov bx, 0x00E0
    call SET_SPRITE_16
    mov byte [ss:CHOICE], 0
    mov ax, 0
    mov bx, 0x0008
    mov cx, 0x0315
    call DRAW_WINDOW
    push cs
    pop ds
    PROMPT_TEXT 0, 0x0009
    PROMPT_TEXT 1, 0x0009
    QUIET_SOUND 42
.key:
    call WAIT_VBLANK
    call READ_KEYPAD
    mov ax, [ss:NEW_KEYS]
    test ax, ax
    jz .key
    pop ss
    pop es
    pop ds
    popa
    stc
    ret
.readable:
    mov byte [ss:CHOICE], 0
    mov ax, 0
    mov bx, 0x0001
    mov cx, 0x031C
    call DRAW_WINDOW
    push cs
    pop ds
    cmp byte [ss:LOADED_SAVE + 0xE4], 0
    jne .finished
    PROMPT_TEXT 2, 0x0113
    PROMPT_TEXT 3, 0x0117
    PROMPT_TEXT 4, 0x0002
    jmp .shown
.finished:
    PROMPT_TEXT 5, 0x0113
    PROMPT_TEXT 6, 0x0117
    PROMPT_TEXT 7, 0x0002
    PROMPT_TEXT 8, 0x0102
.shown:
    pop ss
    pop es
    pop ds
    popa
    clc
    ret

; The load confirmation: yes loads the slot of the menu row into the game state (CF = 1); no, B
; or a slot that cannot be read leave it (CF = 0).
load_question_body:
    xor ax, ax
    mov ds, ax
    mov ax, 1
    mov byte [CHOICE], 1
    mov di, LOAD_CHOICES
    call CHOICE_CURSOR
    call 0x7B09                     ; the prompt: the choice on yes
    jnc .asked
    mov al, 148
    call TRIGGER_SOUND
    clc
    ret
.asked:
    call DMA_SPRITES
    call WAIT_VBLANK
    call DMA_PALETTES
.frame:
    call READ_KEYPAD
    mov ax, [KEYS]
    mov dl, 1
    mov si, CHOICE
    test ax, 0x08
    jnz .cancel
    test ax, 0x04
    jz .not_a
    cmp byte [CHOICE], 0
    je .load
.cancel:
    mov al, 148
    call TRIGGER_SOUND
    clc
    ret
.not_a:
    test ax, 0xA0
    jz .show
    test ax, 0x80
    jz .down
    call move_up
    jmp .moved
.down:
    call move_down
.moved:
    QUIET_SOUND 146
.show:
    mov di, LOAD_CHOICES
    call CHOICE_CURSOR
    call present
    jmp .frame
.load:
    mov al, [ss:MENU_ROW]
    mov ah, 0
    mov di, LOADED_SAVE
    call LOAD_SAVE_SLOT
    jnc .read
    QUIET_SOUND 42
    clc
    ret
.read:
    QUIET_SOUND 147
    call 0x6B18                     ; write_last_save_slot
    push ss
    pop ds
    push ss
    pop es
    cld
    mov si, LOADED_SAVE
    mov di, 0xD000
    mov cx, 1081
    rep movsb
    mov di, 0xD000
    cmp byte [0xD0E4], 0
    jne .finished
    stc
    ret
.finished:                          ; a new game keeping the ending mark and 31 option bytes
    call 0x106D                     ; clear_game_state
    mov al, [ss:LOADED_SAVE + 0xE5]
    mov [ss:0xD0E5], al
    push word 0
    pop ds
    push word 0
    pop es
    mov si, LOADED_SAVE + 0xE6
    mov di, 0xD0E6
    mov cx, 0x1F
    rep movsb
    mov al, 0
    mov bl, 0
    call 0x4000:0xAD05              ; new_game_setup: creation of member 0
    cmp byte [ss:0xD000], 0xFF
    je .left
    stc
    ret
.left:                              ; creation left: the load screen again
    call 0x14C1                     ; prepare_party_menu
    xor ax, ax
    mov ds, ax
    mov [MENU_ROW], al
    mov [CHOICE], al
    mov [0xD84A], al
    mov [0xD84B], al
    call 0x6B04                     ; read_last_save_slot
    mov [MENU_ROW], al
    mov ax, 1
    mov bx, 0
    mov cx, 0x2020
    mov dx, 0x01FF
    call FILL_SCREEN_RECT
    call load_screen_ports
    clc
    ret

; The load screen's display: screens and sprites on, their scroll and maps, 32 sprites.
load_screen_ports:
    PORT 0x00, 0x07
    PORT 0x01, 0x00
    PORT 0x10, 0x08
    PORT 0x11, 0x00
    PORT 0x12, 0x08
    PORT 0x13, 0xFC
    PORT 0x07, 0x32
    PORT 0x05, 0x00
    PORT 0x06, 0x20
    ret

; The load tab: the load screen over the last slot's row until a save is loaded (CF from the
; confirmation) or B leaves (0xD84B = 1).
load_tab_body:
    xor ax, ax
    mov ds, ax
    mov byte [MENU_ROW], 0
    mov byte [CHOICE], 0
    mov byte [0xD84A], 0
    mov byte [0xD84B], 0
    call 0x6B04                     ; read_last_save_slot
    mov [MENU_ROW], al
    mov ax, 1
    mov cx, 0x2020
    mov dx, 0x01FF
    mov bx, 0
    call FILL_SCREEN_RECT
    call load_screen_ports
.redraw:
    mov di, 0x784E
    call 0x79B9                     ; the cursor on the row
    call 0x79F7                     ; the load screen
    call row_preview
    call DMA_SPRITES
    call WAIT_VBLANK
    call DMA_PALETTES
.keys:
    call READ_KEYPAD
    mov ax, [ss:KEYS]
    mov dl, 2
    mov si, MENU_ROW
    test ax, 0x08
    jz .not_b
    mov al, 1
    mov [ss:0xD84B], al
    QUIET_TRIGGER 0x94
    ret
.not_b:
    test ax, 0x04
    jz .not_a
    QUIET_TRIGGER 0x93
    call 0x7854                     ; the confirmation
    jc .done
    jmp .redraw
.not_a:
    test ax, 0x10
    jz .not_up
    call move_up
    jmp .moved
.not_up:
    test ax, 0x40
    jz .show
    call move_down
.moved:
    call row_preview
    QUIET_TRIGGER 0x92
.show:
    mov di, 0x784E
    call 0x79B9
    call present
    jmp .keys
.done:
    ret

; The party of the menu row's save at row x 0x500 + 0x306.
row_preview:
    mov al, [ss:MENU_ROW]
    mov cx, 5
    mov bl, al
    shl bl, 2
    add bl, al
    add bl, 3
    mov bh, bl
    mov bl, 6
    call 0x6553
    ret

    AT 0xE000
%assign i 0
%rep 5
    db 0x41 + i, 0xFF
    times 14 db 0
%assign i i + 1
%endrep
    AT MESSAGE_TEXTS
    db 0x48, 0xFF
    times 14 db 0
    db 0x49, 0xFF
    times 14 db 0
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
    AT PROMPT_TEXTS
%assign i 0
%rep 9
    db 0x30 + i, 0x38 + i, 0xFF
    times 13 db 0
%assign i i + 1
%endrep
    AT 0xFFFF
    inc ax

CART_BANK 0x39
    AT 0x3F70
picture_segments:               ; 0x393F70: graphics index g's tiles and palettes in RAM
%assign g 0
%rep 8
    dw 0x0500 + 0x10 * g, 0
%assign g g + 1
%endrep
    AT 0x40B0
picture_offsets:                ; 0x3940B0: g's tiles, then its palettes, in that segment
%assign g 0
%rep 8
    dw 0x20 * g, 0x0A00 + 0x40 * g
%assign g g + 1
%endrep
    AT 0x6FE0
    db 0xFF                     ; the name of character type 0: empty
    AT 0x76E8
picture_indexes:                ; 0x3976E8: per character type its graphics index and variant
%assign t 0
%rep 256
    db (t * 5 + 3) & 7, (t >> 3) & 3
%assign t t + 1
%endrep

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
