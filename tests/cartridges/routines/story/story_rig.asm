; Stand-ins for the differential tests of the game's entry, interrupt handlers and sound driver
; (tests/game/routines/story): each routine written at its ROM address from its description,
; for a translation to be compared against when the game's cartridge is absent. The sound
; driver's tables in bank 0x3D are put in by the tests (their contents are the cartridge's).
%include "cart.inc"

; Stubs of the routines `main` calls, each leaving a trace in RAM 0x0310-0x031F; the title menu
; returns the results listed from RAM 0x0320 on, one per call.
CART_BANK 0x34
wait_frames:                    ; 0x340000
    inc byte [ss:0x0310]
    retf
    times 0x0200 - ($ - $$) db 0xFF
set_color_hardware_mode:        ; 0x340200
    out 0x60, al
    retf
    times 0x0227 - ($ - $$) db 0xFF
    retf                        ; 0x340227 clear_hardware_palettes
    times 0x028E - ($ - $$) db 0xFF
    retf                        ; 0x34028E copy_tiles
    times 0x02A3 - ($ - $$) db 0xFF
    retf                        ; 0x3402A3 clear_tiles
    times 0x0582 - ($ - $$) db 0xFF
    retf                        ; 0x340582 copy_palettes
    times 0x106D - ($ - $$) db 0xFF
clear_game_state:               ; 0x34106D
    inc byte [ss:0x0311]
    retf
    times 0x1125 - ($ - $$) db 0xFF
fade_menu_palettes:             ; 0x341125 (near)
    inc byte [ss:0x0312]
    ret
    times 0x114E - ($ - $$) db 0xFF
irq_vblank:                     ; 0x34114E, in a frame whose sound the host does not produce
    pusha
    push ds
    push es
    push ss
    mov al, 0x40
    out 0xB6, al
    mov al, [ss:0xC813]
    or al, al
    jz .counted
    call 0x5000:0x05E1          ; upload_field_display
.counted:
    xor ax, ax
    mov ds, ax
    xor dx, dx
    inc word [ss:0xC80C]
    inc byte [ss:0xC80E]
    add word [ss:0xD0DF], 1
    adc word [ss:0xD0E1], 0
    pop ss
    pop es
    pop ds
    popa
    iret

    times 0x133A - ($ - $$) db 0xFF
open_party_menu:                ; 0x34133A: AL = its leave code
    mov al, [ss:0x0314]
    retf
    times 0x6ACE - ($ - $$) db 0xFF
load_menu:                      ; 0x346ACE: CF = bit 0 of RAM 0x0313
    push ax
    mov al, [ss:0x0313]
    shr al, 1
    pop ax
    retf
    times 0xAD05 - ($ - $$) db 0xFF
    retf                        ; 0x34AD05 new_game_setup

CART_BANK 0x35
    times 0x03BE - ($ - $$) db 0xFF
    ret                         ; 0x3503BE fade_palettes_16 (near, CS = 0x5000)
    times 0x0564 - ($ - $$) db 0xFF
game_main:                      ; 0x350564
    inc byte [ss:0x0315]
    retf
    times 0x05E1 - ($ - $$) db 0xFF
upload_field_display:           ; 0x3505E1: a stub that shows its call in the scroll port
    mov al, [ss:0xD511]
    out 0x10, al
    retf

    times 0x1310 - ($ - $$) db 0xFF
irq_battle_entry_scroll:        ; 0x351310
    push ax
    push bx
    in al, 0x03
    and al, 3
    xor ah, ah
    shl ax, 1
    mov bx, ax
    mov ax, [ss:bx + 0xD509]
    out 0x10, al
    mov al, ah
    out 0x11, al
    in al, 0x03
    inc al
    cmp al, 143
    jbe .set
    xor al, al
.set:
    out 0x03, al
    mov al, 0x10
    out 0xB6, al
    pop bx
    pop ax
    iret

CART_BANK 0x3C
    times 0x3CC0 - ($ - $$) db 0xFF
title_screen:                   ; 0x3C3CC0
    inc byte [ss:0x0316]
    retf
    times 0x3D92 - ($ - $$) db 0xFF
opening:                        ; 0x3C3D92
    inc byte [ss:0x0317]
    retf
    times 0x440E - ($ - $$) db 0xFF
prologue:                       ; 0x3C440E
    inc byte [ss:0x0318]
    retf
    times 0x4A60 - ($ - $$) db 0xFF
title_menu:                     ; 0x3C4A60: AX = the next scripted result
    push bx
    xor bh, bh
    mov bl, [ss:0x031F]
    inc byte [ss:0x031F]
    mov al, [ss:bx + 0x0320]
    xor ah, ah
    pop bx
    retf

CART_BANK 0x3D
;
; The per-record routines of the frame tick, on the record at DS:SI (DS = 0) with bytes
; 0x0602-0x0605 set for it: the note's end, the pending tempo change, the volume with its
; envelope, the tied note's envelope volume and the vibrato. Each jumps to its body at 0xE000 on.
    times 0xC41A - ($ - $$) db 0xFF
sound_mark_note_ended:          ; 0x3DC41A: AX = the record's bit, or'ed into byte 0x060A
    jmp mark_note_ended_body
    times 0xC42F - ($ - $$) db 0xFF
sound_apply_pending_duty_overrides: ; 0x3DC42F: the tempo nibble to the records of the mask
    jmp apply_pending_body
    times 0xC466 - ($ - $$) db 0xFF
sound_update_channel_volume:    ; 0x3DC466: DX = the volume port when written
    jmp channel_volume_body
    times 0xC55A - ($ - $$) db 0xFF
sound_compute_tied_note_volume: ; 0x3DC55A: AX = the envelope volume, CX = its length
    jmp tied_volume_body
    times 0xC5AC - ($ - $$) db 0xFF
sound_update_channel_vibrato:   ; 0x3DC5AC: the frequency plus the vibrato table's offset
    jmp vibrato_body

    times 0xC682 - ($ - $$) db 0xFF
sound_reserve_channels_4:       ; 0x3DC682
    push cx
    mov cx, 0x0F04
    call reserve
    pop cx
    retf
    times 0xC69F - ($ - $$) db 0xFF
sound_reserve_channels_3:
    push cx
    mov cx, 0x0703
    call reserve
    pop cx
    retf
    times 0xC6BA - ($ - $$) db 0xFF
sound_reserve_channels_2:
    push cx
    mov cx, 0x0302
    call reserve
    pop cx
    retf
    times 0xC6D3 - ($ - $$) db 0xFF
sound_reserve_channels_1:
    push cx
    mov cx, 0x0101
    call reserve
    pop cx
    retf

reserve:                        ; AX = first track, CL = count, CH = mask; DS = 0
    push es
    push word 0xD000
    pop es
    cmp byte [0x0627], 0
    jne .tracks
    mov [0x060E], ch
    push ax
    push cx
    xor ch, ch
    mov dx, 0x88
    xor al, al
.volume:
    out dx, al
    inc dx
    loop .volume
    pop cx
    pop ax
.tracks:
    xor ch, ch
.track:
    mov [0x0606], ax
    mov bx, ax
    shl bx, 1
    add bx, ax
    shl bx, 1
    mov si, [es:bx + 0x0500]
    add si, 0x062C
    cmp word [si], 0xFFFF
    je .clear
    push cx
    mov cl, [si + 2]
    and cl, 3
    mov dl, 0x11
    shl dl, cl
    not dl
    and [0x0601], dl
    pop cx
.clear:
    push cx
    push di
    push es
    push ax
    push ds
    pop es
    mov di, si
    xor ax, ax
    mov cx, 25
    cld
    rep stosw
    pop ax
    pop es
    pop di
    pop cx
    mov dl, [es:bx + 0x0502]
    mov [si + 2], dl
    mov dx, [es:bx + 0x0504]
    mov [si + 3], dx
    inc ax
    mov [0x0606], ax
    loop .track
    pop es
    ret

    times 0xD0DB - ($ - $$) db 0xFF
sound_channel_reset:            ; 0x3DD0DB: AL mode, CL step, CH period, AH depth
    push ds
    push bx
    push dx
    push si
    push word 0
    pop ds
    or al, al
    jnz .fade
    call reset_al0
    jmp .back
.fade:
    mov si, 0x06F4
    mov dl, 4
.record:
    mov [si + 34], cl
    mov [si + 35], ch
    mov byte [si + 36], 0
    mov [si + 37], ch
    mov byte [si + 38], 0
    add si, 50
    dec dl
    jnz .record
    mov [0x0624], al
    mov byte [0x0625], 0
    cmp al, 1
    je .done
    mov dh, 15
    cmp ax, 0x100
    jb .depth
    mov dh, ah
.depth:
    mov si, 0x06F4
    mov dl, 4
.target:
    mov bl, [si + 8]
    mov [si + 44], bl
    sub bl, dh
    jnc .store
    xor bl, bl
.store:
    mov [si + 45], bl
    add si, 50
    dec dl
    jnz .target
.done:
    sti
.back:
    pop si
    pop dx
    pop bx
    pop ds
    retf

reset_al0:                      ; records 4-7 back to their base volumes, no fade
    push si
    push dx
    mov si, 0x06F4
    mov dl, 4
.record:
    mov byte [si + 34], 0
    mov byte [si + 35], 0
    mov byte [si + 36], 0
    mov byte [si + 37], 0
    mov byte [si + 38], 0
    mov dh, [si + 44]
    mov [si + 8], dh
    mov byte [si + 45], 0
    add si, 50
    dec dl
    jnz .record
    mov byte [0x0624], 0
    mov byte [0x0625], 0
    sti
    pop dx
    pop si
    ret

    times 0xD434 - ($ - $$) db 0xFF
play_sound_effect:              ; 0x3DD434: AL = effect id; keeps every register
    pushf
    pusha
    push ds
    push es
    push word 0
    pop ds
    mov byte [0x0627], 1
    mov di, 0x0316
    xor ah, ah
    mov dx, ax
    call sound_dispatch_record
    pop es
    pop ds
    popa
    popf
    retf

    times 0xD45F - ($ - $$) db 0xFF
sound_dispatch_record:          ; 0x3DD45F: DI = table, DX = id
    push word 0xD000
    pop es
    mov bx, dx
    add bx, dx
    add bx, dx
    add di, bx
    mov ax, [es:di]
    mov cl, [es:di + 2]
    cmp cl, 1
    je .one
    cmp cl, 2
    je .two
    cmp cl, 3
    je .three
    cmp cl, 4
    jne .out
    call 0xD000:sound_reserve_channels_4
    ret
.three:
    call 0xD000:sound_reserve_channels_3
    ret
.two:
    call 0xD000:sound_reserve_channels_2
    ret
.one:
    call 0xD000:sound_reserve_channels_1
.out:
    ret

; The bodies of the per-record routines above.
    times 0xE000 - ($ - $$) db 0xFF
mark_note_ended_body:
    push cx
    mov cl, [0x0605]
    xor ax, ax
    cmp cl, 8
    jae .mark                   ; index 8 or more: no bit
    inc al
    shl al, cl
.mark:
    or [0x060A], al
    pop cx
    retf

apply_pending_body:
    mov al, [0x0608]
    and al, [0x060A]
    jnz .apply
    mov byte [0x060A], 0
    mov al, 0
    retf
.apply:
    push bx
    push cx
    mov ah, [0x0609]
    and ah, 0x0F
    mov cl, [0x0608]
    mov bx, 0x062C + 6          ; record 0's tempo byte
.record:
    or cl, cl
    jz .end
    mov al, cl
    shr al, 1
    mov [0x060A], al
    test cl, 1
    jz .next
    mov al, [bx]
    and al, 0xF0
    or al, ah
    mov [bx], al
.next:
    shr cl, 1
    add bx, 50
    jmp .record
.end:
    mov byte [0x0608], 0
    mov byte [0x060A], 0
    mov al, 0
    pop cx
    pop bx
    retf

; The envelope step: q = four restoring-division steps of 2 * byte +15 by byte +14 shifted into
; DH, the level from ROM 0x01E0 + (DH | byte +13), the output volume from ROM 0xCF36 + ((level
; & 0xF0) | byte +8) into byte +40 (0 while word +16 is 0). Changes DH only.
envelope_step:
    push ax
    push bx
    push cx
    mov al, [si + 15]
    mov ah, 0
    mov bl, [si + 14]
    mov bh, 0
    mov cx, 4                   ; CL steps, CH the quotient
.step:
    shl ax, 1
    shl ch, 1
    cmp ax, bx
    jb .no_bit
    sub ax, bx
    or ch, 1
.no_bit:
    dec cl
    jnz .step
    shl dh, 4
    or dh, ch
    mov bl, dh
    or bl, [si + 13]
    mov bh, 0
    mov al, [cs:bx + 0x01E0]
    and al, 0xF0
    or al, [si + 8]
    mov bl, al
    mov al, [cs:bx + 0xCF36]
    cmp word [si + 16], 0
    jne .store
    mov al, 0
.store:
    mov [si + 40], al
    pop cx
    pop bx
    pop ax
    ret

channel_volume_body:
    push ax
    mov al, [0x0600]
    and al, [0x0603]
    pop ax
    jnz .done                   ; a lower record wrote the channel this tick
    cmp word [si + 16], 0
    jne .envelope
    mov byte [si + 40], 0
.envelope:
    cmp byte [si + 13], 0
    je .port
    cmp byte [si + 14], 0
    je .port
    call envelope_step
    mov dl, 0
.port:
    cmp byte [0x0602], 1
    jne .write
    cmp byte [0x060F], 0
    jne .done                   ; channel 1 speaks
.write:
    push ax
    push bx
    push cx
    mov al, [si + 21]
    mov [si + 18], al
    mov al, [si + 40]           ; a
    mov bl, [si + 18]           ; x
    mov bh, bl
    and bh, 0xF0
    mov ah, al
    cmp ah, bh
    jbe .left
    mov ah, bh
.left:
    mov cl, al
    shr cl, 4
    and bl, 0x0F
    cmp cl, bl
    jbe .right
    mov cl, bl
.right:
    or ah, cl
    mov dl, [0x0602]
    mov dh, 0
    add dx, 0x88
    mov al, ah
    out dx, al
    pop cx
    pop bx
    pop ax
.done:
    retf

tied_volume_body:
    cmp byte [si + 14], 0
    jne .envelope
    xor ax, ax
    retf
.envelope:
    call envelope_step
    mov al, [si + 40]
    mov ah, 0
    mov cl, [si + 14]
    mov ch, 0
    mov dl, 0
    retf

vibrato_body:
    mov al, [0x0600]
    and al, [0x0603]
    jnz .done
    cmp byte [si + 20], 0
    jne .done
    test byte [si + 2], 0xF0
    jz .done
    mov bl, [si + 2]
    shr bl, 4
    dec bl
    mov bh, 0
    shl bx, 4
    mov al, [0x0604]
    and al, 0x0F
    add bl, al
    mov al, [cs:bx]
    cbw
    add ax, [si + 16]
    mov cl, [0x0602]
    shl cl, 1
    mov dl, cl
    mov dh, 0
    add dx, 0x80
    out dx, al
    inc dx
    xchg al, ah
    out dx, al
    xchg al, ah
    dec dx
.done:
    retf

CART_BEGIN 0x400000

start:
    cli
    hlt
    jmp start

    times 0x0010 - ($ - $$) db 0xFF
idle:                           ; F000:0010: interrupts on, halted between them
    sti
    hlt
    jmp idle

    times 0x0040 - ($ - $$) db 0xFF
left_main:                      ; F000:0040: where the title menu's third entry leaves `main`
    mov byte [ss:0x0319], 1
    hlt
    jmp left_main

    times 0xC7B0 - ($ - $$) db 0xFF
boot_color_check:               ; 0x3FC7B0
    in al, 0xA0
    test al, 2
    jz .monochrome
    ret
.monochrome:                    ; 0x3FC7B7 and on: the cartridge's monochrome path
    hlt
    jmp .monochrome

CART_END start
