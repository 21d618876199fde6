// The field-effect dispatchers: each stub runs its own effect of bank 0x35 with the menu's
// registers and hands back the effect's registers and CF; the caller's CS comes back only when
// the effect left CS at bank 0x35's segment. The differential cases run each stub against the
// effects' stand-ins (field_items_standins.asm): the stub's native calls the effect's translated
// body, the ROM side the stand-in's stub and effect.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "field_items_cases.h"
#include "game/routines/field/field_item_effects/field_items_cases.h"

namespace tamrok::test {
namespace {

using Kind = HookRecorder::Kind;

constexpr std::uint16_t kTarget = 0xD01F;  // member 1
constexpr std::uint16_t kUser = 0xD05D;    // member 3
constexpr std::uint16_t kInventory = 0xD07C;
constexpr std::uint16_t kTravelSlot = kInventory + 6;

struct Dispatcher {
  const char* item;
  std::uint32_t address;
  std::uint16_t record;       // BX: the item's record at 0x9000
  std::uint8_t status = 0;    // the target's
  std::uint8_t flags = 0x83;  // the target's equipment_flags
  std::vector<ExpectedHook> hooks = {};
};

ExpectedHook gain(int code) {
  return {Kind::value, 3, {code, 1, 0}};
}
const ExpectedHook kRevivalAsked{Kind::veto, 1, {0, 0, 0}};

// The travel item's use: the question, then the warp's scenes in order.
std::vector<ExpectedHook> travel_hooks() {
  return {{Kind::veto, 0, {1, -1, 0x30}}, {Kind::event, 25, {3, 0, 0}},
          {Kind::event, 32, {3, 0, 0}},   {Kind::event, 41, {1, 0, 0}},
          {Kind::event, 41, {0, 0, 0}},   {Kind::event, 32, {4, 0, 0}},
          {Kind::event, 25, {0, 0, 0}}};
}

// The field with a party, the tower keys, a progression item and a travel item owned, the
// player on the key map before the key spot; the target (member 1) wears a charged item.
DiffCase dispatcher_case(const Dispatcher& d) {
  return field_items::item_case(
      d.address,
      [d](emu::Wsc& wsc) {
        const std::uint8_t inventory[] = {0x11, 1, 0x12, 1, 0x13, 1, 0x30, 1, 0x15, 0xFE};
        for (std::uint16_t i = 0; i < sizeof inventory; ++i) wsc.ram[kInventory + i] = inventory[i];
        for (std::uint16_t i = 0; i < 8; ++i) wsc.ram[0xD0A6 + i] = 0;
        wsc.ram[0xD0A6] = 0x02;  // two keys in place: the third queues the event
        wsc.ram[0xD0AE] = 0x10;
        wsc.ram[0xD0DC] = 0x4F;  // the key map, at (0x13, 0x18)
        wsc.ram[0xD0DD] = 0x13;
        wsc.ram[0xD0DE] = 0x18;
        wsc.ram[0xD84A] = 3;
        wsc.ram[0xD84B] = 5;
        wsc.ram[kTarget] = d.status;
        wsc.ram[kTarget + 10] = d.flags;
        const std::uint8_t worn[] = {0x80, 1, 0xFB, 2, 0xFF, 0xFF};
        for (std::uint16_t i = 0; i < sizeof worn; ++i) wsc.ram[kTarget + 15 + i] = worn[i];
        wsc.cpu.di = kTarget;
        wsc.cpu.bp = kUser;
        wsc.cpu.si = d.address == 0x348684 ? kTravelSlot : kInventory;
        wsc.cpu.es = 0x9000;
        wsc.cpu.bx = d.record;
        wsc.cpu.ax = 0x1234;
        wsc.cpu.cx = 0x5678;
        wsc.cpu.dx = 0x9ABC;
      },
      d.hooks);
}

TEST(FieldEffectDispatchersAgainstRom, EachStubRunsItsEffect) {
  // Every stub once, on a target it helps or one it refuses (the box through the stub's fiber).
  const Dispatcher dispatchers[] = {
      {"potion", 0x348642, 0x5000},
      {"hi-potion on a dead target", 0x348648, 0x5000, 0x01},
      {"cure book", 0x34864E, 0x5008},
      {"healing staff", 0x348654, 0x5000, 0x80},
      {"gold needle", 0x34865A, 0x5010, 0x0E},
      {"cross on a dead target", 0x348660, 0x5010, 0x01},
      {"eye drops", 0x348666, 0x5010, 0x08},
      {"revive item", 0x34866C, 0x5010, 0x11, 0x43, {kRevivalAsked}},
      {"elixir", 0x348672, 0x5010, 0x46},
      {"heart", 0x348678, 0x5000, 0x01, 0x89},
      {"sage's stone", 0x34867E, 0x5000},
      {"door", 0x348684, 0x5000, 0, 0x83, travel_hooks()},
      {"strength source", 0x34868A, 0x5018, 0, 0x80, {gain(0x0B)}},
      {"agility source on stone", 0x348690, 0x5018, 0x02, 0x80},
      {"HP 200", 0x348696, 0x5020, 0, 0x80, {gain(8)}},
      {"HP 400", 0x34869C, 0x5018, 0, 0x80, {gain(8)}},
      {"HP 600 on a dead target", 0x3486A2, 0x5020, 0x01, 0x80},
      {"first tower key", 0x3486A8, 0x5000},
      {"second tower key", 0x3486AE, 0x5000},
      {"third tower key, the last", 0x3486B4, 0x5000},
      {"antidote", 0x3486BA, 0x5000, 0x12},
      {"wake bell", 0x3486C0, 0x5000, 0x82},
      {"frying pan, nothing to cure", 0x3486C6, 0x5000, 0x21},
      {"paralysis cure", 0x3486CC, 0x5000, 0x40},
      {"nectar", 0x3486D2, 0x5000},
      {"cure spell", 0x3486D8, 0x5008},
      {"healing spell", 0x3486DE, 0x5000},
      {"revival spell", 0x3486E4, 0x5000, 0x10},
      {"treatment spell", 0x3486EA, 0x5010, 0xF0},
      {"raise spell", 0x3486F0, 0x5010, 0x01, 0x81, {kRevivalAsked}},
      {"teleport spell", 0x3486F6, 0x5000},
  };
  for (const Dispatcher& d : dispatchers) {
    SCOPED_TRACE(std::string("the ") + d.item + " stub (stand-in effects)");
    TAMROK_EXPECT_SAME_AS_ROM(dispatcher_case(d));
  }
}

// Fake effects: each checks that it was entered in bank 0x35 and leaves CS somewhere.
std::uint16_t g_entered_cs = 0;
void effect_returning(game::Machine& m) {
  g_entered_cs = m.regs->cs;
  m.regs->ax = 0x1234;
  m.regs->flags |= emu::V30MZ::kCF;
}
void effect_back_in_bank34(game::Machine& m) {
  effect_returning(m);
  m.regs->cs = 0x4000;
}
void effect_left_elsewhere(game::Machine& m) {
  effect_returning(m);
  m.regs->cs = 0xF000;
}

TEST(FieldEffectDispatchers, CallerCsComesBackOnlyFromBank35) {
  struct Case {
    const char* what;
    void (*effect)(game::Machine&);
    std::uint16_t caller_cs;
    std::uint16_t cs_after;
  };
  const Case cases[] = {
      {"an effect that returns", effect_returning, 0x4000, 0x4000},
      {"an effect that returns, called from another segment", effect_returning, 0x2000, 0x2000},
      {"an effect that switched back to bank 0x34", effect_back_in_bank34, 0x2000, 0x4000},
      {"an effect that left the game another way", effect_left_elsewhere, 0x4000, 0xF000},
  };
  for (const Case& k : cases) {
    field_items::Rig r;
    r.m.regs->cs = k.caller_cs;
    g_entered_cs = 0;
    game::run_field_effect_core(r.m, 0x35BC73, k.effect);
    EXPECT_EQ(g_entered_cs, 0x5000) << k.what << ": the effect runs with CS of bank 0x35";
    EXPECT_EQ(r.m.regs->cs, k.cs_after) << k.what;
    EXPECT_EQ(r.m.regs->ax, 0x1234) << k.what << ": the effect's registers come back";
    EXPECT_NE(r.m.regs->flags & emu::V30MZ::kCF, 0) << k.what << ": the effect's CF comes back";
    EXPECT_EQ(r.m.regs->sp, 0x3800) << k.what << ": the body leaves the stack alone";
  }
}

TEST(FieldEffectDispatchers, ReturnOnlyFromBank34) {
  // The sage's stone's stub (called directly, without a fiber), reached through segment 0x4000
  // and through ROM bank 0's segment 0x2000 mapped to bank 0x34: its effect clears CF either way,
  // but the near return is taken only in bank 0x34's segment; elsewhere the native leaves IP on
  // the stub and the return address on the stack.
  for (const std::uint16_t cs : {0x4000, 0x2000}) {
    GameRig rig(field_items::standin_rom());
    rig.install({menu::row_at(0x34867E)});
    rig.wsc().out8(0x60, 0x80);
    rig.wsc().out8(0xC2, 0x34);
    rig.start_at(cs, 0x867E);
    rig.cpu().sp = 0x1FFE;
    rig.set_ram16(0x1FFE, 0x1234);
    rig.cpu().flags |= emu::V30MZ::kCF;
    const std::string what = "entered at " + std::to_string(cs >> 12) + "000:867E";
    ASSERT_TRUE(rig.run_ticks_until([&] { return (rig.cpu().flags & emu::V30MZ::kCF) == 0; }, 100,
                                    what + ", CF cleared"));
    EXPECT_EQ(rig.cpu().cs, cs) << what;
    if (cs == 0x4000) {
      EXPECT_EQ(rig.cpu().ip, 0x1234) << what << ": the near return";
      EXPECT_EQ(rig.cpu().sp, 0x2000) << what;
    } else {
      EXPECT_EQ(rig.cpu().ip, 0x867E) << what << ": no return";
      EXPECT_EQ(rig.cpu().sp, 0x1FFE) << what << ": the return address stays";
    }
  }
}

}  // namespace
}  // namespace tamrok::test
