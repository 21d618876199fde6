// The field frame, bank 0x35 (0x35059D-0x3505E1, the map effect dispatchers at 0x3593B0 and
// 0x35A2D4): the scene callbacks of bank 0x3C around the player's sprite and the people, the
// per-map frame and display handlers, the VBlank upload of the field's display registers, and
// the counted field wait.

#include "game/routines/field/field_frame/routines.h"
#include "game/routines/field/field_people/routines.h"
#include "game/routines/field/field_sprites/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/registry.h"
#include "game/routines/story/scene_commands.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kSceneSegment = 0xC000;
constexpr std::uint16_t kLibrarySegment = 0x4000;
constexpr std::uint16_t kWaitVblank = 0x0009;
constexpr std::uint16_t kUploadEnable = 0xC813;
constexpr std::uint16_t kOverlayMode = 0xC812;
constexpr std::uint16_t kOverlayTopLeft = 0xC814;
constexpr std::uint16_t kOverlayBottomRight = 0xC816;
constexpr std::uint16_t kMap = 0xD0DC;
constexpr std::uint16_t kScreen1Scroll = 0xD511;
constexpr std::uint16_t kScreen2Scroll = 0xD513;
constexpr std::uint16_t kFrameEffectSuspended = 0xD519;
constexpr std::uint16_t kFrameHandlers = 0xA302;
constexpr std::uint16_t kDisplayHandlers = 0x93D5;  // an odd address: the table is unaligned

// The map's handler from one of the two per-map tables, with AL the bank port's value. The
// area exit, the tile strip and the palette cycle of bank 0x35 and the handlers of the field's
// scripts are all reached through the game's computed-call table.
void run_map_handler(Machine& m, std::uint16_t table, bool suspendable) {
  const KeptRegisters kept = KeptRegisters::of(m);
  const std::uint8_t bank = m.in8(0xC2);
  m.set_al(bank);
  const std::uint8_t suspended = m.rd8(m.regs->ss, kFrameEffectSuspended);
  if (suspendable) m.set_bl(suspended);
  if (!suspendable || suspended == 0) {
    const std::uint8_t map = m.rd8(m.regs->ss, kMap);
    const std::uint16_t handler = m.rd16(m.regs->cs, static_cast<std::uint16_t>(table + 2 * map));
    m.regs->bx = handler;
    if (handler != 0) dispatch_computed_handler_core(m, handler);
  }
  m.out8(0xC2, bank);
  kept.restore(m);
}

}  // namespace

void update_field_frame_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  const std::uint16_t cs = m.regs->cs;
  m.regs->cs = kSceneSegment;
  run_field_pre_sprite_callback_core(m);
  m.regs->cs = kFieldSegment;
  draw_player_sprite_core(m);
  m.regs->cs = kSceneSegment;
  run_field_npc_callback_core(m);
  m.regs->cs = kFieldSegment;
  advance_and_draw_npcs_core(m);
  m.regs->cs = kSceneSegment;
  run_field_post_sprite_callback_core(m);
  m.regs->cs = kFieldSegment;
  advance_player_animation_timers_core(m);
  m.regs->cs = cs;
  update_map_frame_effect_core(m);
  // The VBlank handler uploads the scroll and window registers only during this wait.
  m.wr8(m.regs->ss, kUploadEnable, 1);
  m.call_far(kLibrarySegment, kWaitVblank);
  m.wr8(m.regs->ss, kUploadEnable, 0);
  hooks::emit(hooks::Event::frame_wait, m, {2, 0, 0});
  kept.restore(m);
}

void update_field_frame(Machine& m) {
  update_field_frame_core(m);
  computed::far_return(m);
}

void update_map_frame_effect_core(Machine& m) {
  run_map_handler(m, kFrameHandlers, true);
}

void update_map_frame_effect(Machine& m) {
  update_map_frame_effect_core(m);
  computed::near_return(m);
}

void update_map_display_effect_core(Machine& m) {
  run_map_handler(m, kDisplayHandlers, false);
}

void update_map_display_effect(Machine& m) {
  update_map_display_effect_core(m);
  computed::near_return(m);
}

void upload_field_display(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const bool overlay = m.rd8(ss, kOverlayMode) != 0;
  m.regs->ax = overlay ? 0xF137 : 0xF107;
  m.out8(0x00, m.al());
  m.out8(0x01, 0xF1);
  m.set_al(overlay ? 0x52 : 0x32);
  m.out8(0x07, m.al());
  m.regs->ax = m.rd16(ss, kScreen1Scroll);
  m.out8(0x10, m.al());
  m.out8(0x11, m.ah());
  if (overlay) {
    m.regs->ax = 0;
    m.out8(0x12, 0);
    m.out8(0x13, 0);
    m.regs->ax = m.rd16(ss, kOverlayTopLeft);
    m.out8(0x08, m.al());
    m.out8(0x09, m.ah());
    m.regs->ax = m.rd16(ss, kOverlayBottomRight);
    m.out8(0x0A, m.al());
    m.out8(0x0B, m.ah());
  } else {
    m.regs->ax = m.rd16(ss, kScreen2Scroll);
    m.out8(0x12, m.al());
    m.out8(0x13, m.ah());
  }
  dma_palettes_core(m);
  update_map_display_effect_core(m);
  computed::far_return(m);
}

void wait_field_frames_core(Machine& m) {
  do {
    update_field_frame_core(m);
    m.regs->cx = computed::increment<std::uint16_t>(m, m.regs->cx, true);
  } while (m.regs->cx != 0);
}

void wait_field_frames(Machine& m) {
  wait_field_frames_core(m);
  // The far return is taken only while CS is still the field's bank.
  if (m.regs->cs == kFieldSegment) computed::far_return(m);
}

}  // namespace tamrok::game
