// The option setters' bit changes and carry, the two resets' defaults, and each routine against
// its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/town/options_screen/routines.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;

constexpr std::uint32_t kTriggerSound = 0x348518;

std::vector<std::uint8_t> options_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("options_screen_standins");
  return cartridge_copy(assembled);
}

// `name` is also the key by which the first test finds a row, so renaming one means changing its
// cases too.
struct Setter {
  const char* name;
  std::uint32_t address;
  void (*body)(game::Machine&);
};

const Setter kSetters[] = {
    {"disable_dash", 0x346CC7, game::disable_dash_core},
    {"dash_while_button_held", 0x346D79, game::dash_while_button_held_core},
    {"dash_while_button_released", 0x346D8D, game::dash_while_button_released_core},
    {"disable_auto_target", 0x346E56, game::disable_auto_target_core},
    {"enable_auto_target", 0x346E5E, game::enable_auto_target_core},
    {"disable_monster_preview", 0x346F1C, game::disable_monster_preview_core},
    {"enable_monster_preview", 0x346F24, game::enable_monster_preview_core},
};

// Declaration order matters: `m` is made from `rig`, so `rig` must be initialised first. The
// constructor then puts the stack at 0000:3800, below the work RAM that the colour mode opens.
struct Rig {
  GameRig rig{options_rom()};
  game::Machine m = rig.machine();
  Rig() {
    rig.wsc().out8(0x60, 0x80);  // colour mode: work RAM above 0x4000
    m.regs->cs = 0x4000;
    m.regs->ds = 0;
    m.regs->es = 0;
    m.regs->ss = 0;
    m.regs->sp = 0x3800;
  }
};

TEST(OptionSetters, ChangeTheirBitsAndCloseTheMenuWithCarry) {
  struct Case {
    const char* setter;
    std::uint8_t before, after;
  };
  // Dash uses two bits: 0x01 turns it on and 0x04 picks the button mode. "Held" sets the first and
  // clears the second, so 0x1F becomes 0x1B; "released" sets both, so 0x1A becomes 0x1F. Targeting
  // is 0x02 and the preview 0x08. Starting from nonzero bytes shows that the other bits survive.
  const Case cases[] = {
      {"dash_while_button_released", 0x00, 0x05},
      {"dash_while_button_held", 0x1F, 0x1B},
      {"dash_while_button_held", 0x00, 0x01},
      {"dash_while_button_released", 0x1A, 0x1F},
      {"disable_dash", 0x1F, 0x1E},
      {"disable_dash", 0x04, 0x04},
      {"enable_auto_target", 0x00, 0x02},
      {"disable_auto_target", 0xFF, 0xFD},
      {"enable_monster_preview", 0x10, 0x18},
      {"disable_monster_preview", 0x1F, 0x17},
  };
  for (const Case& k : cases) {
    const Setter* setter = nullptr;
    for (const Setter& s : kSetters) {
      if (std::string(s.name) == k.setter) setter = &s;
    }
    // A misspelt name in the cases ends the test here, before the null pointer is used.
    ASSERT_NE(setter, nullptr) << k.setter;
    Rig r;
    r.rig.set_ram8(game::kFieldOptions, k.before);
    // Carry starts clear, so the carry checked below must have been set by the body.
    r.m.regs->flags = 0x0002;
    setter->body(r.m);
    EXPECT_EQ(r.rig.ram8(game::kFieldOptions), k.after)
        << k.setter << " on field_options 0x" << std::hex << int{k.before};
    EXPECT_TRUE(r.m.regs->flags & V30MZ::kCF) << k.setter << ": the carry that closes the menu";
  }
}

TEST(OptionResets, PutEveryOptionBackToItsDefault) {
  const struct {
    const char* what;
    void (*body)(game::Machine&);
  } resets[] = {
      {"reset_dialogue_order_with_sound", game::reset_dialogue_order_with_sound_core},
      {"reset_dialogue_party_order", game::reset_dialogue_party_order},
      {"reset_dialogue_party_order_call_core", game::reset_dialogue_party_order_call_core},
  };
  for (const auto& reset : resets) {
    Rig r;
    r.rig.install({menu::row_at(kTriggerSound)});
    // Each starting value differs from its default (7 against 4, 0x00 against 0x1F, 0xEE against
    // the four categories), so a write left out shows up as a failure.
    r.rig.set_ram8(game::kDialogueSpeed, 7);
    r.rig.set_ram8(game::kFieldOptions, 0x00);
    for (int key = 0; key < 4; ++key) r.rig.set_ram8(game::kPartyOrder + key, 0xEE);
    r.m.regs->ax = 0x1234;
    r.m.regs->sp = 0x37FC;  // room for the far return of the second
    reset.body(r.m);
    EXPECT_EQ(r.rig.ram8(game::kDialogueSpeed), 4) << reset.what;
    EXPECT_EQ(r.rig.ram8(game::kFieldOptions), 0x1F) << reset.what;
    const std::uint8_t order[] = {3, 1, 8, 2};
    for (int key = 0; key < 4; ++key) {
      EXPECT_EQ(r.rig.ram8(game::kPartyOrder + key), order[key])
          << reset.what << ": the category of Y" << key + 1;
    }
    // AX went in as 0x1234, so AL has changed from 0x34 to the restored option byte; the body has
    // to reproduce this leftover value as well.
    EXPECT_EQ(r.m.al(), 0x1F) << reset.what;
  }
}

TEST(OptionSettersAgainstRom, EverySetterOnSeveralOptionBytes) {
  for (const Setter& s : kSetters) {
    // From 0x00 a wrongly set bit shows and from 0xFF a wrongly cleared one, including the three
    // bits above 0x1F.
    for (const std::uint8_t before : {0x00, 0xFF}) {
      DiffCase c = menu::menu_case(s.address, {}, [before](emu::Wsc& wsc) {
        wsc.ram[game::kFieldOptions] = before;
        wsc.cpu.ax = 0x1234;
        wsc.cpu.flags = 0x0002 | V30MZ::kOF | V30MZ::kAF;
      });
      c.rom = case_cartridge(options_rom());
      SCOPED_TRACE(std::string(s.name) + " on " + std::to_string(before));
      TAMROK_EXPECT_SAME_AS_ROM(c);
    }
  }
}

// Every setter on drawn option bytes, registers and flags.
TEST(OptionSettersAgainstRom, DrawnOptionBytes) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    wsc.ram[game::kFieldOptions] = d.byte();
  };
  for (const Setter& s : kSetters) {
    DiffCase c = menu::menu_case(s.address, {}, nullptr);
    c.rom = case_cartridge(options_rom());
    SCOPED_TRACE(s.name);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
  }
}

TEST(OptionResetsAgainstRom, BothResets) {
  for (const std::uint32_t address : {0x347138u, 0x347722u}) {
    DiffCase c = menu::menu_case(address, {kTriggerSound}, [](emu::Wsc& wsc) {
      // Nothing here starts at its default, and 0x40 lies outside 0x1F, which tells a reset that
      // stores the whole byte from one that merely sets bits.
      wsc.ram[game::kDialogueSpeed] = 0;
      wsc.ram[game::kFieldOptions] = 0x40;
      for (int key = 0; key < 4; ++key) wsc.ram[game::kPartyOrder + key] = 9;
      wsc.cpu.ax = 0xABCD;
      wsc.cpu.flags = 0x0002 | V30MZ::kCF;
    });
    c.rom = case_cartridge(options_rom());
    SCOPED_TRACE(c.name);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
