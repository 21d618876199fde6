#pragma once

// The natives of the story part's rows: the sound driver's entries (bank 0x3D). The entries the
// rest of the game calls, with their bodies, are in sound_driver.h; the opening, the title screen
// and the story intro in intro.h; the title menu, the prologue and the vignettes in title.h.

#include "game/routines/story/intro.h"
#include "game/routines/story/sound_driver.h"
#include "game/routines/story/title.h"
#include "game/runtime/machine.h"

namespace tamrok::game {

void sound_init(Machine& m);
void sound_tick(Machine& m);
void sound_reset_driver_state(Machine& m);
void sound_update_channel_vibrato(Machine& m);
void sound_update_channel_volume(Machine& m);
void sound_compute_tied_note_volume(Machine& m);
void sound_mark_note_ended(Machine& m);
void sound_apply_pending_duty_overrides(Machine& m);
void sound_reset_pending_duty_overrides(Machine& m);
void sound_init_fade_state(Machine& m);
void sound_decode_track_commands(Machine& m);
void sound_dispatch_record(Machine& m);
void sound_reserve_channels_4(Machine& m);
void sound_reserve_channels_3(Machine& m);
void sound_reserve_channels_2(Machine& m);
void sound_reserve_channels_1(Machine& m);
void sound_request_begin(Machine& m);
void sound_request_end(Machine& m);
void guard_reserved_sound_channel(Machine& m);
void sound_advance_shared_portamento(Machine& m);
void sound_silence_channel(Machine& m);
void sound_deactivate_channel(Machine& m);
void sound_update_noise_gate(Machine& m);
void sound_clear_channel_slot(Machine& m);
void sound_mute_output(Machine& m);
void sound_unmute_output(Machine& m);

}  // namespace tamrok::game
