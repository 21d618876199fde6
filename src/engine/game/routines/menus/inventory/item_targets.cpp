// The item menus' choice cursors and direction choices, bank 0x34 (0x3422C2-0x342361,
// 0x342941-0x342978, 0x343688-0x3436E2, 0x34456C): the 16x16 cursor placed from a position table
// of the code's own bank (the position used last kept at 0xD6FC), and the box of up to four
// direction icons an item offers.

#include <array>

#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kCursorPosition = 0xD6FC;
constexpr std::uint16_t kCursorTile = 0x3FFB;
constexpr std::uint16_t kHiddenCursor = 0x00E0;  // x 0xE0: right of the 224-pixel screen
constexpr std::uint16_t kFirstPick = 0xD840;
constexpr std::uint16_t kSideIndex0 = 0xD842;
constexpr std::uint16_t kSideIndex1 = 0xD843;
constexpr std::uint16_t kTargetIndex = 0xD844;
constexpr std::uint16_t kCurrentSide = 0xD852;
constexpr std::uint16_t kEquipmentLocked = 0xD856;
constexpr std::uint16_t kDirectionCount = 0xD0AB;  // high nibble
constexpr std::uint16_t kGraphicsSegment = 0x9000;
constexpr std::uint16_t kDirectionIcons = 0x3F46;  // 2x2 map words per icon

struct DirectionChoice {
  int row, column;
  std::uint16_t icon;
};
// The four choices' places on screen 1 and their icons (the lower row shows icons 3 and 2).
constexpr std::array<DirectionChoice, 4> kDirectionChoices = {
    {{7, 12, 0}, {7, 16, 1}, {10, 12, 3}, {10, 16, 2}}};

// The cursor sprite at `position`, with CX, DX, DI, ES and DS kept.
void place_cursor(Machine& m, std::uint16_t position) {
  const std::uint16_t cx = m.regs->cx;
  const std::uint16_t dx = m.regs->dx;
  const std::uint16_t di = m.regs->di;
  const std::uint16_t es = m.regs->es;
  const std::uint16_t ds = m.regs->ds;
  m.regs->ax = 0;
  m.regs->dx = kCursorTile;
  m.regs->bx = position;
  set_sprite_16x16_core(m);
  m.regs->cx = cx;
  m.regs->dx = dx;
  m.regs->di = di;
  m.regs->es = es;
  m.regs->ds = ds;
}

// Runs `body` with DS := SS, restoring DS after.
template <typename Body>
void with_stack_segment(Machine& m, Body body) {
  const std::uint16_t ds = m.regs->ds;
  m.regs->ds = m.regs->ss;
  body();
  m.regs->ds = ds;
}

}  // namespace

void choice_cursor_core(Machine& m, std::uint16_t index_address, std::uint16_t table) {
  const std::uint8_t index = m.rd8(m.regs->ds, index_address);
  m.regs->bx = static_cast<std::uint16_t>(2 * index);
  m.regs->si = table;
  const std::uint16_t position = m.rd16(m.regs->cs, static_cast<std::uint16_t>(table + 2 * index));
  m.regs->ax = position;
  m.wr16(m.regs->ds, kCursorPosition, position);
  place_cursor(m, position);
  m.regs->ax = position;
  m.regs->bx = position;
  m.regs->si = table;
}

void draw_direction_choice_cursor_core(Machine& m) {
  choice_cursor_core(m, kFirstPick, 0x22E9);
}

void draw_direction_choice_cursor(Machine& m) {
  draw_direction_choice_cursor_core(m);
  computed::near_return(m);
}

void draw_refill_target_cursor_core(Machine& m) {
  choice_cursor_core(m, kSideIndex0, 0x2968);
}

void draw_refill_target_cursor(Machine& m) {
  draw_refill_target_cursor_core(m);
  computed::near_return(m);
}

void draw_item_target_cursor_core(Machine& m) {
  choice_cursor_core(m, kTargetIndex, 0x299F);
}

void draw_item_target_cursor(Machine& m) {
  draw_item_target_cursor_core(m);
  computed::near_return(m);
}

void draw_equipment_refill_cursor_core(Machine& m) {
  const bool side1 = m.rd8(m.regs->ss, kCurrentSide) != 0;
  choice_cursor_core(m, side1 ? kSideIndex1 : kSideIndex0, side1 ? 0x36D0 : 0x36C0);
}

void draw_equipment_refill_cursor(Machine& m) {
  draw_equipment_refill_cursor_core(m);
  computed::near_return(m);
}

void draw_equipment_action_cursor_core(Machine& m) {
  with_stack_segment(m, [&m] {
    const bool side1 = m.rd8(m.regs->ds, kCurrentSide) == 1;
    choice_cursor_core(m, side1 ? kSideIndex1 : kSideIndex0, side1 ? 0x3737 : 0x3727);
  });
}

void draw_equipment_action_cursor(Machine& m) {
  draw_equipment_action_cursor_core(m);
  computed::near_return(m);
}

void draw_equipment_selection_cursor_core(Machine& m) {
  with_stack_segment(m, [&m] {
    if (m.rd8(m.regs->ds, kCurrentSide) == 1) {
      choice_cursor_core(m, kSideIndex1, 0x45D0);
    } else if (m.rd8(m.regs->ds, kEquipmentLocked) == 1) {
      // The member's equipment cannot change: the cursor waits off the screen's right edge.
      m.regs->ax = kHiddenCursor;
      m.regs->bx = kHiddenCursor;
      m.wr16(m.regs->ds, kCursorPosition, kHiddenCursor);
      place_cursor(m, kHiddenCursor);
      m.regs->ax = kHiddenCursor;
      m.regs->bx = kHiddenCursor;
    } else {
      choice_cursor_core(m, kSideIndex0, 0x45BE);
    }
  });
}

void draw_equipment_selection_cursor(Machine& m) {
  draw_equipment_selection_cursor_core(m);
  computed::near_return(m);
}

void draw_direction_choice_icon(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  m.regs->ds = kGraphicsSegment;
  m.regs->si = static_cast<std::uint16_t>(kDirectionIcons + 8 * m.regs->dx);
  m.regs->cx = 0x0202;
  draw_tilemap_core(m);
  m.regs->ax = saved.ax;
  m.regs->cx = saved.cx;
  m.regs->dx = saved.dx;
  m.regs->bx = saved.bx;
  m.regs->ds = saved.ds;
  computed::near_return(m);
}

void draw_direction_choices_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  m.regs->ax = 0;
  m.regs->bx = 7 << 8 | 11;
  m.regs->cx = 6 << 8 | 8;
  draw_window_core(m);
  m.regs->ds = 0;
  const std::uint8_t count_byte = m.rd8(m.regs->ss, kDirectionCount);
  m.regs->cx = count_byte >> 4;
  if (count_byte >= 0x10 && count_byte < 0x50) {
    const int choices = count_byte >> 4;
    for (int i = 0; i < choices; ++i) {
      const DirectionChoice& c = kDirectionChoices[i];
      m.regs->ax = 1;
      m.regs->cx = 0x0202;
      m.regs->bx = static_cast<std::uint16_t>(c.row << 8 | c.column);
      m.regs->dx = c.icon;
      m.regs->ds = kGraphicsSegment;
      m.regs->si = static_cast<std::uint16_t>(kDirectionIcons + 8 * c.icon);
      draw_tilemap_core(m);
    }
  }
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

void draw_direction_choices(Machine& m) {
  draw_direction_choices_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
