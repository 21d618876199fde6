; Stand-ins for the save routines of bank 0x34 (writing a slot into the battery RAM, the payload
; copy with its sum, the last slot used, the any-save test), written from the routines'
; descriptions for the differential tests in tests/game/routines/save_load. They cover the
; battery-RAM path only: the host save store has no cartridge code. Each entry sits at the game's
; ROM address and jumps to a body placed from 0x34D000 on. These are stand-ins, not the game's
; code, beside callers of the save question, the load confirmation and the load tab, a counting new-game set-up and
; a VBlank handler. The slot load at 0x3469A4 is translated and runs as its native on both sides.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x34
    AT 0x6311
    inc byte [ss:0xDF11]        ; redraw_save_panels: counted
    ret
    AT 0x640A
    jmp draw_confirmation_body
    AT 0x653B
    inc byte [ss:0xDF12]        ; draw_selected_save_party: counted
    ret
    AT 0x6553
    inc byte [ss:0xDF22]        ; draw_save_party_preview: counted, its row kept
    mov [ss:0xDF23], al
    ret
    AT 0x6912
    db 0x5E, 0xFF               ; the panels' ending mark
    AT 0x69A4
    ret                         ; load_save_slot: its native runs
    AT 0x6A0C
    jmp write_slot_body
    AT 0x6A48
    jmp copy_payload_body
    AT 0x6ACE
    jmp load_menu_body
    AT 0x6B04
    jmp read_last_body
    AT 0x6B18
    jmp write_last_body

    AT 0x79B9
    inc byte [ss:0xDF20]        ; draw_load_menu_cursor: counted
    ret
    AT 0x79F7
    inc byte [ss:0xDF21]        ; draw_load_menu_screen: counted
    ret
    AT 0xAD05
    jmp new_game_body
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
write_slot_body:
    push ax
    push bx
    push cx
    push dx
    push bp
    push si
    push di
    push ds
    push es
    mov ah, 0
    mov bx, 0x1000
    mov es, bx
    mov [es:0x3300], al
    mov byte [ss:0xD435], 0x1B
    mov byte [ss:0xD436], 0xE4
    mov bx, 0x43B
    mul bx
    mov di, ax
    add di, 0x3301
    push ss
    pop ds
    mov cx, 0x439
    call 0x6A48
    add di, 0xCB1
    call 0x6A48
    pop es
    pop ds
    pop di
    pop si
    pop bp
    pop dx
    pop cx
    pop bx
    pop ax
    clc
    ret

copy_payload_body:
    pushf
    push cx
    push di
    mov ah, 0
    xor dx, dx
    mov si, 0xD000
.next:
    jcxz .done
    mov al, [si]
    mov [es:di], al
    add dx, ax
    inc si
    inc di
    dec cx
    jmp .next
.done:
    mov [es:di], dx
    pop di
    pop cx
    popf
    ret

load_menu_body:
    pusha
    push ds
    push es
    mov ax, 0
    mov cx, 3
.try:
    mov di, 0xD8FE
    call 0x69A4
    jnc .found
    inc ax
    loop .try
    mov ax, 0x1000
    mov es, ax
    mov byte [es:0x3300], 0
    pop es
    pop ds
    popa
    clc
    retf
.found:
    pop es
    pop ds
    popa
    stc
    retf

read_last_body:
    mov ax, 0x1000
    mov si, 0x3300
    push ds
    mov ds, ax
    mov al, [si]
    pop ds
    cmp al, 2
    jbe .row
    mov al, 0
.row:
    ret

write_last_body:
    mov ax, 0x1000
    push es
    mov es, ax
    mov al, [0xD842]
    mov si, 0x3300
    mov [es:si], al
    pop es
    ret

; draw_save_confirmation: counted; the choice starts on yes for an empty slot, on no otherwise.
draw_confirmation_body:
    push ax
    push di
    inc byte [ss:0xDF10]
    mov al, [ss:0xD842]
    mov di, 0xD8FE
    call 0x69A4
    mov al, 0
    jc .empty
    mov al, 1
.empty:
    mov [ss:0xD843], al
    pop di
    pop ax
    ret

; new_game_setup, far: counted; member 0's status becomes the byte at 0xDF14 (0xFF: creation
; was left without a member).
new_game_body:
    push ax
    inc byte [ss:0xDF13]
    mov al, [ss:0xDF14]
    mov [ss:0xD000], al
    pop ax
    retf

    AT 0xD400
; The save tab's call of the question: returns, then records that it did and its FLAGS.
question_caller:
    call 0x6102
    pushf
    pop word [ss:0xDF02]
    mov byte [ss:0xDF00], 1
.idle:
    hlt
    jmp .idle

    AT 0xD440
; The load tab's call of the confirmation: returns, then records that it did and its FLAGS.
load_caller:
    call 0x7854
    pushf
    pop word [ss:0xDF02]
    mov byte [ss:0xDF00], 1
.idle:
    hlt
    jmp .idle

    AT 0xD460
; The field menu's call of the load tab.
load_tab_caller:
    call 0x7747
    pushf
    pop word [ss:0xDF02]
    mov byte [ss:0xDF00], 1
.idle:
    hlt
    jmp .idle

    AT 0xD480
vblank_handler:                 ; VBlank: count, acknowledge
    GAME_VBLANK_COUNTER

CART_BANK 0x39
    AT 0x6FE0
    db 0xFF

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
