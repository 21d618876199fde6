; A small Game Boy sound driver for the sound host's tests, at the addresses and with the memory
; protocol the host relies on in the Game Boy edition's own driver. It is assembled for the ROM
; window 0x4000-0x7FFF; the tests place it as bank 7 of a 128 KiB program.
;
; Tempo: every play adds the speed byte 0xFFEA to the phase 0xCEC2 and plays one tick per 60.
; Songs: 0xFFE0 requests a song, 0xFFE1 is the one playing; the driver starts the requested one
; whenever the two differ. Song 0 is silence.
; Music channel records at 0xCE00, 0xCE20, 0xCE40: +0 flags (bit 0 of the first: an effect owns
; pulse 1; bit 1 active; bit 7 ended), +1/+2 sequence pointer, +3 ticks left of the note.
; Sequences: duration, frequency low, frequency high | 0xFE speed | 0x00 address (jump) | 0xFF.
; Jingles: 0xFFE2 requests one; the first suspends the music (records to 0xCE60, speed to 0xCEC0,
; song to 0xCEC1, 0xFFE3 = 1); the music resumes once all three records have ended.
; Effects: 0xFFE4 requests one, numbered from 1 (effect n has entry n - 1 of each table), which
; plays a sequence on pulse 1 and one on the noise channel (below, at 0x6AA8); pulse 1 steps through 0xFFEB/0xFFEC with counter 0xCEC3 and is owned by
; bit 0 of 0xCE00, the noise channel through 0xFFED/0xFFEE, 0xCEC4 and bit 0 of 0xCEC7.

	.area CODE (ABS)

	.org 0x4000
	jp init
	jp play_main

	.org 0x4030
play_main:
	call music_request
	nop
	call jingle		; 0x4034: blanked in the host's dual frames
	call compute_ticks	; B = ticks this frame
	inc b
tick_loop:
	dec b
	jr z, effects
	jr tick_pc

	.org 0x404B
tick_pc:
	jr tick_body		; passed once per tick
effects:
	call effect		; 0x404D: blanked in the host's dual frames
	ret
tick_body:
	push bc
	call music_tick
	pop bc
	jr tick_loop

init:
	jp init_body

; The Game Boy edition's driver keeps its song table's address here, and the bank the music
; player appends for the handheld's cues rewrites it: no code may sit here.
	.org 0x4070
	.dw song_table
init_body:
	ld a, #0x80
	ldh (0x26), a
	ld a, #0x77
	ldh (0x24), a
	ld a, #0xFF
	ldh (0x25), a
	ld hl, #wave
	ld c, #0x30
1$:	ld a, (hl+)
	ldh (c), a
	inc c
	ld a, c
	cp a, #0x40
	jr nz, 1$
	ld a, #60
	ldh (0xEA), a
	ld a, #0xF0
	ld (0xCEC5), a
	ret

; B = the number of ticks this frame; the phase keeps the remainder.
compute_ticks:
	ld a, (0xCEC2)
	ld l, a
	ldh a, (0xEA)
	add a, l
	ld l, a
	ld a, #0
	adc a, #0
	ld h, a
	ld b, #0
1$:	ld a, h
	or a, a
	jr nz, 2$
	ld a, l
	cp a, #60
	jr c, 3$
2$:	ld a, l
	sub a, #60
	ld l, a
	ld a, h
	sbc a, #0
	ld h, a
	inc b
	jr 1$
3$:	ld a, l
	ld (0xCEC2), a
	ret

music_request:
	ldh a, (0xE0)
	ld b, a
	ldh a, (0xE1)
	cp a, b
	ret z
	ld a, b
	ldh (0xE1), a
	; fall through

; Starts song A on the three music records.
start_song:
	ld l, a
	ld h, #0
	add hl, hl
	add hl, hl
	add hl, hl
	ld de, #song_table
	add hl, de
	ld a, (hl+)
	or a, a
	jr z, 1$
	ldh (0xEA), a
1$:	ld a, (hl+)
	ld (0xCEC5), a
	xor a, a
	ldh (0x12), a		; silence until the first notes
	ldh (0x17), a
	ldh (0x1A), a
	ld de, #0xCE00
	call start_channel
	ld de, #0xCE20
	call start_channel
	ld de, #0xCE40
	; fall through

; DE = record, HL = the song's sequence pointer for it; HL moves past the pointer.
start_channel:
	ld a, (hl+)
	ld c, a
	ld a, (hl+)
	ld b, a
	push hl
	ld h, d
	ld l, e
	ld a, (hl)
	and a, #1		; an effect's ownership of pulse 1 stays
	ld (hl), a
	ld a, b
	or a, c
	jr z, 1$
	set 1, (hl)
	inc hl
	ld (hl), c
	inc hl
	ld (hl), b
	inc hl
	ld (hl), #1
	pop hl
	ret
1$:	set 7, (hl)
	pop hl
	ret

music_tick:
	ld de, #0xCE00
	call channel_step
	call c, note_pulse1
	ld de, #0xCE20
	call channel_step
	call c, note_pulse2
	ld de, #0xCE40
	call channel_step
	ret nc
	jp note_wave

; DE = record. Carry set when a note starts, with B = frequency low and C = high.
channel_step:
	ld a, (de)
	and a, #2
	ret z
	ld h, d
	ld l, e
	inc hl
	inc hl
	inc hl
	dec (hl)
	ret nz
	ld h, d
	ld l, e
	inc hl
	ld a, (hl+)
	ld h, (hl)
	ld l, a
fetch:
	ld a, (hl+)
	or a, a
	jr z, jump
	cp a, #0xFF
	jr z, ended
	cp a, #0xFE
	jr z, set_speed
	ld b, a
	ld a, (hl+)
	ld c, a
	ld a, (hl+)
	push af
	push de
	inc de
	ld a, l
	ld (de), a
	inc de
	ld a, h
	ld (de), a
	inc de
	ld a, b
	ld (de), a
	pop de
	ld b, c
	pop af
	ld c, a
	scf
	ret
jump:
	ld a, (hl+)
	ld h, (hl)
	ld l, a
	jr fetch
set_speed:
	ld a, (hl+)
	ldh (0xEA), a
	jr fetch
ended:
	ld a, (de)
	and a, #0xFD
	or a, #0x80		; clears carry: no note
	ld (de), a
	ret

note_pulse1:
	xor a, a
	call sweep_write
	ld a, #0x80
	ldh (0x11), a
	ld a, (0xCEC5)
	ldh (0x12), a
	ld a, b
	ldh (0x13), a
	ld a, c
	or a, #0x80
	ldh (0x14), a
	ret

note_pulse2:
	ld a, #0x80
	ldh (0x16), a
	ld a, (0xCEC5)
	ldh (0x17), a
	ld a, b
	ldh (0x18), a
	ld a, c
	or a, #0x80
	ldh (0x19), a
	ret

note_wave:
	ld a, #0x80
	ldh (0x1A), a
	xor a, a
	ldh (0x1B), a
	ld a, #0x20
	ldh (0x1C), a
	ld a, b
	ldh (0x1D), a
	ld a, c
	or a, #0x80
	ldh (0x1E), a
	ret

; HL = source, DE = destination, C = count.
copy:
	ld a, (hl+)
	ld (de), a
	inc de
	dec c
	jr nz, copy
	ret

	.org 0x43E2
sweep_write:
	ldh (0x10), a		; blanked while an effect owns pulse 1 in shadow mode
	ret

	.org 0x4400
wave:	.db 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF
	.db 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00

; Songs, 8 bytes each: speed (0 = keep), pulse envelope, the three channels' sequences (0 = unused).
	.org 0x5000
song_table:
	.db 0, 0
	.dw 0, 0, 0
	.db 0, 0xF0		; 1: two pulses, a 6-tick introduction and an 8-tick loop
	.dw melody1, melody2, 0
	.db 0, 0xF0		; 2: a steady 440 Hz tone at level 15
	.dw tone440, 0, 0
	.db 0, 0x70		; 3: a steady 1,049 Hz tone at level 7
	.dw tone1049, 0, 0
	.db 30, 0xF0		; 4: sets its own speed of 30
	.dw tone440, 0, 0
	.db 240, 0xF0		; 5: sets speed 0 on its first tick and loops every tick
	.dw stall, 0, 0
	.db 0, 0xF0		; 6: a jingle on pulse 2
	.dw 0, jingle_notes, 0
	.db 0, 0xF0		; 7: one note of 250 ticks: no repeat for 250 ticks
	.dw long_note, 0, 0
	.db 0, 0xF0		; 8: the wave channel at 2047, for the benchmarks
	.dw 0, 0, wave_top

melody1:
	.db 6
	.dw 1750
m1_loop:
	.db 4
	.dw 1798
	.db 4
	.dw 1839
	.db 0
	.dw m1_loop
melody2:
	.db 8
	.dw 1546
	.db 0
	.dw melody2
tone440:
	.db 60
	.dw 1750
	.db 0
	.dw tone440
tone1049:
	.db 60
	.dw 1923
	.db 0
	.dw tone1049
stall:
	.db 0xFE, 0
stall_loop:
	.db 1
	.dw 1750
	.db 0
	.dw stall_loop
jingle_notes:
	.db 4
	.dw 1500
	.db 4
	.dw 1600
	.db 0xFF
long_note:
	.db 250
	.dw 1750
	.db 0xFF
wave_top:
	.db 200
	.dw 2047
	.db 0
	.dw wave_top

	.org 0x6A44
jingle:
	ldh a, (0xE2)
	or a, a
	jr z, jingle_resume
	ld b, a
	xor a, a
	ldh (0xE2), a
	ldh a, (0xE3)
	or a, a
	jr nz, 1$
	push bc
	ld hl, #0xCE00
	ld de, #0xCE60
	ld c, #0x60
	call copy
	ldh a, (0xEA)
	ld (0xCEC0), a
	ldh a, (0xE1)
	ld (0xCEC1), a
	ld a, #1
	ldh (0xE3), a
	pop bc
1$:	ld a, b
	cp a, #9		; past the song table (a cue appended for the handheld): the jingle tune
	jr c, 2$
	ld a, #6
2$:	jp start_song
jingle_resume:
	ldh a, (0xE3)
	or a, a
	ret z
	ld a, (0xCE00)
	ld hl, #0xCE20
	and a, (hl)
	ld hl, #0xCE40
	and a, (hl)
	bit 7, a
	ret z
	ld hl, #0xCE60
	ld de, #0xCE00
	ld c, #0x60
	call copy
	ld a, (0xCEC0)
	ldh (0xEA), a
	ld a, (0xCEC1)
	ldh (0xE1), a
	xor a, a
	ldh (0xE3), a
	ret

; Effects, laid out as in the Game Boy edition's driver, whose tables the music player moves and
; extends when it appends the handheld's effects: each effect has an entry in two tables of 16-bit
; sequence addresses, the first's sequence played on pulse 1, the second's on the noise channel.
; The routine loads each table's address with an instruction whose operand stands at 0x6AB5 and
; 0x6AC3, where the appender points them at the moved tables; no other code may sit there.
	.org 0x6AA8
effect:
	ldh a, (0xE4)
	or a, a
	jr z, effect_steps
	dec a			; effects count from 1: effect n plays entry n - 1
	add a, a
	ld e, a
	ld d, #0		; DE = 2 × (the effect number - 1), below 0x100 for every effect
	nop
	nop
	.org 0x6AB4
	ld hl, #first_effects	; operand at 0x6AB5
	add hl, de
	ld c, #0xEB
	call take_pulse
	xor a, a
	ldh (0xE4), a
	nop
	nop
	.org 0x6AC2
	ld hl, #second_effects	; operand at 0x6AC3
	add hl, de
	ld c, #0xED
	call take_noise
effect_steps:
	call effect_pulse
	jp effect_noise

; HL = a table entry, C = the channel's sequence pointer in high RAM. A channel whose sequence is
; empty is left as it is (to the music, or to the effect that plays on it); otherwise the pointer
; is set and the result is NZ.
take_sequence:
	ld a, (hl+)
	ld h, (hl)
	ld l, a
	ld a, (hl)
	or a, a
	ret z
	ld a, l
	ldh (c), a
	inc c
	ld a, h
	ldh (c), a
	ret			; NZ: the sequence's first byte was not 0

take_pulse:
	call take_sequence
	ret z
	ld a, #1		; the first step plays at once
	ld (0xCEC3), a
	ld hl, #0xCE00
	set 0, (hl)		; takes pulse 1
	ret

take_noise:
	call take_sequence
	ret z
	ld a, #1
	ld (0xCEC4), a
	ld hl, #0xCEC7
	set 0, (hl)
	ret

; Pulse steps: the step's length in frames, then the bytes of NR10, NR11, NR12, NR13 and NR14
; (the last with its trigger bit); a length of 0 ends the sequence.
effect_pulse:
	ld a, (0xCE00)
	and a, #1
	ret z
	ld hl, #0xCEC3
	dec (hl)
	ret nz
	ldh a, (0xEB)
	ld l, a
	ldh a, (0xEC)
	ld h, a
	ld a, (hl+)
	or a, a
	jr z, 2$
	ld (0xCEC3), a
	ld c, #0x10
1$:	ld a, (hl+)		; NR10-NR14
	ldh (c), a
	inc c
	ld a, c
	cp a, #0x15
	jr nz, 1$
	ld a, l
	ldh (0xEB), a
	ld a, h
	ldh (0xEC), a
	ret
2$:	ld a, (0xCE00)		; releases pulse 1 to the music's last registers
	and a, #0xFE
	ld (0xCE00), a
	xor a, a
	ldh (0x10), a
	ld a, (0xCE18)
	ldh (0x11), a
	ld a, (0xCE19)
	ldh (0x12), a
	ld a, (0xCE1A)
	ldh (0x13), a
	ld a, (0xCE1B)
	or a, #0x80
	ldh (0x14), a
	ret

; Noise steps: the length in frames, then the bytes of NR42 and NR43; each step triggers.
effect_noise:
	ld a, (0xCEC7)
	and a, #1
	ret z
	ld hl, #0xCEC4
	dec (hl)
	ret nz
	ldh a, (0xED)
	ld l, a
	ldh a, (0xEE)
	ld h, a
	ld a, (hl+)
	or a, a
	jr z, 1$
	ld (0xCEC4), a
	ld a, (hl+)
	ldh (0x21), a
	ld a, (hl+)
	ldh (0x22), a
	ld a, #0x80
	ldh (0x23), a
	ld a, l
	ldh (0xED), a
	ld a, h
	ldh (0xEE), a
	ret
1$:	ld a, (0xCEC7)
	and a, #0xFE
	ld (0xCEC7), a
	xor a, a
	ldh (0x21), a
	ret

; The two tables, 36 effects each (effect 1's entry first), and the empty sequence right after
; them (the host's silence).
	.org 0x6BC7
first_effects:
	.dw blip, silence
	.rept 34
	.dw silence
	.endm
	.org 0x6C0F
second_effects:
	.dw silence, burst
	.rept 34
	.dw silence
	.endm
	.org 0x6C57
silence:
	.db 0
blip:				; effect 1: a falling pulse blip at 1900, then 1850
	.db 6, 0x00, 0x80, 0xF0, 0x6C, 0x87		; 1900 = 0x76C
	.db 6, 0x00, 0x80, 0xA0, 0x3A, 0x87		; 1850 = 0x73A
	.db 0
burst:				; effect 2: a noise burst
	.db 4, 0xF1, 0x35
	.db 0
