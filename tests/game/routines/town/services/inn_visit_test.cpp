// The inn's visit: B leaves at once, the cancel row leaves, a stay ends the visit, a refused stay
// keeps the choice open with the cursor wrapping between its two rows; the field comes back as it
// was; and the visit against its stand-in, keys scripted frame by frame.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/party/routines.h"
#include "game/routines/town/services/routines.h"
#include "game/routines/town/services/town_cases.h"

namespace tamrok::test {
namespace {

constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kB = emu::Wsc::kKeyB;
constexpr std::uint16_t kUp = emu::Wsc::kKeyX1;
constexpr std::uint16_t kDown = emu::Wsc::kKeyX3;

// A field with 9 sprites, a hurt party (three members 40 HP short: price 120) and `gold`.
void visit(emu::Wsc& wsc, std::uint32_t gold) {
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t at = game::member_record(i);
    for (int k = 0; k < 31; ++k) wsc.ram[at + k] = static_cast<std::uint8_t>(0x17 * i + k);
    wsc.ram[at] = i == 3 ? 0xFF : 0;
    wsc.ram[at + 6] = static_cast<std::uint8_t>(10 + 30 * i);
    wsc.ram[at + 7] = 0;
    wsc.ram[at + 8] = static_cast<std::uint8_t>(50 + 30 * i);
    wsc.ram[at + 9] = 0;
    for (int e = 0; e < 8; ++e) wsc.ram[at + 15 + 2 * e] = 0xFF;
  }
  for (int k = 0; k < 4; ++k) wsc.ram[0xD0A2 + k] = static_cast<std::uint8_t>(gold >> (8 * k));
  for (int i = 0; i < 16; ++i) wsc.ram[0xD5AE + 20 * i] = 0xFF;
  wsc.out8(0x06, 9);
  town::load_inn_texts(wsc);
}

struct Case {
  std::string what;
  std::uint32_t gold;
  std::vector<KeyStep> keys;
  int key_reads;  // one a frame from the first drawn frame until the leaving key
  bool stays;
};

// B at frame 4, down then A (cancel), A (a stay; any key after the night's message), and A
// refused, A for its message, then up, down and B.
const Case kCases[] = {
    {"B leaves", 500, {{4, kB}, {5, 0}}, 3, false},
    {"down, then A on the cancel row", 500, {{4, kDown}, {5, 0}, {7, kA}, {8, 0}}, 6, false},
    {"A stays the night", 500, {{4, kA}, {5, 0}, {400, kA}, {401, 0}}, 3, true},
    {"A refused, the cursor wraps up and down, then B",
     50,
     {{4, kA},
      {5, 0},
      {7, kA},
      {8, 0},
      {10, kUp},
      {11, 0},
      {13, kDown},
      {14, 0},
      {16, kB},
      {17, 0}},
     12,
     false},
};

TEST(InnVisitAgainstRom, StandInCases) {
  for (const Case& k : kCases) {
    std::vector<ExpectedHook> hooks = {{HookRecorder::Kind::event, 30, {8, 1, 0}}};
    for (int i = 0; i < k.key_reads; ++i)
      hooks.push_back({HookRecorder::Kind::value, 11, {0, 0, 0}});
    hooks.push_back({HookRecorder::Kind::event, 30, {0, -1, 0}});
    DiffCase c = town::town_case(
        0x348D57, true, town::inn_callees(0x348D57), [&k](emu::Wsc& wsc) { visit(wsc, k.gold); },
        hooks);
    c.keys = k.keys;
    c.frame_budget = k.stays ? 900 : 100;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(InnVisit, LeavesTheFieldAsItWasAndPaysOnlyForAStay) {
  for (const Case& k : kCases) {
    town::World w;
    visit(w.rig.wsc(), k.gold);
    std::vector<std::uint8_t> field;
    for (std::uint32_t at = 0x1000; at < 0x2000; ++at) field.push_back(w.rig.wsc().ram[at]);
    w.rig.script_keys(k.keys);
    w.rig.cpu().bp = 0x1357;
    ASSERT_TRUE(w.call(0x8D57, k.stays ? 900 : 100)) << k.what;
    EXPECT_EQ(w.rig.cpu().bp, 0x1357) << k.what << ": registers kept";
    EXPECT_EQ(w.rig.wsc().in8(0x06), 9) << k.what << ": the field's sprite count back";
    const std::uint32_t gold = w.rig.ram16(0xD0A2) | std::uint32_t{w.rig.ram16(0xD0A4)} << 16;
    EXPECT_EQ(gold, k.stays ? 380u : k.gold) << k.what << ": gold";
    EXPECT_EQ(w.rig.ram16(game::member_record(0) + 6), k.stays ? 50 : 10) << k.what << ": HP";
    if (!k.stays) {
      for (std::uint32_t at = 0x1000; at < 0x2000; ++at) {
        if (w.rig.wsc().ram[at] != field[at - 0x1000]) {
          ADD_FAILURE() << k.what << ": screen byte 0x" << std::hex << at << " not put back";
          break;
        }
      }
    }
  }
  town::World refused;
  visit(refused.rig.wsc(), 50);
  refused.rig.script_keys(kCases[3].keys);
  HookRecorder hooks(refused.rig.session());
  ASSERT_TRUE(refused.call(0x8D57, 100));
  EXPECT_EQ(town::messages_shown(hooks), std::vector<int>{1}) << "the not-enough-gold message";
  EXPECT_EQ(refused.rig.ram8(0xD841), 0) << "row 0 -> up wraps to row 1 -> down wraps to row 0";
}

}  // namespace
}  // namespace tamrok::test
