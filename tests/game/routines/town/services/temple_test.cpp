// The temple: a revival costs 100 gold from all 32 bits, clears the fallen bit, sets HP 1 and
// takes a heart unless the host keeps it; refusals in their order (not fallen, no hearts, short
// of gold); the visit's cursor skipping empty places; and each routine against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/town/services/routines.h"
#include "game/routines/town/services/town_cases.h"

namespace tamrok::test {
namespace {

constexpr std::uint16_t kReviveEntry = 0xD00C;  // a far entry of revive_selected_member
constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kB = emu::Wsc::kKeyB;
constexpr std::uint16_t kUp = emu::Wsc::kKeyX1;
constexpr std::uint16_t kDown = emu::Wsc::kKeyX3;

// Member 1 with `status` and `hearts` (upper bits 0xA0), member 2 absent, the others alive.
void temple(emu::Wsc& wsc, std::uint8_t status, std::uint8_t hearts, std::uint32_t gold) {
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t at = game::member_record(i);
    for (int k = 0; k < 31; ++k) wsc.ram[at + k] = static_cast<std::uint8_t>(0x19 * i + k);
    wsc.ram[at] = i == 2 ? 0xFF : 0;
    wsc.ram[at + 6] = 0;
    wsc.ram[at + 7] = 0;
    wsc.ram[at + 10] = 0xA3;
  }
  wsc.ram[game::member_record(1)] = status;
  wsc.ram[game::member_record(1) + 10] = static_cast<std::uint8_t>(0xA0 | hearts);
  for (int k = 0; k < 4; ++k) wsc.ram[0xD0A2 + k] = static_cast<std::uint8_t>(gold >> (8 * k));
  wsc.ram[0xD841] = 1;
  for (int i = 0; i < 16; ++i) wsc.ram[0xD5AE + 20 * i] = 0xFF;
  town::load_inn_texts(wsc);
}

struct Revival {
  std::string what;
  std::uint8_t status, hearts;
  std::uint32_t gold;
  std::uint8_t message;  // 6 revived, else the refusal's
  std::uint32_t gold_after;
};

const Revival kRevivals[] = {
    {"exactly 100 gold", 0x01, 1, 100, 6, 0},
    {"the high word pays: 0x10020", 0x05, 9, 0x10020, 6, 0xFFBC},
    {"a living member: message 2 even without gold or hearts", 0x00, 0, 5, 2, 5},
    {"no hearts left", 0x01, 0, 500, 3, 500},
    {"99 gold", 0x01, 4, 99, 1, 99},
};

TEST(TempleRevival, PaysHundredGoldForOneHpAndAHeart) {
  for (const bool keep_heart : {false, true}) {
    for (const Revival& k : kRevivals) {
      town::World w;
      temple(w.rig.wsc(), k.status, k.hearts, k.gold);
      int asked = 0;
      const game::hooks::Subscription keeper = w.rig.session().registry.subscribe(
          game::hooks::VB::revive_member,
          [&](game::Machine&, bool value, const game::hooks::Args& args) {
            ++asked;
            EXPECT_EQ(args.a, 1);
            return value && !keep_heart;
          });
      HookRecorder hooks(w.rig.session());
      w.rig.script_keys(town::tapping(1, 20));
      ASSERT_TRUE(w.call(kReviveEntry, 30)) << k.what;
      const std::string what = k.what + (keep_heart ? ", the host keeps the heart" : "");
      const std::uint16_t at = game::member_record(1);
      const bool revived = k.message == 6;
      EXPECT_EQ(town::messages_shown(hooks), std::vector<int>{k.message}) << what << ": messages";
      EXPECT_EQ(w.rig.ram16(0xD0A2) | std::uint32_t{w.rig.ram16(0xD0A4)} << 16, k.gold_after)
          << what;
      EXPECT_EQ(w.rig.ram8(at), revived ? (k.status & 0xFE) : k.status) << what << ": status";
      EXPECT_EQ(w.rig.ram16(at + 6), revived ? 1 : 0) << what << ": HP";
      const int hearts = revived && !keep_heart ? k.hearts - 1 : k.hearts;
      EXPECT_EQ(w.rig.ram8(at + 10), 0xA0 | hearts) << what << ": hearts";
      EXPECT_EQ(asked, revived ? 1 : 0) << what << ": the host asked";
      EXPECT_EQ(w.rig.cpu().flags & emu::V30MZ::kCF, 0) << what << ": CF";
    }
  }
}

TEST(TempleAgainstRom, StandInCases) {
  struct Case {
    std::string what;
    std::uint32_t address;
    Revival party;
    std::vector<KeyStep> keys;
    int key_reads;
  };
  const Case cases[] = {
      {"revive_selected_member, exactly 100 gold", 0x349690, kRevivals[0], {}, 0},
      {"revive_selected_member, the high word", 0x349690, kRevivals[1], {}, 0},
      {"revive_selected_member, living", 0x349690, kRevivals[2], {}, 0},
      {"revive_selected_member, no hearts", 0x349690, kRevivals[3], {}, 0},
      {"revive_selected_member, 99 gold", 0x349690, kRevivals[4], {}, 0},
      {"draw_revive_member_cursor", 0x349729, kRevivals[0], {}, 0},
      {"draw_revive_party_summaries", 0x349809, kRevivals[0], {}, 0},
      {"draw_revive_member_screen", 0x34974D, kRevivals[0], {}, 0},
      {"the visit: B", 0x3495C9, kRevivals[0], {{4, kB}, {5, 0}}, 3},
      {"the visit: down, A revives, A for its message, up twice skips the empty place, B",
       0x3495C9,
       kRevivals[1],
       {{4, kDown},
        {5, 0},
        {7, kA},
        {8, 0},
        {10, kA},
        {11, 0},
        {13, kUp},
        {14, 0},
        {16, kUp},
        {17, 0},
        {19, kB},
        {20, 0}},
       15},
  };
  for (const Case& k : cases) {
    std::vector<ExpectedHook> hooks;
    if (k.address == 0x349690 && k.party.message == 6) {
      hooks.push_back({HookRecorder::Kind::veto, 1, {1, 0, 0}});
    }
    if (k.address == 0x3495C9) {
      hooks.push_back({HookRecorder::Kind::event, 30, {9, 1, 0}});
      hooks.push_back({HookRecorder::Kind::event, 30, {0, -1, 0}});
    }
    const bool waits = k.address == 0x3495C9 || k.address == 0x349690;
    DiffCase c = town::town_case(
        k.address, waits, town::inn_callees(k.address),
        [&k](emu::Wsc& wsc) {
          temple(wsc, k.party.status, k.party.hearts, k.party.gold);
          if (k.address == 0x3495C9) wsc.ram[0xD841] = 0;
        },
        hooks);
    // revive_selected_member reads no keys but its message's.
    c.keys = k.address == 0x349690 ? town::tapping(1, 40) : k.keys;
    c.frame_budget = 100;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The party's summaries, the cursor and the whole screen over drawn members: each place fallen,
// living, empty or anything, with drawn hearts, HP and gold, and the cursor on a drawn place.
TEST(TempleAgainstRom, DrawnPartiesAndCursor) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    temple(wsc, d.one_of<std::uint8_t>({0, 1, 0xFF, d.byte()}), d.byte(0, 15),
           static_cast<std::uint32_t>(d.word()) << 8 | d.byte());
    for (int i = 0; i < 4; ++i) {
      const std::uint16_t at = game::member_record(i);
      wsc.ram[at] = d.one_of<std::uint8_t>({0, 1, 0xFF, d.byte()});
      wsc.ram[at + 6] = d.byte();
      wsc.ram[at + 7] = d.byte(0, 3);
      wsc.ram[at + 10] = d.byte();
    }
    wsc.ram[0xD841] = d.byte(0, 3);
  };
  for (const std::uint32_t address : {0x349729U, 0x349809U, 0x34974DU}) {
    DiffCase c = town::town_case(address, false, town::inn_callees(address), nullptr);
    SCOPED_TRACE(address);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
  }
}

// The revival from drawn states: the chosen member's status with the fallen bit set and clear
// beside the other bits, hearts at 0, 1 and 15 under drawn upper bits, gold at each edge of the
// price on both words (99, 100, 101, 0x10063, 0x10064, a high word alone) and anything, HP never
// 1 before, so that HP 1 after tells the revival and its one host question.
TEST(TempleAgainstRom, DrawnRevivals) {
  DiffCase c = town::town_case(0x349690, true, town::inn_callees(0x349690), nullptr);
  c.keys = town::tapping(1, 40);
  c.frame_budget = 100;
  c.hooks_after = [](const emu::Wsc& rom) -> std::vector<ExpectedHook> {
    const std::uint16_t at = game::member_record(rom.ram[0xD841]);
    if (rom.ram[at + 6] != 1 || rom.ram[at + 7] != 0) return {};
    return {{HookRecorder::Kind::veto, 1, {1, 0, 0}}};
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    const std::uint32_t gold = d.one_of<std::uint32_t>(
        {99, 100, 101, 0x10063, 0x10064, 0x10000, 0xFFFFFFFF, d.in(0, 0x1FFFF), d.in(0, 0xFFFFFFFF)});
    temple(wsc, 0, 0, gold);
    const int chosen = static_cast<int>(d.in(0, 3));
    wsc.ram[0xD841] = static_cast<std::uint8_t>(chosen);
    for (int i = 0; i < 4; ++i) {
      const std::uint16_t at = game::member_record(i);
      wsc.ram[at] = d.one_of<std::uint8_t>({0x00, 0x01, 0xFE, 0xFF, 0x03, d.byte()});
      const std::uint8_t hearts = d.one_of<std::uint8_t>({0, 1, 15, d.byte(0, 15)});
      wsc.ram[at + 10] = static_cast<std::uint8_t>((d.byte() & 0xF0) | hearts);
      const std::uint16_t hp = d.one_of<std::uint16_t>({0, 2, d.word(2, 0xFFFF)});
      wsc.ram[at + 6] = static_cast<std::uint8_t>(hp);
      wsc.ram[at + 7] = static_cast<std::uint8_t>(hp >> 8);
    }
  });
}

// The visit over drawn parties, absent places in every pattern that leaves the leader: the
// cursor moved down past the last place and up past the first, skipping the absent ones, then B.
TEST(TempleAgainstRom, DrawnVisits) {
  DiffCase c = town::town_case(0x3495C9, true, town::inn_callees(0x3495C9), nullptr,
                               {{HookRecorder::Kind::event, 30, {9, 1, 0}},
                                {HookRecorder::Kind::event, 30, {0, -1, 0}}});
  c.frame_budget = 100;
  c.keys = {{4, kDown}, {5, 0},  {7, kDown}, {8, 0},  {10, kDown}, {11, 0},  {13, kDown},
            {14, 0},    {16, kUp}, {17, 0},  {19, kUp}, {20, 0},   {22, kUp}, {23, 0},
            {25, kUp},  {26, 0},  {28, kUp},  {29, 0},  {31, kB},    {32, 0}};
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    temple(wsc, 1, 1, d.in(0, 0xFFFF));
    for (int i = 1; i < 4; ++i) {
      wsc.ram[game::member_record(i)] = d.one_of<std::uint8_t>({0, 1, 0xFF, 0xFF, d.byte()});
    }
    wsc.ram[game::member_record(0)] = d.one_of<std::uint8_t>({0, 1, 0xFE});
    wsc.ram[0xD841] = 0;
  });
}

}  // namespace
}  // namespace tamrok::test
