// The damage and hit formulas in the battle world: each run through its registered native from
// a near (or far) call, with the amounts, registers, the damage word and the draws they leave.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "emu/v30mz/v30mz.h"
#include "game/routines/battle/hit_world.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
using emu::V30MZ;
using Words = std::vector<std::uint16_t>;

// Address of the 16-bit damage word, where several of the formulas leave their result besides DX.
constexpr std::uint16_t kDamage = 0xDC0B;

// Base of an actor's record, which many routines leave in SI. The tests below use offset 2 for the
// status, 3 for the 16-bit HP and 8 for the defence.
std::uint16_t record(int index) {
  return game::battle_actor_record(index);
}

// The difference is taken in one byte and the blow hits when the draw is below it. An actor ten
// slower gets 40 - 50 = 246, above every draw from 0 to 100, while a lead of 100 still misses at
// draw 100.
TEST(DamageFormulas, DrainHitComparesRawAgilitiesWithoutFloor) {
  struct Case {
    const char* what;
    std::uint8_t actor_agility, target_agility, byte;
    bool hit;
  };
  const std::vector<Case> cases = {
      {"equal agilities never hit", 50, 50, 0x00, false},
      {"ten slower wraps to 246 and hits at the top draw", 40, 50, 0xFF, true},
      {"a difference of 101 hits at the top draw", 201, 100, 0xFF, true},
      {"a difference of 100 misses at the top draw", 200, 100, 0xFF, false},
      {"a difference of 1 hits at draw 0", 101, 100, 0x00, true},
  };
  // The driver calls far: the routine returns far.
  h::HitWorld world({0x364107},
                    h::cartridge().put(w::kDriver, {0x9A, 0x07, 0x41, 0x00, 0x60, 0xC6, 0x06, 0x00,
                                                    0x03, 0x01, 0xEB, 0xFE}));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    h::battle(wsc, 1, 5, h::kBlade, 0xFF);
    h::put_stats(wsc, 1, {.agility = k.actor_agility, .magic = 3});
    h::put_stats(wsc, 5, {.agility = k.target_agility});
    h::next_random_byte(wsc, k.byte);
    ASSERT_TRUE(world.call(0x364107));
    const auto difference = static_cast<std::uint8_t>(k.actor_agility - k.target_agility);
    EXPECT_EQ(wsc.cpu.cx & 0xFF, difference);
    // BX packs the target's agility in the high byte and the wrapped difference in the low byte.
    EXPECT_EQ(wsc.cpu.bx, k.target_agility << 8 | difference);
    EXPECT_EQ(wsc.cpu.si, record(5));
    EXPECT_EQ(h::draws(wsc, k.byte), 1);
    // AL hands back the draw on a hit and 0xFF on a miss; 0xFF cannot be a draw, as those end at
    // 100. Only the miss shows a message.
    EXPECT_EQ(wsc.cpu.ax & 0xFF, k.hit ? h::draw_of(100, k.byte) : 0xFF);
    EXPECT_EQ(w::messages(wsc).size(), k.hit ? 0u : 1u);
  }
}

// The first routine adds random(0..AH) and BL to DX and leaves CL in AX. The second adds only the
// draw and leaves that draw in AX.
TEST(DamageFormulas, BonusesAddTheDrawAndTheStat) {
  h::HitWorld world({0x366700, 0x366712});
  emu::Wsc& wsc = world.wsc();
  h::battle(wsc, 0, 4, h::kBlade, 0xFF);
  // The top byte makes each draw equal its limit, so AH = 20 adds 20.
  h::next_random_byte(wsc, 0xFF);
  wsc.cpu.dx = 0xFFF0;
  wsc.cpu.ax = 20 << 8 | 0x99;
  wsc.cpu.bx = 0x1230;
  wsc.cpu.cx = 0x4577;
  ASSERT_TRUE(world.call(0x366700));
  // 0xFFF0 + 20 + 0x30 wraps; AX = CL.
  EXPECT_EQ(wsc.cpu.dx, static_cast<std::uint16_t>(0xFFF0 + 20 + 0x30));
  EXPECT_EQ(wsc.cpu.ax, 0x0077);
  EXPECT_EQ(h::draws(wsc, 0xFF), 1);

  // The random byte is set again because the first call used one up; with AH = 1 the draw is then
  // 1.
  h::next_random_byte(wsc, 0xFF);
  wsc.cpu.dx = 0x7FFF;
  wsc.cpu.ax = 1 << 8;
  ASSERT_TRUE(world.call(0x366712));
  EXPECT_EQ(wsc.cpu.dx, 0x8000);
  EXPECT_EQ(wsc.cpu.ax, 1);
  // 0x7FFF + 1 passes the signed limit, so the overflow flag must be left as the addition sets it.
  EXPECT_NE(wsc.cpu.flags & V30MZ::kOF, 0);
}

// The defence comes off first, then each guard halves, and last a result below 1 read as signed
// becomes 0. So 40000 alone ends at 0, but halved once it is 20000 and stays. With both guards,
// 110 - 10 = 100 goes to 50 and then 25.
TEST(DamageFormulas, DefenceAndGuardFloorAtOneReadAsSigned) {
  struct Case {
    const char* what;
    std::uint16_t damage;
    std::uint8_t defense, chosen, protection;
    std::uint16_t expected;
  };
  const std::vector<Case> cases = {
      {"40000 reads as negative", 40000, 0, 0xFF, 0, 0},
      {"40000 halved by the guard item", 40000, 0, h::kShield, 0, 20000},
      {"40000 halved by protection bit 0x40", 40000, 0, h::kMirror, 0x40, 20000},
      {"below the defence", 10, 20, 0xFF, 0, 0},
      {"equal to the defence", 20, 20, 0xFF, 0, 0},
      {"one above the defence", 21, 20, 0xFF, 0xBF, 1},
      {"both halvings", 110, 10, h::kShield, 0x40, 25},
      {"halved to nothing", 3, 2, 0xFF, 0x40, 0},
      {"0x7FFF stays", 0x7FFF, 0, 0xFF, 0, 0x7FFF},
  };
  h::HitWorld world({0x36671E});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    h::battle(wsc, 0, 5, h::kBlade, k.chosen);
    h::put_stats(wsc, 5, {.protection = k.protection});
    wsc.cpu.dx = k.damage;
    // The defence goes in through CL. The 0xAB above it shows that the whole of CX survives the
    // call.
    wsc.cpu.cx = 0xAB00 | k.defense;
    ASSERT_TRUE(world.call(0x36671E));
    EXPECT_EQ(wsc.cpu.dx, k.expected);
    EXPECT_EQ(w::ram16(wsc, kDamage), k.expected);
    // AL is left with the target's protection byte, not with a part of the damage.
    EXPECT_EQ(wsc.cpu.ax & 0xFF, k.protection);
    EXPECT_EQ(wsc.cpu.si, record(5));
    EXPECT_EQ(wsc.cpu.cx, 0xAB00 | k.defense);
  }
}

// In the first routine the guarding item shifts logically and bit 0x40 shifts with the sign. The
// result for both shows the order: 0xFFF0 goes to 0x7FF8 by the item, then to 0x3FFC. The other
// order would give 0x7FFC.
TEST(DamageFormulas, GuardHalvingsOfSignedAndEffectAmounts) {
  struct Case {
    const char* what;
    std::uint16_t damage;
    std::uint8_t chosen, protection;
    std::uint16_t signed_result, effect_result;
  };
  const std::vector<Case> cases = {
      {"-16 with bit 0x40 stays negative", 0xFFF0, 0xFF, 0x40, 0xFFF8, 0xFFF0},
      {"-16 with the guard item shifts logically", 0xFFF0, h::kShield, 0, 0x7FF8, 0x7FF8},
      {"both", 0xFFF0, h::kShield, 0x40, 0x3FFC, 0x7FF8},
      {"an item without guard bit 0", 0xFFF0, h::kMirror, 0, 0xFFF0, 0xFFF0},
  };
  h::HitWorld world({0x36675F, 0x366754});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    h::battle(wsc, 0, 6, h::kBlade, k.chosen);
    h::put_stats(wsc, 6, {.protection = k.protection});
    wsc.cpu.dx = k.damage;
    ASSERT_TRUE(world.call(0x36675F));
    EXPECT_EQ(wsc.cpu.dx, k.signed_result);
    EXPECT_EQ(w::ram16(wsc, kDamage), k.signed_result);
    EXPECT_EQ(wsc.cpu.si, record(6));

    // Clears what the first routine stored, so that the 0 checked below proves the second one does
    // not write the damage word.
    wsc.ram[kDamage] = 0;
    wsc.cpu.dx = k.damage;
    wsc.cpu.ax = 0x1234;
    ASSERT_TRUE(world.call(0x366754));
    // The second routine halves for the item only and passes over protection bit 0x40.
    EXPECT_EQ(wsc.cpu.dx, k.effect_result);
    EXPECT_EQ(wsc.cpu.ax, 0x1234);
    EXPECT_EQ(wsc.ram[kDamage], 0);
  }
}

// The target's index itself is masked with the item's power, 0x28. Indexes 3, 4 and 5 share no bit
// with it and set ZF; 12 & 0x28 = 8 clears it.
TEST(DamageFormulas, EffectMaskAnswersInZf) {
  h::HitWorld world({0x366779});
  for (const int target : {3, 4, 5, 12}) {
    SCOPED_TRACE("target " + std::to_string(target));
    emu::Wsc& wsc = world.wsc();
    h::battle(wsc, 0, target, h::kBlade, 0xFF);  // power 40 = 0x28
    wsc.cpu.bx = 0x5678;
    ASSERT_TRUE(world.call(0x366779));
    EXPECT_EQ(wsc.cpu.ax & 0xFF, target & 0x28);
    EXPECT_EQ((wsc.cpu.flags & V30MZ::kZF) != 0, (target & 0x28) == 0);
    EXPECT_EQ(wsc.cpu.cx & 0xFF, 0x28);
    EXPECT_EQ(wsc.cpu.bx, 0x5678);
    EXPECT_EQ(wsc.cpu.si, record(target));
  }
}

// Status bit 0x04 halves strength and defence, bit 0x08 halves agility, and halves round down: 255
// gives 127 and 1 gives 0. The row with 0xF3 sets all the other bits to show that they change
// nothing.
TEST(DamageFormulas, StatReadersHalveForCurseAndBlindness) {
  struct Case {
    const char* what;
    std::uint8_t actor_status, target_status, stat;
    std::uint8_t strength, defense, target_agility, actor_agility;
  };
  const std::vector<Case> cases = {
      {"no status", 0x00, 0x00, 255, 255, 255, 255, 255},
      {"cursed", 0x04, 0x04, 255, 127, 127, 255, 255},
      {"blinded", 0x08, 0x08, 255, 255, 255, 127, 127},
      {"other bits", 0xF3, 0xF3, 3, 3, 3, 3, 3},
      {"cursed and blinded at 1", 0x0C, 0x0C, 1, 0, 0, 0, 0},
  };
  h::HitWorld world({0x366793, 0x3667E6, 0x3667FE, 0x366955});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    h::battle(wsc, 2, 6, h::kBlade, 0xFF);
    wsc.ram[record(2) + 2] = k.actor_status;
    wsc.ram[record(6) + 2] = k.target_status;
    // The 9 in the stat that should not be read would expose a routine that took it from the wrong
    // record.
    h::put_stats(wsc, 2, {.strength = k.stat, .defense = 9, .agility = k.stat});
    h::put_stats(wsc, 6, {.strength = 9, .defense = k.stat, .agility = k.stat});
    ASSERT_TRUE(world.call(0x366793));
    EXPECT_EQ(wsc.cpu.cx & 0xFF, k.strength);
    EXPECT_EQ(wsc.cpu.ax & 0xFF, k.actor_status);
    EXPECT_EQ(wsc.cpu.si, record(2));
    ASSERT_TRUE(world.call(0x3667E6));
    EXPECT_EQ(wsc.cpu.cx & 0xFF, k.defense);
    EXPECT_EQ(wsc.cpu.ax & 0xFF, k.target_status);
    EXPECT_EQ(wsc.cpu.si, record(6));
    wsc.cpu.bx = 0xEE00;
    ASSERT_TRUE(world.call(0x3667FE));
    // The target's agility replaces only BL, so the 0xEE in the high byte must survive. The
    // actor's agility comes back in CL.
    EXPECT_EQ(wsc.cpu.bx, 0xEE00 | k.target_agility);
    EXPECT_EQ(wsc.cpu.cx & 0xFF, k.actor_agility);
    EXPECT_EQ(wsc.cpu.ax & 0xFF, k.actor_status);
    EXPECT_EQ(wsc.cpu.si, record(2));
    // The raw defence, whatever the curse.
    ASSERT_TRUE(world.call(0x366955));
    EXPECT_EQ(wsc.cpu.ax & 0xFF, k.stat);
    // BL now holds the item's power, 40, and SI points at the defence byte itself instead of the
    // start of the record.
    EXPECT_EQ(wsc.cpu.bx, 0xEE00 | 40);
    EXPECT_EQ(wsc.cpu.si, record(6) + 8);
  }
}

// The first routine takes half the item's power as the spread, so power 200 rolls 0 to 100. The
// second takes the spread stored with the item, which for the same item is 255.
TEST(DamageFormulas, RollsDrawOnceFromTheItemsSpread) {
  struct Case {
    std::uint32_t address;
    std::uint8_t item, byte;
    int power, spread;
  };
  const std::vector<Case> cases = {
      {0x3667AB, h::kPin, 0xFF, 1, 0},  // random(0..0) still draws
      {0x3667AB, h::kHeavy, 0xFF, 200, 100}, {0x3667AB, h::kBlade, 0x00, 40, 20},
      {0x366829, h::kPin, 0xFF, 1, 0},       {0x366829, h::kHeavy, 0xFF, 200, 255},
      {0x366829, h::kBlade, 0x80, 40, 10},
  };
  h::HitWorld world({0x3667AB, 0x366829});
  for (const Case& k : cases) {
    SCOPED_TRACE("routine " + std::to_string(k.address) + " item " + std::to_string(k.item));
    emu::Wsc& wsc = world.wsc();
    h::battle(wsc, 0, 4, k.item, 0xFF);
    h::next_random_byte(wsc, k.byte);
    wsc.cpu.bx = 0x4321;
    ASSERT_TRUE(world.call(k.address));
    const int draw = h::draw_of(k.spread, k.byte);
    // Power and draw are summed as words: 200 + 255 = 455 must not wrap at a byte.
    EXPECT_EQ(wsc.cpu.dx, k.power + draw);
    EXPECT_EQ(w::ram16(wsc, kDamage), k.power + draw);
    EXPECT_EQ(wsc.cpu.ax, draw);
    EXPECT_EQ(wsc.cpu.bx, 0x4321);
    EXPECT_EQ(h::draws(wsc, k.byte), 1);
  }
}

// The evasion is the target's agility, plus the item's spread if the target guards, kept to one
// byte: 250 + 10 = 260 becomes 4. The threshold is the evasion less the actor's agility, and a
// borrow makes it 0, as with 4 - 5.
TEST(DamageFormulas, AgilityThresholdWrapsTheGuardedEvasion) {
  struct Case {
    const char* what;
    std::uint8_t chosen, target_agility, actor_agility;
    std::uint8_t evasion, threshold;
  };
  const std::vector<Case> cases = {
      {"250 + 10 wraps to 4: actor 4 gets 0", h::kShield, 250, 4, 4, 0},
      {"actor 3 gets 1", h::kShield, 250, 3, 4, 1},
      {"actor 5 borrows to 0", h::kShield, 250, 5, 4, 0},
      {"no guard item", h::kMirror, 250, 4, 250, 246},
      {"no chosen item", 0xFF, 0, 0, 0, 0},
  };
  h::HitWorld world({0x3668FF});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    h::battle(wsc, 1, 4, h::kBlade, k.chosen);  // the blade's spread is 10
    h::put_stats(wsc, 1, {.agility = k.actor_agility});
    h::put_stats(wsc, 4, {.agility = k.target_agility});
    wsc.cpu.bx = 0x9900;
    ASSERT_TRUE(world.call(0x3668FF));
    EXPECT_EQ(wsc.cpu.ax & 0xFF, k.threshold);
    // The wrapped evasion is left in BL, with the high byte of BX untouched.
    EXPECT_EQ(wsc.cpu.bx, 0x9900 | k.evasion);
    EXPECT_EQ(wsc.cpu.cx & 0xFF, k.actor_agility);
    EXPECT_EQ(wsc.cpu.si, record(1));
  }
}

// The product is power 40 x (actor magic >> 2), and half its low byte is the spread. Magic 255
// gives 40 x 63 = 2520, whose low byte 216 makes the spread 108; with the top draw and both magics
// the sum is 2520 + 108 + 255 + 10 = 2893.
TEST(DamageFormulas, MagicConsumptionSpreadsTheProductsLowByte) {
  struct Case {
    std::uint8_t actor_magic, target_magic, byte;
    int product, spread;
  };
  const std::vector<Case> cases = {
      {255, 10, 0xFF, 40 * 63, (40 * 63 % 256) >> 1},
      {4, 0, 0x80, 40, 20},
      {3, 200, 0xFF, 0, 0},
  };
  // The test calls only the first address; the second is the draw-and-stat bonus tested above.
  h::HitWorld world({0x366973, 0x366700});
  for (const Case& k : cases) {
    SCOPED_TRACE("actor magic " + std::to_string(k.actor_magic));
    emu::Wsc& wsc = world.wsc();
    h::battle(wsc, 2, 5, h::kBlade, 0xFF);
    h::put_stats(wsc, 2, {.magic = k.actor_magic});
    h::put_stats(wsc, 5, {.magic = k.target_magic});
    h::next_random_byte(wsc, k.byte);
    wsc.cpu.bx = 0x7700;
    ASSERT_TRUE(world.call(0x366973));
    const int expected = k.product + h::draw_of(k.spread, k.byte) + k.actor_magic + k.target_magic;
    EXPECT_EQ(wsc.cpu.dx, expected);
    EXPECT_EQ(w::ram16(wsc, kDamage), expected);
    // AX ends equal to CL, the same way the bonus routine leaves it.
    EXPECT_EQ(wsc.cpu.ax, k.target_magic);
    EXPECT_EQ(wsc.cpu.bx, 0x7700 | k.actor_magic);
    EXPECT_EQ(wsc.cpu.cx & 0xFF, k.target_magic);
    EXPECT_EQ(wsc.cpu.si, record(2));
    EXPECT_EQ(h::draws(wsc, k.byte), 1);
  }
}

// The resistances come back in AL. SI is preserved here, whereas the stat readers above leave it
// at a record.
TEST(DamageFormulas, ElementResistancesKeepSi) {
  h::HitWorld world({0x364FBE});
  emu::Wsc& wsc = world.wsc();
  h::battle(wsc, 0, 6, h::kBlade, 0xFF);
  h::put_stats(wsc, 6, {.elements = 0xA5});
  wsc.cpu.si = 0x1111;
  ASSERT_TRUE(world.call(0x364FBE));
  EXPECT_EQ(wsc.cpu.ax & 0xFF, 0xA5);
  EXPECT_EQ(wsc.cpu.si, 0x1111);
}

// The roll is fixed at 40 + 0. Defence 40 leaves 0 and defence 60 leaves less, so both tell no
// damage and keep 300 HP; defence 20 lets 20 through.
TEST(DamageFormulas, BaseEffectDamageLowersHpOrSaysNoDamage) {
  h::HitWorld world({0x3667CA, 0x3667AB, 0x36671E, 0x36A399});
  for (const std::uint8_t defense : {40, 60, 20}) {
    SCOPED_TRACE("defence " + std::to_string(defense));
    emu::Wsc& wsc = world.wsc();
    h::battle(wsc, 0, 5, h::kBlade, 0xFF);  // 40 + random(0..20)
    h::next_random_byte(wsc, 0x00);
    // The caller must supply the defence in CX; it is not stored in the target's record in this
    // test.
    wsc.cpu.cx = defense;
    ASSERT_TRUE(world.call(0x3667CA));
    const std::uint16_t hp = w::ram16(wsc, record(5) + 3);
    const auto told = w::messages(wsc);
    if (defense >= 40) {
      EXPECT_EQ(hp, 300);
      ASSERT_EQ(told.size(), 1u);
      // The message key is the last word of the recorded message.
      EXPECT_EQ(told[0].back(), w::key_word(game::text_keys::show_no_damage_message_1));
    } else {
      EXPECT_EQ(hp, 300 - 20);
      EXPECT_EQ(told.size(), 1u);  // the damage popup
      EXPECT_EQ(w::ram16(wsc, kDamage), 20);
    }
  }
}

}  // namespace
}  // namespace tamrok::test
