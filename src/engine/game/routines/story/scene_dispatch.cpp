// The story scenes' command dispatcher, bank 0x3C (0x3C0000-0x3C0108): the 73-word command table
// at 0x3C001C behind it, the three trampolines through which the field frame runs the scene
// handlers whose offsets stand in RAM 0xD501, 0xD505 and 0xD503, and the effect and music
// requests that keep quiet while a scene shows the window display.

#include "game/routines/field/field_frame/routines.h"
#include "game/routines/registry.h"
#include "game/routines/story/scene_commands.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kSceneSegment = 0xC000;
constexpr std::uint16_t kSoundSegment = 0xD000;
constexpr std::uint16_t kCommandTable = 0x001C;
// The cartridge's own dispatcher: its near call through BX, and its pops and far return.
constexpr std::uint16_t kCallThroughBx = 0x0015;
constexpr std::uint16_t kEpilogue = 0x0017;
constexpr std::uint16_t kPreSpriteHandler = 0xD501;
constexpr std::uint16_t kPostSpriteHandler = 0xD503;
constexpr std::uint16_t kNpcHandler = 0xD505;
constexpr std::uint16_t kWindowDisplay = 0xC812;
constexpr std::uint16_t kMusicRequest = 0xC820;

void far_return_in_scene_bank(Machine& m) {
  if (m.regs->cs == kSceneSegment) computed::far_return(m);
}

// The registers are kept off the game stack; no test of CS follows the handler.
void run_scene_handler(Machine& m, std::uint16_t word) {
  const KeptRegisters kept = KeptRegisters::of(m);
  m.regs->bx = m.rd16(m.regs->ss, word);
  computed::test<std::uint16_t>(m, m.regs->bx, m.regs->bx);
  if (m.regs->bx != 0) dispatch_computed_handler_core(m, m.regs->bx);
  kept.restore(m);
}

// Whether the window display is off, with the flags of the test of its byte; AX kept.
bool window_display_off(Machine& m) {
  const std::uint8_t shown = m.rd8(m.regs->ss, kWindowDisplay);
  computed::test<std::uint8_t>(m, shown, shown);
  return shown == 0;
}

}  // namespace

bool dispatch_intro_command_core(Machine& m) {
  const std::uint8_t index = m.al();
  menu_save(m);
  m.regs->bx =
      computed::add<std::uint16_t>(m, static_cast<std::uint16_t>(2 * index), kCommandTable, 0);
  m.regs->bx = m.rd16(m.regs->cs, m.regs->bx);
  computed::test<std::uint16_t>(m, m.regs->bx, m.regs->bx);
  if (index >= kSceneCommandCount) {
    // Past the table the cartridge's own code finishes the call, frame and all.
    m.regs->cs = kSceneSegment;
    m.regs->ip = m.regs->bx != 0 ? kCallThroughBx : kEpilogue;
    return false;
  }
  if (m.regs->bx != 0) {
    dispatch_computed_handler_core(m, m.regs->bx);
    if (m.regs->cs != kSceneSegment) return false;
  }
  menu_restore(m);
  return true;
}

void dispatch_intro_command(Machine& m) {
  if (dispatch_intro_command_core(m)) far_return_in_scene_bank(m);
}

void run_field_pre_sprite_callback_core(Machine& m) {
  run_scene_handler(m, kPreSpriteHandler);
}

void run_field_pre_sprite_callback(Machine& m) {
  run_field_pre_sprite_callback_core(m);
  far_return_in_scene_bank(m);
}

void run_field_post_sprite_callback_core(Machine& m) {
  run_scene_handler(m, kPostSpriteHandler);
}

void run_field_post_sprite_callback(Machine& m) {
  run_field_post_sprite_callback_core(m);
  far_return_in_scene_bank(m);
}

void run_field_npc_callback_core(Machine& m) {
  run_scene_handler(m, kNpcHandler);
}

void run_field_npc_callback(Machine& m) {
  run_field_npc_callback_core(m);
  far_return_in_scene_bank(m);
}

void play_intro_sound_if_enabled_core(Machine& m) {
  if (!window_display_off(m)) return;
  (void)bank_call(m, kSoundSegment, play_sound_effect_entry_core);
}

void play_intro_sound_if_enabled(Machine& m) {
  play_intro_sound_if_enabled_core(m);
  if (m.regs->cs == kSceneSegment) computed::near_return(m);
}

void request_intro_music_if_enabled_core(Machine& m) {
  if (window_display_off(m)) m.wr8(m.regs->ss, kMusicRequest, m.al());
}

void request_intro_music_if_enabled(Machine& m) {
  request_intro_music_if_enabled_core(m);
  if (m.regs->cs == kSceneSegment) computed::near_return(m);
}

}  // namespace tamrok::game
