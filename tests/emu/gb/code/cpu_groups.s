; Game Boy routines for the processor tests: one routine per instruction group, each ending in
; RET. The table at 0x0200 holds their addresses in the order of the test's Routine enum.

	.area CODE (ABS)

	.org 0x0028		; RST 0x28 target
	ld b, #5
	ret

	.org 0x0200
	.dw alu_add, alu_adc, alu_sub, alu_sbc, alu_and, alu_xor, alu_or, alu_cp
	.dw alu_imm_hl, inc_b, dec_b, inc_dec_hl, add_daa, sub_daa
	.dw rlca_a, rrca_a, rla_a, rra_a, cpl_a, scf_f, ccf_f
	.dw cb_rlc, cb_rrc, cb_rl, cb_rr, cb_sla, cb_sra, cb_swap, cb_srl
	.dw cb_bit_h, cb_bit_hl, cb_res_set
	.dw add_hl_bc, ldhl_sp, add_sp, ld_nn_sp, push_pop_af, ld_sp_hl
	.dw jr_z, jp_nc, call_c, ret_nz, jp_hl, rst_28, reti_ime
	.dw ld_moves, hl_post, high_page, inc_dec_16, halt_here, stop_skip, undefined_ops
	.dw ld_bc_de, jr_loop, jumps_stack

	.org 0x0400
alu_add:	add a, b
	ret
alu_adc:	adc a, b
	ret
alu_sub:	sub a, b
	ret
alu_sbc:	sbc a, b
	ret
alu_and:	and a, b
	ret
alu_xor:	xor a, b
	ret
alu_or:	or a, b
	ret
alu_cp:	cp a, b
	ret
alu_imm_hl:			; immediate and (HL) operands
	add a, #0x10
	sub a, (hl)
	ret
inc_b:	inc b
	ret
dec_b:	dec b
	ret
inc_dec_hl:
	inc (hl)
	inc (hl)
	dec (hl)
	ret
add_daa:	add a, b
	daa
	ret
sub_daa:	sub a, b
	daa
	ret
rlca_a:	rlca
	ret
rrca_a:	rrca
	ret
rla_a:	rla
	ret
rra_a:	rra
	ret
cpl_a:	cpl
	ret
scf_f:	scf
	ret
ccf_f:	ccf
	ret
cb_rlc:	rlc b
	ret
cb_rrc:	rrc b
	ret
cb_rl:	rl b
	ret
cb_rr:	rr b
	ret
cb_sla:	sla b
	ret
cb_sra:	sra b
	ret
cb_swap:	swap b
	ret
cb_srl:	srl b
	ret
cb_bit_h:	bit 7, h
	ret
cb_bit_hl:	bit 0, (hl)
	ret
cb_res_set:
	res 0, (hl)
	set 3, c
	srl (hl)
	ret
add_hl_bc:	add hl, bc
	ret
ldhl_sp:	ldhl sp, #-1
	ret
add_sp:
	add sp, #0x10
	add sp, #-0x10
	ret
ld_nn_sp:	ld (0xC040), sp
	ret
push_pop_af:
	push bc
	pop af
	ret
ld_sp_hl:
	ldhl sp, #0
	ld sp, hl
	ret
jr_z:	jr z, 1$
	ld b, #1
1$:	ret
jp_nc:	jp nc, 1$
	ld b, #1
1$:	ret
call_c:	call c, 1$
	ret
1$:	ld b, #2
	ret
ret_nz:	ret nz
	ld b, #3
	ret
jp_hl:	ld hl, #1$
	jp (hl)
	ld b, #4
1$:	ret
rst_28:	rst 0x28
	ret
reti_ime:	call 1$
	ret
1$:	reti
ld_moves:
	ld b, #0x7E
	ld c, b
	ld d, c
	ld e, d
	ld h, e
	ld l, h
	ld a, l
	ld hl, #0xC000
	ld (hl), b
	ld c, (hl)
	ld (hl), #0x9A
	ret
hl_post:
	ld hl, #0xC010
	ld a, #0x11
	ld (hl+), a
	ld a, #0x22
	ld (hl-), a
	ld a, (hl+)
	ld b, a
	ld a, (hl-)
	ret
high_page:
	ld a, #0x5A
	ldh (0x80), a
	ld c, #0x81
	ldh (c), a
	xor a, a
	ldh a, (c)
	ld b, a
	ldh a, (0x80)
	ld (0xC020), a
	ld a, (0xC020)
	ret
inc_dec_16:
	inc bc
	dec de
	inc sp
	dec sp
	ret
halt_here:
	ld b, #9
	halt
	ld b, #8
	ret
stop_skip:
	stop
	ld b, #6
	ret
undefined_ops:
	.db 0xDD, 0xD3, 0xFC
	ret
ld_bc_de:
	ld (bc), a
	ld a, (de)
	ret
jr_loop:			; counts B down to 0 through the watched address
	ld b, #3
1$:	dec b
	jr nz, 1$
	ret
jumps_stack:			; unconditional JR and JP, PUSH AF and POP DE
	jr 1$
	ld b, #1
1$:	jp 2$
	ld b, #2
2$:	push af
	pop de
	ret
