// The field's two heavy native paths: one idle field frame (`update_field_frame_core`: the
// player's sprite, sixteen people in view drawn with their tile DMA, the timers, the map's frame
// effect), the same with the story scenes' particle shower moving 32 particles, and a whole map
// load (`load_field_map_core`: 64 tiles, palettes, flag tables, 256
// metatiles and two packed grids); and the checks an idle loop iteration adds to its frame (the
// cell under the player after a step, the buttons, the event queue). The field frame must leave
// most of the 13.25 ms step free.
// Off a fiber the frame's VBlank wait returns at once, so the figure is the frame's own work.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "emu/wsc.h"
#include "game/data/lz.h"
#include "game/routines/field/field_actions/routines.h"
#include "game/routines/field/field_frame/routines.h"
#include "game/routines/field/field_loading/routines.h"
#include "game/runtime/machine.h"

namespace {

using tamrok::emu::Wsc;
using tamrok::game::Machine;

constexpr int kPeople = 16;
constexpr std::uint8_t kMap = 5;

std::size_t rom_of_bank(std::uint8_t bank, std::uint16_t offset) {
  return static_cast<std::size_t>(bank & 0x3F) << 16 | offset;
}

void put16(std::vector<std::uint8_t>& rom, std::size_t at, std::uint16_t value) {
  rom[at] = static_cast<std::uint8_t>(value);
  rom[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The people's stand-in cartridge (their graphics tables) with map 5 added: its record, tileset
// 6 of 64 tiles, flag tables, metatile tables and two packed grids of 3200 and 2048 cells.
std::unique_ptr<Wsc> make_field() {
  std::ifstream file(std::string(TAMROK_CARTRIDGE_DIR) + "/field_people_standins.wsc",
                     std::ios::binary);
  std::vector<std::uint8_t> rom{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
  if (rom.size() < 0x400000) return nullptr;
  const std::size_t record = 0x35A830 + 18 * kMap;
  const std::uint8_t fields[18] = {6,    0xD0, 0, 0, 0x00, 0x40, 0x00, 0x41, 0x00,
                                   0x60, 1,    2, 3, 4,    5,    6,    0x21, 1};
  for (int k = 0; k < 18; ++k) rom[record + k] = fields[k];
  put16(rom, 0x35A302 + 2 * kMap, 0);
  put16(rom, 0x3593D5 + 2 * kMap, 0);
  const std::size_t tileset = 0x35B718 + 8 * 6;
  put16(rom, tileset, 64);
  put16(rom, tileset + 2, 0x1000);
  put16(rom, tileset + 4, 0x2000);
  put16(rom, tileset + 6, 0x3000);
  for (unsigned i = 0; i < 512; ++i) rom[rom_of_bank(0xCF, 0x3000 + i)] = i & 7;
  for (unsigned i = 0; i < 256; ++i) rom[rom_of_bank(0xD0, 0x4000 + i)] = i & 0x7F;
  for (unsigned i = 0; i < 64; ++i) rom[rom_of_bank(0xD0, 0x4100 + i)] = 0x1B;
  std::vector<std::uint8_t> cells(0x0C80), attributes(0x0800);
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<std::uint8_t>(i * 7 / 5);
  for (std::size_t i = 0; i < attributes.size(); ++i) attributes[i] = (i / 9) & 0x1F;
  const auto packed_cells = tamrok::game::lz_pack(cells);
  const auto packed_attributes = tamrok::game::lz_pack(attributes);
  std::copy(packed_cells.begin(), packed_cells.end(), rom.begin() + rom_of_bank(0xD0, 0));
  std::copy(packed_attributes.begin(), packed_attributes.end(),
            rom.begin() + rom_of_bank(0xD0, 0x6000));

  auto wsc = std::make_unique<Wsc>(std::move(rom), 0x10000);
  wsc->out8(0x60, 0x80);
  wsc->ram[0xD0DC] = kMap;
  wsc->ram[0xD0DD] = 10;
  wsc->ram[0xD0DE] = 8;
  wsc->ram[0xC822] = 0x21;
  for (unsigned i = 0; i < 4096; ++i) wsc->sram[0x2100 + i] = 1;
  // Four rows of four people in view, standing.
  for (int i = 0; i < kPeople; ++i) {
    const auto at = static_cast<std::uint16_t>(0xD5AE + 20 * i);
    const auto x = static_cast<std::uint16_t>(32 * (4 + 2 * (i % 4)));
    const auto y = static_cast<std::uint16_t>(32 * (2 + 2 * (i / 4)));
    std::uint8_t person[20] = {};
    person[0] = 0x41;
    person[6] = static_cast<std::uint8_t>(x);
    person[7] = static_cast<std::uint8_t>(x >> 8);
    person[8] = static_cast<std::uint8_t>(y);
    person[9] = static_cast<std::uint8_t>(y >> 8);
    person[17] = static_cast<std::uint8_t>(1 + i % 6);
    for (int k = 0; k < 20; ++k) wsc->ram[at + k] = person[k];
  }
  for (int slot = 0; slot < 8; ++slot) wsc->ram[0xD5A6 + slot] = static_cast<std::uint8_t>(slot);
  return wsc;
}

void field_registers(Wsc& wsc) {
  wsc.cpu.cs = 0x5000;
  wsc.cpu.ds = wsc.cpu.es = wsc.cpu.ss = 0;
  wsc.cpu.sp = 0x3800;
}

void BM_IdleFieldFrame(benchmark::State& state) {
  auto wsc = make_field();
  if (!wsc) {
    state.SkipWithError("field_people_standins.wsc not built");
    return;
  }
  Machine m = Machine::of(*wsc);
  for (auto _ : state) {
    field_registers(*wsc);
    wsc->ram[0xC80F] = 0;
    tamrok::game::update_field_frame_core(m);
  }
  // The frame's close hands the sprite count to the display and starts the next count.
  if (wsc->in8(0x06) < 4 * kPeople) state.SkipWithError("not every person was drawn");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdleFieldFrame)->Unit(benchmark::kMicrosecond);

// The same frame with the story scenes' particle shower as its pre-sprite handler, its 32
// particles moving and in view (set back before each frame, outside the timing); the difference
// from the idle frame is the handler's share.
void BM_FieldFrameWithShower(benchmark::State& state) {
  auto wsc = make_field();
  if (!wsc) {
    state.SkipWithError("field_people_standins.wsc not built");
    return;
  }
  Machine m = Machine::of(*wsc);
  std::uint8_t shower[2 + 32 * 11] = {};
  for (int n = 0; n < 32; ++n) {
    std::uint8_t* particle = shower + 2 + 11 * n;
    const auto x = static_cast<std::uint16_t>((40 + 2 * n) * 16);  // on screen at the view (0, 0)
    const auto y = static_cast<std::uint16_t>((40 + n) * 16);
    const std::uint16_t fields[3] = {x, y, 20};
    for (int k = 0; k < 3; ++k) {
      particle[2 * k] = static_cast<std::uint8_t>(fields[k]);
      particle[2 * k + 1] = static_cast<std::uint8_t>(fields[k] >> 8);
    }
    particle[6] = 20;
    particle[9] = static_cast<std::uint8_t>(1 + n % 8);
  }
  shower[0] = 100;  // frames run: past the shower's sound
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(std::begin(shower), std::end(shower), wsc->ram.begin() + 0xD6FE);
    wsc->ram[0xD501] = 0x1F;  // the shower's handler, offset 0x061F
    wsc->ram[0xD502] = 0x06;
    state.ResumeTiming();
    field_registers(*wsc);
    wsc->ram[0xC80F] = 0;
    tamrok::game::update_field_frame_core(m);
  }
  if (wsc->in8(0x06) < 4 * kPeople + 32) state.SkipWithError("not every particle was drawn");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FieldFrameWithShower)->Unit(benchmark::kMicrosecond);

void BM_LoadFieldMap(benchmark::State& state) {
  auto wsc = make_field();
  if (!wsc) {
    state.SkipWithError("field_people_standins.wsc not built");
    return;
  }
  Machine m = Machine::of(*wsc);
  for (auto _ : state) {
    field_registers(*wsc);
    tamrok::game::load_field_map_core(m);
  }
  if (wsc->ram[0xD52D] != 0xD0) state.SkipWithError("the map's record was not loaded");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadFieldMap)->Unit(benchmark::kMicrosecond);

// A completed step onto a cell of encounter zone 1 that has no encounter set, no key, no event.
void BM_IdleIterationChecks(benchmark::State& state) {
  auto wsc = make_field();
  if (!wsc) {
    state.SkipWithError("field_people_standins.wsc not built");
    return;
  }
  Machine m = Machine::of(*wsc);
  field_registers(*wsc);
  tamrok::game::load_field_map_core(m);
  wsc->ram[0xD53D] = 0x40;  // flag word 1 (every cell's attribute): encounter zone 1
  wsc->ram[0xD53E] = 0x00;
  wsc->ram[0xC881] = 1;
  wsc->ram[0xD6EF] = 0xFF;  // no set in the zone: the roll stops before drawing
  for (auto _ : state) {
    field_registers(*wsc);
    wsc->ram[0xD52A] = 1;
    tamrok::game::process_player_cell_entry_core(m);
    tamrok::game::process_field_action_core(m);
    tamrok::game::dispatch_field_event_core(m);
  }
  if (wsc->ram[0xD52A] != 0 || wsc->ram[0xC825] != 0) {
    state.SkipWithError("the step was not taken or an event was queued");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdleIterationChecks)->Unit(benchmark::kMicrosecond);

}  // namespace
