; Stand-ins for the options screen's routines of bank 0x34 (the option sub-menus with their
; handler and position tables, the option setters, the two resets of the options, the two option
; cursors, the screen with its value column, the five side panels, their texts, the name of a
; category with the names' table and the list of categories), written from the routines'
; descriptions, for the differential
; tests in tests/game/routines/options_screen. The setters sit at the game's ROM addresses, each
; exactly as long as the room before the next routine; longer routines jump to a body placed from
; 0x34D000 on. These are stand-ins, not the game's code.
;
; Routines they call that are translated already (wait_vblank, read_keypad, the DMA of sprites
; and palettes, draw_window 0x340503, set_sprite_16x16 0x340839, draw_text 0x34091D,
; draw_field_menu_label 0x347261, draw_bcd_left 0x347E68, decimal_to_bcd_clamped 0x347EBE,
; trigger_sound_effect 0x348518) have no code here, nor does a
; stand-in run where a test installs its routine's native as a callee: the tests install their
; natives on both sides, the key assignment of the Y keys (0x347079) among them.
; Beside the code: a VBlank handler that counts frames (0x340F00).
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

DIALOGUE_SPEED equ 0xD0E6
FIELD_OPTIONS  equ 0xD0E7
PARTY_ORDER    equ 0xD0E8
TRIGGER_SOUND  equ 0x8518
KEYS           equ 0xC806
WAIT_VBLANK    equ 0x0009
READ_KEYPAD    equ 0x005C
DMA_SPRITES    equ 0x075B
DMA_PALETTES   equ 0x078A
MENU_LABEL     equ 0x7261
PRIMARY        equ 0x7223
SECONDARY      equ 0x7242
VBLANK_COUNTER equ 0xC80C
VBLANK_FLAG    equ 0xC80E
DRAW_WINDOW    equ 0x0503
SET_SPRITE     equ 0x0839
DRAW_TEXT      equ 0x091D
MEMBER_NAME    equ 0x769F
DRAW_BCD_LEFT  equ 0x7E68
DECIMAL_TO_BCD equ 0x7EBE
CATEGORY_TEN   equ 0x1E60       ; where entry 10 of the names' table points (see 0x3476C7)

; The text of panel key %1 (125-138), drawn on map 0 at row %2, column %3 from its copy in this
; bank; DS kept.
%macro PANEL_TEXT 3
    push ds
    push cs
    pop ds
    mov si, 0x0200 + 2 * ((%1) - 125)
    mov ax, 0
    mov bx, (%2) << 8 | (%3)
    call 0x4000:DRAW_TEXT
    pop ds
%endmacro

; The text of screen key %1 (109-124) the same way, from its copy at 0x0240 on.
%macro SCREEN_TEXT 3
    push ds
    push cs
    pop ds
    mov si, 0x0240 + 2 * ((%1) - 109)
    mov ax, 0
    mov bx, (%2) << 8 | (%3)
    call 0x4000:DRAW_TEXT
    pop ds
%endmacro

; The 16 x 16 sprite from entry %1 moved off the picture.
%macro HIDE_SPRITE 1
    mov ax, %1
    mov bx, 0x00E0
    mov dx, 0x3FFB
    call 0x4000:SET_SPRITE
%endmacro

; A window on map 0 at row:column %1, height:width %2.
%macro WINDOW 2
    mov ax, 0
    mov bx, %1
    mov cx, %2
    call 0x4000:DRAW_WINDOW
%endmacro

; A side panel's start: every register saved, DS = 0, the second cursor's 16 x 16 sprite (entries
; 8-11) moved off the picture when %1 is 1, then the panel's window, 17 x 14 at row 2, column 12.
%macro PANEL_BEGIN 1
    pusha
    push ds
    push es
    push word 0
    pop ds
%if %1
    HIDE_SPRITE 8
%endif
    WINDOW 0x020C, 0x0E11
%endmacro

; Every register back; FLAGS stay those of the last drawing.
%macro PANEL_END 0
    pop es
    pop ds
    popa
    ret
%endmacro

; A two-value menu: cursor byte, cursor routine, option bit, positions, handlers, panel routine,
; entry sound (1 or 0).
%macro TWO_VALUE_MENU 7
%if %7
    mov al, 147
    call TRIGGER_SOUND
%endif
    mov byte [ss:%1], 0
    test byte [ss:FIELD_OPTIONS], %3
    jz %%show
    mov byte [ss:%1], 1
%%show:
    mov di, %4
    call %2
    call MENU_LABEL
    call %6
    call 0x4000:DMA_SPRITES
    call 0x4000:WAIT_VBLANK
    call 0x4000:DMA_PALETTES
%%keys:
    call 0x4000:READ_KEYPAD
    mov ax, [ds:KEYS]
    mov dx, 1
    mov si, %1
    test ax, 0x08
    jz %%not_b
    mov al, 148
    call TRIGGER_SOUND
    ret
%%not_b:
    test ax, 0x04
    jz %%not_a
    mov al, 147
    call TRIGGER_SOUND
    push bx
    mov bl, [ss:%1]
    xor bh, bh
    add bx, bx
    mov ax, [cs:bx + %5]
    pop bx
    call ax
    jnc %%show
    ret
%%not_a:
    test ax, 0xA0
    jz %%present
    test ax, 0x80
    jz %%right
    call move_up
    jmp %%moved
%%right:
    call move_down
%%moved:
    mov al, 146
    call TRIGGER_SOUND
%%present:
    mov di, %4
    call %2
    call 0x4000:DMA_SPRITES
    call 0x4000:DMA_PALETTES
    call 0x4000:WAIT_VBLANK
    jmp %%keys
%endmacro

CART_BANK 0x34
    AT 0x0200
panel_texts:                    ; keys 125-138 at the offsets the tests load them: 0xA0 + k
%assign k 0
%rep 14
    db 0xA0 + k, 0xFF
%assign k k + 1
%endrep
    AT 0x0240
screen_texts:                   ; keys 109-124 at the offsets the tests load them: 0xC0 + k
%assign k 0
%rep 16
    db 0xC0 + k, 0xFF
%assign k k + 1
%endrep
    AT 0x0300
category_names:                 ; categories 0-9 at the offsets the tests load them: 0x80 + k
%assign k 0
%rep 10
    db 0x80 + k, 0xFF
%assign k k + 1
%endrep
    AT 0x0F00
irq_vblank:                     ; 0x340F00: the VBlank handler's counting; acknowledges
    push ax
    inc word [ss:VBLANK_COUNTER]
    inc byte [ss:VBLANK_FLAG]
    mov al, 0x40
    out 0xB6, al
    pop ax
    iret
    AT CATEGORY_TEN
    db 0xCA, 0xFF               ; what the names' table's entry 10 shows
    AT 0x6C1A
    jmp dash_menu_body          ; 0x346C1A
    AT 0x6C9D
    dw 0x6CC7, 0x6CCF           ; off, then the button mode menu
    AT 0x6CC3
    dw 0x3050, 0x3090
    AT 0x6CC7
disable_dash:                   ; 0x346CC7
    and byte [ss:FIELD_OPTIONS], 0xFE
    stc
    ret
    AT 0x6CCF
    jmp dash_mode_menu_body     ; 0x346CCF
    AT 0x6D4F
    dw 0x6D79, 0x6D8D
    AT 0x6D75
    dw 0x4058, 0x4098
    AT 0x6D79
dash_while_button_held:         ; 0x346D79
    and byte [ss:FIELD_OPTIONS], 0xFE
    or byte [ss:FIELD_OPTIONS], 0x01
    and byte [ss:FIELD_OPTIONS], 0xFB
    stc
    ret
    AT 0x6D8D
dash_while_button_released:     ; 0x346D8D
    and byte [ss:FIELD_OPTIONS], 0xFE
    or byte [ss:FIELD_OPTIONS], 0x01
    and byte [ss:FIELD_OPTIONS], 0xFB
    or byte [ss:FIELD_OPTIONS], 0x04
    stc
    ret
    AT 0x6DA7
    jmp auto_target_menu_body   ; 0x346DA7
    AT 0x6E2C
    dw 0x6E56, 0x6E5E
    AT 0x6E52
    dw 0x3060, 0x30A0
    AT 0x6E56
disable_auto_target:            ; 0x346E56
    and byte [ss:FIELD_OPTIONS], 0xFD
    stc
    ret
    AT 0x6E5E
enable_auto_target:             ; 0x346E5E
    and byte [ss:FIELD_OPTIONS], 0xFD
    or byte [ss:FIELD_OPTIONS], 0x02
    stc
    ret
    AT 0x6E6C
    jmp preview_menu_body       ; 0x346E6C
    AT 0x6EF2
    dw 0x6F1C, 0x6F24
    AT 0x6F18
    dw 0x3068, 0x30A8
    AT 0x6F1C
disable_monster_preview:        ; 0x346F1C
    and byte [ss:FIELD_OPTIONS], 0xF7
    stc
    ret
    AT 0x6F24
enable_monster_preview:         ; 0x346F24
    and byte [ss:FIELD_OPTIONS], 0xF7
    or byte [ss:FIELD_OPTIONS], 0x08
    stc
    ret
    AT 0x6F32
    jmp speed_menu_body         ; 0x346F32
    AT 0x6FCD
    dw 0x3040, 0x3050, 0x3060, 0x3070, 0x3080, 0x3090, 0x30A0, 0x30B0
    AT 0x6FDD
    jmp order_menu_body         ; 0x346FDD
    AT 0x7071
    dw 0x3070, 0x4070, 0x5070, 0x6070
    AT 0x7138
    jmp reset_with_sound_body   ; 0x347138
    AT 0x7223
    mov ax, 4                   ; 0x347223: sprite entry 4 on row [0xD843] of the places at CS:DI
    mov bl, [ss:0xD843]
    jmp options_cursor
    AT 0x7242
    mov ax, 8                   ; 0x347242: sprite entry 8 on row [0xD844]
    mov bl, [ss:0xD844]
options_cursor:                 ; the place kept at 0x014A, the cursor tile 0x3FFB
    mov bh, 0
    shl bx, 1
    mov bx, [cs:bx + di]
    mov [ss:0x014A], bx
    mov dx, 0x3FFB
    call 0x4000:0x0839          ; set_sprite_16x16
    ret
    AT 0x728D
    jmp options_screen_body     ; 0x34728D: draw_options_screen
    AT 0x737C
    jmp option_values_body      ; 0x34737C: draw_option_values
    AT 0x73F0
draw_option_label:              ; 0x3473F0
    and al, ah
    jnz .keep
    xchg si, di
.keep:
    mov ax, 0
    call 0x4000:0x091D
    ret
    AT 0x7401
    jmp abbreviated_panel_body  ; 0x347401: draw_abbreviated_option_panel
    AT 0x746C
    jmp full_panel_body         ; 0x34746C: draw_full_option_panel
    AT 0x74E1
    jmp centered_panel_body     ; 0x3474E1: draw_centered_option_panel
    AT 0x7581
    jmp speed_panel_body        ; 0x347581: draw_dialogue_speed_panel
    AT 0x75ED
    jmp order_panel_body        ; 0x3475ED: draw_dialogue_party_order_panel
    AT 0x769F
    jmp member_name_body        ; 0x34769F: draw_dialogue_member_name
    AT 0x76B3
%assign k 0                     ; the category names' word table
%rep 10
    dw category_names + 2 * k
%assign k k + 1
%endrep
    AT 0x76C7
draw_dialogue_member_list:      ; 0x3476C7, just past the table: entry 10 reads the first two
    pusha                       ; code bytes, 0x60 0x1E, as the word 0x1E60 (CATEGORY_TEN)
    push ds
    jmp member_list_body
    AT 0x7722
    call write_defaults         ; 0x347722
    retf

    AT 0xD000
dash_menu_body:
    TWO_VALUE_MENU 0xD843, PRIMARY, 0x01, 0x6CC3, 0x6C9D, 0x7401, 1
dash_mode_menu_body:
    TWO_VALUE_MENU 0xD844, SECONDARY, 0x04, 0x6D75, 0x6D4F, 0x746C, 0
auto_target_menu_body:
    TWO_VALUE_MENU 0xD843, PRIMARY, 0x02, 0x6E52, 0x6E2C, 0x74E1, 1
preview_menu_body:
    TWO_VALUE_MENU 0xD843, PRIMARY, 0x08, 0x6F18, 0x6EF2, 0x74E1, 1

speed_menu_body:
    mov al, 147
    call TRIGGER_SOUND
    push ax
    mov al, [ss:DIALOGUE_SPEED]
    mov [ss:0xD843], al
    pop ax
    mov di, 0x6FCD
    call PRIMARY
    call MENU_LABEL
    call 0x7581
    call 0x4000:DMA_SPRITES
    call 0x4000:WAIT_VBLANK
    call 0x4000:DMA_PALETTES
.keys:
    call 0x4000:READ_KEYPAD
    mov ax, [ds:KEYS]
    mov dx, 7
    mov si, 0xD843
    test ax, 0x08
    jz .not_b
    mov al, 148
    call TRIGGER_SOUND
    ret
.not_b:
    test ax, 0x04
    jz .not_a
    mov al, 147
    call TRIGGER_SOUND
    push ax
    mov al, [ss:0xD843]
    mov [ss:DIALOGUE_SPEED], al
    pop ax
    stc
    ret
.not_a:
    test ax, 0xA0
    jz .present
    test ax, 0x80
    jz .right
    call move_up
    jmp .moved
.right:
    call move_down
.moved:
    mov al, 146
    call TRIGGER_SOUND
.present:
    mov di, 0x6FCD
    call PRIMARY
    call 0x4000:DMA_SPRITES
    call 0x4000:DMA_PALETTES
    call 0x4000:WAIT_VBLANK
    jmp .keys

order_menu_body:
    mov al, 147
    call TRIGGER_SOUND
    mov byte [ss:0xD843], 0
.show:
    mov di, 0x7071
    call PRIMARY
    call MENU_LABEL
    call 0x75ED
    call 0x4000:DMA_SPRITES
    call 0x4000:WAIT_VBLANK
    call 0x4000:DMA_PALETTES
.keys:
    call 0x4000:READ_KEYPAD
    mov ax, [ds:KEYS]
    mov dx, 3
    mov si, 0xD843
    test ax, 0x08
    jz .not_b
    mov al, 148
    call TRIGGER_SOUND
    ret
.not_b:
    test ax, 0x04
    jz .not_a
    mov al, 147
    call TRIGGER_SOUND
    call 0x7079
    jmp .show
.not_a:
    test ax, 0x50
    jz .present
    test ax, 0x10
    jz .down
    call move_up
    jmp .moved
.down:
    call move_down
.moved:
    mov al, 146
    call TRIGGER_SOUND
.present:
    mov di, 0x7071
    call PRIMARY
    call 0x4000:DMA_SPRITES
    call 0x4000:DMA_PALETTES
    call 0x4000:WAIT_VBLANK
    jmp .keys

move_up:                        ; the byte at SS:SI one up over 0-DL, wrapping; AL the value
    mov al, [ss:si]
    or al, al
    jnz .back
    mov al, dl
    jmp .store
.back:
    dec al
.store:
    mov [ss:si], al
    ret

move_down:
    mov al, [ss:si]
    cmp al, dl
    jae .wrap
    inc al
    jmp .store
.wrap:
    xor al, al
.store:
    mov [ss:si], al
    ret

reset_with_sound_body:
    mov al, 17
    call TRIGGER_SOUND
    call write_defaults
    ret

write_defaults:
    mov byte [ss:DIALOGUE_SPEED], 4
    mov byte [ss:PARTY_ORDER], 3
    mov byte [ss:PARTY_ORDER + 1], 1
    mov byte [ss:PARTY_ORDER + 2], 8
    mov byte [ss:PARTY_ORDER + 3], 2
    mov al, 0x1F
    mov [ss:FIELD_OPTIONS], al
    ret

; The name of category DL (0-9) on map AL at BX, from the word table at 0x76B3; AH = 0,
; DX = 2 * DL after the drawing, DS kept. Nothing here touches FLAGS: they are the drawing's.
member_name_body:
    mov ah, 0
    push dx
    mov dh, 0
    push bx
    mov bx, dx
    mov si, dx
    lea si, [bx + si]
    pop bx
    mov si, [cs:si + 0x76B3]
    push ds
    push cs
    pop ds
    call 0x4000:0x091D          ; draw_text
    pop ds
    pop dx
    mov dh, 0
    push bx
    push si
    mov bx, dx
    mov si, dx
    lea dx, [bx + si]
    pop si
    pop bx
    ret

    AT 0xE000
positions:                      ; a cursor position table: y in the high byte, x in the low
    dw 0x3010, 0x3820, 0x4030

    AT 0xE100
abbreviated_panel_body:
    PANEL_BEGIN 1
    PANEL_TEXT 125, 6, 16
    PANEL_END

full_panel_body:                ; beside the dash button mode menu, whose cursor is sprite 8
    PANEL_BEGIN 0
    PANEL_TEXT 126, 6, 16
    PANEL_TEXT 127, 9, 18
    PANEL_TEXT 128, 10, 14
    PANEL_TEXT 129, 12, 16
    PANEL_END

centered_panel_body:
    PANEL_BEGIN 1
    PANEL_TEXT 130, 9, 16
    PANEL_END

speed_panel_body:
    PANEL_BEGIN 1
    PANEL_TEXT 132, 9, 13
    PANEL_TEXT 133, 8, 13
    PANEL_TEXT 134, 8, 25
    PANEL_END

order_panel_body:               ; the labels Y1-Y4, then the category each key opens
    PANEL_BEGIN 1
    PANEL_TEXT 135, 6, 14
    PANEL_TEXT 136, 8, 14
    PANEL_TEXT 137, 10, 14
    PANEL_TEXT 138, 12, 14
%assign y 0
%rep 4
    mov dl, [ss:PARTY_ORDER + y]
    mov al, 0
    mov bx, (6 + 2 * y) << 8 | 22
    call MEMBER_NAME
%assign y y + 1
%endrep
    PANEL_END

options_screen_body:            ; every register kept; FLAGS as the values leave them
    pusha
    push ds
    push es
    push word 0
    pop ds
    HIDE_SPRITE 0
    HIDE_SPRITE 4
    HIDE_SPRITE 8
    WINDOW 0x0001, 0x121C
    WINDOW 0x0201, 0x0E1C
    WINDOW 0x0001, 0x0307
    WINDOW 0x1001, 0x021C
    SCREEN_TEXT 109, 1, 2
    SCREEN_TEXT 110, 1, 14
%assign i 0
%rep 6
    SCREEN_TEXT 111 + i, 4 + 2 * i, 4
%assign i i + 1
%endrep
    call 0x737C
    pop es
    pop ds
    popa
    ret

option_values_body:             ; the value column; registers as its last drawing leaves them
    test byte [ss:FIELD_OPTIONS], 0x01
    jnz .dash_on
    SCREEN_TEXT 117, 4, 23
    jmp .targeting
.dash_on:
    SCREEN_TEXT 118, 4, 20
    test byte [ss:FIELD_OPTIONS], 0x04
    jz .while_held
    SCREEN_TEXT 119, 4, 23
    jmp .targeting
.while_held:
    SCREEN_TEXT 120, 4, 23
.targeting:
    test byte [ss:FIELD_OPTIONS], 0x02
    jz .targeting_off
    SCREEN_TEXT 121, 6, 23
    jmp .preview
.targeting_off:
    SCREEN_TEXT 122, 6, 23
.preview:
    test byte [ss:FIELD_OPTIONS], 0x08
    jz .preview_off
    SCREEN_TEXT 123, 8, 23
    jmp .speed
.preview_off:
    SCREEN_TEXT 124, 8, 23
.speed:                         ; the speed + 1, left-aligned at row 10, column 25
    mov bl, [ss:DIALOGUE_SPEED]
    mov bh, 0
    lea dx, [bx + 1]
    call DECIMAL_TO_BCD
    mov ax, 0
    mov bx, 0x0A19
    call DRAW_BCD_LEFT
    ret

member_list_body:               ; categories 1-9 in a window 8 x 14 at row 2, column 21
    push es
    push word 0
    pop ds
    WINDOW 0x0215, 0x0E08
%assign c 1
%rep 9
    mov dl, c
    mov al, 0
    mov bx, (4 + c) << 8 | 23
    call MEMBER_NAME
%assign c c + 1
%endrep
    PANEL_END

    AT 0xFFFF
    inc ax

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
