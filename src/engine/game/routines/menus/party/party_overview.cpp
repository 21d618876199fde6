// The field menu's party overview, bank 0x34 (0x3414C1, 0x341A9F): the overview's texts built
// into the buffer at 0xD701 (51 bytes per member, then gold, floors and play time), its tiles,
// palettes and sprites loaded, and the overview drawn: the four members with their sprites,
// names, types, HP and hearts, the menu's categories, the gold, the play time and the floors.

#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_services/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"
#include "game/text/reads/text_values.h"

namespace tamrok::game {

namespace {

// Works in two stages that meet in a text buffer in segment 0. The prepare stage formats the
// member records, gold, floors and play time into fixed places there and loads tiles, palettes and
// cursor sprites; the draw stage puts those texts on the two screens and reads the records again
// just for the status. Prepare therefore has to run before the draw, and again when a value
// changes. A label that carries value tokens gets the buffer's text substituted into it; otherwise
// the value is drawn separately.
constexpr std::uint16_t kOverviewText = 0xD701;
// One block is 0x33 bytes, ending with the two bytes of the hearts text at 0x31. Member 1 starts
// at 0xD701 + 51 = 0xD734. The text offsets below are relative to the block, up to kHeartsText.
constexpr std::uint16_t kOverviewBlock = 51;
constexpr std::uint16_t kNameText = 0x00;
constexpr std::uint16_t kTypeText = 0x08;
constexpr std::uint16_t kHpText = 0x18;
constexpr std::uint16_t kMaxHpText = 0x1C;
constexpr std::uint16_t kStatsText = 0x21;
constexpr std::uint16_t kHeartsText = 0x31;
constexpr std::uint16_t kGoldText = 0xD7EF;
constexpr std::uint16_t kTopFloorText = 0xD7FF;
constexpr std::uint16_t kFloorText = 0xD803;
constexpr std::uint16_t kHoursText = 0xD807;
constexpr std::uint16_t kMinutesText = 0xD80B;
constexpr std::uint16_t kTopFloor = 0xD0DA;
constexpr std::uint16_t kFloor = 0xD0DB;
constexpr std::uint16_t kFloorLimit = 23;
constexpr std::uint16_t kGraphicsSegment = 0x9000;
constexpr std::uint16_t kMenuBank = 0x4000;
constexpr std::uint16_t kWorkingPalettes = 0xC400;
constexpr std::uint16_t kCursorTile = 0x3FFB;

// Indexed by member, like kHeartsKeys: the odd texts 1 to 7 belong to HP, the even texts 2 to 8 to
// hearts.
constexpr TextKey kHpKeys[4] = {text_keys::draw_party_overview_1, text_keys::draw_party_overview_3,
                                text_keys::draw_party_overview_5, text_keys::draw_party_overview_7};
constexpr TextKey kHeartsKeys[4] = {
    text_keys::draw_party_overview_2, text_keys::draw_party_overview_4,
    text_keys::draw_party_overview_6, text_keys::draw_party_overview_8};
constexpr TextKey kCategoryKeys[5] = {
    text_keys::draw_party_overview_9, text_keys::draw_party_overview_10,
    text_keys::draw_party_overview_11, text_keys::draw_party_overview_12,
    text_keys::draw_party_overview_13};

std::uint16_t plus(std::uint16_t a, int b) {
  return static_cast<std::uint16_t>(a + b);
}

std::uint16_t cell(int row, int column) {
  return static_cast<std::uint16_t>(row << 8 | column);
}

std::uint16_t overview_block(int member) {
  return static_cast<std::uint16_t>(kOverviewText + kOverviewBlock * member);
}

// Loads DS with the source segment and does not put it back; later code that needs segment 0 has
// to set DS again.
void copy_tiles(Machine& m, std::uint16_t segment, std::uint16_t offset, std::uint16_t first,
                std::uint16_t count) {
  m.regs->ds = segment;
  m.regs->si = offset;
  m.regs->ax = first;
  m.regs->cx = count;
  copy_tiles_core(m);
}

// Takes no segment: the source is read with the DS in force. Both calls here directly follow a
// copy_tiles from kGraphicsSegment.
void copy_palettes(Machine& m, std::uint16_t offset, std::uint16_t first, std::uint16_t count) {
  m.regs->si = offset;
  m.regs->ax = first;
  m.regs->cx = count;
  m.regs->di = kWorkingPalettes;
  copy_palettes_core(m);
}

// A 16x16 sprite uses four hardware sprites, so first goes in steps of four. Position has y in the
// high byte and x in the low byte.
void sprite(Machine& m, std::uint16_t first, std::uint16_t tile, std::uint16_t position) {
  m.regs->ax = first;
  m.regs->dx = tile;
  m.regs->bx = position;
  set_sprite_16x16_core(m);
}

// A game text at segment:offset drawn on `screen` at `at`.
void draw_at(Machine& m, std::uint16_t segment, std::uint16_t offset, std::uint8_t screen,
             std::uint16_t at) {
  m.regs->ds = segment;
  m.regs->si = offset;
  m.regs->ax = screen;
  m.regs->bx = at;
  draw_text_core(m);
}

// The text is a packed segment and offset. It is drawn between text and text_done, and the pointer
// is not used after that.
void draw_key(Machine& m, TextKey key, std::uint8_t screen, std::uint16_t at) {
  const std::uint32_t t = text(m, key);
  draw_at(m, pointer_segment(t), pointer_offset(t), screen, at);
  text_done(m, key);
}

std::u32string overview_text(Machine& m, std::uint16_t offset, unsigned count) {
  return ram_text(m, 0, offset, count);
}

}  // namespace

void prepare_party_menu_entry_core(Machine& m) {
  // The member records and the text buffer are both addressed in segment 0, so DS and ES are
  // cleared for the copies that follow.
  m.regs->ax = 0;
  m.regs->es = 0;
  m.regs->ds = 0;
  for (int member = 0; member < 4; ++member) {
    m.regs->si = plus(member_record(member), 1);
    m.regs->di = overview_block(member);
    m.regs->cx = 4;
    copy_bytes_terminated_core(m);
  }
  // Record word 6 is HP and word 8 is max HP; each is formatted with a limit of 999 and three
  // digits.
  for (const std::uint16_t field : {6, 8}) {
    for (int member = 0; member < 4; ++member) {
      m.regs->ax = m.rd16(0, plus(member_record(member), field));
      m.regs->di = plus(overview_block(member), field == 6 ? kHpText : kMaxHpText);
      format_decimal_core(m, 999, 3);
    }
  }
  // Has to follow the HP loop, because it writes to the same place as max HP: a member with a
  // condition shows the abbreviation there, and formatting max HP later would overwrite it.
  for (int member = 0; member < 4; ++member) {
    m.set_al(m.rd8(0, member_record(member)));
    m.regs->di = plus(overview_block(member), kMaxHpText);
    write_race_abbreviation_core(m);
  }
  for (int member = 0; member < 4; ++member) {
    m.regs->ax = m.rd8(0, plus(member_record(member), 10)) & 0x0F;
    m.regs->di = plus(overview_block(member), kHeartsText);
    format_stat_1digit_core(m);
  }
  format_amount_core(m, 0xD0A2, 0xD0A4);
  for (int member = 0; member < 4; ++member) {
    m.set_al(m.rd8(0, plus(member_record(member), 5)));
    lookup_name_record_core(m);
    m.regs->cx = 8;
    m.regs->di = plus(overview_block(member), kTypeText);
    copy_bytes_terminated_core(m);
    // The name lookup leaves DS at the name's segment for the copy, so it is set back to 0 for the
    // next pass.
    m.regs->ds = 0;
  }
  // Record bytes 11 to 14 are formatted four bytes apart: stat 2 of a member goes to block offset
  // 0x21 + 8 = 0x29.
  for (int stat = 0; stat < 4; ++stat) {
    for (int member = 0; member < 4; ++member) {
      m.regs->ax = m.rd8(0, plus(member_record(member), 11 + stat));
      m.regs->di = plus(overview_block(member), kStatsText + 4 * stat);
      format_stat_2digit_core(m);
    }
  }
  m.regs->ax = m.rd8(0, kTopFloor);
  m.regs->di = kTopFloorText;
  format_decimal_core(m, kFloorLimit, 2);
  m.regs->ax = m.rd8(0, kFloor);
  m.regs->di = kFloorText;
  format_decimal_core(m, kFloorLimit, 2);
  draw_play_time_core(m);

  copy_tiles(m, kGraphicsSegment, 0x0080, 0x0100, 0x0100);
  copy_palettes(m, 0x0000, 15, 1);
  sprite(m, 0, kCursorTile, 0x0898);  // the primary cursor
  sprite(m, 4, kCursorTile, 0x00E0);  // the secondary cursor, hidden
  // The ranges follow one another: 32 tiles from 0x80 end at 0x9F, 44 from 0xA0 end at 0xCB, and
  // 16 from 0xCC end at 0xDB.
  copy_tiles(m, kGraphicsSegment, 0x2480, 0x80, 32);
  copy_tiles(m, kGraphicsSegment, 0x2AC0, 0xA0, 44);
  copy_tiles(m, kGraphicsSegment, 0x3D46, 0xCC, 16);
  copy_palettes(m, 0x3D06, 13, 2);
  copy_tiles(m, kMenuBank, 0xC89B, 0xE4, 12);
  m.regs->ax = 0;
  m.regs->ds = 0;
  // Place n gets four tiles from 4 * n and palette n + 8, the numbers that
  // draw_party_overview_core puts in the sprite's tile word. Empty places are not skipped here;
  // the draw leaves their sprites hidden.
  for (int place = 0; place < 4; ++place) {
    load_member_graphics(m, member_record(place), place, false);
  }
  const std::uint16_t ds = m.regs->ds;
  // Tiles 0x1F3 and 0x1F4 lie inside the 256 tiles loaded from 0x100 above, so these two copies
  // must come after that load.
  copy_tiles(m, m.regs->cs, 0xC81B, 0x1F3, 1);
  copy_tiles(m, m.regs->cs, 0xC83B, 0x1F4, 1);
  m.regs->ds = ds;
}

void prepare_party_menu(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_play_time_1})) return;
  prepare_party_menu_entry_core(m);
  computed::near_return(m);
}

// Without a token, the amount is drawn from the text's own first cell, after the text. The values
// live in the inner block, so they are gone before that second draw.
void gold_text(Machine& m, TextKey key, std::uint16_t screen, std::uint16_t at) {
  {
    TextValues values;
    values.set(U"gold", overview_text(m, kGoldText, 16));
    const std::uint32_t t = text(m, key);
    draw_at(m, pointer_segment(t), pointer_offset(t), static_cast<std::uint8_t>(screen), at);
    text_done(m, key);
  }
  if (!has_value_tokens(m, key)) draw_at(m, 0, kGoldText, static_cast<std::uint8_t>(screen), at);
}

void draw_party_overview_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  m.regs->ax = 1;
  m.regs->cx = 0x2020;
  m.regs->dx = 0x01FF;
  m.regs->bx = 0;
  fill_screen_rect_core(m);
  m.regs->ds = 0;

  // The four member sprites are first moved to x 0xE0, past the right edge, and then only occupied
  // places are positioned, so a place that has become empty does not keep its old sprite. Sprites
  // 0 to 7 belong to the two cursors.
  for (int member = 0; member < 4; ++member) {
    sprite(m, static_cast<std::uint16_t>(8 + 4 * member), static_cast<std::uint16_t>(4 * member),
           0x00E0);
  }
  constexpr std::uint8_t kSpriteY[4] = {0x10, 0x24, 0x38, 0x4C};
  for (int member = 0; member < 4; ++member) {
    if (m.rd8(0, member_record(member)) == kEmptyMember) continue;
    // The tile word carries the member's sprite palette (0-3) in bits 9-11.
    sprite(m, static_cast<std::uint16_t>(8 + 4 * member),
           static_cast<std::uint16_t>(0x0204 * member), cell(kSpriteY[member], 0x10));
  }

  // Asked once and used for both the window height and the list below, so that the two agree.
  // Seven lines need 9 rows with the border, six lines need 8.
  const bool extra = hooks::should(hooks::VB::party_menu_extra_category, m, true, {0, 0, 0});
  const auto window = [&m](std::uint8_t screen, std::uint16_t at, std::uint16_t size) {
    m.regs->ax = screen;
    m.regs->bx = at;
    m.regs->cx = size;
    draw_window_core(m);
  };
  window(0, cell(0, 1), 0x121C);
  window(1, cell(12, 3), 0x040F);
  window(0, cell(2, 20), extra ? 0x0907 : 0x0807);

  // These rows match kSpriteY once the four-pixel shift of screen 1 is counted: row 2 is y 16, row
  // 4 is 32 + 4 = 36, row 7 is 56 and row 9 is 72 + 4 = 76.
  constexpr int kRow[4] = {2, 4, 7, 9};
  for (int member = 0; member < 4; ++member) {
    const std::uint8_t status = m.rd8(0, member_record(member));
    if (status == kEmptyMember) continue;
    const int r = kRow[member];
    const auto s = static_cast<std::uint8_t>(member & 1);  // screen 1 lies four pixels lower
    const std::uint16_t block = overview_block(member);
    const bool hp_token = has_value_tokens(m, kHpKeys[member]);
    const bool hearts_token = has_value_tokens(m, kHeartsKeys[member]);
    {
      TextValues values;
      // The strings come from the buffer, so the maxhp value already holds the abbreviation if the
      // member had a condition when prepare ran.
      if (hp_token) {
        values.set(U"hp", overview_text(m, plus(block, kHpText), 4));
        values.set(U"maxhp", overview_text(m, plus(block, kMaxHpText), 5));
      }
      draw_key(m, kHpKeys[member], s, cell(r + 1, 5));
    }
    {
      TextValues values;
      if (hearts_token) values.set(U"hearts", overview_text(m, plus(block, kHeartsText), 2));
      draw_key(m, kHeartsKeys[member], s, cell(r + 1, 15));
    }
    draw_at(m, 0, plus(block, kNameText), s, cell(r, 5));
    draw_at(m, 0, plus(block, kTypeText), s, cell(r, 10));
    if (!hp_token) {
      draw_at(m, 0, plus(block, kHpText), s, cell(r + 1, 7));
      // The record's current status picks the drawing style, while the characters come from the
      // buffer. If the status changes, prepare must run again or the two will not match.
      if (status != 0) {
        m.regs->ds = 0;
        m.regs->si = plus(block, kMaxHpText);
        m.regs->ax = s;
        m.regs->bx = cell(r + 1, 11);
        m.set_cl(3);
        draw_text_n_dark_core(m);
      } else {
        draw_at(m, 0, plus(block, kMaxHpText), s, cell(r + 1, 11));
      }
    }
    if (!hearts_token) draw_at(m, 0, plus(block, kHeartsText), s, cell(r + 1, 17));
  }

  for (int i = 0; i < 5; ++i) draw_key(m, kCategoryKeys[i], 0, cell(3 + i, 21));
  // The extra line takes row 8 and moves text 15 down to row 9; without it text 15 takes row 8
  // itself.
  if (extra) {
    draw_key(m, text_keys::draw_party_overview_14, 0, cell(8, 21));
    draw_key(m, text_keys::draw_party_overview_15, 0, cell(9, 21));
  } else {
    draw_key(m, text_keys::draw_party_overview_15, 0, cell(8, 21));
  }
  gold_text(m, text_keys::draw_party_overview_16, 0, cell(15, 19));
  draw_key(m, text_keys::draw_party_overview_17, 0, cell(13, 19));
  draw_at(m, 0, kHoursText, 0, cell(13, 22));
  draw_at(m, 0, kMinutesText, 0, cell(13, 25));

  const bool floor_token = has_value_tokens(m, text_keys::draw_party_overview_18);
  const bool top_token = has_value_tokens(m, text_keys::draw_party_overview_19);
  {
    TextValues values;
    // Both values are set if either text has tokens, so a translation may put either floor in
    // either line.
    if (floor_token || top_token) {
      values.set(U"floor", overview_text(m, kFloorText, 3));
      values.set(U"topfloor", overview_text(m, kTopFloorText, 3));
    }
    draw_key(m, text_keys::draw_party_overview_18, 1, cell(13, 5));
    draw_key(m, text_keys::draw_party_overview_19, 1, cell(14, 5));
  }
  if (!floor_token) draw_at(m, 0, kFloorText, 1, cell(13, 12));
  if (!top_token) draw_at(m, 0, kTopFloorText, 1, cell(14, 5));
  // FLAGS stay as the drawing left them; the other registers return to the caller's values.
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

// Text 14 is in the list although it is drawn only with the extra category, because the hook is
// not asked until the core runs. On a decline nothing is drawn here and no near return is made.
void draw_party_overview(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_party_overview_1, text_keys::draw_party_overview_2,
                            text_keys::draw_party_overview_3, text_keys::draw_party_overview_4,
                            text_keys::draw_party_overview_5, text_keys::draw_party_overview_6,
                            text_keys::draw_party_overview_7, text_keys::draw_party_overview_8,
                            text_keys::draw_party_overview_9, text_keys::draw_party_overview_10,
                            text_keys::draw_party_overview_11, text_keys::draw_party_overview_12,
                            text_keys::draw_party_overview_13, text_keys::draw_party_overview_14,
                            text_keys::draw_party_overview_15, text_keys::draw_party_overview_16,
                            text_keys::draw_party_overview_17, text_keys::draw_party_overview_18,
                            text_keys::draw_party_overview_19})) {
    return;
  }
  draw_party_overview_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
