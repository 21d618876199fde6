// The save and load screens drawn from the slots' own bytes: a panel's numbers, name, leader
// picture and ending mark; an empty slot; the host's longer list with its autosave row; the party
// preview of the members other than the leader; the save tab's question bar; the two screens'
// titles. Saves are put into the host slots; every text key shows one glyph of its own.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "emu/wsc.h"
#include "game/data/save_slots.h"
#include "game/rig/game_rig.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/town/save_load/routines.h"
#include "game/runtime/session.h"
#include "game/text/reads/cell_text.h"
#include "support/cartridge_image.h"

namespace tamrok::test {
namespace {

using game::screen_map_offset;
namespace keys = game::text_keys;

// Passed to GameRig as its second argument: 0x10000 is 64 KiB.
constexpr std::uint64_t kBatteryRam = 0x10000;
// Entries are four bytes long, so entry n starts at 0xC000 + 4n; the picture of panel row 1 begins
// at entry 4, address 0xC010.
constexpr std::uint16_t kShadowSprites = 0xC000;
constexpr std::uint16_t kDigit0 = 0x1FBB;  // screen 1's digit glyph 0xBB + d
// Each value packs a map cell as row in the high byte and column in the low byte. The panels start
// at column 3 of rows 3, 8 and 13, so neighbours are 0x500 apart.
constexpr std::uint16_t kPanels[3] = {0x0303, 0x0803, 0x0D03};

// The glyph each text key shows here.
std::uint8_t glyph_of(game::TextKey key) {
  // The result stays within 0x20-0x7F. Two keys whose values differ by a multiple of 0x60 would
  // share a glyph, so texts that a test has to tell apart must not be such a pair.
  return static_cast<std::uint8_t>(0x20 + key % 0x60);
}

// The order here also fixes where the constructor of Screens puts each text: key i goes to 0x400 +
// 0x10 * i, so the twenty keys end at 0x540. A text that a tested screen draws needs its key in
// this list to have a known glyph.
const std::vector<game::TextKey>& screen_keys() {
  static const std::vector<game::TextKey> kKeys = {
      keys::draw_save_menu_1,         keys::draw_save_menu_2,
      keys::draw_save_menu_3,         keys::draw_save_confirmation_1,
      keys::draw_save_confirmation_2, keys::draw_save_confirmation_3,
      keys::draw_save_confirmation_4, keys::draw_save_confirmation_5,
      keys::draw_save_slot_summary_1, keys::draw_save_slot_summary_2,
      keys::save_slot_label_3,        keys::draw_save_slot_summary_3,
      keys::draw_save_slot_summary_4, keys::draw_save_slot_summary_5,
      keys::draw_save_slot_summary_6, keys::draw_save_slot_summary_7,
      keys::draw_save_slot_summary_8, keys::draw_load_menu_screen_1,
      keys::draw_load_menu_screen_2,  keys::draw_load_menu_screen_3};
  return kKeys;
}

// What a save shows.
struct Save {
  // An index from 0 to 3. It picks the 31-byte member record that receives the HP and hearts, and
  // so the name the panel shows.
  std::uint8_t leader = 0;
  // 0 marks a member as present and 0xFF as absent; the party preview leaves out the absent ones.
  std::uint8_t statuses[4] = {0, 0, 0, 0};
  std::uint16_t hp = 0;  // the leader's
  // Must stay below 32, because payload_of merges it with 0xA0 and a larger value would run into
  // those bits.
  std::uint8_t hearts = 0;
  std::uint8_t floor = 0;
  std::uint8_t top_floor = 0;
  // Play time counted at 75 frames a second, so one minute is 4500.
  std::uint32_t frames = 0;
  std::uint8_t ending = 0;
};

// Builds the raw payload by hand at fixed offsets, so the panels are checked against known bytes
// and not against another routine's packing. Bytes that are not set here stay zero.
std::vector<std::uint8_t> payload_of(const Save& s) {
  std::vector<std::uint8_t> p(game::kSavePayloadBytes, 0);
  for (int member = 0; member < 4; ++member) {
    // Member records lie back to back from offset 0, 31 bytes each: member 2 starts at 62 and
    // member 3 at 93.
    const int at = 31 * member;
    p[at] = s.statuses[member];
    // The four name bytes differ between members (0x60-0x63 for member 0, 0x68-0x6B for member 2),
    // so a name read from the wrong record shows up.
    for (int i = 0; i < 4; ++i) p[at + 1 + i] = static_cast<std::uint8_t>(0x60 + 4 * member + i);
    p[at + 5] = static_cast<std::uint8_t>(member);
  }
  const int leader = 31 * s.leader;
  // Low byte first: 999 is 0x03E7 and is stored as 0xE7, 0x03.
  p[leader + 6] = static_cast<std::uint8_t>(s.hp);
  p[leader + 7] = static_cast<std::uint8_t>(s.hp >> 8);
  // The extra high bits must not reach the screen: 3 hearts are stored as 0xA3 and the panel still
  // has to show 3.
  p[leader + 10] = static_cast<std::uint8_t>(0xA0 | s.hearts);
  p[0xDA] = s.top_floor;
  p[0xDB] = s.floor;
  // Four bytes, low byte first, at 0xDF to 0xE2.
  for (int i = 0; i < 4; ++i) p[0xDF + i] = static_cast<std::uint8_t>(s.frames >> (8 * i));
  p[0xE3] = s.leader;
  p[0xE5] = s.ending;
  return p;
}

// The fixture for the drawing tests. A test puts saves into slots, sets registers or RAM, runs one
// routine on `m`, then reads the screen maps and the shadow sprites back from the rig's RAM.
struct Screens {
  GameRig rig{load_cartridge("save_load_standins"), kBatteryRam};
  game::Machine m = rig.machine();

  Screens() {
    // session() is called before the machine is taken again, because the value from the member
    // initialiser predates that call.
    rig.session();
    m = rig.machine();
    // Bit 7 of port 0x60 turns on the WonderSwan Color's colour mode, which RAM above 0x4000
    // belongs to; the sprite table at 0xC000 and the state at 0xD000 lie there.
    rig.wsc().out8(0x60, 0x80);
    m.regs->cs = 0x4000;
    // With the data, extra and stack segments at 0, a 16-bit offset is also the RAM address the
    // tests read and write.
    m.regs->ds = 0;
    m.regs->es = 0;
    m.regs->ss = 0;
    m.regs->sp = 0x3800;
    std::uint16_t offset = 0x400;
    for (const game::TextKey key : screen_keys()) {
      menu::load_key_text(rig.wsc(), key, offset, {glyph_of(key), 0xFF});
      offset += 0x10;
    }
    // Has to be set before a test calls put(), since the panels are expected to show what was
    // stored in the host slots.
    slots().host_store = true;
  }
  game::SaveSlots& slots() { return rig.session().save_slots; }
  // A failed ASSERT in this void helper leaves only the helper; the test that called it goes on,
  // with the failure recorded.
  void put(int slot, const Save& s) { ASSERT_TRUE(slots().store(slot, payload_of(s), {})); }
  std::uint16_t cell(int map, std::uint16_t position, int rows = 0, int columns = 0) const {
    // Rows and columns are added separately, and the mask stops a column sum from carrying into
    // the row: 0x0803 with 3 rows and 2 columns more gives 0x0B05.
    const auto at =
        static_cast<std::uint16_t>(((position >> 8) + rows) << 8 | ((position + columns) & 0xFF));
    return rig.ram16(screen_map_offset(static_cast<std::uint16_t>(map), at));
  }
  // Drops the high byte of the map word, so only the glyph number is compared: 0x1FBC becomes
  // 0xBC.
  std::uint8_t glyph(int map, std::uint16_t position, int rows = 0, int columns = 0) const {
    return static_cast<std::uint8_t>(cell(map, position, rows, columns));
  }
  // Entry n of the shadow sprite table: {tile word, y, x} of its first quarter.
  std::uint16_t sprite_tile(int n) const { return rig.ram16(kShadowSprites + 4 * n); }
  std::uint8_t sprite_y(int n) const { return rig.ram8(kShadowSprites + 4 * n + 2); }
  std::uint8_t sprite_x(int n) const { return rig.ram8(kShadowSprites + 4 * n + 3); }
  // `row` indexes kPanels and must be 0, 1 or 2. The routine takes the row in AX and the panel's
  // top left cell in BX.
  void summary(std::uint8_t row) {
    m.regs->ax = row;
    m.regs->bx = kPanels[row];
    game::draw_save_slot_summary_core(m);
  }
};

// The two digit cells ending at column `last`: tens (or blank) and ones.
std::string digits(const Screens& s, std::uint16_t g, int rows, int last, int count) {
  std::string out;
  // Counts back from the last column: last 21 with count 2 reads columns 20 and 21.
  for (int column = last - count + 1; column <= last; ++column) {
    const std::uint16_t c = s.cell(1, g, rows, column);
    const int d = c - kDigit0;
    // The whole word is compared, so 0x1FC0 reads as '5', while a blank or a digit with other high
    // bits reads as '_'.
    out += d >= 0 && d <= 9 ? static_cast<char>('0' + d) : '_';
  }
  return out;
}

TEST(SavePanels, SummaryShowsTheSlotsOwnBytes) {
  struct Case {
    const char* what;
    std::uint8_t row;
    Save save;
    std::string floor, top_floor, hp, hours, minutes;
    int shown_hours, shown_minutes;
  };
  // An hour is 270000 frames, so the first case stores 270000 + 4500 = 274500 and must show 1:01.
  // The 200 hours of the last case are 54000000, which still fits 32 bits, and must be capped at
  // 99:59.
  const std::uint32_t hour = 60 * 60 * 75;  // frames at 75 a second
  const Case cases[] = {
      {"leader 0, an hour and a minute",
       0,
       {0, {0, 0, 0, 0}, 245, 3, 7, 12, hour + 60 * 75, 0},
       "_7",
       "12",
       "245",
       "_1",
       "01",
       1,
       1},
      {"leader 2, the ending seen",
       1,
       {2, {0, 0, 0, 0}, 999, 12, 30, 31, 5 * hour, 1},
       "30",
       "31",
       "999",
       "_5",
       "00",
       5,
       0},
      {"play time past 99:59",
       2,
       {3, {0, 0, 0, 0}, 5, 0, 0, 1, 200 * hour, 0},
       "_0",
       "_1",
       "__5",
       "99",
       "59",
       99,
       59},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A fresh rig for each case, so cells drawn by the previous one cannot satisfy these checks.
    Screens s;
    s.put(k.row, k.save);
    s.summary(k.row);
    const std::uint16_t g = kPanels[k.row];
    EXPECT_EQ(s.m.regs->ax, k.row) << "AX comes back as the row";
    EXPECT_EQ(s.m.regs->bx, g) << "BX comes back as the panel's cell";
    const game::TextKey label[3] = {keys::draw_save_slot_summary_1, keys::draw_save_slot_summary_2,
                                    keys::save_slot_label_3};
    EXPECT_EQ(s.glyph(1, g), glyph_of(label[k.row])) << "row label";
    EXPECT_EQ(s.glyph(1, g, 0, 13), glyph_of(keys::draw_save_slot_summary_4)) << "floor text";
    EXPECT_EQ(digits(s, g, 0, 21, 2), k.floor) << "floor";
    EXPECT_EQ(digits(s, g, 1, 14, 2), k.top_floor) << "highest floor";
    EXPECT_EQ(digits(s, g, 3, 11, 3), k.hp) << "leader's HP";
    // Left-aligned means the first digit sits in column 15 whatever the length: 12 hearts put a 1
    // there, 3 hearts a 3.
    const int first_digit = k.save.hearts >= 10 ? k.save.hearts / 10 : k.save.hearts;
    EXPECT_EQ(s.cell(1, g, 3, 15), kDigit0 + first_digit) << "hearts, left-aligned";
    EXPECT_EQ(digits(s, g, 3, 21, 2), k.hours) << "hours";
    EXPECT_EQ(digits(s, g, 3, 24, 2), k.minutes) << "minutes, zero-padded";
    // The routine also leaves the capped time in RAM as plain binary, hours first and minutes in
    // the next byte.
    EXPECT_EQ(s.rig.ram8(0xD85E), k.shown_hours);
    EXPECT_EQ(s.rig.ram8(0xD85F), k.shown_minutes);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(s.glyph(0, g, 3, 2 + i), 0x60 + 4 * k.save.leader + i) << "leader's name " << i;
    }
    // The leader's picture: sprite 4 x row, tiles of graphics place `row`, over the panel's cell.
    EXPECT_EQ(s.sprite_tile(4 * k.row), 0x2000 + 0x204 * k.row);
    // Cells are 8 pixels wide and high. Panel 0x0D03 gives y = 13 * 8 + 4 = 108 and x = (3 + 1) *
    // 8 = 32.
    EXPECT_EQ(s.sprite_y(4 * k.row), (g >> 8) * 8 + 4);
    EXPECT_EQ(s.sprite_x(4 * k.row), ((g & 0xFF) + 1) * 8);
    // The expected mark is read from the loaded cartridge through the code segment, so the test
    // follows that byte.
    const std::uint8_t mark = s.m.rd8(0x4000, 0x6912);
    if (k.save.ending != 0) {
      EXPECT_EQ(s.glyph(0, g, 3, 0), mark) << "ending mark";
    } else {
      EXPECT_NE(s.glyph(0, g, 3, 0), mark) << "an ending mark without the ending";
    }
  }
}

TEST(SavePanels, EmptySlotShowsItsTextAndParksItsPicture) {
  Screens s;
  // Address 0xC010 is entry 4, the first sprite of row 1's picture. The planted word makes sure
  // that the 0x2001 found below was written by the routine.
  s.rig.set_ram16(kShadowSprites + 16, 0x1234);
  s.summary(1);
  const std::uint16_t g = kPanels[1];
  EXPECT_EQ(s.glyph(1, g), glyph_of(keys::draw_save_slot_summary_2));
  EXPECT_EQ(s.glyph(0, g, 2, 10), glyph_of(keys::draw_save_slot_summary_3))
      << "the empty-slot text two rows lower, ten columns right";
  // 0xE0 is 224, the width of the WonderSwan screen in pixels, so the sprite starts just past the
  // right edge.
  EXPECT_EQ(s.sprite_x(4), 0xE0) << "the leader sprite is parked off screen";
  EXPECT_EQ(s.sprite_tile(4), 0x2001);
  EXPECT_NE(s.glyph(1, g, 0, 13), glyph_of(keys::draw_save_slot_summary_4)) << "floor drawn";
}

TEST(SavePanels, HostListShowsTheAutosaveRowAndSlotNumbers) {
  Screens s;
  s.slots().autosave_enabled = true;
  s.slots().target_count = 9;
  // The autosave switch and the list length are set first; the check after apply() confirms that
  // the autosave row is in force before anything is drawn.
  s.slots().apply();
  ASSERT_TRUE(s.slots().autosave_row);
  Save autosave;
  autosave.leader = 1;
  autosave.floor = 9;
  s.put(game::SaveSlots::kAutosaveSlot, autosave);
  Save first;
  first.floor = 4;
  s.put(0, first);
  // With the autosave on top, the other slots move down by one: row 0 draws slot 9 and row 1 draws
  // slot 0.
  s.summary(0);
  s.summary(1);
  EXPECT_EQ(s.cell(1, kPanels[0]), 0x1FD9) << "the autosave row has no digit";
  EXPECT_EQ(digits(s, kPanels[0], 0, 21, 2), "_9") << "row 0 shows slot 9's save";
  EXPECT_EQ(s.glyph(0, kPanels[0], 3, 2), 0x64) << "slot 9's leader, member 1";
  EXPECT_EQ(s.cell(1, kPanels[1]), 0x1FBC) << "row 1 shows slot 0 as the digit 1";
  EXPECT_EQ(digits(s, kPanels[1], 0, 21, 2), "_4") << "row 1 shows slot 0's save";
}

TEST(SavePartyPreview, OtherMembersTwoColumnsApart) {
  struct Case {
    const char* what;
    Save save;
    std::vector<int> members;  // shown, in places 3, 4, 5
  };
  const Case cases[] = {
      {"leader 2, member 3 absent", {2, {0, 0, 0, 0xFF}}, {0, 1}},
      {"leader 0, all present", {0, {0, 0, 0, 0}}, {1, 2, 3}},
      {"leader 3 alone", {3, {0xFF, 0xFF, 0xFF, 0}}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Screens s;
    s.put(1, k.save);
    // 0xD842 holds the cursor row, and the routine finds the save to preview through it.
    s.rig.set_ram8(0xD842, 1);
    // Places 3, 4 and 5 start at sprites 12, 16 and 20. The planted tile word is none of the
    // expected ones, so a picture that was not drawn is noticed.
    for (const int sprite : {12, 16, 20}) s.rig.set_ram16(kShadowSprites + 4 * sprite, 0x5555);
    game::draw_selected_save_party_core(s.m);
    EXPECT_EQ(s.rig.ram8(0xD852), k.save.leader);
    // The preview starts three columns right of the panel: row 1 gives 0x0806, map row 8 and
    // column 6.
    const std::uint16_t bx = 1 * 0x500 + 0x306;
    for (int place = 3; place <= 5; ++place) {
      const int sprite = 4 * place;
      const std::size_t i = static_cast<std::size_t>(place - 3);
      if (i < k.members.size()) {
        EXPECT_EQ(s.sprite_tile(sprite), 0x2000 + 0x204 * place) << "place " << place;
        // The first member shown lands at x = (6 + 1) * 8 = 56 and the second at (6 + 2 + 1) * 8 =
        // 72.
        EXPECT_EQ(s.sprite_x(sprite), ((bx & 0xFF) + 2 * i + 1) * 8) << "place " << place;
        EXPECT_EQ(s.sprite_y(sprite), (bx >> 8) * 8 + 4) << "place " << place;
      } else {
        EXPECT_EQ(s.sprite_x(sprite), 0xE0) << "place " << place << " parked";
      }
    }
  }
}

TEST(SavePartyPreview, EmptySlotParksThePreviewAndKeepsTheLeaderByte) {
  Screens s;
  // 0x77 is no member number, so it can survive only if the routine leaves the byte alone for an
  // empty slot.
  s.rig.set_ram8(0xD852, 0x77);
  s.m.set_al(2);
  // Row 2 with its own preview cell, 2 * 0x500 + 0x306 = 0x0D06; nothing was stored in that slot.
  s.m.regs->bx = 0x0D06;
  game::draw_save_party_preview_core(s.m);
  EXPECT_EQ(s.rig.ram8(0xD852), 0x77);
  for (const int sprite : {12, 16, 20}) EXPECT_EQ(s.sprite_x(sprite), 0xE0) << sprite;
}

TEST(SaveConfirmation, EmptyAndSavedSlots) {
  for (const bool saved : {false, true}) {
    SCOPED_TRACE(saved ? "a saved slot" : "an empty slot");
    Screens s;
    // An all-zero Save still counts as a save once it has been stored.
    if (saved) s.put(2, Save{});
    s.rig.set_ram8(0xD842, 2);
    // Neither of the two possible answers, so the routine has to write the byte in both cases.
    s.rig.set_ram8(0xD843, 0x55);
    s.m.regs->ax = 0x1111;
    s.m.regs->bx = 0x2222;
    s.m.regs->cx = 0x3333;
    s.m.regs->dx = 0x4444;
    s.m.regs->si = 0x5555;
    s.m.regs->di = 0x6666;
    // A nonzero DS shows that the routine sets up its own data segment and puts the caller's back.
    s.m.regs->ds = 0x0777;
    const emu::V30MZRegisters before = *s.m.regs;
    game::draw_save_confirmation_core(s.m);
    EXPECT_EQ(s.rig.ram8(0xD843), saved ? 1 : 0);
    EXPECT_EQ(s.glyph(1, 0x0113), glyph_of(keys::draw_save_confirmation_1));
    EXPECT_EQ(s.glyph(1, 0x0117), glyph_of(keys::draw_save_confirmation_2));
    EXPECT_EQ(s.glyph(1, 0x0002),
              glyph_of(saved ? keys::draw_save_confirmation_5 : keys::draw_save_confirmation_3));
    // Compares two truth values, so the line must be there over a save and missing over an empty
    // slot.
    EXPECT_EQ(s.glyph(1, 0x0102) == glyph_of(keys::draw_save_confirmation_4), saved)
        << "the overwrite line only over a save";
    emu::V30MZRegisters after = *s.m.regs;
    // The flags may change. Copying the old ones over lets one memcmp cover all the other
    // registers.
    after.flags = before.flags;
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0) << "a register changed";
  }
}

TEST(SaveScreens, SaveAndLoadScreensDifferOnlyInTheirTitles) {
  struct Case {
    const char* what;
    void (*body)(game::Machine&);
    game::TextKey titles[3];
  };
  const Case cases[] = {
      {"save screen",
       game::draw_save_menu_core,
       {keys::draw_save_menu_1, keys::draw_save_menu_2, keys::draw_save_menu_3}},
      {"load screen",
       game::draw_load_menu_screen_call_core,
       {keys::draw_load_menu_screen_1, keys::draw_load_menu_screen_2,
        keys::draw_load_menu_screen_3}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Screens s;
    s.put(1, Save{});
    // DS is not kept: both screens leave it 0, while SI and BX must come back unchanged.
    s.m.regs->ds = 0x1234;
    s.m.regs->si = 0x4321;
    s.m.regs->bx = 0x2468;
    k.body(s.m);
    EXPECT_EQ(s.glyph(0, 0x0103), glyph_of(k.titles[0]));
    EXPECT_EQ(s.glyph(1, 0x0009), glyph_of(k.titles[1]));
    EXPECT_EQ(s.glyph(1, 0x0110), glyph_of(k.titles[2]));
    EXPECT_EQ(s.glyph(0, kPanels[0], 2, 10), glyph_of(keys::draw_save_slot_summary_3))
        << "row 0 empty";
    EXPECT_EQ(s.glyph(1, kPanels[1], 0, 13), glyph_of(keys::draw_save_slot_summary_4))
        << "row 1 summarised";
    EXPECT_EQ(s.m.regs->ds, 0);
    EXPECT_EQ(s.m.regs->si, 0x4321);
    EXPECT_EQ(s.m.regs->bx, 0x2468);
    // Sprite 4 is left out because row 1 holds a save and shows its leader. Rows 0 and 2 are
    // empty, and the preview places are parked too.
    for (const int sprite : {0, 8, 12, 16, 20, 24, 28}) {
      EXPECT_EQ(s.sprite_x(sprite), 0xE0) << "sprite " << sprite << " parked";
    }
  }
}

}  // namespace
}  // namespace tamrok::test
