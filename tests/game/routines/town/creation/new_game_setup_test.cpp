// The new game's set-up run frame by frame: a member made on a slot from the type under the
// cursor (its record, its progress history and its unlock flag, the host name committed), the
// cursor's wrap and the page turns allowed only from page 6, B leaving the party untouched (also
// when pressed with A), and a cancelled name entry returning to the types.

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

// Each test builds a SetUpScreen, plants whatever registers, RAM values or hooks it needs, and
// then makes one create() call that plays a scripted key list. Only after that run do the
// assertions read the result from RAM, the returned registers, the recorded events or the host
// name table. Recorders and subscriptions therefore have to exist before create(), or the run's
// events pass unseen. A fresh machine per scenario keeps one run's party bytes, page and cursor
// out of the next.
constexpr std::uint16_t kParty = 0xD000;
constexpr std::uint16_t kEventFlags = 0xD0EC;
// The blocks are 0xD0 bytes apart. The assertions below use two count words, then byte arrays at
// offsets 4 and 104, with place 99 the highest one checked.
constexpr std::uint16_t kHistories[4] = {0xE400, 0xE4D0, 0xE5A0, 0xE670};
constexpr int kAfterFade = 24;  // the opening fade reads the keypad for 16 frames

// Joins the events in recorded order into one string, so a single comparison checks their number,
// order and arguments. An opening and its closing read "{1,0,0}{0,0,0}".
std::string scenes(const HookRecorder& hooks, Event event) {
  std::string out;
  for (const HookRecorder::Record& r : hooks.events(event)) {
    out += "{" + std::to_string(r.args.a) + "," + std::to_string(r.args.b) + "," +
           std::to_string(r.args.c) + "}";
  }
  return out;
}

struct SetUpScreen : creation::Machine {
  SetUpScreen() {
    // Covers four members of 31 bytes, 0xD000 to 0xD07B, so an untouched slot still reads as 31
    // bytes of 0xFF.
    for (unsigned at = kParty; at < kParty + 4 * 31; ++at)
      rig.set_ram8(static_cast<std::uint16_t>(at), 0xFF);
  }
  ::testing::AssertionResult create(std::uint8_t slot, std::uint8_t page,
                                    const std::vector<std::uint16_t>& keys) {
    // The slot goes in AL and the page in BL. The high bytes 0x3C and 0x5A are markers that let a
    // test see whether AX and BX come back intact.
    rig.cpu().ax = static_cast<std::uint16_t>(0x3C00 | slot);
    rig.cpu().bx = static_cast<std::uint16_t>(0x5A00 | page);
    return run(creation::kSetupCaller, presses(keys, kAfterFade), 600);
  }
  std::vector<std::uint8_t> member(int slot) const {
    return bytes(static_cast<std::uint16_t>(kParty + 31 * slot), 31);
  }
};

TEST(NewGameSetup, AcceptedNameWritesTheMemberIntoItsSlot) {
  SetUpScreen s;
  HookRecorder hooks(s.rig.session());
  // CX and SI get distinct values here because the register checks at the end expect them back
  // unchanged.
  s.rig.cpu().cx = 0x1357;
  s.rig.cpu().si = 0x2468;
  // Cursor to entry 2, A, type the first code, accept.
  ASSERT_TRUE(s.create(2, 0, {Wsc::kKeyX3, Wsc::kKeyX3, Wsc::kKeyA, Wsc::kKeyA, Wsc::kKeyStart}));
  const std::uint8_t type = creation::type_at(2);
  const std::vector<std::uint8_t> written = s.member(2);
  const std::vector<std::uint8_t> made = s.bytes(creation::kTemplate, 31);
  // The template still holds the finished member after the run, so comparing all 31 bytes also
  // covers fields with no assertion of their own.
  EXPECT_EQ(written, made) << "slot 2 (0xD03E-0xD05C): " << menu::hex_bytes(written);
  EXPECT_EQ(written[5], type) << "race";
  EXPECT_EQ(written[1], 0x10) << "the typed name's first code";
  EXPECT_EQ(s.member(1), std::vector<std::uint8_t>(31, 0xFF)) << "slot 1 touched";
  EXPECT_EQ(s.member(3), std::vector<std::uint8_t>(31, 0xFF)) << "slot 3 touched";
  // The progress history: one entry, the race, at the last place.
  const std::uint16_t history = kHistories[2];
  EXPECT_EQ(s.rig.ram16(history), 1) << "entries counted";
  // Places fill downwards: the first entry takes place 99, which leaves 98 as the next.
  EXPECT_EQ(s.rig.ram16(history + 2), 98) << "next place";
  EXPECT_EQ(s.rig.ram8(history + 4 + 99), type);
  EXPECT_EQ(s.rig.ram8(history + 104 + 99), 0xFF);
  // Flags run from the high bit down: type 10, for example, would be byte 1, mask 0x20.
  EXPECT_NE(s.rig.ram8(kEventFlags + type / 8) & (0x80 >> (type % 8)), 0) << "type not unlocked";
  EXPECT_EQ(s.returned(0), 0x3C02) << "AX";
  EXPECT_EQ(s.returned(1), 0x1357) << "CX";
  EXPECT_EQ(s.returned(3), 0x5A00) << "BX";
  EXPECT_EQ(s.returned(6), 0x2468) << "SI";
  EXPECT_EQ(s.returned(4), 0x3800) << "SP after the far return";
  // An accepted name brackets the menu twice, whereas leaving with B gives a single pair.
  EXPECT_EQ(scenes(hooks, Event::new_game_menu), "{1,0,0}{0,0,0}{1,0,0}{0,0,0}");
  EXPECT_EQ(scenes(hooks, Event::name_entry), "{1,0,0}{0,0,0}");
}

TEST(NewGameSetup, CursorWrapsAndPagesTurnOnlyFromPageSix) {
  struct Case {
    const char* what;
    std::uint8_t page;
    std::vector<std::uint16_t> keys;
    std::uint8_t page_after, cursor_after;
  };
  const Case cases[] = {
      {"a new game: X2 and X4 do nothing", 0, {Wsc::kKeyX2, Wsc::kKeyX4, Wsc::kKeyX2}, 0, 0},
      {"X4 keeps page 6", 6, {Wsc::kKeyX4}, 6, 0},
      {"X2 keeps page 30", 30, {Wsc::kKeyX2}, 30, 0},
      {"X4 lowers page 7 to 6", 7, {Wsc::kKeyX4}, 6, 0},
      {"X2 raises page 12 to 14 in two", 12, {Wsc::kKeyX2, Wsc::kKeyX2}, 14, 0},
      {"X1 at entry 0 wraps to 7", 0, {Wsc::kKeyX1}, 0, 7},
      {"X1 then X3 wraps back to 0", 0, {Wsc::kKeyX1, Wsc::kKeyX3}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUpScreen s;
    std::vector<std::uint16_t> keys = c.keys;
    // B ends the run without making a member, and the page and cursor bytes stay readable
    // afterwards.
    keys.push_back(Wsc::kKeyB);
    ASSERT_TRUE(s.create(0, c.page, keys));
    EXPECT_EQ(s.rig.ram8(game::kCreationPage), c.page_after) << "page";
    EXPECT_EQ(s.rig.ram8(game::kCreationCursor), c.cursor_after) << "cursor";
    // The type index is page times 8 plus cursor, so page 14 with cursor 0 expects type_at(112).
    EXPECT_EQ(s.rig.ram8(creation::kTemplate + 5),
              creation::type_at(c.page_after * 8u + c.cursor_after))
        << "the preview's template is not the type under the cursor";
    EXPECT_EQ(s.member(0), std::vector<std::uint8_t>(31, 0xFF)) << "B left a member";
  }
}

TEST(NewGameSetup, BLeavesThePartyUntouched) {
  // The second value holds both key bits in one press, so it shows that B wins over A.
  for (const std::uint16_t keys :
       {Wsc::kKeyB, static_cast<std::uint16_t>(Wsc::kKeyA | Wsc::kKeyB)}) {
    SCOPED_TRACE(keys == Wsc::kKeyB ? "B" : "A with B");
    SetUpScreen s;
    HookRecorder hooks(s.rig.session());
    // A nonzero count word is planted so that a reset of the history would show.
    s.rig.set_ram16(kHistories[0], 0x1234);
    ASSERT_TRUE(s.create(0, 0, {keys}));
    EXPECT_EQ(s.member(0), std::vector<std::uint8_t>(31, 0xFF));
    EXPECT_EQ(s.rig.ram16(kHistories[0]), 0x1234) << "the history was reset";
    EXPECT_EQ(scenes(hooks, Event::new_game_menu), "{1,0,0}{0,0,0}");
    EXPECT_EQ(hooks.count(Event::name_entry), 0) << "the name entry ran";
  }
}

TEST(NewGameSetup, CancelledNameReturnsToTheTypesAndASecondAStartsAfresh) {
  SetUpScreen s;
  HookRecorder hooks(s.rig.session());
  // A, type a code, B deletes it, a fresh B cancels; then X3, A, Start.
  ASSERT_TRUE(s.create(
      1, 0,
      {Wsc::kKeyA, Wsc::kKeyA, Wsc::kKeyB, Wsc::kKeyB, Wsc::kKeyX3, Wsc::kKeyA, Wsc::kKeyStart}));
  // The cursor is at 0 when the name is cancelled, so the single X3 afterwards must bring it to 1.
  EXPECT_EQ(s.rig.ram8(game::kCreationCursor), 1) << "the cursor kept its place";
  const std::vector<std::uint8_t> written = s.member(1);
  EXPECT_EQ(written[5], creation::type_at(1)) << "race";
  // Bytes 1 to 4 hold the name, and 0xD9 fills each cell left empty. Start accepts the entry even
  // though nothing was typed the second time.
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin() + 1, written.begin() + 5),
            (std::vector<std::uint8_t>{0xD9, 0xD9, 0xD9, 0xD9}))
      << "the second entry starts with an empty field";
  EXPECT_EQ(scenes(hooks, Event::name_entry), "{1,0,0}{0,0,0}{1,0,0}{0,0,0}");
}

TEST(NewGameSetup, HostNameCommittedWithTheMember) {
  SetUpScreen s;
  game::PlayerNames& names = s.rig.session().player_names;
  names.in_use = 1;
  // The shift binds before the OR, so the hook adds 0x4B00 and leaves the game's code in the low
  // byte. Two typed characters thus give the host name "KK" (0x4B is 'K'), while the member's
  // first name byte is still 0x10.
  game::hooks::Subscription widen = s.rig.session().registry.subscribe(
      game::hooks::Value::name_entry_value,
      [](game::Machine&, int value, const game::hooks::Args&) { return value | 0x4B << 8; });
  ASSERT_TRUE(s.create(3, 0, {Wsc::kKeyA, Wsc::kKeyA, Wsc::kKeyA, Wsc::kKeyStart}));
  EXPECT_EQ(names.names[3], "KK") << "the host name of slot 3";
  EXPECT_EQ(s.member(3)[1], 0x10);
}

}  // namespace
}  // namespace tamrok::test
