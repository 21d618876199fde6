// The dialogue's frame routines, token reader and commands against their stand-ins (or the game's
// code with TAMROK_TEST_ROM): every token the reader acts on without a frame wait, the name mode's
// member search, and the counter, HP and item commands at the edges of their operands.

#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/scripts/dialogue/dialogue_cases.h"
#include "game/routines/scripts/dialogue/routines.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using dialogue::dialogue_case;
using dialogue::open_frame;
using dialogue::put16;
using field_map::row_at;

constexpr std::uint16_t kAt = 0xC100;  // where each token case's script bytes begin

// The expected event for one character of a member's name; the first argument is 4 in every case
// here, followed by the member and the position in the name.
ExpectedHook name_hook(int member, int index) {
  return {HookRecorder::Kind::event, static_cast<int>(game::hooks::Event::field_dialogue),
          {4, member, index}};
}

TEST(DialogueFramesAgainstRom, PushPopPointerCursorAndByte) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint8_t depth;
  };
  const Case cases[] = {
      {"pointer at depth 0", 0x354A08, 0},       {"pointer at depth 3", 0x354A08, 3},
      {"push onto depth 2", 0x354A6C, 2},        {"push the indexed script 5", 0x354A4F, 1},
      {"pop from depth 2", 0x354A37, 2},         {"pop at depth 0 wraps", 0x354A37, 0},
      {"cursor of the top frame", 0x354A25, 2},  {"byte of the top frame", 0x354A91, 2},
  };
  std::vector<std::uint8_t> rom = dialogue::standin_rom();
  // The case that pushes script 5 finds it through AL, which is 5 in the AX set below; the 0xAB in
  // AH is only there to be told apart from the index.
  dialogue::put_script(rom, 5, 0xC040, {0x41});
  for (const Case& k : cases) {
    DiffCase c = dialogue_case(
        k.address,
        [k](emu::Wsc& wsc) {
          wsc.ram[0xC82A] = k.depth;
          // Four frames of eight bytes, the last at 0xC844. Their first words differ, 0xC080 to
          // 0xC083, so a routine that picks the wrong frame gives a different pointer.
          for (int f = 0; f < 4; ++f) {
            put16(wsc, static_cast<std::uint16_t>(0xC82C + 8 * f), 0xC080 + f);
            put16(wsc, static_cast<std::uint16_t>(0xC82E + 8 * f), 0x5000);
            wsc.ram[0xC830 + 8 * f] = 1;
            wsc.ram[0xC831 + 8 * f] = 0x77;
          }
          wsc.cpu.ax = 0xAB05;
          wsc.cpu.dx = 0xC0F0;
          wsc.cpu.ds = 0x5000;
        },
        rom);
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Each script sits at kAt with one frame open on it; the reader returns one token.
TEST(DialogueTokenReaderAgainstRom, EveryTokenWithoutAFrameWait) {
  // default_member goes to RAM 0xD0E3, and each of empty_members gets 0xFF as the first byte of
  // its record.
  struct Case {
    std::string what;
    std::vector<std::uint8_t> script;
    std::vector<ExpectedHook> hooks = {};
    std::uint8_t default_member = 1;
    std::vector<int> empty_members = {};
  };
  // The name cases expect a fallback when the chosen member is empty: with member 2 empty the
  // event names member 1, and with members 0 to 2 empty it names member 3, the value in 0xD0E3. In
  // the skipping counter test, 0x12 0x00 0x02 are the three bytes passed over, so the jump they
  // would make does not happen and 0x32 is read.
  const Case cases[] = {
      {"text 0x20", {0x20}},
      {"text 0xFF", {0xFF}},
      {"0x00 ends", {0x00}},
      {"0x04 ends", {0x04}},
      {"0x03 ends", {0x03}},
      {"0x1F ends", {0x1F}},
      {"0x0A", {0x0A}},
      {"0x0C", {0x0C}},
      {"0x0D", {0x0D}},
      {"0x0E", {0x0E}},
      {"0x01 runs the event, reads on", {0x01, 0x03, 0x44, 0x25}},
      {"0x02 runs the event, ends", {0x02, 0x05, 0x66, 0x25}},
      {"0x11 through the command table's stub", {0x11, 0x0B, 0x30}},
      {"0x11 a counter test that passes", {0x11, 0x13, 0x01, 0x31}},
      {"0x11 a counter test that skips", {0x11, 0x13, 0x45, 0x12, 0x00, 0x02, 0x32}},
      {"0x12 jumps through the index", {0x12, 0x00, 0x02}},
      {"0x15 removes the window", {0x15, 0x41}},
      {"0x19 0x02: member 2", {0x19, 0x02}, {name_hook(2, 0)}},
      {"0x19 0x07: RAM 0xD0E3's member", {0x19, 0x07}, {name_hook(1, 0)}, 1},
      {"0x19 0x02, member 2 empty: member 1", {0x19, 0x02}, {name_hook(1, 0)}, 3, {2}},
      {"0x19 0x02, members 0-2 empty: RAM 0xD0E3's", {0x19, 0x02}, {name_hook(3, 0)}, 3,
       {0, 1, 2}},
      {"0x19 0x05, RAM 0xD0E3 above 3: its slot reads 0xFF", {0x19, 0x05}, {name_hook(4, 0)}, 5},
  };
  std::vector<std::uint8_t> rom = dialogue::standin_rom();
  // The target of the 0x12 case, which jumps through index 2.
  dialogue::put_script(rom, 2, 0xC200, {0x42});
  for (const Case& k : cases) {
    // A fresh copy for each case, so a longer script leaves no bytes behind a shorter one.
    std::vector<std::uint8_t> with = rom;
    for (std::size_t i = 0; i < k.script.size(); ++i) with[0x350000 + kAt + i] = k.script[i];
    DiffCase c = dialogue_case(
        0x354685,
        [k](emu::Wsc& wsc) {
          open_frame(wsc, kAt);
          wsc.ram[0xD0A6] = 0x23;  // counter 1 = 3
          wsc.ram[0xD0E3] = k.default_member;
          wsc.ram[0xD52B] = 1;
          // Records are 31 bytes apart, so member 2 begins at 0xD000 + 62 = 0xD03E.
          for (const int m : k.empty_members) wsc.ram[0xD000 + 31 * m] = 0xFF;
        },
        with);
    c.callees = {row_at(0x3580FA), row_at(0x35013B)};
    // The window's removal is a callee on both sides: its Event 29 {0} is not the reader's own.
    c.hooks = k.hooks;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Name mode continued: index, trailing blanks, and 0xFF as the blank glyph.
TEST(DialogueTokenReaderAgainstRom, NameModeCharacters) {
  struct Case {
    std::string what;
    std::uint8_t index;
    std::uint8_t name[4];
  };
  // The blank 0xD9 ends a name only when nothing but blanks follows. In 0x21 0xD9 0x23 0xD9 the
  // blank after the first character is followed by a letter, so looking at the next byte alone
  // would end the name too early.
  const Case cases[] = {
      {"second of four", 1, {0x21, 0x22, 0x23, 0x24}},
      {"fourth ends the mode", 3, {0x21, 0x22, 0x23, 0x24}},
      {"two trailing blanks end it after the second", 1, {0x21, 0x22, 0xD9, 0xD9}},
      {"a blank before a letter keeps it", 0, {0x21, 0xD9, 0x23, 0xD9}},
      {"0xFF is drawn as the blank", 2, {0x21, 0x22, 0xFF, 0x24}},
  };
  for (const Case& k : cases) {
    DiffCase c = dialogue_case(0x354685, [k](emu::Wsc& wsc) {
      open_frame(wsc, kAt);
      // The open frame is put straight into name mode, with member 2 and the position to read, so
      // no 0x19 token is needed in the script.
      wsc.ram[0xC830] = 1;
      wsc.ram[0xC831] = 2;
      wsc.ram[0xC832] = k.index;
      // 62 is two records of 31 bytes and the name starts one byte into the record, so the four
      // characters lie at 0xD03F to 0xD042.
      for (int i = 0; i < 4; ++i) wsc.ram[0xD000 + 62 + 1 + i] = k.name[i];
    });
    c.hooks = {name_hook(2, k.index)};
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(DialogueCommandsAgainstRom, CountersHpAndItems) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint16_t ax;
    std::vector<std::uint8_t> operands;
    std::uint16_t undefined = field_map::kArithmeticFlags;
    std::vector<std::uint16_t> filtered = {};  // records whose loss goes through Value 14
  };
  // A range operand holds the lower bound in its high nibble and the upper in its low one: 3 lies
  // in 0x35 (3 to 5) but not in 0x45 (4 to 5), and 0x30 (3 to 0) holds no value. For the HP
  // command AX is a mask of members, so 0x000A means members 1 and 3, and the operand is signed,
  // so 0xEC is -20. Changing counters, 0xC7 names counter 12 and the amount 7; 12 + 7 = 19 does
  // not fit a nibble, hence the cap.
  const Case cases[] = {
      {"range 0x35 on counter 5 = 3 passes", 0x35483E, 0x0005, {0x35}},
      {"range 0x45 skips three bytes", 0x35483E, 0x0005, {0x45, 1, 2, 3}},
      {"range 0x33 passes", 0x35483E, 0x0005, {0x33}},
      {"range 0x30 skips", 0x35483E, 0x0005, {0x30, 1, 2, 3}},
      {"range on index 0x15 wraps to 5", 0x35483E, 0x0015, {0x35}},
      {"set counter 0 = 9", 0x35492E, 0x0000, {0x09}},
      {"add 7 to counter 12, capped", 0x35492E, 0x0001, {0xC7}},
      {"add 1 to counter 5", 0x35492E, 0x0001, {0x51}},
      {"read counter 0", 0x354954, 0x0000, {}, 0},
      {"read counter 7 (0)", 0x354954, 0x0007, {}, 0},
      {"read counter 0x1D wraps", 0x354954, 0x001D, {}, 0},
      {"write counter 3", 0x354971, 0x0003, {}},
      {"HP +20 to members 1 and 3", 0x354863, 0x000A, {20}},
      {"HP -20 to all", 0x354863, 0x000F, {0xEC}, field_map::kArithmeticFlags, {0xD000, 0xD01F, 0xD05D}},
      {"HP -128 to member 0", 0x354863, 0x0001, {0x80}, field_map::kArithmeticFlags, {0xD000}},
      {"item held by member 3", 0x3548C6, 0x0000, {0x33}},
      {"item in the story slots", 0x3548C6, 0x0000, {0x44}},
      {"item nowhere skips three", 0x3548C6, 0x0000, {0x55, 1, 2, 3}},
      {"find in eight: found", 0x354900, 0x0000, {}, 0},
      {"find in nine: the ninth", 0x354917, 0x0000, {}, 0},
      {"find owned: the bag", 0x3548D1, 0x0000, {}, 0},
  };
  for (const Case& k : cases) {
    std::vector<std::uint8_t> rom = dialogue::standin_rom();
    for (std::size_t i = 0; i < k.operands.size(); ++i) rom[0x350000 + kAt + i] = k.operands[i];
    DiffCase c = dialogue_case(
        k.address,
        [k](emu::Wsc& wsc) {
          open_frame(wsc, kAt);
          // The 0x66 in AH is noise above the index or mask in AL.
          wsc.cpu.ax = static_cast<std::uint16_t>(0x6600 | k.ax);
          wsc.cpu.dx = 0x4422;
          wsc.cpu.bx = 0xD07C;
          // Two counters share a byte, the even one in the high nibble: 0x27 in the first byte
          // makes counter 0 equal 2 and counter 1 equal 7. This fill has to come before the single
          // bytes set below, which overwrite parts of it.
          for (int i = 0; i < 8; ++i) wsc.ram[0xD0A6 + i] = static_cast<std::uint8_t>(0x27 + i);
          wsc.ram[0xD0A6 + 2] = 0x03;  // counter 5 = 3
          wsc.ram[0xD0A6 + 6] = 0xC0;  // counter 12 = 12
          wsc.ram[0xD0A6 + 3] = 0xA0;  // counter 7 = 0
          put16(wsc, 0xD006, 5);       // member 0: 5 HP
          wsc.ram[0xD03E] = 0x01;      // member 2 knocked out: unchanged
          wsc.ram[0xD05D + 15 + 6] = 0x33;
          wsc.ram[0xD08C + 16] = 0x44;
          // Slots are two bytes apart, so 0x22 stands in the third and the eighth of the eight
          // slots at 0xD07C. The search for DL = 0x22 thus has two matches, and taking the wrong
          // one shows.
          wsc.ram[0xD07C + 4] = 0x22;
          wsc.ram[0xD07C + 14] = 0x22;
        },
        rom);
    c.undefined_flags = k.undefined;
    // The expected calls follow the order of the records. The loss for all members lists three,
    // because member 2 at 0xD03E is knocked out and asks for no filter.
    for (const std::uint16_t record : k.filtered) {
      c.hooks.push_back({HookRecorder::Kind::value,
                         static_cast<int>(game::hooks::Value::field_damage), {1, record, 0}});
    }
    if (k.address == 0x354917) {
      // The earlier setup is copied into the new one before being replaced, and runs first, so
      // that BX and DX set here are the ones that last. The item 0x44 sits 16 bytes into the list
      // at 0xD08C, which is its ninth two-byte slot.
      c.setup = [setup = c.setup](emu::Wsc& wsc) {
        setup(wsc);
        wsc.cpu.bx = 0xD08C;
        wsc.cpu.dx = 0x4444;
      };
    }
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The host's Value 14 filter of a dialogue's HP loss: it may cancel or enlarge the loss, never
// turn it into healing nor wrap it; a gain is not filtered, and the HP stays within 1..maximum.
// One member's HP changed by a script, drawn: alive, fallen or an empty place, gains and losses
// against the floor of 1 and the maximum. The loss filter is asked, with the record, when a
// living member loses HP: the change (AL) and the record (BX), which the routine keeps, and the
// status byte tell it from the ROM side's end.
TEST(DialogueMemberHpAgainstRom, RandomMembersAndChanges) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    // All registers are drawn first; BX and AX are then narrowed to a real record and to changes
    // near the edges.
    d.registers(wsc);
    const std::uint16_t record = d.one_of<std::uint16_t>({0xD000, 0xD01F, 0xD03E, 0xD05D});
    wsc.cpu.bx = record;
    // AL leans towards the limits of a signed byte: 0x7F is the largest gain, 0x80 the largest
    // loss, and 0x00 changes nothing. AH stays random.
    wsc.cpu.ax = static_cast<std::uint16_t>(
        (d.word() & 0xFF00) | d.one_of<std::uint8_t>({0x00, 0x01, 0x7F, 0x80, 0xFF, d.byte()}));
    wsc.ram[record] = d.one_of<std::uint8_t>({0x00, 0x01, 0xFF, d.byte()});
    const std::uint16_t most = d.one_of<std::uint16_t>({1, 999, 0x8000, d.word()});
    // HP is drawn around the maximum, including one above it. The casts keep the sums in 16 bits,
    // so a maximum of 0 gives 0xFFFF for one less.
    const std::uint16_t hp =
        d.one_of<std::uint16_t>({0, 1, 2, static_cast<std::uint16_t>(most - 1), most,
                                 static_cast<std::uint16_t>(most + 1), d.word()});
    put16(wsc, static_cast<std::uint16_t>(record + 6), hp);
    put16(wsc, static_cast<std::uint16_t>(record + 8), most);
  };
  DiffCase c = dialogue_case(0x354895, nullptr);
  c.hooks_after = [](const emu::Wsc& rom) -> std::vector<ExpectedHook> {
    const std::uint16_t record = rom.cpu.bx;
    // Bit 7 of AL marks a loss, so gains and a change of 0 expect no filter call. Bit 0 of the
    // status byte is set in both 0x01 and 0xFF, so this one test leaves out the fallen and the
    // empty place alike.
    if ((rom.cpu.ax & 0x80) == 0 || (rom.ram[record] & 0x01) != 0) return {};
    return {{HookRecorder::Kind::value,
             static_cast<int>(game::hooks::Value::field_damage),
             {1, record, 0}}};
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

TEST(DialogueMemberHp, TheLossFilterNeverHeals) {
  struct Case {
    std::string what;
    std::uint8_t change;
    std::uint16_t hp;
    std::optional<int> filter;  // what the subscriber returns; none: no subscriber
    std::uint16_t after;
  };
  // Whatever the filter returns is held to a loss of at least 0 and the HP to at least 1. A return
  // of 3 gives 50 - 3 = 47, and -50 counts as 0 and leaves 50. As a signed 16-bit number 40,000
  // would be negative and so raise the HP; the case expects 1 instead.
  const Case cases[] = {
      {"+20 stops at the maximum", 20, 50, 999, 60},
      {"-20 without a subscriber", 0xEC, 50, std::nullopt, 30},
      {"-20 from 5 stops at 1", 0xEC, 5, std::nullopt, 1},
      {"filter 0 keeps 5", 0xEC, 5, 0, 5},
      {"filter 3 of 20", 0xEC, 50, 3, 47},
      {"filter -50 does not heal", 0xEC, 50, -50, 50},
      {"filter 40,000 does not wrap into healing", 0xEC, 50, 40000, 1},
      {"-128 passed through", 0x80, 60, 128, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    field_map::Rig r(dialogue::standin_rom());
    dialogue::party(r.rig.wsc());
    // Member 1's record is at 0xD000 + 31 = 0xD01F, with the HP six bytes in. It is written after
    // party() so that the case's own value stands. The maximum is not set here, and the first case
    // relies on it being 60.
    put16(r.rig.wsc(), 0xD01F + 6, k.hp);
    std::vector<std::pair<int, game::hooks::Args>> seen;
    // Declared outside the if so that the subscription lasts through the call below, and after
    // `seen`, which its callback refers to, so that it is destroyed first.
    game::hooks::Subscription sub;
    if (k.filter) {
      sub = r.rig.session().registry.subscribe(
          game::hooks::Value::field_damage,
          [&](game::Machine&, int value, const game::hooks::Args& a) {
            seen.emplace_back(value, a);
            return *k.filter;
          });
    }
    r.m.regs->bx = 0xD01F;
    r.m.regs->ax = static_cast<std::uint16_t>(0x5500 | k.change);
    r.m.regs->dx = 0x4321;
    game::dialogue_adjust_member_hp_core(r.m);
    EXPECT_EQ(r.rig.ram16(0xD01F + 6), k.after);
    EXPECT_EQ(r.m.regs->ax, 0x5500 | k.change) << "AX kept";
    EXPECT_EQ(r.m.regs->dx, 0x4321) << "DX kept";
    // The byte is negative from 0x80 up, and 0x100 less the byte is the size of the loss: 0xEC
    // gives 20 and 0x80 gives 128.
    if (k.filter && k.change >= 0x80) {
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].first, 0x100 - k.change) << "the loss as a positive number";
      EXPECT_EQ(seen[0].second.a, 1);
      EXPECT_EQ(seen[0].second.b, 0xD01F) << "the member's record";
    } else {
      // With no subscriber the list is empty in any event; the case that tests something here is
      // +20, whose filter would return 999 if it were asked.
      EXPECT_TRUE(seen.empty()) << "a gain is not filtered";
    }
  }
}

}  // namespace
}  // namespace tamrok::test
