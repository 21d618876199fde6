// The system library's text runs and lookups, bank 0x34: a text written into a screen map one
// character code per cell (or handed to the host's proportional drawing when the loaded text has
// a host string), a run of limited length, a byte string copied and terminated, a race's
// five-letter abbreviation, a monster's name record and a character type's picture index.

#include "game/data/reads/table_reads.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/machine_hooks.h"
#include "game/text/reads/cell_text.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint8_t kEnd = 0xFF;
constexpr std::uint8_t kTextAttribute = 0x1F;
constexpr std::uint16_t kEndCell = 0x1FFF;            // the attribute with the end byte, as AX ends
constexpr std::uint16_t kRaceAbbreviations = 0x7F74;  // CS: eight pointers to five bytes
constexpr std::uint16_t kMonsterTypes = 0x76E8;       // 0x9000: two bytes per character type

void clear_direction(Machine& m) {
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~V30MZ::kDF);
}

void watch(Machine& m, const char* routine) {
  if (m.hooks != nullptr && m.hooks->text_watch != nullptr) m.hooks->text_watch(m, routine);
}

std::uint16_t cell_of(Machine& m, std::uint16_t map) {
  return game::screen_map_offset(map, m.regs->bx);
}

// The host's proportional form of the text at DS:SI, drawn at `cell` with at most `max_cells`
// cells (-1: no limit); SI then rests on the text's 0xFF. The cells drawn, or -1 when the text
// has no host form.
int draw_host_form(Machine& m, std::uint16_t cell, int max_cells) {
  const std::u32string* host = proportional_text(m);
  if (host == nullptr) return -1;
  const int cells = draw_table_text(m, cell, kTextAttribute << 8, *host, max_cells);
  skip_text(m);
  return cells;
}

// Writes the characters at DS:SI into cells from `cell` on until the 0xFF or until `limit`
// characters are written; SI is left on the 0xFF or after the last character. Returns the
// characters written; `last` receives the last byte read.
int write_cells(Machine& m, std::uint16_t cell, unsigned limit, std::uint8_t* last) {
  int written = 0;
  // tamrok: a text without an end byte stops after one lap of its segment instead of hanging.
  for (unsigned n = 0; n < limit && n < 0x10000; ++n) {
    const std::uint8_t c = m.rd8(m.regs->ds, m.regs->si);
    *last = c;
    if (c == kEnd) break;
    m.wr16(0, cell, static_cast<std::uint16_t>(kTextAttribute << 8 | c));
    cell = static_cast<std::uint16_t>(cell + 2);
    ++m.regs->si;
    ++written;
  }
  return written;
}

}  // namespace

void draw_text_core(Machine& m) {
  watch(m, "draw_text");
  clear_direction(m);
  const std::uint16_t cell = cell_of(m, m.regs->ax);
  int cells = draw_host_form(m, cell, -1);
  if (cells < 0) {
    std::uint8_t last = kEnd;
    cells = write_cells(m, cell, 0x10000, &last);
  }
  m.set_bl(static_cast<std::uint8_t>(m.bl() + cells));
  m.regs->ax = kEndCell;
  computed::compare<std::uint8_t>(m, kEnd, kEnd);
}

void draw_text(Machine& m) {
  draw_text_core(m);
  computed::far_return(m);
}

void draw_text_n_white_core(Machine& m) {
  watch(m, "draw_text_n_white");
  clear_direction(m);
  const std::uint16_t cell = cell_of(m, m.al());
  const int host_cells = draw_host_form(m, cell, m.regs->cx);
  if (host_cells >= 0) {
    m.set_bl(static_cast<std::uint8_t>(m.bl() + host_cells));
    m.regs->ax = kEndCell;
    m.regs->cx = 0;
    computed::compare<std::uint8_t>(m, kEnd, kEnd);
    return;
  }
  // The count is checked before each character: CX = 0 writes nothing.
  std::uint8_t last = m.al();
  const int written = write_cells(m, cell, m.regs->cx, &last);
  m.set_bl(static_cast<std::uint8_t>(m.bl() + written));
  m.regs->cx = static_cast<std::uint16_t>(m.regs->cx - written);
  m.regs->ax = static_cast<std::uint16_t>(kTextAttribute << 8 | last);
  if (last == kEnd && m.regs->cx != 0) {
    computed::compare<std::uint8_t>(m, kEnd, kEnd);
  } else if (written > 0) {
    // The count's last decrement, to 0.
    computed::increment<std::uint16_t>(m, 1, true);
  }
}

void draw_text_n_white(Machine& m) {
  draw_text_n_white_core(m);
  computed::near_return(m);
}

void copy_bytes_terminated_core(Machine& m) {
  // LOOP semantics: a count of 0 copies 65,536 bytes, wrapping within the two segments.
  unsigned count = m.regs->cx == 0 ? 0x10000u : m.regs->cx;
  for (; count > 0; --count) {
    m.wr8(m.regs->es, m.regs->di, m.rd8(m.regs->ds, m.regs->si));
    ++m.regs->si;
    m.regs->di = computed::increment<std::uint16_t>(m, m.regs->di, false);
  }
  m.regs->cx = 0;
  m.set_al(kEnd);
  m.wr8(m.regs->es, m.regs->di, kEnd);
}

void copy_bytes_terminated(Machine& m) {
  copy_bytes_terminated_core(m);
  computed::near_return(m);
}

void write_race_abbreviation_core(Machine& m) {
  if (m.al() == kEnd) {
    computed::compare<std::uint8_t>(m, kEnd, kEnd);
    return;
  }
  // The bits are shifted out from the lowest; the first one set picks the abbreviation.
  std::uint8_t bits = m.al();
  std::uint16_t bit = 0;
  for (; bit < 8; ++bit) {
    const bool carry = (bits & 1) != 0;
    bits = static_cast<std::uint8_t>(bits >> 1);
    if (carry) break;
  }
  m.set_al(bits);
  if (bit == 8) {
    m.regs->bx = computed::increment<std::uint16_t>(m, 7, false);
    m.regs->cx = 0;
    return;
  }
  m.regs->bx = computed::shift_left<std::uint16_t>(m, bit, 1);
  m.regs->si = m.rd16(m.regs->cs, static_cast<std::uint16_t>(kRaceAbbreviations + m.regs->bx));
  for (int i = 0; i < 5; ++i) {
    m.set_al(m.rd8(m.regs->cs, m.regs->si));
    m.wr8(m.regs->ds, m.regs->di, m.al());
    ++m.regs->si;
    m.regs->di = computed::increment<std::uint16_t>(m, m.regs->di, false);
  }
  m.regs->cx = 0;
}

void write_race_abbreviation(Machine& m) {
  write_race_abbreviation_core(m);
  computed::near_return(m);
}

void lookup_name_record_core(Machine& m) {
  const std::uint32_t record = name_record(m, NameTable::monsters, m.al());
  m.regs->ds = pointer_segment(record);
  m.regs->si = pointer_offset(record);
  m.regs->ax = m.regs->si;
}

void lookup_name_record(Machine& m) {
  lookup_name_record_core(m);
  computed::far_return(m);
}

void char_type_to_gfx_index_core(Machine& m) {
  const auto at = static_cast<std::uint16_t>(kMonsterTypes + 2 * m.al());
  const std::uint8_t low = table_at(m, Table::monster_graphics, kRecordSegment, at);
  const std::uint8_t high =
      table_at(m, Table::monster_graphics, kRecordSegment, static_cast<std::uint16_t>(at + 1));
  m.regs->ax = static_cast<std::uint16_t>(high << 8 | low);
}

void char_type_to_gfx_index(Machine& m) {
  char_type_to_gfx_index_core(m);
  computed::far_return(m);
}

}  // namespace tamrok::game
