; Stand-ins for the battle menus' own steps (bank 0x36): the step back through the menu's back
; stack, the round's reopening and the step to the next member who chooses, written from the
; routines' descriptions for the differential tests in tests/game/routines/battle_screens. Each
; entry sits at the game's ROM address. These are stand-ins, not the game's code. What they call
; runs as a native on both sides: the menu dispatcher (0x1D60), the state log (0x1976) and the
; item list's drawing (0x2EAC). The tests lay these bytes over the command input's stand-ins,
; in rooms those leave empty.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

%define MEMBER 0xD6E1
%define STATE 0xD6E2
%define BACK_STACK 0xD6E3
%define DEPTH 0xD70B
%define RECORDS 0xD71A
%define TALLY 0xDCBB
%define ORDER 0xDB76

; Sprite %1 hidden: Y = 144, X = 0.
%macro HIDE 1
    mov byte [ss:0xC000 + 4 * (%1) + 2], 144
    mov byte [ss:0xC000 + 4 * (%1) + 3], 0
%endmacro

; Key k's text in the cartridge at 0x8000, where the tests' text table finds it too.
%define TEXT(k) (0xED00 + 4 * ((k) - 0x113))

; The round's variables cleared, in the game's order, after state 5 is set.
%macro ROUND_STATE 0
    mov byte [ss:STATE], 5
    mov byte [ss:0xDC5F], 0
    mov byte [ss:0xDC60], 0
    mov byte [ss:0xDC5E], 0
    mov byte [ss:0xD60E], 0
    mov byte [ss:0xDCC2], 0
%endmacro

CART_BANK 0x36
; backtrack_battle_menu: state 0 stays; state 1 steps the current member back to the first one
; before it who can choose (status & 0xE3 clear), member 0 taken whatever its status, four steps
; at most; then the back stack is popped into the state, the item list redrawn when the pop
; leaves state 1, and the dispatcher runs.
    AT 0x18F4
backtrack:
    cmp byte [ss:STATE], 0
    jnz .not_top
    ret
.not_top:
    mov al, [ss:STATE]
    cmp al, 1
    jnz .pop
    xor bx, bx
    mov bl, [ss:MEMBER]
    mov cx, 4
.step:
    or bl, bl
    jz .found
    dec bl
    push bx
    shl bx, 5
    test byte [ss:RECORDS + bx + 2], 0xE3
    pop bx
    jz .found
    loop .step
.found:
    mov [ss:MEMBER], bl
.pop:
    mov ah, al
    xor bx, bx
    mov bl, [ss:DEPTH]
    dec bl
    mov [ss:DEPTH], bl
    mov al, [ss:BACK_STACK + bx]
    mov [ss:STATE], al
    cmp ah, 1
    jnz .redraw
    cmp al, 1
    jz .redraw
    mov al, [ss:MEMBER]
    call 0x2EAC
.redraw:
    call 0x1D60
    ret

; reset_and_reopen_battle_menu: state 5 with the round's variables cleared, then the dispatcher.
    AT 0x198E
reopen:
    ROUND_STATE
    call 0x1D60
    ret

; setup_battle: the screen blanked, the actors built, the skill list, tiles, palettes, formation
; and enemy pictures loaded, each member's figure, the menus' variables and item cursors set, and
; the menu drawn for the round's state before the display comes on.
    AT 0x1A21
setup:
    call 0x4000:0x0009          ; wait_vblank
    mov al, 0
    out 0x00, al
    out 0x01, al
    mov al, 8
    out 0x10, al
    mov al, 0
    out 0x11, al
    out 0x12, al
    mov al, 4
    out 0x13, al
    mov al, 1
    xor bx, bx
    mov cx, 0x2020
    mov dx, 0x01FF
    call 0x4000:0x02BC          ; fill_screen_rect
    mov al, [ss:0xC818]
    mov [ss:0xD6CD], al
    mov al, [ss:0xC81A]
    mov [ss:0xD6CE], al
    ; BX stays as the screen fill left it: the skill list draws an empty first member's box at
    ; the cell its caller's BX gives.
    mov di, RECORDS
.clear_actor:
    mov byte [ss:di], 0
    inc di
    cmp di, RECORDS + 32 * 32
    jb .clear_actor
    mov di, RECORDS + 2
.empty_actor:
    mov byte [ss:di], 0xFF
    add di, 32
    cmp di, RECORDS + 32 * 32
    jb .empty_actor
    call 0x21EF                 ; init_battle_actors
    mov dl, 1
    call 0x271F                 ; draw_battle_skill_list
    push 0x9000
    pop ds
    mov si, 0x0080
    mov ax, 0x0100
    mov cx, 0x0100
    call 0x4000:0x028E          ; copy_tiles
    mov si, 0x0000
    mov di, 0xC600
    mov ax, 15
    mov cx, 1
    call 0x4000:0x0582          ; copy_palettes
    mov si, 0x0020
    mov di, 0xC600
    mov ax, 7
    mov cx, 1
    call 0x4000:0x0582
    mov al, 0
    call 0x6000:0x2E00          ; load_formation_set
    push 0x8000
    pop ds
    mov si, 0x0200
    mov ax, 0x40
    mov cx, 0x68
    call 0x4000:0x028E
    push 0x9000
    pop ds
    mov si, 0x2480
    mov ax, 0x13
    mov cx, 0x20
    call 0x4000:0x028E
    push 0x8000
    pop ds
    mov si, 0x1010
    mov ax, 0x3C0
    mov cx, 0x0A
    call 0x4000:0x028E
    call 0x6000:0x368F          ; build_formation_layer_records
    xor ax, ax                  ; AH = 0 too: pictures and palettes both
    call 0x6000:0xC877          ; draw_enemy_group_portraits
    mov word [ss:0xDCD5], 0x0380
    mov word [ss:0xDCD7], 8
    xor bx, bx
    mov si, 0xD000
.figure:
    cmp byte [ss:si], 0xFF
    je .no_figure
    mov [ss:0xDCBC], bl
    push bx
    push si
    call 0x1C98                 ; load_battle_actor_graphics
    pop si
    pop bx
.no_figure:
    add word [ss:0xDCD5], 0x10
    add word [ss:0xDCD7], 1
    add si, 31
    inc bx
    cmp bx, 4
    jb .figure
    xor bx, bx
.clear_byte:
    mov si, [cs:cleared + bx]
    mov byte [ss:si], 0
    add bx, 2
    cmp bx, cleared_end - cleared
    jb .clear_byte
    mov byte [ss:0xDC61], 1
    xor bx, bx
.member:
    mov byte [ss:0xDC66 + bx], 0
    xor di, di
.slot:
    mov al, [cs:cursor_rows + di]
    mov [ss:0xDC62 + bx], al
    mov al, [cs:cursor_offsets + di]
    mov [ss:0xDC6E + bx], al
    mov ax, bx
    push bx
    push di
    call 0x6000:0x507D          ; selected_battle_equipment: AL = id, AH = uses
    pop di
    pop bx
    cmp ah, 0
    je .next_slot
    cmp ah, 0xFF
    je .next_slot
    push ds
    push bx
    push 0x9000
    pop ds
    xor ah, ah
    mov si, ax
    shl si, 1
    mov si, [si + 0x41E0]
    mov al, [si]
    pop bx
    pop ds
    test al, 1
    jnz .next_member
.next_slot:
    inc di
    cmp di, 8
    jb .slot
.next_member:
    inc bx
    cmp bx, 4
    jb .member
    mov byte [ss:0xDD77], 0
    mov byte [ss:0xEC81], 0
    mov byte [ss:STATE], 5
    mov byte [ss:DEPTH], 0
    call 0x1D60                 ; battle_menu_dispatcher
    xor ax, ax
    call 0x30D1                 ; draw_battle_status_sprites
    mov al, 7
    out 0x00, al
    mov al, 0xF1
    out 0x01, al
    ret

; The bytes the setup clears, in its order.
cleared:
    dw 0xDCC2, 0xDBF8, 0xDC17, 0xDC16, 0xD6E1, 0xDD75, 0xDD74, 0xEC7A, 0xEC7B, 0xEC7C, 0xDC04
    dw 0xDD66, 0xDD67, 0xDD68, 0xDD69, 0xDD77, 0xEC81, 0xD70B
cleared_end:
; The item cursor's (row, offset) for slots 0-7.
cursor_rows:
    db 0, 1, 2, 2, 2, 2, 2, 2
cursor_offsets:
    db 0, 0, 0, 1, 2, 3, 4, 5

; battle_menu_dispatcher: the host told the state, the cursors and marks reset, then the lower
; screen redrawn for the state: the top menu (a frame waited), a member's item list, the enemy
; group or the party member as target, or the plain screen of a round or of the battle's end.
    AT 0x1D60
dispatcher:
    call 0x6000:0x5422          ; hide_and_redraw_battle_cursors
    mov byte [ss:0xDD75], 0
    mov byte [ss:0xDD74], 0
    HIDE 9
    HIDE 8
    HIDE 10
    call marks
    mov byte [ss:0xDC61], 1
    mov byte [ss:0xDC17], 0
    call 0x6000:0x53A8          ; hide_battle_menu_sprites
    mov al, [ss:STATE]
    cmp al, 0
    je top_menu
    cmp al, 1
    je item_list_menu
    cmp al, 2
    je enemy_target_menu
    cmp al, 4
    je ally_target_menu
    cmp al, 5
    jb .end
    cmp al, 7
    jbe round_screen
.end:
    jmp end_screen

; The three marks' tile words: sprite 9 glyph 0xF0, sprite 10 glyph 0xF1, sprite 8 glyph 0xEE.
marks:
    call 0x6000:0x530D          ; draw_battle_marker_sprite_alt
    call 0x6000:0x5340          ; draw_battle_marker_sprite_alt2
    call 0x6000:0x52DA          ; draw_battle_marker_sprite
    ret

; The message frame: the library's second window tiles, or (box) the menus' box tiles.
frame_window:
    xor ax, ax
    mov bx, 0x0A01
    mov cx, 0x041C
    call 0x4000:0x047F          ; draw_window_alt
    ret
frame_box:
    xor ax, ax
    mov bx, 0x0A01
    mov cx, 0x041C
    call 0x6000:0x57E1          ; draw_tile_box_border_alt
    ret
list_windows:
    xor ax, ax
    mov bx, 0x0A01
    mov cx, 0x040F
    call 0x4000:0x0503          ; draw_window
    xor ax, ax
    mov bx, 0x0001
    mov cx, 0x021C
    call 0x4000:0x0503
    ret
; The group list in the colour the caller set in the text colour flag, the flag cleared after.
; The colour goes straight to the flag: no register carries it, so none is left changed.
group_list:
    call 0x3714                 ; draw_party_status_row
    mov byte [ss:0xDD77], 0
    ret
; AX = the current member.
member_ax:
    xor ax, ax
    mov al, [ss:MEMBER]
    ret
; The text of key at 0x8000:SI at (1, 1) of screen 1.
text_at_top:
    push 0x8000
    pop ds
    mov al, 1
    mov bx, 0x0101
    call 0x6000:0x3860          ; draw_text_alt
    ret
; The chosen item's name when the member has one to use, else the text at 0x8000:SI.
chosen_or_text:
    push si
    call member_ax
    call 0x4D87                 ; count_actor_available_items
    pop si
    or al, al
    jz text_at_top
    mov byte [ss:0xDD77], 0
    call 0x306E                 ; selected_equipment_name_or_placeholder
    mov byte [ss:0xDD77], 0
    ret

top_menu:
    call 0x6000:0x53A8
    call 0x4000:0x075B          ; dma_sprite_table
    call 0x4000:0x0009          ; wait_vblank
    call 0x6000:0x5450          ; clear_battle_message_box
    call 0x6000:0x55A0          ; clear_battle_field_tiles
    mov al, 1
    call 0x6000:0x2E00          ; load_formation_set
    call 0x6000:0x368F          ; build_formation_layer_records
    mov ax, 0x0101
    call 0x6000:0xC877          ; draw_enemy_group_portraits
    push 0x8000
    pop ds
    mov si, 0x0200
    mov ax, 0x40
    mov cx, 104
    call 0x4000:0x028E          ; copy_tiles
    push 0x9000
    pop ds
    mov si, 0x2480
    mov ax, 0x13
    mov cx, 32
    call 0x4000:0x028E
    call frame_window
    mov ax, 255
    call 0x2987                 ; draw_battle_member_boxes
    mov byte [ss:0xDD77], 0
    mov byte [ss:0xDD77], 0
    call group_list
    push 0x9000
    pop ds
    mov si, 0x3A70
    mov ax, 0
    mov cx, 19
    call 0x4000:0x028E
    push 0x9000
    pop ds
    mov si, 0x3CD0
    mov ax, 1
    mov bx, 0x0B04
    mov cx, 0x0309
    mov dx, 0x041E
    call 0x4000:0x0369          ; draw_tilemap_offset
    mov byte [ss:0xC002], 88
    mov byte [ss:0xC003], 32
    mov byte [ss:0xC006], 88
    mov byte [ss:0xC007], 40
    mov byte [ss:0xC00A], 96
    mov byte [ss:0xC00B], 32
    mov byte [ss:0xC00E], 96
    mov byte [ss:0xC00F], 40
    push 0
    pop ds
    HIDE 4
    HIDE 5
    HIDE 6
    HIDE 7
    call 0x6000:0x53EF          ; draw_battle_cursor_tiles_alt
    HIDE 8
    HIDE 9
    HIDE 10
    call marks
    mov byte [ss:DEPTH], 0
    ret

item_list_menu:
    call 0x6000:0x5450
    call member_ax
    call 0x2987
    call 0x6000:0x5373          ; draw_battle_status_icon_tiles
    call frame_box
    call list_windows
    mov byte [ss:0xDD77], 1
    call group_list
    call member_ax
    call 0x2EAC                 ; draw_actor_item_list
    mov byte [ss:0xDD77], 0
    call 0x306E
    call member_ax
    call 0x4D87
    or al, al
    jz .none
    call 0x34F1                 ; draw_battle_command_cursor
    call 0x3579                 ; update_battle_marker_highlight
    ret
.none:
    mov si, TEXT(0x115)
    jmp text_at_top

enemy_target_menu:
    call 0x6000:0x5373
    call 0x6000:0x5450
    call member_ax
    call 0x2987
    call frame_window
    call list_windows
    mov byte [ss:0xDD77], 0
    call group_list
    call member_ax
    call 0x2EAC
    mov si, TEXT(0x116)
    call chosen_or_text
    ; the first group with enemies left, as far as the group count tells
    xor cl, cl
    mov al, [ss:0xD6D4]
    cmp al, 3
    je .three
    cmp al, 2
    jne .chosen
    cmp byte [ss:0xD6D6], 0
    jne .chosen
    mov cl, 1
    jmp .chosen
.three:
    cmp byte [ss:0xD6D6], 0
    jne .chosen
    mov cl, 1
    cmp byte [ss:0xD6D8], 0
    jne .chosen
    mov cl, 2
.chosen:
    xor bx, bx
    mov bl, [ss:MEMBER]
    mov [ss:0xDC66 + bx], cl
    call 0x6000:0x52DA
    call 0x6000:0x53EF
    call 0x32EC                 ; position_enemy_target_cursor
    ret

ally_target_menu:
    push 0
    pop ds
    xor bx, bx
    mov bl, [ss:MEMBER]
    mov byte [ss:0xDC66 + bx], 0
    call 0x3434                 ; place_equipment_column_cursor
    call 0x6000:0x5373
    call 0x6000:0x5450
    call member_ax
    call 0x2987
    call frame_box
    call list_windows
    mov byte [ss:0xDD77], 1
    call group_list
    call member_ax
    call 0x2EAC
    mov si, TEXT(0x114)
    jmp chosen_or_text

round_screen:
    mov al, 1
    call 0x6000:0x2E00
    call 0x6000:0x5450
    call 0x6000:0x55A0
    call 0x6000:0x368F
    mov ax, 0x0101
    call 0x6000:0xC877
    push 0
    pop ds
    mov ax, 255
    call 0x2987
    mov byte [ss:0xDC17], 0
    jmp plain_end

end_screen:
    mov al, 1
    call 0x6000:0x2E00
    call 0x6000:0x5450
    call 0x6000:0x55A0
    mov byte [ss:0xDC17], 0
plain_end:
    call frame_window
%assign i 0
%rep 11
    HIDE i
%assign i i+1
%endrep
    xor ax, ax
    call 0x30D1                 ; draw_battle_status_sprites
    ret

; select_next_battle_member, every register kept (PUSHA, then DS, ES and SS): the next member whose status has no bit
; outside 0x1C chooses in state 1 (the state before it logged); past member 3 the round starts.
next_member:
    pusha
    push ds
    push es
    push ss
    xor bx, bx
    mov bl, [ss:MEMBER]
.next:
    cmp bl, 3
    jae .round
    inc bl
    push bx
    shl bx, 5
    test byte [ss:RECORDS + bx + 2], 0xE3
    pop bx
    jnz .next
    mov [ss:MEMBER], bl
    call 0x1976
    mov byte [ss:STATE], 1
    call 0x1D60
    jmp .done
.round:
    ROUND_STATE
    call 0x1D60
.done:
    pop ss
    pop es
    pop ds
    popa
    ret

; select_next_battle_member: its body lies with the dispatcher's, clear of the item count's
; entry at 0x4D87.
    AT 0x4D3E
    jmp next_member

; battle_opening: once a battle, the surprise by the holders of items 0xF9, 0xFA and 0xFB and a
; roll, its message and confirm wait, then the top menu unless the party was surprised.
    AT 0x6507
opening:
    mov byte [ss:0xEC7D], 0
    mov al, [ss:0xDC04]
    or al, al
    jz .first
    ret
.first:
    mov byte [ss:0xDC04], 1
    mov byte [ss:TALLY], 0
    mov dl, 0xF9
    call 0x668A                 ; count_enemy_with_equipped_item
    call 0x66AC                 ; uncount_party_with_equipped_item
    mov al, [ss:TALLY]
    cmp al, 1
    je .enemy_side
    cmp al, 0xFF
    je .party_side
    jmp .normal
.enemy_side:
    mov byte [ss:TALLY], 0
    mov dl, 0xFA
    call 0x66AC
    cmp byte [ss:TALLY], 0xFF
    je .normal
    mov dl, 0xFB
    call 0x66AC
    cmp byte [ss:TALLY], 0xFF
    je .normal
    call roll
    jae .normal
    mov byte [ss:0xEC7D], 1
    mov byte [ss:0xD60E], 0
    call 0xC333                 ; show_enemy_surprise_message
    mov byte [ss:ORDER], 0xFF
    mov byte [ss:ORDER + 3], 0
    mov byte [ss:ORDER + 4], 0xFF
    mov byte [ss:ORDER + 7], 1
    mov byte [ss:ORDER + 8], 0xFF
    mov byte [ss:ORDER + 11], 2
    mov byte [ss:ORDER + 12], 0xFF
    mov byte [ss:ORDER + 15], 3
    mov byte [ss:0xDD66], 0xFF
    mov byte [ss:0xDD67], 0xFF
    mov byte [ss:0xDD68], 0xFF
    mov byte [ss:0xDD69], 0xFF
    mov cx, 4
    mov bx, 3
    call 0x4000:0x0000          ; wait_frames
    call confirm_wait
    ret
.party_side:
    mov byte [ss:TALLY], 0
    mov dl, 0xFA
    call 0x668A
    cmp byte [ss:TALLY], 1
    je .normal
    mov dl, 0xFB
    call 0x668A
    cmp byte [ss:TALLY], 1
    je .normal
    call roll
    jae .normal
    mov byte [ss:0xEC7D], 2
    mov byte [ss:0xD60E], 0
    call 0xC2EB                 ; show_party_surprise_message
    call confirm_wait
.normal:
    mov byte [ss:STATE], 0
    call 0x1D60                 ; battle_menu_dispatcher
    ret

; CF set when random_range(0, 100) is below 10.
roll:
    mov al, 0
    mov ah, 100
    call 0x4000:0x01D7          ; random_range
    cmp al, 10
    ret

; Up to 32 frames until A is newly pressed: AX = 4 then, else 0. CX holds the pass, 0-31.
confirm_wait:
    xor cx, cx
.pass:
    call 0x4000:0x0009          ; wait_vblank
    call 0x4000:0x005C          ; read_keypad
    mov ax, [ss:0xC804]
    test ax, 0x04
    jnz .pressed
    cmp cx, 31
    jae .none
    inc cx
    jmp .pass
.none:
    xor ax, ax
    ret
.pressed:
    mov ax, 4
    ret

CART_BANK 0x3F
    AT 0x0000
start:
    jmp start
CART_END start
