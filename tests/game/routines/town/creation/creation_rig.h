#pragma once

// The creation tests' machine: the stand-in cartridge
// (tests/cartridges/routines/town/creation_standins.asm) with every translated routine installed,
// the creation screens' texts loaded, a VBlank handler, and callers of the set-up and the name
// entry that keep the registers and FLAGS they return.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "emu/wsc.h"
#include "game/rig/differential.h"
#include "game/rig/game_rig.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/registry.h"
#include "game/text/text_keys.h"
#include "support/cartridge_image.h"

namespace tamrok::test::creation {

inline constexpr std::uint16_t kSetupCaller = 0xD400;
inline constexpr std::uint16_t kNameCaller = 0xD420;
inline constexpr std::uint16_t kVblankHandler = 0xD480;
inline constexpr std::uint16_t kReturned = 0xDF00;
inline constexpr std::uint16_t kReturnFlags = 0xDF02;
inline constexpr std::uint16_t kReturnRegisters = 0xDF04;  // AX CX DX BX SP BP SI DI DS ES
inline constexpr std::uint16_t kTypeTable = 0xC703;
inline constexpr std::uint16_t kTemplate = 0xD8FE;
inline constexpr std::uint16_t kTextBase = 0x200;
inline constexpr std::uint16_t kDigit0 = 0x1FBB;

inline std::vector<std::uint8_t> standin_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("creation_standins");
  return cartridge_copy(assembled);
}

// Blob offset of a creation text loaded by `load_texts`.
inline std::uint16_t text_offset(game::TextKey key) {
  return static_cast<std::uint16_t>(kTextBase +
                                    0x10 * (key - game::text_keys::draw_creation_type_screen_1));
}

// The captions and labels of the type screen, the preview and the name entry (keys 224-245, and
// 572, the third sheet's header): key k is the one character 0x40 + k mod 32.
inline void load_texts(emu::Wsc& wsc) {
  std::vector<int> keys;
  for (int key = game::text_keys::draw_creation_type_screen_1;
       key <= game::text_keys::draw_name_entry_alphabet_2; ++key) {
    keys.push_back(key);
  }
  keys.push_back(game::text_keys::name_entry_alphabet_3);
  for (const int key : keys) {
    const auto k = static_cast<game::TextKey>(key);
    menu::load_key_text(wsc, k, text_offset(k), {static_cast<std::uint8_t>(0x40 + key % 32), 0xFF});
  }
}

// A case of the routine at `address` against its stand-in, as menu::menu_case sets it up but on
// the creation stand-ins, with the library routines at `callees` translated on both sides.
inline DiffCase creation_case(std::uint32_t address, std::vector<std::uint32_t> callees,
                              std::function<void(emu::Wsc&)> setup) {
  DiffCase c = menu::menu_case(address, std::move(callees), std::move(setup));
  c.rom = case_cartridge(standin_rom());
  return c;
}

// Type entry `index` of the stand-in's type table.
inline std::uint8_t type_at(unsigned index) {
  return standin_rom()[0x340000 + kTypeTable + index];
}

struct Machine {
  GameRig rig{standin_rom(), 0x10000};

  Machine() {
    emu::Wsc& wsc = rig.wsc();
    rig.session();
    wsc.out8(0x60, 0x80);
    route_vblank_interrupt(wsc, 0x340000 | kVblankHandler);
    rig.install(game::all_routines());
    load_texts(wsc);
  }

  // Runs the caller at `caller` until it returns, with the keys of `steps`.
  ::testing::AssertionResult run(std::uint16_t caller, const std::vector<KeyStep>& steps,
                                 int frames = 400) {
    rig.start_at(0x4000, caller);
    rig.cpu().sp = 0x3800;
    rig.cpu().flags |= emu::V30MZ::kIF;
    rig.script_keys(steps);
    return rig.run_until([&] { return rig.ram8(kReturned) == 1; }, frames, "the creation screen");
  }

  // Presses: each key held one frame, three frames apart, from `first` frames after now.
  std::vector<KeyStep> presses(const std::vector<std::uint16_t>& keys, int first) {
    std::vector<KeyStep> steps;
    std::uint64_t frame = rig.wsc().frame_counter + first;
    for (const std::uint16_t k : keys) {
      steps.push_back({frame, k});
      steps.push_back({frame + 1, 0});
      frame += 3;
    }
    return steps;
  }

  bool carry() const { return (rig.ram16(kReturnFlags) & emu::V30MZ::kCF) != 0; }
  std::uint16_t returned(int index) const {
    return rig.ram16(static_cast<std::uint16_t>(kReturnRegisters + 2 * index));
  }
  std::vector<std::uint8_t> bytes(std::uint16_t address, int count) const {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < count; ++i)
      out.push_back(rig.ram8(static_cast<std::uint16_t>(address + i)));
    return out;
  }
  std::uint16_t cell(int map, int column, int row) const {
    return rig.ram16(static_cast<std::uint16_t>(0x1000 + map * 0x800 + row * 64 + column * 2));
  }
};

}  // namespace tamrok::test::creation
