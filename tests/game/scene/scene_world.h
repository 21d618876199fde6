#pragma once

// A handheld for the scene observer's tests: a cartridge of zeros (4 MiB, so the maps records
// come from the image), its session, captured layer planes painted in code, and the RAM and
// ports that make a map a recognised field.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "emu/display/frame_layers.h"
#include "emu/wsc/wsc.h"
#include "game/runtime/hooks.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"

namespace tamrok::game::test {

struct SceneWorld {
  static constexpr std::uint32_t kMapRecords = 0x35A830;

  std::unique_ptr<emu::Wsc> wsc;

  explicit SceneWorld(std::size_t rom_size = 0x400000)
      : wsc(std::make_unique<emu::Wsc>(std::vector<std::uint8_t>(rom_size, 0), 0)) {
    Session::of(*wsc);
  }

  Session& session() { return Session::of(*wsc); }
  void emit(hooks::Event event, hooks::Args args = {}) {
    Machine m = Machine::of(*wsc);
    hooks::emit(event, m, args);
  }

  // Capture set `slot`, every line captured.
  emu::FrameLayers& layers(int slot = emu::kSlotMain) {
    if (slot == emu::kSlotMainUnderlay) wsc->settle_underlay_capture();
    auto& set = wsc->layers[static_cast<std::size_t>(slot)];
    if (set == nullptr) {
      set = std::make_unique<emu::FrameLayers>();
      set->line_flags.fill(1);
    }
    return *set;
  }
  emu::LayerPixel& at(int plane, int x, int y, int slot = emu::kSlotMain) {
    return layers(slot).row(plane, y)[x];
  }
  // A drawn record.
  emu::LayerPixel& put(int plane, int x, int y, std::uint16_t colour, std::uint16_t tile = 0,
                       std::uint8_t palette = 0, int slot = emu::kSlotMain) {
    emu::LayerPixel& p = at(plane, x, y, slot);
    p.flags = emu::LayerPixel::kPresent;
    p.colour = colour;
    p.tile = tile;
    p.palette = palette;
    return p;
  }
  void fill(int plane, std::uint16_t colour, std::uint16_t tile = 0, std::uint8_t palette = 0) {
    for (int y = 0; y < emu::kScreenHeight; ++y) {
      for (int x = 0; x < emu::kScreenWidth; ++x) put(plane, x, y, colour, tile, palette);
    }
  }

  // Map m (of `tileset`) loaded on a field: its ROM record, the RAM signature and the display
  // mode of the field.
  // An image too small to hold the records gets the RAM side alone: the record is written only
  // where the image has it, never past its end.
  void field(int m, int tileset = 3) {
    std::uint8_t record[10];
    record[0] = static_cast<std::uint8_t>(tileset);
    for (int i = 1; i <= 9; ++i) record[i] = static_cast<std::uint8_t>(0x20 + i);
    const std::size_t at = kMapRecords + 18 * static_cast<std::size_t>(m);
    if (at + sizeof record <= wsc->rom.size()) {
      std::copy(std::begin(record), std::end(record),
                wsc->rom.begin() + static_cast<std::ptrdiff_t>(at));
    }
    for (int i = 1; i <= 9; ++i) wsc->ram[0xD52D + i - 1] = record[i];
    wsc->ram[0xD0DC] = static_cast<std::uint8_t>(m);
    wsc->ports[0x07] = 0x02;
    wsc->ports[0x60] = 0xE0;
  }
  // The game's battle-entry wipe owns the line-compare interrupt.
  void wipe(bool on) {
    static constexpr std::uint8_t kVector[4] = {0x10, 0x13, 0x00, 0x50};
    for (int i = 0; i < 4; ++i) wsc->ram[0x90 + i] = on ? kVector[i] : 0;
    wsc->ports[0xB2] = on ? 0x10 : 0;
  }
};

}  // namespace tamrok::game::test
