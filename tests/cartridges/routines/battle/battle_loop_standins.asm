; Stand-ins for the battle engine's input step (0x360186) and its order-entry executor (0x360615)
; of bank 0x36, written from the routines' descriptions, for the differential tests in
; tests/game/routines/battle. Each entry sits at the game's ROM address and jumps to a body placed
; from 0x36E400 on, a room the battle world's cartridges leave empty. These are stand-ins, not the
; game's code. What they call (the command menus, the round, the target resolution, the action
; dispatch, the sleep and paralysis checks, the messages, the palettes, the library's keypad,
; frame and random routines, the sound driver) is served on both sides by the registered natives
; and the battle world's stand-ins; Events 10 and 25 and the use-count veto are the host's.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

%define ACTORS 0xD71A
%define ENTRIES 0xDB76
%define END_FLAGS 0xDCC2
%define MENU_STATE 0xD6E2

; SI = the record of the actor whose index is in AL (AX changed).
%macro RECORD_SI 0
    xor ah, ah
    shl ax, 5
    add ax, ACTORS
    mov si, ax
%endmacro

; The five per-entry bytes, always cleared together in this order.
%macro CLEAR_ENTRY_BYTES 0
    mov byte [ss:0xDBF3], 0
    mov byte [ss:0xDBF6], 0
    mov byte [ss:0xDBF7], 0
    mov byte [ss:0xDBF2], 0
    mov byte [ss:0xDBF9], 0
%endmacro

; An end message in line: its steps with every register kept around them (the registered forms
; leave the registers as their popup does).
%macro END_MESSAGE 1
    pusha
    push ds
    push es
    call %1
    pop es
    pop ds
    popa
%endmacro

CART_BANK 0x36
    AT 0x0186
    jmp input_step_body
    AT 0x0615
    jmp order_entry_body

    AT 0xE400
; --- battle_input_step: one step of the battle loop ---
input_step_body:
    call 0x4000:0x005C              ; read_keypad: one frame passes
    cmp byte [ss:MENU_STATE], 0     ; the keys stay in AX for the menus
    je .commands
    cmp byte [ss:MENU_STATE], 1
    je .target
    cmp byte [ss:MENU_STATE], 2
    je .strategy
    cmp byte [ss:MENU_STATE], 4
    je .ally
    cmp byte [ss:MENU_STATE], 6
    je .escape
    cmp byte [ss:MENU_STATE], 7
    je .escaped
    jmp .round
.commands:
    mov word [ss:0xDD66], 0
    mov word [ss:0xDD68], 0
    mov byte [ss:0xD6E1], 0
    ; The first member with no status bit outside 0x1C; the search ends at member 3 unchecked.
    push ax                         ; the keys stay in AX for the menu
    push si
.find:
    mov al, [ss:0xD6E1]
    cmp al, 3
    je .found
    RECORD_SI
    test byte [ss:si + 2], 0xE3
    jz .found
    inc byte [ss:0xD6E1]
    jmp .find
.found:
    pop si
    pop ax
    call 0x11FF                     ; battle_command_menu_input
    cmp byte [ss:0xC884], 1
    jne .stay
    cmp byte [ss:0xDD2F], 0
    je .stay
    mov byte [ss:MENU_STATE], 5
    call 0x1D60                     ; battle_menu_dispatcher
    mov ax, 2
    jmp .victory
.stay:
    ret
.target:
    call 0x147B                     ; battle_target_menu_input
    ret
.strategy:
    call 0x32C5                     ; blink_battle_command_cursor
    call 0x16CD                     ; battle_strategy_menu_input
    ret
.ally:
    call 0x32C5
    call 0x1833                     ; handle_ally_target_keys
    ret
.escape:
    test byte [ss:0xD70E], 0x01
    jnz .cannot_escape
    mov ax, 0x6400                  ; 0..100
    call 0x4000:0x01D7              ; random_range
    cmp al, 49
    ja .cannot_escape
    mov byte [ss:0xDCBC], 1
    jmp .escaped
.cannot_escape:
    mov byte [ss:0xD60E], 0
    END_MESSAGE 0xAB9C              ; the cannot-escape message
    xor bx, bx
.lost_turn:
    mov si, bx
    shl si, 2
    mov byte [ss:ENTRIES + si], 0xFF
    mov [ss:ENTRIES + 3 + si], bl
    mov byte [ss:0xDD66 + bx], 0xFF
    inc bx
    cmp bx, 4
    jb .lost_turn
    jmp .round
.escaped:
    mov byte [ss:0xD60E], 0
    END_MESSAGE 0xAB1B              ; the escaped message
    or byte [ss:0xD70E], 0x04
    jmp .write_back
.round:
    call 0x04DA                     ; run_battle_round
    cmp byte [ss:END_FLAGS], 0
    je .stay
    test byte [ss:END_FLAGS], 0x02
    jnz .victory
    test byte [ss:END_FLAGS], 0x04
    jnz .wiped_out
    mov byte [ss:0xD6E1], 0
    mov byte [ss:0xD70B], 0
    mov byte [ss:MENU_STATE], 0
    call 0x1D60
    ret
.victory:
    mov cx, 12
.poll:
    push cx
    call 0x4000:0x0009              ; wait_vblank
    call 0x4000:0x005C
    pop cx
    test word [ss:0xC806], 0x0004
    jnz .polled
    loop .poll
.polled:
    mov byte [ss:0xC820], 149
    mov byte [ss:0xDCBC], 0
    mov byte [ss:0xD60E], 0
    END_MESSAGE 0xAADC              ; the victory message
.write_back:
    xor bx, bx
.member:
    mov al, bl
    RECORD_SI
    mov di, bx                      ; 31 m = 32 m - m
    shl di, 5
    sub di, bx
    add di, 0xD000
    mov al, [ss:si + 2]
    cmp al, 0xFF
    je .status
    and al, 0x0F
.status:
    mov [ss:di], al
    mov ax, [ss:si + 3]
    mov [ss:di + 6], ax
    push bx
    xor cx, cx
.stat:
    mov al, [ss:0xEC87 + bx]
    push bx
    mov bx, cx
    mov [ss:di + 11 + bx], al
    pop bx
    add bx, 4
    inc cx
    cmp cx, 4
    jb .stat
    pop bx
    xor cx, cx
.slot:
    push bx
    mov bx, cx
    mov al, [ss:si + 14 + bx]
    mov [ss:di + 15 + bx], al
    pop bx
    inc cx
    cmp cx, 16
    jb .slot
    inc bx
    cmp bx, 4
    jb .member
    test byte [ss:0xD70E], 0x04
    jz .await_a
    call 0x3F20                     ; sort_party_after_battle
    ret
.await_a:
    call 0x4000:0x005C
    test word [ss:0xC806], 0x0004
    jz .await_a
    mov al, 147
    call 0xD000:0xD434              ; play_sound_effect
    ; The meat: the first group in order whose monster drops it.
    xor dx, dx                      ; DL: the group, BX: twice it
    xor bx, bx
.group:
    cmp dl, [ss:0xD6D4]
    jae .growth
    mov al, [ss:0xD6D5 + bx]
    xor ah, ah
    shl ax, 1
    mov si, ax
    push ds
    mov ax, 0x6000
    mov ds, ax
    mov si, [si + 0xD1FB]
    mov cl, [si]
    pop ds
    and cl, 0x07
    jz .next_group
    cmp byte [ss:0xC883], 1
    je .drops
    push bx
    push cx
    push dx
    mov ax, 0x4600                  ; 0..70
    call 0x4000:0x01D7
    pop dx
    pop cx
    pop bx
    mov ch, al                      ; the chance: 10 x meat = 8 x meat + 2 x meat
    mov al, cl
    shl al, 2
    add al, cl
    shl al, 1
    cmp ch, al
    jb .drops
.next_group:
    add bx, 2
    inc dl
    jmp .group
.drops:
    mov al, [ss:0xD6D5 + bx]
    mov byte [ss:0xD60E], 0
    mov [ss:0xD719], al
    call 0x4610                     ; run_transformation_menu
.growth:
    mov byte [ss:MENU_STATE], 8
    call 0x1D60
    mov byte [ss:0xD60E], 0
    mov byte [ss:0xDC13], 0
    call 0x3B61                     ; grow_mutants_after_battle
    cmp byte [ss:0xDC13], 0
    je .paid
.growth_key:
    call 0x4000:0x0009
    call 0x4000:0x005C
    test word [ss:0xC806], 0x0004
    jz .growth_key
.paid:
    mov al, 147
    call 0xD000:0xD434
    call 0x3963                     ; award_battle_gold
    call 0x3F20
    ret
.wiped_out:
    mov byte [ss:0xC820], 150
    mov byte [ss:0xD60E], 0
    call 0xAA95                     ; the wiped-out message
.wipe_key:
    call 0x6000:0x0142              ; flush_battle_frame
    call 0x4000:0x005C
    test word [ss:0xC804], 0x0004
    jz .wipe_key
    mov al, 147
    call 0xD000:0xD434
    call 0x19B6                     ; fade_all_palettes_to_black
    jmp 0x4000:0x0EE0               ; the game's main

; --- execute_order_entry: carries out the order entry at DI; every register kept ---
order_entry_body:
    push ax
    push cx
    push dx
    push bx
    push bp
    push si
    push di
    push es
    push ds
    push ss
    mov [ss:0xDC01], di
    mov al, [ss:di + 3]
    mov [ss:0xDBFE], al
    ; An acting enemy's group flashes, unless the party struck first.
    cmp al, 4
    jb .status
    RECORD_SI
    test byte [ss:si + 2], 0x03
    jnz .status
    cmp byte [ss:0xEC7D], 2
    je .status
    pusha
    push ds
    push es
    mov al, [ss:si + 31]
    call 0x6000:0x40E6              ; party_slot_for_name_id
    mov [ss:0xD70D], al
    call 0x6000:0xCF27              ; copy_formation_palette
    call 0x4000:0x078A              ; dma_palettes
    mov cx, 5
    call 0x4000:0x0000              ; wait_frames
    call 0x6000:0xD079              ; copy_formation_palette_next
    call 0x4000:0x078A
    mov cx, 5
    call 0x4000:0x0000
    call 0x6000:0xCF27
    call 0x4000:0x078A
    mov cx, 5
    call 0x4000:0x0000
    call 0x6000:0xD079
    call 0x4000:0x078A
    pop es
    pop ds
    popa
.status:
    mov al, [ss:0xDBFE]
    RECORD_SI
    add si, 2                       ; SI = the actor's status byte
    mov al, [ss:si]
    test al, 0x03
    jnz .done
    test al, 0x80
    jnz .asleep
    test al, 0x40
    jnz .paralysed
    test al, 0x20
    jz .acts
    mov ax, 0x6400
    call 0x4000:0x01D7
    cmp al, 10
    jae .confused
    call recover_from_confusion
    jmp .done
.confused:
    call 0xA9F1                     ; show_actor_confused_message
    jmp .acts
.asleep:
    call 0x6A40                     ; the sleep check: pseudo-item 253, keep mask 0x7F
    CLEAR_ENTRY_BYTES
    jmp .done
.paralysed:
    call 0x69E6                     ; the paralysis check: pseudo-item 254, keep mask 0xBF
    CLEAR_ENTRY_BYTES
    jmp .done
.acts:
    mov al, [ss:0xDBFE]
    cmp al, 4
    jae .enemy
    mov al, [ss:di]
    cmp al, 0xFF
    je .nothing_to_do
    cmp al, 253
    jae .one_group
    call 0x0B2E                     ; resolve_action_target
    jc .nothing_to_do
    mov al, [ss:di]
    cmp al, 0xFF
    je .nothing_to_do
    ; Slot s of the member: its item acts, its count is spent now.
    xor ah, ah
    shl ax, 1
    mov bx, ax
    mov al, [ss:0xDBFE]
    RECORD_SI
    add si, bx
    mov al, [ss:si + 14]
    mov [ss:0xDBFC], al
    mov ah, [ss:si + 15]
    mov bx, 2
    cmp ah, 254
    je .kind
    dec ah
    jnz .spent
    cmp al, 0x80
    jae .spent
    mov ah, 0xFF                    ; a used-up slot
.spent:
    mov [ss:si + 15], ah
    jmp .kind
.nothing_to_do:
    call 0x69B1                     ; announce_battle_action_once
    CLEAR_ENTRY_BYTES
    jmp .done
.enemy:
    mov al, [ss:di]
    mov [ss:0xDBFC], al
    mov al, [ss:di + 1]
    mov [ss:0xDBFF], al
    mov al, [ss:di + 3]
    mov [ss:0xDBFE], al
.kind:
    mov al, [ss:di + 2]
    test al, 0x06
    jnz .whole_party
    test al, 0x20
    jnz .one_group
    test al, 0x40
    jz .single
    jmp .all_enemies

.single:
    mov byte [ss:0xEC83], 0
    mov byte [ss:0xDBF7], 0
    mov byte [ss:0xDBF6], 1
    mov al, [ss:0xDBFF]
    RECORD_SI
    test byte [ss:si + 2], 0x03
    jz .strike_one
    call 0x69B1
    CLEAR_ENTRY_BYTES
    jmp .done
.strike_one:
    call 0x0C1C                     ; execute_battle_action
    CLEAR_ENTRY_BYTES
    call 0x0ABC                     ; mark_battle_end_flags
    jmp .done

.whole_party:
    CLEAR_ENTRY_BYTES
    mov byte [ss:0xDBF6], 1
    mov byte [ss:0xEC83], 0
    xor cx, cx
.member:
    call actor_out
    jnz .end_check_and_done
    mov al, cl
    RECORD_SI
    test byte [ss:si + 2], 0x03
    jnz .next_member
    mov [ss:0xDBFF], cl
    mov [ss:di + 1], cl
    call 0x0C1C
    inc byte [ss:0xDBF7]
    push cx
    call 0x0ABC
    pop cx
    cmp byte [ss:END_FLAGS], 0
    jne .done
.next_member:
    inc cx
    cmp cx, 4
    jb .member
    mov byte [ss:0xDBF7], 0
    jmp .done
.end_check_and_done:
    call 0x0ABC
    jmp .done

.one_group:
    CLEAR_ENTRY_BYTES
    mov byte [ss:0xEC83], 1
    mov byte [ss:0xDBF6], 0
    mov byte [ss:0xDBF4], 0
    mov cx, 4
.group_enemy:
    call actor_out
    jnz .end_check_and_done
    mov al, cl
    RECORD_SI
    test byte [ss:si + 2], 0x03
    jnz .next_group_enemy
    mov bl, [ss:0xDC00]
    xor bh, bh
    shl bx, 1
    mov al, [ss:0xD6D5 + bx]
    cmp [ss:si + 31], al
    jne .next_group_enemy
    mov [ss:0xDBFF], cl
    call 0x0C1C
    inc byte [ss:0xDBF7]
    inc byte [ss:0xDBF4]
    push cx
    call 0x0ABC
    pop cx
    cmp byte [ss:END_FLAGS], 0
    jne .group_summary
.next_group_enemy:
    inc cx
    cmp cx, 31
    jb .group_enemy
.group_summary:
    mov al, [ss:0xDBF3]
    test al, al
    jz .group_cleared
    mov bl, [ss:0xDC00]
    xor bh, bh
    shl bx, 1
    cmp byte [ss:0xD6D6 + bx], 0
    je .group_down
    xor ah, ah
    mov [ss:0xDC0B], ax
    call 0xA0E9                     ; show_damage_message
    jmp .group_cleared
.group_down:
    ; The singular when the byte at RAM 0xD6D1 + 2 x group is 1 (for group 0, one enemy).
    cmp byte [ss:0xD6D1 + bx], 1
    jne .group_defeated
    call 0xA870                     ; the knocked-out message
    jmp .group_cleared
.group_defeated:
    call 0xC3A9                     ; the group-defeated message
.group_cleared:
    CLEAR_ENTRY_BYTES
    jmp .done

.all_enemies:
    mov byte [ss:0xEC83], 2
    CLEAR_ENTRY_BYTES
    mov byte [ss:0xDBF4], 0
    mov al, 4
    RECORD_SI
    test byte [ss:si + 2], 0x03
    jnz .first_down
    mov al, [ss:si + 31]
    mov [ss:0xDBF5], al
    mov byte [ss:0xDC00], 0
.first_down:
    mov cx, 4
.every_enemy:
    call actor_out
    jnz .end_check_and_done
    mov al, cl
    RECORD_SI
    xor dx, dx                      ; DL: a new group begins here
    mov al, [ss:si + 31]
    cmp al, [ss:0xDBF5]
    je .same_group
    mov dl, 1
    mov byte [ss:0xDBF4], 0
    mov [ss:0xDBF5], al
    cmp byte [ss:0xDBF9], 0
    jne .same_group
    call all_enemies_summary
.same_group:
    test byte [ss:si + 2], 0x03
    jz .strike_enemy
    test dl, dl
    jz .next_enemy
    cmp byte [ss:0xDBF9], 0
    je .next_enemy
.strike_enemy:
    mov al, [ss:si + 31]
    call 0x6000:0x40E6
    mov [ss:0xDC00], al
    mov [ss:0xDBFF], cl
    call 0x0C1C
    inc byte [ss:0xDBF7]
    inc byte [ss:0xDBF4]
.next_enemy:
    inc cx
    cmp cx, 31
    jb .every_enemy
    cmp byte [ss:0xDBF9], 0
    je .last_summary
    call 0xA15F                     ; the enemies-eliminated message
    jmp .end_steps
.last_summary:
    call all_enemies_summary
    jc .end_steps                   ; the knocked-out message ends it
    mov al, [ss:0xD6D6]
    add al, [ss:0xD6D8]
    add al, [ss:0xD6DA]
    jnz .end_steps
    ; The cartridge reads RAM 0xD6D1 + BX here with BX as the use counting left it (2).
    cmp byte [ss:0xD6D3], 1
    je .end_steps
    call 0xC3EB                     ; show_enemy_defeat_count_message
.end_steps:
    call 0x0ABC
    CLEAR_ENTRY_BYTES

.done:
    pop ss
    pop ds
    pop es
    pop di
    pop si
    pop bp
    pop bx
    pop dx
    pop cx
    pop ax
    ret

; ZF clear when the acting actor is down (status bit 0x01 or 0x02); AX, SI kept.
actor_out:
    push ax
    push si
    mov al, [ss:0xDBFE]
    RECORD_SI
    test byte [ss:si + 2], 0x03
    pop si
    pop ax
    ret

; The summary of the group just passed: its knock-outs aloud. CF set when it was the singular
; knocked-out message. Every register kept.
all_enemies_summary:
    pusha
    mov al, [ss:0xDBF3]
    mov byte [ss:0xDBF3], 0
    test al, al
    jz .quiet
    cmp byte [ss:0xD6D1], 1
    jne .count
    call 0xA870
    popa
    stc
    ret
.count:
    cmp byte [ss:0xDBFC], 238
    je .quiet
    xor ah, ah
    mov [ss:0xDC0B], ax
    call 0xA0E9
.quiet:
    popa
    clc
    ret

; recover_from_confusion: SI = the actor's status byte. The command cursor goes back to the
; first usable slot of a party member; BX is left holding the actor.
recover_from_confusion:
    call 0xAA33                     ; show_actor_recovered_message
    and byte [ss:si], 0xDF
    pusha
    mov dl, 0x0F
    call 0x271F                     ; draw_battle_skill_list
    popa
    call 0x2A39                     ; draw_battle_member_panels
    pusha
    mov bl, [ss:0xDBFE]
    xor bh, bh
    ; An enemy has no command selection.
    cmp bl, 4
    jae .kept
    xor di, di
.try:
    mov al, [cs:selections + di]
    mov [ss:0xDC62 + bx], al
    mov al, [cs:selections + 1 + di]
    mov [ss:0xDC6E + bx], al
    mov al, bl
    push bx
    push di
    call 0x6000:0x507D              ; selected_battle_equipment: AL item, AH uses
    pop di
    pop bx
    cmp ah, 0
    je .next
    cmp ah, 0xFF
    je .next
    push ds
    push bx
    mov bl, al
    xor bh, bh
    shl bx, 1
    mov ax, 0x9000
    mov ds, ax
    mov bx, [bx + 0x41E0]
    mov al, [bx]                    ; the item's flags
    pop bx
    pop ds
    test al, 0x01
    jnz .kept
.next:
    add di, 2
    cmp di, 16
    jb .try
.kept:
    popa
    mov bl, [ss:0xDBFE]
    xor bh, bh
    ret

selections:
    db 0, 0, 1, 0, 2, 0, 2, 1, 2, 2, 2, 3, 2, 4, 2, 5

CART_BEGIN 0x400000
start:
    hlt
    jmp start
CART_END start
