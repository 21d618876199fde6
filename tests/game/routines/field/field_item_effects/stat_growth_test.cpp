// The growth items used from the field menu: strength and agility from power plus a random part
// divided by the stat, capped at 99; maximum HP from 5 plus a random part below the item's
// threshold, 1 at or above it, capped at 999; the host's growth filter with its clamps; the
// message given the gain applied; refusals for members who may not grow.

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "game/routines/field/field_item_effects/field_items_world.h"
#include "game/routines/field/field_item_effects/routines.h"

namespace tamrok::test {
namespace {

using field_items::Image;
using field_items::member;
using field_items::World;

// The entry points of the two sources; the HP items are given by address in their own tables
// below.
constexpr std::uint16_t kStrengthSource = 0xBE38;
constexpr std::uint16_t kAgilitySource = 0xBE8F;
constexpr std::uint16_t kRecord = 0x5000;

// Answers the growth filter with `answer` (the value passed on when unset) and keeps what it
// was asked.
struct GrowthFilter {
  // The callback keeps a pointer to this object, so the filter must stay where it was built for as
  // long as the routine may ask it. The tests declare it after the World, which means it is
  // destroyed first.
  std::optional<int> answer;
  int asked = 0;
  int value = -1;
  game::hooks::Args args;
  game::hooks::Subscription subscription;
  explicit GrowthFilter(World& w, std::optional<int> a) : answer(a) {
    subscription = w.rig.session().registry.subscribe(
        game::hooks::Value::stat_gain,
        [this](game::Machine&, int v, const game::hooks::Args& given) {
          ++asked;
          value = v;
          args = given;
          // With no answer set, the proposed gain goes back unchanged and the routine's own
          // arithmetic is what the table sees.
          return answer.value_or(v);
        });
  }
};

TEST(FieldStatGrowth, SourcesAddPowerPlusTheDrawDividedByTheStat) {
  // `shown` is the gain after the filter and the cap, which may be less than the item offered.
  struct Case {
    const char* what;
    std::uint16_t entry;
    std::uint8_t stat, power, spread, drawn;
    std::optional<int> filter;
    std::uint8_t stat_after;
    std::uint16_t shown;
  };
  // The gain is drawn / stat + power, kept to one byte, then filtered, then cut so that the stat
  // ends at 99 at most. Agility 20 gets 35 / 20 = 1, + 2 = 3. Strength 97 with 5 offered takes
  // only 2. In the last row 20 / 1 + 250 = 270 wraps to 14, giving 15. A filter's answer is
  // clamped too: 150 on strength 0 becomes 99, and -3 becomes 0, so a host cannot lower a stat.
  const Case cases[] = {
      {"strength 10", kStrengthSource, 10, 1, 40, 35, {}, 14, 4},  // 35 / 10 = 3, + 1
      {"strength 0", kStrengthSource, 0, 3, 40, 35, {}, 3, 3},     // no division by 0
      {"strength 97", kStrengthSource, 97, 5, 0, 0, {}, 99, 2},
      {"strength 99", kStrengthSource, 99, 5, 10, 10, {}, 99, 0},
      {"agility 20", kAgilitySource, 20, 2, 40, 35, {}, 23, 3},
      {"filter 150", kStrengthSource, 0, 1, 0, 0, 150, 99, 99},
      {"filter -3", kAgilitySource, 50, 4, 0, 0, -3, 50, 0},
      {"power wraps", kStrengthSource, 1, 250, 20, 20, {}, 15, 14},  // (20 + 250) & 0xFF
  };
  for (const Case& c : cases) {
    World w(Image().draw(c.spread, c.drawn).item({0x40, kRecord, 1, c.power, c.spread}));
    GrowthFilter filter(w, c.filter);
    const bool strength = c.entry == kStrengthSource;
    // Strength is the byte at +11 and agility the byte at +13, the same numbers the filter
    // receives as the stat's code.
    const auto stat_at = static_cast<std::uint16_t>(member(2) + (strength ? 11 : 13));
    // The top bit of the byte at +10 is what lets a member grow; without it the item is refused.
    w.rig.set_ram8(member(2) + 10, 0x80);
    w.rig.set_ram8(stat_at, c.stat);
    w.aim(2, 2, kRecord);
    ASSERT_TRUE(w.use(c.entry)) << c.what;
    EXPECT_EQ(w.rig.ram8(stat_at), c.stat_after) << c.what << ": the stat";
    const std::uint16_t shown_at =
        strength ? field_items::kStrengthShown : field_items::kAgilityShown;
    EXPECT_EQ(w.rig.ram16(shown_at), c.shown) << c.what << ": the gain the message shows";
    EXPECT_EQ(w.m.regs->bx, c.shown) << c.what << ": BX";
    // The filter is asked exactly once, even when the stat is already 99 and nothing can be
    // gained.
    EXPECT_EQ(filter.asked, 1) << c.what;
    EXPECT_EQ(filter.args.a, strength ? 0x0B : 0x0D) << c.what << ": the stat's code";
    EXPECT_EQ(filter.args.b, 1) << c.what;
    EXPECT_EQ(w.random_draws(), 1) << c.what;
    EXPECT_FALSE(w.carry()) << c.what;
    EXPECT_EQ(w.m.regs->ax, 0x11) << c.what;
  }
}

TEST(FieldStatGrowth, HpItemsAreFullBelowTheirThresholdAndCappedAt999) {
  struct Case {
    const char* what;
    std::uint16_t entry;
    std::uint16_t hp_max;
    std::uint8_t power, spread, drawn;
    std::optional<int> filter;
    std::uint16_t hp_max_after, shown;
  };
  // The threshold is the record's power × 10. At 150, below 20 × 10 = 200, the gain is 5 + 7 = 12;
  // at 200 exactly it is already 1, so the comparison is strict. The maximum stops at 999: a
  // filter answering 1500 on 150 yields 999 - 150 = 849, and a negative answer yields 0.
  const Case cases[] = {
      {"below 200", 0xBF1B, 150, 20, 10, 7, {}, 162, 12},
      {"at 200", 0xBF1B, 200, 20, 10, 7, {}, 201, 1},
      {"998 with 7 more", 0xBF5D, 998, 40, 2, 2, {}, 999, 1},
      {"at 999", 0xBF63, 999, 60, 2, 2, {}, 999, 0},
      {"filter 1500", 0xBF63, 150, 60, 2, 2, 1500, 999, 849},
      {"filter -4", 0xBF1B, 150, 20, 2, 2, -4, 150, 0},
  };
  for (const Case& c : cases) {
    World w(Image().draw(c.spread, c.drawn).item({0x41, kRecord, 1, c.power, c.spread}));
    GrowthFilter filter(w, c.filter);
    w.rig.set_ram8(member(0) + 10, 0x85);
    // Current hp gets a value of its own to show that raising the maximum does not heal.
    w.rig.set_ram16(member(0) + 6, 77);
    w.rig.set_ram16(member(0) + 8, c.hp_max);
    w.aim(0, 0, kRecord);
    w.m.regs->di = member(0);
    ASSERT_TRUE(w.use(c.entry)) << c.what;
    EXPECT_EQ(w.rig.ram16(member(0) + 8), c.hp_max_after) << c.what << ": hp_max";
    EXPECT_EQ(w.rig.ram16(member(0) + 6), 77) << c.what << ": hp untouched";
    EXPECT_EQ(w.rig.ram16(field_items::kMaxHpShown), c.shown) << c.what << ": shown";
    EXPECT_EQ(filter.args.a, 8) << c.what << ": hp_max's code";
    EXPECT_EQ(w.m.regs->cx, c.power * 10) << c.what << ": CX the threshold";
    EXPECT_EQ(w.m.regs->dx & 0xFF, 10) << c.what << ": DL";
    EXPECT_EQ(w.m.regs->bx, kRecord) << c.what << ": BX kept";
    // The draw is made at or above the threshold as well, where its value has no effect on the
    // gain.
    EXPECT_EQ(w.random_draws(), 1) << c.what;
    EXPECT_FALSE(w.carry()) << c.what;
  }
}

TEST(FieldStatGrowth, OnlyLivingMembersWhoMayGrowUseThem) {
  struct Case {
    std::uint8_t flags, status;
  };
  for (const std::uint16_t entry : {kStrengthSource, kAgilitySource, std::uint16_t{0xBF1B}}) {
    // Each row has one reason to refuse: 0x7F sets every flag but the one needed on a healthy
    // member, while the other two may grow but carry the stone or the dead bit.
    for (const Case& c : {Case{0x7F, 0x00}, Case{0x80, 0x02}, Case{0x80, 0x01}}) {
      const std::string what = "entry " + field_items::hex(entry) + " flags " +
                               field_items::hex(c.flags) + " status " + field_items::hex(c.status);
      World w(Image().item({0x42, kRecord, 1, 20, 10}));
      w.rig.set_ram8(member(2) + 10, c.flags);
      w.rig.set_ram8(member(2), c.status);
      w.rig.set_ram8(member(2) + 11, 10);
      w.aim(2, 2, kRecord);
      ASSERT_TRUE(w.use(entry)) << what;
      EXPECT_TRUE(w.carry()) << what;
      EXPECT_EQ(w.m.regs->ax, 0) << what;
      EXPECT_EQ(w.boxes(), 1) << what;
      EXPECT_EQ(w.rig.ram8(member(2) + 11), 10) << what;
      EXPECT_EQ(w.rig.ram16(member(2) + 8), 200) << what;
      // As with the healing items, the refusal comes before any draw.
      EXPECT_EQ(w.random_draws(), 0) << what;
    }
  }
}

TEST(FieldStatGrowth, DivisionAndClampHelpers) {
  World w;
  // The bonus goes in through BL and the stat through DL; the quotient comes back in CL and the
  // remainder in AL.
  struct Division {
    std::uint8_t bonus, stat, quotient, remainder;
  };
  // The rows with 128 and above hold only if the bytes are taken as unsigned: 255 / 200 is 1 with
  // 55 left. 255 / 1 gives the largest quotient, which just fits in CL.
  for (const Division& d :
       {Division{35, 10, 3, 5}, Division{0, 7, 0, 0}, Division{255, 1, 255, 0},
        Division{200, 201, 0, 200}, Division{255, 200, 1, 55}, Division{129, 128, 1, 1}}) {
    // The high bytes are markers: AH, BH and CH must come back as given and DH must end at 0. CL
    // starts at 0xFF, so a quotient of 0 has to be written.
    w.m.regs->ax = 0x7700;
    w.m.regs->bx = 0x6600 | d.bonus;
    w.m.regs->cx = 0x55FF;
    w.m.regs->dx = 0x4400 | d.stat;
    game::divide_growth_bonus_by_stat_core(w.m);
    const std::string what = std::to_string(d.bonus) + " / " + std::to_string(d.stat);
    EXPECT_EQ(w.m.regs->cx, 0x5500 | d.quotient) << what << ": CL";
    EXPECT_EQ(w.m.regs->ax, 0x7700 | d.remainder) << what << ": AL";
    EXPECT_EQ(w.m.regs->dx, d.stat) << what << ": DH counted down";
    EXPECT_EQ(w.m.regs->bx, 0x6600 | d.bonus) << what << ": BL back";
  }
  // A stat of 0 takes a way out of its own: CL becomes 0 and DH keeps its 0x44, where a real
  // division leaves it at 0.
  w.m.regs->ax = 0x1234;
  w.m.regs->cx = 0x55FF;
  w.m.regs->dx = 0x4400;
  game::divide_growth_bonus_by_stat_core(w.m);
  EXPECT_EQ(w.m.regs->cx, 0x5500) << "stat 0: CL = 0";
  EXPECT_EQ(w.m.regs->ax, 0x1234) << "stat 0: AX unchanged";
  EXPECT_EQ(w.m.regs->dx, 0x4400) << "stat 0: DX unchanged";

  struct Clamp {
    std::uint16_t stat, gain, stat_after, gain_after;
  };
  // The stat is in AX and the gain in BX, and both come back adjusted: 97 + 5 gives 99 and a gain
  // of 2. A stat already above the cap, such as 120, is left there with a gain of 0 and is not
  // pulled down to 99.
  for (const Clamp& c : {Clamp{10, 4, 14, 4}, Clamp{97, 5, 99, 2}, Clamp{98, 1, 99, 1},
                         Clamp{99, 7, 99, 0}, Clamp{120, 3, 120, 0}, Clamp{0, 0, 0, 0}}) {
    w.m.regs->ax = c.stat;
    w.m.regs->bx = c.gain;
    game::clamp_field_stat_increase_core(w.m);
    EXPECT_EQ(w.m.regs->ax, c.stat_after) << c.stat << " + " << c.gain;
    EXPECT_EQ(w.m.regs->bx, c.gain_after) << c.stat << " + " << c.gain;
  }
}

}  // namespace
}  // namespace tamrok::test
