// The monster history screens of the field menu and the bestiary, bank 0x34 (0x3489C5-0x348D25):
// the frame with the four members, the selected member's header (type, name, generation), a
// page of fourteen rows of the character types the member has had, newest first, with scroll
// marks, and the member selection that skips members the screen does not accept.

#include "game/data/player_names.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/session.h"
#include "game/text/reads/text_reads.h"
#include "game/text/reads/text_values.h"

namespace tamrok::game {

namespace {

// Shows, for the member whose number is in kSelected, a header and a window of fourteen rows onto
// a ring of 100 type bytes. The frame is drawn first; the selected-member draw then stores the
// generation and the number of filled slots in work RAM, and the page draw reads both together
// with kScroll. A scroll therefore needs just the page draw, but a change of member needs the
// selected-member draw. The core routines pass values in registers and may change them, so outer
// routines save the whole set and restore it except for FLAGS.
constexpr std::uint16_t kSelected = 0xD846;
constexpr std::uint16_t kScroll = 0xD853;
constexpr std::uint16_t kFilled = 0xD855;
constexpr std::uint16_t kGeneration = 0xD857;
constexpr std::uint16_t kBlockTable = 0xB92D;  // CS: four block addresses
constexpr std::uint16_t kSlots = 100;
constexpr int kRows = 14;
constexpr std::uint16_t kBlank = 0x01FF;
constexpr std::uint16_t kHiddenSprite = 0x3FFB;

std::uint16_t plus(std::uint16_t a, int b) {
  return static_cast<std::uint16_t>(a + b);
}

std::uint16_t cell(int row, int column) {
  return static_cast<std::uint16_t>(row << 8 | column);
}

// The table holds 16-bit offsets, so member 3 reads the word at 0xB92D + 6 = 0xB933. The member
// must be 0 to 3. In the block, word 0 is the generation, word 2 the ring position, and the 100
// type bytes start at offset 4.
std::uint16_t block_of(Machine& m, std::uint8_t member) {
  return m.rd16(m.regs->cs, static_cast<std::uint16_t>(kBlockTable + 2 * member));
}

// Every register but FLAGS put back, as the game's PUSHA and segment pushes do.
void restore_keeping_flags(Machine& m, const emu::V30MZRegisters& saved) {
  // Taken before the struct assignment, which would overwrite FLAGS with the saved value.
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

// Size has rows in the high byte and columns in the low byte: 0x121C is 18 rows of 28 columns,
// 0x0101 a single cell.
void fill(Machine& m, std::uint8_t screen, std::uint16_t at, std::uint16_t size,
          std::uint16_t word) {
  m.regs->ax = screen;
  m.regs->bx = at;
  m.regs->cx = size;
  m.regs->dx = word;
  fill_screen_rect_core(m);
}

}  // namespace

// The graphics must be loaded before the icons that use them. Members go to rows 3, 5, 7 and 9;
// AX, DX and BX are loaded on each pass, and the callers do the saving of registers.
void draw_history_members_core(Machine& m) {
  load_compact_party_graphics_core(m);
  for (int i = 0; i < 4; ++i) {
    m.regs->ax = 1;
    m.regs->dx = static_cast<std::uint16_t>(i);
    m.regs->bx = cell(3 + 2 * i, 3);
    draw_history_member_core(m);
  }
}

void draw_monster_history_screen_call_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  // Each 16x16 sprite takes four hardware sprites, so groups 0, 4, 8 and 12 cover sixteen. An x of
  // 0xE0 = 224 is just past the right edge of the 224-pixel screen.
  for (std::uint16_t group = 0; group < 16; group += 4) {
    m.regs->ax = group;
    m.regs->dx = kHiddenSprite;
    m.regs->bx = 0x00E0;  // y 0, x 0xE0
    set_sprite_16x16_core(m);
  }
  fill(m, 1, cell(0, 1), 0x121C, kBlank);
  m.regs->ax = 0;
  m.regs->bx = cell(14, 1);
  m.regs->cx = 0x040A;
  draw_window_core(m);
  // A text with value tokens depends on the selected member, so it is left to
  // draw_selected_monster_history_call_core. Without tokens it is a fixed label, drawn once here,
  // and the later draw adds just the value.
  if (!has_value_tokens(m, text_keys::draw_monster_history_screen_1)) {
    draw_key_text(m, text_keys::draw_monster_history_screen_1, 0, cell(16, 7));
  }
  if (!has_value_tokens(m, text_keys::draw_monster_history_screen_2)) {
    draw_key_text(m, text_keys::draw_monster_history_screen_2, 1, cell(0, 18));
  }
  draw_key_text(m, text_keys::draw_monster_history_screen_3, 1, cell(11, 3));
  draw_key_text(m, text_keys::draw_monster_history_screen_4, 1, cell(12, 3));
  draw_history_members_core(m);
  restore_keeping_flags(m, saved);
}

void draw_monster_history_screen(Machine& m) {
  if (!texts_or_decline(
          m,
          {text_keys::draw_monster_history_screen_1, text_keys::draw_monster_history_screen_2,
           text_keys::draw_monster_history_screen_3, text_keys::draw_monster_history_screen_4})) {
    return;
  }
  draw_monster_history_screen_call_core(m);
  computed::near_return(m);
}

void draw_history_members(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  draw_history_members_core(m);
  restore_keeping_flags(m, saved);
  computed::near_return(m);
}

// DX is the member number and BX the icon's cell. An empty record draws nothing. AX, BX, SI and DS
// are put back, but CX is not, as it may hold the name length.
void draw_history_member_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  const std::uint16_t record = plus(kMemberRecords, kMemberRecordBytes * m.regs->dx);
  m.regs->si = record;
  const std::uint8_t status = m.rd8(m.regs->ss, record);
  computed::compare<std::uint8_t>(m, status, kEmptyMember);
  if (status != kEmptyMember) {
    m.regs->ax = 1;
    draw_compact_member_icon_core(m);
    m.regs->ds = m.regs->ss;
    m.regs->ax = 0;
    m.regs->cx = 4;
    m.regs->bx = plus(m.regs->bx, 0x0102);  // a row lower, two columns right
    m.regs->si = plus(record, 1);
    draw_text_n_white_core(m);
  }
  m.regs->ax = saved.ax;
  m.regs->bx = saved.bx;
  m.regs->si = saved.si;
  m.regs->ds = saved.ds;
}

void draw_history_member(Machine& m) {
  draw_history_member_core(m);
  computed::near_return(m);
}

// SI is the first type byte, BP the ring index, DX the generation number and BX the cell. An empty
// slot, 0xFF, returns at once and leaves its row as it was, so the area has to be blanked
// beforehand.
void draw_history_row_core(Machine& m) {
  const std::uint8_t type = m.rd8(m.regs->ss, plus(m.regs->si, m.regs->bp));
  m.set_al(type);
  computed::compare<std::uint8_t>(m, type, 0xFF);
  if (type == 0xFF) return;
  const std::uint16_t si = m.regs->si;
  const std::uint16_t dx = m.regs->dx;
  const std::uint16_t bx = m.regs->bx;
  lookup_name_record_core(m);
  m.regs->ax = 1;
  draw_text_core(m);
  // The name lookup and draw may change these registers, and the number still needs the row's cell
  // and generation.
  m.regs->bx = bx;
  m.regs->dx = dx;
  m.regs->si = si;
  decimal_to_bcd_clamped_core(m);
  m.regs->ax = 1;
  m.regs->cx = 4;
  // Adding to BL alone moves the column and leaves the row in BH: a row that starts at column 12
  // gets its number at column 26.
  m.set_bl(computed::add<std::uint8_t>(m, m.bl(), 14, 0));
  draw_bcd_number_core(m);
}

void draw_monster_history_row(Machine& m) {
  draw_history_row_core(m);
  computed::near_return(m);
}

// Index 98 becomes 99, and 99 becomes 100 and is then cleared to 0. The steps go through the
// computed helpers so that FLAGS follow them.
void advance_history_index_core(Machine& m) {
  m.regs->bp = computed::increment<std::uint16_t>(m, m.regs->bp, false);
  computed::compare<std::uint16_t>(m, m.regs->bp, kSlots);
  if (m.regs->bp >= kSlots)
    m.regs->bp = computed::bit_xor<std::uint16_t>(m, m.regs->bp, m.regs->bp);
}

void advance_monster_history_index(Machine& m) {
  advance_history_index_core(m);
  computed::near_return(m);
}

void draw_history_page_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t block = block_of(m, m.rd8(ss, kSelected));
  // The ring position is one below the newest entry: 99 is followed by 0.
  m.regs->bp = m.rd16(ss, plus(block, 2));
  advance_history_index_core(m);
  m.regs->si = plus(block, 4);
  const std::uint16_t scroll = m.rd16(ss, kScroll);
  // Each scroll step moves the start one entry older. With ring position 99 and scroll 3, the
  // first row reads slot 3; with generation 120 it is numbered 117.
  for (std::uint16_t n = 0; n < scroll; ++n) advance_history_index_core(m);
  m.regs->dx =
      computed::subtract<std::uint16_t>(m, m.rd16(ss, kGeneration), m.rd16(ss, kScroll), 0);
  m.regs->cx = kRows;
  m.regs->bx = cell(2, 12);
  for (int row = 0; row < kRows; ++row) {
    const std::uint16_t bx = m.regs->bx;
    const std::uint16_t cx = m.regs->cx;
    const std::uint16_t dx = m.regs->dx;
    const std::uint16_t si = m.regs->si;
    draw_history_row_core(m);
    m.regs->si = si;
    m.regs->dx = dx;
    m.regs->cx = cx;
    m.regs->bx = bx;
    advance_history_index_core(m);
    m.regs->bx = computed::add<std::uint16_t>(m, m.regs->bx, 0x0100, 0);
    // The last argument, true, makes this a decrement: the slot index goes up while the generation
    // number goes down, as older entries lie at higher indexes.
    m.regs->dx = computed::increment<std::uint16_t>(m, m.regs->dx, true);
    m.regs->cx = static_cast<std::uint16_t>(m.regs->cx - 1);
  }
  const std::uint16_t shown = m.rd16(ss, kScroll);
  computed::compare<std::uint16_t>(m, shown, 0);
  // The blank word is written when there is nothing above, so that a mark from an earlier page is
  // erased.
  fill(m, 1, cell(1, 22), 0x0101, shown != 0 ? 0x1FF0 : kBlank);
  const auto below = computed::add<std::uint16_t>(m, m.rd16(ss, kScroll), kRows, 0);
  computed::compare<std::uint16_t>(m, below, m.rd16(ss, kFilled));
  // With 20 filled slots, scroll 5 gives 19 and shows the lower mark; scroll 6 gives 20, the last
  // entry is on the page, and the mark is blanked.
  fill(m, 1, cell(16, 22), 0x0101, below < m.rd16(ss, kFilled) ? 0x1FF1 : kBlank);
}

void draw_monster_history_page_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  draw_history_page_core(m);
  restore_keeping_flags(m, saved);
}

void draw_monster_history_page(Machine& m) {
  draw_monster_history_page_core(m);
  computed::near_return(m);
}

void draw_selected_monster_history_call_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  const std::uint16_t ss = m.regs->ss;
  // Clears the row area and both scroll marks before the page is drawn, since empty slots do not
  // erase what an earlier member left there.
  fill(m, 1, cell(1, 11), 0x1212, kBlank);
  const std::uint8_t member = m.rd8(ss, kSelected);
  const std::uint16_t record = member_record(member);
  m.set_al(m.rd8(ss, plus(record, 5)));
  lookup_name_record_core(m);
  m.regs->ax = 0;
  m.regs->bx = cell(15, 2);
  draw_text_core(m);
  m.regs->ds = ss;

  if (has_value_tokens(m, text_keys::draw_monster_history_screen_2)) {
    TextValues values;
    const Session* session = Session::find(*m.wsc);
    // Without a session, or with an empty rendered name, the four characters in the member's
    // record are used.
    std::u32string name = session != nullptr ? session->player_names.rendered(member) : U"";
    if (name.empty()) name = ram_text(m, ss, plus(record, 1), 4);
    values.set(U"name", std::move(name));
    draw_key_text(m, text_keys::draw_monster_history_screen_2, 1, cell(0, 13));
  } else {
    m.regs->ax = 1;
    m.regs->bx = cell(0, 13);
    m.regs->cx = 4;
    m.regs->si = plus(record, 1);
    draw_text_n_white_core(m);
  }
  m.regs->ds = ss;

  const std::uint16_t block = block_of(m, member);
  m.regs->dx = m.rd16(ss, block);
  // Stored before the page draw, which numbers its rows from this word. DX keeps the generation
  // for the number drawn below when the text has no token.
  m.wr16(ss, kGeneration, m.regs->dx);
  if (has_value_tokens(m, text_keys::draw_monster_history_screen_1)) {
    TextValues values;
    values.set(U"generation", decimal_text(m.regs->dx, 4));
    draw_key_text(m, text_keys::draw_monster_history_screen_1, 0, cell(16, 2));
  } else {
    decimal_to_bcd_clamped_core(m);
    m.regs->ax = 0;
    m.regs->cx = 4;
    m.regs->bx = cell(16, 5);
    draw_bcd_number_core(m);
  }

  std::uint16_t filled = 0;
  // Looks at all 100 slots and does not stop at the first 0xFF. The count must be stored before
  // the page draw, which compares it with the scroll for the lower mark.
  for (int slot = 0; slot < kSlots; ++slot) {
    const std::uint8_t type = m.rd8(ss, plus(block, 4 + slot));
    computed::compare<std::uint8_t>(m, type, 0xFF);
    if (type != 0xFF) filled = computed::increment<std::uint16_t>(m, filled, false);
  }
  m.wr16(ss, kFilled, filled);
  draw_history_page_core(m);
  restore_keeping_flags(m, saved);
}

void draw_selected_monster_history(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_monster_history_screen_1,
                            text_keys::draw_monster_history_screen_2})) {
    return;
  }
  draw_selected_monster_history_call_core(m);
  computed::near_return(m);
}

// SI points to the selection byte in SS. The current member is tested first and kept if its record
// is not empty and bit 0x40 of byte 10 is set, so a caller that wants another member must move the
// byte beforehand.
void history_select_member_core(Machine& m, int step) {
  const std::uint16_t ss = m.regs->ss;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::uint8_t member = m.rd8(ss, m.regs->si);
    const std::uint16_t record = member_record(member);
    const std::uint8_t status = m.rd8(ss, record);
    computed::compare<std::uint8_t>(m, status, kEmptyMember);
    if (status != kEmptyMember) {
      const std::uint8_t flags = m.rd8(ss, plus(record, 10));
      computed::test<std::uint8_t>(m, flags, 0x40);
      if ((flags & 0x40) != 0) return;
    }
    // The mask wraps both ways: 3 + 1 gives 0, and 0 - 1 gives 0xFF and then 3. After four
    // refusals a selection of 0 to 3 is back where it began.
    const auto next = computed::add<std::uint8_t>(m, member, static_cast<std::uint8_t>(step), 0);
    m.wr8(ss, m.regs->si, computed::bit_and<std::uint8_t>(m, next, 3));
  }
}

void select_next_history_member_call_core(Machine& m) {
  history_select_member_core(m, 1);
}

void select_next_history_member(Machine& m) {
  select_next_history_member_call_core(m);
  computed::near_return(m);
}

void select_previous_history_member_call_core(Machine& m) {
  history_select_member_core(m, -1);
}

void select_previous_history_member(Machine& m) {
  select_previous_history_member_call_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
