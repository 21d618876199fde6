// The field menu's party bookkeeping, bank 0x34 (0x341310, 0x341793, 0x342FE2, 0x34300E,
// 0x3486FC): whether a key opens the field menu, the members counted and the last one found,
// each member's sprite tiles and palette loaded for the overview, and a member's condition
// abbreviation.

#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_services/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint16_t kStartKey = 0x0002;
constexpr std::uint16_t kYButtons = 0xD0E8;  // Y1-Y4: 0 or 9 opens nothing
constexpr std::uint8_t kNoCategory = 9;
constexpr std::uint16_t kGraphicsSegment = 0x9000;
constexpr std::uint16_t kWorkingPalettes = 0xC400;

std::uint16_t plus(std::uint16_t a, int b) {
  return static_cast<std::uint16_t>(a + b);
}

}  // namespace

std::uint16_t condition_entry(Machine& m, std::uint8_t status) {
  std::uint16_t entry = 0;
  std::uint8_t bits = status;
  for (;;) {
    computed::compare<std::uint16_t>(m, entry, 16);
    if (entry == 16) break;
    const bool carry = (bits & 1) != 0;
    bits = computed::shift_right<std::uint8_t>(m, bits, 1, false);
    if (carry) break;
    entry = computed::add<std::uint16_t>(m, entry, 2, 0);
  }
  m.set_cl(bits);
  // Status 0 gives entry 8, the word after the eight entries: the first word of the code that
  // follows the table, as the game reads it.
  return plus(kConditionAbbreviations, entry);
}

void test_menu_categories_core(Machine& m) {
  const std::uint16_t keys = m.regs->ax;
  computed::test<std::uint16_t>(m, keys, kStartKey);
  if ((keys & kStartKey) != 0) {
    m.regs->flags = static_cast<std::uint16_t>(m.regs->flags | V30MZ::kCF);
    return;
  }
  m.regs->cx = 4;
  m.regs->si = plus(kYButtons, 3);
  // Y4 (bit 11) first, down to Y1 (bit 8).
  for (int bit = 11; bit >= 8; --bit) {
    if ((keys >> bit & 1) != 0) {
      const std::uint8_t category = m.rd8(m.regs->ss, m.regs->si);
      computed::compare<std::uint8_t>(m, category, 0);
      if (category != 0) {
        computed::compare<std::uint8_t>(m, category, kNoCategory);
        // tamrok: a byte above 9 (an edited save) opens nothing, as 9 does; the cartridge would
        // open "category n" through its nine-entry table, a jump into arbitrary code.
        if (category < kNoCategory) {
          m.regs->flags = static_cast<std::uint16_t>(m.regs->flags | V30MZ::kCF);
          return;
        }
      }
    }
    m.regs->si = computed::increment<std::uint16_t>(m, m.regs->si, true);
    m.regs->cx = static_cast<std::uint16_t>(m.regs->cx - 1);
  }
  m.set_cl(0x81);
  computed::bit_or<std::uint8_t>(m, m.cl(), m.cl());  // SF and PF set, the others clear
}

void test_menu_categories(Machine& m) {
  test_menu_categories_core(m);
  computed::far_return(m);
}

void count_party_members_core(Machine& m) {
  m.set_dl(0);
  m.regs->si = kMemberRecords;
  m.regs->cx = 4;
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t status = m.rd8(m.regs->ss, m.regs->si);
    computed::compare<std::uint8_t>(m, status, kEmptyMember);
    if (status != kEmptyMember) m.set_dl(computed::increment<std::uint8_t>(m, m.dl(), false));
    m.regs->si = computed::add<std::uint16_t>(m, m.regs->si, kMemberRecordBytes, 0);
    m.regs->cx = static_cast<std::uint16_t>(m.regs->cx - 1);
  }
}

void count_party_members(Machine& m) {
  count_party_members_core(m);
  computed::near_return(m);
}

void find_last_party_member_core(Machine& m) {
  m.regs->dx = 3;
  m.regs->si = member_record(3);
  m.regs->cx = 4;
  do {
    const std::uint8_t status = m.rd8(m.regs->ss, m.regs->si);
    computed::compare<std::uint8_t>(m, status, kEmptyMember);
    if (status != kEmptyMember) return;
    m.regs->dx = computed::increment<std::uint16_t>(m, m.regs->dx, true);
    m.regs->si = computed::subtract<std::uint16_t>(m, m.regs->si, kMemberRecordBytes, 0);
    m.regs->cx = static_cast<std::uint16_t>(m.regs->cx - 1);
  } while (m.regs->cx != 0);
}

void find_last_party_member(Machine& m) {
  find_last_party_member_core(m);
  computed::near_return(m);
}

void draw_member_race_abbreviation_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  const std::uint16_t entry = condition_entry(m, m.rd8(m.regs->ss, m.regs->si));
  m.regs->si = m.rd16(m.regs->cs, entry);
  m.regs->ds = m.regs->cs;
  m.regs->cx = 3;
  draw_text_n_dark_core(m);
  m.regs->ax = saved.ax;
  m.regs->bx = saved.bx;
  m.regs->si = saved.si;
  m.regs->ds = saved.ds;
}

void draw_member_race_abbreviation(Machine& m) {
  draw_member_race_abbreviation_core(m);
  computed::near_return(m);
}

void load_member_graphics(Machine& m, std::uint16_t record, int place, bool keep) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t ds = m.regs->ds;
  const std::uint16_t bx = m.regs->bx;
  const std::uint16_t dx = m.regs->dx;
  const auto put_back = [&] {
    if (!keep) return;
    m.regs->bx = bx;
    m.regs->dx = dx;
  };
  m.set_al(m.rd8(ss, plus(record, 5)));
  char_type_to_gfx_index_core(m);
  put_back();
  const std::uint8_t graphics = m.al();
  const std::uint8_t variant = m.ah();
  m.regs->bp = static_cast<std::uint16_t>(4 * graphics);
  m.regs->es = kGraphicsSegment;
  load_member_tiles_source(m, graphics);
  m.regs->ax = static_cast<std::uint16_t>(4 * place);
  m.regs->cx = 4;
  const std::uint8_t status = m.rd8(ss, record);
  offset_member_tiles_by_status(m, status);
  copy_tiles_core(m);
  put_back();
  member_palette_source(m, graphics, variant, status);
  m.regs->di = kWorkingPalettes;
  m.regs->cx = 1;
  m.regs->ax = static_cast<std::uint16_t>(place + 8);
  copy_palettes_core(m);
  m.regs->ds = ds;
  if (keep) m.regs->bx = bx;
}

void load_party_menu_sprites_core(Machine& m) {
  m.regs->ax = 0;
  m.regs->ds = 0;
  for (int place = 0; place < 4; ++place) {
    load_member_graphics(m, member_record(place), place, false);
  }
}

void load_party_menu_sprites(Machine& m) {
  load_party_menu_sprites_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
