// The sound driver's registered entries (bank 0x3D): each runs its body and returns as the
// cartridge's routine does. The small entries that only set a byte or two live here whole.

#include "game/routines/story/routines.h"
#include "game/routines/story/sound_internal.h"
#include "game/runtime/computed.h"

namespace tamrok::game {
using namespace sound;

void sound_init(Machine& m) {
  sound_init_body(m);
  computed::far_return(m);
}
void sound_tick(Machine& m) {
  sound_tick_body(m);
  computed::far_return(m);
}
void sound_reset_driver_state(Machine& m) {
  sound_reset_driver_state_core(m);
  computed::near_return(m);
}
void sound_update_channel_vibrato(Machine& m) {
  sound_update_channel_vibrato_core(m);
  computed::far_return(m);
}
void sound_update_channel_volume(Machine& m) {
  sound_update_channel_volume_core(m);
  computed::far_return(m);
}
void sound_compute_tied_note_volume(Machine& m) {
  sound_compute_tied_note_volume_core(m);
  computed::far_return(m);
}
void sound_mark_note_ended(Machine& m) {
  sound_mark_note_ended_core(m);
  computed::far_return(m);
}
void sound_apply_pending_duty_overrides(Machine& m) {
  sound_apply_pending_duty_overrides_core(m);
  computed::far_return(m);
}
void sound_reset_pending_duty_overrides(Machine& m) {
  set8(m, kOutputState, ram8(m, kOutputState) & ~2 & 0xFF);
  computed::near_return(m);
}
// CH = mask of records, CL = tempo nibble: applied when one of them next ends a note.
void sound_init_fade_state(Machine& m) {
  set8(m, kTempoMask, m.ch());
  set8(m, kTempoNibble, m.cl());
  set8(m, kNoteEnded, 0);
  computed::far_return(m);
}
void sound_decode_track_commands(Machine& m) {
  sound_decode_track_commands_core(m);
  computed::near_return(m);
}
void sound_dispatch_record(Machine& m) {
  sound_dispatch_record_core(m);
  computed::near_return(m);
}
void sound_reserve_channels_4(Machine& m) {
  sound_reserve_channels_core(m, 4, 0x0F);
  computed::far_return(m);
}
void sound_reserve_channels_3(Machine& m) {
  sound_reserve_channels_core(m, 3, 0x07);
  computed::far_return(m);
}
void sound_reserve_channels_2(Machine& m) {
  sound_reserve_channels_core(m, 2, 0x03);
  computed::far_return(m);
}
void sound_reserve_channels_1(Machine& m) {
  sound_reserve_channels_core(m, 1, 0x01);
  computed::far_return(m);
}
// Until the matching end, a tick numbers the records it processes from 4.
void sound_request_begin(Machine& m) {
  set8(m, kFirstIndex, 4);
  set8(m, kKeyed, m.al());
  computed::far_return(m);
}
void sound_request_end(Machine& m) {
  set8(m, kFirstIndex, 0);
  set8(m, kKeyed, 0);
  computed::far_return(m);
}
// When a lower record holds the channel, the caller's caller gets control back: the caller's
// return address is dropped into AX.
void guard_reserved_sound_channel(Machine& m) {
  m.regs->ax = busy_bits(m);
  if (m.regs->ax != 0) m.regs->ax = computed::pop(m);
  computed::near_return(m);
}
void sound_advance_shared_portamento(Machine& m) {
  sound_advance_shared_portamento_core(m);
  computed::far_return(m);
}
void sound_silence_channel(Machine& m) {
  l3dcde3(m);
  computed::near_return(m);
}
void sound_deactivate_channel(Machine& m) {
  l3dce19(m);
  computed::near_return(m);
}
void sound_update_noise_gate(Machine& m) {
  l3dce3c(m);
  computed::near_return(m);
}
void sound_clear_channel_slot(Machine& m) {
  for (std::uint16_t i = 0; i < kRecordSize; ++i) set8(m, at(m.regs->bx, i), 0);
  computed::near_return(m);
}
void sound_mute_output(Machine& m) {
  set8(m, kMutedControl, m.in8(0x90));
  m.out8(0x90, 0);
  m.set_al(0);
  computed::far_return(m);
}
void sound_unmute_output(Machine& m) {
  m.out8(0x90, ram8(m, kMutedControl));
  m.set_al(ram8(m, kMutedControl));
  computed::far_return(m);
}
void sound_channel_reset(Machine& m) {
  sound_channel_reset_entry_core(m);
  computed::far_return(m);
}
void sound_request(Machine& m) {
  sound_request_core(m);
  computed::far_return(m);
}
void play_sound_effect(Machine& m) {
  play_sound_effect_entry_core(m);
  computed::far_return(m);
}

}  // namespace tamrok::game
