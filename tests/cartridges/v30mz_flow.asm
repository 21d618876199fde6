; Instruction cases for the V30MZ interpreter: moves and stack, string instructions, jumps,
; calls and returns, software interrupts and the opcodes the 8086 leaves open. The expected
; results are in tests/emu/v30mz_flow_test.cpp; each case starts with every register 0 except
; SP = 0x2000 and CS = 0xF000, and ends at its HLT (or the shared interrupt handler's).
%include "cart.inc"
CART_BEGIN 0x10000
%include "v30mz_cases.inc"
; JBIT jcc, bit: adds 1 << bit to BX when the jump is taken (LEA keeps the flags).
%macro JBIT 2
  %1 %%taken
  jmp short %%next
%%taken:
  lea bx, [bx + (1 << %2)]
%%next:
%endmacro
; JALL: all sixteen conditional jumps, condition code n setting bit n of BX.
%macro JALL 0
  JBIT jo, 0
  JBIT jno, 1
  JBIT jb, 2
  JBIT jnb, 3
  JBIT jz, 4
  JBIT jnz, 5
  JBIT jbe, 6
  JBIT ja, 7
  JBIT js, 8
  JBIT jns, 9
  JBIT jp, 10
  JBIT jnp, 11
  JBIT jl, 12
  JBIT jge, 13
  JBIT jle, 14
  JBIT jg, 15
%endmacro

handler:
  hlt

; --- Moves and the stack ---
CASE 'push_sp'
T push sp
END

CASE 'pop_sp'
  push word 0x1234
T pop sp
END

CASE 'push_sp_group5'
T db 0xFF, 0xF4                 ; push sp through 0xFF /6
END

CASE 'pusha'
  mov ax, 1
  mov cx, 2
  mov dx, 3
  mov bx, 4
  mov bp, 6
  mov si, 7
  mov di, 8
T pusha
END

CASE 'popa_skips_sp'
  push word 0x1111
  push word 0x2222
  push word 0x3333
  push word 0x4444
  push word 0x5555
  push word 0x6666
  push word 0x7777
  push word 0x8888
T popa
END

CASE 'enter_level0'
  mov bp, 0x3000
T enter 4, 0
END

CASE 'enter_level2'
  mov bp, 0x1800
  mov word [0x17FE], 0xAAAA
T enter 8, 2
END

CASE 'leave'
  mov bp, 0x1F00
  mov word [0x1F00], 0x4321
T leave
END

CASE 'modrm_default_segments'
  mov ax, 0x0030
  mov ss, ax
  mov ax, 0x0040
  mov es, ax
  mov word [ss:0x0010], 0x1111
  mov word [es:0x0010], 0x2222
  mov word [0x0010], 0x3333
  mov bp, 0x0010
T mov cx, [bp]                  ; BP-based: SS
  mov dx, [es:bp]               ; override
  mov bx, [di + 0x10]           ; DS
END

CASE 'xchg_mem16'
  mov word [0x0100], 0x1234
  mov ax, 0xABCD
T xchg [0x0100], ax
END

CASE 'mov_sreg_bit5_ignored'
  mov ax, 0x1234
T db 0x8E, 0xE0                 ; segment field 4: ES
END

CASE 'mov_from_sreg_bit5_ignored'
  mov ax, 0x0050
  mov ds, ax
T db 0x8C, 0xFB                 ; segment field 7: DS
END

CASE 'lea_register_form'
  mov bx, 0x1000
  mov cx, 0x0234
T db 0x8D, 0xC1                 ; rm 1: BX + CX
END

CASE 'lea_register_form_sp'
  mov si, 0x0010
T db 0x8D, 0xD4                 ; rm 4: SI + SP
END

CASE 'les_register_form'
  mov word [0x0110], 0x5678
  mov word [0x0112], 0x9ABC
  mov bp, 0x0100
  mov dx, 0x0010
T db 0xC4, 0xC2                 ; rm 2: SS:BP + DX
END

CASE 'lds_memory'
  mov word [0x0200], 0x1111
  mov word [0x0202], 0x2222
T lds si, [0x0200]
END

CASE 'xlat_override'
  mov ax, 0x0050
  mov es, ax
  mov byte [es:0x0105], 0x77
  mov bx, 0x0100
  mov al, 5
T es xlatb
END

CASE 'sahf_lahf'
  FL 0x0800
  mov ah, 0xFF
T sahf
  mov ah, 0
  lahf
END

CASE 'cbw_cwd'
  mov al, 0x80
T cbw
  cwd
END

CASE 'salc'
  FL 0x0001
T db 0xD6
END

CASE 'moffs_override'
  mov ax, 0x0060
  mov es, ax
  mov word [es:0x0010], 0xBEEF
  xor ax, ax
T es mov ax, [0x0010]
END

CASE 'pop_mem16'
  push word 0x4242
T pop word [0x0300]
END

CASE 'ports'
  mov al, 0x5A
T out 0x42, al
  in al, 0x42
  mov dx, 0x00C3
  mov ax, 0x1234
  out dx, ax
  xor ax, ax
  in ax, dx
END

; --- String instructions ---
CASE 'rep_movsb'
  mov word [0x0100], 0x0201
  mov byte [0x0102], 0x03
  mov si, 0x0100
  mov di, 0x0200
  mov cx, 3
T rep movsb
END

CASE 'movsw_down'
  std
  mov word [0x0104], 0xCAFE
  mov si, 0x0104
  mov di, 0x0204
T movsw
END

CASE 'rep_stosw'
  mov ax, 0xA5A5
  mov di, 0x0300
  mov cx, 2
T rep stosw
END

CASE 'repe_cmpsb'
  mov word [0x0100], 'AB'
  mov byte [0x0102], 'C'
  mov word [0x0200], 'AB'
  mov byte [0x0202], 'D'
  mov si, 0x0100
  mov di, 0x0200
  mov cx, 5
T repe cmpsb
END

CASE 'repne_scasb'
  mov word [0x0200], 'xy'
  mov word [0x0202], 'zQ'
  mov al, 'Q'
  mov di, 0x0200
  mov cx, 10
T repne scasb
END

CASE 'rep_cx0'
  mov si, 0x0100
  mov di, 0x0200
T rep movsb
END

CASE 'lodsw_override'
  mov ax, 0x0070
  mov es, ax
  mov word [es:0x0010], 0x1357
  mov si, 0x0010
T es lodsw
END

CASE 'rep_outsb'
  mov word [0x0100], 0x2211
  mov si, 0x0100
  mov dx, 0x0080
  mov cx, 2
T rep outsb
END

CASE 'insw'
  mov al, 0x34
  out 0x50, al
  mov al, 0x12
  out 0x51, al
  mov dx, 0x0050
  mov di, 0x0400
T insw
END

; --- Jumps, loops, calls and returns ---
CASE 'jcc_none'
  FL 0x0000
T JALL
END

CASE 'jcc_all'
  FL 0x08D5
T JALL
END

CASE 'jcc_sign'
  FL 0x0080
T JALL
END

CASE 'jcc_overflow_zero_carry'
  FL 0x0841
T JALL
END

CASE 'jcc_parity'
  FL 0x0004
T JALL
END

CASE 'loop'
  mov cx, 3
%$l:
T inc ax
  loop %$l
END

CASE 'loopnz'
  mov cx, 5
%$l:
T inc al
  cmp al, 2
  loopnz %$l
END

CASE 'loopz'
  mov cx, 5
%$l:
T inc bx
  cmp bx, 2
  loopz %$l
END

CASE 'jcxz'
T jcxz %$skip
  mov ax, 1
%$skip:
END

CASE 'call_ret'
T call %$f
R
  mov bx, 0x22
  hlt
%$f:
  mov ax, 0x11
  ret
END

CASE 'call_far_retf_imm'
  push word 0x1234
T call CART_CODE_SEG:%$f
R
  hlt
%$f:
  mov ax, 0x11
  retf 2
END

CASE 'call_far_pushes_first'
  mov word [0x1FFC], %$bad
  mov word [0x1FFE], CART_CODE_SEG
T call far [0x1FFC]
R
  mov ax, 0x600D
  hlt
%$bad:
  mov ax, 0xBAD0
END

CASE 'jmp_far_register_form'
  mov bx, 0x0100
  mov di, 0x0010
  mov word [0x0110], %$target
  mov word [0x0112], CART_CODE_SEG
T db 0xFF, 0xEF                 ; rm 7: DS:BX + DI
  hlt
%$target:
  mov ax, 1
END

CASE 'call_near_byte_group'
  mov bx, %$f
T db 0xFE, 0xD3                 ; 0xFE /2 acts as call bx
R
  hlt
%$f:
  mov ax, 0x77
  mov bx, 0
END

CASE 'jmp_near_mem'
  mov word [0x0100], %$target
T jmp [0x0100]
  hlt
%$target:
  mov ax, 2
END

; --- Software interrupts ---
CASE 'int3'
  VEC 3
  FL 0x0201
T int3
R
END

CASE 'int_n'
  VEC 0x21
  FL 0x0ED5
T int 0x21
R
END

CASE 'into_taken'
  VEC 4
  FL 0x0800
T into
R
END

CASE 'into_not_taken'
  VEC 4
T into
END

CASE 'bound_inside_signed'
  VEC 5
  mov word [0x0100], 0xFFFB
  mov word [0x0102], 0x000A
  mov ax, 0x0005
T bound ax, [0x0100]
END

CASE 'bound_outside'
  VEC 5
  mov word [0x0100], 0xFFFB
  mov word [0x0102], 0x000A
  mov ax, 0x000B
T bound ax, [0x0100]
R
END

CASE 'iret_masks_flags'
  push word 0xFEFF
  push cs
  push word %$back
T iret
%$back:
END

; --- Opcodes the 8086 leaves open ---
CASE 'one_byte_nops'
  FL 0x0001
T db 0x0F, 0x63, 0x64, 0x65, 0x66, 0x67, 0x9B
END

CASE 'group3_reg_slot1'
  FL 0x0801
  mov ax, 0x00FF
T db 0xF6, 0xC8, 0x00           ; byte form, register operand
  db 0xF7, 0xC8, 0x00, 0x00     ; word form
END

CASE 'group3_mem_slot1_tests'
  mov byte [0x0100], 0x0F
T db 0xF6, 0x0E, 0x00, 0x01, 0xF0  ; test byte [0x0100], 0xF0
END

CASE 'group5_slot7'
  FL 0x0001
  mov ax, 5
T db 0xFF, 0xF8                 ; register operand
  db 0xFF, 0xBE, 0x34, 0x12     ; [bp + 0x1234]: the displacement is skipped
END

CASE 'escape_two_bytes'
T db 0xD8, 0x06                 ; no displacement follows on the V30MZ
  db 0xB0, 0x11                 ; mov al, 0x11
  db 0xB4, 0x22                 ; mov ah, 0x22
END

CART_END handler
