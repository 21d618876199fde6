; Stand-ins for the differential tests of the game's entry, interrupt handlers and sound driver
; (tests/game/routines/story): each routine written at its ROM address from its description,
; for a translation to be compared against when the game's cartridge is absent. The sound
; driver's tables in bank 0x3D are put in by the tests (their contents are the cartridge's).
%include "cart.inc"

; Stubs of the routines `main` calls, each leaving a trace in RAM 0xDE10-0xDE1F (clear of the
; sprite table at 0x0200, which the title menu transfers).
CART_BANK 0x34
wait_frames:                    ; 0x340000
    inc byte [ss:0xDE10]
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
    inc byte [ss:0xDE11]
    retf
    times 0x1125 - ($ - $$) db 0xFF
fade_menu_palettes:             ; 0x341125 (near)
    inc byte [ss:0xDE12]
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
    mov al, [ss:0xDE14]
    retf
    times 0x6ACE - ($ - $$) db 0xFF
load_menu:                      ; 0x346ACE: CF = bit 0 of RAM 0xDE13
    push ax
    mov al, [ss:0xDE13]
    shr al, 1
    pop ax
    retf
    times 0xAD05 - ($ - $$) db 0xFF
new_game_setup:                 ; 0x34AD05: the party byte the test chose, RAM 0xDE16
    push ax
    mov al, [ss:0xDE16]
    mov [ss:0xD000], al
    pop ax
    retf

CART_BANK 0x35
; Compare = (port %1 + 1) & 0xFF, or 0 past line 143.
%macro NEXT_COMPARE 1
    in al, %1
    inc al
    cmp al, 143
    jbe %%set
    xor al, al
%%set:
    out 0x03, al
%endmacro

    times 0x0122 - ($ - $$) db 0xFF
irq_field_dialogue_split:       ; 0x350122: screen 2 from the dialogue window's map, unscrolled
    push ax
    in al, 0x07
    and al, 0x0F
    or al, 0x40
    out 0x07, al
    xor al, al
    out 0x12, al
    out 0x13, al
    mov al, 0x10
    out 0xB6, al
    pop ax
    iret
    times 0x03BE - ($ - $$) db 0xFF
    ret                         ; 0x3503BE fade_palettes_16 (near, CS = 0x5000)
    times 0x0564 - ($ - $$) db 0xFF
game_main:                      ; 0x350564
    inc byte [ss:0xDE15]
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
    NEXT_COMPARE 0x03
    mov al, 0x10
    out 0xB6, al
    pop bx
    pop ax
    iret

    times 0xBC4D - ($ - $$) db 0xFF
irq_destination_warp:           ; 0x35BC4D: both layers' X scroll from the line's byte
    push ax
    push bx
    mov al, 0x10
    out 0xB6, al
    in al, 0x02
    xor ah, ah
    mov bx, ax
    mov al, [ss:bx + 0xDCFE]
    out 0x10, al
    out 0x12, al
    NEXT_COMPARE 0x02
    pop bx
    pop ax
    iret

CART_BANK 0x36
; Both layers at the battle screen's rest position.
%macro REST_SCROLL 0
    mov al, 8
    out 0x10, al
    xor al, al
    out 0x11, al
    out 0x12, al
    mov al, 4
    out 0x13, al
%endmacro

; One row of the wave, with DS the segment of its bytes at 0xD6B5-0xD6B8: the offsets the row
; before computed go to both layers, then the next row's come from the wave sample of entry
; (16 x f + phase) of the library's table at 0x340CD7, f being port %1, times half the amplitude,
; over 2048. The Y offset is dropped where f plus the offset reaches %2. Keeps all but AX.
%macro WAVE_ROW 2
    push bx
    push cx
    push dx
    push si
    push es
    mov bx, [0xD6B7]
    mov al, bl
    add al, 8
    out 0x10, al
    mov al, bh
    out 0x11, al
    mov al, bl
    out 0x12, al
    mov al, bh
    add al, 4
    out 0x13, al
    in al, %1
    xor ah, ah
    mov si, ax                  ; f
    shl al, 4
    add al, [0xD6B5]
    shl ax, 1
    mov bx, ax
    mov ax, 0x4000
    mov es, ax
    mov al, [es:bx + 0x0CD7]
    cbw
    mov cl, [0xD6B6]
    shr cl, 1
    xor ch, ch
    imul cx
    sar ax, 11
    mov [0xD6B7], al
    mov dx, si
    add dl, al
    cmp dl, %2
    jb %%keep
    xor al, al
%%keep:
    mov [0xD6B8], al
    in al, %1
    inc al
    out 0x03, al
    pop es
    pop si
    pop dx
    pop cx
    pop bx
%endmacro

    times 0x4CBC - ($ - $$) db 0xFF
irq_battle_raster_wave:         ; 0x364CBC: the wave by compare, its bytes in segment 0
    push ax
    push ds
    xor ax, ax
    mov ds, ax
    in al, 0x03
    cmp al, 78
    ja .rest
    WAVE_ROW 0x03, 78
    jmp .acknowledge
.rest:
    mov ah, al
    REST_SCROLL
    xor al, al
    cmp ah, 142
    ja .compare
    in al, 0x02
    add al, 4
.compare:
    out 0x03, al
.acknowledge:
    mov al, 0x10
    out 0xB6, al
    pop ds
    pop ax
    iret

; The full window and no rows: ports 0x08-0x0B as the battle screen rests.
%macro FULL_WINDOW 0
    xor al, al
    out 0x08, al
    out 0x09, al
    mov al, 0xDF
    out 0x0A, al
    mov al, 0x8F
    out 0x0B, al
%endmacro

; Lines 0-77 go on at .row; past them the full window, and on.
%macro ROWS_OR_REST 0
    push ax
    push bx
    in al, 0x02
    cmp al, 77
    jbe .row
    FULL_WINDOW
%endmacro

; BX = 4 x the line: its row of the table at 0xC885.
%macro ROW_BX 0
    xor ah, ah
    shl ax, 1
    shl ax, 1
    mov bx, ax
%endmacro

    times 0xC681 - ($ - $$) db 0xFF
irq_battle_raster_sweep:        ; 0x36C681 (HBlank timer): the two layers apart by the row's offset
    ROWS_OR_REST
    mov al, 8
    out 0x10, al
    xor al, al
    out 0x11, al
    out 0x12, al
    mov al, 4
    out 0x13, al
    jmp .acknowledge
.row:
    ROW_BX
    mov al, [ss:bx + 0xC885]
    out 0x10, al
    neg al
    out 0x12, al
    mov al, 0xFC
    out 0x11, al
    mov al, 4
    out 0x13, al
    mov al, [ss:bx + 0xC887]
    out 0x08, al
    mov al, [ss:bx + 0xC888]
    out 0x0A, al
.acknowledge:
    mov al, 0x80
    out 0xB6, al
    pop bx
    pop ax
    iret

    times 0xC7C2 - ($ - $$) db 0xFF
irq_battle_raster_shutter:      ; 0x36C7C2: screen 2's X scroll and the window's edges by row
    ROWS_OR_REST
    xor al, al
    out 0x12, al
    out 0x03, al
    jmp .acknowledge
.row:
    ROW_BX
    mov al, [ss:bx + 0xC885]
    out 0x12, al
    mov al, [ss:bx + 0xC887]
    out 0x08, al
    mov al, [ss:bx + 0xC888]
    out 0x0A, al
    in al, 0x02
    inc al
    out 0x03, al
.acknowledge:
    mov al, 0x10
    out 0xB6, al
    pop bx
    pop ax
    iret

CART_BANK 0x37
    times 0x7EFA - ($ - $$) db 0xFF
irq_nuclear_flash:              ; 0x377EFA: screen 2 shaken above line 78, new offsets below
    push ax
    mov al, 0x10
    out 0xB6, al
    in al, 0x02
    cmp al, 77
    ja .lower
    mov ax, [ss:0xD6B7]
    out 0x12, al
    mov al, ah
    out 0x13, al
    mov al, 78
    out 0x03, al
    jmp .out
.lower:
    cmp al, 139
    ja .rest
    call 0x4000:0x01BD          ; random_byte
    and al, 7
    sub al, 4
    mov [ss:0xD6B7], al
    call 0x4000:0x01BD
    and al, 7
    sub al, 4
    mov [ss:0xD6B8], al
.rest:
    REST_SCROLL
    xor al, al
    out 0x03, al
.out:
    pop ax
    iret

    times 0x7F50 - ($ - $$) db 0xFF
irq_nuclear_wave:               ; 0x377F50: the wave by line, its bytes in the stack's segment
    push ax
    push ds
    mov al, 0x10
    out 0xB6, al
    in al, 0x02
    cmp al, 78
    ja .rest
    mov ax, ss
    mov ds, ax
    WAVE_ROW 0x02, 70
    jmp .out
.rest:
    REST_SCROLL
    xor al, al
    out 0x03, al
.out:
    pop ds
    pop ax
    iret

CART_BANK 0x3C
; The window's left edge of lines %1 to %2 from the byte of line - %1 at 0xD6FE; past them the
; compare goes back to %1.
%macro WINDOW_LINES 2
    push ax
    push bx
    mov al, 0x10
    out 0xB6, al
    in al, 0x02
    cmp al, %2
    jbe %%window
    mov al, %1
    out 0x03, al
    jmp %%out
%%window:
    sub al, %1
    xor ah, ah
    mov bx, ax
    mov al, [ss:bx + 0xD6FE]
    out 0x08, al
    in al, 0x02
    inc al
    out 0x03, al
%%out:
    pop bx
    pop ax
    iret
%endmacro

    times 0x3C94 - ($ - $$) db 0xFF
irq_achievement_window:         ; 0x3C3C94
    WINDOW_LINES 48, 79
    times 0x4EA0 - ($ - $$) db 0xFF
irq_line_compare:               ; 0x3C4EA0
    WINDOW_LINES 56, 87

CART_BANK 0x3D
;
; The per-record routines of the frame tick, on the record at DS:SI (DS = 0) with bytes
; 0x0602-0x0605 set for it: the note's end, the pending tempo change, the volume with its
; envelope, the tied note's envelope volume and the vibrato. Each jumps to its body at 0xE000 on.
    times 0xC400 - ($ - $$) db 0xFF
sound_reset_pending_duty_overrides: ; 0x3DC400 (near): byte 0x0978 bit 1 cleared
    and byte [0x0978], 0xFD
    ret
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

    times 0xC5EA - ($ - $$) db 0xFF
sound_request_end:              ; 0x3DC5EA: records numbered from 0 again, nothing keyed
    jmp request_end_body
    times 0xC5F5 - ($ - $$) db 0xFF
sound_request_begin:            ; 0x3DC5F5: records numbered from 4, AL keyed
    jmp request_begin_body
    times 0xC5FE - ($ - $$) db 0xFF
sound_init_fade_state:          ; 0x3DC5FE: CH = record mask, CL = tempo nibble, pending
    jmp init_fade_state_body
    times 0xC60C - ($ - $$) db 0xFF
sound_init:                     ; 0x3DC60C: the ports, the driver's bytes, eight idle records
    jmp sound_init_body

    times 0xC682 - ($ - $$) db 0xFF
sound_reserve_channels_4:       ; 0x3DC682
    mov cx, 0x0F04
    jmp reserve
    times 0xC69F - ($ - $$) db 0xFF
sound_reserve_channels_3:
    mov cx, 0x0703
    jmp reserve
    times 0xC6BA - ($ - $$) db 0xFF
sound_reserve_channels_2:
    mov cx, 0x0302
    jmp reserve
    times 0xC6D3 - ($ - $$) db 0xFF
sound_reserve_channels_1:
    mov cx, 0x0101
    jmp reserve

; AX = first track, CL = count, CH = the song's mask; DS = 0. Leaves AX = the track after the
; last, CX = the count; keeps the other registers.
reserve:
    push bx
    push dx
    push si
    push es
    push cx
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
    push si
    mov cx, 50
.zero:
    mov byte [si], 0
    inc si
    loop .zero
    pop si
    pop cx
    mov dl, [es:bx + 0x0502]
    mov [si + 2], dl
    mov dx, [es:bx + 0x0504]
    mov [si + 3], dx
    inc ax
    mov [0x0606], ax
    loop .track
    pop cx
    mov ch, 0
    pop es
    pop si
    pop dx
    pop bx
    retf

    times 0xC825 - ($ - $$) db 0xFF
sound_tick:                     ; 0x3DC825: DS = 0, DX = 0
    jmp tick_body
    times 0xCA75 - ($ - $$) db 0xFF
sound_decode_track_commands:    ; 0x3DCA75 (near): the record at DS:SI, bytes 0x0602-0x0605 set
    jmp decode_body

    times 0xCCFE - ($ - $$) db 0xFF
sound_advance_shared_portamento: ; 0x3DCCFE: a music record's fade step
    jmp portamento_body
    times 0xCDE3 - ($ - $$) db 0xFF
sound_silence_channel:          ; 0x3DCDE3 (near): unless a lower record holds the channel
    jmp silence_body
    times 0xCE0D - ($ - $$) db 0xFF
guard_reserved_sound_channel:   ; 0x3DCE0D (near): AX = the busy bits
    jmp guard_body
    times 0xCE19 - ($ - $$) db 0xFF
sound_deactivate_channel:       ; 0x3DCE19 (near): the record's active bit cleared
    jmp deactivate_body
    times 0xCE3C - ($ - $$) db 0xFF
sound_update_noise_gate:        ; 0x3DCE3C (near): record 7's noise setting back in port 0x90
    jmp noise_gate_body
    times 0xCE73 - ($ - $$) db 0xFF
sound_reset_driver_state:       ; 0x3DCE73 (near): the driver's bytes cleared, AX = 0
    jmp reset_state_body
    times 0xCEF4 - ($ - $$) db 0xFF
sound_clear_channel_slot:       ; 0x3DCEF4 (near): the 50 bytes at DS:BX
    jmp clear_slot_body
    times 0xD050 - ($ - $$) db 0xFF
sound_mute_output:              ; 0x3DD050: port 0x90 kept in byte 0x061E, then 0
    in al, 0x90
    mov [0x061E], al
    mov al, 0
    out 0x90, al
    retf
    times 0xD05A - ($ - $$) db 0xFF
sound_unmute_output:            ; 0x3DD05A: port 0x90 back from byte 0x061E
    mov al, [0x061E]
    out 0x90, al
    retf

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

    times 0xD36F - ($ - $$) db 0xFF
sound_request:                  ; 0x3DD36F: AL = music id; keeps AX, CX, DX, BX, SI, DI, BP, DS
    push ax
    push cx
    push dx
    push bx
    push si
    push di
    push bp
    push ds
    push word 0
    pop ds
    mov byte [0x0627], 0
    push ax
    in al, 0x90
    mov [0x061E], al
    mov al, 0
    out 0x90, al                ; silent while the records change
    pop ax
    mov byte [0x060B], 4
    mov byte [0x0601], 0
    call reset_al0
    mov di, 0x02E0
    xor ah, ah
    mov dx, ax
    call sound_dispatch_record
    mov byte [0x060B], 0
    mov byte [0x0601], 0
    mov al, [0x061E]
    out 0x90, al
    pop ds
    pop bp
    pop di
    pop si
    pop bx
    pop dx
    pop cx
    pop ax
    sti
    retf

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
; Leaves AX = the first track, CX = the count, DX = 3 * id, DI = the entry + 2.
    push es
    push bx
    push word 0xD000
    pop es
    mov bx, dx
    add dx, bx
    add dx, bx
    add di, dx
    mov ax, [es:di]
    mov cl, [es:di + 2]
    mov ch, 0
    add di, 2
    push ax
    push cx
    cmp cl, 1
    je .one
    cmp cl, 2
    je .two
    cmp cl, 3
    je .three
    cmp cl, 4
    jne .out
    call 0xD000:sound_reserve_channels_4
    jmp .out
.three:
    call 0xD000:sound_reserve_channels_3
    jmp .out
.two:
    call 0xD000:sound_reserve_channels_2
    jmp .out
.one:
    call 0xD000:sound_reserve_channels_1
.out:
    pop cx
    pop ax
    pop bx
    pop es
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

; Waveform AL into the wave memory of channel CL: the 8 words at ROM 0x00F0 + 16 * w to RAM
; 0x00C0 + (((CL & 0x0F) << 4) | ((w * 16) & 0x0F00)). Keeps every register.
load_waveform:
    push ax
    push bx
    push cx
    push di
    mov ah, 0
    shl ax, 4
    mov bx, ax
    add bx, 0x00F0
    and ax, 0x0F00
    and cl, 0x0F
    shl cl, 4
    or al, cl
    add ax, 0x00C0
    mov di, ax
    mov cx, 8
.word:
    mov ax, [cs:bx]
    mov [di], ax
    add bx, 2
    add di, 2
    loop .word
    pop di
    pop cx
    pop bx
    pop ax
    ret

; The tick: the headphone check, then each record from SI = 0x062C, numbered from byte 0x060B
; until the number reaches 8; the keyed channels into port 0x90; the pending tempo change.
tick_body:
    push ax
    in al, 0x91
    cmp al, [0x060D]
    je .seen
    mov [0x060D], al
    test al, 0x80
    jz .speaker
    or byte [0x0978], 1
    and al, 0xFE
    or al, 0x08
    jmp .output
.speaker:
    and byte [0x0978], 0xFE
    and al, 0x76
    or al, 0x01
.output:
    out 0x91, al
.seen:
    and byte [0x0978], 0xFD
    mov al, [0x060B]
    mov [0x0605], al
    mov byte [0x0600], 0
    inc byte [0x0604]
    pop ax
    mov si, 0x062C
.record:
    cmp word [si], 0xFFFF
    je .next
    call tick_record
    push ax
    mov al, [0x0603]
    or [0x0600], al
    cmp byte [0x0602], 2
    jne .kept
    in al, 0x84
    mov ah, al
    in al, 0x85
    xchg al, ah
    cmp ax, 149
    ja .kept
    mov word [si + 16], 0       ; the sweep has run down
    mov al, 0
    out 0x84, al
    out 0x85, al
.kept:
    pop ax
.next:
    add si, 50
    push ax
    mov al, [0x0605]
    inc al
    mov [0x0605], al
    cmp al, 8
    pop ax
    jb .record
    mov ah, [0x0601]
    and ah, 0x0F
    in al, 0x90
    or al, ah
    cmp byte [0x060F], 0
    je .control
    or al, 0x22
.control:
    out 0x90, al
    call 0xD000:sound_apply_pending_duty_overrides
    retf

; One playing or starting record at SI: CL = 0 and AL = its channel mask on the way in to the
; per-record routines.
tick_record:
    push cx
    mov cl, [0x0605]
    and cl, 7
    mov al, 1
    shl al, cl
    or [0x0619], al
    pop cx
    mov cl, [si + 2]
    and cl, 3
    mov [0x0602], cl
    mov al, 0x11
    shl al, cl
    mov [0x0603], al
    mov cl, 0
    cmp word [si], 0
    jne .playing
    call start_track
    jmp next_event
.playing:
    call 0xD000:sound_update_channel_vibrato
    call 0xD000:sound_update_channel_volume
    push ax
    mov al, [si + 15]
    inc al
    cmp al, [si + 14]
    jbe .position
    mov al, [si + 14]
.position:
    mov [si + 15], al
    mov al, [si + 6]
    and al, 0x0F
    add al, [si + 7]
    cmp al, 16
    jb .timed
    sub al, 16                  ; a skipped frame
    mov [si + 7], al
    pop ax
    ret
.timed:
    mov [si + 7], al
    pop ax
    call 0xD000:0xCCFE          ; sound_advance_shared_portamento
    cmp byte [si + 20], 0
    je .length
    dec byte [si + 20]
.length:
    dec byte [si + 9]
    jz .ended
    ret
.ended:
    call 0xD000:sound_mark_note_ended
next_event:
    push ax
    mov al, [si + 19]
    mov [si + 20], al
    pop ax
    call sound_decode_track_commands
    ret

; The track's header into the record at SI (channel in byte 0x0602). Keeps every register.
start_track:
    push ax
    push bx
    push cx
    mov bx, [si + 3]
    mov byte [si + 7], 0
    mov al, [cs:bx]
    mov [si + 6], al
    mov cl, [0x0602]
    mov al, [cs:bx + 1]
    cmp cl, 3
    je .sample
    cmp cl, 1
    jne .wave
    cmp byte [cs:bx + 3], 1
    jne .wave
.sample:
    mov [si + 12], al
    jmp .load
.wave:
    mov [si + 39], al
    push bx
    mov bl, cl
    mov bh, 0
    mov [bx + 0x061A], al
    pop bx
.load:
    call load_waveform
    mov al, [cs:bx + 2]
    cmp byte [0x0624], 1
    jne .volume
    mov byte [si + 8], 0        ; fading in: the track joins at volume 0
    mov word [si + 16], 0
    jmp .base
.volume:
    mov [si + 8], al
.base:
    mov [si + 44], al
    mov al, [cs:bx + 3]
    cmp cl, 1
    je .flag
    cmp cl, 3
    jne .sweep
    mov [si + 11], al
    or al, al
    jz .flags
    in al, 0x90
    or al, 0x80
    out 0x90, al
    jmp .flags
.flag:
    mov [si + 11], al
    jmp .flags
.sweep:
    mov [si + 10], al
.flags:
    mov byte [si + 13], 0
    mov byte [si + 18], 0xFF
    mov byte [si + 21], 0xFF
    mov word [si], 2
    mov byte [0x061F], 0xFF
    mov byte [0x0620], 0xFF
    pop cx
    pop bx
    pop ax
    ret

; The decoder: events {b0, b1} at word +3 + 2 * index, read until a note, rest, hold or the end.
; A command leaves AX = b0 and BX past its operand; DX is kept.
decode_body:
    push word 0xD000
    pop es
.event:
    mov bx, [si]
    add bx, bx
    add bx, [si + 3]
    inc word [si]
    mov al, [es:bx]
    mov ah, 0
    inc bx
    cmp al, 0x9F
    ja .command
    jmp decode_note
.command:
    push dx
    mov dl, [es:bx]             ; b1
    inc bx
    cmp al, 0xA0
    je .volume
    cmp al, 0xA1
    je .sweep
    cmp al, 0xA2
    je .wave
    cmp al, 0xA3
    je .vibrato
    cmp al, 0xA4
    je .voice
    cmp al, 0xA5
    je .limit
    cmp al, 0xA7
    je .hold
    cmp al, 0xAE
    je .semitones
    cmp al, 0xAF
    je .tempo
    cmp al, 0xB0
    je .loop_control
    cmp al, 0xB0
    jb .continue                ; 0xA6, 0xA8-0xAD
    cmp al, 0xBF
    jbe .loop_end
    cmp al, 0xCF
    jbe .envelope
    cmp al, 0xEF
    jbe .fade
    cmp al, 0xFD
    je .loop_start
    cmp al, 0xFF
    je .end
.continue:                      ; 0xF0-0xFC, 0xFE
    pop dx
    jmp .event
.volume:
    cmp byte [0x0605], 4
    jb .own_volume
    cmp byte [0x0624], 0
    je .own_volume
    mov [si + 44], dl           ; a fading song keeps it as its base
    jmp .continue
.own_volume:
    mov [si + 8], dl
    push ax
    mov al, [0x0600]
    and al, [0x0603]
    jnz .volume_busy
    mov byte [si + 40], 0
.volume_busy:
    mov [si + 44], al
    pop ax
    jmp .continue
.sweep:
    mov [si + 10], dl
    or dl, dl
    jnz .continue
    push ax
    mov al, 0
    out 0x8C, al
    pop ax
    jmp .continue
.wave:
    cmp byte [si + 11], 0
    je .waveform
    cmp byte [0x0602], 0
    je .waveform
    mov [si + 12], dl
    jmp .continue
.waveform:
    mov [si + 39], dl
    jmp .continue
.vibrato:
    cmp dl, 0xF0
    jae .vibrato_off
    push ax
    mov al, dl
    and al, 0x0F
    add al, al
    mov [si + 19], al
    mov [si + 20], al
    mov al, [si + 2]
    and al, 0x0F
    and dl, 0xF0
    or al, dl
    add al, 0x10
    mov [si + 2], al
    pop ax
    jmp .continue
.vibrato_off:
    and byte [si + 2], 0x0F
    jmp .continue
.voice:
    mov [si + 11], dl
    cmp byte [0x0602], 3
    jne .continue
    push ax
    in al, 0x90
    and al, 0x7F
    or dl, dl
    jz .noise
    or al, 0x80
.noise:
    out 0x90, al
    pop ax
    jmp .continue
.limit:
    mov [si + 18], dl
    mov [si + 21], dl
    jmp .continue
.hold:
    mov [si + 9], dl
    pop dx
    jmp key_channel
.semitones:
    push ax
    mov al, [si + 6]
    and al, 0xEF
    and dl, 0x10
    or al, dl
    mov [si + 6], al
    pop ax
    jmp .continue
.tempo:
    and dl, 0x0F
    mov [si + 7], dl
    push ax
    mov al, [si + 6]
    and al, 0xF0
    or al, dl
    mov [si + 6], al
    pop ax
    jmp .continue
.loop_control:
    cmp dl, 0xF0
    jb .set_counter
    call slot_address
    mov bx, [bx + 1]
    mov [si], bx
    jmp .continue
.set_counter:
    push ax
    mov al, dl
    shr al, 3
    and al, 0x1E
    add al, dl
    mov ah, 0
    mov bx, si
    add bx, ax
    and dl, 0x0F
    mov [bx + 22], dl
    mov cl, dl
    pop ax
    jmp .continue
.loop_end:
    call slot_address
    cmp byte [bx], 0
    jne .count
    push ax
    and al, 0x0F
    mov [bx], al
    pop ax
    jmp .back
.count:
    dec byte [bx]
    jz .continue
.back:
    mov bx, [bx + 1]
    mov [si], bx
    jmp .continue
.envelope:
    mov [si + 14], dl
    push ax
    and al, 0x0F
    shl al, 4
    mov [si + 13], al
    pop ax
    jmp .continue
.fade:
    mov dl, al
    and dl, 0x0F
    cmp al, 0xDF
    jbe .fade_up
    neg dl
.fade_up:
    mov [si + 34], dl
    mov [si + 35], dl
    mov [si + 37], dl
    jmp .continue
.loop_start:
    call slot_address
    push ax
    mov ax, [si]
    mov [bx + 1], ax
    pop ax
    jmp .continue
.end:
    pop dx
    push cx
    push di
    mov di, si
    mov cx, 50
.zero:
    mov byte [di], 0
    inc di
    loop .zero
    pop di
    pop cx
    mov word [si], 0xFFFF
    call 0xCDE3                 ; sound_silence_channel
    call 0xCE19                 ; sound_deactivate_channel
    ret

; BX = the counter of loop slot DL & 0x0F of the record at SI (its saved event word follows).
slot_address:
    push ax
    mov bl, dl
    and bx, 0x000F
    mov ax, bx
    add bx, bx
    add bx, ax
    add bx, si
    add bx, 22
    pop ax
    ret

; A note or rest: AL = b0 (AH = 0), BX at its length.
decode_note:
    mov dl, al
    mov ah, [es:bx]
    mov [si + 9], ah
    inc bx
    cmp byte [si + 11], 0
    je .tone
    cmp byte [0x0602], 1
    jne .tone
    mov cl, al                  ; the voice plays it: nothing keyed
    mov ch, 0
    mov al, [si + 12]
    mov ah, 0
    ret
.tone:
    cmp al, 0x7F
    jne .semitone
    inc word [si]               ; explicit frequency, high byte first
    push ax
    mov al, [es:bx]
    mov [si + 43], al
    mov al, [es:bx + 1]
    mov [si + 42], al
    pop ax
    mov bx, [si + 42]
    jmp .frequency
.semitone:
    push cx
    mov cl, al
    and cl, 0x0F
    cmp cl, 12
    jb .period
    pop cx
    mov word [si + 16], 0       ; rest
    mov al, [0x0600]
    and al, [0x0603]
    jnz .rest_busy
    mov byte [si + 40], 0
.rest_busy:
    ret
.period:
    mov bl, cl
    mov bh, 0
    add bx, bx
    add bx, 0xCF06
    test byte [si + 6], 0x10
    jz .first_table
    add bx, 24
.first_table:
    mov bx, [es:bx]
    mov cl, al
    shr cl, 4
    shr bx, cl
    pop cx
    mov ah, 0
    neg bx
    add bx, 2048
.frequency:                     ; BX = f
    mov byte [si + 15], 0
    mov al, [0x0600]
    and al, [0x0603]
    jz .free
    ret                         ; a lower record holds the channel
.free:
    push cx
    mov cl, [0x0602]
    mov al, [si + 39]
    push bx
    mov bl, cl
    mov bh, 0
    mov [bx + 0x061A], al
    pop bx
    call load_waveform
    mov al, [si + 8]
    rol al, 4
    mov [si + 40], al
    cmp cl, 3
    jne .ports
    cmp byte [si + 11], 0
    je .ports
    mov al, [si + 12]
    or al, 0x18
    out 0x8E, al
.ports:
    mov dl, cl
    add dl, dl
    mov dh, 0
    add dx, 0x80
    mov ax, bx
    out dx, al
    inc dx
    mov al, ah
    out dx, al
    dec dx
    mov [si + 16], bx
    cmp cl, 2
    jne .keyed
    mov al, [si + 10]
    or al, al
    jz .no_sweep
    push bx
    mov bl, al
    and bx, 0x000F
    shr al, 4
    out 0x8D, al
    mov al, [es:bx + 0xD035]
    out 0x8C, al
    pop bx
    jmp .keyed
.no_sweep:
    out 0x8C, al
.keyed:
    pop cx
key_channel:                    ; the channel keyed: AL = its mask, AH = the complement
    mov al, [0x0603]
    or [0x0601], al
    mov ah, al
    not ah
    ret

; The small entries' bodies.
request_end_body:
    mov byte [0x060B], 0
    mov byte [0x0601], 0
    retf

request_begin_body:
    mov byte [0x060B], 4
    mov [0x0601], al
    retf

init_fade_state_body:
    mov [0x0608], ch
    mov [0x0609], cl
    mov byte [0x060A], 0
    retf

; Ports 0x88, 0x8A, 0x8B, 0x80-0x87, 0x8C, 0x8D to 0; channel 1's volume and the voice off unless
; byte 0x060F speaks; the output, noise and wave memory set; the driver's bytes reset; the eight
; records cleared and idle. AX = 0xFFFF, BX = 0x062C, CX = 0.
sound_init_body:
    push dx
    mov byte [0x0608], 0
    mov byte [0x0609], 0
    mov byte [0x060A], 0
    mov al, 0
    out 0x88, al
    out 0x8A, al
    out 0x8B, al
    mov dx, 0x80
.port:
    out dx, al
    inc dx
    cmp dx, 0x87
    jbe .port
    out 0x8C, al
    out 0x8D, al
    cmp byte [0x060F], 0
    jne .voice
    out 0x89, al
    mov al, 0x40
    out 0x90, al
    mov al, 0
    out 0x94, al
    jmp .output
.voice:
    mov al, 0x62
    out 0x90, al
.output:
    mov al, 6
    out 0x91, al
    mov al, 0x18
    out 0x8E, al
    mov al, 3
    out 0x8F, al
    call sound_reset_driver_state
    mov bx, 0x062C
.clear:
    mov byte [bx], 0
    inc bx
    cmp bx, 0x07BC
    jb .clear
    mov bx, 0x062C
.idle:
    mov word [bx], 0xFFFF
    add bx, 50
    cmp bx, 0x07BC
    jb .idle
    mov bx, 0x062C
    mov ax, 0xFFFF
    mov cx, 0
    pop dx
    retf

reset_state_body:
    push bx
    mov bx, 0x0600
.byte:
    cmp bx, 0x0626
    je .kept
    mov byte [bx], 0
.kept:
    inc bx
    cmp bx, 0x062C
    jb .byte
    mov bx, 0x0978
.output:
    mov byte [bx], 0
    inc bx
    cmp bx, 0x097D
    jb .output
    mov byte [0x061F], 0xFF
    mov byte [0x0620], 0xFF
    xor ax, ax
    pop bx
    ret

; The fade step of record n (byte 0x0605) at SI: nothing below record 4 or outside modes 1 and 2;
; otherwise, once the record's countdown runs out, its volume a step nearer its base (mode 1) or
; its target (mode 2), its done bit set on arriving, and the fade ended when every record of the
; song has arrived in.
portamento_body:
    mov al, [0x0605]
    cmp al, 4
    jb .done
    cmp byte [0x0624], 1
    je .fade_in
    cmp byte [0x0624], 2
    je .fade_out
.done:
    retf
.fade_in:
    mov al, [0x0625]
    shr al, 4
    call fade_due
    jnc .done
    push bx
    mov bl, [si + 34]
    add bl, [si + 8]
    cmp bl, [si + 44]
    jb .store
    mov cl, [0x0605]
    sub cl, 4
    mov ch, 0x10
    shl ch, cl
    or [0x0625], ch
    mov ch, [0x0625]
    shr ch, 4
    mov cl, 0
    cmp ch, [0x060E]
    jne .base
    pop bx
    xor ax, ax
    call reset_al0
    retf
.base:
    mov bl, [si + 44]
    jmp .store
.fade_out:
    mov al, [0x0625]
    and al, 0x0F
    call fade_due
    jnc .done
    push bx
    mov bl, [si + 8]
    sub bl, [si + 34]
    jnc .target
    mov bl, 0
.target:
    cmp [si + 45], bl
    jb .store
    mov cl, [0x0605]
    sub cl, 4
    mov ch, 1
    shl ch, cl
    or [0x0625], ch
    mov cl, 0
    mov bl, [si + 45]
.store:                         ; BL = the new volume; 0 silences the record's frequency
    mov al, bl
    pop bx
    mov [si + 8], al
    or al, al
    jnz .done
    mov word [si + 16], 0
    retf

; AL = the song's records done so far: CF set when this frame takes a fade step (a record of the
; song not done yet, and the countdown at SI + 37 run out and reloaded from the period).
fade_due:
    cmp al, [0x060E]
    je .not_due
    dec word [si + 37]
    jnz .not_due
    push bx
    mov bx, [si + 35]
    mov [si + 37], bx
    pop bx
    stc
    ret
.not_due:
    clc
    ret

silence_body:
    mov al, [0x0600]
    and al, [0x0603]
    jz .free
    mov ax, 0xCDE6
    ret
.free:
    mov ah, [0x0603]
    not ah
    or ah, 0xF0
    in al, 0x90
    and al, ah
    cmp byte [0x060F], 0
    je .control
    or al, 0x22
.control:
    out 0x90, al
    mov al, [0x0603]
    not al
    and [0x0601], al
    mov dl, [0x0602]
    mov dh, 0
    add dx, 0x88
    mov al, 0
    out dx, al
    ret

guard_body:
    mov al, [0x0600]
    and al, [0x0603]
    mov ah, 0
    jz .free
    pop ax                      ; back to the caller's caller
.free:
    ret

deactivate_body:
    push cx
    mov cl, [0x0605]
    and cl, 7
    mov al, 1
    shl al, cl
    not al
    and [0x0619], al
    pop cx
    cmp byte [0x0605], 3
    jne .done
    call sound_update_noise_gate
.done:
    ret

noise_gate_body:
    test byte [0x0619], 0x80
    jz .done
    push ax
    in al, 0x90
    and al, 0x7F
    cmp byte [0x0795], 0
    je .noise
    or al, 0x80
.noise:
    out 0x90, al
    pop ax
.done:
    ret

clear_slot_body:
    push bx
    push cx
    mov cx, 50
.zero:
    mov byte [bx], 0
    inc bx
    loop .zero
    pop cx
    pop bx
    ret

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
    mov byte [ss:0xDE19], 1
    hlt
    jmp left_main

    times 0xC7B0 - ($ - $$) db 0xFF
boot_color_check:               ; 0x3FC7B0
    in al, 0xA0
    test al, 2
    jz .monochrome
    ret
.monochrome:                    ; 0x3FC7B7 and on: the cartridge's monochrome path; entered a
    jmp short .halted           ; byte late, its code decodes otherwise and never comes back here
.halted:
    hlt
    jmp .halted

CART_END start
