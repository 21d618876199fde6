; Stand-ins for the comparisons of the cartridge's start (tests/game/routines/story): the reset
; vector, the cold start with its colour test, written from their descriptions at their ROM
; addresses in bank 0x3F, which runs at CS = 0xFC00 from the vector and at CS = 0xF000 when a
; test calls it, and the game's main routine (0x340EE0) on the road its comparison takes: the
; set-up, the opening, the title screen and the title menu, then the leaving road, which goes to
; the cartridge's own code on the third entry and plays the opening again otherwise. These are
; stand-ins, not the game's code. Where they leave the processor (the main routine, the
; monochrome path at 0x3FC7B7, the cartridge's code at 0xF000:0x0040) the comparisons stop on
; arrival; the main routine's callees run natively on both sides.
%include "cart.inc"

CART_BANK 0x34
    times 0x0EE0 - ($ - $$) db 0xFF
main:                           ; 0x340EE0: where a colour handheld goes on
    cli
    mov al, 0
    out 0xB2, al
    mov al, 0x20
    out 0xB0, al
    mov al, 0xF0
    out 0xB6, al
    mov al, 0xE0
    call 0x4000:0x0200          ; set_color_hardware_mode
    mov ax, 0
    mov ss, ax
    mov sp, 0xFE00
    mov ax, 0xF100
    out 0x00, al
    mov al, ah
    out 0x01, al
    mov al, 1
    out 0x04, al
    mov al, 0
    out 0x05, al
    out 0x06, al
    mov al, 0x32
    out 0x07, al
    mov ax, 0
    out 0x10, al
    out 0x11, al
    out 0x12, al
    out 0x13, al
%assign port 0x08
%rep 8
    out port, al
%assign port port + 1
%endrep
    call 0x4000:0x02A3          ; clear_tiles
    call 0x4000:0x0227          ; clear_hardware_palettes
    mov ax, 0x9000
    mov ds, ax
    mov ax, 0x0100
    mov cx, 0x0100
    mov si, 0x0080
    call 0x4000:0x028E          ; copy_tiles
    mov ax, 0x000F
    mov cx, 4
    mov si, 0
    mov di, 0xC600
    call 0x4000:0x0582          ; copy_palettes
    mov ax, 0
    mov [ss:0xC880], al
    mov [ss:0xC881], al
    mov [ss:0xC883], al
    mov al, 1
    mov [ss:0xC884], al
    mov ax, 0
    mov [ss:0xC823], al
    mov [ss:0xC820], al
    mov [ss:0xC821], al
    mov [ss:0xC824], al
    mov al, 0xFF
    mov [ss:0xC820], al
    mov ax, 0
    mov ds, ax
    call 0xD000:0xC60C          ; sound_init
    mov ax, 0
    mov [ss:0xC80C], ax
    mov [ss:0xC813], al
    mov ax, 0
    mov ds, ax
    mov bx, 0x0098
    mov byte [bx], 0x4E
    mov byte [bx + 1], 0x11
    mov byte [bx + 2], 0x00
    mov byte [bx + 3], 0x40
    mov al, 0x40
    out 0xB2, al
    sti
.pass:
    call 0xC000:0x3D92          ; opening
    call 0x106D                 ; clear_game_state
    mov word [ss:0xC81A], 0
    call 0xC000:0x3CC0          ; title_screen
    mov word [ss:0xC81C], 0
.menu:
    call 0xC000:0x4A60          ; title_menu
    mov word [ss:0xC81C], 1
    push ax                     ; the result (new game and load are not compared here)
    mov ax, 2
    mov cx, 0x0101
    call 0xD000:0xD0DB          ; sound_channel_reset
    call 0x1125                 ; fade_menu_palettes
    mov cx, 30
    call 0x4000:0x0000          ; wait_frames
    push bp                     ; the result looked at, every register kept
    mov bp, sp
    cmp word [ss:bp + 2], 3
    lea sp, [bp + 4]
    mov bp, [ss:bp]
    jne .pass
    jmp 0xF000:0x0040           ; the third entry: the cartridge's own code

CART_BEGIN 0x400000
    times 0xC000 - ($ - $$) db 0xFF
reset:                          ; 0x3FC000
    cli
    mov ax, 0
    mov ss, ax
    mov ds, ax
    mov es, ax
    mov cx, ax
    mov dx, ax
    mov bx, ax
    mov sp, 0x2000
    mov bp, ax
    out 0xB2, al
    out 0x00, al
    out 0x01, al
    out 0x04, al
    out 0x05, al
    out 0x06, al
    mov al, 0x32
    out 0x07, al
    mov al, 0
    out 0x10, al
    out 0x11, al
    out 0x12, al
    out 0x13, al
%assign port 0x08
%rep 8
    out port, al
%assign port port + 1
%endrep
    mov al, 0xCF                ; the LCD shade pool
    out 0x1C, al
    mov al, 0x8A
    out 0x1D, al
    mov al, 0x46
    out 0x1E, al
    mov al, 0x02
    out 0x1F, al
    mov al, 0
%assign port 0x20
%rep 32
    out port, al
%assign port port + 1
%endrep
    out 0x90, al                ; sound off, ports 0x89-0x8B written twice each
    out 0x91, al
    out 0x88, al
    out 0x89, al
    out 0x89, al
    out 0x8A, al
    out 0x8A, al
    out 0x8B, al
    out 0x8B, al
    out 0x8C, al
%assign port 0x80
%rep 8
    out port, al
%assign port port + 1
%endrep
    mov ax, 0
    pusha
    push ds
    push es
    push ss
    times 0xC0D9 - ($ - $$) nop
    call boot_color_check       ; returns to 0xC0DC on a colour handheld
    pop ss
    pop es
    pop ds
    popa
    mov al, 0
    out 0xC1, al
    jmp 0x4000:0x0EE0

    times 0xC7B0 - ($ - $$) db 0xFF
boot_color_check:               ; 0x3FC7B0
    in al, 0xA0
    test al, 2
    jz monochrome
    ret
monochrome:                     ; 0x3FC7B7: the cartridge's monochrome path
    hlt
    jmp monochrome

; The footer by hand: the reset vector jumps to 0xFC00:0x0000, not into segment 0xF000.
    times 0xFFF0 - ($ - $$) db 0xFF
reset_vector:                   ; 0x3FFFF0
    jmp 0xFC00:0x0000
    db 0x00, CART_PUBLISHER, 1, CART_GAME, 0x00, 0x00, 0x00, 0x04, 0x00
    dw 0x0000
