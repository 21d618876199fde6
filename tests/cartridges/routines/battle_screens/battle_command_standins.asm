; Stand-ins for the battle setup's actors and helpers (bank 0x36): the party's and the enemy
; groups' actor records, the monsters table's record pointer and the two item-holder tallies the
; battle opening counts with, written from the routines' descriptions for the differential tests
; in tests/game/routines/battle_screens. Each entry sits at the game's ROM address. These are
; stand-ins, not the game's code. The item test (0x3666CE) and the library's random_range
; (0x4000:0x01D7) run as natives on both sides; the tables are put by the tests.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x36
    AT 0x21EF
; The party's actors from the member records, then the formation [0xD6CD]'s groups rolled,
; packed, held to 27 enemies and built. Keeps BX, DX, DI, BP and CH; AX is the last roll (as at
; entry without one), SI the last built group's pair, CL its first actor.
init_actors:
    push ax
    push bx
    push cx
    push dx
    push di
    push bp
    mov bp, sp
    xor ax, ax
    mov ds, ax
    push 0x6000
    pop es
    mov byte [0xDC14], 0
    mov byte [0xDC15], 0
    mov di, 0xD71A + 2
    mov cx, 31
.status:
    mov byte [di], 0xFF
    add di, 32
    loop .status
    xor dx, dx
.member:
    mov al, 31
    mul dl
    add ax, 0xD000
    mov si, ax
    mov al, dl
    xor ah, ah
    shl ax, 5
    add ax, 0xD71A
    mov di, ax
    mov al, [si+5]
    mov [di+31], al
    xor ah, ah
    mov bx, ax
    shl bx, 1
    mov bx, [es:bx+0xD1FB]
    mov al, [es:bx]
    mov [di], al
    mov byte [0xDC14], 0
    mov byte [0xDC15], 0
    xor cx, cx
.slot:
    mov bx, cx
    shl bx, 1
    mov ax, [si+bx+15]
    mov [di+bx+14], ax
    call note_passive
    inc cl
    cmp cl, 8
    jb .slot
    mov al, [si]
    mov [di+2], al
    mov ax, [si+6]
    mov [di+3], ax
    mov ax, [si+8]
    mov [di+5], ax
    xor cx, cx
.stat:
    mov bx, cx
    mov al, [si+bx+11]
    push bx
    shl bx, 2
    add bl, dl
    mov [bx+0xEC87], al
    pop bx
    cmp al, 99
    jbe .clamped
    mov al, 99
    mov [si+bx+11], al
.clamped:
    cmp cl, 3
    jae .store
    push bx
    shl bx, 2
    add bl, dl
    add al, [bx+0xDD5A]
    pop bx
.store:
    mov [di+bx+7], al
    inc cl
    cmp cl, 4
    jb .stat
    mov al, [0xDC14]
    mov [di+11], al
    mov al, [0xDC15]
    mov [di+12], al
    inc dl
    cmp dl, 4
    jb .member
    ; the formation's head byte: can't-run bit and group count
    mov byte [0xD70E], 0
    mov bl, [0xD6CD]
    xor bh, bh
    shl bx, 1
    push ds
    push 0x8000
    pop ds
    mov si, [bx+0x11C8]
    mov al, [si]
    pop ds
    mov ah, al
    shr ah, 4
    and ah, 1
    mov [0xD70E], ah
    and al, 0x0F
    mov [0xD6D4], al
    mov word [0xD6DB], 0x00FF
    mov word [0xD6DD], 0x00FF
    mov word [0xD6DF], 0x00FF
    mov cl, al
    xor ch, ch
    mov di, 0xD6DB
    inc si
    jcxz .rolled
.roll:
    push ds
    push 0x8000
    pop ds
    mov al, [si]
    mov bl, [si+1]
    pop ds
    mov [di], al
    mov al, bl
    and al, 0x0F
    mov ah, bl
    shr ah, 4
    call 0x4000:0x01D7
    mov [di+1], al
    mov [bp+10], ax
    add si, 2
    add di, 2
    loop .roll
.rolled:
    mov byte [0xD6D6], 0
    mov byte [0xD6D8], 0
    mov byte [0xD6DA], 0
    mov cl, [0xD6D4]
    xor ch, ch
    mov si, 0xD6DB
    mov di, 0xD6D5
    xor dl, dl
    jcxz .packed
.pack:
    cmp byte [si+1], 0
    je .empty
    mov ax, [si]
    mov [di], ax
    add di, 2
    inc dl
.empty:
    add si, 2
    loop .pack
.packed:
    mov [0xD6D4], dl
    mov di, 0xD71A + 4 * 32
    mov cx, 27
.enemy:
    mov byte [di+3], 0
    mov byte [di+2], 0xFF
    add di, 32
    loop .enemy
    mov [0xD6D2], dl
    ; groups built: three, two, else the first alone
    mov cl, 1
    cmp dl, 2
    jne .not_two
    mov cl, 2
.not_two:
    cmp dl, 3
    jne .counted
    mov cl, 3
.counted:
    cmp cl, 1
    je .held
    mov al, [0xD6D6]
    add al, [0xD6D8]
    cmp cl, 3
    jne .total
    add al, [0xD6DA]
.total:
    mov bl, cl
    dec bl
.lower:
    cmp al, 27
    jbe .held
    cmp bl, 0
    je .held
    xor bh, bh
    mov si, bx
    shl si, 1
    mov ah, al
    sub ah, 27
    mov dh, [si+0xD6D6]
    cmp ah, dh
    jbe .part
    mov ah, dh
.part:
    sub [si+0xD6D6], ah
    sub al, ah
    dec bl
    jmp .lower
.held:
    mov al, [0xD6D6]
    cmp cl, 2
    jb .enemies
    add al, [0xD6D8]
    cmp cl, 3
    jb .enemies
    add al, [0xD6DA]
.enemies:
    mov [0xD6D1], al
    cmp cl, 3
    jne .build_groups
    mov al, [0xD6D6]
    mov [0xEC7E], al
    mov al, [0xD6D8]
    mov [0xEC7F], al
    mov al, [0xD6DA]
    mov [0xEC80], al
.build_groups:
    mov dh, cl
    mov bl, 4
    mov si, 0xD6D5
.build:
    mov cl, bl
    call init_group
    add bl, [si+1]
    dec dh
    jz .built
    add si, 2
    jmp .build
.built:
    mov ch, [bp+7]
    mov ax, [bp+10]
    pop bp
    pop di
    pop dx
    add sp, 2
    pop bx
    add sp, 2
    ret

; AL = item id: its passive bits into [0xDC14] (flags bit 6) or [0xDC15] when its flags are 0x40
; or more, with CF set; CF clear otherwise. Every register kept.
note_passive:
    push ax
    push bx
    push ds
    push 0x9000
    pop ds
    xor ah, ah
    mov bx, ax
    shl bx, 1
    mov bx, [bx+0x41E0]
    mov al, [bx]
    cmp al, 0x40
    jb .not
    mov ah, [bx+5]
    test al, 0x40
    jz .second
    or [ss:0xDC14], ah
    jmp .passive
.second:
    or [ss:0xDC15], ah
.passive:
    pop ds
    pop bx
    pop ax
    stc
    ret
.not:
    pop ds
    pop bx
    pop ax
    clc
    ret

    AT 0x25A9
; SI = a group's {monster id, count}, CL = its first actor: the group's actor records, and the
; slots of the record after its last. Keeps every register but DS = 0 and ES = 0x6000.
init_group:
    push ax
    push bx
    push cx
    push dx
    push si
    push di
    push bp
    xor ax, ax
    mov ds, ax
    push 0x6000
    pop es
    mov al, [si]
    mov [0xD6D3], al
    mov dl, [si+1]
    xor ah, ah
    mov bx, ax
    shl bx, 1
    mov bp, [es:bx+0xD1FB]
    mov dh, [es:bp+2]
    cmp dh, 8
    jbe .gear_count
    mov dh, 8
.gear_count:
    mov al, cl
    xor ah, ah
    shl ax, 5
    add ax, 0xD71A
    mov di, ax
    xor bl, bl
.actor:
    mov byte [0xDC14], 0
    mov byte [0xDC15], 0
    mov word [di+14], 0xFFFF
    mov word [di+16], 0xFFFF
    mov word [di+18], 0xFFFF
    mov word [di+20], 0xFFFF
    mov word [di+22], 0xFFFF
    mov word [di+24], 0xFFFF
    mov word [di+26], 0xFFFF
    mov word [di+28], 0xFFFF
    cmp bl, dl
    je .done
    mov al, [es:bp]
    mov [di], al
    xor cx, cx
.gear:
    cmp cl, dh
    jae .geared
    mov si, cx
    mov al, [es:bp+si+11]
    call note_passive
    jc .next
    shl si, 1
    push di
    add di, si
    mov [di+14], al
    push ds
    push bx
    push 0x9000
    pop ds
    xor ah, ah
    mov bx, ax
    shl bx, 1
    mov bx, [bx+0x41E0]
    mov ah, 0xFF
    test byte [bx], 1
    jz .no_uses
    mov ah, [bx+3]
.no_uses:
    pop bx
    pop ds
    mov [di+15], ah
    pop di
.next:
    inc cl
    jmp .gear
.geared:
    mov byte [di+2], 0
    mov ax, [es:bp+3]
    mov [di+3], ax
    mov [di+5], ax
    mov ax, [es:bp+5]
    mov [di+7], ax
    mov ax, [es:bp+7]
    mov [di+9], ax
    mov al, [es:bp+1]
    mov [di+1], al
    mov al, [0xD6D3]
    mov [di+31], al
    mov al, [0xDC14]
    mov [di+11], al
    mov al, [0xDC15]
    mov [di+12], al
    add di, 32
    inc bl
    jmp .actor
.done:
    pop bp
    pop di
    pop si
    pop dx
    pop cx
    pop bx
    pop ax
    ret

    AT 0x4091
; AL = monster id: AX = DI = its record's offset in segment 0x6000, ES = 0x6000.
table_pointer:
    push 0x6000
    pop es
    xor ah, ah
    mov di, ax
    shl di, 1
    mov ax, [es:di+0xD1FB]
    mov di, ax
    ret

    AT 0x668A
; DL = item: [0xDCBB] + 1 when one of actors 4-30 holds it.
count_enemies:
    push cx
    mov cl, 4
.next:
    mov al, cl
    call 0x66CE
    cmp al, 1
    je .found
    inc cl
    cmp cl, 31
    jb .next
    pop cx
    ret
.found:
    inc byte [ss:0xDCBB]
    pop cx
    ret

    AT 0x66AC
; DL = item: [0xDCBB] - 1 when one of actors 0-3 holds it.
uncount_party:
    push cx
    mov cl, 0
.next:
    mov al, cl
    call 0x66CE
    cmp al, 1
    je .found
    inc cl
    cmp cl, 4
    jb .next
    pop cx
    ret
.found:
    dec byte [ss:0xDCBB]
    pop cx
    ret

CART_BEGIN 0x400000
start:
    hlt
    jmp start
CART_END start
