// The inn's visit, bank 0x34 (0x348D57): the field frozen, the inn's tiles loaded, and the
// two-row choice run frame by frame until the player leaves with B, cancels, or stays the night.

#include "game/routines/library/routines.h"
#include "game/routines/registry.h"
#include "game/routines/town/routines.h"
#include "game/routines/town/town_internal.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;
using town::play_sound;

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kPressedKeys = 0xC806;
constexpr std::uint16_t kInnCursor = 0xD841;
// Row 0's handler word is at 0x8DED and row 1's at 0x8DEF.
constexpr std::uint16_t kChoiceHandlers = 0x8DED;  // CS: one word per row
constexpr std::uint16_t kServiceTiles = 0xC89B;    // CS: twelve tiles of cursor and frame
constexpr std::uint16_t kKeyB = 0x08;
constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeyUp = 0x10;
constexpr std::uint16_t kKeyDown = 0x40;
constexpr int kInnScene = 8;

// The cursor, the sprite table and palettes to the display, and one frame.
void show_frame(Machine& m) {
  draw_inn_confirmation_cursor_call_core(m);
  dma_sprite_table_core(m);
  dma_palettes_core(m);
  m.call_far(kBank34Segment, 0x0009);  // wait_vblank
}

}  // namespace

void run_inn_menu_core(Machine& m) {
  UiSceneScope scene{&m, hooks::Event::service_menu};
  hooks::emit(hooks::Event::service_menu, m, hooks::scene_open(kInnScene));
  // Taken before any register is changed, so the normal exit can hand the caller's values back.
  const emu::V30MZRegisters saved = *m.regs;
  const std::uint16_t cs = m.regs->cs;
  // The scope is dismissed before the closing event is emitted, so the scene is not closed a
  // second time when the scope ends.
  const auto leave = [&m, &scene] {
    scene.dismiss();
    hooks::emit(hooks::Event::service_menu, m, hooks::kSceneClose);
  };

  m.regs->ax = 0;
  m.regs->ds = 0;
  save_field_display_for_menu_core(m);
  // A changed CS means the call has left this menu. The saved registers are not restored then, as
  // that would overwrite the new CS.
  if (m.regs->cs != cs) return leave();
  m.regs->ds = kBank34Segment;
  m.regs->ax = 0x00E4;
  m.regs->cx = 0x000C;
  m.regs->si = kServiceTiles;
  copy_tiles_core(m);
  m.regs->ax = 0;
  m.regs->ds = 0;
  m.regs->es = 0;
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kInnCursor, 0);
  draw_inn_confirmation_cursor_call_core(m);
  draw_inn_screen_call_core(m);
  dma_sprite_table_core(m);
  dma_palettes_core(m);
  m.call_far(kBank34Segment, 0x0009);  // wait_vblank

  for (;;) {
    m.call_far(kBank34Segment, 0x005C);  // read_keypad
    const auto keys = static_cast<std::uint16_t>(
        hooks::filter(hooks::Value::service_confirm_keys, m, m.rd16(ss, kPressedKeys), {0, 0, 0}));
    m.regs->ax = keys;
    // DL holds the last row's number, which the wrapping below uses, and SI the address of the
    // cursor byte.
    m.set_dl(1);
    m.regs->si = kInnCursor;
    // B is tested before A, so pressing both leaves the inn.
    if ((keys & kKeyB) != 0) {
      play_sound(m, 148);
      break;
    }
    if ((keys & kKeyA) != 0) {
      m.regs->bx = static_cast<std::uint16_t>(2 * m.rd8(ss, kInnCursor));
      m.regs->ax = m.rd16(m.regs->cs, static_cast<std::uint16_t>(kChoiceHandlers + m.regs->bx));
      dispatch_computed_handler_core(m, m.regs->ax);
      if (m.regs->cs != cs) return leave();
      // CF set by the handler ends the visit. With CF clear the inn's screen is drawn again and
      // the loop goes on.
      if ((m.regs->flags & V30MZ::kCF) != 0) break;
      draw_inn_screen_call_core(m);
    } else if ((keys & (kKeyUp | kKeyDown)) != 0) {
      const std::uint8_t row = m.rd8(ss, kInnCursor);
      std::uint8_t next = 0;
      if ((keys & kKeyUp) != 0) {
        // Up from row 0 wraps to row 1; down from row 1 gives 2, which exceeds DL, and wraps to
        // row 0.
        next = row == 0 ? m.dl() : static_cast<std::uint8_t>(row - 1);
      } else {
        next = row + 1 > m.dl() ? 0 : static_cast<std::uint8_t>(row + 1);
      }
      m.set_al(next);
      m.wr8(ss, kInnCursor, next);
      play_sound(m, 146);
    }
    show_frame(m);
  }
  restore_saved_menu_buffers_call_core(m);
  // The flags left by restoring the buffers are carried past the register restore, so the caller
  // gets its own registers back but these flags.
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
  leave();
}

void run_inn_menu(Machine& m) {
  run_inn_menu_core(m);
  // The far return is made only while CS is still bank 0x34; otherwise control has already moved
  // elsewhere.
  if (m.regs->cs == kBank34Segment) computed::far_return(m);
}

}  // namespace tamrok::game
