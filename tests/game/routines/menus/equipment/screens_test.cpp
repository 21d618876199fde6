// The equipment tab's review and edit screens: the selected member's details (name, HP, the
// condition over the maximum HP, hearts, stats shown at most 99), the slot rows, the switch
// arrows (cleared on the edit screen until a first pick), and the whole screens with their
// titles; each run on the body and against the stand-in, and each native declining when any
// text it may draw is unknown. The stand-in's texts: review keys 31-40 nine letters 0x58 + k,
// edit keys 46-55 nine letters 0x68 + k, key 29 0x78-0x7A, key 30 0x7B-0x7C, key 45 0x7D-0x7E;
// the arrows' first map words are 0x0E05 (left) and 0x0E01 (right).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "equipment_cases.h"
#include "game/text/text_key_places.h"

namespace tamrok::test {
namespace {

using Body = void (*)(game::Machine&);

constexpr std::uint16_t kText = 0x1F00;  // a text byte's cell
constexpr std::uint16_t kDark = 0x1E00;  // a dark text byte's cell
// The cell of digit 0; digit d is d words further, so 3 is 0x1FBE and 9 is 0x1FC4.
constexpr std::uint16_t kDigit0 = 0x1FBB;

// Loads the texts that the details and both screens may draw. Each of the twenty detail texts
// repeats one letter, so any of its columns identifies it, even where only part of a line is
// visible.
void load_screen_texts(emu::Wsc& wsc) {
  using namespace game::text_keys;
  for (int k = 0; k < 10; ++k) {
    // Texts start 16 bytes apart, leaving room for nine letters and the end byte. The review texts
    // take 0xE960-0xE9FF and the edit texts 0xEA60-0xEAFF, so the two groups do not meet.
    menu::load_key_text(wsc, static_cast<game::TextKey>(draw_equipment_review_member_1 + k),
                        static_cast<std::uint16_t>(0xE960 + 16 * k),
                        std::vector<std::uint8_t>(9, static_cast<std::uint8_t>(0x58 + k)));
    menu::load_key_text(wsc, static_cast<game::TextKey>(draw_equipment_edit_member_1 + k),
                        static_cast<std::uint16_t>(0xEA60 + 16 * k),
                        std::vector<std::uint8_t>(9, static_cast<std::uint8_t>(0x68 + k)));
  }
  // The letters above come without an end byte; 0xFF is written behind each ninth letter here.
  // This goes through key_offsets, so the texts must already be loaded.
  for (const game::TextKey key : {draw_equipment_review_member_1, draw_equipment_edit_member_1}) {
    for (int k = 0; k < 10; ++k) {
      game::TextTable& table = game::Session::of(wsc).text_table;
      table.blob[table.key_offsets[key + k] + 9] = 0xFF;
    }
  }
  menu::load_key_text(wsc, draw_equipment_review_screen_1, 0xEB60, {0x78, 0x79, 0x7A, 0xFF});
  menu::load_key_text(wsc, draw_equipment_review_screen_2, 0xEB70, {0x7B, 0x7C, 0xFF});
  menu::load_key_text(wsc, draw_equipment_edit_screen_1, 0xEB80, {0x7D, 0x7E, 0xFF});
  // The edit screen also draws the bag or key-item list, and the details draw the slot rows, so
  // these three texts are needed as well.
  menu::load_key_text(wsc, draw_equipment_inventory_1, 0xE930, {0x4B, 0x4C, 0xFF});
  menu::load_key_text(wsc, draw_equipment_inventory_2, 0xE940, {0x4D, 0x4E, 0x4F, 0xFF});
  menu::load_key_text(wsc, draw_member_equipment_rows_1, 0xE950, {0x50, 0xFF});
}

// Member 2 selected: status, HP 123 of 456, 5 hearts, stats 40, 150, 30, 7.
void put_member(emu::Wsc& wsc, std::uint8_t status) {
  // Selects member 2 and overwrites part of its record, so this must follow put_party. The slots
  // keep the party's items.
  const std::uint16_t r = equipment::member_record(2);
  wsc.ram[0xD853] = 2;
  wsc.ram[r] = status;
  equipment::put_word(wsc, r + 6, 123);
  equipment::put_word(wsc, r + 8, 456);
  // The byte holds the hearts in its low bits and the slot flags 0x20 and 0x40 above them; 0x05
  // means five hearts with no slot fixed or locked.
  wsc.ram[r + 10] = 0x05;
  wsc.ram[r + 11] = 40;
  // Above the 99 that two columns can show, so the drawn value and the stored one differ.
  wsc.ram[r + 12] = 150;
  wsc.ram[r + 13] = 30;
  wsc.ram[r + 14] = 7;
}

// The same map layout as on the list screens: screen 1, column 4, row 4 is 0x1800 + 0x100 + 8 =
// 0x1908.
std::uint16_t cell_at(const equipment::Rig& r, int screen, int column, int row) {
  return r.rig.ram16(static_cast<std::uint16_t>(0x1000 + screen * 0x800 + row * 64 + column * 2));
}

TEST(EquipmentReviewMember, DetailsOfTheSelectedMember) {
  // Status 0 shows the maximum HP and status bit 0 shows a condition name in its place; all the
  // other checks are the same for both.
  for (const std::uint8_t status : {0x00, 0x01}) {
    equipment::Rig r;
    load_screen_texts(r.wsc());
    put_member(r.wsc(), status);
    // The second argument chooses the layout: 0 for the review screen, 1 for the edit screen.
    game::selected_member_details_core(r.m, 0);
    const std::string what = "status " + std::to_string(status);
    EXPECT_EQ(cell_at(r, 0, 8, 5), kText | 0x58) << what << ": the HP line at row 5, column 8";
    EXPECT_EQ(cell_at(r, 0, 12, 5), kDigit0 + 3) << what << ": HP 123 ends at column 12";
    if (status == 0) {
      // The three digits of 456 fill columns 14-16, the same columns the condition name starts in,
      // so the cell at column 16 tells which of the two was drawn.
      EXPECT_EQ(cell_at(r, 0, 16, 5), kDigit0 + 6) << what << ": maximum HP 456";
    } else {
      // The condition name is in dark text, and its letters follow one another: 0x70 at column 14
      // and 0x72 at column 16.
      EXPECT_EQ(cell_at(r, 0, 14, 5), kDark | 0x70) << what << ": bit 0's condition name";
      EXPECT_EQ(cell_at(r, 0, 16, 5), kDark | 0x72) << what << ": no maximum HP";
    }
    EXPECT_EQ(cell_at(r, 0, 18, 5), kText | 0x59) << what << ": the hearts text";
    EXPECT_EQ(cell_at(r, 0, 20, 5), kDigit0 + 5) << what << ": five hearts";
    EXPECT_EQ(cell_at(r, 0, 17, 7), kText | 0x5A) << what << ": the strength label";
    // A value stands one row below its label and ends at column 21: 40 puts its 4 at column 20 and
    // its 0 here. The values of the four stats are two rows apart, so defence is in row 10 and
    // magic in row 14.
    EXPECT_EQ(cell_at(r, 0, 21, 8), kDigit0) << what << ": strength 40";
    EXPECT_EQ(cell_at(r, 0, 20, 10), kDigit0 + 9) << what << ": defence 150 shown as 99";
    EXPECT_EQ(cell_at(r, 0, 21, 10), kDigit0 + 9) << what << ": defence 150 shown as 99";
    EXPECT_EQ(cell_at(r, 0, 21, 14), kDigit0 + 7) << what << ": magic 7";
    EXPECT_EQ(cell_at(r, 0, 4, 7), kText | 0x40) << what << ": slot 0's item";
    EXPECT_EQ(cell_at(r, 0, 1, 4), 0x0E05) << what << ": the left arrow";
    EXPECT_EQ(cell_at(r, 0, 27, 4), 0x0E01) << what << ": the right arrow";
  }
}

TEST(EquipmentReviewMember, ValueTokensLeaveTheDigitsToTheText) {
  // An English table whose HP line carries {hp} and whose strength value carries
  // {value}: those numbers and the condition are not drawn as digits; the others still are.
  equipment::Rig r;
  load_screen_texts(r.wsc());
  put_member(r.wsc(), 0x01);
  game::TextTable& table = r.rig.session().text_table;
  table.translated = 1;
  // Host strings are found by the text's offset, not by its key. 0xE960 is the HP line (k = 0),
  // and 16 * 3 further is the text after the strength label, k = 3, which goes with the strength
  // value.
  table.host_strings[0xE960] = U"{hp}";
  table.host_strings[0xE960 + 16 * 3] = U"{value}";
  const std::uint16_t untouched = 0x2222;
  // Marks the two cells before drawing. Column 16 of row 5 would receive either the last digit of
  // the maximum HP or, with status 0x01, the condition's third letter, so one cell covers both.
  // Column 21 of row 8 would receive the last digit of the strength.
  r.rig.set_ram16(0x1000 + 5 * 64 + 16 * 2, untouched);
  r.rig.set_ram16(0x1000 + 8 * 64 + 21 * 2, untouched);
  game::selected_member_details_core(r.m, 0);
  EXPECT_EQ(cell_at(r, 0, 8, 5), 0x1FE0) << "the host draws the HP line";
  EXPECT_EQ(cell_at(r, 0, 16, 5), untouched) << "neither maximum HP digits nor the condition";
  EXPECT_EQ(cell_at(r, 0, 21, 8), untouched) << "no strength digits";
  // The defence text has no host string, so its number is still drawn here, held at 99.
  EXPECT_EQ(cell_at(r, 0, 21, 10), kDigit0 + 9) << "defence still as digits";
  EXPECT_EQ(cell_at(r, 0, 20, 5), kDigit0 + 5) << "hearts still as a digit";
}

TEST(EquipmentEditMember, ArrowsOnlyAfterAFirstPick) {
  // The byte at 0xD854 decides the arrows: zero clears their places with 0x01FF, one draws them.
  for (const std::uint8_t first_pick_side : {0, 1}) {
    equipment::Rig r;
    load_screen_texts(r.wsc());
    put_member(r.wsc(), 0);
    r.wsc().ram[0xD854] = first_pick_side;
    game::selected_member_details_core(r.m, 1);
    const std::string what = "first pick side " + std::to_string(first_pick_side);
    EXPECT_EQ(cell_at(r, 1, 4, 4), kText | 0x68) << what << ": the HP line on screen 1";
    EXPECT_EQ(cell_at(r, 1, 12, 4), kDigit0 + 6) << what << ": maximum HP at column 12";
    // The same 456 now fills columns 10-12 of screen 1, while the stats of this layout go to
    // screen 0.
    EXPECT_EQ(cell_at(r, 0, 19, 1), kText | 0x6A) << what << ": the strength label";
    EXPECT_EQ(cell_at(r, 0, 25, 2), kDigit0 + 9) << what << ": defence shown as 99";
    EXPECT_EQ(cell_at(r, 1, 1, 3), first_pick_side != 0 ? 0x0E05 : 0x01FF) << what;
    // The lower right cell of the right arrow, whose block starts at column 27, row 3: 0x0E01 + 3
    // = 0x0E04. Checking the far corner shows that the whole block was drawn or cleared.
    EXPECT_EQ(cell_at(r, 1, 28, 4), first_pick_side != 0 ? 0x0E04 : 0x01FF) << what;
  }
}

TEST(EquipmentScreens, TitlesAndRegistersKept) {
  struct Case {
    const char* what;
    Body body;
    int screen, column, row;
    std::uint8_t first;
  };
  // One entry for each checked cell, so both screens are drawn twice, each time on a fresh rig.
  const Case cases[] = {
      {"review screen title", game::draw_equipment_review_screen_core, 0, 2, 1, 0x78},
      {"review screen second line", game::draw_equipment_review_screen_core, 1, 9, 0, 0x7B},
      {"edit screen title", game::draw_equipment_edit_screen_core, 0, 3, 1, 0x7D},
      {"edit screen's bag heading", game::draw_equipment_edit_screen_core, 0, 16, 6, 0x4B},
  };
  for (const Case& k : cases) {
    equipment::Rig r;
    load_screen_texts(r.wsc());
    put_member(r.wsc(), 0);
    // Four different values, so that registers restored in the wrong order would show as well as
    // lost ones.
    r.m.regs->ax = 0x1111;
    r.m.regs->si = 0x2222;
    r.m.regs->ds = 0x3333;
    r.m.regs->bp = 0x4444;
    k.body(r.m);
    EXPECT_EQ(cell_at(r, k.screen, k.column, k.row), kText | k.first) << k.what;
    EXPECT_EQ(r.m.regs->ax, 0x1111) << k.what;
    EXPECT_EQ(r.m.regs->si, 0x2222) << k.what;
    EXPECT_EQ(r.m.regs->ds, 0x3333) << k.what;
    EXPECT_EQ(r.m.regs->bp, 0x4444) << k.what;
    // SP is back at the rig's starting value, so everything the body pushed was popped again.
    EXPECT_EQ(r.m.regs->sp, 0x3800) << k.what;
  }
}

// None of these texts has a known ROM address: a native missing any one it may draw declines at
// its entry, before it draws or returns, and leaves the screen to the cartridge's routine.
TEST(EquipmentScreens, EachUnknownTextLeavesTheScreenToTheCartridge) {
  using namespace game::text_keys;
  using game::TextKey;
  // The texts each native needs. Both screens draw the member details, so their lists start from
  // the details' eleven keys and add their own titles.
  std::vector<TextKey> review_details, edit_details;
  for (int k = 0; k < 10; ++k) {
    review_details.push_back(static_cast<TextKey>(draw_equipment_review_member_1 + k));
    edit_details.push_back(static_cast<TextKey>(draw_equipment_edit_member_1 + k));
  }
  review_details.push_back(draw_member_equipment_rows_1);
  edit_details.push_back(draw_member_equipment_rows_1);
  std::vector<TextKey> review_screen = review_details;
  review_screen.insert(review_screen.end(),
                       {draw_equipment_review_screen_1, draw_equipment_review_screen_2});
  std::vector<TextKey> edit_screen = edit_details;
  // Both list headings are needed whatever the list mode, although one drawing shows only one of
  // them.
  edit_screen.insert(edit_screen.end(), {draw_equipment_edit_screen_1, draw_equipment_inventory_1,
                                         draw_equipment_inventory_2});
  struct Case {
    const char* what;
    Body native;
    // A reference to one of the four vectors above, which must outlive the table.
    const std::vector<TextKey>& keys;
  };
  const Case cases[] = {
      {"review member", game::draw_equipment_review_member, review_details},
      {"edit member", game::draw_equipment_edit_member, edit_details},
      {"review screen", game::draw_equipment_review_screen, review_screen},
      {"edit screen", game::draw_equipment_edit_screen, edit_screen},
  };
  for (const Case& c : cases) {
    // Takes away one key at a time, each on a fresh rig: 11 + 11 + 13 + 14 = 49 runs. Removing
    // several at once would not show which key the native checks.
    for (const TextKey missing : c.keys) {
      // A key with a known address would not be unknown after its offset is removed, so the test
      // stops here instead of checking a case that means nothing.
      ASSERT_FALSE(game::text_key_known(missing));
      equipment::Rig r;
      load_screen_texts(r.wsc());
      put_member(r.wsc(), 0);
      // An offset of -1 marks the text as missing. It must be set after load_screen_texts, which
      // fills in all the offsets.
      r.rig.session().text_table.key_offsets[missing] = -1;
      // The maps are not filled with a pattern here, so the cell is compared with its own earlier
      // content.
      const std::uint16_t hp_line = cell_at(r, 0, 8, 5);
      // Calls the native itself; the tests above call the core, which does the drawing without
      // this check of the texts.
      c.native(r.m);
      const std::string what =
          std::string(c.what) + " without the text of key " + std::to_string(missing);
      EXPECT_TRUE(r.rig.session().native_declined) << what;
      EXPECT_EQ(r.m.regs->sp, 0x3800) << what << ": no return performed";
      EXPECT_EQ(cell_at(r, 0, 8, 5), hp_line) << what << ": nothing drawn";
    }
  }
}

TEST(EquipmentScreensAgainstRom, StandInCases) {
  const std::vector<std::uint32_t> callees = {menu::kFillScreenRect,
                                              menu::kDrawTilemap,
                                              0x340503 /* draw_window */,
                                              menu::kSetSprite16,
                                              menu::kDrawText,
                                              0x3412F6 /* lookup_name_record */,
                                              0x341793 /* load_party_menu_sprites */,
                                              0x343B07 /* draw_item_entry_rows */,
                                              0x347D06 /* draw_text_n_white */,
                                              0x347D3F /* draw_text_n_dark */,
                                              menu::kDrawBcdNumber,
                                              0x347E68 /* draw_bcd_left */,
                                              menu::kDecimalToBcd};
  struct Case {
    const char* what;
    std::uint32_t address;
    std::uint8_t status, first_pick_side, key_item_mode, equipment_flags;
  };
  // The equipment flags include the hearts: 0x25 is five hearts plus 0x20 for the first four fixed
  // slots. The statuses 0x01, 0x02, 0x04 and 0x80 each set a single bit, so the condition text is
  // compared for several conditions.
  const Case cases[] = {
      {"review member", 0x343822, 0x00, 0, 0, 0x05},
      {"review member, status 0x01", 0x343822, 0x01, 0, 0, 0x05},
      {"review member, first four fixed", 0x343822, 0x00, 0, 0, 0x25},
      {"edit member, no first pick", 0x344758, 0x80, 0, 0, 0x05},
      {"edit member, a first pick", 0x344758, 0x04, 1, 0, 0x05},
      {"review screen", 0x343749, 0x00, 0, 0, 0x05},
      {"edit screen, bag", 0x344633, 0x02, 0, 0, 0x05},
      {"edit screen, key items", 0x344633, 0x00, 1, 1, 0x05},
  };
  for (const Case& k : cases) {
    DiffCase c = menu::menu_case(k.address, callees, [k](emu::Wsc& wsc) {
      equipment::put_party(wsc);
      load_screen_texts(wsc);
      // The order matters: put_member replaces part of put_party's record, and the flags below
      // then replace its byte 10.
      put_member(wsc, k.status);
      wsc.ram[0xD854] = k.first_pick_side;
      wsc.ram[0xD855] = k.key_item_mode;
      wsc.ram[equipment::member_record(2) + 10] = k.equipment_flags;
      wsc.cpu.ax = 0x3C3C;
      wsc.cpu.bx = 0x5152;
      wsc.cpu.cx = 0x7777;
      wsc.cpu.dx = 0x0708;
      wsc.cpu.bp = 0x2468;
      // SI and DS carry values of their own, so the comparison also covers whether the routine
      // hands them back.
      wsc.cpu.si = 0x4010;
      wsc.cpu.ds = 0x1234;
    });
    c.rom = case_cartridge(equipment::equipment_rom());
    c.undefined_flags = menu::kArithmeticFlags;
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
