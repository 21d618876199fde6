; Stand-ins for the formation tab's member swap in bank 0x34 (the destination chooser, the checked
; swap, the animation, its frame and its waits), written from the routines' descriptions, for the
; differential tests in tests/game/routines/party_swap. Each entry sits at the game's ROM address
; and jumps to a body placed from 0x34D000 on. These are stand-ins, not the game's code.
;
; The routines they call are translated already (the frame wait, the keypad, DMA, sprites, the
; cursors, the play time, the description line, the member steps, the reorder check, the record
; exchange, the moving tiles, the label and the sound driver's effect entry): the tests install
; their natives on both sides. Beside the code: a VBlank handler that counts frames (0x340F00),
; the label records (0x344ED4) and the members' sprite rows (0x344EF5), made up here: row n has
; sprite index 40 + 4n, x 0x40, y 16 + 20n and tile word 0x0100 + 4n; the tests' caller
; (0x34F800) and made-up picture indexes in bank 0x39 (0x3976E8).
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

WAIT_VBLANK     equ 0x0009
READ_KEYPAD     equ 0x005C
DMA_SPRITES     equ 0x075B
DMA_PALETTES    equ 0x078A
SET_SPRITE_16   equ 0x0839
PLAY_TIME       equ 0x1F5A
CRYSTAL_CHOOSER equ 0x21E3
NEXT_MEMBER     equ 0x3B45
PREVIOUS_MEMBER equ 0x3B76
VALIDATE        equ 0x4CB1
SWAP_RECORDS    equ 0x4CF9
SWAP_TILES      equ 0x4E3D
SWAP_LABEL      equ 0x4EAA
CLASS_CURSOR    equ 0x4F15
SHOW_SECONDARY  equ 0x81E2
HIDE_SECONDARY  equ 0x822A
DESCRIPTION     equ 0x8262

; SOUND id: AX = id, the sound driver's effect entry.
%macro SOUND 1
    mov ax, %1
    call 0xD000:0xD434
%endmacro

; PORT port, value
%macro PORT 2
    mov al, %2
    out %1, al
%endmacro

CART_BANK 0x34
    AT 0x0F00
irq_vblank:                     ; 0x340F00: the VBlank handler's counting; acknowledges
    GAME_VBLANK_COUNTER

    AT 0x4BB9
    jmp select_destination
    AT 0x4C77
    jmp swap_members
    AT 0x4D16
    jmp animate
    AT 0x4DF5
    jmp wait_frames
    AT 0x4E09
    jmp swap_frame
    AT 0x4ED4
swap_labels:                    ; 0x344ED4: window AX, window position, caption position
%assign r 0
%rep 4
    dw 0x0000, 0x0310 + 0x0500 * r, 0x2088 + 0x28 * r, 0
%assign r r + 1
%endrep
    db 0
    AT 0x4EF5
swap_rows:                      ; 0x344EF5: sprite index, position, tile word, unused
%assign r 0
%rep 4
    dw 40 + 4 * r, 0x0040 + ((16 + 20 * r) << 8), 0x0100 + 4 * r, 0
%assign r r + 1
%endrep
    AT 0xD000
select_destination:             ; 0x344BB9
    mov al, [si]
    mov [0xD840], al
    mov al, [0xD852]
    mov [0xD854], al
    cmp al, 8
    jne .open
    call CRYSTAL_CHOOSER
    ret
.open:
    call SHOW_SECONDARY
.describe:
    call DESCRIPTION
.frame:
    call PLAY_TIME
    PORT 0x05, 0
    PORT 0x06, 28
    call CLASS_CURSOR
    call 0x4000:DMA_SPRITES
    call 0x4000:WAIT_VBLANK
    call 0x4000:DMA_PALETTES
    PORT 0x00, 0x07
    PORT 0x01, 0x00
    PORT 0x10, 0x08
    PORT 0x11, 0x00
    PORT 0x12, 0x08
    PORT 0x13, 0xFC
    PORT 0x07, 0x32
    call 0x4000:READ_KEYPAD
    mov ax, [0xC806]
    mov dl, 3
    mov si, 0xD842
    test ax, 0x08
    jnz .cancel
    test ax, 0x04
    jnz .accept
    test ax, 0x50
    jz .frame
    test ax, 0x40
    jnz .down
    mov al, [si]
    cmp al, 0
    jne .less
    mov al, 3
    jmp .up_store
.less:
    dec al
.up_store:
    mov [si], al
    call PREVIOUS_MEMBER
    jmp .moved
.down:
    mov al, [si]
    inc al
    cmp al, 3
    jbe .down_store
    mov al, 0
.down_store:
    mov [si], al
    call NEXT_MEMBER
.moved:
    SOUND 146
    jmp .describe
.cancel:
    call HIDE_SECONDARY
    SOUND 148
    ret
.accept:
    SOUND 147
    call swap_members
    jc .describe
    call HIDE_SECONDARY
    ret

swap_members:                   ; 0x344C77
    mov ax, 0
    mov ds, ax
    mov dl, 31
    mov al, [0xD840]
    mul dl
    add ax, 0xD000
    mov si, ax
    mov al, [0xD842]
    mul dl
    add ax, 0xD000
    mov di, ax
    cmp si, di
    jne .check
    stc
    ret
.check:
    call VALIDATE
    jc .done
    push si
    push di
    call animate
    pop di
    pop si
    call SWAP_RECORDS
    clc
.done:
    ret

animate:                        ; 0x344D16
    mov ax, 0
    mov dx, 0x3FFB
    mov bx, 0x00E0
    call 0x4000:SET_SPRITE_16
    mov ax, 4
    mov dx, 0x3FFB
    mov bx, 0x00E0
    call 0x4000:SET_SPRITE_16
    push ax
    push bx
    mov bl, [0xD840]
    mov bh, 0
    shl bx, 3
    mov ax, [cs:bx + 0x4EF5]
    mov [0xD855], ax
    mov ax, [cs:bx + 0x4EF9]
    mov [0xD857], ax
    mov ax, [cs:bx + 0x4EF7]
    mov [0xD859], ax
    pop bx
    pop ax
    mov byte [0xD85B], 4
    mov byte [0xD85C], 0xFF
    mov cx, 20
    call wait_frames
    jnz .done
    mov cx, 16
.left:
    dec byte [0xD859]
    call swap_frame
    jnz .done
    loop .left
    mov cx, 16
    call wait_frames
    jnz .done
    mov al, [0xD842]
    mov dl, 20
    mul dl
    add ax, 16
    mov ah, [0xD85A]
    cmp ah, al
    jb .walk_down
    mov byte [0xD85B], 2
    sub ah, al
    mov bl, 0xFF
    jmp .walk
.walk_down:
    mov byte [0xD85B], 0
    sub al, ah
    mov ah, al
    mov bl, 1
.walk:
    mov byte [0xD85C], 0xFF
    mov cl, ah
    xor ch, ch
    jcxz .arrived
.step:
    add [0xD85A], bl
    call swap_frame
    jnz .done
    loop .step
.arrived:
    mov byte [0xD85B], 6
    mov byte [0xD85C], 0xFF
    mov cx, 12
    call wait_frames
    jnz .done
    call SWAP_LABEL
    mov cx, 60
    call wait_frames
    in al, 0x06
    sub al, 6
    out 0x06, al
.done:
    ret

wait_frames:                    ; 0x344DF5
    call swap_frame
    jnz .key
    loop wait_frames
    ret
.key:
    SOUND 147
    mov al, 1
    or al, al
    ret

swap_frame:                     ; 0x344E09
    pusha
    push ds
    push es
    push ss
    call SWAP_TILES
    mov ax, [ss:0xD855]
    mov dx, [ss:0xD857]
    mov bx, [ss:0xD859]
    call 0x4000:SET_SPRITE_16
    call 0x4000:DMA_SPRITES
    call 0x4000:WAIT_VBLANK
    pop ss
    pop es
    pop ds
    popa
    call 0x4000:READ_KEYPAD
    mov ax, [ss:0xC804]
    test ax, ax
    ret

    AT 0xF800
test_caller:                    ; 0x34F800: the tests' caller: a near call of the word at RAM
    call [ss:0x3E02]            ; 0x3E02, then RAM 0x3E00 = 1
    mov byte [ss:0x3E00], 1
.halt:
    hlt
    jmp .halt
    AT 0xFFFF
    inc ax

CART_BANK 0x39
    AT 0x76E8
picture_indexes:                ; 0x3976E8: per type its graphics index and palette variant
    db 0, 0, 1, 1, 2, 2, 3, 0, 4, 3, 5, 1, 6, 2, 7, 0
    AT 0xFFFF
    db 0xFF

CART_BEGIN 0x400000
start:
    cli
.halt:
    hlt
    jmp .halt
CART_END start
