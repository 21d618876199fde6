#pragma once

// The title's fixture: the synthetic field of field_world.h (whose map 0x58 has a record that
// loads nothing), the banks of the title (0xEF), the prologue (0xE8) and the four cards (0xE9,
// 0xEB-0xED) and the text table's font (segment 0x9000) filled with a pattern whose bytes differ
// from bank to bank and offset to offset, and bank 0x3C of the title's stand-in cartridge: the
// vignette records (0x3C3A10), the stand-ins of the vignettes and of the palette pulse, and a
// trampoline (0x3C6000) for far calls of near routines. One image, built once, serves the
// comparisons and the runs of the natives.

#include <cstdint>
#include <span>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/rig/differential.h"
#include "game/rig/hook_recorder.h"
#include "game/rig/registered_rows.h"
#include "game/routines/field/field_loading/field_world.h"
#include "game/routines/registry.h"

namespace tamrok::test::title_world {

inline constexpr std::uint8_t kPictureBanks[] = {0xE8, 0xE9, 0xEB, 0xEC, 0xED, 0xEF};
inline constexpr std::uint8_t kCardBanks[] = {0xE9, 0xEB, 0xEC, 0xED};
inline constexpr std::uint8_t kCardMasks[] = {0x01, 0x02, 0x04, 0x18};
inline constexpr std::uint8_t kCardMaps[] = {0x58, 0x66, 0x7A, 0x88};
inline constexpr std::uint16_t kCardEntries[] = {0x3A4C, 0x3A5D, 0x3A6E, 0x3A7F};
inline constexpr std::uint8_t kTextBank = 0x39;  // segment 0x9000
inline constexpr std::uint16_t kEntrySp = 0xFE00;

inline std::uint8_t pattern_byte(std::uint8_t bank, std::uint32_t offset) {
  return static_cast<std::uint8_t>(offset * 7 + (offset >> 8) * 5 + bank * 3);
}

inline const std::vector<std::uint8_t>& image_bytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    CartridgeImage image = field_world::image();
    for (const std::uint8_t bank : kPictureBanks) {
      std::vector<std::uint8_t> data(0x10000);
      for (std::uint32_t i = 0; i < data.size(); ++i) data[i] = pattern_byte(bank, i);
      image.put(field_world::rom_of_bank(bank, 0), data);
    }
    std::vector<std::uint8_t> font(0x2080);
    for (std::uint32_t i = 0; i < font.size(); ++i) font[i] = pattern_byte(kTextBank, i);
    image.put(field_world::rom_of_bank(kTextBank, 0), font);
    const std::vector<std::uint8_t> standins = load_cartridge("title_standins");
    image.put(0x3C0000, std::span<const std::uint8_t>(standins).subspan(0x3C0000, 0x10000));
    return image.bytes();
  }();
  return bytes;
}

// The title's state as `main` leaves it: colour mode, SS = DS = ES = 0, SP = 0xFE00, the field
// world's counting VBlank handler through vector base 0x20 (the line compare at vector 0x24),
// interrupts on, CS = 0xC000.
inline void title_state(emu::Wsc& wsc) {
  wsc.out8(0x60, 0x80);
  wsc.cpu.ds = wsc.cpu.es = wsc.cpu.ss = 0;
  wsc.cpu.sp = kEntrySp;
  wsc.cpu.cs = 0xC000;
  field_world::install_vblank(wsc);
  wsc.cpu.flags = 0x0002 | emu::V30MZ::kIF;
}

// A comparison of the registered routine at `address` against its stand-in; the library's
// routines, the sound driver's entries and the cards' line interrupt run natively on both sides.
inline DiffCase title_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup = {}) {
  static const std::vector<std::uint8_t> rom = case_cartridge(image_bytes());
  DiffCase c = registered_case(address);
  c.rom = cartridge_copy(rom);  // into reused memory, where a vector copy maps a fresh image
  c.sram_size = 0x10000;
  for (const std::uint32_t callee :
       {0x340000u, 0x340009u, 0x34005Cu, 0x3401D7u, 0x34028Eu, 0x34032Du, 0x340582u, 0x340607u,
        0x34063Du, 0x34078Au, 0x3C3C94u, 0x3DD0DBu, 0x3DD36Fu, 0x3DD434u}) {
    if (callee != address) c.callees.push_back(registered_row(callee));
  }
  c.setup = [setup = std::move(setup)](emu::Wsc& wsc) {
    title_state(wsc);
    wsc.render_enabled = false;  // the comparison looks at memory, not the picture
    if (setup) setup(wsc);
  };
  return c;
}

// The natives of the whole registry on the title's image, entered from a far call in RAM.
struct TitleRig {
  static constexpr std::uint16_t kNearTarget = 0xDF00;  // read by the trampoline at 0x3C6000
  // The far call the routines return to: clear of the sound driver's records from RAM 0x0600,
  // which the cards' sound calls write.
  static constexpr std::uint16_t kCaller = 0xDF40;

  GameRig rig;
  HookRecorder hooks;

  TitleRig() : rig(image_bytes(), 0x10000), hooks(rig.session()) {
    title_state(rig.wsc());
    rig.wsc().render_enabled = false;  // nothing here looks at the picture; thousands of frames
    rig.wsc().audio_enabled = false;
    rig.install(game::all_routines());
  }

  // Runs seg:off from a far call at RAM `kCaller` until it returns there; `before_frame` runs
  // before every frame (the keys a test plays).
  ::testing::AssertionResult call_far(std::uint16_t segment, std::uint16_t offset, int frames,
                                      const std::function<void()>& before_frame = {}) {
    const std::uint8_t caller[] = {0x9A,
                                   static_cast<std::uint8_t>(offset),
                                   static_cast<std::uint8_t>(offset >> 8),
                                   static_cast<std::uint8_t>(segment),
                                   static_cast<std::uint8_t>(segment >> 8),
                                   0xFA,
                                   0xF4,
                                   0xEB,
                                   0xFD};  // call far; cli; hlt; jmp $-1
    for (std::size_t i = 0; i < sizeof caller; ++i) {
      rig.set_ram8(static_cast<std::uint16_t>(kCaller + i), caller[i]);
    }
    rig.cpu().cs = 0;
    rig.cpu().ip = kCaller;
    rig.cpu().halted = false;  // out of the last call's HLT
    rig.cpu().flags = static_cast<std::uint16_t>(rig.cpu().flags | emu::V30MZ::kIF);
    return rig.run_until(
        [&] {
          const auto ip = rig.cpu().ip;
          if (rig.cpu().cs == 0 && ip >= kCaller + 5 &&
              ip < kCaller + 9) {
            return true;
          }
          if (before_frame) before_frame();
          return false;
        },
        frames, "the routine's return");
  }

  int frames() const { return static_cast<int>(rig.ram16(0xC80C)); }

  // Event 33's or 37's arguments in order.
  std::vector<game::hooks::Args> args_of(game::hooks::Event event) const {
    std::vector<game::hooks::Args> out;
    for (const auto& e : hooks.events(event)) out.push_back(e.args);
    return out;
  }
};

}  // namespace tamrok::test::title_world
