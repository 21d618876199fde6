; The cartridge of the game-routine test rig (tests/game/rig): 4 MiB like the game's, so that
; with the reset bank setting code segments 0x4000-0xF000 run ROM banks 0x34-0x3F. Bank 0x34
; holds ROM routines at fixed addresses for natives to replace or call; the code bank (0x3F,
; CS = 0xF000) holds the scenarios a test starts at. Bank 0x3E begins with a table of the
; addresses, which the rig checks against its constants (tests/game/rig/rig_cartridge.h).
%include "cart.inc"

RESULT_AX      equ 0x0200
LOOP_COUNT     equ 0x0202
ROM_KEYPAD     equ 0x0204
RESULT_CX      equ 0x0206
RESULT_FLAGS   equ 0x0208
DONE           equ 0x020A
RANDOM_COUNTER equ 0xC80A
VBLANK_COUNTER equ 0xC80C
VBLANK_FLAG    equ 0xC80E

%macro SETUP 0
    cli
    xor ax, ax
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov sp, 0x2000
%endmacro

%macro FINISH 0
    mov [RESULT_AX], ax
    mov [RESULT_CX], cx
    pushf
    pop word [RESULT_FLAGS]
    mov byte [DONE], 1
%%halt:
    hlt
    jmp %%halt
%endmacro

CART_BANK 0x34
    times 0x0009 - ($ - $$) db 0xFF
wait_flag:                      ; 0x340009: clears the VBlank flag and halts until the VBlank
    mov byte [VBLANK_FLAG], 0   ; interrupt has counted it up (DS = 0); far return
.wait:
    test byte [VBLANK_FLAG], 0xFF
    jnz .done
    hlt
    jmp .wait
.done:
    retf

    times 0x005C - ($ - $$) db 0xFF
read_keypad:                    ; 0x34005C: stands in for the game's keypad routine
    inc word [ROM_KEYPAD]
    retf

    times 0x0100 - ($ - $$) db 0xFF
far_add:                        ; 0x340100: AX += BX, CX = 0x1111, CF set; far return
    add ax, bx
    mov cx, 0x1111
    stc
    retf

    times 0x0180 - ($ - $$) db 0xFF
near_sub:                       ; 0x340180: AX -= BX; near return
    sub ax, bx
    ret

    times 0x01BD - ($ - $$) db 0xFF
random_byte:                    ; 0x3401BD: the game's draw: counter + 1, AX = table byte
    pushf                       ; at (counter + VBlank counter) & 0xFF; keeps FLAGS
    push bx
    push ds
    xor bx, bx
    mov ds, bx
    inc word [RANDOM_COUNTER]
    mov bx, [RANDOM_COUNTER]
    add bx, [VBLANK_COUNTER]
    and bx, 0x00FF
    mov al, [cs:bx + random_table]
    xor ah, ah
    pop ds
    pop bx
    popf
    retf

    times 0x0300 - ($ - $$) db 0xFF
routine_callout:                ; 0x340300: a routine whose translation calls out to both
    call 0x4000:far_add
    call near_sub
    inc ax
    retf

    times 0x0500 - ($ - $$) db 0xFF
rom_calls_routine:              ; 0x340500: ROM code calling that routine
    call 0x4000:routine_callout
    add ax, 0x0100
    retf

    times 0x0600 - ($ - $$) db 0xFF
irq_count_vblank:               ; 0x340600: VBlank handler: counts the flag up (DS = 0) and
    push ax                     ; acknowledges the cause
    inc byte [VBLANK_FLAG]
    mov al, 0x40
    out 0xB6, al
    pop ax
    iret

    times 0x0BD7 - ($ - $$) db 0xFF
random_table:                   ; 0x340BD7: 256 bytes, a permutation of 0-255
%assign i 0
%rep 256
    db (i * 167 + 13) & 0xFF
%assign i i + 1
%endrep

    times 0xFFFF - ($ - $$) db 0xFF
    inc ax                      ; 0x34FFFF: the bank's last byte, under the return trap

CART_BANK 0x3E
    db "RIG1"
    dw read_keypad, far_add, near_sub, routine_callout, rom_calls_routine
    dw start, scenario_callout, scenario_nested
    dw random_byte, random_table, wait_flag, irq_count_vblank

CART_BEGIN 0x400000

start:                          ; F000:0000: the keypad loop
    SETUP
.loop:
    call 0x4000:read_keypad
    inc word [LOOP_COUNT]
    jmp .loop

    times 0x0100 - ($ - $$) db 0xFF
scenario_callout:               ; F000:0100: AX = 5, BX = 7, far call of routine_callout
    SETUP
    mov ax, 5
    mov bx, 7
    call 0x4000:routine_callout
    FINISH

    times 0x0200 - ($ - $$) db 0xFF
scenario_nested:                ; F000:0200: the same through rom_calls_routine
    SETUP
    mov ax, 5
    mov bx, 7
    call 0x4000:rom_calls_routine
    FINISH

CART_END start
