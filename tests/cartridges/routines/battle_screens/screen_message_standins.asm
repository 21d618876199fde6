; Stand-ins for the battle screens' short messages (bank 0x36): the lines of keys, the actor's and
; the target's name lines, the status-ended lines, the two-popup sentences, the meat menu's prompt
; and result and the two surprise lines, written from the routines' descriptions, for the
; differential tests in tests/game/routines/battle_screens. Each entry sits at the game's ROM
; address and jumps to a body placed from 0xE200 on; the tests lay the entries and the bodies
; over the battle screens' stand-in cartridge, whose word list, popup and name builders these
; call (they run as natives on both sides). These are stand-ins, not the game's code.
%include "cart.inc"
%include "routines/battle/battle_messages.inc"

%define ACTOR_WORDS  0xD60F
%define TARGET_WORDS 0xD62F
%define ITEM_WORDS   0xD64F
%define ACTOR_NAME   0x9E1B     ; the actor's name into ACTOR_WORDS
%define TARGET_NAME  0x9D8E     ; the target's name into TARGET_WORDS
%define MONSTER_NAME 0x6000:0x517E  ; AL = monster, DI = buffer: its name as words
%define MEMBER_NAME  0x6000:0x51C2  ; AL = member, DI = buffer: its name as words

; The name line (%1 = TARGET_NAME or ACTOR_NAME), then the keys %2..: one popup, every register
; kept.
%macro NAME_LINE 2-*
    SAVE
    call %1
  %if %1 == TARGET_NAME
    QBUF TARGET_WORDS, 0
  %else
    QBUF ACTOR_WORDS, 0
  %endif
  %rep %0 - 1
    %rotate 1
    QKEY %1, 0xFF
  %endrep
    POPUP
    RESTORE
    ret
%endmacro

; The keys %1.. alone on one line, every register kept.
%macro KEY_LINE 1-*
    SAVE
    QKEY %1, 0
  %rep %0 - 1
    %rotate 1
    QKEY %1, 0xFF
  %endrep
    POPUP
    RESTORE
    ret
%endmacro

CART_BANK 0x36
    AT 0xA053
    jmp item_failed_body
    AT 0xA15F
    jmp eliminated_body
    AT 0xA36D
    jmp missed_body
    AT 0xA969
    jmp target_attack_body
    AT 0xAA33
    jmp recovered_body
    AT 0xABBD
    jmp meat_prompt_body
    AT 0xAC12
    jmp meat_result_body
    AT 0xAC7D
    jmp actor_paralysis_ended_body
    AT 0xB073
    jmp actor_awakened_body
    AT 0xB0F7
    jmp actor_paralyzed_body
    AT 0xB1BA
    jmp no_effect_body
    AT 0xB28D
    jmp paralysis_ended_body
    AT 0xB2E2
    jmp poison_ended_body
    AT 0xB38C
    jmp curse_ended_body
    AT 0xB3E1
    jmp sight_restored_body
    AT 0xB436
    jmp sanity_restored_body
    AT 0xC2EB
    jmp party_surprise_body
    AT 0xC333
    jmp enemy_surprise_body
    AT 0xC3A9
    jmp group_defeated_body

    AT 0xE200
; --- Lines of keys ---

eliminated_body:
    KEY_LINE 0x162
missed_body:
    KEY_LINE 0x16B
no_effect_body:
    KEY_LINE 0x1B3
enemy_surprise_body:
    KEY_LINE 0x20A

; --- A name and keys ---

actor_paralysis_ended_body:
    NAME_LINE ACTOR_NAME, 0x199
actor_awakened_body:
    NAME_LINE ACTOR_NAME, 0x1AE
actor_paralyzed_body:
    NAME_LINE ACTOR_NAME, 0x1B0
group_defeated_body:
    NAME_LINE TARGET_NAME, 0x20C

; The status-ended lines: the target's name and two keys.
paralysis_ended_body:
    NAME_LINE TARGET_NAME, 0x1B8, 0x1B9
poison_ended_body:
    NAME_LINE TARGET_NAME, 0x1BA, 0x1BB
curse_ended_body:
    NAME_LINE TARGET_NAME, 0x1BE, 0x1BF
sight_restored_body:
    NAME_LINE TARGET_NAME, 0x1C0, 0x1C1
sanity_restored_body:
    NAME_LINE TARGET_NAME, 0x1C2, 0x1C3

; The leader (RAM 0xD0E3) named from the party's records, then key 0x209.
party_surprise_body:
    SAVE
    mov al, [ss:0xD0E3]
    mov di, ACTOR_WORDS
    call MEMBER_NAME
    QBUF ACTOR_WORDS, 0
    QKEY 0x209, 0xFF
    POPUP
    RESTORE
    ret

; --- Sentences over two popups: every buffer filled before the first ---

; The actor's name, 0x15D, the name of the item the target chose (AL = 0, DX = 1), 0x15E; then
; 0x15F alone.
item_failed_body:
    SAVE
    call ACTOR_NAME
    mov ah, [ss:0xDBFD]
    mov al, 0
    mov dx, 1
    call 0x6000:0x5212
    QBUF ACTOR_WORDS, 0
    QKEY 0x15D, 0xFF
    QBUF ITEM_WORDS, 0xFF
    QKEY 0x15E, 0xFF
    POPUP
    QKEY 0x15F, 0
    POPUP
    RESTORE
    ret

; 0x189, 0x18A, the target's name, 0x18B; then 0x18C alone.
target_attack_body:
    SAVE
    call TARGET_NAME
    QKEY 0x189, 0
    QKEY 0x18A, 0xFF
    QBUF TARGET_WORDS, 0xFF
    QKEY 0x18B, 0xFF
    POPUP
    QKEY 0x18C, 0
    POPUP
    RESTORE
    ret

; The actor's name, 0x18E; then 0x18F alone.
recovered_body:
    SAVE
    call ACTOR_NAME
    QBUF ACTOR_WORDS, 0
    QKEY 0x18E, 0xFF
    POPUP
    QKEY 0x18F, 0
    POPUP
    RESTORE
    ret

; --- The meat menu ---

; The meat monster's name (RAM 0xD719), 0x195, 0x196.
meat_prompt_body:
    SAVE
    mov al, [ss:0xD719]
    mov di, ACTOR_WORDS
    call MONSTER_NAME
    QBUF ACTOR_WORDS, 0
    QKEY 0x195, 0xFF
    QKEY 0x196, 0xFF
    POPUP
    RESTORE
    ret

; The name of the member who ate (the actor), 0x197, the new monster's name (RAM 0xD715), 0x198.
meat_result_body:
    SAVE
    call ACTOR_NAME
    mov al, [ss:0xD715]
    mov di, TARGET_WORDS
    call MONSTER_NAME
    QBUF ACTOR_WORDS, 0
    QKEY 0x197, 0xFF
    QBUF TARGET_WORDS, 0xFF
    QKEY 0x198, 0xFF
    POPUP
    RESTORE
    ret
bodies_end:

CART_BEGIN 0x400000
start:
    hlt
    jmp start
CART_END start
