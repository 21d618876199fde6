#pragma once

// The game's sound driver (bank 0x3D): the entries the rest of the game calls. Music goes through
// `sound_request_core`, effects through `play_sound_effect_core`, fades and the end of a fade
// through `sound_channel_reset_core`. None of them waits, so routines that do not run on a fiber
// may call them directly.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

// AL = music id: installs the song's tracks into the music records 4-7, ending any fade, with
// the output muted meanwhile. Keeps AX, CX, DX, BX, SI, DI, BP and DS; sets the interrupt flag.
void sound_request_core(Machine& m);
void sound_request(Machine& m);  // native, ROM 0x3DD36F (far return)

// Installs effect `id` into the effect records 0-3 at once; every register is kept.
void play_sound_effect_core(Machine& m, std::uint8_t id);
// The same with the id in AL, as the ROM entry takes it.
void play_sound_effect_entry_core(Machine& m);
void play_sound_effect(Machine& m);  // native, ROM 0x3DD434 (far return)

// AL = fade mode (0 ends any fade, 1 fades in, 2 fades out), CL = step, CH = period in frames,
// AH = fade-out depth (0: 15). Keeps DS; sets the interrupt flag.
void sound_channel_reset_entry_core(Machine& m);
inline void sound_channel_reset_core(Machine& m) {
  sound_channel_reset_entry_core(m);
}
void sound_channel_reset(Machine& m);  // native, ROM 0x3DD0DB (far return)

// Mode 0 of the above: any fade ends and the music records get their base volumes back.
void sound_channel_reset_al0(Machine& m);

}  // namespace tamrok::game
