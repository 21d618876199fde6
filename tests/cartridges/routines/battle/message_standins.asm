; Stand-ins of the battle engine's own messages of bank 0x36 (the resistance, reflection and
; no-damage lines, the handlers' actor, target and stat lines, the party's end-of-battle lines),
; written from the routines' descriptions, for the differential tests in
; tests/game/routines/battle. Each entry sits at the game's ROM address and jumps to a body placed
; from 0x36E100 on. These are stand-ins, not the game's code. What they call (the name and number
; builders, the footer and the group suffix, the word list, the popup and the status-ended
; messages) is served on both sides by the translated routines.
%include "cart.inc"
%include "battle_messages.inc"

%define NAME_ACTOR 0x9E1B
%define NAME_TARGET 0x9D8E
%define NAME_DESCRIPTION 0x9DCD
%define NAME_STATUS_ICONS 0x9E02
%define MEMBER_NAME 0x6000:0x51C2
%define ITEM_NAME 0x6000:0x5212
%define NUMBER 0x6000:0x50C3
%define FOOTER 0xA3DE
%define GROUP_SUFFIX 0xA475

; The amount word at RAM 0xDC0B into the number buffer; the digit scratch lies in segment 0.
%macro AMOUNT 0
    xor ax, ax
    mov ds, ax
    mov ax, [ss:0xDC0B]
    call NUMBER
%endmacro

; Party member 0's name into the buffer %1.
%macro LEADER 1
    mov al, 0
    mov di, %1
    call MEMBER_NAME
%endmacro

; The actor's name, then the keys %1... appended, one popup, every register kept.
%macro ACTOR_LINE 1-*
    SAVE
    call NAME_ACTOR
    QBUF 0xD60F, 0
%rep %0
    QKEY %1, 0xFF
%rotate 1
%endrep
    POPUP
    RESTORE
    ret
%endmacro

; The target's name by builder %1, keys %2-%4, the amount, key %5: one popup, registers kept.
%macro STAT_RAISED 5
    SAVE
    call %1
    AMOUNT
    QBUF 0xD62F, 0
    QKEY %2, 0xFF
    QKEY %3, 0xFF
    QKEY %4, 0xFF
    QBUF 0xD66F, 0xFF
    QKEY %5, 0xFF
    POPUP
    RESTORE
    ret
%endmacro

; The target's name with its group suffix; then keys %1 and %2, the amount and key %3.
%macro STAT_LOWERED 3
    SAVE
    call NAME_TARGET
    QBUF 0xD62F, 0
    call GROUP_SUFFIX
    POPUP
    AMOUNT
    QKEY %1, 0
    QKEY %2, 0xFF
    QBUF 0xD66F, 0xFF
    QKEY %3, 0xFF
    POPUP
    RESTORE
    ret
%endmacro

CART_BANK 0x36
    AT 0x9FBD
    jmp element_resistance
    AT 0xA341
    jmp futile_self_destruct
    AT 0xA399
    jmp no_damage
    AT 0xA771
    jmp target_consumed
    AT 0xA907
    jmp target_description
    AT 0xA9F1
    jmp actor_confused
    AT 0xAA95
    jmp party_wiped_out
    AT 0xAADC
    jmp party_victory
    AT 0xAB1B
    jmp party_escaped
    AT 0xAB5A
    jmp actor_fled
    AT 0xAB9C
    jmp cannot_escape
    AT 0xAD9E
    jmp defense_set
    AT 0xAE3A
    jmp defense_raised
    AT 0xAED6
    jmp strength_set
    AT 0xB17B
    jmp actor_self_destructed
    AT 0xB750
    jmp scripture_ineffective
    AT 0xB7AC
    jmp actor_duplicated
    AT 0xB801
    jmp actor_hp_restored
    AT 0xB869
    jmp strength_lowered
    AT 0xB902
    jmp agility_lowered
    AT 0xB99B
    jmp magic_lowered
    AT 0xBACD
    jmp gold_stolen
    AT 0xBB2A
    jmp theft_result
    AT 0xBBF9
    jmp magic_reflected
    AT 0xBCCF
    jmp cured_status
    AT 0xC35C
    jmp multi_hit_count

    AT 0xE100
; The target's name, "resists", the action item's name, "..."; then the closing line alone.
element_resistance:
    SAVE
    call NAME_TARGET
    mov al, 0
    mov ah, [ss:0xDBFC]
    mov dl, 1
    call ITEM_NAME
    QBUF 0xD62F, 0
    QKEY 0x15A, 0xFF
    QBUF 0xD64F, 0xFF
    QKEY 0x15B, 0xFF
    POPUP
    QKEY 0x15C, 0
    POPUP
    RESTORE
    ret

magic_reflected:
    SAVE
    call NAME_TARGET
    QBUF 0xD62F, 0
    QKEY 0x1E5, 0xFF
    POPUP
    QKEY 0x1E6, 0
    POPUP
    RESTORE
    ret

futile_self_destruct:
    SAVE
    QKEY 0x16A, 0
    POPUP
    RESTORE
    ret

; The target's name, the enemy group's count footer, "takes no damage".
no_damage:
    SAVE
    call NAME_TARGET
    QBUF 0xD62F, 0
    call FOOTER
    QKEY 0x16C, 0xFF
    POPUP
    RESTORE
    ret

; The amount leads; the target's name is built but not shown.
target_consumed:
    SAVE
    call NAME_TARGET
    AMOUNT
    QBUF 0xD66F, 0
    QKEY 0x17E, 0xFF
    QKEY 0x17F, 0xFF
    POPUP
    RESTORE
    ret

target_description:
    SAVE
    call NAME_DESCRIPTION
    QBUF 0xD62F, 0
    QKEY 0x187, 0xFF
    POPUP
    QKEY 0x188, 0
    POPUP
    RESTORE
    ret

actor_confused:
    ACTOR_LINE 0x18D
actor_fled:
    ACTOR_LINE 0x193
actor_self_destructed:
    ACTOR_LINE 0x1B2
actor_duplicated:
    ACTOR_LINE 0x1CF, 0x1D0
actor_hp_restored:
    ACTOR_LINE 0x1D1, 0x1D2, 0x1D3

; The wiped-out line keeps the registers; victory, escape and the failed escape leave them as
; their popup left them.
party_wiped_out:
    SAVE
    LEADER 0xD60F
    QBUF 0xD60F, 0
    QKEY 0x190, 0xFF
    POPUP
    RESTORE
    ret

party_victory:
    LEADER 0xD60F
    QBUF 0xD60F, 0
    QKEY 0x191, 0xFF
    POPUP
    ret

party_escaped:
    LEADER 0xD60F
    QBUF 0xD60F, 0
    QKEY 0x192, 0xFF
    POPUP
    ret

cannot_escape:
    QKEY 0x194, 0
    POPUP
    ret

defense_set:
    STAT_RAISED NAME_TARGET, 0x19E, 0x19F, 0x1A0, 0x1A1
defense_raised:
    STAT_RAISED NAME_STATUS_ICONS, 0x1A2, 0x1A3, 0x1A4, 0x1A5
strength_set:
    STAT_RAISED NAME_DESCRIPTION, 0x1A6, 0x1A7, 0x1A8, 0x1A9

strength_lowered:
    STAT_LOWERED 0x1D4, 0x1D5, 0x1D6
agility_lowered:
    STAT_LOWERED 0x1D7, 0x1D8, 0x1D9
magic_lowered:
    STAT_LOWERED 0x1DA, 0x1DB, 0x1DC

; The target's name with its group suffix; then the scripture's line alone.
scripture_ineffective:
    SAVE
    call NAME_TARGET
    QBUF 0xD62F, 0
    call GROUP_SUFFIX
    POPUP
    QKEY 0x1CE, 0
    POPUP
    RESTORE
    ret

gold_stolen:
    SAVE
    AMOUNT
    QBUF 0xD66F, 0
    QKEY 0x1E0, 0xFF
    POPUP
    RESTORE
    ret

; The thief's name, the leader's name in the target buffer; then the closing line alone.
theft_result:
    SAVE
    call NAME_ACTOR
    LEADER 0xD62F
    QBUF 0xD60F, 0
    QKEY 0x1E1, 0xFF
    QBUF 0xD62F, 0xFF
    QKEY 0x1E2, 0xFF
    POPUP
    QKEY 0x1E3, 0
    POPUP
    RESTORE
    ret

multi_hit_count:
    SAVE
    AMOUNT
    QBUF 0xD66F, 0
    QKEY 0x20B, 0xFF
    POPUP
    RESTORE
    ret

; AL: one cured status bit. The lowest set bit decides; knock-out and 0x02 end silently.
cured_status:
    test al, 0x01
    jnz .done
    test al, 0x02
    jnz .done
    test al, 0x04
    jz .sight
    call 0xB38C
    ret
.sight:
    test al, 0x08
    jz .poison
    call 0xB3E1
    ret
.poison:
    test al, 0x10
    jz .sanity
    call 0xB2E2
    ret
.sanity:
    test al, 0x20
    jz .paralysis
    call 0xB436
    ret
.paralysis:
    test al, 0x40
    jz .awake
    call 0xB28D
    ret
.awake:
    test al, 0x80
    jz .done
    call 0xB238
.done:
    ret
