; Stand-ins for the enemy formation graphics (formation set, group picture records, group
; pictures, comparison view, front layer, palette copies and tints) and the raster transitions
; with the group dissolve (bank 0x36), written from the routines' descriptions, for the
; differential tests in tests/game/routines/battle_screens. Each entry sits at the game's ROM
; address and jumps to a body placed from 0xE100 on, past the battle world's monster records.
; These are stand-ins, not the game's code. The library's routines, the line handlers and the
; sound driver's effect entry run as natives on both sides.
%include "cart.inc"

%macro AT 1
    times (%1) - ($ - $$) db 0xFF
%endmacro

%define LIB_WAIT_FRAMES        0x0000
%define LIB_WAIT_VBLANK        0x0009
%define LIB_WAIT_SCANLINE      0x0051
%define LIB_COPY_TILES         0x028E
%define LIB_FILL_RECT          0x02BC
%define LIB_DRAW_TILEMAP       0x032D
%define LIB_DRAW_TILEMAP_AT    0x0369
%define LIB_COPY_PALETTES      0x0582
%define LIB_BRIGHTEN_STEP      0x05C5
%define LIB_STEP_DOWN_SELECTED 0x0696
%define LIB_STEP_TOWARD        0x06EF
%define LIB_DMA_SPRITES        0x075B
%define LIB_DMA_PALETTES       0x078A

%macro SEG_DS 1
    push %1
    pop ds
%endmacro

CART_BANK 0x36
    AT 0x2E00
    jmp formation_set_body
    AT 0x35E1
    jmp layer_record_body
    AT 0x368F
    jmp layer_records_body
    AT 0x4C4F
    jmp wave_fade_body
    AT 0xC4E0
    jmp sweep_body
    AT 0xC6D1
    jmp shutter_body
    AT 0xC804
    jmp front_layer_body
    AT 0xC877
    jmp portraits_body
    AT 0xC8FE
    jmp portrait_body
    AT 0xCAD6
    jmp comparison_body
    AT 0xCBE2
    jmp target_palette_body
    AT 0xCC7D
    jmp restore_palette_body
    AT 0xCD6C
    jmp dissolve_body
    AT 0xCF27
    jmp formation_palette_body
    AT 0xD079
    jmp palette_next_body
    AT 0xD10E
    jmp tint1_body
    AT 0xD15D
    jmp tint2_body
    AT 0xD1AC
    jmp tint3_body

    AT 0xE100
; --- Formation graphics ---

formation_set_body:
    push ax
    mov al, 0xD0
    out 0xC2, al
    SEG_DS 0x2000
    mov bl, [ss:0xD6CE]
    mov bh, 0
    mov al, [bx]
    mov [ss:0xD559], al
    mov si, bx
    imul si, si, 6
    mov ax, [si+47]
    mov [ss:0xD551], ax
    mov ax, [si+49]
    mov [ss:0xD553], ax
    mov ax, [si+51]
    mov [ss:0xD555], ax
    shl bx, 1
    mov ax, [bx+329]
    mov [ss:0xD557], ax
    mov al, [ss:0xD559]
    out 0xC2, al
    mov ax, 512
    mov cx, [ss:0xD557]
    mov si, [ss:0xD551]
    call 0x4000:LIB_COPY_TILES
    SEG_DS 0x2000
    pop ax
    mov di, 0xC600
    or al, al
    jz .target
    mov di, 0xC400
.target:
    mov ax, 0
    mov cx, 4
    mov si, [ss:0xD553]
    call 0x4000:LIB_COPY_PALETTES
    SEG_DS 0x2000
    mov al, 0
    mov bx, 0
    mov cx, 0x0A1E
    mov si, [ss:0xD555]
    call 0x4000:LIB_DRAW_TILEMAP
    retf

layer_record_body:
    SEG_DS 0x9000
    mov ah, 0
    mov si, ax
    shl si, 1
    mov dx, [si+0x7878]
    mov [ss:0xD717], dl
    mov [ss:0xD718], dh
    mov [ss:di+8], dh
    SEG_DS 0xE000
    mov al, dl
    mov ah, 0
    mov si, ax
    imul si, si, 6
    mov ax, [si]
    mov [ss:di], ax
    mov ax, [si+2]
    mov [ss:di+2], ax
    mov ax, [si+4]
    mov [ss:di+4], ax
    mov al, dl
    mov ah, 0
    mov si, ax
    shl si, 1
    mov ax, [si+0xD8]
    mov [ss:di+6], ax
    mov ax, [si+0x120]
    mov [ss:di+9], al
    mov [ss:di+10], ah
    mov al, dl
    mov ah, 0
    mov si, ax
    add si, 0x168
    mov al, [si]
    mov [ss:di+11], al
    mov cl, 0
    ret

layer_records_body:
    SEG_DS 0
    mov al, [ss:0xD6D5]
    mov di, 0xD500
    call layer_record_body
    cmp byte [ss:0xD6D4], 2
    je .second
    cmp byte [ss:0xD6D4], 3
    jne .done
.second:
    mov al, [ss:0xD6D7]
    mov di, 0xD50C
    call layer_record_body
    cmp byte [ss:0xD6D4], 3
    jne .done
    mov al, [ss:0xD6D9]
    mov di, 0xD518
    call layer_record_body
.done:
    retf

; AL: 1 and 2 stay, anything else becomes 0; AH = 0.
group_of:
    mov ah, 0
    cmp al, 1
    je .kept
    cmp al, 2
    je .kept
    mov al, 0
.kept:
    ret

columns:
    db 12, 0, 0, 7, 17, 0, 4, 12, 20

portraits_body:
    mov dx, ax
    push bp
    mov bp, sp
    push ax
    mov al, [ss:0xD6D4]
    cmp al, 2
    je .count
    cmp al, 3
    je .count
    mov al, 1
.count:
    mov ah, 0
    mov [bp-2], ax              ; n
    push word 0                 ; [bp-4] g
.group:
    push si
    mov si, [bp-4]
    shl si, 1
    cmp byte [ss:si+0xD6D6], 0
    pop si
    je .next
    mov si, [bp-2]
    dec si
    imul si, si, 3
    add si, [bp-4]
    mov bl, [cs:si+columns]
    mov bh, 3
    mov ax, [bp-4]
    push dx
    call 0x6000:0xC8FE
    pop dx
.next:
    inc word [bp-4]
    push ax
    mov ax, [bp-4]
    cmp ax, [bp-2]
    pop ax
    jb .group
    mov sp, bp
    pop bp
    retf

portrait_body:
    push bp
    mov bp, sp
    push dx                     ; [bp-2] flags
    call group_of
    push ax                     ; [bp-4] g
    mov si, ax
    imul si, si, 12
    add si, 0xD500
    push si                     ; [bp-6] record
    cmp byte [bp-1], 1
    je .map
    imul ax, ax, 40
    add ax, 768
    mov cx, [ss:si+6]
    SEG_DS 0xE000
    mov si, [ss:si]
    call 0x4000:LIB_COPY_TILES
    mov si, [bp-6]
    mov al, [ss:si+8]
    mov ah, 0
    shl ax, 5
    add ax, [ss:si+2]
    mov cl, [ss:si+11]
    mov ch, 0
    mov si, ax
    mov ax, [bp-4]
    add ax, 4
    mov di, 0xC600
    cmp byte [bp-2], 1
    jne .set
    mov di, 0xC400
.set:
    SEG_DS 0xE000
    call 0x4000:LIB_COPY_PALETTES
    mov dx, [bp-2]
.map:
    mov si, [bp-6]
    mov cl, [ss:si+9]
    mov ch, [ss:si+10]
    cmp cl, 9
    jne .six
    sub bx, 0x0202
    jmp .draw
.six:
    cmp cl, 6
    jne .draw
    sub bx, 1
.draw:
    mov al, 1
    SEG_DS 0xE000
    mov si, [ss:si+4]
    mov dx, [bp-4]
    imul dx, dx, 0x228
    add dx, 0x0900
    call 0x4000:LIB_DRAW_TILEMAP_AT
    mov dx, [bp-2]
    mov sp, bp
    pop bp
    retf

; SI = record, AX = palette, DI = the palette set: its palettes copied; CX = their count.
palette_load:
    SEG_DS 0xE000
    mov cl, [ss:si+11]
    mov ch, 0
    push cx
    push ax
    mov al, [ss:si+8]
    mov ah, 0
    shl ax, 5
    add ax, [ss:si+2]
    mov si, ax
    pop ax
    call 0x4000:LIB_COPY_PALETTES
    pop cx
    ret

; One picture of the comparison view: record %1's tiles to tile %2 and its palettes to palette
; %3, placed by %5 (9: column %6 on row 0xFF; 6: column %6 + 1, else %6 + 2, on row 1), drawn
; on screen 1 with map word %4 added.
%macro COMPARISON_PICTURE 6
    SEG_DS 0xE000
    mov ax, %2
    mov cx, [ss:%1+6]
    mov si, [ss:%1]
    call 0x4000:LIB_COPY_TILES
    mov si, %1
    mov ax, %3
    mov di, 0xC400
    call palette_load
    mov bx, 0x0102 + %6
    cmp %5, 9
    jne %%six
    mov bx, 0xFF00 + %6
    jmp %%draw
%%six:
    cmp %5, 6
    jne %%draw
    mov bx, 0x0101 + %6
%%draw:
    mov cl, [ss:%1+9]
    mov ch, [ss:%1+10]
    mov al, 1
    SEG_DS 0xE000
    mov si, [ss:%1+4]
    mov dx, %4
    call 0x4000:LIB_DRAW_TILEMAP_AT
%endmacro

comparison_body:
    push ax
    push bx
    push cx
    push dx
    push si
    push di
    push ds
    ; Record 1 is placed by CL as the palette load leaves it: its palette count.
    COMPARISON_PICTURE 0xD50C, 808, 5, 0x0B28, cl, 1
    COMPARISON_PICTURE 0xD500, 768, 4, 0x0900, byte [ss:0xD509], 19
    pop ds
    pop di
    pop si
    pop dx
    pop cx
    pop bx
    pop ax
    retf

front_layer_body:
    SEG_DS 0xE000
    mov ax, 0
    mov cx, [ss:0xD52C]
    mov si, [ss:0xD526]
    call 0x4000:LIB_COPY_TILES
    mov al, [ss:0xD52E]
    mov ah, 0
    shl ax, 5
    add ax, [ss:0xD528]
    mov si, ax
    mov ax, 12
    mov cl, [ss:0xD531]
    mov ch, 0
    mov di, 0xC400
    SEG_DS 0xE000
    call 0x4000:LIB_COPY_PALETTES
    mov cl, [ss:0xD52F]
    mov ch, [ss:0xD530]
    mov bx, [ss:0xD524]
    cmp cl, 4
    je .store
    cmp cl, 9
    jne .one
    sub bx, 0x0202
    jmp .store
.one:
    sub bx, 1
.store:
    mov [ss:0xD524], bx
    retf

; AX = group (0-2), DI = destination set: the group's own palettes; BX = 4 + g, DX = CX = count.
own_palettes:
    mov si, ax
    imul si, si, 12
    add si, 0xD500
    add ax, 4
    mov bx, ax
    call palette_load
    mov dx, cx
    ret

target_palette_body:
    call group_of
    mov di, 0xC600
    call own_palettes
    SEG_DS 0xE000
    retf

restore_palette_body:
    push ax
    push bx
    push cx
    push dx
    push si
    push di
    push ds
    call group_of
    mov si, ax
    imul si, si, 12
    add si, 0xD500
    add ax, 4
    mov di, 0xC400
    call palette_load
    pop ds
    pop di
    pop si
    pop dx
    pop cx
    pop bx
    pop ax
    retf

palette_next_body:
    push ds
    mov byte [ss:0xD70F], 0
    mov al, [ss:0xD70D]
    call group_of
    mov di, 0xC400
    call own_palettes
    pop ds
    retf

; The selected group's palettes from 0xE000:%1 into the working set.
%macro TINT 1
    push ds
    mov byte [ss:0xD70F], 0
    mov al, [ss:0xD70D]
    call group_of
    mov si, ax
    imul si, si, 12
    mov cl, [ss:si+0xD50B]
    mov ch, 0
    add ax, 4
    mov bx, ax
    mov si, %1
    mov di, 0xC400
    SEG_DS 0xE000
    call 0x4000:LIB_COPY_PALETTES
    pop ds
%endmacro

formation_palette_body:
    pusha
    push ds
    push es
    TINT 0xB818
    pop es
    pop ds
    popa
    retf
tint1_body:
    TINT 0xBC20
    retf
tint2_body:
    TINT 0xBE80
    retf
tint3_body:
    TINT 0xBD60
    retf

; --- Raster transitions ---

; Ports 0x10-0x13 <- the four bytes.
%macro SCROLL 4
    mov al, %1
    out 0x10, al
    mov al, %2
    out 0x11, al
    mov al, %3
    out 0x12, al
    mov al, %4
    out 0x13, al
%endmacro

; Screen %1 from (0, 0), %2 x 10 cells, with the blank word 0x01FF.
%macro BLANK 2
    mov al, %1
    mov bx, 0
    mov cx, 0x0A00 + %2
    mov dx, 0x01FF
    call 0x4000:LIB_FILL_RECT
%endmacro

%macro FULL_WINDOW 0
    in al, 0x00
    or al, 0x20
    out 0x00, al
    mov al, 0
    out 0x08, al
    out 0x09, al
    mov al, 223
    out 0x0A, al
    mov al, 143
    out 0x0B, al
%endmacro

init_rows:
    mov bx, 0xC885
    mov ax, 0
    mov dx, 0xDF00
    mov cx, 80
.entry:
    mov [ss:bx], ax
    mov [ss:bx+2], dx
    add bx, 4
    loop .entry
    ret

; CX entries from the first move on by DL, stopping at 112.
sweep_rows:
    mov bx, 0xC885
.entry:
    mov al, [ss:bx]
    add al, dl
    cmp al, 112
    jbe .store
    mov al, 112
.store:
    mov ah, 0
    mov [ss:bx], ax
    mov [ss:bx+2], al
    add bx, 4
    loop .entry
    ret

sweep_body:
    pusha
    push ds
    push es
    push ss
    call init_rows
    mov cx, 16
.white:
    push cx
    mov ax, 0
    mov cx, 4
    call 0x4000:LIB_BRIGHTEN_STEP
    call 0x4000:LIB_WAIT_VBLANK
    call 0x4000:LIB_DMA_PALETTES
    pop cx
    loop .white
    mov word [ss:0xFFE0], 0x0FFF
    in al, 0x01
    mov ah, al
    in al, 0x00
    push ax
    mov al, 0xF0
    out 0x01, al
    BLANK 0, 32
    call 0x4000:LIB_WAIT_VBLANK
    FULL_WINDOW
    cli
    mov al, 1
    out 0xA4, al
    mov al, 0
    out 0xA5, al
    mov al, 3
    out 0xA2, al
    mov word [ss:0x009C], 0xC681
    mov word [ss:0x009E], 0x6000
    in al, 0xB2
    or al, 0x80
    out 0xB2, al
    sti
    mov bx, 0
.copy_row:
    mov si, 0
.copy_cell:
    mov ax, [ss:bx+si+0x1800]
    mov di, bx
    add di, si
    add di, 0x07C0
    and di, 0x07FF
    mov [ss:di+0x1000], ax
    add si, 2
    cmp si, 28
    jb .copy_cell
    add bx, 64
    cmp bx, 640
    jb .copy_row
    BLANK 1, 14
    mov cx, 1
.column:
    push cx
    cmp cx, 39
    ja .middle
    mov dl, 2
    call sweep_rows
    mov cx, 4
    call 0x4000:LIB_WAIT_FRAMES
    jmp .next
.middle:
    cmp cx, 79
    ja .late
    mov dl, 1
    call sweep_rows
    mov cx, 2
    call 0x4000:LIB_WAIT_FRAMES
    jmp .next
.late:
    mov cx, 80
    mov dl, 1
    call sweep_rows
    call 0x4000:LIB_WAIT_VBLANK
.next:
    pop cx
    inc cx
    cmp cx, 215
    jbe .column
    BLANK 0, 32
    BLANK 1, 32
    call 0x4000:LIB_WAIT_VBLANK
    cli
    mov al, 0x40
    out 0xB2, al
    sti
    SCROLL 8, 0, 0, 4
    mov al, 0
    call 0x6000:0x2E00
    mov cx, 32
    call 0x4000:LIB_WAIT_FRAMES
    mov cx, 16
.back:
    push cx
    mov ax, 0
    mov cx, 4
    call 0x4000:LIB_STEP_TOWARD
    mov cx, 4
    call 0x4000:LIB_WAIT_FRAMES
    call 0x4000:LIB_DMA_PALETTES
    pop cx
    loop .back
    pop ax
    out 0x00, al
    mov al, ah
    out 0x01, al
    pop ss
    pop es
    pop ds
    popa
    retf

shutter_body:
    pusha
    push ds
    push es
    push ss
    call init_rows
    call 0x4000:LIB_WAIT_VBLANK
    in al, 0x01
    mov ah, al
    in al, 0x00
    push ax
    FULL_WINDOW
    cli
    mov al, 0
    out 0x03, al
    mov word [ss:0x0090], 0xC7C2
    mov word [ss:0x0092], 0x6000
    in al, 0xB2
    or al, 0x10
    out 0xB2, al
    sti
    mov cx, 1
.step:
    push cx
    push cx
    mov bx, 0xC885
.top:
    mov ax, [ss:bx]
    or ax, ax
    jnz .double
    mov ax, 1
    jmp .top_store
.double:
    shl ax, 1
    cmp ax, 152
    jbe .top_store
    mov ax, 152
.top_store:
    mov [ss:bx], ax
    mov dl, 223
    sub dl, al
    mov [ss:bx+3], dl
    add bx, 4
    loop .top
    pop cx
    mov bx, 0xC885 + 4 * 79
.bottom:
    mov ax, [ss:bx]
    or ax, ax
    jnz .double_down
    mov ax, 0xFFFF
    jmp .bottom_store
.double_down:
    shl ax, 1
    cmp ax, 0xFF70
    jge .bottom_store
    mov ax, 0xFF70
.bottom_store:
    mov [ss:bx], al
    mov byte [ss:bx+1], 0xFF
    neg al
    mov [ss:bx+2], al
    sub bx, 4
    loop .bottom
    mov cx, 4
    call 0x4000:LIB_WAIT_FRAMES
    pop cx
    cmp word [ss:bx+4], 0xFF70
    je .done
    cmp cx, 40
    jae .step
    inc cx
    jmp .step
.done:
    BLANK 1, 28
    call 0x4000:LIB_WAIT_VBLANK
    cli
    mov al, 0x40
    out 0xB2, al
    sti
    pop ax
    out 0x00, al
    mov al, ah
    out 0x01, al
    SCROLL 8, 0, 0, 4
    pop ss
    pop es
    pop ds
    popa
    retf

wave_fade_body:
    pusha
    push ds
    push es
    mov word [ss:0xD6B7], 0
    mov byte [ss:0xD6B5], 0
    mov byte [ss:0xD6B6], 0xFF
    mov al, 0
    out 0x03, al
    mov word [ss:0x0090], 0x4CBC
    mov word [ss:0x0092], 0x6000
    in al, 0xB2
    or al, 0x10
    out 0xB2, al
    mov cx, 256
.frame:
    push cx
    call 0x4000:LIB_WAIT_SCANLINE
    pop cx
    push cx
    mov [ss:0xD6B6], cl
    add byte [ss:0xD6B5], 4
    test byte [ss:0xD6B5], 0x3F
    jnz .wait
    mov al, 0
    mov cl, 15
    call 0x4000:LIB_STEP_DOWN_SELECTED
.wait:
    call 0x4000:LIB_WAIT_VBLANK
    pop cx
    loop .frame
    in al, 0xB2
    and al, 0xEF
    out 0xB2, al
    pop es
    pop ds
    popa
    retf

tile_base:
    dw 768, 808, 848

dissolve_body:
    mov dl, al
    cmp al, 2
    ja .out
    mov bl, al
    mov bh, 0
    shl bx, 1
    mov ax, [cs:bx+tile_base]
    push bx
    imul bx, bx, 6
    mov di, [ss:bx+0xD500]
    mov cx, [ss:bx+0xD506]
    pop bx
    push ax
    mov al, 153
    call 0xD000:0xD434
    pop ax
    push ax
    push cx
    push ds
    push es
    push 0xE000
    pop ds
    push ss
    pop es
    mov si, di
    mov di, 0xDD78
    mov ch, 0
    shl cx, 4
    cld
    rep movsw
    pop es
    pop ds
    pop cx
    pop ax
    mov byte [ss:0xEC79], 0
.step:
    mov byte [ss:0xEC78], 0
    push ax
    push cx
    mov bl, [ss:0xEC79]
    mov bh, 0
    push ds
    SEG_DS 0xE000
    mov ah, [bx+0xBC18]
    pop ds
    mov ch, 0
    shl cx, 5
    mov bx, 0xDD78
    jcxz .masked
.and:
    mov al, [ss:bx]
    and al, ah
    mov [ss:bx], al
    or [ss:0xEC78], al
    inc bx
    loop .and
.masked:
    pop cx
    pop ax
    push ax
    push cx
    SEG_DS 0
    mov si, 0xDD78
    call 0x4000:LIB_COPY_TILES
    pop cx
    pop ax
    inc byte [ss:0xEC79]
    pusha
    mov cx, 5
    call 0x4000:LIB_WAIT_FRAMES
    popa
    cmp byte [ss:0xEC78], 0
    jne .step
    mov dx, 0
    push ss
    pop ds
.out:
    retf

CART_BEGIN 0x400000
start:
    hlt
    jmp start
CART_END start
