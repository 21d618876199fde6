; Stand-ins for the field's dialogue interpreter and frame stack, its drawer and key wait, the four
; script commands with their counter, HP and item helpers, and the item grants of bank 0x35,
; written from the routines' descriptions, for the differential tests in
; tests/game/routines/scripts. Each entry sits at the game's ROM address and jumps to a body placed
; from 0x35E000 on. These are stand-ins, not the game's code. The field's routines they call (the
; window, the field frame and wait, the event dispatch, the people's rebuild, the library's
; drawing and keypad) are installed as natives on both sides. Beside them: the command table (a
; counting stub in entry 0, then three of the commands), a counting stub behind every field event,
; empty per-map effect tables, and a counting VBlank handler in bank 0x3E. Tests place scripts and
; their index entries themselves.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x35
    AT 0x453F
    jmp show_body
    AT 0x4568
    jmp interpret_body
    AT 0x459C
    jmp draw_body
    AT 0x4685
    jmp token_body
    AT 0x4836
    dw command_stub, 0x483E, 0x4863, 0x492E
    AT 0x483E
    jmp test_range_body
    AT 0x4863
    jmp adjust_party_body
    AT 0x4895
    jmp adjust_member_body
    AT 0x48C6
    jmp test_item_body
    AT 0x48D1
    jmp find_owned_body
    AT 0x4900
    jmp find8_body
    AT 0x4917
    jmp find9_body
    AT 0x492E
    jmp update_counter_body
    AT 0x4954
    jmp read_counter_body
    AT 0x4971
    jmp write_counter_body
    AT 0x49B1
    jmp wait_body
    AT 0x4A08
    jmp frame_pointer_body
    AT 0x4A25
    jmp set_cursor_body
    AT 0x4A37
    jmp pop_body
    AT 0x4A4F
    jmp push_indexed_body
    AT 0x4A6C
    jmp push_body
    AT 0x4A91
    jmp read_byte_body
    AT 0x7D60
    jmp story_test_body
    AT 0x7DEA
    jmp mark_body
    AT 0x8057
    jmp grant_body
    AT 0x8092
    jmp grant_story_body
    AT 0x8147
    times 16 dw event_stub
    AT 0x93D5
    times 8 dw 0                           ; no display effect on maps 0-7
    AT 0xA302
    times 8 dw 0                           ; no frame effect on maps 0-7

    AT 0xE000
show_body:
    pusha
    push ds
    push es
    push ss
    push ax
    call 0x5000:0x00AB                     ; the window
    pop ax
    call 0x4568
    cmp byte [ss:0xD52B], 0
    je .close
    push cs
    call 0x49B1
.close:
    call 0x5000:0x013B
    pop ss
    pop es
    pop ds
    popa
    ret

interpret_body:
    pusha
    push ds
    push es
    push ss
    push ss
    pop ds
    push ss
    pop es
    call 0x4A4F
    call 0x4685
    cmp ah, 0xFF
    je .out
    cmp ah, 0x0C
    je .loop
    mov bx, 0x0386
    mov [ss:0xDD28], bx
.loop:
    call 0x459C
    call 0x4685
    cmp ah, 0xFF
    jne .loop
.out:
    pop ss
    pop es
    pop ds
    popa
    ret

token_body:
    push ds
    push es
    push bp
    push si
    push di
    push dx
    push cx
    push bx
    call 0x4A08
    cmp byte [ss:si+4], 1
    jne .read
    jmp .name_char
.read:
    call 0x4A91
    cmp al, 0x20
    jb .control
    sub al, 0x20
    xor ah, ah
    jmp .done
.control:
    cmp al, 0
    je .end
    cmp al, 4
    je .end
    cmp al, 0x13
    jne .n1
    push cs
    call 0x49B1
    jmp .read
.n1:
    cmp al, 1
    je .event
    cmp al, 2
    je .event
    cmp al, 0x0A
    je .layout
    cmp al, 0x0C
    je .layout
    cmp al, 0x0D
    je .layout
    cmp al, 0x0E
    je .layout
    cmp al, 0x11
    je .command
    cmp al, 0x12
    je .jump
    cmp al, 0x14
    je .open
    cmp al, 0x15
    je .close
    cmp al, 0x16
    je .pause
    cmp al, 0x19
    je .name
    cmp al, 0x1A
    je .npcs
.end:
    call 0x4A37
    mov ax, 0xFFFF
    jmp .done
.layout:
    mov ah, al
    xor al, al
    jmp .done
.event:
    push ax
    call 0x4A91
    mov [ss:0xC826], al
    call 0x4A91
    mov [ss:0xC827], al
    mov al, 1
    mov [ss:0xC825], al
    call 0x5000:0x80FA
    pop ax
    cmp al, 2
    je .end
    jmp .read
.command:
    push bx
    push cx
    push dx
    call 0x4A91
    mov cl, al
    mov bl, al
    xor bh, bh
    shr bl, 4
    shl bx, 1
    mov bx, [cs:bx+0x4836]
    xor ah, ah
    and al, 0x0F
    call bx
    pop dx
    pop cx
    pop bx
    jmp .read
.jump:
    call 0x4A91
    mov dh, al
    call 0x4A91
    mov dl, al
    shl dx, 1
    mov bx, dx
    mov dx, [cs:bx+0x7B62]
    call 0x4A25
    jmp .read
.open:
    call 0x5000:0x00AB
    jmp .read
.close:
    call 0x5000:0x013B
    jmp .read
.pause:
    call 0x4A91
    xor ah, ah
    or al, al
    jnz .count
    mov ax, 0x0100
.count:
    mov cx, ax
    call 0x5000:0x059D
    jmp .read
.npcs:
    call 0x5000:0x25FE
    call 0x5000:0x05A6
    jmp .read
.name:
    mov byte [ss:si+4], 1
    mov byte [ss:si+6], 0
    call 0x4A91
    cmp al, 4
    jb .search
    mov al, [ss:0xD0E3]
.search:
    mov bl, al
.check:
    mov al, bl
    xor ah, ah
    mov di, ax
    shl di, 5
    sub di, ax
    cmp byte [ss:di+0xD000], 0xFF
    jne .found
    or bl, bl
    jz .fallback
    dec bl
    jmp .check
.fallback:
    mov bl, [ss:0xD0E3]
.found:
    mov [ss:si+5], bl
.name_char:
    xor ax, ax
    mov al, [ss:si+5]
    mov di, ax
    shl di, 5
    sub di, ax
    mov bl, [ss:si+6]
    xor bh, bh
    lea di, [di+bx+0xD001]
    inc bl
    mov [ss:si+6], bl
    cmp bl, 4
    je .name_over
    push di
.scan:
    inc di
    cmp byte [ss:di], 0xD9
    jne .more
    inc bl
    cmp bl, 4
    jb .scan
    pop di
.name_over:
    mov byte [ss:si+4], 0
    jmp .name_out
.more:
    pop di
.name_out:
    xor ah, ah
    mov al, [ss:di]
    cmp al, 0xFF
    jne .done
    mov al, 0xD9
.done:
    pop bx
    pop cx
    pop dx
    pop di
    pop si
    pop bp
    pop es
    pop ds
    ret

frame_pointer_body:
    push ax
    push ds
    xor ax, ax
    mov al, [ss:0xC82A]
    or al, al
    jz .first
    dec ax
.first:
    shl ax, 3
    add ax, 0xC82C
    mov si, ax
    pop ds
    pop ax
    ret

push_body:
    push si
    inc byte [ss:0xC82A]
    call 0x4A08
    mov [ss:si], dx
    mov [ss:si+2], ds
    mov byte [ss:si+4], 0
    pop si
    ret

push_indexed_body:
    push ax
    push bx
    push dx
    push ds
    xor ah, ah
    mov bx, ax
    shl bx, 1
    mov dx, [cs:bx+0x7B62]
    push cs
    pop ds
    call 0x4A6C
    pop ds
    pop dx
    pop bx
    pop ax
    ret

pop_body:
    dec byte [ss:0xC82A]
    ret

set_cursor_body:
    push si
    call 0x4A08
    mov [ss:si], dx
    pop si
    ret

read_byte_body:
    push bx
    push si
    push ds
    call 0x4A08
    mov bx, [ss:si]
    mov ds, [ss:si+2]
    mov al, [bx]
    inc bx
    mov [ss:si], bx
    pop ds
    pop si
    pop bx
    ret

draw_body:
    cmp ah, 0x0A
    je .line
    cmp ah, 0x0D
    je .line
    cmp ah, 0x0E
    je .clear
    mov dx, ax
    cmp byte [ss:0xC82B], 0
    jne .fast
    mov cl, [ss:0xD0E6]
    inc cl
.delay:
    call 0x5000:0x05A6
    call 0x4000:0x005C
    test word [ss:0xC804], 4
    jnz .fast
    call 0x5000:0x05A6
    cmp byte [ss:0xD0E6], 10
    je .fast
    dec cl
    jnz .delay
    jmp .store
.fast:
    mov byte [ss:0xC82B], 1
.store:
    cmp byte [ss:0xD52B], 0
    je .ret
    mov bx, [ss:0xDD28]
    mov dh, 0x1F
    mov [ss:bx+0x2000], dx
    add bx, 2
    mov [ss:0xDD28], bx
.ret:
    ret
.line:
    mov bx, [ss:0xDD28]
    add bx, 0x40
    and bx, 0x07C0
    or bx, 6
    cmp bx, 0x0440
    jae .scroll
    mov [ss:0xDD28], bx
    ret
.scroll:
    push cx
    push si
    push di
    push ds
    push es
    push ss
    pop ds
    push ss
    pop es
    cld
    mov si, 0x23C0
    mov di, 0x2380
    mov cx, 64
    rep movsw
    mov ax, 0x1FD9
    mov di, 0x2402
    mov cx, 26
    rep stosw
    mov bx, 0x0402
    mov [ss:0xDD28], bx
    pop es
    pop ds
    pop di
    pop si
    pop cx
    ret
.clear:
    pusha
    push ds
    push es
    push ss
    mov ax, 2
    mov cx, 0x031A
    mov dx, 0x1FD9
    mov bx, 0x0E01
    call 0x4000:0x02BC
    mov word [ss:0xDD28], 0x0386
    mov byte [ss:0xC82B], 0
    pop ss
    pop es
    pop ds
    popa
    ret

wait_body:
    pusha
    push ds
    push es
    push ss
    mov byte [ss:0xC82B], 0
    mov ax, 0x9000
    mov ds, ax
    mov si, 0x3418
    mov ax, 0x01F3
    mov cx, 8
    call 0x4000:0x028E
.loop:
    mov dx, 0x2FF3
    test word [ss:0xC80C], 0x20
    jz .draw
    mov dx, 0x2FF7
.draw:
    mov bx, 0x7CD0
    call 0x4000:0x0815
    call 0x5000:0x05A6
    call 0x4000:0x005C
    test word [ss:0xC804], 4
    jz .loop
    call 0x5000:0x05A6
    pop ss
    pop es
    pop ds
    popa
    retf

read_counter_body:
    push bx
    mov bl, al
    shr bl, 1
    and bx, 7
    test al, 1
    mov al, [ss:bx+0xD0A6]
    jnz .odd
    shr al, 4
.odd:
    and al, 0x0F
    pop bx
    ret

write_counter_body:
    push bx
    push cx
    mov bl, al
    shr bl, 1
    and bx, 7
    mov cl, [ss:bx+0xD0A6]
    and al, 1
    jz .even
    and dl, 0x0F
    and cl, 0xF0
    jmp .put
.even:
    shl dl, 4
    and cl, 0x0F
.put:
    or cl, dl
    mov [ss:bx+0xD0A6], cl
    pop cx
    pop bx
    ret

test_range_body:
    call 0x4954
    mov dl, al
    call 0x4A91
    mov dh, al
    shr al, 4
    cmp dl, al
    jb .skip
    mov al, dh
    and al, 0x0F
    cmp dl, al
    ja .skip
    ret
.skip:
    call 0x4A91
    call 0x4A91
    call 0x4A91
    ret

update_counter_body:
    mov cx, ax
    call 0x4A91
    mov dl, al
    and dl, 0x0F
    shr al, 4
    mov dh, al
    call 0x4954
    or cl, cl
    jz .put
    add dl, al
    cmp dl, 16
    jb .put
    mov dl, 15
.put:
    mov al, dh
    call 0x4971
    ret

adjust_party_body:
    mov dl, al
    call 0x4A91
    test dl, 1
    jz .m1
    mov bx, 0xD000
    call 0x4895
.m1:
    test dl, 2
    jz .m2
    mov bx, 0xD01F
    call 0x4895
.m2:
    test dl, 4
    jz .m3
    mov bx, 0xD03E
    call 0x4895
.m3:
    test dl, 8
    jz .out
    mov bx, 0xD05D
    call 0x4895
.out:
    ret

adjust_member_body:
    push ax
    push dx
    test byte [ss:bx], 1
    jnz .out
    mov dl, al
    xor dh, dh
    test al, 0x80
    jz .add
    cbw
    mov dx, ax
.add:
    add dx, [ss:bx+6]
    cmp dx, 1
    jge .low_ok
    mov dx, 1
.low_ok:
    cmp dx, [ss:bx+8]
    jb .put
    mov dx, [ss:bx+8]
.put:
    mov [ss:bx+6], dx
.out:
    pop dx
    pop ax
    ret

test_item_body:
    call 0x4A91
    mov dl, al
    call 0x48D1
    jz .ret
    call 0x4A91
    call 0x4A91
    call 0x4A91
.ret:
    ret

find_owned_body:
    mov bx, 0xD00F
    call 0x4900
    jz .ret
    mov bx, 0xD02E
    call 0x4900
    jz .ret
    mov bx, 0xD04D
    call 0x4900
    jz .ret
    mov bx, 0xD06C
    call 0x4900
    jz .ret
    mov bx, 0xD07C
    call 0x4900
    jz .ret
    mov bx, 0xD08C
    call 0x4917
.ret:
    ret

find8_body:
    push bx
    push cx
    mov cl, 8
    jmp find_slots
find9_body:
    push bx
    push cx
    mov cl, 9
find_slots:
    cmp dl, [ss:bx]
    je .out
    add bx, 2
    dec cl
    jnz find_slots
    or cl, 1
.out:
    pop cx
    pop bx
    ret

story_test_body:
    cmp al, 0x1E
    je .story
    cmp al, 0x1F
    je .story
    cmp al, 0x11
    jb .ordinary
    cmp al, 0x1B
    jae .ordinary
.story:
    or al, al
    ret
.ordinary:
    cmp al, al
    ret

mark_body:
    push bx
    push cx
    mov bl, al
    shr bl, 3
    and bx, 0x1F
    mov cl, al
    and cl, 7
    mov al, 1
    shl al, cl
    or [ss:bx+0xD0BB], al
    pop cx
    pop bx
    ret

grant_body:
    mov si, 0xD07C
    mov cx, 8
.loop:
    cmp byte [ss:si+1], 0xFF
    je .store
    add si, 2
    loop .loop
    stc
    ret
.store:
    call store_item
    clc
    ret

grant_story_body:
    xor ax, ax
    mov al, [ss:0xC827]
    mov si, 0xD08C
    mov cx, 9
.held:
    cmp [ss:si], al
    je .out
    add si, 2
    loop .held
    mov si, 0xD08C
    mov cx, 9
.free:
    cmp byte [ss:si+1], 0xFF
    je .store
    add si, 2
    loop .free
    jmp .out
.store:
    call store_item
.out:
    clc
    ret

store_item:
    push ds
    mov ax, 0x9000
    mov ds, ax
    xor ax, ax
    mov al, [ss:0xC827]
    mov [ss:si], al
    mov bx, ax
    shl bx, 1
    mov bx, [bx+0x41E0]
    mov al, [bx+3]
    mov [ss:si+1], al
    pop ds
    ret

command_stub:
    inc word [ss:0xDF90]                   ; counted, with AX and CX kept
    mov [ss:0xDF92], ax
    mov [ss:0xDF94], cx
    ret

event_stub:
    inc word [ss:0xDF80]                   ; counted, with AL kept
    mov [ss:0xDF82], al
    ret

    AT 0xFFFF
    inc ax

CART_BANK 0x3E
    AT 0x0F00
    GAME_VBLANK_COUNTER         ; VBlank: count, acknowledge

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
