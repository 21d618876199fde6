// The extended event commands, bank 0x35 (0x3587F2-0x358831 and 0x35886C-0x3588A7): the
// dispatcher of the second command table (16 words at ROM 0x358812 by the event code's high
// nibble), the sound and music requests, the music fades, and the hand-over of a story-scene
// command to the scene dispatcher of bank 0x3C.

#include "game/routines/registry.h"
#include "game/routines/scripts/event_commands/event_internal.h"
#include "game/routines/scripts/event_commands/routines.h"
#include "game/routines/story/scene_commands.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

using namespace event_commands;

namespace {

constexpr std::uint16_t kExtendedCommands = 0x8812;
constexpr std::uint16_t kMusicRequest = 0xC820;
constexpr std::uint16_t kSoundRequest = 0xC821;
// The offset behind `event_run_intro_command`'s far call, where its RET lies.
constexpr std::uint16_t kAfterSceneCall = 0x8881;
constexpr std::uint8_t kFadeIn = 1;
constexpr std::uint8_t kFadeOut = 2;

// The sound driver's channel reset in `mode` with the step in AL's low nibble and the period in
// its high nibble. The cartridge's names call these slides of the pitch; the driver fades the
// music's volume in (mode 1) or out (mode 2).
void start_music_fade(Machine& m, std::uint8_t mode) {
  const std::uint8_t argument = m.al();
  m.set_cl(computed::bit_and<std::uint8_t>(m, argument, 0x0F));
  m.set_ch(computed::shift_right<std::uint8_t>(m, argument, 4, false));
  m.regs->ax = mode;
  (void)bank_call(m, kSoundSegment, sound_channel_reset_entry_core);
}

}  // namespace

void event_dispatch_extended_command_core(Machine& m) {
  m.regs->bx = 0;
  m.regs->ax = 0;
  m.set_bl(m.rd8(m.regs->ss, kEventCode));
  m.set_al(m.rd8(m.regs->ss, kEventArgument));
  m.regs->bx =
      computed::bit_and<std::uint16_t>(m, static_cast<std::uint16_t>(m.regs->bx >> 3), 0x1E);
  m.regs->bx = m.rd16(m.regs->cs, static_cast<std::uint16_t>(kExtendedCommands + m.regs->bx));
  computed::test<std::uint16_t>(m, m.regs->bx, m.regs->bx);
  if (m.regs->bx == 0) return;
  dispatch_computed_handler_core(m, m.regs->bx);
}

void event_dispatch_extended_command(Machine& m) {
  event_dispatch_extended_command_core(m);
  return_to_field(m);
}

void event_play_immediate_sound_core(Machine& m) {
  (void)bank_call(m, kSoundSegment, play_sound_effect_entry_core);
}

void event_play_immediate_sound(Machine& m) {
  event_play_immediate_sound_core(m);
  return_to_field(m);
}

void event_set_music_request_core(Machine& m) {
  m.wr8(m.regs->ss, kMusicRequest, m.al());
}

void event_set_music_request(Machine& m) {
  event_set_music_request_core(m);
  return_to_field(m);
}

void event_set_sound_request_core(Machine& m) {
  m.wr8(m.regs->ss, kSoundRequest, m.al());
}

void event_set_sound_request(Machine& m) {
  event_set_sound_request_core(m);
  return_to_field(m);
}

void event_run_intro_command_core(Machine& m) {
  const std::uint16_t cs = m.regs->cs;
  if (m.al() >= kSceneCommandCount) {
    // The scene dispatcher leaves such an index to its own cartridge code, whose far return
    // comes back behind this routine's far call.
    computed::push(m, cs);
    computed::push(m, kAfterSceneCall);
  }
  m.regs->cs = kSceneSegment;
  if (dispatch_intro_command_core(m)) m.regs->cs = cs;
}

void event_run_intro_command(Machine& m) {
  event_run_intro_command_core(m);
  return_to_field(m);
}

void event_start_upward_portamento_core(Machine& m) {
  start_music_fade(m, kFadeIn);
}

void event_start_upward_portamento(Machine& m) {
  event_start_upward_portamento_core(m);
  return_to_field(m);
}

void event_start_downward_portamento_core(Machine& m) {
  start_music_fade(m, kFadeOut);
}

void event_start_downward_portamento(Machine& m) {
  event_start_downward_portamento_core(m);
  return_to_field(m);
}

}  // namespace tamrok::game
