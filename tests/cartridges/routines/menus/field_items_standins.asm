; Stand-ins for the key items, the floor warp and the field item effects of bank 0x35, written
; from the routines' descriptions, for the differential tests in tests/game/routines/key_items,
; tests/game/routines/field_item_effects and tests/game/routines/field_items (whose 31
; field-effect stubs of bank 0x34 reach these effects). Each entry sits at the game's ROM
; address and jumps to a body placed from 0x35E000 on. Around them: a random table, the
; unusable-item box and the increase messages of bank 0x34 as small stubs, the facing offsets and
; floor arrivals, a few item records, and a VBlank handler. The translated routines they call run
; natively on both sides. These are stand-ins, not the game's code.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

; Bank 0x34 routines and the sound driver, by their far addresses.
%define RANDOM_RANGE 0x4000:0x01D7
%define WAIT_FRAMES 0x4000:0x0000
%define DARKEN_PALETTES 0x4000:0x0607
%define DMA_PALETTES 0x4000:0x078A
%define UNUSABLE_BOX 0x4000:0x281F
%define MENU_SOUND 0x4000:0x8526
%define PLAY_SOUND 0xD000:0xD434
; Bank 0x35 routines already translated.
%define FIND_PARTY_ITEM 0x7D76
%define READ_PROGRESS 0x5000:0x7E03
%define WRITE_PROGRESS 0x5000:0x7E1E
%define BUILD_DISTORTION 0xBC21

; STUB effect: the field-effect stub of one item in bank 0x34.
%macro STUB 1
    call 0x5000:(%1)
    ret
%endmacro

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

CART_BANK 0x34
    AT 0x0BD7
%assign i 0
%rep 256
    db (i * 73 + 41) & 0xFF
%assign i i + 1
%endrep
    AT 0x281F
    pushf                       ; the box: counted, every register kept
    inc word [ss:0xDF90]
    popf
    retf
    AT 0x8534
    mov [ss:0xDF92], bx         ; the increase messages keep the gain shown
    retf
    AT 0x8560
    mov [ss:0xDF94], bx
    retf
    AT 0x858C
    mov [ss:0xDF96], bx
    retf
    AT 0x8642                   ; the field-effect stubs: a far call of the effect, a near return
    STUB 0xBC73                 ; potion
    STUB 0xBCA3                 ; hi-potion
    STUB 0xBCA9                 ; cure book
    STUB 0xBCF6                 ; healing staff
    STUB 0xBCFC                 ; gold needle
    STUB 0xBD23                 ; cross
    STUB 0xBD29                 ; eye drops
    STUB 0xBD2F                 ; revive item
    STUB 0xBD6A                 ; elixir
    STUB 0xBDC7                 ; heart
    STUB 0xBDED                 ; sage's stone
    STUB 0xBDEF                 ; door
    STUB 0xBE38                 ; strength source
    STUB 0xBE8F                 ; agility source
    STUB 0xBF1B                 ; HP 200
    STUB 0xBF5D                 ; HP 400
    STUB 0xBF63                 ; HP 600
    STUB 0xB9B9                 ; first tower key
    STUB 0xB9CC                 ; second tower key
    STUB 0xB9DE                 ; third tower key
    STUB 0xBF69                 ; antidote
    STUB 0xBF85                 ; wake bell
    STUB 0xBFA1                 ; frying pan
    STUB 0xBFBD                 ; paralysis cure
    STUB 0xBFD9                 ; nectar
    STUB 0xBFDF                 ; cure spell
    STUB 0xBFE5                 ; healing spell
    STUB 0xBFEB                 ; revival spell
    STUB 0xC013                 ; treatment spell
    STUB 0xC019                 ; raise spell
    STUB 0xC01F                 ; teleport spell
%if ($ - $$) != 0x86FC
    %error "the stubs are six bytes apart"
%endif
    AT 0xFFFF
    inc ax

CART_BANK 0x35
    AT 0x8941
%assign f 0
%rep 24
    db 0x70 + f, f + 1, 2 * f, f & 3
%assign f f + 1
%endrep
    AT 0xB900
    jmp choose_body
    AT 0xB9B9
    jmp first_key_body
    AT 0xB9CC
    jmp second_key_body
    AT 0xB9DE
    jmp third_key_body
    AT 0xB9F1
    jmp install_body
    AT 0xBA86
    db 0x00, 0xFF, 0x01, 0x00, 0x00, 0x01, 0xFF, 0x00
    AT 0xBA8E
    jmp progression_body
    AT 0xBA93
    jmp progression_body
    AT 0xBA98
    jmp combine_body
    AT 0xBAFD
    jmp special_body
    AT 0xBB52
    jmp warp_body
    AT 0xBC73
    jmp potion_body
    AT 0xBCA3
    jmp potion_body
    AT 0xBCA9
    jmp cure_book_body
    AT 0xBCF6
    jmp cure_book_body
    AT 0xBCFC
    jmp needle_body
    AT 0xBD23
    jmp needle_body
    AT 0xBD29
    jmp needle_body
    AT 0xBD2F
    jmp revive_body
    AT 0xBD6A
    jmp elixir_body
    AT 0xBDC7
    jmp heart_body
    AT 0xBDED
    clc
    retf
    AT 0xBDEF
    jmp travel_body
    AT 0xBE38
    jmp strength_body
    AT 0xBE8F
    jmp agility_body
    AT 0xBEE4
    jmp clamp_body
    AT 0xBEFE
    jmp divide_body
    AT 0xBF1B
    jmp hp_item_body
    AT 0xBF5D
    jmp hp_item_body
    AT 0xBF63
    jmp hp_item_body
    AT 0xBF69
    jmp antidote_body
    AT 0xBF85
    jmp wake_bell_body
    AT 0xBFA1
    jmp frying_pan_body
    AT 0xBFBD
    jmp paralysis_body
    AT 0xBFD9
    jmp potion_body
    AT 0xBFDF
    jmp cure_book_body
    AT 0xBFE5
    jmp cure_book_body
    AT 0xBFEB
    jmp revival_body
    AT 0xC013
    jmp needle_body
    AT 0xC019
    jmp revive_body
    AT 0xC01F
    clc
    retf
    AT 0xC021
    jmp heal_body
    AT 0xC035
    jmp max_hp_body
    AT 0xC05F
    jmp bonus_body

    AT 0xE000
; --- The calling contract ---
refuse:
    mov ax, 0
    call UNUSABLE_BOX
    stc
    retf

used_sound:                     ; AX = the sound
    call MENU_SOUND
    clc
    retf

used:
    mov ax, 0x11
    jmp used_sound

; --- Healing ---
bonus_body:                     ; BL spread: BX = 0..spread
    push ax
    mov ah, bl
    mov al, 0
    call RANDOM_RANGE
    mov bx, ax
    pop ax
    ret

heal_body:                      ; AX base, BL spread
    call 0xC05F
    add ax, bx
    add ax, [di + 6]
    cmp ax, [di + 8]
    jbe .store
    mov ax, [di + 8]
.store:
    mov [di + 6], ax
    ret

potion_body:
    test byte [di], 3
    jnz refuse
    push bx
    mov al, [es:bx + 4]
    mov ah, 0
    mov bl, [es:bx + 5]
    mov bh, 0
    call 0xC021
    pop bx
    jmp used

cure_book_body:
    test byte [di], 3
    jnz refuse
    mov ax, 0
    mov dx, 0
    mov al, [es:bx + 4]
    shr al, 2
    mov dl, [bp + 14]
    mul dl
    mov ah, al
    mov al, 0
    call RANDOM_RANGE
    add al, dl
    add al, [di + 14]
    add al, [es:bx + 4]
    mov ah, 0
    push bx
    mov bx, 0
    call 0xC021
    pop bx
    jmp used

elixir_body:
    test byte [di], 1
    jnz refuse
    mov al, [es:bx + 4]
    and [di], al
    mov ax, 999
    mov bx, 0
    call 0xC021
    push si
    lea si, [di + 15]
    mov cx, 8
.slot:
    mov al, [si]
    cmp al, 0x80
    jb .next
    cmp al, 0xFB
    ja .next
    mov bl, al
    mov bh, 0
    shl bx, 1
    mov bx, [es:bx + 0x41E0]
    mov al, [es:bx + 3]
    mov [si + 1], al
.next:
    add si, 2
    loop .slot
    pop si
    mov bx, 0
    jmp used

revival_body:
    test byte [di], 1
    jnz refuse
    mov ax, 999
    mov bx, 0
    call 0xC021
    jmp used

heart_body:
    mov al, [di + 10]
    and al, 0x0F
    inc al
    cmp al, 9
    jbe .store
    mov al, 9
.store:
    and byte [di + 10], 0xF0
    or [di + 10], al
    jmp used

; --- Revival and cures ---
needle_body:
    test byte [di], 1
    jnz refuse
    mov al, [es:bx + 4]
    and [di], al
    jmp used

%macro CURE 2
%1:
    test byte [di], 1
    jnz refuse
    and byte [di], %2
    jmp used
%endmacro
    CURE antidote_body, 0xEF
    CURE wake_bell_body, 0x7F
    CURE frying_pan_body, 0xDF
    CURE paralysis_body, 0xBF

revive_body:                    ; the host's heart waiver is the native's alone
    test byte [di], 1
    jz refuse
    mov al, [di + 10]
    and al, 0x0F
    jz refuse
    dec al
    and byte [di + 10], 0xF0
    or [di + 10], al
    mov al, [es:bx + 4]
    and [di], al
    mov byte [di + 6], 1
    mov ax, 0x5D
    jmp used_sound

; --- Growth ---
divide_body:                    ; BL bonus, DL stat: CL quotient, AL remainder
    mov cl, 0
    test dl, dl
    jz .done
    mov al, 0
    mov dh, 8
.step:
    rol bl, 1
    rcl al, 1
    cmp al, dl
    jb .zero
    sub al, dl
    stc
    jmp .shift
.zero:
    clc
.shift:
    rcl cl, 1
    dec dh
    jnz .step
.done:
    ret

clamp_body:                     ; AX stat, BX gain
    cmp ax, 99
    jae .capped
    add ax, bx
    cmp ax, 99
    jbe .done
    sub ax, 99
    sub bx, ax
    mov ax, 99
.done:
    ret
.capped:
    mov bx, 0
    ret

%macro SOURCE 3                 ; label, the stat's field, its message
%1:
    test byte [di + 10], 0x80
    jz refuse
    test byte [di], 3
    jnz refuse
    mov al, 0
    mov ah, [es:bx + 5]
    call RANDOM_RANGE
    push bx
    mov bl, al
    mov dl, [di + %2]
    call 0xBEFE
    mov al, cl
    pop bx
    add al, [es:bx + 4]
    mov ah, 0
    mov bx, ax
    cmp bx, 98
    jbe %%fits
    mov bx, 99
%%fits:
    mov al, [di + %2]
    call 0xBEE4
    mov [di + %2], al
    call 0x4000:%3
    jmp used
%endmacro
    SOURCE strength_body, 11, 0x8534
    SOURCE agility_body, 13, 0x8560

max_hp_body:                    ; AX base, BL spread, CX threshold
    call 0xC05F
    cmp cx, [di + 8]
    jbe .one
    add bx, ax
    jmp .sum
.one:
    mov bx, 1
.sum:
    mov ax, [di + 8]
    add ax, bx
    cmp ax, 999
    jbe .store
    sub ax, 999
    sub bx, ax
    mov ax, 999
.store:
    mov [di + 8], ax
    ret

hp_item_body:
    test byte [di + 10], 0x80
    jz refuse
    test byte [di], 3
    jnz refuse
    mov dl, 10
    mov al, [es:bx + 4]
    mul dl
    mov cx, ax
    push bx
    mov ax, 5
    mov bl, [es:bx + 5]
    mov bh, 0
    call 0xC035
    call 0x4000:0x858C
    pop bx
    jmp used

; --- Key items ---
key_refuse:
    mov al, 0
    call UNUSABLE_BOX
    ret

choose_body:                    ; AL crystal
    SAVE_ALL
    mov dx, ax
    mov al, 10
    call READ_PROGRESS
    cmp al, 5
    je .end
    mov al, 0
    call READ_PROGRESS
    cmp al, 2
    jne .crystal
    cmp byte [0xD0DC], 200
    jne .end
    mov byte [0xC827], 0x2F
    mov byte [0xC826], 2
    mov byte [0xC825], 2
    mov byte [0xD84A], 5
    mov byte [0xC810], 1
    mov al, 10
    mov dl, 5
    call WRITE_PROGRESS
    jmp .end
.crystal:
    mov cl, dl
    mov bl, 0x10
    shl bl, cl
    test [0xD0AE], bl
    jz .first
    mov al, 4
    add dl, 5
    call WRITE_PROGRESS
    mov al, 0x66
    call PLAY_SOUND
    mov cx, 75
    call WAIT_FRAMES
    mov byte [0xD84A], 0
    jmp .end
.first:
    or [0xD0AE], bl
    mov al, dl
    add al, 0x2B
    mov [0xC827], al
    mov byte [0xC826], 2
    mov byte [0xC825], 2
    mov byte [0xD84A], 5
    mov byte [0xC810], 1
    mov byte [0xD521], 9
    mov al, 4
    add dl, 5
    call WRITE_PROGRESS
.end:
    RESTORE_ALL
    clc
    retf

%macro KEY 3                    ; label, key, counter and value
%1:
    push ax
    push dx
    mov al, %2
    mov dx, %3
    call 0xB9F1
    pop dx
    pop ax
%endmacro
    KEY first_key_body, 0x11, 0x0204
    clc
    retf
    KEY second_key_body, 0x12, 0x0303
    retf
    KEY third_key_body, 0x13, 0x0402
    clc
    retf

install_body:                   ; AL key, DL counter, DH value
    SAVE_ALL
    call FIND_PARTY_ITEM
    jnz .refuse
    cmp byte [0xD0DC], 0x4F
    jne .refuse
    mov bl, [0xC810]
    mov bh, 0
    shl bx, 1
    mov al, [0xD0DD]
    add al, [cs:bx + 0xBA86]
    mov ah, [0xD0DE]
    add ah, [cs:bx + 0xBA87]
    cmp al, 0x13
    jne .refuse
    cmp ah, 0x17
    je .spot
    cmp ah, 0x18
    jne .refuse
.spot:
    mov al, dl
    mov dl, dh
    call WRITE_PROGRESS
    mov word [si], 0xFFFF
    mov al, 1
    call READ_PROGRESS
    cmp al, 3
    je .done
    inc al
    mov dl, al
    push ax
    mov al, 1
    call WRITE_PROGRESS
    pop ax
    cmp al, 3
    jne .done
    mov al, 10
    mov dl, 1
    call WRITE_PROGRESS
    mov byte [0xC827], 0xE6
    mov byte [0xC826], 9
    mov byte [0xC825], 1
    mov byte [0xD84A], 5
.done:
    RESTORE_ALL
    clc
    ret
.refuse:
    call key_refuse
    RESTORE_ALL
    stc
    ret

progression_body:
    call 0xBA98
    clc
    retf

combine_body:
    SAVE_ALL
    mov al, 0x15
    call FIND_PARTY_ITEM
    jnz .refuse
    mov di, si
    mov al, 0x16
    call FIND_PARTY_ITEM
    jnz .refuse
    mov word [si], 0xFFFF
    mov word [di], 0xFFFF
    mov al, 10
    mov dl, 2
    call WRITE_PROGRESS
    mov al, 5
    mov dl, 6
    call WRITE_PROGRESS
    mov byte [0xC810], 0
    mov byte [0xC826], 2
    mov byte [0xC827], 0x13
    mov byte [0xC825], 1
    mov byte [0xD84A], 5
    jmp .end
.refuse:
    call key_refuse
.end:
    RESTORE_ALL
    ret

special_body:
    SAVE_ALL
    cmp byte [0xD0DC], 0xC4
    jne .refuse
    mov byte [0xC827], 0x11
    mov byte [0xC826], 9
    mov byte [0xC825], 1
    mov byte [0xD0DC], 0xC4
    mov byte [0xD0DD], 4
    mov byte [0xD0DE], 8
    mov byte [0xC810], 2
    mov byte [0xD6F5], 1
    mov byte [0xD84A], 7
    jmp .end
.refuse:
    call key_refuse
.end:
    RESTORE_ALL
    clc
    retf

warp_body:
    SAVE_ALL
    mov al, [0xD84B]
    cmp al, 0
    je .end
    cmp al, 23
    ja .end
    mov bl, al
    mov bh, 0
    shl bx, 2
    mov ax, 0x5000
    mov ds, ax
    mov al, [bx + 0x8941]
    mov [ss:0xD0DC], al
    mov al, [bx + 0x8942]
    mov [ss:0xD0DD], al
    mov al, [bx + 0x8943]
    mov [ss:0xD0DE], al
    mov al, [bx + 0x8944]
    mov [ss:0xC810], al
    mov ax, 0
    mov ds, ax
    mov byte [0xD0AF], 0x66
    mov byte [0xD0B0], 0x20
    mov byte [0xD0B1], 0x1F
    push es
    push ds
    pop es
    mov di, 0xDCFE
    mov cx, 128
    mov ax, 0
    cld
    rep stosw
    pop es
    mov al, 0x15
    call PLAY_SOUND
    mov al, 0
    out 0x03, al
    mov word [0x0090], 0xBC4D
    mov word [0x0092], 0x5000
    in al, 0xB2
    or al, 0x10
    out 0xB2, al
    mov cx, 0
.build:
    mov ax, cx
    shr ax, 2
    call BUILD_DISTORTION
    inc cx
    cmp cx, 64
    jb .build
    mov cx, 16
.pass:
    push cx
    mov ax, 16
    call BUILD_DISTORTION
    mov ax, 0
    mov cl, 16
    call DARKEN_PALETTES
    mov cx, 4
    call WAIT_FRAMES
    call DMA_PALETTES
    pop cx
    loop .pass
    mov al, 0x40
    out 0xB2, al
    mov byte [0xD6F5], 1
.end:
    RESTORE_ALL
    retf

travel_body:                    ; SI the item's slot; the host's veto is the native's alone
    cmp byte [0xD0D6], 0
    je .use
    mov byte [0xD84B], 0
    mov byte [0xD84A], 0
    call key_refuse
    stc
    retf
.use:
    dec byte [si + 1]
    jnz .warp
    cmp byte [si], 0x80
    jae .warp
    mov word [si], 0xFFFF
.warp:
    call 0x5000:0xBB52
    clc
    retf

    AT 0xFFFF
    inc ax

CART_BANK 0x39
    AT 0x41E0 + 2 * 0x80
    dw 0x5100
    AT 0x41E0 + 2 * 0xFB
    dw 0x5108
    AT 0x5000
    db 0x02, 0, 0, 1, 30, 10, 0, 0       ; 0x5000: a potion
    db 0x02, 0, 0, 1, 40, 0, 0, 0        ; 0x5008: a cure book whose spread wraps
    db 0x02, 0, 0, 1, 0xF1, 0, 0, 0      ; 0x5010: an elixir or a needle: bits kept
    db 0x02, 0, 0, 1, 2, 40, 0, 0        ; 0x5018: a growth source
    db 0x02, 0, 0, 1, 20, 10, 0, 0       ; 0x5020: an HP 200 item
    AT 0x5100
    db 0x02, 0, 0, 5, 0, 0, 0, 0         ; item 0x80: 5 uses
    db 0x02, 0, 0, 7, 0, 0, 0, 0         ; item 0xFB: 7 uses

CART_BANK 0x3E
    AT 0x0F00
vblank:                         ; count, flag, acknowledge
    GAME_VBLANK_COUNTER

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
