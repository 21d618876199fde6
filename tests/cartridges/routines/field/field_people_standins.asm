; Stand-ins for the people on the map, parked vehicles and the people's movement of bank 0x35,
; written from the routines' descriptions, for the differential tests in
; tests/game/routines/field_people. Each entry sits at the game's ROM address and jumps to a body
; placed from 0x35E000 on; the walks' waits run the field frame's translated body (0x3505A6),
; which the tests install on both sides, over the VBlank handler at 0x3E0F00 that counts frames.
; These are stand-ins, not the game's code. Beside them, data of their own: a random table
; (0x340BD7), people lists for maps 1-3 (offsets at 0x354384), the vehicle table (0x3525F2),
; facing poses (0x35282B), the walk table (0x35291D), sprite-set tables (0x393F70, 0x3940B0)
; over graphics in bank 0x38, and a monster-type table (0x3976E8).
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x34
    AT 0x0BD7
%assign i 0
%rep 256
    db (i * 37 + 11) & 0x3F
%assign i i + 1
%endrep

CART_BANK 0x35
    AT 0x05A6
    jmp frame_body
    AT 0x2490
    jmp clear_body
    AT 0x24E5
    jmp pointer_body
    AT 0x24F3
    jmp backup_body
    AT 0x250D
    jmp restore_body
    AT 0x2527
    jmp spawn_body
    AT 0x25F2
vehicle_table:                  ; set, pose, kind, argument
    db 0x30, 0x02, 0x08, 0x01
    db 0x31, 0x03, 0x08, 0x02
    db 0x32, 0x04, 0x08, 0x03
    AT 0x25FE
    jmp init_body
    AT 0x27F0
    jmp face_body
    AT 0x282B
    db 0x08, 0x09, 0x0A, 0x0B   ; facing the player, by the player's facing
    AT 0x282F
    jmp wait_body
    AT 0x285A
    jmp trigger_body
    AT 0x291D
walk_table:                     ; pose, x velocity, y velocity, dx, dy
    dw 0x0004, 0, -2
    db 0, -1
    dw 0x0005, 2, 0
    db 1, 0
    dw 0x0006, 0, 2
    db 0, 1
    dw 0x0007, -2, 0
    db -1, 0
    AT 0x293D
    jmp find_body
    AT 0x297E
    jmp advance_body

    AT 0x4384
    dw 0, 0x6000, 0x6100, 0x6200

    AT 0x6000                   ; map 1
    db 0x05, 1, 0xEF, 2, 0xF1, 0, 0x12, 3, 0xF0, 2, 0xF3, 1
    db 0x02, 0x13, 0x42, 10, 12, 0x05, 0x21, 0x81
    db 0x03, 0x01, 0x01, 11, 12, 0x06, 0x22, 0x82
    db 0xFE, 0x09, 0x00, 20, 21, 0x00, 0x00, 0x40
    db 0xFE, 0x0A, 0x00, 22, 21, 0x00, 0x00, 0x00
    db 0x04, 0x0F, 0x43, 32, 32, 0xF2, 0x07, 0x23
    db 0x04, 0x0F, 0x44, 33, 32, 0x04, 0x00, 0x0C
    db 0x05, 0x0F, 0x01, 48, 49, 0x03, 0x00, 0x10
    db 0xFF
    AT 0x6100                   ; map 2: seventeen people
    db 0x05, 0, 0x06, 0, 0x07, 0, 0x08, 0, 0x09, 0, 0x0A, 0
%assign i 0
%rep 17
    db 0x00, 0x0F, 0x40 + (i & 7), 2 + 3 * i, 5 + i, 0x05, i, 0x80 | ((i % 6) + 1)
%assign i i + 1
%endrep
    db 0xFF
    AT 0x6200                   ; map 3: nobody but a vehicle
    db 0x05, 0, 0x06, 0, 0x07, 0, 0x08, 0, 0x09, 0, 0x0A, 0
    db 0xFF

    AT 0xE000
; AX set, CL row, DX palette: 16 colours to the target palette; clears DF.
copy_palette:
    push ax
    push bx
    push cx
    push si
    push di
    push ds
    push es
    cld
    mov bx, ax
    shl bx, 2
    mov ax, 0x9000
    mov ds, ax
    mov si, [bx + 0x40B2]
    mov ax, [bx + 0x3F70]
    mov ds, ax
    mov al, cl
    mov ah, 0
    shl ax, 5
    add si, ax
    mov di, dx
    shl di, 5
    add di, 0xC600
    mov ax, ss
    mov es, ax
    mov cx, 16
    rep movsw
    pop es
    pop ds
    pop di
    pop si
    pop cx
    pop bx
    pop ax
    ret

; BL x, BH y: the cell's attribute in BX (CF set outside the grid's inside, BX kept then).
attribute_index:
    cmp bl, 64
    jae .out
    or bh, bh
    jz .out
    cmp bh, 63
    jae .out
    push ax
    push ds
    mov al, bh
    mov ah, 0
    shl ax, 6
    mov bh, 0
    add bx, ax
    mov ax, 0x1000
    mov ds, ax
    mov bl, [bx + 0x2100]
    mov bh, 0
    pop ds
    pop ax
    clc
    ret
.out:
    stc
    ret

; BL x, BH y: AL = the flag byte; BX kept.
flags_byte:
    push bx
    xor al, al
    call attribute_index
    jc .done
    mov al, [ss:bx + 0xD57B]
.done:
    pop bx
    ret

; BL x, BH y: AX = the flag word; BX kept.
flags_word:
    push bx
    mov ax, 0x000F
    call attribute_index
    jc .done
    add bx, bx
    mov ax, [ss:bx + 0xD53B]
.done:
    pop bx
    ret

; AL member: BX = its record.
member_base:
    push ax
    mov ah, 0
    mov bx, ax
    shl bx, 5
    sub bx, ax
    add bx, 0xD000
    pop ax
    ret

; AL member: AL, AH = the set and row of its type.
member_race:
    push bx
    push ds
    call member_base
    mov bl, [ss:bx + 5]
    mov bh, 0
    add bx, bx
    mov ax, 0x9000
    mov ds, ax
    mov ax, [bx + 0x76E8]
    pop ds
    pop bx
    ret

; AL counter: AL its value.
counter_value:
    push bx
    mov bl, al
    shr bl, 1
    mov bh, 0
    test al, 1
    mov al, [ss:bx + 0xD0A6]
    jnz .low
    shr al, 4
.low:
    and al, 0x0F
    pop bx
    ret

empty_all:
    push bx
    push cx
    push si
    mov bx, 0xD5AE
    mov cx, 16
.record:
    mov byte [ss:bx], 0xFF
    mov si, 1
.byte:
    cmp si, 15
    je .skip
    mov byte [ss:bx + si], 0
.skip:
    inc si
    cmp si, 19
    jb .byte
    add bx, 20
    loop .record
    pop si
    pop cx
    pop bx
    ret

clear_body:
    call empty_all
    retf

pointer_body:
    push ax
    and al, 0x0F
    mov ah, 0
    mov si, ax
    shl si, 4
    shl ax, 2
    add si, ax
    add si, 0xD5AE
    pop ax
    retf

%macro MOVE_RECORDS 2
    push cx
    push si
    push di
    push ds
    push es
    mov cx, ss
    mov ds, cx
    mov es, cx
    mov si, %1
    mov di, %2
    mov cx, 160
    rep movsw
    pop es
    pop ds
    pop di
    pop si
    pop cx
    retf
%endmacro

backup_body:
    MOVE_RECORDS 0xD5AE, 0xC885
restore_body:
    MOVE_RECORDS 0xC885, 0xD5AE

spawn_body:
    call spawn
    retf

spawn:
    push ax
    push bx
    push cx
    push dx
    push si
    push di
    mov al, [ss:0xD0DC]
    mov bx, 0xD0AF
    mov si, vehicle_table
    mov cx, 3
.find:
    cmp al, [ss:bx]
    je .vehicle
    add bx, 4
    add si, 4
    loop .find
    jmp .done
.vehicle:
    mov di, 0xD5AE
    mov cx, 16
.slot:
    cmp byte [ss:di], 0xFF
    je .place
    add di, 20
    loop .slot
    jmp .done
.place:
    mov word [ss:di + 10], 0
    mov word [ss:di + 12], 0
    mov byte [ss:di + 14], 0
    mov al, [cs:si]
    mov [ss:di + 1], al
    mov [ss:0xD5AC], al
    mov dl, al
    mov al, [cs:si + 1]
    mov [ss:di], al
    mov al, [ss:bx + 1]
    mov [ss:di + 2], al
    mov [ss:di + 4], al
    mov ah, 0
    shl ax, 5
    mov [ss:di + 6], ax
    mov al, [ss:bx + 2]
    mov [ss:di + 3], al
    mov [ss:di + 5], al
    mov ah, 0
    shl ax, 5
    mov [ss:di + 8], ax
    mov al, [cs:si + 2]
    mov [ss:di + 15], al
    mov al, [cs:si + 3]
    mov [ss:di + 16], al
    mov byte [ss:di + 17], 0x46
    mov al, dl
    mov ah, 0
    mov cl, 0
    mov dx, 14
    call copy_palette
.done:
    pop di
    pop si
    pop dx
    pop cx
    pop bx
    pop ax
    ret

init_body:
    push ax
    push bx
    push cx
    push dx
    push si
    push di
    push bp
    call empty_all
    mov bl, [ss:0xD0DC]
    mov bh, 0
    add bx, bx
    mov si, [cs:bx + 0x4384]
    or si, si
    jz .vehicle
    mov dx, 9
    mov di, 0xD5A7
.header:
    mov al, [cs:si]
    mov cl, [cs:si + 1]
    cmp al, 0xF0
    jb .own
    and al, 3
    call member_race
    mov cl, ah
.own:
    mov [ss:di], al
    mov ah, 0
    call copy_palette
    inc di
    inc dx
    add si, 2
    cmp dx, 15
    jb .header
    mov di, 0xD5AE
    mov bp, 16
.entry:
    mov word [ss:di + 10], 0
    mov word [ss:di + 12], 0
    mov byte [ss:di + 14], 0
    mov al, [cs:si]
    cmp al, 0xFF
    je .vehicle
    cmp al, 0xFE
    jne .person
    mov bl, [cs:si + 1]
    mov cl, bl
    and cl, 7
    shr bl, 3
    mov bh, 0
    mov al, [ss:bx + 0xD0BB]
    shr al, cl
    and al, 1
    mov [ss:di], al
    mov al, [cs:si + 1]
    add al, 0x10
    mov [ss:di + 15], al
    mov byte [ss:di + 1], 0x48
    mov byte [ss:0xD5AD], 0x48
    mov al, [cs:si + 7]
    or al, 7
    mov [ss:di + 17], al
    jmp .place
.person:
    call counter_value
    mov ah, [cs:si + 1]
    mov cl, ah
    shr cl, 4
    cmp al, cl
    jb .skip
    and ah, 0x0F
    cmp al, ah
    jae .skip
    mov al, [cs:si + 7]
    mov ah, [cs:si + 5]
    cmp ah, 0xF0
    jb .shown
    push ax
    mov al, ah
    and al, 3
    call member_base
    pop ax
    cmp byte [ss:bx], 0xFF
    jne .shown
    or al, 8
.shown:
    mov [ss:di + 17], al
    mov al, [cs:si + 2]
    mov [ss:di], al
    mov al, [cs:si + 5]
    mov [ss:di + 15], al
    mov bl, [cs:si + 7]
    and bl, 7
    mov al, 0xFF
    jz .set
    mov bh, 0
    mov al, [ss:bx + 0xD5A6]
.set:
    mov [ss:di + 1], al
.place:
    mov al, [cs:si + 3]
    mov [ss:di + 2], al
    mov [ss:di + 4], al
    mov ah, 0
    shl ax, 5
    mov [ss:di + 6], ax
    mov al, [cs:si + 4]
    mov [ss:di + 3], al
    mov [ss:di + 5], al
    mov ah, 0
    shl ax, 5
    mov [ss:di + 8], ax
    mov al, [cs:si + 6]
    mov [ss:di + 16], al
    add di, 20
    add si, 8
    dec bp
    jnz .entry
    jmp .vehicle
.skip:
    add si, 8
    jmp .entry
.vehicle:
    call spawn
    pop bp
    pop di
    pop si
    pop dx
    pop cx
    pop bx
    pop ax
    retf

face_body:
    push ax
    push bx
    mov bx, [ss:0xD5A1]
    or bx, bx
    jz .done
    test byte [ss:bx + 17], 8
    jz .turn
    cmp byte [ss:bx + 15], 4
    jne .done
    add bx, 20
.turn:
    test byte [ss:bx], 0x40
    jz .done
    push bx
    mov bl, [ss:0xC810]
    mov bh, 0
    mov al, [cs:bx + 0x282B]
    pop bx
    mov [ss:bx], al
.done:
    pop bx
    pop ax
    retf

; BX cell: AX = the first record on it, or 0.
find_record:
    push cx
    push si
    mov si, 0xD5AE
    mov cx, 16
.next:
    cmp byte [ss:si], 0xFF
    je .skip
    cmp bx, [ss:si + 2]
    je .found
    cmp bx, [ss:si + 4]
    je .found
.skip:
    add si, 20
    loop .next
    xor ax, ax
    jmp .done
.found:
    mov ax, si
.done:
    pop si
    pop cx
    ret

find_body:
    call find_record
    mov [ss:0xD5A1], ax
    test ax, ax
    retf

frame_body:
    push cx
    push si
    mov si, 0xD5AE
    mov cx, 16
.next:
    cmp byte [ss:si + 14], 0
    je .skip
    dec byte [ss:si + 14]
.skip:
    add si, 20
    loop .next
    pop si
    pop cx
    retf

wait_body:
    pusha
    push ds
    push es
    push ss
.scan:
    mov si, 0xD5AE
    mov cx, 16
.next:
    cmp byte [ss:si], 0xFF
    je .skip
    cmp byte [ss:si + 14], 0
    jne .frame
.skip:
    add si, 20
    loop .next
    pop ss
    pop es
    pop ds
    popa
    retf
.frame:
    call 0x5000:0x05A6
    jmp .scan

trigger_body:
    push ax
    push bx
    push cx
    push dx
    push si
    push di
    mov si, 0xD5AE
    mov cx, 16
.bumped:
    cmp byte [ss:si + 18], 30
    jae .chosen
    add si, 20
    loop .bumped
    inc byte [ss:0xD5A5]
    call 0x4000:0x01BD
    cmp al, 30
    ja .done
    mov al, [ss:0xD5A5]
    and al, 0x0F
    mov ah, 0
    mov si, ax
    shl si, 4
    shl ax, 2
    add si, ax
    add si, 0xD5AE
.chosen:
    mov byte [ss:si + 18], 0
    test byte [ss:si], 0x80
    jnz .done
    test byte [ss:si + 17], 0x80
    jz .done
    call 0x4000:0x01BD
    and ax, 3
    shl ax, 3
    add ax, walk_table
    mov di, ax
    mov bl, [ss:si + 2]
    add bl, [cs:di + 6]
    mov bh, [ss:si + 3]
    add bh, [cs:di + 7]
    cmp bl, 63
    ja .done
    cmp bh, 63
    ja .done
    cmp bx, [ss:0xD0DD]
    je .done
    call find_record
    mov [ss:0xD5A1], ax
    or ax, ax
    jnz .done
    call flags_word
    test ax, 0xC000
    jnz .done
    test al, 1
    jz .go
    test ax, 0x3000
    jz .done
.go:
    mov [ss:si + 2], bl
    mov [ss:si + 3], bh
    mov al, [cs:di]
    or al, 0xC0
    mov [ss:si], al
    mov byte [ss:si + 14], 1
    mov ax, [cs:di + 2]
    mov [ss:si + 10], ax
    mov ax, [cs:di + 4]
    mov [ss:si + 12], ax
.done:
    pop di
    pop si
    pop dx
    pop cx
    pop bx
    pop ax
    retf

; SI record, DL sx, DI sy (low byte), BP tile base: four entries from the next free one, the
; pose's tiles by DMA; BX = the first entry.
draw_person:
    push cx
    push dx
    push di
    mov al, [ss:0xC80F]
    mov ah, 0
    shl ax, 2
    add ax, 0xC000
    mov bx, ax
    mov ax, bp
    mov cl, [ss:0xD500]
    shl cl, 2
    add al, cl
    mov ch, al
    mov cl, [ss:si + 17]
    and cl, 7
    add cl, cl
    mov dh, dl
    add dh, 8
    mov ax, di
    mov ah, al
    add ah, 8
    mov [ss:bx], ch
    mov [ss:bx + 1], cl
    mov [ss:bx + 2], al
    mov [ss:bx + 3], dl
    inc ch
    mov [ss:bx + 4], ch
    mov [ss:bx + 5], cl
    mov [ss:bx + 6], al
    mov [ss:bx + 7], dh
    inc ch
    mov [ss:bx + 8], ch
    mov [ss:bx + 9], cl
    mov [ss:bx + 10], ah
    mov [ss:bx + 11], dl
    inc ch
    mov [ss:bx + 12], ch
    mov [ss:bx + 13], cl
    mov [ss:bx + 14], ah
    mov [ss:bx + 15], dh
    sub ch, 3
    mov al, ch
    and al, 7
    shl al, 5
    out 0x44, al
    mov al, ch
    shr al, 3
    and al, 0x1F
    or al, 0x40
    out 0x45, al
    mov al, [ss:si]
    test al, 0x40
    jz .pose
    add al, [ss:0xD5A3]
.pose:
    and al, 0x3F
    mov ah, 0
    shl ax, 7
    push bx
    push ds
    mov bl, [ss:si + 17]
    and bl, 7
    mov bh, 0
    mov bl, [ss:bx + 0xD5A6]
    mov bh, 0
    shl bx, 2
    mov cx, 0x9000
    mov ds, cx
    add ax, [bx + 0x40B0]
    out 0x40, al
    mov al, ah
    out 0x41, al
    mov al, [bx + 0x3F72]
    and al, 0x0F
    out 0x42, al
    pop ds
    pop bx
    mov al, 0
    out 0x43, al
    mov al, 0x80
    out 0x46, al
    mov al, 0
    out 0x47, al
    mov al, 0x80
    out 0x48, al
    pop di
    pop dx
    pop cx
    ret

advance_body:
    push ax
    push bx
    push cx
    push dx
    push si
    push di
    push bp
    mov si, 0xD5AE
    mov bp, 24
    mov cx, 16
.record:
    mov al, [ss:si]
    cmp al, 0xFF
    je .next
    test al, 0x80
    jz .still
    mov ax, [ss:si + 6]
    add ax, [ss:si + 10]
    mov [ss:si + 6], ax
    mov bx, [ss:si + 8]
    add bx, [ss:si + 12]
    mov [ss:si + 8], bx
    or ax, bx
    test ax, 31
    jnz .still
    dec byte [ss:si + 14]
    jnz .still
    mov ax, [ss:si + 6]
    shr ax, 5
    mov [ss:si + 2], al
    mov [ss:si + 4], al
    mov ax, [ss:si + 8]
    shr ax, 5
    mov [ss:si + 3], al
    mov [ss:si + 5], al
    mov word [ss:si + 10], 0
    mov word [ss:si + 12], 0
    mov byte [ss:si + 18], 0
    and byte [ss:si], 0x7F
.still:
    test byte [ss:si + 17], 8
    jnz .next
    mov dx, [ss:si + 6]
    shr dx, 1
    sub dx, [ss:0xD59D]
    mov ax, dx
    add ax, 16
    cmp ax, 0xFF
    ja .next
    mov di, [ss:si + 8]
    shr di, 1
    sub di, [ss:0xD59F]
    mov ax, di
    add ax, 16
    cmp ax, 0xAF
    ja .next
    call draw_person
    add bp, 8
    test byte [ss:si + 17], 0x20
    jz .count
    test byte [ss:0xC80C], 8
    jnz .next
.count:
    mov ah, 4
    test byte [ss:si + 17], 0x10
    jnz .add
    push bx
    mov ax, [ss:si + 6]
    shr ax, 5
    mov bl, al
    mov ax, [ss:si + 8]
    shr ax, 5
    mov bh, al
    call flags_byte
    pop bx
    mov ah, 4
    test al, 0x20
    jz .steady
    test byte [ss:0xC80C], 1
    jz .add
    mov ah, 2
    jmp .add
.steady:
    test al, 0x40
    jz .add
    mov ah, 2
.add:
    add [ss:0xC80F], ah
.next:
    add si, 20
    dec cx
    jz .end
    jmp .record
.end:
    pop bp
    pop di
    pop si
    pop dx
    pop cx
    pop bx
    pop ax
    retf

    AT 0xFFFF
    inc ax

; Bank 0x38 (segment 0x8000): poses and palette rows.
CART_BANK 0x38
%assign i 0
%rep 32768
    dw ((i * 0x2F1B) + (i >> 7)) & 0xFFFF
%assign i i + 1
%endrep

CART_BANK 0x39
    AT 0x3F70
%assign s 0
%rep 80
    dw 0x8000, 0x0008 + (s & 7)
%assign s s + 1
%endrep
    AT 0x40B0
%assign s 0
%rep 80
    dw (s & 15) * 0x0C00, (s & 15) * 0x0C00 + 0x0800
%assign s s + 1
%endrep
    AT 0x76E8
%assign r 0
%rep 256
    db (r * 5 + 3) & 63, r & 3
%assign r r + 1
%endrep

CART_BANK 0x3E
    AT 0x0F00
    push ax                     ; VBlank: count the frame and acknowledge it
    inc word [ss:0xC80C]
    inc byte [ss:0xC80E]
    mov al, 0x40
    out 0xB6, al
    pop ax
    iret

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
