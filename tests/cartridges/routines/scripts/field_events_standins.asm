; Stand-ins for the field event commands that talk, give, serve and travel, and for the full-bag
; discard screen (bank 0x35), written from the routines' descriptions, for the differential tests
; in tests/game/routines/scripts/field_events. These are stand-ins, not the game's code. Each
; entry jumps to a body placed from 0x35F100 on. The routines they call (the field's frame, window,
; people, loading, fades, steps and sprites, the dialogue, the grants, the system library, the
; town menus, the sound driver) are installed as natives on both sides. The tests lay these bytes
; over a synthetic field and place the tables and texts (the sound table, the formation sets, the
; destinations, the item names and icons, the texts) themselves.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

%macro PUSH_ALL 0
    pusha
    push ds
    push es
    push ss
%endmacro

%macro POP_ALL 0
    pop ss
    pop es
    pop ds
    popa
%endmacro

%macro SOUND 1
    mov ax, %1
    call 0xD000:0xD434                     ; play_sound_effect
%endmacro

CART_BANK 0x35
    AT 0x7E46
    jmp discard_body
    AT 0x7FBC
    jmp cursor_body
    AT 0x8002
    jmp page_body
    AT 0x8167
    jmp show_body
    AT 0x818E
    jmp continue_body
    AT 0x81A8
    jmp grant_message_body
    AT 0x827E
    jmp grant_or_discard_body
    AT 0x82A4
    jmp service_body
    AT 0x82FF
    jmp change_map_body
    AT 0x8404
    jmp sound_body
    AT 0x845A
    jmp battle_body
    AT 0x848A
    jmp relocate_body
    AT 0x84E2
    jmp board_body
    AT 0x88A8
    jmp fixed_body

    AT 0xF100
; --- The discard screen ---
discard_body:
    PUSH_ALL
    SOUND 42
    mov ax, 0x9000
    mov ds, ax
    mov si, 0x2480
    mov ax, 0x0080
    mov cx, 0x0020
    call 0x4000:0x028E                     ; copy_tiles
    push ss
    pop es
    mov di, 0xDCFE
    mov al, 0xFF
    mov cx, 80
    cld
    rep stosb
    mov si, 0xD07C
    mov di, 0xDCFE
    mov bp, 0xDD3E
    mov cx, 8
.slot:
    mov word [ss:bp], 0x1FD9
    cmp byte [ss:si + 1], 0xFF
    je .next
    mov bl, [ss:si]
    mov bh, 0
    push ds
    push si
    push di
    mov ax, 0x9000
    mov ds, ax
    mov si, bx
    shl si, 3
    add si, 0x4BE0
    mov dx, 4
.name:
    mov ax, [ds:si]
    mov [ss:di], ax
    add si, 2
    add di, 2
    dec dx
    jnz .name
    cmp bl, 0xFF
    je .no_icon
    mov al, [ds:bx + 0x6EE0]
    mov ah, 0
    add ax, 0x1E80
    mov [ss:bp], ax
.no_icon:
    pop di
    pop si
    pop ds
.next:
    add si, 2
    add di, 8
    add bp, 2
    loop .slot
    mov word [ss:0xC818], 0
    mov word [ss:0xC81A], 0
    call 0x5000:0x05A6                     ; update_field_frame
    mov ax, 2
    mov cx, 0x051C
    mov bx, 0x0D00
    call 0x4000:0x0503                     ; draw_window
    mov ax, 2
    mov cx, 0x050B
    mov bx, 0x0D11
    call 0x4000:0x0503
    push cs
    pop ds
    mov si, 0x8269
    mov ax, 2
    mov bx, 0x0E03
    call 0x4000:0x091D                     ; draw_text
    mov si, 0x8276
    mov ax, 2
    mov bx, 0x0F03
    call 0x4000:0x091D
.loop:
    call page_body
    call cursor_body
    call 0x5000:0x05A6                     ; update_field_frame
    call 0x4000:0x005C                     ; read_keypad
    test word [ss:0xC804], 0x0004
    jz .not_a
    mov si, [ss:0xC818]
    add si, [ss:0xC81A]
    shl si, 1
    add si, 0xD07C
    mov byte [ss:si], 0xFF
    mov byte [ss:si + 1], 0xFF
    SOUND 147
    jmp .done
.not_a:
    test word [ss:0xC806], 0x0010
    jz .not_up
    cmp byte [ss:0xC818], 0
    je .up_scroll
    dec byte [ss:0xC818]
    jmp .moved
.up_scroll:
    cmp word [ss:0xC81A], 0
    je .loop
    dec word [ss:0xC81A]
    mov byte [ss:0xC818], 0
    jmp .moved
.not_up:
    test word [ss:0xC806], 0x0040
    jz .loop
    mov al, [ss:0xC818]
    inc al
    cmp al, 3
    jae .down_scroll
    mov [ss:0xC818], al
    jmp .moved
.down_scroll:
    cmp byte [ss:0xC81A], 5
    jae .loop
    inc word [ss:0xC81A]
    mov byte [ss:0xC818], 2
.moved:
    SOUND 146
    jmp .loop
.done:
    POP_ALL
    ret

page_body:
    PUSH_ALL
    push ss
    pop ds
    mov bx, [ss:0xC81A]
    mov bp, bx
    shl bp, 1
    add bp, 0xDD3E
    mov si, bx
    shl si, 3
    add si, 0xDCFE
    mov bx, 0x0E13
    mov cx, 3
.row:
    push cx
    push bx
    push si
    mov al, 2
    call 0x4000:0x09B0                     ; screen_cell_pointer
    mov ax, [ss:bp]
    mov [ss:di], ax
    inc bl
    mov ax, 2
    call 0x4000:0x091D                     ; draw_text
    pop si
    pop bx
    pop cx
    add bp, 2
    add si, 8
    add bx, 0x0100
    loop .row
    POP_ALL
    ret

cursor_body:
    PUSH_ALL
    mov al, [ss:0xC818]
    and al, 0x1F
    shl al, 3
    add al, 0x72
    mov bh, al
    mov bl, 0x88
    mov dx, 0x3FFB
    call 0x4000:0x0815                     ; append_sprite_16x16
    cmp word [ss:0xC81A], 0
    je .no_up
    mov dx, 0x3FF0
    mov bx, 0x68B0
    call 0x4000:0x0828                     ; append_sprite_8x8
.no_up:
    cmp byte [ss:0xC81A], 5
    je .no_down
    mov dx, 0x3FF1
    mov bx, 0x88B0
    call 0x4000:0x0828
.no_down:
    POP_ALL
    ret

; --- Dialogues and items ---
show_body:
    mov al, [ss:0xC811]
    push ax
    xor ax, ax
    mov [ss:0xD515], ax
    mov [ss:0xC811], al
    mov al, 1
    mov [ss:0xD528], al
    mov ah, [ss:0xC826]
    mov al, [ss:0xC827]
    call 0x453F                            ; show_field_dialogue
    pop ax
    mov [ss:0xC811], al
    ret

continue_body:
    mov al, [ss:0xC811]
    push ax
    mov al, 0
    mov [ss:0xC811], al
    mov al, [ss:0xC827]
    mov ah, 0
    call 0x4568                            ; interpret_field_dialogue
    pop ax
    mov [ss:0xC811], al
    ret

; AL the pickup's flag. The full-bag text is the tests' copy at 0x35F800 (key 274's translation
; in the session, at the same offset of the text blob).
grant_message_body:
    mov [ss:0xC825], al
    call 0x7DD1                            ; read_bestiary_bit
    jz .fresh
    mov byte [ss:0xC825], 0
    ret
.fresh:
    call 0x5000:0x00AB                     ; initialize_field_dialogue_overlay
    mov al, [ss:0xC827]
    call 0x7D60                            ; test_unique_story_item
    jnz .story
    call 0x8057                            ; grant_field_inventory_item
    jc .full
    jmp .granted
.story:
    call 0x8092                            ; grant_unique_story_item
.granted:
    mov al, [ss:0xC825]
    call 0x7DEA                            ; mark_item_acquired
    call 0x5000:0x25FE                     ; initialize_map_npcs
    call 0x5000:0x05A6                     ; update_field_frame
    SOUND 23
    push ds
    mov ax, 0x9000
    mov ds, ax
    mov al, [ss:0xC827]
    mov ah, 0
    shl ax, 3
    add ax, 0x4BE0
    mov si, ax
    mov di, 0xD6FE
.name:
    mov al, [ds:si]
    mov [ss:di], al
    cmp al, 0xD9
    je .suffix
    cmp al, 0xFF
    je .suffix
    inc si
    inc di
    jmp .name
.suffix:
    push cs
    pop ds
    mov si, 0x8260
.suffix_byte:
    mov al, [ds:si]
    mov [ss:di], al
    inc si
    inc di
    cmp al, 0xFF
    jne .suffix_byte
    push ss
    pop ds
    mov si, 0xD6FE
    mov bx, 0x0E03
    mov ax, 2
    call 0x4000:0x09CE                     ; draw_text_with_key_skip
    jmp .told
.full:
    push ds
    push cs
    pop ds
    mov si, 0xF800
    mov ax, 2
    mov bx, 0x0E03
    call 0x4000:0x09CE                     ; draw_text_with_key_skip
.told:
    pop ds
    call 0x5000:0x49B1                     ; wait_field_dialogue_acknowledgement
    call 0x5000:0x013B                     ; clear_field_overlay
    mov byte [ss:0xC825], 0
    ret

grant_or_discard_body:
    mov al, [ss:0xC827]
    call 0x7D60                            ; test_unique_story_item
    jz .ordinary
    call 0x8092                            ; grant_unique_story_item
    call 0x5000:0x013B                     ; clear_field_overlay
    ret
.ordinary:
    call 0x8057                            ; grant_field_inventory_item
    jnc .granted
    call 0x5000:0x00AB                     ; initialize_field_dialogue_overlay
    call 0x7E46                            ; discard_overflow_inventory_item
    call 0x5000:0x013B                     ; clear_field_overlay
    jmp .ordinary
.granted:
    call 0x5000:0x013B
    ret

; --- Services, sounds and battles ---
service_body:
    mov al, [ss:0xC827]
    cmp al, 0xF0
    je .inn
    cmp al, 0xF1
    je .temple
    cmp al, 0xF2
    jae .recruitment
    sub al, 3
    PUSH_ALL
    call 0x4000:0x9C62                     ; run_shop_menu
    jmp .back
.inn:
    PUSH_ALL
    call 0x4000:0x8D57                     ; run_inn_menu
    jmp .back
.temple:
    PUSH_ALL
    call 0x4000:0x95C9                     ; run_revive_member_menu
    jmp .back
.recruitment:
    sub al, 0xF2
    PUSH_ALL
    call 0x4000:0x987A                     ; run_recruitment_member_menu
.back:
    POP_ALL
    in al, 0x11
    mov ah, al
    in al, 0x10
    mov [ss:0xD511], ax
    in al, 0x13
    mov ah, al
    in al, 0x12
    mov [ss:0xD513], ax
    ret

sound_body:
    mov bl, [ss:0xC827]
    mov bh, 0
    test bl, 0x80
    jz .request
    PUSH_ALL
    mov ax, bx
    and ax, 0x3F
    push ss
    pop ds
    call 0xD000:0xD434                     ; play_sound_effect
    POP_ALL
    ret
.request:
    and bx, 0x1F
    mov al, [cs:bx + 0x8445]
    test byte [ss:0xC827], 0x40
    jz .music
    mov [ss:0xC821], al
    ret
.music:
    mov [ss:0xC820], al
    ret

battle_body:
    mov bl, [ss:0xC827]
    mov bh, 0
    mov [ss:0xC818], bx
    mov al, [ss:0xD6EE]
    mov ah, 0
    or ax, ax
    jnz .override
    mov al, [cs:bx + 0x92AD]
.override:
    mov [ss:0xC81A], ax
    xor ax, ax
    mov [ss:0xC81C], ax
    mov [ss:0xC81E], ax
    call 0x5000:0x10A4                     ; enter_field_battle
    ret

; --- Map changes and vehicles ---
change_map_body:
    PUSH_ALL
    call 0x5000:0x05A6                     ; update_field_frame
    call 0x5000:0x013B                     ; clear_field_overlay
    call 0x5000:0x03BE                     ; fade_palettes_16
    mov bh, [ss:0xC826]
    mov bl, [ss:0xC827]
    not bh
    and bh, 1
    cmp bx, 0x01FF
    jne .table
    mov al, [ss:0xD0D7]
    mov [ss:0xD0DC], al
    mov al, [ss:0xD0D8]
    mov [ss:0xD0DD], al
    mov al, [ss:0xD0D9]
    mov [ss:0xD0DE], al
    jmp .load
.table:
    shl bx, 2
    mov al, [ss:0xD0DC]
    mov [ss:0xD0D7], al
    mov al, [ss:0xD0DD]
    mov [ss:0xD0D8], al
    mov al, [ss:0xD0DE]
    mov [ss:0xD0D9], al
    mov al, [cs:bx + 0x8945]
    mov [ss:0xD0DC], al
    mov al, [cs:bx + 0x8946]
    mov [ss:0xD0DD], al
    mov al, [cs:bx + 0x8947]
    mov [ss:0xD0DE], al
    mov al, [cs:bx + 0x8948]
    mov [ss:0xC810], al
.load:
    call 0x5000:0x03FE                     ; initialize_field_display
    call 0x5000:0x0387                     ; fade_field_to_target
    POP_ALL
    ret

relocate_body:
    PUSH_ALL
    mov al, [ss:0xC827]
    shr al, 6
    dec al
    mov ah, 0
    shl ax, 2
    add ax, 0xD0AF
    mov bx, ax
    mov al, [ss:0xC826]
    shr al, 4
    mov ah, 0
    add ax, 0x50
    shl ax, 2
    add ax, 0x8945
    mov si, ax
    mov al, [cs:si]
    mov [ss:bx], al
    mov al, [cs:si + 1]
    mov [ss:bx + 1], al
    mov al, [cs:si + 2]
    mov [ss:bx + 2], al
    mov al, [cs:si + 3]
    mov [ss:bx + 3], al
    xor ax, ax
    mov [ss:0xD0D6], al
    POP_ALL
    ret

; The working sprite palettes take the target ones.
%macro SPRITE_PALETTES 0
    push ds
    push es
    mov ax, ss
    mov ds, ax
    mov es, ax
    mov si, 0xC700
    mov di, 0xC500
    mov cx, 128
    rep movsw
    pop es
    pop ds
%endmacro

board_body:
    PUSH_ALL
    mov al, [ss:0xC827]
    mov ah, 0
    or al, al
    jz .leave
    cmp byte [ss:0xD0D6], 0
    jne .done
    call 0x5000:0x07FD                     ; force_player_step
    mov al, [ss:0xC827]
    shr al, 6
    mov [ss:0xD0D6], al
    dec al
    mov ah, 0
    shl ax, 2
    add ax, 0xD0AF
    mov si, ax
    xor ax, ax
    mov [ss:si], al
    mov [ss:si + 1], al
    mov [ss:si + 2], al
    mov [ss:si + 3], al
    call 0x5000:0x0295                     ; initialize_player_sprite
    mov bx, [ss:0xD5A1]
    or bx, bx
    jz .no_npc
    mov al, 0xFF
    mov [ss:bx], al
.no_npc:
    SPRITE_PALETTES
    call 0x5000:0x05A6                     ; update_field_frame
    jmp .done
.leave:
    cmp byte [ss:0xD0D6], 0
    je .done
    call 0x0729                            ; test_player_forward_cell
    jnz .done
    mov al, [ss:0xD0D6]
    dec al
    mov ah, 0
    shl ax, 2
    add ax, 0xD0AF
    mov si, ax
    mov al, [ss:0xD0DC]
    mov [ss:si], al
    mov al, [ss:0xD0DD]
    mov [ss:si + 1], al
    mov al, [ss:0xD0DE]
    mov [ss:si + 2], al
    mov byte [ss:si + 3], 0
    xor ax, ax
    mov [ss:0xD0D6], al
    call 0x5000:0x2527                     ; spawn_parked_vehicle
    call 0x5000:0x0295                     ; initialize_player_sprite
    SPRITE_PALETTES
    call 0x5000:0x05A6                     ; update_field_frame
    call 0x5000:0x07FD                     ; force_player_step
.done:
    POP_ALL
    ret

fixed_body:
    mov al, 0x80
    mov [ss:0xD0B3], al
    mov al, 0x30
    mov [ss:0xD0B4], al
    mov al, 0x0A
    mov [ss:0xD0B5], al
    xor ax, ax
    mov [ss:0xD0B6], al
    ret

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
