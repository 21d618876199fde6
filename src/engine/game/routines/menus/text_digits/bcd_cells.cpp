// The system library's BCD drawers, bank 0x34: four-digit BCD values written into a screen map
// as digit cells (0x1FBB + digit), right-aligned in a field with blanks or zeros in front, or
// left-aligned without leading zeros. Nibbles are not checked: a nibble above 9 draws the cell
// 0xBB + nibble, as the game does.

#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/text/reads/cell_text.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint16_t kDigitCell = 0x1FBB;
constexpr std::uint16_t kBlankCell = 0x1FD9;
constexpr std::uint16_t kAttribute = 0x1F00;
constexpr std::uint16_t kAllNines = 0x9999;

void clear_direction(Machine& m) {
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~V30MZ::kDF);
}

// The number of significant nibbles of a BCD value: 0 for 0, else 1-4.
std::uint16_t significant_nibbles(std::uint16_t value) {
  if (value > 0x0FFF) return 4;
  if (value > 0x00FF) return 3;
  if (value > 0x000F) return 2;
  return value > 0 ? 1 : 0;
}

std::uint16_t digit_cell(std::uint16_t nibble) {
  return static_cast<std::uint16_t>(kAttribute | ((0xBB + nibble) & 0xFF));
}

std::uint16_t minus(std::uint16_t a, unsigned b) {
  return static_cast<std::uint16_t>(a - b);
}

}  // namespace

void draw_bcd_number_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  std::uint16_t cell = screen_map_offset(m.al(), m.regs->bx);
  const std::uint16_t width = m.regs->cx;
  std::uint16_t value = m.regs->dx;
  if (width < significant_nibbles(value)) value = kAllNines;
  // The field's digits at the top of 16 bits; leading zeros within the field are not counted.
  std::uint16_t top = value;
  for (std::uint16_t shifts = static_cast<std::uint16_t>(4 - width); shifts != 0; --shifts) {
    top = static_cast<std::uint16_t>(top << 4);
  }
  std::uint16_t counted = width;
  for (std::uint16_t looked = 0; looked < width && (top & 0xF000) == 0; ++looked) {
    --counted;
    top = static_cast<std::uint16_t>(top << 4);
  }
  const std::uint16_t digits = counted == 0 ? 1 : counted;
  std::uint16_t blanks = static_cast<std::uint16_t>(width - digits);
  std::uint16_t last = 0;
  for (std::uint16_t i = 0; i < digits; ++i) {
    last = digit_cell(value & 0x0F);
    m.wr16(ss, cell, last);
    cell = minus(cell, 2);
    value = static_cast<std::uint16_t>(value >> 4);
  }
  // tamrok: a field wider than its digits by more than a screen map's cells (a width outside
  // the callers' 1-4) still ends: the count is the game's 16-bit one.
  for (; blanks != 0; --blanks) {
    last = kBlankCell;
    m.wr16(ss, cell, last);
    cell = minus(cell, 2);
  }
  m.regs->ax = last;
  m.regs->bx = counted;
  m.regs->cx = 0;
  m.regs->dx = value;
}

void draw_bcd_number(Machine& m) {
  draw_bcd_number_core(m);
  computed::near_return(m);
}

void draw_bcd_left_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  std::uint16_t cell = screen_map_offset(m.al(), m.regs->bx);
  clear_direction(m);
  m.regs->ax = kAttribute;
  const std::uint16_t value = m.regs->dx;
  if (value == 0) {
    m.regs->ax = kDigitCell;
    m.wr16(ss, cell, kDigitCell);
    return;
  }
  bool shown = false;
  for (int step = 3; step >= 0; --step) {
    const auto nibble = static_cast<std::uint16_t>((value >> (4 * step)) & 0x0F);
    shown = shown || nibble != 0;
    m.regs->ax = static_cast<std::uint16_t>(kAttribute | nibble);
    if (!shown) continue;
    m.regs->ax = digit_cell(nibble);
    m.wr16(ss, cell, m.regs->ax);
    cell = static_cast<std::uint16_t>(cell + 2);
  }
}

void draw_bcd_left(Machine& m) {
  draw_bcd_left_core(m);
  computed::near_return(m);
}

void draw_bcd_zero_padded_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  std::uint16_t cell = screen_map_offset(m.al(), m.regs->bx);
  clear_direction(m);
  m.regs->bx = significant_nibbles(m.regs->dx);
  if (m.regs->dx != 0 && m.regs->cx < m.regs->bx) m.regs->dx = kAllNines;
  m.regs->ax = kAttribute;
  // A count of 0 draws nothing.
  for (; m.regs->cx != 0; --m.regs->cx) {
    m.regs->ax = digit_cell(m.regs->dx & 0x0F);
    m.wr16(ss, cell, m.regs->ax);
    m.regs->dx = static_cast<std::uint16_t>(m.regs->dx >> 4);
    cell = minus(cell, 2);
  }
}

void draw_bcd_zero_padded(Machine& m) {
  draw_bcd_zero_padded_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
