// The name entry run frame by frame over the stand-in's three sheets of 90 codes (sheet s, index
// i holds 0x10 + 0x50 s + i): typing, moving and wrapping, turning sheets, deleting, a held B
// that deletes without leaving, a fresh B that cancels, Start accepting (four blanks on an empty
// field), the host draft with its wide characters, and the screen's field, caret and sheet.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/data/player_names.h"
#include "game/rig/hook_recorder.h"
#include "game/routines/town/creation/creation_rig.h"
#include "game/routines/town/creation/routines.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using emu::Wsc;
using game::hooks::Event;

// Where an accepted name ends up. A cancelled entry leaves these four bytes as they were, which is
// how the tests tell the two endings apart.
constexpr std::uint16_t kTemplateName = 0xD8FF;
// Fills every position of the field with no code typed. code(2, 4, 1) gives the same byte (0xB0 +
// 41 = 0xD9), so a case typing that code could not be told from a blank.
constexpr std::uint8_t kBlank = 0xD9;

// Ten codes to a row: code(0, 8, 9) is 0x10 + 89 = 0x69. Neighbouring sheets overlap, as code(0,
// 8, 0) and code(1, 0, 0) are both 0x60, and the cast wraps the end of sheet 2 past 0xFF.
std::uint8_t code(int sheet, int row, int column) {
  return static_cast<std::uint8_t>(0x10 + 0x50 * sheet + row * 10 + column);
}

// Joins the records in firing order, so one string comparison checks their number, order and
// arguments together.
std::string scenes(const HookRecorder& hooks, Event event) {
  std::string out;
  for (const HookRecorder::Record& r : hooks.events(event)) {
    out += "{" + std::to_string(r.args.a) + "," + std::to_string(r.args.b) + "," +
           std::to_string(r.args.c) + "}";
  }
  return out;
}

// Fills the template name with 0x77, which is neither the blank nor a code these tests type, so an
// untouched template can be recognised.
struct NameEntry : creation::Machine {
  NameEntry() {
    for (int i = 0; i < 4; ++i) rig.set_ram8(static_cast<std::uint16_t>(kTemplateName + i), 0x77);
  }
  ::testing::AssertionResult type(const std::vector<std::uint16_t>& keys) {
    // No Start is added here: each key list has to end the entry itself, with Start or with a B on
    // an empty field.
    return run(creation::kNameCaller, presses(keys, 4));
  }
  std::vector<std::uint8_t> field() const { return bytes(game::kNameField, 4); }
  std::vector<std::uint8_t> name() const { return bytes(kTemplateName, 4); }
};

TEST(EditCreationName, KeysTypeMoveDeleteAndAccept) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> keys;
    std::vector<std::uint8_t> name;
  };
  const std::uint16_t A = Wsc::kKeyA, B = Wsc::kKeyB, S = Wsc::kKeyStart;
  const std::uint16_t X1 = Wsc::kKeyX1, X2 = Wsc::kKeyX2, X3 = Wsc::kKeyX3, X4 = Wsc::kKeyX4;
  const std::uint16_t Y2 = Wsc::kKeyY2, Y4 = Wsc::kKeyY4;
  // The cursor starts at row 0, column 0 and stays where it is when a code is typed or deleted. In
  // the B case the second A types column 1, B removes it, and X2 goes on to column 2, so the name
  // is 0x10, 0x12 and two blanks.
  const Case cases[] = {
      {"A types the first code", {A, S}, {code(0, 0, 0), kBlank, kBlank, kBlank}},
      {"X3 and X2 move to row 1, column 1",
       {X3, X2, A, S},
       {code(0, 1, 1), kBlank, kBlank, kBlank}},
      {"X1 and X4 wrap to row 8, column 9",
       {X1, X4, A, S},
       {code(0, 8, 9), kBlank, kBlank, kBlank}},
      {"X3 nine times wraps back to row 0",
       {X3, X3, X3, X3, X3, X3, X3, X3, X3, A, S},
       {code(0, 0, 0), kBlank, kBlank, kBlank}},
      {"Y2 turns to sheet 1", {Y2, A, S}, {code(1, 0, 0), kBlank, kBlank, kBlank}},
      {"Y4 wraps to sheet 2", {Y4, A, S}, {code(2, 0, 0), kBlank, kBlank, kBlank}},
      {"a fifth A on a full field enters nothing",
       {A, X2, A, X2, A, X2, A, X2, A, S},
       {code(0, 0, 0), code(0, 0, 1), code(0, 0, 2), code(0, 0, 3)}},
      {"B deletes the last code",
       {A, X2, A, B, X2, A, S},
       {code(0, 0, 0), code(0, 0, 2), kBlank, kBlank}},
      {"Start on an empty field accepts four blanks", {S}, {kBlank, kBlank, kBlank, kBlank}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NameEntry e;
    HookRecorder hooks(e.rig.session());
    // Four different values, so that a register lost or swapped by the entry shows in the checks
    // below.
    e.rig.cpu().ax = 0xA1A1;
    e.rig.cpu().bx = 0xB2B2;
    e.rig.cpu().bp = 0xC3C3;
    e.rig.cpu().di = 0xD4D4;
    ASSERT_TRUE(e.type(c.keys));
    EXPECT_FALSE(e.carry()) << "accepted, CF should be clear";
    EXPECT_EQ(e.name(), c.name) << "template name " << menu::hex_bytes(e.name());
    EXPECT_EQ(e.field(), c.name) << "name field " << menu::hex_bytes(e.field());
    // returned() takes the processor's own register numbers: 0 AX, 3 BX, 4 SP, 5 BP, 7 DI.
    EXPECT_EQ(e.returned(0), 0xA1A1) << "AX";
    EXPECT_EQ(e.returned(3), 0xB2B2) << "BX";
    EXPECT_EQ(e.returned(5), 0xC3C3) << "BP";
    EXPECT_EQ(e.returned(7), 0xD4D4) << "DI";
    EXPECT_EQ(e.returned(4), 0x3800) << "SP after the far return";
    EXPECT_EQ(scenes(hooks, Event::name_entry), "{1,0,0}{0,0,0}");
  }
}

TEST(EditCreationName, OnlyAFreshBOnAnEmptyFieldCancels) {
  {
    SCOPED_TRACE("B at once");
    NameEntry e;
    ASSERT_TRUE(e.type({Wsc::kKeyB}));
    EXPECT_TRUE(e.carry()) << "cancelled, CF should be set";
    EXPECT_EQ(e.name(), (std::vector<std::uint8_t>{0x77, 0x77, 0x77, 0x77})) << "template touched";
  }
  {
    SCOPED_TRACE("B held over two typed codes deletes them and stays");
    NameEntry e;
    std::vector<KeyStep> steps = e.presses({Wsc::kKeyA, Wsc::kKeyX2, Wsc::kKeyA}, 4);
    // Starts the hold after the last typed key is let go, so that B arrives as a press of its own.
    const std::uint64_t hold = steps.back().frame + 3;
    steps.push_back({hold, Wsc::kKeyB});  // held for 90 frames: repeats
    steps.push_back({hold + 90, 0});
    // Start tells whether the entry is still running: it has to accept four blanks, while a cancel
    // would have left CF set and the template at 0x77.
    steps.push_back({hold + 93, Wsc::kKeyStart});  // still on the screen
    steps.push_back({hold + 94, 0});
    ASSERT_TRUE(e.run(creation::kNameCaller, steps));
    EXPECT_FALSE(e.carry()) << "a held B left the screen";
    EXPECT_EQ(e.name(), (std::vector<std::uint8_t>{kBlank, kBlank, kBlank, kBlank}));
    EXPECT_EQ(e.rig.ram8(game::kNameCount), 0);
  }
}

TEST(EditCreationName, HostDraftCarriesWideCharactersUpToEight) {
  NameEntry e;
  game::PlayerNames& names = e.rig.session().player_names;
  // With the host's names in use the draft takes up to eight characters, though the game's field
  // still holds four.
  names.in_use = 1;
  names.pending = {game::PlayerNames::entry(0x99, U'Z')};  // emptied when the entry starts
  // The host's filter: the first character becomes 'K' over its code; the second a surrogate, the
  // third a value past U+10FFFF, the fourth a negative int (read unsigned); the rest stay plain.
  int typed = 0;
  // The filter's value carries the game code in its low 8 bits and the host's character above
  // them: 0x4B10 is 'K' over code 0x10. Each case keeps the low byte, so the game codes must
  // survive whatever the upper bits hold.
  game::hooks::Subscription widen = e.rig.session().registry.subscribe(
      game::hooks::Value::name_entry_value,
      [&typed](game::Machine&, int value, const game::hooks::Args&) {
        switch (typed++) {
          case 0:
            return value | 0x4B << 8;
          case 1:
            return value | 0xD800 << 8;
          case 2:
            return value | 0x110000 << 8;
          case 3:
            // For code 0x13 this is 0x80000013; shifted down unsigned by 8 it gives 0x800000,
            // again past U+10FFFF.
            return static_cast<int>(0x80000000u | static_cast<unsigned>(value));
          default:
            return value;
        }
      });
  std::vector<std::uint16_t> keys;
  for (int i = 0; i < 10; ++i) {  // ten A: typing stops at eight
    keys.push_back(Wsc::kKeyA);
    keys.push_back(Wsc::kKeyX2);
  }
  keys.push_back(Wsc::kKeyB);  // count 7 is not below 4: the field keeps its codes
  keys.push_back(Wsc::kKeyStart);
  ASSERT_TRUE(e.type(keys));
  EXPECT_EQ(e.rig.ram8(game::kNameCount), 7);
  ASSERT_EQ(names.pending.size(), 7u) << "draft entries";
  // The three unusable characters give 0, the same as the plain ones, while their game codes stay
  // in the draft.
  const char32_t wide[] = {U'K', 0, 0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(game::PlayerNames::entry_byte(names.pending[i]), code(0, 0, static_cast<int>(i)))
        << "draft entry " << i << " game code";
    EXPECT_EQ(game::PlayerNames::entry_host(names.pending[i]), wide[i]) << "draft entry " << i;
  }
  EXPECT_EQ(e.field(), (std::vector<std::uint8_t>{code(0, 0, 0), code(0, 0, 1), code(0, 0, 2),
                                                  code(0, 0, 3)}));
  // The ninth and tenth A find the draft full and never reach the filter.
  EXPECT_EQ(typed, 8) << "characters filtered";
}

TEST(NameEntryScreen, FieldCaretAndSheet) {
  struct Case {
    std::uint8_t count;
    int caret_column;
  };
  // The caret stands at column 24 + count, held at 27: count 4 would give 28, so it stays under
  // the last character. Column 28 is checked below to be empty.
  for (const Case c : {Case{0, 24}, Case{2, 26}, Case{4, 27}}) {
    SCOPED_TRACE("count " + std::to_string(c.count));
    creation::Machine machine;
    game::Machine m = machine.rig.machine();
    m.regs->ss = 0;
    m.regs->cs = 0x4000;
    const std::uint8_t field[] = {0x31, 0x32, 0x33, 0x34};
    for (int i = 0; i < 4; ++i)
      machine.rig.set_ram8(static_cast<std::uint16_t>(game::kNameField + i), field[i]);
    machine.rig.set_ram8(game::kNameCaret, 0xF3);
    machine.rig.set_ram8(game::kNameCount, c.count);
    game::draw_name_entry_caret_core(m);
    // The low byte of a cell is the code and the high byte is 0x1F throughout.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(machine.cell(0, 24 + i, 1), 0x1F00 | field[i]);
    for (int column = 24; column < 29; ++column) {
      EXPECT_EQ(machine.cell(1, column, 1), column == c.caret_column ? 0x1FF3 : 0x01FF)
          << "screen 1, column " << column;
    }
  }
  {
    SCOPED_TRACE("sheet 1 and a replaced sheet 0");
    creation::Machine machine;
    game::Machine m = machine.rig.machine();
    m.regs->ss = 0;
    m.regs->cs = 0x4000;
    machine.rig.set_ram8(game::kNameSheet, 1);
    m.regs->bx = 0x0123;
    game::draw_name_entry_alphabet_core(m);
    // Row r starts at row 5 + r, column 7; the second group of five starts three cells on.
    EXPECT_EQ(machine.cell(0, 7, 5), 0x1F00 | code(1, 0, 0));
    // Column c is drawn at 7 + 2c, plus one from c = 5 on: 4 gives 15, 5 gives 18 and 9 gives 26.
    EXPECT_EQ(machine.cell(0, 15, 6), 0x1F00 | code(1, 1, 4));
    EXPECT_EQ(machine.cell(0, 18, 6), 0x1F00 | code(1, 1, 5));
    EXPECT_EQ(machine.cell(0, 26, 13), 0x1F00 | code(1, 8, 9));
    EXPECT_EQ(m.regs->bx, 0x0123) << "BX kept";
    EXPECT_EQ(m.regs->cx, 0);
    EXPECT_EQ(m.regs->bp, 0xB730);
  }
}

TEST(EditCreationName, AReplacedSheetIsWhatIsTyped) {
  NameEntry e;
  // One differing code at index 0 shows that the cursor's first position is read from the replaced
  // sheet. The 0xFF added after the 90 codes lies outside the 9 rows of 10.
  std::vector<std::uint8_t> sheet(90, 0x2A);
  sheet[0] = 0x21;
  sheet.push_back(0xFF);
  menu::load_key_text(e.rig.wsc(), game::text_keys::name_entry_sheet_0, 0x800, sheet);
  ASSERT_TRUE(e.type({Wsc::kKeyA, Wsc::kKeyStart}));
  EXPECT_EQ(e.name()[0], 0x21) << "the replaced sheet's first code";
  EXPECT_EQ(e.cell(0, 7, 5), 0x1F21) << "the replaced sheet drawn";
}

}  // namespace
}  // namespace tamrok::test
