// The monster history screen: who may open it (bit 0x40 of a member's `equipment_flags`, or the
// host's answer to VB 7), the refusal box held until a key is newly pressed, the member cursor's
// wrap before the selection moves on, the bestiary list opened with A and the list's first row
// reset after it, and the sprite count put back however the screen is left; each run frame by
// frame from a near call in bank 0x34, as the field menu makes it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../party/party_cases.h"
#include "game/rig/hook_recorder.h"
#include "game/routines/menus/progress_tab/routines.h"
#include "game/runtime/hooks.h"
#include "game/text/text_keys.h"

namespace tamrok::test {
namespace {

using party::Member;

// The caller: CALL 0x8765, then the done mark, then a tight loop.
constexpr std::uint32_t kCaller = 0x34FE00;
// RAM byte the caller's code sets to 1 once the near call has returned; run() polls it to know the
// menu is finished.
constexpr std::uint16_t kDone = 0x3000;
constexpr std::uint32_t kWaitVblank = 0x340009;

constexpr std::uint16_t kMemberIndex = 0xD846;
constexpr std::uint16_t kFirstShownRow = 0xD853;
// The menu keeps the entry value of port 0x06 here; the first test checks it still holds
// kSpriteCount after the menu has closed.
constexpr std::uint16_t kSavedSpriteCount = 0xD859;
constexpr std::uint8_t kSpriteCount = 0x25;

constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kB = emu::Wsc::kKeyB;
// In the cursor cases X1 moves up and X3 moves down.
constexpr std::uint16_t kX1 = emu::Wsc::kKeyX1;
constexpr std::uint16_t kX3 = emu::Wsc::kKeyX3;

// Returns void because ASSERT_EQ needs it. A failed check leaves this function alone, so the
// caller goes on with a partly written image and the test is marked failed.
void put_code(std::vector<std::uint8_t>& rom, std::uint32_t address,
              std::initializer_list<std::uint8_t> code) {
  for (const std::uint8_t byte : code) {
    ASSERT_EQ(rom[address], 0xFF) << "the party stand-ins already use ROM " << std::hex << address;
    rom[address++] = byte;
  }
}

// The call's displacement counts from the byte after the three-byte instruction: 0x8765 - 0xFE03
// wraps in 16 bits to 0x8962, and 0xFE03 + 0x8962 comes back to 0x8765.
std::vector<std::uint8_t> history_rom() {
  std::vector<std::uint8_t> rom = party::party_rom();
  const auto rel = static_cast<std::uint16_t>(0x8765 - ((kCaller & 0xFFFF) + 3));
  put_code(rom, kCaller,
           {0xE8, static_cast<std::uint8_t>(rel), static_cast<std::uint8_t>(rel >> 8),  // call
            0xC6, 0x06, 0x00, 0x30, 0x01,                                               // done
            0xEB, 0xFE});                                                               // jmp $
  rom[kWaitVblank] = 0xCB;  // retf: a frame is one keypad read
  return rom;
}

// One run of the menu on its own rig. The members are built in the order declared, so the recorder
// can take the rig's session, and are destroyed in reverse, which ends the veto subscription
// before the rig goes. The veto callback holds `this`, so the object must stay where it was built.
struct HistoryRun {
  GameRig rig{history_rom()};
  HookRecorder hooks{rig.session(), false};
  std::optional<game::hooks::Subscription> veto;
  std::vector<int> vetoes_asked;

  // With `host` empty the veto passes the game's own answer through; true or false replaces it.
  explicit HistoryRun(std::array<std::uint8_t, 4> flags, std::optional<bool> host = std::nullopt) {
    emu::Wsc& wsc = rig.wsc();
    party::dirty_state(wsc);
    for (int i = 0; i < 4; ++i) {
      party::put_member(wsc, i,
                        Member{.race = 1, .hp = 9, .hp_max = 9, .equipment_flags = flags[i]});
    }
    wsc.ram[kMemberIndex] = 0;
    menu::load_key_text(wsc, game::text_keys::run_monster_history_menu_1, 0xE000, {0x41, 0xFF});
    menu::load_key_text(wsc, game::text_keys::run_monster_history_menu_2, 0xE010, {0x42, 0xFF});
    menu::load_key_text(wsc, game::text_keys::browse_bestiary_list_1, 0xE060, {0x47, 0xFF});
    // Relies on the four screen texts having consecutive keys. Their slots are 16 bytes apart,
    // 0xE020 to 0xE050, and so end below the list's text at 0xE060.
    for (int k = 0; k < 4; ++k) {
      menu::load_key_text(
          wsc, static_cast<game::TextKey>(game::text_keys::draw_monster_history_screen_1 + k),
          static_cast<std::uint16_t>(0xE020 + 16 * k), {static_cast<std::uint8_t>(0x43 + k), 0xFF});
    }
    veto = rig.session().registry.subscribe(
        game::hooks::VB::monster_history,
        [this, host](game::Machine&, bool allowed, const game::hooks::Args&) {
          // Notes the answer handed in, before the host's replaces it, so a test can tell the two
          // apart.
          vetoes_asked.push_back(allowed ? 1 : 0);
          return host.value_or(allowed);
        });
    rig.install_named({"read_keypad", "run_monster_history_menu"});
    rig.start_at(0x4000, kCaller & 0xFFFF);
    wsc.out8(0x60, 0x80);
    wsc.out8(0x06, kSpriteCount);
  }

  // A timeout fails the test but returns from this method alone; the caller's expectations still
  // run.
  void run(std::vector<KeyStep> keys, const std::string& what) {
    rig.script_keys(std::move(keys));
    ASSERT_TRUE(rig.run_until([&] { return rig.ram8(kDone) == 1; }, 120, what));
  }

  // Packs the three arguments of each progress menu event into one number, in the order fired: {1,
  // 0, 0} becomes 100 and {3, 0, 0} becomes 300. Distinct only while b and c stay below 10.
  std::vector<int> states() const {
    std::vector<int> out;
    for (const auto& r : hooks.events(game::hooks::Event::progress_menu)) {
      out.push_back(r.args.a * 100 + r.args.b * 10 + r.args.c);
    }
    return out;
  }
};

TEST(MonsterHistoryMenu, OpensForAKeeperOrWhenTheHostSaysSo) {
  struct Case {
    std::string what;
    std::array<std::uint8_t, 4> flags;
    std::optional<bool> host;
    bool opens;
  };
  // 0x47 has bit 0x40 among others, while 0x3F and 0x80 together set each bit except 0x40, so a
  // test of the wrong bit would show.
  const Case cases[] = {
      {"member 2 keeps a history", {0x00, 0x00, 0x47, 0x00}, std::nullopt, true},
      {"nobody keeps one", {0x00, 0x3F, 0x80, 0x00}, std::nullopt, false},
      {"nobody keeps one, the host opens it", {0x00, 0x00, 0x00, 0x00}, true, true},
      {"member 0 keeps one, the host refuses", {0x40, 0x00, 0x00, 0x00}, false, false},
  };
  for (const Case& c : cases) {
    HistoryRun r(c.flags, c.host);
    // The same B press ends both outcomes: it leaves the opened screen or closes the refusal box.
    r.run({{0, 0}, {4, kB}}, c.what);
    const bool keeps =
        c.flags[0] & 0x40 || c.flags[1] & 0x40 || c.flags[2] & 0x40 || c.flags[3] & 0x40;
    EXPECT_EQ(r.vetoes_asked, std::vector<int>{keeps ? 1 : 0})
        << c.what << ": VB 7 asked once with the game's own answer";
    // State 1 is the screen shown, 3 the refusal box and 0 the close, which follows either one.
    const std::vector<int> expected = c.opens ? std::vector<int>{100, 0} : std::vector<int>{300, 0};
    EXPECT_EQ(r.states(), expected) << c.what << ": event 28 states (a*100 + b*10 + c)";
    EXPECT_EQ(r.rig.wsc().in8(0x06), kSpriteCount) << c.what << ": sprite count put back";
    EXPECT_EQ(r.rig.ram8(kSavedSpriteCount), kSpriteCount) << c.what;
    EXPECT_EQ(r.rig.cpu().flags & emu::V30MZ::kCF, 0) << c.what << ": CF clear";
  }
}

TEST(MonsterHistoryMenu, RefusalBoxWaitsForANewlyPressedKey) {
  HistoryRun r({0, 0, 0, 0});
  r.rig.script_keys({{0, 0}});
  r.rig.run_frames(10);
  EXPECT_EQ(r.rig.ram8(kDone), 0) << "no key pressed: the box stays";
  EXPECT_EQ(r.states(), std::vector<int>{300});
  // Key steps carry absolute frame numbers, so Start is dated from the current counter. The ten
  // frames without a key before it make it a new press.
  r.run({{r.rig.wsc().frame_counter, emu::Wsc::kKeyStart}}, "Start closes the refusal");
  EXPECT_EQ(r.states(), (std::vector<int>{300, 0}));
}

TEST(MonsterHistoryMenu, MemberCursorWrapsThenMovesToAKeeper) {
  struct Case {
    std::string what;
    std::array<std::uint8_t, 4> flags;
    std::vector<std::uint16_t> presses;  // one every other frame from frame 3
    std::uint8_t member;
  };
  // Member 0 has the flag in each case, so the selection starts at 0. With members 0 and 1
  // flagged, up wraps to 3, skips 3 and 2 and stops at 1.
  const Case cases[] = {
      {"up from member 0 lands on member 3", {0x40, 0x40, 0x40, 0x40}, {kX1}, 3},
      {"up from member 0 passes 3 and 2 to member 1", {0x40, 0x40, 0x00, 0x00}, {kX1}, 1},
      {"down from member 0 passes 1 to member 2", {0x40, 0x00, 0x40, 0x00}, {kX3}, 2},
      {"up to member 3, then down wraps to member 0", {0x40, 0x00, 0x00, 0x40}, {kX1, kX3}, 0},
      {"up and down together count as up", {0x40, 0x40, 0x40, 0x40}, {kX1 | kX3}, 3},
  };
  for (const Case& c : cases) {
    HistoryRun r(c.flags);
    std::vector<KeyStep> keys{{0, 0}};
    std::uint64_t frame = 3;
    // Each press is released one frame later, so the next starts from an idle keypad. Two presses
    // fall on frames 3 and 5, and B follows on frame 8.
    for (const std::uint16_t press : c.presses) {
      keys.push_back({frame, press});
      keys.push_back({frame + 1, 0});
      frame += 2;
    }
    keys.push_back({frame + 1, kB});
    r.run(keys, c.what);
    EXPECT_EQ(r.rig.ram8(kMemberIndex), c.member) << c.what;
  }
}

TEST(MonsterHistoryMenu, AOpensTheListAndItsFirstRowStartsAgain) {
  HistoryRun r({0x00, 0x40, 0x00, 0x00});
  // While the list is open the host scrolls it and shows sprites of its own.
  game::hooks::Subscription host = r.rig.session().registry.subscribe(
      game::hooks::Event::progress_menu, [](game::Machine& m, const game::hooks::Args& args) {
        // The event also fires for the screen and the close; writing then would overwrite the
        // values the menu has just put back.
        if (args.a != 2) return;
        // The row and the sprite count are moved off their expected end values, so the checks
        // below pass only if both are written again after the list was shown.
        m.wr16(0, kFirstShownRow, 5);
        m.out8(0x06, 0x11);
      });
  // The release on frame 7 separates the B that leaves the list from the B on frame 9 that leaves
  // the screen.
  r.run({{0, 0}, {3, kA}, {4, 0}, {6, kB}, {7, 0}, {9, kB}}, "A, B in the list, then B");
  EXPECT_EQ(r.states(), (std::vector<int>{100, 200, 100, 0}))
      << "the list shown, then the screen redrawn";
  EXPECT_EQ(r.rig.ram16(kFirstShownRow), 0) << "first shown row after the list";
  // The index was set to 0, a member without the flag, so 1 shows that entry moved it on.
  EXPECT_EQ(r.rig.ram8(kMemberIndex), 1) << "the first keeper selected on entry";
  EXPECT_EQ(r.rig.wsc().in8(0x06), kSpriteCount) << "sprite count put back after the list";
}

}  // namespace
}  // namespace tamrok::test
