// What the Game Boy field costs per game step: `GfxSwap::frame` over a screen of field cells,
// drawn with the whole metatile set (1,024 words rewritten and the field test) or
// cell by cell (200 recorded cells laid into free upper-bank tiles). The whole-set case is timed
// as a map's first frame, which uploads the metatile set; the unchanged case as the frames after,
// also with every cell listed and the font shown, as the game's field steps are.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/gb/gfx_swap.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"

namespace {

using tamrok::game::GfxSwap;
using tamrok::game::Machine;

constexpr int kMap = 12;

std::uint16_t definition(int j, int q) {
  return static_cast<std::uint16_t>(0x0100 + 4 * j + q);
}

// A machine showing a 16 × 16-cell field of 64 game metatiles, with its swap switched on and
// `cells` of them recorded as the field drawing records them.
struct Field {
  tamrok::emu::Wsc wsc{std::vector<std::uint8_t>(0x400000, 0xFF), 0x10000};
  GfxSwap swap;

  Field(bool whole_set, int cells, bool listed_and_font = false) {
    tamrok::game::Session::of(wsc);
    wsc.out8(0xC1, 0);
    wsc.out8(0x60, 0x80);
    for (int j = 0; j < 256; ++j) {
      for (int q = 0; q < 4; ++q) {
        const std::size_t at =
            0x1900 + 8 * static_cast<std::size_t>(j) + 2 * static_cast<std::size_t>(q);
        wsc.sram[at] = static_cast<std::uint8_t>(definition(j % 64, q));
        wsc.sram[at + 1] = static_cast<std::uint8_t>(definition(j % 64, q) >> 8);
      }
    }
    wsc.ram[0xD0DC] = kMap;
    GfxSwap::Map map;
    for (int g = 0; g < 64; ++g) {
      std::array<std::uint8_t, 256> pixels{};
      for (int i = 0; i < 256; ++i)
        pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 7 + g) % 4);
      map.metatiles.push_back(pixels);
      if (whole_set) map.tile_lookup[static_cast<std::size_t>(g)] = g;
    }
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 16; ++c) {
        if (!whole_set) map.cell_list.set(r * 256 + c, (r * 16 + c) % 64);
        const int j = (r * 16 + c) % 64;
        for (int q = 0; q < 4; ++q) {
          const auto at =
              static_cast<std::size_t>(0x1000 + 128 * r + 4 * c + (q & 1) * 2 + (q >> 1) * 0x40);
          wsc.ram[at] = static_cast<std::uint8_t>(definition(j, q));
          wsc.ram[at + 1] = static_cast<std::uint8_t>(definition(j, q) >> 8);
        }
      }
    }
    if (listed_and_font) {
      // Every cell listed and a variant for every metatile, as the game's maps have them; and
      // all 224 glyphs, which the game's RAM shows.
      for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) map.cell_list.set(r * 256 + c, (r * 16 + c + 1) % 64);
      }
      for (int j = 0; j < 64; ++j) map.variants.set(j * 32 + 1, (j + 2) % 64);
      swap.font_loaded = true;
      swap.font_glyphs.fill(true);
      for (std::size_t i = 0; i < 224 * 32; ++i) {
        swap.font_tiles[i] = static_cast<std::uint8_t>(i);
        wsc.ram[0x6000 + i] = 0xFF;  // the cartridge's glyphs: all 0xFF here
      }
    }
    swap.field_maps[kMap] = std::move(map);
    swap.serve(wsc);
    swap.install_hooks();
    Machine m = Machine::of(wsc);
    for (int i = 0; i < cells; ++i) {
      const int r = i / 16;
      const int c = i % 16;
      GfxSwap::field_cell_hook(m, static_cast<std::uint16_t>(0x1000 + 128 * r + 4 * c),
                               static_cast<std::uint8_t>((r * 16 + c) % 64),
                               listed_and_font ? 1 : -1, c, r);
    }
    swap.set_enabled(wsc, true);
  }
};

// Frames with `cells` recorded cells on the field; `new_map`: each one as the first frame of the
// map, uploading the whole metatile set again.
void run_frames(benchmark::State& state, bool whole_set, int cells, bool new_map,
                bool listed_and_font = false) {
  Field field(whole_set, cells, listed_and_font);
  for (auto _ : state) {
    if (new_map) field.swap.uploaded_map = -1;
    field.swap.frame(field.wsc);
    ++field.wsc.frame_counter;
  }
}

void BM_GbFieldWholeSet(benchmark::State& state) {
  run_frames(state, true, 200, true);
}
BENCHMARK(BM_GbFieldWholeSet)->Unit(benchmark::kMicrosecond);

void BM_GbFieldPerCell(benchmark::State& state) {
  run_frames(state, false, 200, false);
}
BENCHMARK(BM_GbFieldPerCell)->Unit(benchmark::kMicrosecond);

// The whole-set field as the game keeps showing it: the set stays uploaded.
void BM_GbFieldUnchanged(benchmark::State& state) {
  run_frames(state, true, 200, false);
}
BENCHMARK(BM_GbFieldUnchanged)->Unit(benchmark::kMicrosecond);

// The same with what the game's field steps have besides: every recorded cell listed, with
// metatile variants for its attribute, and the font's 224 glyphs shown.
void BM_GbFieldUnchangedWithCellsAndFont(benchmark::State& state) {
  run_frames(state, true, 200, false, true);
}
BENCHMARK(BM_GbFieldUnchangedWithCellsAndFont)->Unit(benchmark::kMicrosecond);

}  // namespace
