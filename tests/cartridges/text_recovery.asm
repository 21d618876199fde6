; The cartridge of the text-key recovery tests (tests/game/text/text_recovery_test.cpp): 4 MiB
; like the game's, with text-loading routines of the key table at chosen addresses in banks 0x34
; (menus, texts in segment 0x4000), 0x35 (field, segment 0x5000) and 0x36 (battle, texts in
; segment 0x8000, bank 0x38), loading their texts the ways the game does (MOV r16, MOV r/m16,
; PUSH of an immediate), with decoys: immediates that are no text of the keys' kind, loads in
; code no path reaches, in a called helper and behind a tail jump into another routine, and a
; routine with one candidate more than its keys. Bank 0x3E begins with the expected places: for
; each recovered key in the test's order, the offsets of its loading instruction and its text.
%include "cart.inc"

MARK  equ 0x0300                ; what the ROM code of draw_key_items leaves in RAM
DONE  equ 0x020A

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

CART_BANK 0x34
    AT 0x1000
draw_inn_screen:                ; 0x341000, seven keys
    jmp .start
.early:                         ; reached last by the walk, first in address order
.site_1:
    mov si, inn_text_1
    ret
.start:
.site_2:
    mov si, inn_text_2          ; MOV r16
    mov ax, zeros               ; decoy: no end mark within 1,024 bytes
    mov dx, 0x3000              ; decoy: padding, an empty text
    cmp ax, inn_text_7          ; compares, loads nothing
    mov al, 0x12                ; a byte immediate
.site_3:
    push word inn_text_3        ; PUSH imm16
    add sp, 2
    call inn_helper             ; the helper's load is the helper's
    test al, al
    jz .skip
.site_4:
    mov word [bx], inn_text_4   ; MOV r/m16 on the branch's fall-through
.skip:
    jmp .later
    mov si, inn_text_7          ; no path reaches it
.later:
.site_5:
    es mov word [bp+2], inn_text_5  ; prefixed, with a displacement
    jcxz .tail
.site_6:
    mov di, inn_text_6
.tail:
.site_7:
    mov bx, inn_text_7          ; the same text as a decoy above: a site of its own
    jmp .early

inn_helper:
    mov si, inn_text_1
    ret

    AT 0x1800
draw_item_count:                ; 0x341800, one key whose text the key table gives (0x34BEA8)
count_site_1:
    mov si, 0xBEA8
    ret

    AT 0x1900
draw_key_items:                 ; 0x341900, one key but two candidates: stays unknown
    mov byte [MARK], 0x11
    mov si, inn_text_1
    mov si, inn_text_2
    retf

    AT 0x2000
zeros:
    times 0x800 db 0x00

    AT 0x7281
field_menu_labels:              ; field_menu_label_0-5
    dw label_text_0, label_text_1, label_text_2, label_text_3, label_text_4, label_text_5

    AT 0x7531
L_347531:                       ; code outside a named routine, one key
l347531_site_1:
    mov cx, inn_text_2
    ret

    AT 0x76B3
party_categories:               ; party_menu_category_0-9; entry 4 is no text: stays unknown
    dw label_text_0, label_text_1, label_text_2, label_text_3, zeros
    dw label_text_5, label_text_0, label_text_1, label_text_2, label_text_3

    AT 0x9586
menu_errors:                    ; menu_error_0-9
    dw label_text_5, label_text_4, label_text_3, label_text_2, label_text_1
    dw label_text_0, inn_text_1, inn_text_2, inn_text_3, inn_text_4

    AT 0xA000
inn_text_1: db 0x10, 0x11, 0xFF
inn_text_2: db 0x12, 0xFF
inn_text_3: db 0x13, 0x14, 0x15, 0xFF
inn_text_4: db 0x16, 0xFF
inn_text_5: db 0x17, 0x18, 0xFF
inn_text_6: db 0x19, 0xFF
inn_text_7: db 0x1A, 0x1B, 0xFF
label_text_0: db 0x20, 0xFF
label_text_1: db 0x21, 0xFF
label_text_2: db 0x22, 0xFF
label_text_3: db 0x23, 0xFF
label_text_4: db 0x24, 0xFF
label_text_5: db 0x25, 0xFF

    AT 0xBEA8
count_text: db 0x30, 0x31, 0xFF

CART_BANK 0x35
    AT 0x1AA0
L_351AA0:                       ; one key in segment 0x5000
l351aa0_site_1:
    mov si, field_text
    ret

    AT 0x2500
discard_overflow_inventory_item:  ; two keys whose texts the key table gives
discard_site_1:
    mov si, 0x8269
discard_site_2:
    push word 0x8276
    pop si
    ret

    AT 0x8000
field_text: db 0x40, 0x41, 0xFF
    AT 0x8269
discard_text_1: db 0x42, 0xFF
    AT 0x8276
discard_text_2: db 0x43, 0x44, 0xFF

CART_BANK 0x36
    AT 0x1000
show_damage_message:            ; two glyph-word keys in segment 0x8000
    mov si, byte_text           ; decoy: a byte text, no glyph words
damage_site_1:
    push word glyph_text_1
damage_site_2:
    mov di, glyph_text_2
    retf

    AT 0x2000
draw_actor_item_list:           ; seven sites, keys 1-2 and 4-7 (no key 3)
actor_site_1: mov si, actor_text_1
actor_site_2: mov si, actor_text_2
actor_site_3: mov si, actor_text_3
actor_site_4: mov si, actor_text_4
actor_site_5: mov si, actor_text_5
actor_site_6: mov si, actor_text_6
actor_site_7: mov si, actor_text_7
    retf

    AT 0x3000
draw_battle_skill_list:         ; one key, then a tail jump into another routine
skill_site_1:
    mov si, actor_text_1
    jmp show_damage_message

CART_BANK 0x38
    AT 0x0100
byte_text: db 0x11, 0x22, 0x33, 0xFF
    AT 0x0200
glyph_text_1: dw 0x0014, 0x0016, 0xFFFF
    AT 0x0300
glyph_text_2: dw 0x0020, 0xFFFF
    AT 0x1000
actor_text_1: db 0x50, 0xFF
actor_text_2: db 0x51, 0xFF
actor_text_3: db 0x52, 0xFF
actor_text_4: db 0x53, 0xFF
actor_text_5: db 0x54, 0xFF
actor_text_6: db 0x55, 0xFF
actor_text_7: db 0x56, 0xFF

CART_BANK 0x3E
expected:                       ; site, text: the keys in the test's order
    dw draw_inn_screen.site_1, inn_text_1, draw_inn_screen.site_2, inn_text_2, draw_inn_screen.site_3, inn_text_3
    dw draw_inn_screen.site_4, inn_text_4, draw_inn_screen.site_5, inn_text_5, draw_inn_screen.site_6, inn_text_6
    dw draw_inn_screen.site_7, inn_text_7
    dw count_site_1, count_text
    dw l347531_site_1, inn_text_2
    dw l351aa0_site_1, field_text
    dw discard_site_1, discard_text_1, discard_site_2, discard_text_2
    dw damage_site_1, glyph_text_1, damage_site_2, glyph_text_2
    dw actor_site_1, actor_text_1, actor_site_2, actor_text_2
    dw actor_site_4, actor_text_4, actor_site_5, actor_text_5
    dw actor_site_6, actor_text_6, actor_site_7, actor_text_7
    dw skill_site_1, actor_text_1
    dw label_text_0, label_text_1, label_text_2, label_text_3, label_text_4, label_text_5

CART_BEGIN 0x400000

start:                          ; F000:0000: far call of draw_key_items, then done
    CART_SETUP 0x2000
    call 0x4000:draw_key_items
    mov byte [DONE], 1
.halt:
    hlt
    jmp .halt

CART_END start
