// The field event commands that talk, give, serve and sound: each against its stand-in (or the
// game's code with TAMROK_TEST_ROM) from one table of cases, and what they leave as the field's
// dispatcher runs them through the main table: the walk switch given back, a pickup's flag,
// message and hooks, the full bag, the story slots, the sound requests and the battle request.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/scripts/field_events/field_events_world.h"
#include "game/routines/town/shops/shop_cases.h"
#include "game/runtime/fiber.h"
#include "game/runtime/hooks.h"
#include "game/runtime/session.h"

namespace tamrok::test {
namespace {

using field_events::field_case;
using game::hooks::Event;
using Kind = HookRecorder::Kind;

constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kB = emu::Wsc::kKeyB;
constexpr std::uint8_t kFlag = 0x0B;  // acquired flag 11: bit 3 of RAM 0xD0BC

// A pickup that shows a message is expected to fire this twice with the same values. In the cases
// below b is 0 for a granted item and 1 for a full bag.
ExpectedHook item_message(int b, int item) {
  return {Kind::event, static_cast<int>(Event::field_dialogue), {5, b, item}};
}
// The screen is expected as a pair: {4, 2} when it opens and {0, 0} when it closes.
ExpectedHook discard_screen(int a, int b) {
  return {Kind::event, static_cast<int>(Event::item_selector), {a, b, 0}};
}

struct Command {
  std::string what;
  std::uint32_t address;
  // For a pickup, pending is the number of its acquired flag (kFlag, or 0xFF in the story case);
  // the other commands here are given 1.
  std::uint8_t pending, code, argument;
  std::function<void(emu::Wsc&)> setup;
  std::vector<ExpectedHook> hooks;
  std::uint16_t keys = kA;
};

// The values are captured by copy because the returned function runs after this call has ended,
// when the case is set up.
std::function<void(emu::Wsc&)> with_bag(int used, int story_used = 0, bool flag_taken = false) {
  return [=](emu::Wsc& wsc) {
    field_events::bag(wsc, used);
    // Story slots are two-byte pairs, the id and then 1, and their ids run from 0x11. With nine
    // used, the last pair is at 0xD09C and holds 0x19, so 0x19 counts as already held and 0x1A
    // finds no room.
    for (int k = 0; k < story_used; ++k) {
      wsc.ram[0xD08C + 2 * k] = static_cast<std::uint8_t>(0x11 + k);
      wsc.ram[0xD08D + 2 * k] = 1;
    }
    // Bit 3 is the opposite of the other seven bits either way (0x08 or 0xF7), so a command that
    // tested a neighbouring bit would take the wrong branch.
    wsc.ram[0xD0BC] = flag_taken ? 0x08 : 0xF7;
    wsc.ram[0xC811] = 1;
  };
}

TEST(FieldEventsAgainstRom, EachCommand) {
  const Command cases[] = {
      {"show script 7 (code 0x40)", field_events::kShow, 1, 0x40, field_events::kScript,
       with_bag(0)},
      {"continue script 7", field_events::kContinue, 1, 0x41, field_events::kScript, with_bag(0)},
      {"pickup whose flag is set", field_events::kGrantWithMessage, kFlag, 2, 0x40,
       with_bag(3, 0, true)},
      {"pickup granted into slot 3",
       field_events::kGrantWithMessage,
       kFlag,
       2,
       0x40,
       with_bag(3),
       {item_message(0, 0x40), item_message(0, 0x40)}},
      {"pickup granted into slot 7, a name ended by 0xD9",
       field_events::kGrantWithMessage,
       kFlag,
       2,
       0x38,
       with_bag(7),
       {item_message(0, 0x38), item_message(0, 0x38)}},
      {"pickup with a full bag",
       field_events::kGrantWithMessage,
       kFlag,
       2,
       0x40,
       with_bag(8),
       {item_message(1, 0x40), item_message(1, 0x40)}},
      {"story pickup 0x1A into story slot 8",
       field_events::kGrantWithMessage,
       0xFF,
       2,
       0x1A,
       with_bag(8, 8),
       {item_message(0, 0x1A), item_message(0, 0x1A)}},
      {"grant into slot 7", field_events::kGrantOrDiscard, 1, 3, 0x41, with_bag(7)},
      {"grant with a full bag: one discard",
       field_events::kGrantOrDiscard,
       1,
       3,
       0x41,
       with_bag(8),
       {discard_screen(4, 2), discard_screen(0, 0)}},
      {"story grant 0x11 with all nine taken", field_events::kGrantOrDiscard, 1, 3, 0x11,
       with_bag(8, 9)},
      {"effect 5 at once (0x85)", field_events::kSound, 1, 6, 0x85, with_bag(0)},
      {"effect 0x3F at once (0xFF)", field_events::kSound, 1, 6, 0xFF, with_bag(0)},
      {"effect request 5 (0x45)", field_events::kSound, 1, 6, 0x45, with_bag(0)},
      {"music request 5 (0x05)", field_events::kSound, 1, 6, 0x05, with_bag(0)},
      {"bit 5 unused (0x25)", field_events::kSound, 1, 6, 0x25, with_bag(0)},
      {"index 20, the table's last (0x14)", field_events::kSound, 1, 6, 0x14, with_bag(0)},
      {"index 21, past the table (0x55)", field_events::kSound, 1, 6, 0x55, with_bag(0)},
      {"index 31 (0x1F)", field_events::kSound, 1, 6, 0x1F, with_bag(0)},
  };
  // All the cases share one assertion, so the trace is what names the one that failed.
  for (const Command& k : cases) {
    DiffCase c = field_case(k.address, k.pending, k.code, k.argument, k.setup);
    c.keys = field_events::taps(k.keys);
    c.hooks = k.hooks;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The town's party, gold and texts; the scroll ports as a menu over the field leaves them, and
// the field's copies stale.
std::function<void(emu::Wsc&)> at_a_service() {
  // The ports and the field's copies start out different (0x18 and 0x28 in ports 0x10 and 0x11,
  // 0x1111 in the word at 0xD511), so a command that did not refresh the copies would be noticed.
  return [](emu::Wsc& wsc) {
    shops::shop(wsc, 500);
    wsc.out8(0x10, 0x18);
    wsc.out8(0x11, 0x28);
    wsc.out8(0x12, 0x48);
    wsc.out8(0x13, 0x58);
    field_events::put16(wsc, 0xD511, 0x1111);
    field_events::put16(wsc, 0xD513, 0x2222);
  };
}

TEST(ServiceMenusAgainstRom, EachService) {
  struct Case {
    std::string what;
    std::uint8_t argument;
  };
  // The argument picks the menu: 0xF0 and 0xF1 are fixed, 0xF2 to 0xFF give recruitment number
  // argument - 0xF2 (0xFF gives 13), and the rest give shop number argument - 3 within a byte. So
  // 0x03 gives 0, 0xEF gives 0xEC, and 0x00 wraps to 0xFD.
  const Case cases[] = {
      {"0xF0 the inn", 0xF0},
      {"0xF1 the temple", 0xF1},
      {"0xF2 recruitment 0", 0xF2},
      {"0xFF recruitment 13", 0xFF},
      {"0x03 shop 0", 0x03},
      {"0x00 shop 0xFD", 0x00},
      {"0xEF shop 0xEC, the last", 0xEF},
  };
  for (const Case& k : cases) {
    DiffCase c = field_case(field_events::kService, 1, 0x0A, k.argument, at_a_service());
    c.keys = field_events::taps(kB);
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The battle itself cannot end on the synthetic field, so the request is read as the battle
// starts (Event 0), and the game is reset there.
TEST(FieldEvents, BattlesTakeTheFormationSetFromTheTableOrTheOverride) {
  // An override of 0 means none, so the first pass reads the table and the second must ignore it
  // and use 7.
  for (const std::uint8_t override_set : {0, 7}) {
    SCOPED_TRACE(static_cast<int>(override_set));
    field_events::Field f;
    shops::shop(f.wsc(), 500);
    f.w.rig.set_ram8(0xD6EE, override_set);
    // These two words start non-zero so that the zeros expected at the end can only come from the
    // command writing them.
    f.w.rig.set_ram16(0xC81C, 0x5555);
    f.w.rig.set_ram16(0xC81E, 0x6666);
    std::vector<std::uint16_t> request;
    game::Session& session = f.w.rig.session();
    // The handler captures by reference, so the request and the session are declared before the
    // subscription and outlive it.
    const game::hooks::Subscription started = session.registry.subscribe(
        Event::battle_start, [&](game::Machine&, const game::hooks::Args&) {
          if (!request.empty()) return;
          // The four words are copied out before the reset below, so nothing that runs later can
          // change what is compared. An event that fires again is ignored once they are held.
          for (const std::uint16_t at : {0xC818, 0xC81A, 0xC81C, 0xC81E}) {
            request.push_back(f.w.rig.ram16(at));
          }
          session.new_generation();
        });
    // The reset cancels the command before it can return, hence the false result. If the battle
    // had never started, the request would still be empty and the comparison below would fail.
    EXPECT_FALSE(f.dispatch(1, 7, 0x21, 50)) << "reset as the battle started";
    // The expected table byte for group g is 0x40 + 5g, kept to eight bits: group 0x21 gives 0x40
    // + 0xA5 = 0xE5.
    const std::uint16_t formation = override_set != 0 ? override_set : (0x40 + 0x21 * 5) & 0xFF;
    EXPECT_EQ(request, (std::vector<std::uint16_t>{0x21, formation, 0, 0}));
  }
}

TEST(FieldEvents, ServicesOpenTheirMenusAndTakeTheScrollBack) {
  struct Case {
    std::uint8_t argument;
    int scene;             // Event 30 kind: 8 inn, 9 temple, 10 recruitment, 1 shop
    std::uint16_t number;  // where the menu keeps the AL it was given (0: none)
    std::uint8_t al;
  };
  const Case cases[] = {{0xF0, 8, 0, 0},        {0xF1, 9, 0, 0},         {0xF2, 10, 0xD853, 0},
                        {0xFF, 10, 0xD853, 13}, {0x03, 1, 0xD852, 0x00}, {0x00, 1, 0xD852, 0xFD}};
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.argument));
    field_events::Field f;
    at_a_service()(f.wsc());
    f.w.rig.script_keys(field_events::taps(kB));
    HookRecorder hooks(f.w.rig.session());
    // The menu leaves both layers scrolled down, as a list it scrolled would.
    const game::hooks::Subscription scrolled = f.w.rig.session().registry.subscribe(
        Event::service_menu, [&](game::Machine& m, const game::hooks::Args&) {
          m.out8(0x11, 0x30);
          m.out8(0x13, 0x51);
        });
    // The B taps have to bring the command back out of the menu within 600 frames; the scroll
    // copies are only worth reading after it has returned.
    ASSERT_TRUE(f.dispatch(1, 0x0A, k.argument, 600));
    const auto scenes = hooks.events(Event::service_menu);
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.front().args.a, k.scene);
    EXPECT_EQ(scenes.front().args.b, 1);
    // The inn and the temple have number 0 because they keep no such byte, so there is nothing to
    // compare for them.
    if (k.number != 0) EXPECT_EQ(f.w.rig.ram8(k.number), k.al);
    // The four copies lie in port order from 0xD511, so each is compared with the port it mirrors,
    // 0x10 to 0x13.
    for (int port = 0; port < 4; ++port) {
      EXPECT_EQ(f.w.rig.ram8(static_cast<std::uint16_t>(0xD511 + port)), f.wsc().in8(0x10 + port))
          << "port " << 0x10 + port;
    }
    // The loop above only shows that copies and ports agree; this fixes the value itself. The high
    // byte 0x51 is what the handler wrote to port 0x13 while the menu was open, and the low byte
    // is 0x08 although the set-up had put 0x48 in port 0x12.
    EXPECT_EQ(f.w.rig.ram16(0xD513), 0x5108) << "the second layer's scroll";
  }
}

TEST(FieldEvents, DialoguesGiveTheWalkSwitchBack) {
  for (const std::uint8_t code : {0x00, 0x01}) {
    // 0x5A shows that the old byte itself is put back, not merely a 0 or a 1.
    for (const std::uint8_t walk : {0x00, 0x01, 0x5A}) {
      field_events::Field f;
      f.w.rig.script_keys(field_events::taps(kA));
      f.w.rig.set_ram8(0xC811, walk);
      HookRecorder hooks(f.w.rig.session());
      ASSERT_TRUE(f.dispatch(1, code, field_events::kScript, 400));
      EXPECT_EQ(f.w.rig.ram8(0xC811), walk) << "code " << int{code};
      EXPECT_EQ(f.w.rig.ram8(0xC825), 0);
      if (code == 0) {
        // The script's two glyphs were typed in the window (Event 29 {2, 0, glyph} before each).
        int typed = 0;
        for (const auto& e : hooks.events(Event::field_dialogue)) {
          typed += e.args.a == 2 && e.args.c != 0;
        }
        EXPECT_EQ(typed, 2);
      }
    }
  }
}

TEST(FieldEvents, Pickups) {
  // A full bag leaves the flag clear, so the item is not lost. A story item that finds no slot
  // still sets the flag and shows the granted message, and the only sign that it was not stored is
  // a warning on stderr.
  struct Case {
    std::string what;
    std::uint8_t item;
    int used, story_used;
    bool flag_taken;
    std::vector<game::hooks::Args> messages;  // Event 29 kind 5
    bool flag_after;
    int warnings;
  };
  const Case cases[] = {
      {"flag already set: nothing", 0x40, 3, 0, true, {}, true, 0},
      {"granted", 0x40, 3, 0, false, {{5, 0, 0x40}, {5, 0, 0x40}}, true, 0},
      {"bag full: no flag", 0x40, 8, 0, false, {{5, 1, 0x40}, {5, 1, 0x40}}, false, 0},
      {"story item, nine slots taken: flag and one warning",
       0x1A,
       3,
       9,
       false,
       {{5, 0, 0x1A}, {5, 0, 0x1A}},
       true,
       1},
      {"story item already in the last of nine taken slots: flag, no warning",
       0x19,
       3,
       9,
       false,
       {{5, 0, 0x19}, {5, 0, 0x19}},
       true,
       0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    field_events::Field f;
    with_bag(k.used, k.story_used, k.flag_taken)(f.wsc());
    f.w.rig.script_keys(field_events::taps(kA));
    HookRecorder hooks(f.w.rig.session());
    // Capture covers just the dispatch, so the warnings counted below come from the command and
    // not from the set-up.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(f.dispatch(kFlag, 2, k.item, 600));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(f.w.rig.ram8(0xC825), 0);
    std::vector<game::hooks::Args> messages;
    for (const auto& e : hooks.events(Event::field_dialogue)) {
      if (e.args.a == 5) messages.push_back(e.args);
    }
    // The counts must match before the loop, which indexes the expected list by the position in
    // the received one.
    ASSERT_EQ(messages.size(), k.messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
      EXPECT_EQ(messages[i].b, k.messages[i].b);
      EXPECT_EQ(messages[i].c, k.messages[i].c);
    }
    EXPECT_EQ((f.w.rig.ram8(0xD0BC) & 0x08) != 0, k.flag_after);
    int warnings = 0;
    // Each search resumes one character after the last match, so every warning is counted once and
    // the loop ends at npos.
    for (std::size_t at = log.find("story item"); at != std::string::npos;
         at = log.find("story item", at + 1)) {
      ++warnings;
    }
    EXPECT_EQ(warnings, k.warnings) << log;
    // The size is tested first because the case with its flag already set has no messages to
    // index.
    const bool granted = k.messages.size() == 2 && k.messages[0].b == 0;
    bool effect_23 = false;
    for (const auto& e : hooks.events(Event::sound_dispatch))
      effect_23 |= e.args.a == 23 && e.args.b == 1;
    EXPECT_EQ(effect_23, granted) << "effect 23 only for a granted pickup";
    if (granted && k.item == 0x40) {
      // The name, then the suffix over its terminator.
      std::vector<std::uint8_t> expected = field_events::item_name(0x40);
      // The name of item 0x40 is 3 + 64 % 5 = 7 glyphs long. Cutting it there drops the
      // terminator, so the suffix is expected from 0xD6FE + 7 = 0xD705.
      expected.resize(3 + 0x40 % 5);
      expected.insert(expected.end(), field_events::kSuffix.begin(), field_events::kSuffix.end());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(f.w.rig.ram8(static_cast<std::uint16_t>(0xD6FE + i)), expected[i]) << i;
      }
    }
  }
}

// The message is capped at 78 glyphs. The five-glyph name leaves room for 73 of the suffix's 300,
// the end mark goes at offset 78, and the byte at offset 80 must keep its 0x99.
TEST(FieldEvents, ATranslatedNameAndSuffixStopAtTheWindowsGlyphs) {
  field_events::Field f;
  with_bag(3)(f.wsc());
  std::vector<std::uint8_t> suffix(300, 0x33);
  suffix.push_back(0xFF);
  menu::load_key_text(f.wsc(), game::text_keys::item_obtained_suffix, 0xF900, suffix);
  game::TextTable& table = game::Session::of(f.wsc()).text_table;
  // The glyphs are written by index with no resize here, so the text table must already reach past
  // 0xF885. The name ends below 0xF900, where the suffix begins, so the two do not overlap.
  for (int i = 0; i < 5; ++i) table.blob[0xF880 + i] = static_cast<std::uint8_t>(0x61 + i);
  table.blob[0xF885] = 0xFF;
  table.name_entries[0x40] = {0xF880, -1};  // item 0x40's translated name
  f.w.rig.set_ram8(0xD6FE + 80, 0x99);      // past the message: left alone
  f.w.rig.script_keys(field_events::taps(kA, 2000));
  ASSERT_TRUE(f.dispatch(kFlag, 2, 0x40, 2000));
  // These are ASSERTs so that a wrong message stops at its first bad glyph instead of reporting up
  // to 78 failures.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(f.w.rig.ram8(0xD6FE + i), 0x61 + i) << i;
  for (int i = 5; i < 78; ++i) ASSERT_EQ(f.w.rig.ram8(0xD6FE + i), 0x33) << i;
  EXPECT_EQ(f.w.rig.ram8(0xD6FE + 78), 0xFF) << "the cap's end mark";
  EXPECT_EQ(f.w.rig.ram8(0xD6FE + 80), 0x99);
}

TEST(FieldEvents, WithoutTheFullBagTextThePickupRunsTheCartridgesCode) {
  field_events::Field f;
  // An offset of -1 for every key leaves the session without any keyed text, the full-bag text
  // among them, and that is the condition for handing the pickup to the cartridge.
  game::Session::of(f.wsc()).text_table.key_offsets.assign(game::kTextKeyCount, -1);
  with_bag(3)(f.wsc());
  f.w.rig.script_keys(field_events::taps(kA));
  HookRecorder hooks(f.w.rig.session());
  ASSERT_TRUE(f.dispatch(kFlag, 2, 0x40, 600));
  // The stand-in fires no item message of its own; it still grants, flags and clears.
  for (const auto& e : hooks.events(Event::field_dialogue)) EXPECT_NE(e.args.a, 5);
  // Bag slots are two bytes from 0xD07C, so slot 3 is at 0xD07C + 6 = 0xD082.
  EXPECT_EQ(f.w.rig.ram8(0xD082), 0x40) << "granted into slot 3";
  EXPECT_NE(f.w.rig.ram8(0xD0BC) & 0x08, 0);
  EXPECT_EQ(f.w.rig.ram8(0xC825), 0);
}

// Bit 7 plays an effect at once, numbered by the low six bits, and wins over bit 6: 0xC0 plays
// effect 0. Without it, bit 6 chooses an effect request over a music request, and the low five
// bits index the table, so 0x25 acts like 0x05.
TEST(FieldEvents, SoundRequests) {
  struct Case {
    std::uint8_t argument;
    int effect_now;  // -1: none
    int music, effect_request;
  };
  // Table byte i is 0x80 + 3i: 0x8F at index 5.
  const Case cases[] = {
      {0x85, 5, 0x00, 0x00},  {0x45, -1, 0x00, 0x8F}, {0x05, -1, 0x8F, 0x00},
      {0x25, -1, 0x8F, 0x00}, {0xC0, 0, 0x00, 0x00},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.argument));
    field_events::Field f;
    // The request bytes are cleared first because a command writes at most one of them, and the
    // other is expected to read 0 afterwards.
    f.w.rig.set_ram8(0xC820, 0);
    f.w.rig.set_ram8(0xC821, 0);
    f.w.rig.set_ram8(0xC822, 0);
    HookRecorder hooks(f.w.rig.session());
    ASSERT_TRUE(f.dispatch(1, 6, k.argument, 5));
    const auto effects = hooks.events(Event::sound_dispatch);
    // The sign marks "none" because 0 is a real effect number, as the 0xC0 case shows.
    if (k.effect_now < 0) {
      EXPECT_TRUE(effects.empty());
    } else {
      ASSERT_EQ(effects.size(), 1u);
      EXPECT_EQ(effects[0].args.a, k.effect_now);
      EXPECT_EQ(effects[0].args.b, 1);
    }
    // A request stores the table's byte, not the index: index 5 leaves 0x80 + 15 = 0x8F in one of
    // the two. An effect played at once leaves both at 0.
    EXPECT_EQ(f.w.rig.ram8(0xC820), k.music);
    EXPECT_EQ(f.w.rig.ram8(0xC821), k.effect_request);
  }
}

}  // namespace
}  // namespace tamrok::test
