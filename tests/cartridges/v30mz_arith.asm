; Instruction cases for the V30MZ interpreter: ALU forms, INC/DEC/NEG/NOT, multiplication and
; division, shifts and rotates, decimal adjustments. The expected results are in
; tests/emu/v30mz_arith_test.cpp; each case starts with every register 0 except SP = 0x2000 and
; CS = 0xF000, and ends at its HLT (or the shared interrupt handler's).
%include "cart.inc"
CART_BEGIN 0x10000
%include "v30mz_cases.inc"
; MULLATCH: a multiplication that overflows, leaving CF/OF set in the multiplier's latch.
%macro MULLATCH 0
  mov al, 0x80
  mov bl, 0x02
  mul bl
%endmacro

handler:
  hlt

; --- ALU forms ---
CASE 'add_mem8_reg8'
  mov byte [0x0100], 0x7F
  mov al, 0x01
T add [0x0100], al
END

CASE 'adc_r16_carry_in'
  FL 0x0001
  mov ax, 0xFFFF
T adc ax, bx
END

CASE 'sbb_acc_imm8_borrow'
  FL 0x0001
T sbb al, 0x00
END

CASE 'cmp_mem16_keeps_operand'
  mov word [0x0100], 0x1234
  mov cx, 0x1235
T cmp [0x0100], cx
END

CASE 'alu_82_is_80'
  mov dl, 0x0F
T db 0x82, 0xC2, 0x01           ; add dl, 1 through the alias
END

CASE 'alu_83_sign_extends'
  mov bx, 0x0005
T sub bx, byte -6
END

CASE 'xor_clears_cf_of_af'
  FL 0x0815
  mov al, 0x0F
T xor al, 0xF0
END

CASE 'test_mem8_imm'
  mov byte [0x0100], 0x80
T test byte [0x0100], 0x80
END

CASE 'and_high_bytes'
  mov ah, 0xF0
  mov bh, 0x3C
T and ah, bh
END

CASE 'or_mem16_disp8'
  mov bx, 0x00F0
  mov word [0x0100], 0x8000
  mov si, 0x0001
T or [bx + 0x10], si
END

; --- INC, DEC, NEG, NOT ---
CASE 'inc16_overflow_keeps_cf'
  FL 0x0001
  mov ax, 0x7FFF
T inc ax
END

CASE 'dec_mem8_overflow'
  mov byte [0x0100], 0x80
T dec byte [0x0100]
END

CASE 'neg8_0x80'
  mov cl, 0x80
T neg cl
END

CASE 'neg16_zero'
  FL 0x0001
T neg dx
END

CASE 'not_mem16_keeps_flags'
  FL 0x08D5
  mov word [0x0100], 0x00FF
T not word [0x0100]
END

; --- Multiplication: AF, PF, SF cleared and ZF set by every form ---
CASE 'mul8_upper_half'
  mov al, 0x80
  mov bl, 0x02
T mul bl
END

CASE 'mul8_fits'
  FL 0x00D5
  mov al, 3
  mov bl, 5
T mul bl
END

CASE 'mul16'
  mov ax, 0x1234
  mov cx, 0x0100
T mul cx
END

CASE 'imul8_overflow'
  mov al, 0xFF
  mov bl, 0x80
T imul bl
END

CASE 'imul16_fits'
  FL 0x0895
  mov ax, 0xFFFE
  mov bx, 0x0003
T imul bx
END

CASE 'imul_imm8_fits'
  mov si, 0x0100
T imul di, si, byte -2
END

CASE 'imul_imm16_overflow'
  mov bx, 0x4000
T imul ax, bx, word 0x0004
END

; --- Division ---
CASE 'div8_keeps_mul_latch'
  MULLATCH
  mov ax, 0x0007
  mov cl, 2
T div cl
END

CASE 'div8_zf_odd_quotient'
  FL 0x0095
  mov ax, 15
  mov cl, 5
T div cl
END

CASE 'div8_zf_even_quotient'
  FL 0x0040
  mov ax, 16
  mov cl, 4
T div cl
END

CASE 'div16'
  FL 0x08D5
  mov dx, 0x0001
  mov ax, 0x0003
  mov bx, 0x0002
T div bx
END

CASE 'div16_zf_clears_cf_of'
  MULLATCH
  xor dx, dx
  mov ax, 9
  mov bx, 3
T div bx
END

CASE 'div8_by_zero'
  VEC 0
  FL 0x00D5
  mov ax, 0x1234
T div bl
R
END

CASE 'div8_overflow_keeps_mul_latch'
  VEC 0
  MULLATCH
  mov ax, 0x0200
  mov cl, 2
T div cl
R
END

CASE 'div16_by_zero_clears_cf_of'
  VEC 0
  MULLATCH
  xor dx, dx
  mov ax, 5
T div cx
R
END

CASE 'idiv8'
  mov ax, 0xFFF9
  mov bl, 2
T idiv bl
END

CASE 'idiv8_8000_by_zero'
  mov ax, 0x8000
T idiv bl
END

CASE 'idiv8_by_zero'
  VEC 0
  FL 0x0801
  mov ax, 0x0100
T idiv bl
R
END

CASE 'idiv8_quotient_128'
  VEC 0
  MULLATCH
  mov ax, 0x0100
  mov cl, 2
T idiv cl
R
END

CASE 'idiv16_by_minus_one'
  FL 0x08D5
  mov dx, 0xFFFF
  mov ax, 0xFFF6
  mov bx, 0xFFFF
T idiv bx
END

CASE 'idiv16_overflow'
  VEC 0
  mov dx, 0x8000
  xor ax, ax
  mov bx, 0xFFFF
T idiv bx
R
END

CASE 'idiv16_80000000_by_zero'
  FL 0x0895
  mov dx, 0x8000
T idiv bx
END

CASE 'idiv16_remainder_sign'
  mov dx, 0xFFFF
  mov ax, 0xFFF9
  mov cx, 2
T idiv cx
END

; --- Shifts and rotates ---
CASE 'shl_count0_keeps_cf'
  FL 0x0001
  mov al, 0x40
T shl al, cl
END

CASE 'shl_count9'
  FL 0x0001
  mov al, 0xFF
  mov cl, 9
T shl al, cl
END

CASE 'rcl_count9_ring'
  FL 0x0001
  mov al, 0x5A
T rcl al, 9
END

CASE 'shr1_of'
  mov al, 0x80
T shr al, 1
END

CASE 'shr2_of'
  FL 0x0811
  mov al, 0x80
  mov cl, 2
T shr al, cl
END

CASE 'sar16'
  mov ax, 0x8001
T sar ax, 1
END

CASE 'rol16_count17'
  FL 0x00D4
  mov bx, 0x8001
  mov cl, 17
T rol bx, cl
END

CASE 'ror8'
  mov dl, 0x01
T ror dl, 1
END

CASE 'rcr8'
  FL 0x0001
  mov dl, 0x02
T rcr dl, 1
END

CASE 'sal_slot_imm_zeroes'
  FL 0x0001
  mov al, 0xC3
T db 0xC0, 0xF0, 0x03           ; group 2 /6, count 3
END

CASE 'sal_slot_by1_is_shl'
  mov al, 0xC3
T db 0xD0, 0xF0                 ; group 2 /6, count 1
END

CASE 'ror_count32_writes_of'
  FL 0x0001
  mov al, 0x40
  mov cl, 0x20
T ror al, cl
END

CASE 'sar_count0_writes_flags'
  FL 0x00D5
  mov al, 0x81
T sar al, cl
END

CASE 'shl_mem16_imm'
  mov word [0x0100], 0x4001
T shl word [0x0100], 2
END

; --- Decimal adjustments ---
CASE 'daa_both_nibbles'
  mov al, 0x9A
T daa
END

CASE 'daa_overflow'
  mov al, 0x7A
T daa
END

CASE 'daa_keeps_af'
  FL 0x0010
  mov al, 0x11
T daa
END

CASE 'das_both_nibbles'
  mov al, 0x9A
T das
END

CASE 'das_cf_only_from_tests'
  FL 0x0010
  mov al, 0x03
T das
END

CASE 'aaa_adjusts'
  mov ax, 0x000B
T aaa
END

CASE 'aaa_no_adjust'
  FL 0x0800
  mov ax, 0x0035
T aaa
END

CASE 'aas_adjusts'
  FL 0x0010
  mov ax, 0x0202
T aas
END

CASE 'aam10'
  FL 0x0811
  mov al, 0x4F
T aam
END

CASE 'aam7'
  mov al, 100
T aam 7
END

CASE 'aam0'
  VEC 0
  FL 0x0095
  mov ax, 0x1240
T aam 0
R
END

CASE 'aad10'
  mov ax, 0x0709
T aad
END

CASE 'aad16_carry'
  mov ax, 0x09F0
T aad 0x10
END

CART_END handler
