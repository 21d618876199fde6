; Stand-ins for the battle engine's turn order (0x36110F shuffle, 0x36115C bubble pass, 0x36403B
; priority comparison), its target resolution (0x360B2E), slot count (0x361049), enemy action
; choice (0x360DE5, 0x360F17, 0x361089), action dispatch (0x360C1C), sleep and paralysis checks
; (0x3669E6, 0x366A40) and exchange of actor and target (0x3640A7), written from the routines'
; descriptions for the differential tests in tests/game/routines/battle. Each entry sits at the game's ROM address and jumps to a body
; placed from 0x36E000 on. These are stand-ins, not the game's code. What they call (the random
; range of the system library, the battle screens' entry exchange, record pointer, item column,
; group lookup and bit reversal) is served on both sides by the registered natives.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

%define ACTORS 0xD71A

; AX = the record of the actor whose index is in AL.
%macro RECORD_AX 0
    xor ah, ah
    shl ax, 5
    add ax, ACTORS
%endmacro

CART_BANK 0x36
    AT 0x0B2E
    jmp resolve_body
    AT 0x0C1C
    jmp execute_body
    AT 0x0DE5
    jmp choose_body
    AT 0x0F17
    jmp fallback_body
    AT 0x1049
    jmp count_body
    AT 0x1089
    jmp special_body
    AT 0x110F
    jmp shuffle_body
    AT 0x115C
    jmp pass_body
    AT 0x403B
    jmp less_body
    AT 0x40A7
    jmp swap_body
    AT 0x69E6
    jmp cure40_body
    AT 0x6A40
    jmp cure80_body

    AT 0xE000
; --- resolve_action_target: DI = the entry; CF set = cancelled; every register kept ---
resolve_body:
    pusha
    mov al, [ss:di + 1]
    cmp al, 3
    ja .enemy
    mov [ss:0xDBFF], al
    RECORD_AX
    mov si, ax
    test byte [ss:si + 2], 3
    jz .ok
    mov byte [ss:di], 0xFF
    jmp .cancelled
.enemy:
    test byte [ss:di + 2], 0xA0
    jz .ok
    cmp al, 128
    jae .group
    cmp al, 6
    ja .cancel
.group:
    sub al, 4
    mov [ss:0xDCBC], al
    mov byte [ss:0xDCBB], 0
.visit:
    mov bl, [ss:0xDCBC]
    xor bh, bh
    shl bx, 1
    mov dl, [ss:bx + 0xD6D5]
    cmp dl, 0xFF
    je .cancel
    mov cx, 4
    mov si, ACTORS + 4 * 32
.member:
    test byte [ss:si + 2], 3
    jnz .skip
    cmp [ss:si + 31], dl
    je .found
.skip:
    add si, 32
    inc cx
    cmp cx, 31
    jb .member
    test byte [ss:0xD0E7], 2
    jz .cancel
    cmp byte [ss:0xDCBB], 0
    jne .move
    mov byte [ss:0xDCBD], 0
    mov byte [ss:0xDCBB], 0xFF
.move:
    call move_group
    mov al, [ss:0xDCBD]
    cmp al, [ss:0xD6D4]
    jne .visit
    call move_group
    jmp .visit
.found:
    mov [ss:0xDBFF], cl
    mov al, [ss:0xDCBC]
    mov [ss:0xDC00], al
.ok:
    popa
    clc
    ret
.cancel:
    test byte [ss:di + 2], 0xA0
    jz .actor0
    mov byte [ss:di], 0xFF
.cancelled:
    popa
    stc
    ret
.actor0:
    mov byte [ss:0xDBFF], 0
    mov al, [ss:0xDCBC]
    mov [ss:0xDC00], al
    jmp .ok

move_group:
    mov al, [ss:0xDCBC]
    inc al
    cmp al, [ss:0xD6D4]
    jne .store
    xor al, al
.store:
    mov [ss:0xDCBC], al
    inc byte [ss:0xDCBD]
    ret

; --- count_action_order_alive: AL = actor; AX = its usable slots ---
count_body:
    push bx
    push cx
    push dx
    push si
    push di
    RECORD_AX
    mov si, ax
    add si, 14
    xor dl, dl
    mov cx, 8
.slot:
    mov al, [ss:si + 1]
    test al, al
    jz .next
    cmp al, 0xFF
    je .next
    mov al, [ss:si]
    mov bx, 0
    call 0x6000:0x526E
    test al, 1
    jz .next
    inc dl
.next:
    add si, 2
    loop .slot
    xor ah, ah
    mov al, dl
    pop di
    pop si
    pop dx
    pop cx
    pop bx
    ret

; --- battle_order_shuffle: 50 exchanges of two drawn entries, then (c + 4) >> 2 passes ---
shuffle_body:
    mov si, 0xDB76
    mov cl, 50
.swap:
    mov ah, [ss:0xD6D1]
    add ah, 3
    xor al, al
    call 0x4000:0x01D7
    mov bl, al
    mov ah, [ss:0xD6D1]
    add ah, 3
    xor al, al
    call 0x4000:0x01D7
    xor bh, bh
    shl bx, 2
    lea si, [bx + 0xDB76]
    xor ah, ah
    shl ax, 2
    add ax, 0xDB76
    mov di, ax
    call 0x11B2
    dec cl
    jnz .swap
    mov cl, [ss:0xD6D1]
    add cl, 4
    shr cl, 2
.pass:
    call 0x115C
    dec cl
    jnz .pass
    xor cl, cl
    ret

; --- priority_bubble_pass: c + 3 steps over adjacent entries ---
pass_body:
    push cx
    mov cl, [ss:0xD6D1]
    add cl, 3
    mov [ss:0xDC05], cl
    mov si, 0xDB79
.step:
    mov al, [ss:si]
    RECORD_AX
    mov bx, ax
    mov al, [ss:si + 4]
    RECORD_AX
    mov di, ax
    test byte [ss:bx + 2], 3
    jnz .next
    test byte [ss:di + 2], 3
    jnz .next
    mov dl, [ss:bx + 9]
    mov dh, [ss:di + 9]
    cmp dh, dl
    jb .next
    push si
    lea di, [si - 3]
    inc si
    call 0x11B2
    pop si
.next:
    add si, 4
    dec byte [ss:0xDC05]
    jnz .step
    pop cx
    ret

; --- battle_priority_less_than: AL against DL, CF clear when AL sorts first ---
less_body:
    cmp al, dl
    jne .differ
    call 0x402B
    mov ah, al
    mov dl, al
    jmp .after
.differ:
    cmp al, 0xFF
    jne .second
    mov ah, al
    push ax
    mov al, dl
    call 0x402B
    mov dl, al
    pop ax
    jmp .after
.second:
    cmp dl, 0xFF
    jne .nibbles
    call 0x402B
    mov ah, al
    test al, al
    ret
.nibbles:
    and al, 0x0F
    and dl, 0x0F
    push ax
    push dx
    call 0x402B
    mov ah, al
    mov al, dl
    call 0x402B
    cmp ah, al
    pop dx
    pop ax
    mov ah, al
    jb .before
.after:
    cmp dh, dh
    stc
    ret
.before:
    test al, al
    ret

; --- swap_actor_and_target: roles and items exchanged, RAM 0xDC00 = the new target's group ---
swap_body:
    push cx
    push si
    mov ax, [ss:0xDBFE]
    xchg al, ah
    mov [ss:0xDBFE], ax
    mov al, [ss:0xDBFF]
    call 0x5042
    mov al, [ss:si + 31]
    call 0x6000:0x40E6
    mov [ss:0xDC00], al
    mov dx, [ss:0xDBFC]
    xchg dl, dh
    mov [ss:0xDBFC], dx
    pop si
    pop cx
    ret

; --- execute_battle_action: DI = the entry; AX, BX, CX kept ---
execute_body:
    push ax
    push bx
    push cx
    mov al, [ss:0xDBFF]
    cmp al, 3
    jbe .member
    mov si, 0xDB76
    mov cl, 31
.walk:
    cmp [ss:si + 3], al
    je .found
    add si, 4
    dec cl
    jnz .walk
.found:
    mov al, [ss:si]
    mov [ss:0xDBFD], al
    jmp .lookup
.member:
    mov ah, [ss:di + 1]
    mov si, 0xDB76
    mov bx, 31
.member_walk:
    cmp [ss:si + 3], ah
    je .member_found
    add si, 4
    dec bx
    jnz .member_walk
    mov byte [ss:0xDBFD], 0xFF
    jmp .lookup
.member_found:
    mov bl, [ss:si]
    xor bh, bh
    shl bx, 1
    mov al, ah
    RECORD_AX
    add bx, ax
    mov al, [ss:bx + 14]
    mov [ss:0xDBFD], al
.lookup:
    mov al, [ss:0xDBFC]
    mov bx, 2
    call 0x6000:0x526E
    and al, 0x7F
    xor ah, ah
    shl ax, 1
    mov si, ax
    mov bx, 0x6000
    mov ds, bx
    mov si, [si]
    mov bx, 2
    mov al, [ss:di]
    cmp al, 0xFF
    je .announce
    call si
    inc byte [ss:0xDBF7]
    jmp .out
.announce:
    call 0x69B1
.out:
    pop cx
    pop bx
    pop ax
    ret

; --- choose_enemy_actions: every enemy's entry; every register kept ---
choose_body:
    pusha
    mov cl, [ss:0xD6D1]
    test cl, cl
    jz .done
    mov al, 4
    mov si, 0xD79A
    mov di, 0xDB86
.enemy:
    mov bl, [ss:si + 2]
    cmp byte [ss:0xEC7D], 2
    je .none
    test bl, 3
    jnz .none
    test bl, 0x80
    jnz .asleep
    test bl, 0x40
    jnz .paralysed
    cmp byte [ss:0xD6D5], 199
    je .special
    push ax
    call 0x1049
    test al, al
    pop ax
    jz .nothing
.draw:
    push ax
    mov ax, 0x0700
    call 0x4000:0x01D7
    xor ah, ah
    shl ax, 1
    mov bx, ax
    pop ax
    mov dl, [ss:si + bx + 15]
    test dl, dl
    jz .draw
    cmp dl, 0xFF
    je .draw
    push ax
    push bx
    mov al, [ss:si + bx + 14]
    mov bx, 0
    call 0x6000:0x526E
    pop bx
    test al, 1
    pop ax
    jz .draw
    cmp dl, 254
    je .spent
    dec dl
    jnz .store
    mov dl, 0xFF
.store:
    mov [ss:si + bx + 15], dl
.spent:
    mov dl, [ss:si + bx + 14]
    mov [ss:0xDC03], dl
    mov [ss:di], dl
    mov byte [ss:di + 2], 1
    mov [ss:di + 3], al
    mov dx, si
    call 0x0F17
    jmp .next
.none:
    mov byte [ss:di], 0xFF
    mov [ss:di + 1], al
    mov byte [ss:di + 2], 1
    mov [ss:di + 3], al
    jmp .next
.nothing:
    mov byte [ss:di], 0xFC
    mov [ss:di + 1], al
    mov byte [ss:di + 2], 1
    mov [ss:di + 3], al
    jmp .next
.asleep:
    mov byte [ss:di], 0xFD
    jmp .held
.paralysed:
    mov byte [ss:di], 0xFE
.held:
    mov byte [ss:di + 2], 1
    mov [ss:di + 3], al
.next:
    inc al
    add si, 32
    add di, 4
    dec cl
    jnz .enemy
    jmp .done
.special:
    call 0x1089
.done:
    popa
    ret

; --- resolve_ai_action_fallback: DI = the entry, DX = the enemy's record, RAM 0xDC03 = item ---
fallback_body:
    pusha
    mov al, [ss:0xDC03]
    cmp al, 253
    jb .not_pseudo
    mov [ss:di], al
    jmp .done
.not_pseudo:
    cmp al, 242
    je .party
    mov bx, 1
    call 0x6000:0x526E
    shr al, 5
    mov si, dx
    test byte [ss:si + 2], 0x20
    jnz .confused
    cmp al, 4
    je .member
    cmp al, 5
    je .member
    test al, al
    jnz .party
    mov ax, 0x1E04
    mov bl, 16
    call pick_target
    jmp .done
.confused:
    test al, al
    jz .member
    cmp al, 6
    jne .party
.member:
    mov ax, 0x0300
    mov bl, 1
    call pick_target
    jmp .done
.party:
    mov byte [ss:di + 2], 2
    mov byte [ss:di + 1], 0
.done:
    popa
    ret

; AX = the draw's bounds, BL = the target kind: a drawn actor that can act into the entry at DI.
pick_target:
    mov bp, ax
.draw:
    mov ax, bp
    call 0x4000:0x01D7
    mov dl, al
    RECORD_AX
    mov si, ax
    test byte [ss:si + 2], 3
    jnz .draw
    mov [ss:di + 1], dl
    mov [ss:di + 2], bl
    ret

; --- choose_special_actor_action: monster 199's script into entry 4; every register kept ---
special_body:
    pusha
    mov di, 0xDB86
    mov byte [ss:di], 0xFF
    mov byte [ss:di + 3], 4
    mov ax, [ss:0xD79A + 3]
    cmp ax, [ss:0xEC7A]
    mov [ss:0xEC7A], ax
    jne .walk
    inc byte [ss:0xEC7C]
    cmp byte [ss:0xEC7C], 2
    jb .walk
    mov byte [ss:0xEC7C], 0
    mov bl, 201
    jmp .chosen
.walk:
    push ds
    mov cx, 0x8000
    mov ds, cx
    xor si, si
.next:
    mov bx, si
    shl bx, 1
    cmp ax, [bx + 0x19DC]
    jae .found
    inc si
    cmp si, 8
    jb .next
    mov si, 7
.found:
    mov bl, [si + 0x19D4]
    pop ds
.chosen:
    mov [ss:di], bl
    mov [ss:0xDC03], bl
    mov byte [ss:di + 3], 4
    mov dx, 0xD79A
    call 0x0F17
    popa
    ret

; --- try_cure_status_40 / _80: one draw against the pseudo-item's power; every register kept ---
cure40_body:
    pusha
    mov ax, 0xBFFE
    mov cx, 0xAC7D
    mov dx, 0xB0F7
    jmp cure_common
cure80_body:
    pusha
    mov ax, 0x7FFD
    mov cx, 0xB073
    mov dx, 0xB0B5
cure_common:
    mov bp, ax
    mov bx, 4
    call 0x6000:0x526E
    mov bl, al
    mov ax, 0x6400
    call 0x4000:0x01D7
    cmp al, bl
    jb .cured
    call dx
    jmp .out
.cured:
    call cx
    mov al, [ss:0xDBFE]
    RECORD_AX
    mov si, ax
    mov ax, bp
    and [ss:si + 2], ah
    pusha
    mov dl, 0x0F
    call 0x271F
    popa
    call 0x2A39
    xor al, al
    out 0x05, al
    out 0x06, al
    call 0x4000:0x075B
    call 0x4000:0x078A
    call 0x4000:0x0009
.out:
    popa
    ret

CART_BEGIN 0x400000
start:
    hlt
    jmp start
CART_END start
