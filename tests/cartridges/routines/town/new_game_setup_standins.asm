; A stand-in for the new game's set-up, bank 0x34 (0x34AD05), written from the routine's
; description for the differential tests in tests/game/routines/town/creation. It fills only the
; routine's own room, 0x34AD05 up to draw_race_icon_cursor (0x34AEB6): the tests lay these bytes
; over the creation stand-ins (creation_standins.asm), whose data, texts, VBlank handler and
; callers the set-up's callees read. This is a stand-in, not the game's code.
;
; Every routine it calls is translated (the fade of bank 0x35, the menu display's preparation
; and restoring, the tile and palette copies, the race icon cursor, the type screen and its
; preview, the DMA of sprites and palettes, wait_vblank, read_keypad, play_sound_effect, the
; name entry, fill_screen_rect and the progress history): the tests install their natives on
; both sides, so none has code here.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

KEYS           equ 0xC806
PARTY          equ 0xD000
CURSOR         equ 0xD841
SLOT           equ 0xD852
PAGE           equ 0xD853
TEMPLATE       equ 0xD8FE
ICON_CURSOR    equ 0xAEB6
TYPE_SCREEN    equ 0xAEE2
TYPE_PREVIEW   equ 0xAFB4
CLEAR_HISTORY  equ 0x5E8D
PREPARE_MENU   equ 0x91A8
RESTORE_MENU   equ 0x91E1

%macro SOUND 1
    mov ax, %1
    call 0xD000:0xD434          ; play_sound_effect
%endmacro

; Tiles from DS: %1 the first tile written, %2 how many, %3 the source offset.
%macro TILES 3
    mov ax, %1
    mov cx, %2
    mov si, %3
    call 0x4000:0x028E          ; copy_tiles
%endmacro

; Sprite table and palettes sent, then one frame.
%macro PRESENT 0
    call 0x4000:0x075B          ; dma_sprite_table
    call 0x4000:0x078A          ; dma_palettes
    call 0x4000:0x0009          ; wait_vblank
%endmacro

CART_BANK 0x34
    AT 0xAD05
new_game_setup:                 ; 0x34AD05: AL slot, BL first page; every register kept
    pusha
    push ds
    push es
    push ss
    mov [ss:SLOT], al
    mov [ss:PAGE], bl
    mov ax, 0
    mov ds, ax
    call 0x5000:0x03BE          ; fade_palettes_16, bank 0x35
    call PREPARE_MENU
    mov ax, 7
    out 0x00, al
    mov al, 0
    out 0x01, al
    mov al, 0x32
    out 0x07, al
    mov al, 1
    out 0x04, al
    mov ax, 0x9000
    mov ds, ax
    TILES 0x0100, 0x0100, 0x0080
    mov ax, 0x000F              ; working palette 15 from offset 0
    mov cx, 1
    mov si, 0
    mov di, 0xC400
    call 0x4000:0x0582          ; copy_palettes
    TILES 0x0080, 0x0020, 0x2480
    TILES 0x00A0, 0x002C, 0x2AC0
    mov ax, 0
    mov ds, ax
    mov es, ax
    mov byte [ss:CURSOR], 0
    call ICON_CURSOR
    call TYPE_SCREEN
    call TYPE_PREVIEW
    PRESENT

.keys:
    call 0x4000:0x005C          ; read_keypad
    mov ax, [ss:KEYS]
    test ax, 0x08
    jz .not_b
    SOUND 148
    jmp .leave
.not_b:
    test ax, 0x04
    jz .not_a
    SOUND 147
    call 0x4000:0xB35C          ; edit_creation_name: CF set when cancelled
    jc .named_nothing
    push ss                     ; the template into the slot's member record
    pop ds
    push ss
    pop es
    mov al, [ss:SLOT]
    mov ah, 31
    mul ah
    mov di, PARTY
    add di, ax
    mov si, TEMPLATE
    mov cx, 31
    cld
    rep movsb
    mov al, [ss:SLOT]
    call CLEAR_HISTORY
    mov bl, [ss:SLOT]
    mov dl, 31
    mov al, bl
    mov ah, 31
    mul ah
    add ax, PARTY
    mov si, ax
    mov al, [ss:si + 5]         ; the new member's race
    mov ah, 0xFF
    call 0x4000:0x5EB7          ; append_progress_history
    jmp .leave
.named_nothing:                 ; screen 1 cleared, the types drawn again
    mov ax, 1
    mov cx, 0x2020
    mov dx, 0x01FF
    mov bx, 0
    call 0x4000:0x02BC          ; fill_screen_rect
    call TYPE_SCREEN
    call TYPE_PREVIEW
    jmp .present
.not_a:
    test ax, 0x50
    jz .not_vertical
    mov si, CURSOR
    test ax, 0x10
    jz .down
    mov al, [ss:si]             ; X1: towards 0, from 0 to 7
    cmp al, 0
    jne .up_one
    mov al, 7
    jmp .moved
.up_one:
    dec al
    jmp .moved
.down:                          ; X3: towards 7, past 7 to 0
    mov al, [ss:si]
    inc al
    cmp al, 7
    jbe .moved
    mov al, 0
.moved:
    mov [ss:si], al
    call TYPE_PREVIEW
    SOUND 146
    jmp .present
.not_vertical:                  ; pages turn from page 6 on, between 6 and 30
    cmp byte [ss:PAGE], 6
    jb .present
    test ax, 0xA0
    jz .present
    test al, 0x80               ; X4 lowers the page, X2 raises it
    mov al, [ss:PAGE]
    jz .next_page
    dec al
    cmp al, 6
    jae .turned
    mov al, 6
    jmp .turned
.next_page:
    inc al
    cmp al, 30
    jbe .turned
    mov al, 30
.turned:
    mov [ss:PAGE], al
    call TYPE_SCREEN
    call TYPE_PREVIEW
    SOUND 146
.present:
    call ICON_CURSOR
    PRESENT
    jmp .keys

.leave:
    call 0x5000:0x03BE          ; fade_palettes_16
    call RESTORE_MENU
    pop ss
    pop es
    pop ds
    popa
    retf
end_of_setup:
%if end_of_setup - $$ > ICON_CURSOR
%error "the set-up's stand-in runs into draw_race_icon_cursor"
%endif

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
