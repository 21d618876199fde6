// The field-effect dispatchers: each stub runs its own effect of bank 0x35 with the menu's
// registers and hands back the effect's registers and CF; the caller's CS comes back only when
// the effect left CS at bank 0x35's segment. The stand-in effect n marks n at RAM 0xC900 and
// refuses a target with status bit 0 or 1; the tower keys keep every register and clear CF; the
// sage's stone and the teleport spell only clear CF.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "field_items_cases.h"

namespace tamrok::test {
namespace {

constexpr std::uint16_t kTarget = 0xD01F;  // member 1's record
constexpr std::uint16_t kEffectMark = 0xC900;

struct Dispatcher {
  const char* item;
  std::uint32_t address;
};

constexpr Dispatcher kDispatchers[] = {
    {"potion", 0x348642},           {"hi-potion", 0x348648},
    {"cure book", 0x34864E},        {"healing staff", 0x348654},
    {"gold needle", 0x34865A},      {"cross", 0x348660},
    {"eye drops", 0x348666},        {"revive item", 0x34866C},
    {"elixir", 0x348672},           {"heart", 0x348678},
    {"sage's stone", 0x34867E},     {"door", 0x348684},
    {"strength source", 0x34868A},  {"agility source", 0x348690},
    {"HP 200", 0x348696},           {"HP 400", 0x34869C},
    {"HP 600", 0x3486A2},           {"first tower key", 0x3486A8},
    {"second tower key", 0x3486AE}, {"third tower key", 0x3486B4},
    {"antidote", 0x3486BA},         {"wake bell", 0x3486C0},
    {"frying pan", 0x3486C6},       {"paralysis cure", 0x3486CC},
    {"nectar", 0x3486D2},           {"cure spell", 0x3486D8},
    {"healing spell", 0x3486DE},    {"revival spell", 0x3486E4},
    {"treatment spell", 0x3486EA},  {"raise spell", 0x3486F0},
    {"teleport spell", 0x3486F6},
};

TEST(FieldEffectDispatchersAgainstRom, EachStubRunsItsEffect) {
  // Every other stub gets a fallen target (status 0x02) and is entered with CF set, the others a
  // usable target with CF clear: the effect's mark, AX and CF must match the stub's.
  bool fallen = false;
  for (const Dispatcher& d : kDispatchers) {
    fallen = !fallen;
    DiffCase c = field_items::field_items_case(d.address, {}, [fallen](emu::Wsc& wsc) {
      wsc.ram[kTarget] = fallen ? 0x02 : 0x00;
      wsc.ram[kEffectMark] = 0xEE;
      wsc.cpu.di = kTarget;
      if (fallen) wsc.cpu.flags |= emu::V30MZ::kCF;
    });
    SCOPED_TRACE(std::string(d.item) + (fallen ? ", a fallen target" : ", a usable target"));
    TAMROK_EXPECT_SAME_AS_ROM(c);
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
  // The sage's stone's stub, reached through segment 0x4000 and through ROM bank 0's segment
  // 0x2000 mapped to bank 0x34: its effect clears CF either way, but the near return is taken
  // only in bank 0x34's segment; elsewhere the stub leaves IP and SP to the runtime.
  for (const std::uint16_t cs : {0x4000, 0x2000}) {
    GameRig rig(field_items::field_items_rom());
    rig.install({menu::row_at(0x34867E)});
    rig.wsc().out8(0x60, 0x80);
    rig.wsc().out8(0xC2, 0x34);
    rig.start_at(cs, 0x867E);
    rig.cpu().sp = 0x1FFE;
    rig.set_ram16(0x1FFE, 0x1234);
    rig.cpu().flags |= emu::V30MZ::kCF;
    const std::string what = "entered at " + std::to_string(cs >> 12) + "000:867E";
    ASSERT_TRUE(rig.run_ticks_until(
        [&] { return rig.cpu().cs == cs && (rig.cpu().ip == 0x1234 || rig.cpu().ip == 0xFFFF); },
        100000, what));
    EXPECT_EQ(rig.cpu().flags & emu::V30MZ::kCF, 0) << what << ": the effect cleared CF";
    if (cs == 0x4000) {
      EXPECT_EQ(rig.cpu().ip, 0x1234) << what << ": the near return";
      EXPECT_EQ(rig.cpu().sp, 0x2000) << what;
    } else {
      EXPECT_EQ(rig.cpu().ip, 0xFFFF) << what << ": no return";
      EXPECT_EQ(rig.cpu().sp, 0x1FFE) << what << ": the return address stays";
    }
  }
}

}  // namespace
}  // namespace tamrok::test
