#pragma once

// The story scenes' command dispatcher and the field frame's three scene handler trampolines,
// bank 0x3C, with the two sound routines the scene commands share. A scene command or handler is
// a near routine of bank 0x3C, reached through the game's computed-call table (a handler not
// translated yet runs as the cartridge's own code).

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

// The command table at ROM 0x3C001C holds this many words.
inline constexpr std::uint8_t kSceneCommandCount = 73;

// AL = the command index, CS = 0xC000: runs the command with every register but FLAGS kept
// around it, and returns true. An index of 73 or more is left to the cartridge's code: CS:IP =
// 0xC000:0x0015 (0x0017 for a zero word) with the register frame pushed, and false; false too
// when the command left through another CS.
bool dispatch_intro_command_core(Machine& m);
void dispatch_intro_command(Machine& m);  // native, ROM 0x3C0000 (far return)

// The handler whose offset stands in RAM 0xD501, 0xD505 or 0xD503, run with CS = 0xC000 and BX =
// its offset; AX, CX, DX, BX, BP, SI, DI, DS, ES and SS kept, FLAGS as the handler leaves them.
void run_field_pre_sprite_callback_core(Machine& m);
void run_field_pre_sprite_callback(Machine& m);
void run_field_post_sprite_callback_core(Machine& m);
void run_field_post_sprite_callback(Machine& m);
void run_field_npc_callback_core(Machine& m);
void run_field_npc_callback(Machine& m);

// Effect AL played, or music AL requested, unless the window display is on (RAM 0xC812); every
// register but FLAGS kept.
void play_intro_sound_if_enabled_core(Machine& m);
void play_intro_sound_if_enabled(Machine& m);
void request_intro_music_if_enabled_core(Machine& m);
void request_intro_music_if_enabled(Machine& m);

}  // namespace tamrok::game
