// The name-entry field of the character creation screens (bank 0x34's caret routine), drawn with
// the host font: the host draws the label and the pending name, and the game's own text routine
// draws the caret character from RAM.

#include "game/routines/town/name_entry/name_editor.h"

#include <algorithm>
#include <string>

#include "game/data/player_names.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/session.h"
#include "game/text/reads/cell_text.h"
#include "game/text/reads/host_text.h"

namespace tamrok::game {

namespace {

constexpr std::uint8_t kFieldRow = 1;
constexpr std::uint8_t kLabelColumn = 13;
constexpr std::uint8_t kFieldWidth = 15;  // label and name, columns 13 to 27
constexpr std::uint8_t kFieldRows = 1;
constexpr std::uint8_t kNameColumn = 18;
constexpr int kLabelCells = 4;
constexpr std::uint16_t kBlankCell = 0x01FF;
constexpr std::uint16_t kInk = 0x1F00;
constexpr std::uint16_t kCaretText = 0xD85A;  // SS: the caret's one game character
constexpr std::uint8_t kLastCaretStep = 7;    // the caret stops on the name's eighth cell

constexpr std::uint16_t field_position(std::uint8_t column) {
  return static_cast<std::uint16_t>(kFieldRow << 8 | column);
}

}  // namespace

void draw_player_name_editor(Machine& m) {
  for (std::uint8_t screen = 0; screen < 2; ++screen) {
    m.regs->ax = screen;
    m.regs->cx = static_cast<std::uint16_t>(kFieldRows << 8 | kFieldWidth);
    m.regs->bx = field_position(kLabelColumn);
    m.regs->dx = kBlankCell;
    fill_screen_rect_core(m);
  }

  draw_text_pixels(m, screen_map_offset(std::uint8_t{0}, field_position(kLabelColumn)), kInk,
                   host_text(*m.wsc, "ui_name_entry_label", U""), kLabelCells, nullptr);

  const PlayerNames& names = Session::of(*m.wsc).player_names;
  const std::u32string draft = names.draft_text();
  // tamrok: the game's screen row ends at column 31, so an unbounded draft would run on into the
  // rows below; the field shows the eight characters a name can keep (`accept`'s limit).
  const std::size_t shown = std::min(draft.size(), kPlayerNameShown);
  for (std::size_t i = 0; i < shown; ++i) {
    const auto column = static_cast<std::uint8_t>(kNameColumn + i);
    draw_text_pixels(m, screen_map_offset(std::uint8_t{0}, field_position(column)), kInk,
                     std::u32string(1, draft[i]), 1, nullptr);
  }

  const std::size_t steps = std::min<std::size_t>(names.pending.size(), kLastCaretStep);
  m.regs->ds = m.regs->ss;
  m.regs->si = kCaretText;
  m.set_al(1);  // screen 1
  m.regs->cx = 1;
  m.regs->bx = field_position(static_cast<std::uint8_t>(kNameColumn + steps));
  draw_text_n_white_core(m);
}

}  // namespace tamrok::game
