// The load tab the host adds to the field menu, bank 0x34 (0x347747): the three save rows with
// the party of the row under the cursor, up and down moving (or scrolling the host's longer
// list), A asking to load the row's save and B leaving.

#include <array>

#include "game/data/reads/save_list.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/routines/town/save_load/routines.h"
#include "game/routines/town/save_load/save_screens.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kWaitVblank = 0x0009;
constexpr std::uint16_t kReadKeypad = 0x005C;
constexpr std::uint16_t kKeysHeld = 0xC806;
constexpr std::uint16_t kChoice = 0xD843;
constexpr std::uint16_t kMenuExit = 0xD84A;
constexpr std::uint16_t kLoadCancelled = 0xD84B;
constexpr std::uint16_t kCursorPositions = 0x784E;
// The load screen, called at its ROM address (the cartridge's own code) while its texts are not
// there.
constexpr std::uint32_t kDrawLoadMenuScreen = 0x3479F7;

constexpr std::uint16_t kKeyB = 0x08;
constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeyUp = 0x10;
constexpr std::uint16_t kKeyDown = 0x40;

constexpr std::uint8_t kSoundMove = 146;
constexpr std::uint8_t kSoundAccept = 147;
constexpr std::uint8_t kSoundCancel = 148;
constexpr std::uint8_t kLastRow = 2;
constexpr std::int32_t kSceneLoadTab = 1;

void draw_cursor(Machine& m) {
  m.regs->di = kCursorPositions;
  draw_load_menu_cursor_call_core(m);
}

void draw_preview(Machine& m) {
  m.set_al(m.rd8(0, kRamMenuRow));
  m.regs->cx = 5;
  m.regs->bx = static_cast<std::uint16_t>(m.al() * 0x500 + 0x306);
  draw_save_party_preview_core(m);
}

void redraw(Machine& m) {
  draw_cursor(m);
  if (save_screens::load_screen_texts_available(m)) {
    draw_load_menu_screen_call_core(m);
  } else {
    m.call_near_at(kDrawLoadMenuScreen);  // the cartridge's own screen texts
  }
  draw_preview(m);
  dma_sprite_table_core(m);
  m.call_far(kBank34Segment, kWaitVblank);
  dma_palettes_core(m);
}

// The cursor one row on, wrapping within the game's three rows; true when the host's longer
// list scrolled instead (the rows must then be redrawn).
bool move_row(Machine& m, bool down) {
  if (SaveSlots* extended = extended_save_slots(m); extended != nullptr) {
    return scroll_save_list(m, *extended, down);
  }
  const std::uint8_t row = m.rd8(m.regs->ss, m.regs->si);
  std::uint8_t next = 0;
  if (down) {
    next = row + 1 > m.dl() ? 0 : static_cast<std::uint8_t>(row + 1);
  } else {
    next = row == 0 ? m.dl() : static_cast<std::uint8_t>(row - 1);
  }
  m.set_al(next);
  m.wr8(m.regs->ss, m.regs->si, next);
  return false;
}

}  // namespace

namespace save_screens {

void open_load_screen(Machine& m) {
  m.regs->ds = 0;
  m.regs->ax = 0;
  for (const std::uint16_t at : {kRamMenuRow, kChoice, kMenuExit, kLoadCancelled}) m.wr8(0, at, 0);
  read_last_save_slot_core(m);
  m.wr8(0, kRamMenuRow, m.al());
  clear_second_screen_map(m);
  constexpr std::array<std::array<std::uint8_t, 2>, 9> kPorts = {{{0x00, 0x07},
                                                                  {0x01, 0x00},
                                                                  {0x10, 0x08},
                                                                  {0x11, 0x00},
                                                                  {0x12, 0x08},
                                                                  {0x13, 0xFC},
                                                                  {0x07, 0x32},
                                                                  {0x05, 0x00},
                                                                  {0x06, 0x20}}};
  // Each value goes out through AL, which keeps the last one.
  for (const auto& [port, value] : kPorts) {
    m.set_al(value);
    m.out8(port, value);
  }
}

}  // namespace save_screens

void run_load_tab_core(Machine& m) {
  hooks::emit(hooks::Event::save_menu, m, hooks::scene_open(kSceneLoadTab));
  UiSceneScope scope{&m, hooks::Event::save_menu};
  save_screens::open_load_screen(m);
  redraw(m);
  for (;;) {
    m.call_far(kBank34Segment, kReadKeypad);
    const std::uint16_t keys = m.rd16(0, kKeysHeld);
    m.regs->ax = keys;
    m.set_dl(kLastRow);
    m.regs->si = kRamMenuRow;
    if ((keys & kKeyB) != 0) {
      m.set_al(1);
      m.wr8(0, kLoadCancelled, 1);
      play_sound_effect_core(m, kSoundCancel);
      break;
    }
    if ((keys & kKeyA) != 0) {
      play_sound_effect_core(m, kSoundAccept);
      confirm_load_slot_core(m);
      if ((m.regs->flags & emu::V30MZ::kCF) != 0) break;
      redraw(m);
      continue;
    }
    if ((keys & (kKeyUp | kKeyDown)) != 0) {
      if (move_row(m, (keys & kKeyUp) == 0)) {
        // tamrok: the load screen clears only its title rows of the second map, as the game's
        // list never changes under it; the host's scrolled list must not keep the texts of the
        // slots it scrolled away.
        clear_second_screen_map(m);
        play_sound_effect_core(m, kSoundMove);
        redraw(m);
        continue;
      }
      draw_preview(m);
      play_sound_effect_core(m, kSoundMove);
    }
    draw_cursor(m);
    dma_sprite_table_core(m);
    dma_palettes_core(m);
    m.call_far(kBank34Segment, kWaitVblank);
  }
  scope.dismiss();
  hooks::emit(hooks::Event::save_menu, m, hooks::kSceneClose);
}

void run_load_tab(Machine& m) {
  run_load_tab_core(m);
  // A load that started a new game may have left for another bank; only a return to the field
  // menu's bank pops the return address.
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

}  // namespace tamrok::game
