; Stand-ins for the party's command input (bank 0x36): the top menu, the item list, the enemy
; group and the party member an item aims at, written from the routines' descriptions for the
; differential tests in tests/game/routines/battle_screens. Each entry sits at the game's ROM
; address. These are stand-ins, not the game's code. Everything they call runs as a native on
; both sides: the menu dispatcher (0x1D60), the step to the next member (0x4D3E), the step back
; (0x18F4), the state log (0x1976), the round's start (0x198E), the list's drawing and cursors,
; the sound driver and the library's random_range. The tests lay these bytes over the battle
; menus' cartridge (0x1000-0x1C97 of bank 0x36 is free there).
;
; The routines change no register of their own beyond what the description says: a stand-in
; computes inside PUSHA/POPA and calls its callees with the registers the routine had so far.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

%define KEYS 0xC806
%define MEMBER 0xD6E1
%define STATE 0xD6E2
%define GROUPS 0xD6D4
%define STANDING 0xD6D6
%define TOP_ENTRY 0xDC61
%define TARGETS 0xDC20
%define ROWS 0xDC62
%define CURSORS 0xDC66
%define MODES 0xDC6A
%define SCROLLS 0xDC6E
%define CHOOSING 0xDCBC
%define ORDER 0xDB76
%define FLAGS 0xDD66
%define RECORDS 0xD71A

; Sound effect %1 through the driver, every register kept.
%macro SOUND 1
    push ax
    mov al, %1
    call 0xD000:0xD434
    pop ax
%endmacro

; The keys of the two target states, AX kept for the exit: X2 or X4 to .move, A to .confirm,
; B to .back, else nothing.
%macro TARGET_KEYS 0
    push ax
    test byte [ss:KEYS], 0xA0
    jnz .move
    test byte [ss:KEYS], 0x04
    jnz .confirm
    test byte [ss:KEYS], 0x08
    jnz .back
    pop ax
    ret
%endmacro

; B in a target state: sound 148 and the step back, AX as it came.
%macro BACK_STEP 0
    SOUND 148
    call 0x18F4
    pop ax
    ret
%endmacro

; BX = the current member (BH = 0).
%macro MEMBER_BX 0
    xor bx, bx
    mov bl, [ss:MEMBER]
%endmacro

CART_BANK 0x36
    AT 0x1000
; AL = the status byte of party member BL.
status_of:
    push bx
    xor bh, bh
    shl bx, 5
    mov al, [ss:RECORDS + bx + 2]
    pop bx
    ret

; AL = byte DI of item AL's record; ES is kept.
item_byte:
    push bx
    push es
    push 0x9000
    pop es
    xor bh, bh
    mov bl, al
    shl bx, 1
    mov bx, [es:0x41E0 + bx]
    mov al, [es:bx + di]
    pop es
    pop bx
    ret

; The target an item asks for, from item AL: AH = 0 a party member (mode 1), 1 an enemy group
; (DL = mode 0x80 or 0x20), 2 none (DL = 0x40, or 2 for item 0xF2).
classify:
    push di
    push cx
    mov cl, al
    mov di, 7
    call item_byte
    mov ch, al                  ; bit 7: the AI's target flag
    mov al, cl
    mov di, 1
    call item_byte              ; the target byte
    test ch, 0x80
    jz .player
    test al, 0x80
    jz .none
    mov ah, 1
    mov dl, 0x20
    jmp .done
.player:
    test al, 0x40
    jnz .none
    test al, 0x80
    jz .ally
    mov ah, 1
    mov dl, 0x80
    jmp .done
.ally:
    mov ah, 0
    mov dl, 1
    jmp .done
.none:
    mov ah, 2
    mov dl, 0x40
    cmp cl, 0xF2
    jne .done
    mov dl, 2
.done:
    pop cx
    pop di
    ret

; Order entry BL = {0xFF, -, -, BL}.
no_command:
    push bx
    push di
    xor bh, bh
    mov di, bx
    shl di, 2
    mov byte [ss:ORDER + di], 0xFF
    mov [ss:ORDER + di + 3], bl
    pop di
    pop bx
    ret

; BX = the word on the stack just above a saved BX (the member being walked).
%macro J_BX 0
    push bp
    mov bp, sp
    mov bx, [bp + 4]
    pop bp
%endmacro

    AT 0x11FF
    jmp command_body

    AT 0x1210
; State 0: the top menu.
command_body:
    test byte [ss:KEYS], 0x50
    jnz .toggle
    test byte [ss:KEYS], 0x04
    jnz .confirm
    test byte [ss:KEYS], 0x08
    jz .cursor
    ret
.toggle:
    SOUND 146
    pusha
    mov al, 1
    cmp byte [ss:TOP_ENTRY], 1
    jne .set
    mov al, 2
.set:
    mov [ss:TOP_ENTRY], al
    popa
.cursor:
    pusha
    mov al, 96
    cmp byte [ss:TOP_ENTRY], 1
    jne .place
    mov al, 88
.place:
    mov [ss:0xC002], al
    mov [ss:0xC006], al
    add al, 8
    mov [ss:0xC00A], al
    mov [ss:0xC00E], al
    mov byte [ss:0xC003], 32
    mov byte [ss:0xC007], 40
    mov byte [ss:0xC00B], 32
    mov byte [ss:0xC00F], 40
    popa
    call 0x6000:0x53BF          ; the cursor's tiles into sprites 0-3
    ret
.confirm:
    push ds
    pusha
    xor bx, bx
.mark:
    call no_command
    inc bl
    cmp bl, 4
    jb .mark
    popa
    SOUND 147
    cmp byte [ss:TOP_ENTRY], 2
    jne .fight
    call 0x1976
    mov byte [ss:STATE], 6
    call 0x1D60
    pop ds
    ret
.fight:
    call 0x1976
    mov byte [ss:CHOOSING], 0
    push word 0                 ; j
.member:
    push bx
    J_BX
    push ax
    call status_of
    test al, 0xC3
    jnz .cannot
    cmp al, 0x20
    jae .confused
    inc byte [ss:CHOOSING]
    pop ax
    pop bx
    jmp .next
.cannot:
    call no_command
    mov byte [ss:FLAGS + bx], 0xFE
    pop ax
    pop bx
    jmp .next
.confused:
    mov byte [ss:FLAGS + bx], 0
    pop ax
    pop bx
    mov ax, 0x0800
    call 0x4000:0x01D7
    push bx
    J_BX
    mov [ss:TARGETS + bx], al
    mov byte [ss:SCROLLS + bx], 0
    pop bx
    mov ax, 0x0700
    call 0x4000:0x01D7
    push bx
    J_BX
    mov [ss:ROWS + bx], al
    mov al, bl                  ; AL = the member, as the slot lookup takes it
    pop bx
    pusha
    mov bp, sp
    mov bx, [bp + 16]           ; j, above the registers PUSHA saved
    push ax
    call 0x6000:0x507D          ; AX = the slot's {id, uses}
    mov cx, ax
    pop ax
    cmp ch, 0
    je .unable
    cmp ch, 254
    jae .unable
    push di
    mov al, cl
    mov di, 0
    call item_byte
    pop di
    test al, 1
    jz .unable
    mov al, cl
    call classify
    cmp ah, 2
    jne .mode
    mov byte [ss:CURSORS + bx], 0xFF
.mode:
    mov [ss:MODES + bx], dl
    popa
    jmp .next
.unable:
    call no_command
    mov byte [ss:FLAGS + bx], 0xFE
    popa
.next:
    push bp
    mov bp, sp
    inc word [bp + 2]
    cmp word [bp + 2], 4
    pop bp
    jb .member
    add sp, 2
    cmp byte [ss:CHOOSING], 0
    jne .choose
    call 0x198E
    call 0x1D60
    pop ds
    ret
.choose:
    mov byte [ss:STATE], 1
    call 0x1D60
    pop ds
    ret

    AT 0x147B
    jmp target_body

    AT 0x1490
; State 1: the current member's item list.
target_body:
    test byte [ss:KEYS], 0x50
    jnz .move
    test byte [ss:KEYS], 0x04
    jnz .choose
    test byte [ss:KEYS], 0x08
    jnz .back
    ret
.back:
    SOUND 148
    call 0x18F4
    call 0x1D60
    ret
.move:
    mov al, [ss:MEMBER]
    call 0x4D87                 ; AL = usable items
    or al, al
    jnz .moves
    ret
.moves:
    SOUND 146
    pusha
    MEMBER_BX
    mov al, [ss:ROWS + bx]
    mov ah, [ss:SCROLLS + bx]
    test byte [ss:KEYS], 0x10
    jz .down
    or al, al
    jz .up_scroll
    dec al
    jmp .moved
.up_scroll:
    or ah, ah
    jz .up_wrap
    dec ah
    jmp .moved
.up_wrap:
    mov ax, 0x0502
    jmp .moved
.down:
    cmp al, 2
    je .down_scroll
    inc al
    jmp .moved
.down_scroll:
    cmp ah, 5
    je .down_wrap
    inc ah
    jmp .moved
.down_wrap:
    xor ax, ax
.moved:
    mov [ss:ROWS + bx], al
    mov [ss:SCROLLS + bx], ah
    popa
    call 0x306E
    call 0x34F1
    call 0x3579
    xor ax, ax
    mov al, [ss:MEMBER]
    call 0x2EAC
    call 0x306E
    ret
.choose:
    mov al, [ss:MEMBER]
    call 0x4D87
    or al, al
    jnz .has_items
    SOUND 147
    pusha
    MEMBER_BX
    call no_command
    mov byte [ss:FLAGS + bx], 0xFF
    popa
    call 0x4D3E
    ret
.has_items:
    mov al, [ss:MEMBER]
    pusha
    MEMBER_BX
    call 0x6000:0x507D
    mov cx, ax
    cmp ch, 0
    je .refused
    cmp ch, 255
    je .refused
    cmp cx, 0xFEFE
    je .refused
    mov al, cl
    mov di, 0
    call item_byte
    test al, 1
    jz .field_only
    popa
    SOUND 147
    pusha
    MEMBER_BX
    call 0x6000:0x507D
    mov cl, al
    mov ah, 2
    mov dl, 0x40
    cmp cl, 0xAB
    je .classified
    call classify
.classified:
    cmp ah, 0
    je .ally
    cmp ah, 1
    je .enemy
    mov byte [ss:CURSORS + bx], 0xFF
    mov byte [ss:TARGETS + bx], 0xFF
    mov [ss:MODES + bx], dl
    popa
    call 0x4D3E
    ret
.ally:
    popa
    call 0x1976
    mov byte [ss:STATE], 4
    call 0x1D60
    ret
.enemy:
    mov [ss:MODES + bx], dl
    popa
    call 0x1976
    mov byte [ss:STATE], 2
    call 0x1D60
    ret
.refused:
    popa
    SOUND 42
    ret
.field_only:                    ; refused, and text 0x113 on row 1 of screen 1; DX kept
    popa
    SOUND 42
    push dx
    mov byte [ss:0xDD77], 0
    push 0x8000
    pop ds
    mov si, 0xED00              ; text 0x113, where the world's cartridge keeps it
    mov ax, 1
    mov bx, 0x0101
    call 0x6000:0x3860          ; draw_text_alt
    pop dx
    ret

    AT 0x16CD
    jmp strategy_body

    AT 0x16E0
; State 2: the enemy group an item aims at. AX keeps its value.
strategy_body:
    TARGET_KEYS
.move:
    SOUND 146
    pusha
    mov cl, [ss:GROUPS]
    cmp cl, 1
    je .placed
    MEMBER_BX
    mov al, [ss:CURSORS + bx]
    mov dl, 2                   ; the last group
    mov ch, 3                   ; moves at most
    cmp cl, 2
    jne .step
    mov dl, 1
    mov ch, 2
.step:
    test byte [ss:KEYS], 0x80
    jz .forward
    or al, al
    jnz .back_one
    mov al, dl
    jmp .stepped
.back_one:
    dec al
    jmp .stepped
.forward:
    cmp al, dl
    jb .forward_one
    xor al, al
    jmp .stepped
.forward_one:
    inc al
.stepped:
    push bx
    xor bh, bh
    mov bl, al
    shl bl, 1
    cmp byte [ss:STANDING + bx], 0
    pop bx
    jne .found
    dec ch
    jnz .step
.found:
    mov [ss:CURSORS + bx], al
.placed:
    popa
    call 0x32EC
    pop ax
    ret
.confirm:
    SOUND 147
    pusha
    MEMBER_BX
    mov al, [ss:CURSORS + bx]
    add al, 4
    mov [ss:TARGETS + bx], al
    popa
    call 0x4D3E
    pop ax
    ret
.back:
    BACK_STEP

    AT 0x1833
    jmp ally_body

    AT 0x1840
; State 4: the party member an item aims at. AX keeps its value.
ally_body:
    TARGET_KEYS
.move:
    SOUND 146
    pusha
    MEMBER_BX
    mov al, 1
    test byte [ss:KEYS], 0x80
    jz .add
    mov al, 3
.add:
    add al, [ss:CURSORS + bx]
    and al, 3
    mov [ss:CURSORS + bx], al
    popa
    call 0x3434
    pop ax
    ret
.confirm:
    pusha
    MEMBER_BX
    mov cl, [ss:CURSORS + bx]
    push bx
    mov bl, cl
    call status_of
    pop bx
    test al, 0x03
    jz .accept
    popa
    SOUND 42
    pop ax
    ret
.accept:
    mov byte [ss:MODES + bx], 1
    mov [ss:TARGETS + bx], cl
    popa
    SOUND 147
    call 0x4D3E
    pop ax
    ret
.back:
    BACK_STEP
    AT 0x1C98

CART_BANK 0x3F
    AT 0x0000
start:
    jmp start
CART_END start
