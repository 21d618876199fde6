; Stand-ins for the battle screens' record helpers, name buffers and small messages (bank 0x36)
; and the battle message window (bank 0x34), written from the routines' descriptions, for the
; differential tests in tests/game/routines/battle_screens. Each entry sits at the game's ROM
; address and jumps to a body placed elsewhere in its bank. These are stand-ins, not the game's
; code. The texts sit in bank 0x38 at 0xF000 + 8 per key from 0x154 on, the item pointers in bank
; 0x39 at 0x41E0, where the battle world puts them; the name records and the glyph table are put
; by the tests.
%include "cart.inc"
%include "routines/battle/battle_messages.inc"


%macro SAVE_ALL 0
    pusha
    push ds
    push es
    push ss
%endmacro

%macro RESTORE_ALL 0
    pop ss
    pop es
    pop ds
    popa
%endmacro

; BX = 32 x BL (an actor's record offset from 0xD71A).
%macro RECORD_BX 0
    xor bh, bh
    shl bx, 5
%endmacro

; Word DX of the line at ES:DI - 2 x DX as one tile of screen CL at row BH, column BL + DL, with
; the attribute in AX's place pushed by the caller (%1: the attribute register value).
%macro TILE 1
    push ax
    push bx
    push cx
    push dx
    push si
    mov si, [es:di]
    add si, 0x2080
    add bl, dl
    mov al, cl
    mov cx, 0x0101
    mov dx, %1
    call 0x4000:0x0369
    pop si
    pop dx
    pop cx
    pop bx
    pop ax
%endmacro

CART_BANK 0x34
    AT 0x0F00
irq_vblank:                     ; 0x340F00: the VBlank handler's counting; acknowledges
    GAME_VBLANK_COUNTER

    AT 0xCA20
    jmp append_body
    AT 0xCA6E
    jmp popup_body
    AT 0xCB44
    jmp icons_body
    AT 0xCB98
    jmp wait_body

    AT 0xD000
append_body:                    ; AX words from DS:SI; BX = 0xFF appends; 25 words at most
    pusha
    mov di, 0xD55A
    cmp bx, 0xFF
    jne .copy
    mov cx, 25
.scan:
    cmp word [ss:di], 0xFFFF
    je .copy
    add di, 2
    loop .scan
    mov di, 0xD58C
.copy:
    mov cx, ax
    jcxz .end
.next:
    mov ax, [si]
    cmp ax, 0xFFFF
    je .end
    cmp di, 0xD58A
    ja .end
    mov [ss:di], ax
    add di, 2
    add si, 2
    loop .next
.end:
    mov word [ss:di], 0xFFFF
    popa
    retf

frame:                          ; the window frame, every register kept
    pusha
    push ds
    push es
    xor ax, ax
    mov bx, 0x0A01
    mov cx, 0x041C
    mov dx, 0x8000
    mov ds, dx
    call 0x4000:0x047F
    pop es
    pop ds
    popa
    ret

keep:                           ; the line at ES:SI into 0xD596, end mark included
    push ax
    push si
    push di
    mov di, 0xD596
.word:
    mov ax, [es:si]
    mov [ss:di], ax
    add si, 2
    add di, 2
    cmp ax, 0xFFFF
    jne .word
    pop di
    pop si
    pop ax
    ret

popup_body:                     ; the line at ES:SI as the window's next line
    push ax
    push ds
    mov ax, 0
    mov ds, ax
    mov al, [0xD60E]
    cmp al, 0
    jne .later
    call frame
    mov bx, 0x0B04
    jmp .type
.later:
    cmp al, 1
    jne .scroll
    call keep
    mov bx, 0x0C04
    jmp .type
.scroll:
    call frame
    push es
    push si
    mov ax, 0x9000
    mov ds, ax
    xor cx, cx
    mov bx, 0x0B04
    push word 0
    pop es
    mov si, 0xD596
    call 0x4000:0xCB44
    pop si
    pop es
    call keep
    mov bx, 0x0C04
.type:
    mov ax, 0x9000
    mov ds, ax
    mov cx, 0
    call 0x4000:0xCB98
    mov ax, 0
    mov ds, ax
    inc byte [0xD60E]
    pop ds
    pop ax
    retf

icons_body:                     ; the line at ES:SI at once; DX words, DI its end mark
    xor dx, dx
    mov di, si
    cmp word [es:di], 0xFFFF
    je .done
.draw:
    cmp byte [ss:0xDD77], 0
    jne .menu
    TILE 0x1F00
    jmp .drawn
.menu:
    TILE 0x0F00
.drawn:
    inc dx
    add di, 2
    cmp word [es:di], 0xFFFF
    jne .draw
.done:
    retf

delay:                          ; one character's delay
    push cx
    push dx
    xor cx, cx
    mov dl, [ss:0xD0E6]
    inc dl
    xor dh, dh
.pass:
    mov al, 0
    out 0x05, al
    out 0x06, al
    call 0x4000:0x075B
    call 0x4000:0x0009
    call 0x4000:0x0009
    call 0x4000:0x005C
    test ax, 4
    jnz .cut
    mov ax, 0
    inc cx
    cmp cx, dx
    jne .pass
    jmp .out
.cut:
    mov ax, 0
.out:
    pop dx
    pop cx
    ret

wait_body:                      ; the line at ES:SI typed out, then held
    push ax
    push si
    push es
    xor dx, dx
    mov di, si
    cmp word [es:di], 0xFFFF
    je .hold
.type:
    TILE 0x1F00
    inc dx
    add di, 2
    cmp word [es:di], 0xFFFF
    je .hold
    call delay
    jmp .type
.hold:
    mov al, [ss:0xD0E6]
    add al, 2
    xor ah, ah
    shl ax, 1
    mov cx, ax
    call 0x4000:0x0000
    pop es
    pop si
    pop ax
    retf

CART_BANK 0x36
    AT 0x0A9D
    jmp clear_ai_body
    AT 0x11B2
    jmp swap_body
    AT 0x11F1
    jmp order_pointer_body
    AT 0x1976
    jmp log_state_body
    AT 0x2936
    jmp below_body
    AT 0x402B
    jmp reverse_body
    AT 0x4083
    jmp copy_body
    AT 0x40E6
    jmp slot_for_id_body
    AT 0x4D87
    jmp count_items_body
    AT 0x4FCC
    jmp stat_b_body
    AT 0x4FDA
    jmp stat7_body
    AT 0x4FF5
    jmp stat8_body
    AT 0x5010
    jmp flag_bit_body
    AT 0x502E
    jmp stat9_body
    AT 0x5042
    jmp actor_pointer_body
    AT 0x5056
    jmp advance_body
    AT 0x5067
    jmp status_byte_body
    AT 0x507D
    jmp selected_body
    AT 0x50C3
    jmp format_body
    AT 0x50FB
    jmp monster_name_body
    AT 0x51C2
    jmp member_name_body
    AT 0x5212
    jmp item_name_body
    AT 0x526E
    jmp table_byte_body
    AT 0x56A6
    jmp compact_body
    AT 0x66CE
    jmp equipped_body
    AT 0x69B1
    jmp once_body

    AT 0x7000
clear_ai_body:
    mov byte [ss:0xDBF3], 0
    mov byte [ss:0xDBF6], 0
    mov byte [ss:0xDBF7], 0
    mov byte [ss:0xDBF2], 0
    mov byte [ss:0xDBF9], 0
    ret

swap_body:
    push ax
    push cx
    push si
    push di
    mov cx, 4
.byte:
    mov al, [ss:si]
    mov ah, [ss:di]
    mov [ss:si], ah
    mov [ss:di], al
    inc si
    inc di
    loop .byte
    pop di
    pop si
    pop cx
    pop ax
    ret

order_pointer_body:
    push ax
    xor ah, ah
    shl ax, 2
    add ax, 0xDB76
    mov si, ax
    pop ax
    ret

log_state_body:
    mov al, [ss:0xD6E2]
    mov bl, [ss:0xD70B]
    xor bh, bh
    mov [ss:bx + 0xD6E3], al
    inc bl
    mov [ss:0xD70B], bl
    ret

below_body:                     ; CL = actor
    push bx
    push cx
    push si
    push di
    xor ch, ch
    mov ax, cx
    shl ax, 5
    add ax, 0xD721
    mov si, ax
    mov ax, cx
    shl ax, 5
    sub ax, cx
    add ax, 0xD00B
    mov di, ax
    mov cx, 3
.stat:
    mov ah, [ss:si]
    cmp ah, [ss:di]
    jb .lower
    inc si
    inc di
    loop .stat
    mov al, 0
    jmp .out
.lower:
    mov al, 1
.out:
    pop di
    pop si
    pop cx
    pop bx
    ret

reverse_body:
    pushf
    push bx
    push cx
    mov bl, al
    xor al, al
    mov cx, 8
.bit:
    shr bl, 1
    rcl al, 1
    loop .bit
    pop cx
    pop bx
    popf
    ret

copy_body:
    push ax
.byte:
    mov al, [si]
    mov [ss:di], al
    inc si
    inc di
    dec cl
    jnz .byte
    pop ax
    ret

slot_for_id_body:
    mov ah, [ss:0xD6D5]
    cmp ah, al
    je .g0
    mov ah, [ss:0xD6D7]
    cmp ah, al
    je .g1
    mov ah, [ss:0xD6D9]
    cmp ah, al
    je .g2
    mov al, 3
    retf
.g0:
    mov al, 0
    retf
.g1:
    mov al, 1
    retf
.g2:
    mov al, 2
    retf

count_items_body:
    push bx
    push cx
    push dx
    push si
    push ds
    mov dh, ah
    mov bl, al
    RECORD_BX
    add bx, 0xD728
    mov cx, 8
    xor dl, dl
    mov si, 0x9000
    mov ds, si
.slot:
    mov al, [ss:bx]
    mov ah, [ss:bx + 1]
    cmp ah, 0
    je .next
    cmp ah, 254
    jb .look
    jne .next
    cmp al, 254
    je .next
.look:
    xor ah, ah
    shl ax, 1
    mov si, ax
    mov si, [si + 0x41E0]
    mov ax, si
    mov dh, ah
    test byte [si], 1
    jz .next
    inc dl
.next:
    add bx, 2
    loop .slot
    mov al, dl
    mov ah, dh
    pop ds
    pop si
    pop dx
    pop cx
    pop bx
    ret

stat_b_body:
    push bx
    mov bl, [ss:0xDBFF]
    RECORD_BX
    mov al, [ss:bx + 0xD71A + 11]
    pop bx
    ret

stat7_body:
    push bx
    mov bl, [ss:0xDBFE]
    RECORD_BX
    mov al, [ss:bx + 0xD71A + 7]
    test byte [ss:bx + 0xD71A + 2], 4
    jz .out
    shr al, 1
.out:
    pop bx
    ret

stat8_body:
    push bx
    mov bl, [ss:0xDBFF]
    RECORD_BX
    mov al, [ss:bx + 0xD71A + 8]
    test byte [ss:bx + 0xD71A + 2], 4
    jz .out
    shr al, 1
.out:
    pop bx
    ret

flag_bit_body:
    mov al, [ss:0xDBFD]
    cmp al, 0xFF
    jne .item
    or al, 0xFF
    ret
.item:
    push bx
    push si
    push ds
    mov bx, 0x9000
    mov ds, bx
    xor ah, ah
    shl ax, 1
    mov si, ax
    mov si, [si + 0x41E0]
    mov al, [si + 1]
    mov bx, si
    mov ah, bh
    pop ds
    pop si
    pop bx
    test al, 1
    stc
    ret

stat9_body:
    push bx
    mov bl, al
    RECORD_BX
    add bx, 0xD71A
    mov si, bx
    pop bx
    mov ah, [ss:si + 2]
    mov al, [ss:si + 9]
    test ah, 8
    jnz .out
    shr al, 1
.out:
    ret

actor_pointer_body:
    push ax
    xor ah, ah
    shl ax, 5
    add ax, 0xD71A
    mov si, ax
    pop ax
    ret

advance_body:
    push ax
    push dx
    mul bx
    add si, ax
    pop dx
    pop ax
    retf

status_byte_body:
    push bx
    mov bl, al
    RECORD_BX
    mov al, [ss:bx + 0xD71A + 2]
    pop bx
    retf

selected_body:                  ; AL = member
    push bx
    push si
    mov bl, al
    xor bh, bh
    mov al, [ss:bx + 0xDC62]
    add al, [ss:bx + 0xDC6E]
    xor ah, ah
    shl ax, 1
    mov si, ax
    shl bx, 5
    mov ax, [ss:bx + si + 0xD71A + 14]
    pop si
    pop bx
    retf

format_body:                    ; AX into the number buffer (DS = 0)
    pusha
    mov si, 0xDC7B
    call 0x4000:0x0B73
    call 0x56A6
    mov cx, ax
    mov si, 0xDC7B
    mov di, 0xD66F
.digit:
    mov al, [si]
    add al, 0xBB
    xor ah, ah
    shl ax, 1
    mov [ss:di], ax
    inc si
    add di, 2
    loop .digit
    mov word [ss:di], 0xFFFF
    popa
    retf

compact_body:                   ; AX = digits kept
    push bx
    push cx
    push si
    push di
    mov si, 0xDC7B
    mov cx, 4
.skip:
    cmp byte [si], 0
    jne .found
    inc si
    loop .skip
.found:
    inc cx
    mov ax, cx
    mov di, 0xDC7B
.move:
    mov bl, [si]
    mov [di], bl
    inc si
    inc di
    loop .move
    pop di
    pop si
    pop cx
    pop bx
    ret

; Name record bytes from DS:SI, at most CX, into SS:DI as words; 0xD9 or 0xFF ends it.
name_words:
.char:
    mov al, [si]
    cmp al, 0xD9
    je .end
    cmp al, 0xFF
    je .end
    xor ah, ah
    shl ax, 1
    mov [ss:di], ax
    add di, 2
    inc si
    loop .char
.end:
    mov word [ss:di], 0xFFFF
    ret

monster_name_body:              ; AL = group, DI = buffer in SS
    pusha
    push ds
    cmp al, 0
    je .g0
    cmp al, 1
    je .g1
    mov al, [ss:0xD6D9]
    jmp .id
.g0:
    mov al, [ss:0xD6D5]
    jmp .id
.g1:
    mov al, [ss:0xD6D7]
.id:
    xor ah, ah
    mov si, ax
    shl si, 3
    add si, ax
    add si, 0x6FE0
    mov bx, 0x9000
    mov ds, bx
    mov cx, 9
    call name_words
    pop ds
    popa
    retf

member_name_body:               ; AL = member, DI = buffer in SS
    mov si, 0xD001
    cmp al, 0
    je .go
    mov si, 0xD020
    cmp al, 1
    je .go
    mov si, 0xD03F
    cmp al, 2
    je .go
    mov si, 0xD05E
.go:
    mov cx, 4
.char:
    mov al, [ss:si]
    cmp al, 0xFF
    je .end
    xor ah, ah
    shl ax, 1
    mov [ss:di], ax
    add di, 2
    inc si
    loop .char
.end:
    mov ax, 0xFFFF
    mov [ss:di], ax
    retf

item_name_body:                 ; DL = 1: item AH; else the item member AL has chosen
    pusha
    push ds
    cmp dl, 1
    je .have
    call 0x6000:0x507D
    mov ah, al
.have:
    mov al, ah
    xor ah, ah
    mov si, ax
    shl si, 3
    add si, 0x4BE0
    mov bx, 0x9000
    mov ds, bx
    mov di, 0xD64F
    mov cx, 8
    call name_words
    pop ds
    popa
    retf

table_byte_body:                ; AL = byte BX of item AL's record
    push bx
    push si
    push ds
    mov si, 0x9000
    mov ds, si
    xor ah, ah
    shl ax, 1
    mov si, ax
    mov si, [si + 0x41E0]
    mov al, [bx + si]
    mov bx, si
    mov ah, bh
    pop ds
    pop si
    pop bx
    retf

equipped_body:                  ; AL = actor, DL = item
    push bx
    push cx
    xor ah, ah
    shl ax, 5
    add ax, 0xD728
    mov si, ax
    xor bx, bx
    mov cx, 8
.slot:
    mov ah, [ss:si + bx]
    cmp ah, dl
    je .found
    add bx, 2
    loop .slot
    mov al, 0
    jmp .out
.found:
    mov al, 1
.out:
    pop cx
    pop bx
    ret

once_body:
    mov al, [ss:0xDBF7]
    cmp al, 0
    jne .out
    mov al, [ss:0xDBFE]
    cmp al, 3
    jbe .party
    cmp byte [ss:0xEC7D], 2
    je .count
    jmp .show
.party:
    mov bl, al
    xor bh, bh
    cmp byte [ss:bx + 0xDD66], 0xFF
    je .count
.show:
    call 0xB139
.count:
    inc byte [ss:0xDBF7]
    mov al, [ss:0xDBF7]
.out:
    ret

    AT 0x9D8E
    jmp target_name_body
    AT 0x9DCD
    jmp description_body
    AT 0x9E02
    jmp member_target_body
    AT 0x9E1B
    jmp actor_name_body
    AT 0xA0E9
    jmp damage_message_body
    AT 0xA3DE
    jmp footer_body
    AT 0xA475
    jmp suffix_body
    AT 0xA557
    jmp target_popup_body
    AT 0xA870
    jmp knocked_out_body
    AT 0xA8B2
    jmp died_body
    AT 0xAFF9
    jmp target_item_body
    AT 0xB0B5
    jmp asleep_body
    AT 0xB139
    jmp failure_body
    AT 0xB238
    jmp awakened_body
    AT 0xB337
    jmp poison_ended_body
    AT 0xB48B
    jmp status_bit0_body
    AT 0xB4D0
    jmp status_bit1_body
    AT 0xB522
    jmp status_bit2_body
    AT 0xB567
    jmp status_bit3_body
    AT 0xB5B9
    jmp status_bit4_body
    AT 0xB5FE
    jmp amount_body
    AT 0xB681
    jmp status_bit5_body
    AT 0xB6C6
    jmp status_bit6_body
    AT 0xB70B
    jmp status_bit7_body
    AT 0xBBBD
    jmp gold_body
    AT 0xBC84
    jmp inflicted_body
    AT 0xC3EB
    jmp defeat_count_body

    AT 0xC800
target_name_body:
    pusha
    mov al, [ss:0xDBFF]
    cmp al, 3
    ja .enemy
    mov di, 0xD62F
    call 0x6000:0x51C2
    jmp .out
.enemy:
    mov bl, al
    RECORD_BX
    mov al, [ss:bx + 0xD71A + 31]
    call 0x6000:0x40E6
    mov di, 0xD62F
    call 0x6000:0x50FB
.out:
    popa
    ret

description_body:
    pusha
    mov di, 0xD62F
    cmp byte [ss:0xDBFE], 3
    ja .enemy
    mov al, [ss:0xDBFF]
    call 0x6000:0x51C2
    jmp .out
.enemy:
    mov al, [ss:0xDC00]
    call 0x6000:0x50FB
.out:
    popa
    ret

member_target_body:
    pusha
    mov al, [ss:0xDBFF]
    mov di, 0xD62F
    call 0x6000:0x51C2
    xor ax, ax
    popa
    ret

actor_name_body:
    pusha
    mov di, 0xD60F
    mov al, [ss:0xDBFE]
    cmp al, 3
    ja .enemy
    call 0x6000:0x51C2
    jmp .out
.enemy:
    mov bl, al
    RECORD_BX
    mov ah, [ss:bx + 0xD71A + 31]
    mov al, 0
    cmp ah, [ss:0xD6D5]
    je .name
    mov al, 1
    cmp ah, [ss:0xD6D7]
    je .name
    mov al, 2
.name:
    call 0x6000:0x50FB
.out:
    popa
    ret

; The ordinal: keys %1 (before the number), %2 (after it), %3 (closing), %4 (alone).
%macro ORDINAL 4
    mov al, [ss:0xDBFF]
    cmp al, 3
    jbe %%alone
    cmp byte [ss:0xEC83], 0
    je %%alone
    cmp byte [ss:0xD6D1], 1
    je %%alone
    QKEY %1, 0xFF
    mov al, [ss:0xDBF4]
    inc al
    xor ah, ah
    xor bx, bx
    mov ds, bx
    call 0x6000:0x50C3
    QBUF 0xD66F, 0xFF
    QKEY %2, 0xFF
    QKEY %3, 0xFF
    jmp %%done
%%alone:
    QKEY %4, 0xFF
%%done:
%endmacro

footer_body:
    ORDINAL 0x16D, 0x16E, 0x16F, 0x170
    ret

suffix_body:
    SAVE_ALL
    ORDINAL 0x171, 0x172, 0x173, 0x173
    RESTORE_ALL
    ret

target_popup_body:
    SAVE_ALL
    call 0x9D8E
    QBUF 0xD62F, 0
    call 0xA3DE
    mov ax, [ss:0xDC0B]
    xor bx, bx
    mov ds, bx
    call 0x6000:0x50C3
    QBUF 0xD66F, 0xFF
    QKEY 0x176, 0xFF
    POPUP
    RESTORE_ALL
    ret

failure_body:
    SAVE_ALL
    call 0x9E1B
    QBUF 0xD60F, 0
    QKEY 0x1B1, 0xFF
    POPUP
    RESTORE_ALL
    ret

; --- The battle messages ---

; The target's (%1 = 0x9D8E) or the actor's (0x9E1B) name, then the keys %2..: one line, every
; register kept.
%macro NAME_LINE 2-*
    SAVE_ALL
    call %1
  %if %1 == 0x9D8E
    QBUF 0xD62F, 0
  %else
    QBUF 0xD60F, 0
  %endif
  %rep %0 - 1
    %rotate 1
    QKEY %1, 0xFF
  %endrep
    POPUP
    RESTORE_ALL
    ret
%endmacro

; The amount (SS:0xDC0B) into the number buffer, DS as the caller has it.
%macro AMOUNT 0
    mov ax, [ss:0xDC0B]
    call 0x6000:0x50C3
%endmacro

; The action item (AH = byte 0xDBFD, AL = %1, DX = 1) into the item buffer.
%macro ITEM_BUFFER 1
    mov ah, [ss:0xDBFD]
    mov al, %1
    mov dx, 1
    call 0x6000:0x5212
%endmacro

knocked_out_body:
    NAME_LINE 0x9D8E, 0x184
died_body:
    NAME_LINE 0x9D8E, 0x185, 0x186
awakened_body:                  ; the status-ended shape: the same line with two keys
    NAME_LINE 0x9D8E, 0x1B6, 0x1B7
asleep_body:
    NAME_LINE 0x9E1B, 0x1AF
poison_ended_body:
    NAME_LINE 0x9E1B, 0x1BC, 0x1BD

defeat_count_body:
    SAVE_ALL
    QKEY 0x20D, 0
    QKEY 0x20E, 0xFF
    POPUP
    RESTORE_ALL
    ret

gold_body:
    SAVE_ALL
    QBUF 0xDC9B, 0
    QKEY 0x1E4, 0xFF
    POPUP
    RESTORE_ALL
    ret

damage_message_body:
    SAVE_ALL
    xor ax, ax
    mov ds, ax
    AMOUNT
    call 0x9D8E
    QBUF 0xD62F, 0
    QKEY 0x160, 0xFF
    QBUF 0xD66F, 0xFF
    QKEY 0x161, 0xFF
    POPUP
    RESTORE_ALL
    ret

target_item_body:
    SAVE_ALL
    call 0x9D8E
    ITEM_BUFFER [ss:0xDBFE]
    QBUF 0xD62F, 0
    QKEY 0x1AC, 0xFF
    QBUF 0xD64F, 0xFF
    QKEY 0x1AD, 0xFF
    POPUP
    RESTORE_ALL
    ret

amount_body:                    ; two popups: every buffer filled before the first
    SAVE_ALL
    call 0x9E1B
    AMOUNT
    QBUF 0xD60F, 0
    QKEY 0x1C9, 0xFF
    POPUP
    QBUF 0xD66F, 0
    QKEY 0x1CA, 0xFF
    POPUP
    RESTORE_ALL
    ret

; The target's name and group suffix, then key %1 on the same line (%2 = 0) or alone on a
; second (%2 = 1).
%macro STATUS_LINE 2
    SAVE_ALL
    call 0x9D8E
    QBUF 0xD62F, 0
    call 0xA475
  %if %2
    POPUP
    QKEY %1, 0
  %else
    QKEY %1, 0xFF
  %endif
    POPUP
    RESTORE_ALL
    ret
%endmacro

status_bit0_body:
    STATUS_LINE 0x1C4, 0
status_bit1_body:
    STATUS_LINE 0x1C5, 1
status_bit2_body:
    STATUS_LINE 0x1C6, 0
status_bit3_body:
    STATUS_LINE 0x1C7, 1
status_bit4_body:
    STATUS_LINE 0x1C8, 0
status_bit5_body:
    STATUS_LINE 0x1CB, 0
status_bit6_body:
    STATUS_LINE 0x1CC, 0
status_bit7_body:
    STATUS_LINE 0x1CD, 0

; The lowest set bit of AL picks its message, which returns for this routine; AL = 0 shows
; nothing.
%macro BIT_MESSAGE 2
    test al, %1
    jz %%next
    jmp %2
%%next:
%endmacro

inflicted_body:
    BIT_MESSAGE 0x01, 0xB48B
    BIT_MESSAGE 0x02, 0xB4D0
    BIT_MESSAGE 0x04, 0xB522
    BIT_MESSAGE 0x08, 0xB567
    BIT_MESSAGE 0x10, 0xB5B9
    BIT_MESSAGE 0x20, 0xB681
    BIT_MESSAGE 0x40, 0xB6C6
    BIT_MESSAGE 0x80, 0xB70B
    ret

CART_BEGIN 0x400000
start:
    hlt
    jmp start
CART_END start
