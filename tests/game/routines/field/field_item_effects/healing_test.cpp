// The healing effects used from the field menu: each family's numbers as a table of cases on a
// scripted random table (potion clamp, the cure book's spread and its sum modulo 256, the
// elixir's mask and recharge, the revival spell, the heart's cap), refusals through the box, the
// random draws each family takes and the registers the contract keeps.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/field/field_item_effects/field_items_world.h"
#include "game/routines/field/field_item_effects/routines.h"
#include "game/routines/menus/menu_cases/menu_cases.h"

namespace tamrok::test {
namespace {

using field_items::Image;
using field_items::member;
using field_items::World;

// These constants, down to kSagesStone, are the entry points handed to `use`; several items share
// one family's rules, so one table can run through more than one entry.
constexpr std::uint16_t kPotion = 0xBC73;
constexpr std::uint16_t kHiPotion = 0xBCA3;
constexpr std::uint16_t kNectar = 0xBFD9;
constexpr std::uint16_t kCureBook = 0xBCA9;
constexpr std::uint16_t kHealingStaff = 0xBCF6;
constexpr std::uint16_t kCureSpell = 0xBFDF;
constexpr std::uint16_t kHealingSpell = 0xBFE5;
constexpr std::uint16_t kElixir = 0xBD6A;
constexpr std::uint16_t kRevivalSpell = 0xBFEB;
constexpr std::uint16_t kHeart = 0xBDC7;
constexpr std::uint16_t kSagesStone = 0xBDED;
// The address `item` gives the record under test and `aim` passes on; the potions must hand it
// back in BX.
constexpr std::uint16_t kRecord = 0x5000;

// What every effect leaves: AX = the sound (0x11) and CF = 0 after a use, AX = 0, CF = 1 and
// one box after a refusal; SI, DI, BP and ES as given.
void expect_contract(World& w, bool refused, const std::string& what) {
  EXPECT_EQ(w.carry(), refused) << what << ": CF";
  EXPECT_EQ(w.m.regs->ax, refused ? 0 : 0x11) << what << ": AX";
  EXPECT_EQ(w.boxes(), refused ? 1 : 0) << what << ": unusable-item boxes";
  EXPECT_EQ(w.m.regs->si, 0xD07C) << what << ": SI";
  // DI is compared with member 1, so this helper fits only tests that aim at that member.
  EXPECT_EQ(w.m.regs->di, member(1)) << what << ": DI";
  EXPECT_EQ(w.m.regs->es, 0x9000) << what << ": ES";
}

TEST(FieldHealing, PotionsHealPowerPlusSpreadUpToTheMaximum) {
  // `power` and `spread` go into the item's record, while `drawn` is what the scripted random
  // table answers when asked for that spread.
  struct Case {
    std::uint16_t entry;
    std::uint8_t status;
    std::uint16_t hp, hp_max;
    std::uint8_t power, spread, drawn;
    std::uint16_t hp_after;
    bool refused;
  };
  // The new hp is the least of hp + power + drawn and hp_max: 95 + 30 + 5 = 130 stops at 100, and
  // 50 + 30 + 7 = 87 stands. The limit applies to the result, so hp 250 over a maximum of 200 ends
  // at 200 even though the item heals. Status bits 0x02 and 0x01 refuse; 0x04 and 0x80 do not.
  const Case cases[] = {
      {kPotion, 0x00, 95, 100, 30, 10, 5, 100, false},  // clamped at hp_max
      {kPotion, 0x04, 50, 200, 30, 10, 7, 87, false},   // cursed members heal
      {kHiPotion, 0x80, 10, 500, 100, 20, 20, 130, false},
      {kNectar, 0x00, 0, 999, 200, 0, 0, 200, false},  // no spread: still one draw
      {kPotion, 0x00, 250, 200, 1, 0, 0, 200, false},  // hp above hp_max comes down
      {kPotion, 0x02, 50, 200, 30, 10, 5, 50, true},   // stone
      {kHiPotion, 0x01, 0, 200, 30, 10, 5, 0, true},   // dead
  };
  for (const Case& c : cases) {
    const std::string what = "potion at " + field_items::hex(c.entry) + " on hp " +
                             std::to_string(c.hp) + "/" + std::to_string(c.hp_max) + " status " +
                             field_items::hex(c.status);
    World w(Image().draw(c.spread, c.drawn).item({0x20, kRecord, 1, c.power, c.spread}));
    // A member's record holds the status byte first, hp as a word at +6 and hp_max as a word at
    // +8.
    w.rig.set_ram8(member(1), c.status);
    w.rig.set_ram16(member(1) + 6, c.hp);
    w.rig.set_ram16(member(1) + 8, c.hp_max);
    // The arguments are the target, the user and the item's record; here the member uses the item
    // on himself.
    w.aim(1, 1, kRecord);
    ASSERT_TRUE(w.use(c.entry)) << what;
    EXPECT_EQ(w.rig.ram16(member(1) + 6), c.hp_after) << what << ": hp";
    // A refusal has to come before the draw, or an item that did nothing would still move the
    // random sequence on.
    EXPECT_EQ(w.random_draws(), c.refused ? 0 : 1) << what << ": random draws";
    EXPECT_EQ(w.m.regs->bx, kRecord) << what << ": BX kept";
    expect_contract(w, c.refused, what);
  }
}

TEST(FieldHealing, TheCureBookSumsMagicAndPowerModulo256) {
  // `spread` here is not a field of the record, as it is for the potions: the routine works it out
  // from power and the user's magic.
  struct Case {
    std::uint16_t entry;
    std::uint8_t power, user_magic, target_magic;
    std::uint8_t spread, drawn;  // the spread the book must ask for, and the draw it gets
    std::uint16_t hp_after;      // from hp 100 of 999
    std::uint8_t status = 0;
  };
  // The spread is (power / 4 × user magic) & 0xFF, so power 20 with magic 90 gives 5 × 90 = 450,
  // kept as 194. The amount healed is user magic + target magic + power + drawn, again modulo 256:
  // 90 + 90 + 20 + 100 = 300 heals only 44. Both wraps belong to the expected result, so wider
  // arithmetic would break these rows.
  const Case cases[] = {
      {kCureBook, 8, 40, 20, 80, 0, 100 + 68},          // 2 × 40: the least, 68
      {kHealingStaff, 8, 40, 20, 80, 80, 100 + 148},    // and the most, 148
      {kCureSpell, 40, 30, 0, 44, 44, 100 + 114},       // (10 × 30) & 0xFF = 44
      {kHealingSpell, 20, 90, 90, 194, 100, 100 + 44},  // 300 wraps to 44
      {kCureBook, 3, 50, 50, 0, 0, 100 + 103},          // power below 4: no spread
      {kCureBook, 8, 40, 20, 80, 5, 100, 0x02},         // stone: refused
  };
  for (const Case& c : cases) {
    const std::string what = "cure book power " + std::to_string(c.power) + ", magic " +
                             std::to_string(c.user_magic) + " and " +
                             std::to_string(c.target_magic);
    // The record's own spread is 0 while the table is scripted for `c.spread`, so the right draw
    // comes only if the routine computes that spread itself.
    World w(Image().draw(c.spread, c.drawn).item({0x21, kRecord, 1, c.power, 0}));
    w.rig.set_ram8(member(1), c.status);
    // A maximum of 999 keeps the clamp out of the way, so hp shows the bare sum.
    w.rig.set_ram16(member(1) + 8, 999);
    // Magic is the byte at +14. User and target are different members with mostly different
    // values, so taking the wrong one for the product changes the spread: 2 × 40 = 80, but 2 × 20
    // = 40.
    w.rig.set_ram8(member(3) + 14, c.user_magic);
    w.rig.set_ram8(member(1) + 14, c.target_magic);
    w.aim(1, 3, kRecord);
    // A marker for DX: a refusal must leave it alone, while a use ends with the user's magic in
    // the whole word, the high byte cleared.
    w.m.regs->dx = 0x1234;
    const bool refused = c.status != 0;
    ASSERT_TRUE(w.use(c.entry)) << what;
    EXPECT_EQ(w.rig.ram16(member(1) + 6), c.hp_after) << what << ": hp";
    EXPECT_EQ(w.random_draws(), refused ? 0 : 2) << what << ": the spread and the empty bonus";
    EXPECT_EQ(w.m.regs->dx, refused ? 0x1234 : c.user_magic) << what << ": DX";
    // The user is member 3 and the target member 1, so BP and DI cannot be mistaken for each other
    // here.
    EXPECT_EQ(w.m.regs->bp, member(3)) << what << ": BP";
    expect_contract(w, refused, what);
  }
}

TEST(FieldHealing, TheElixirMasksStatusHealsFullyAndRechargesWornItems) {
  // The third number of each record is its full count of uses. Records 0x80 and 0xFB are the ends
  // of the range that is recharged; 0x7F and 0xFC lie just outside, and their count of 9 would
  // show up in the worn slots if either end were off by one.
  Image image;
  image.item({0x22, kRecord, 1, 0xF1, 0})
      .item({0x80, 0x5100, 5, 0, 0})
      .item({0xFB, 0x5108, 7, 0, 0})
      .item({0x7F, 0x5110, 9, 0, 0})
      .item({0xFC, 0x5118, 9, 0, 0});
  struct Case {
    std::uint8_t status;
    std::uint16_t hp, hp_max;
    std::uint8_t status_after;
    std::uint16_t hp_after;
    bool refused;
  };
  // The record's power, 0xF1, is the mask of status bits kept: 0x46 & 0xF1 = 0x40. The limit of
  // 999 is on the amount healed and not on the resulting hp, so 100 of 1500 becomes 100 + 999 =
  // 1099. Only the dead bit refuses.
  const Case cases[] = {
      {0x46, 10, 150, 0x40, 150, false},
      {0x02, 10, 150, 0x00, 150, false},     // stone is no obstacle
      {0x00, 100, 1500, 0x00, 1099, false},  // 999 at most
      {0x01, 0, 150, 0x01, 0, true},
  };
  for (const Case& c : cases) {
    const std::string what = "elixir on status " + field_items::hex(c.status);
    World w(image);
    w.rig.set_ram8(member(1), c.status);
    w.rig.set_ram16(member(1) + 6, c.hp);
    w.rig.set_ram16(member(1) + 8, c.hp_max);
    // Five worn slots from +15, each an item number followed by its uses left, with 0xFF for an
    // empty slot. Items that must be skipped stand between the two that are recharged, so the walk
    // has to go on past them.
    const std::uint8_t worn[] = {0x80, 1, 0x7F, 2, 0xFC, 3, 0xFB, 0, 0xFF, 0xFF};
    for (std::uint16_t k = 0; k < sizeof worn; ++k) {
      w.rig.set_ram8(static_cast<std::uint16_t>(member(1) + 15 + k), worn[k]);
    }
    w.aim(1, 1, kRecord);
    // CX starts away from 0 so that the 0 expected after a use has to come from the routine.
    w.m.regs->cx = 0x4444;
    ASSERT_TRUE(w.use(kElixir)) << what;
    EXPECT_EQ(w.rig.ram8(member(1)), c.status_after) << what << ": status";
    EXPECT_EQ(w.rig.ram16(member(1) + 6), c.hp_after) << what << ": hp";
    // A recharge sets the count to the record's number, from 1 to 5 and from 0 to 7, and adds
    // nothing to what was left. A refusal leaves the worn items as they were.
    const std::uint8_t uses_after[] = {c.refused ? std::uint8_t{1} : std::uint8_t{5}, 2, 3,
                                       c.refused ? std::uint8_t{0} : std::uint8_t{7}, 0xFF};
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(w.rig.ram8(static_cast<std::uint16_t>(member(1) + 16 + 2 * k)), uses_after[k])
          << what << ": uses of worn slot " << k;
    }
    if (!c.refused) {
      EXPECT_EQ(w.m.regs->bx, 0) << what << ": BX";
      EXPECT_EQ(w.m.regs->cx, 0) << what << ": CX";
    }
    expect_contract(w, c.refused, what);
  }
}

// Unlike the potions this spell accepts stone (0x02); only 0x01 refuses. Hp goes from 3 to 200 and
// the status byte stays as it was, so healing does not cure.
TEST(FieldHealing, TheRevivalSpellHealsTheLivingAndLeavesTheirStatus) {
  for (const std::uint8_t status : {0x10, 0x02, 0x01}) {
    const std::string what = "revival spell on status " + field_items::hex(status);
    World w;
    w.rig.set_ram8(member(1), status);
    w.rig.set_ram16(member(1) + 6, 3);
    w.aim(1, 1, kRecord);
    ASSERT_TRUE(w.use(kRevivalSpell)) << what;
    const bool refused = status == 0x01;
    EXPECT_EQ(w.rig.ram16(member(1) + 6), refused ? 3 : 200) << what << ": hp";
    EXPECT_EQ(w.rig.ram8(member(1)), status) << what << ": status";
    expect_contract(w, refused, what);
  }
}

TEST(FieldHealing, TheHeartAddsOneUpToNineAndTheSagesStoneDoesNothing) {
  struct Case {
    std::uint8_t flags, flags_after, status;
  };
  // The hearts are the low four bits of equipment_flags and the upper bits are kept: 0x83 becomes
  // 0x84. A count above nine comes down, 0x0F to 0x09. The last row gives a heart to a dead
  // member, and a heart at the cap still counts as used.
  for (const Case& c :
       {Case{0x83, 0x84, 0}, Case{0x09, 0x09, 0}, Case{0x0F, 0x09, 0}, Case{0x00, 0x01, 0x01}}) {
    const std::string what = "heart on equipment_flags " + field_items::hex(c.flags);
    World w;
    w.rig.set_ram8(member(1), c.status);
    w.rig.set_ram8(member(1) + 10, c.flags);
    w.aim(1, 1, kRecord);
    ASSERT_TRUE(w.use(kHeart)) << what;
    EXPECT_EQ(w.rig.ram8(member(1) + 10), c.flags_after) << what;
    EXPECT_EQ(w.random_draws(), 0) << what;
    expect_contract(w, false, what);
  }
  World w;
  w.aim(1, 1, kRecord);
  // AX and CF are set beforehand, so the checks tell that the stone clears CF itself and never
  // touches AX.
  w.m.regs->ax = 0x7777;
  w.m.regs->flags |= emu::V30MZ::kCF;
  ASSERT_TRUE(w.use(kSagesStone));
  EXPECT_FALSE(w.carry()) << "the sage's stone counts as used";
  EXPECT_EQ(w.m.regs->ax, 0x7777) << "no sound";
  EXPECT_EQ(w.boxes(), 0);
  EXPECT_EQ(w.rig.ram16(member(1) + 6), 100);
}

// The bonus routine is called directly: the spread goes in through BL and the draw comes back in
// BX.
TEST(FieldHealing, TheBonusTakesOneDrawEvenWithoutASpread) {
  struct Case {
    std::uint8_t spread, drawn;
  };
  for (const auto [spread, drawn] : {Case{0, 0}, Case{9, 9}, Case{255, 254}}) {
    World w(Image().draw(spread, drawn));
    w.m.regs->ax = 0x5A5A;
    // BH holds 0x33 on the way in, yet BX must equal the draw as a whole word, so the high byte
    // has to be cleared for callers that add BX.
    w.m.regs->bx = 0x3300 | spread;
    game::random_field_healing_bonus_core(w.m);
    EXPECT_EQ(w.m.regs->bx, drawn) << "spread " << +spread;
    EXPECT_EQ(w.m.regs->ax, 0x5A5A) << "spread " << +spread << ": AX kept";
    EXPECT_EQ(w.random_draws(), 1) << "spread " << +spread;
  }
}

// With the box's line known a refusal runs the box's own body, not the cartridge's (whose
// stand-in counts): Event 20 opens around its wait for a new key, which a press ends, and the
// contract of the refusal is kept.
TEST(FieldHealing, ARefusalRunsTheTranslatedBoxWhenItsLineIsKnown) {
  struct Case {
    std::uint16_t entry;
    std::uint8_t status;
  };
  const Case cases[] = {{kPotion, 0x02}, {kHiPotion, 0x01}, {kCureBook, 0x02}};
  for (const Case& c : cases) {
    const std::string what =
        "entry " + field_items::hex(c.entry) + " on status " + field_items::hex(c.status);
    World w(Image().item({0x20, kRecord, 1, 30, 10}));
    menu::load_key_text(w.rig.wsc(), game::text_keys::wait_unusable_item_message_1, 0x40,
                        {0x2A, 0x2B, 0xFF});
    HookRecorder hooks(w.rig.session(), false);
    w.rig.set_ram8(member(1), c.status);
    w.aim(1, 1, kRecord);
    const std::uint64_t now = w.rig.wsc().frame_counter;
    // The key goes down three frames after the start and up on the next, so the box has to stay
    // open across several frames before it may close.
    w.rig.script_keys({{now + 3, emu::Wsc::kKeyA}, {now + 4, 0}});
    ASSERT_TRUE(w.use(c.entry, 20)) << what;
    EXPECT_EQ(w.boxes(), 0) << what << ": the cartridge's box ran";
    const auto events = hooks.events(game::hooks::Event::item_message);
    // The size is asserted before the two events are indexed: one for the box opening, one for its
    // closing.
    ASSERT_EQ(events.size(), 2u) << what << ": Event 20 around the wait\n" << hooks.describe();
    EXPECT_EQ(events[0].args.a, 1) << what << ": opened";
    EXPECT_EQ(events[1].args.a, 0) << what << ": closed";
    EXPECT_GE(events[1].frame, now + 3) << what << ": closed on the key";
    EXPECT_TRUE(w.carry()) << what << ": CF";
    EXPECT_EQ(w.m.regs->ax, 0) << what << ": AX";
    EXPECT_EQ(w.m.regs->si, 0xD07C) << what << ": SI";
    EXPECT_EQ(w.m.regs->di, member(1)) << what << ": DI";
    EXPECT_EQ(w.m.regs->es, 0x9000) << what << ": ES";
  }
}

}  // namespace
}  // namespace tamrok::test
