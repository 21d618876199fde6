// Revival and the status cures used from the field menu: one table of status bytes in and out for
// the gold needle family and the four single cures, the revive item's heart with the host's
// waiver, its one-byte write of `hp`, and the teleport spell that does nothing.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/routines/field/field_item_effects/field_items_world.h"

namespace tamrok::test {
namespace {

using field_items::Image;
using field_items::member;
using field_items::World;

// The address of the item's record, which the cures must return in BX.
constexpr std::uint16_t kRecord = 0x5000;

TEST(FieldStatusCures, EachCureClearsItsBitsAndRefusesOnlyTheDead) {
  struct Case {
    const char* what;
    std::uint16_t entry;
    std::uint8_t power;  // the gold needle family's mask of bits kept
    std::uint8_t status, status_after;
    bool refused;
  };
  // The family ANDs the status with the record's power: 0x0E & 0xFB = 0x0A for the cross, 0xFE &
  // 0x0F = 0x0E for the treatment spell. The single cures have power 0 in their record and clear a
  // fixed bit instead: 0x10, 0x80, 0x20 and 0x40 in table order. Other bits survive, stone
  // included. Bit 0x01 refuses and leaves the byte whole, even when the bit to cure is set as in
  // 0x41.
  const Case cases[] = {
      {"gold needle on stone", 0xBCFC, 0xFD, 0x02, 0x00, false},
      {"gold needle on the dead", 0xBCFC, 0xFD, 0x03, 0x03, true},
      {"cross", 0xBD23, 0xFB, 0x0E, 0x0A, false},
      {"eye drops", 0xBD29, 0xF7, 0x08, 0x00, false},
      {"treatment spell", 0xC013, 0x0F, 0xFE, 0x0E, false},
      {"antidote on nothing, still used", 0xBF69, 0, 0x00, 0x00, false},
      {"antidote on a stoned poisoned member", 0xBF69, 0, 0x12, 0x02, false},
      {"wake bell on a stoned sleeper", 0xBF85, 0, 0x82, 0x02, false},
      {"frying pan", 0xBFA1, 0, 0x3C, 0x1C, false},
      {"paralysis cure", 0xBFBD, 0, 0xC0, 0x80, false},
      {"paralysis cure on the dead", 0xBFBD, 0, 0x41, 0x41, true},
  };
  for (const Case& c : cases) {
    World w(Image().item({0x30, kRecord, 1, c.power, 0}));
    w.rig.set_ram8(member(1), c.status);
    w.aim(1, 1, kRecord);
    // CX and DX carry markers, since a cure must hand both back on a use and on a refusal.
    w.m.regs->cx = 0x1111;
    w.m.regs->dx = 0x2222;
    ASSERT_TRUE(w.use(c.entry)) << c.what;
    EXPECT_EQ(w.rig.ram8(member(1)), c.status_after) << c.what << ": status";
    EXPECT_EQ(w.carry(), c.refused) << c.what << ": CF";
    // A cure that finds nothing to clear still counts as used and returns the sound; only the dead
    // bit leads to 0.
    EXPECT_EQ(w.m.regs->ax, c.refused ? 0 : 0x11) << c.what << ": AX";
    EXPECT_EQ(w.boxes(), c.refused ? 1 : 0) << c.what << ": boxes";
    EXPECT_EQ(w.m.regs->bx, kRecord) << c.what << ": BX";
    EXPECT_EQ(w.m.regs->cx, 0x1111) << c.what << ": CX";
    EXPECT_EQ(w.m.regs->dx, 0x2222) << c.what << ": DX";
  }
}

TEST(FieldStatusCures, RevivalCostsAHeartUnlessWaivedAndWritesOnlyHpsLowByte) {
  struct Case {
    const char* what;
    std::uint16_t entry;
    std::uint8_t status, flags;
    std::uint16_t hp;
    bool waive;
    std::uint8_t status_after, flags_after;
    std::uint16_t hp_after;
    bool refused;
  };
  // Power 0xFE takes away the dead bit alone, so 0x11 becomes 0x10. One heart goes from the low
  // four bits of the flags, 0x43 to 0x42. Hp gets 1 in its low byte only, so 0x0100 becomes 0x0101
  // and not 0x0001. Flags 0x40 hold no heart and refuse, and so does a living member.
  const Case cases[] = {
      {"revive item", 0xBD2F, 0x11, 0x43, 0x0000, false, 0x10, 0x42, 0x0001, false},
      {"revive item, heart waived", 0xBD2F, 0x11, 0x43, 0x0000, true, 0x10, 0x43, 0x0001, false},
      {"raise spell on hp 0x0100", 0xC019, 0x01, 0x81, 0x0100, false, 0x00, 0x80, 0x0101, false},
      {"revive item without hearts", 0xBD2F, 0x01, 0x40, 0x0000, false, 0x01, 0x40, 0x0000, true},
      {"revive item on the living", 0xBD2F, 0x10, 0x09, 0x0020, false, 0x10, 0x09, 0x0020, true},
  };
  for (const Case& c : cases) {
    World w(Image().item({0x31, kRecord, 1, 0xFE, 0}));
    int asked = 0;
    // The host is asked whether the revival costs a heart; the routine proposes true, and
    // answering false waives the cost while the member is still revived.
    const game::hooks::Subscription waiver = w.rig.session().registry.subscribe(
        game::hooks::VB::revive_member,
        [&](game::Machine&, bool value, const game::hooks::Args& args) {
          ++asked;
          EXPECT_TRUE(value);
          EXPECT_EQ(args.a, 0);
          return !c.waive;
        });
    w.rig.set_ram8(member(1), c.status);
    w.rig.set_ram8(member(1) + 10, c.flags);
    w.rig.set_ram16(member(1) + 6, c.hp);
    w.aim(1, 1, kRecord);
    ASSERT_TRUE(w.use(c.entry)) << c.what;
    EXPECT_EQ(w.rig.ram8(member(1)), c.status_after) << c.what << ": status";
    EXPECT_EQ(w.rig.ram8(member(1) + 10), c.flags_after) << c.what << ": equipment_flags";
    EXPECT_EQ(w.rig.ram16(member(1) + 6), c.hp_after) << c.what << ": hp";
    // Both kinds of refusal are settled before the host is asked, so a waiver callback never hears
    // of a revival that will not happen.
    EXPECT_EQ(asked, c.refused ? 0 : 1) << c.what << ": VB 1 asked";
    EXPECT_EQ(w.carry(), c.refused) << c.what << ": CF";
    EXPECT_EQ(w.m.regs->ax, c.refused ? 0 : 0x5D) << c.what << ": AX, the revival sound";
    EXPECT_EQ(w.boxes(), c.refused ? 1 : 0) << c.what << ": boxes";
  }
}

TEST(FieldStatusCures, TheTeleportSpellOnlyClearsCarry) {
  World w;
  // The target is dead, which the cures above would refuse, yet the spell neither opens a box nor
  // changes the status.
  w.rig.set_ram8(member(1), 0x01);
  w.aim(1, 1, kRecord);
  // AX and CF are preset so that a cleared carry and an untouched AX can both be seen.
  w.m.regs->ax = 0x6543;
  w.m.regs->flags |= emu::V30MZ::kCF;
  ASSERT_TRUE(w.use(0xC01F));
  EXPECT_FALSE(w.carry());
  EXPECT_EQ(w.m.regs->ax, 0x6543);
  EXPECT_EQ(w.rig.ram8(member(1)), 0x01);
  EXPECT_EQ(w.boxes(), 0);
}

}  // namespace
}  // namespace tamrok::test
