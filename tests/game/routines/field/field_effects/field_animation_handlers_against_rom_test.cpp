// Every field tile and palette animation handler not of the one-of-each-shape set, each on its
// registered row against its own stand-in, entered by a near call from interpreted code: the
// delay counter at 0, 1, 2 and its reload; the frame counter at the last frame of the longest
// strip, at the wrap of each strip and at 255 → 0; the palette counters just below, at and far
// above their counts and a source offset that passes 0xFFFF; then drawn states. Every flag is
// compared: the handlers leave those of their last DEC or ADD, which callers could read.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/field/field_effects/field_animation_cases.h"

namespace tamrok::test::field_animation {
namespace {

struct TileHandler {
  std::uint32_t address;
  std::uint8_t period;  // the delay's reload
  std::uint8_t frames;  // of its longest strip
};

constexpr TileHandler kTileHandlers[] = {
    {0x359679, 10, 2}, {0x3596D8, 8, 2},  {0x359776, 8, 8},  {0x3598A8, 8, 8},  {0x359905, 8, 8},
    {0x359962, 8, 8},  {0x3599BF, 8, 8},  {0x359A1C, 8, 8},  {0x359A79, 6, 16}, {0x359AD6, 8, 2},
    {0x359B33, 4, 16}, {0x359B90, 4, 4},  {0x359BED, 4, 4},  {0x359DFC, 4, 16}, {0x359E93, 4, 4},
    {0x359EF0, 6, 32}, {0x359F4D, 8, 16}, {0x35A052, 6, 16}, {0x35A0E9, 12, 2}, {0x35A1DF, 6, 4},
    {0x35A276, 8, 8},
};

struct PaletteHandler {
  std::uint32_t address;
  std::uint8_t count_a;
  std::uint8_t count_c;
};

constexpr PaletteHandler kPaletteHandlers[] = {
    {0x35A4AA, 2, 2}, {0x35A51E, 6, 6}, {0x35A578, 12, 12},
    {0x35A62C, 6, 6}, {0x35A76E, 4, 4}, {0x35A7C8, 2, 2},
};

std::string name_of(std::uint32_t address) {
  return field_map::row_at(address).name;
}

// The delay's edges (no step at 0, 2 and the reload), then steps from frame counters before the
// longest strip's last frame and its wrap, the half-rate strips' second frame and wrap, and 255.
std::vector<State> tile_states(const TileHandler& h) {
  std::vector<State> states = {{.tile_delay = 1},
                               {.tile_delay = 0, .n = 7},
                               {.tile_delay = 2, .n = 7},
                               {.tile_delay = h.period, .n = 7}};
  std::vector<std::uint8_t> counters = {static_cast<std::uint8_t>(h.frames - 2),
                                        static_cast<std::uint8_t>(h.frames - 1),
                                        2,
                                        3,
                                        0xFE,
                                        0xFF};
  std::sort(counters.begin(), counters.end());
  counters.erase(std::unique(counters.begin(), counters.end()), counters.end());
  for (const std::uint8_t n : counters) states.push_back({.n = n});
  return states;
}

// The delay's edges, then each counter stepped to its last value, wrapped from its last value,
// at its count and at 0xFF; the last palettes of a block near 0xFFFF; a copy with DF set.
std::vector<State> palette_states(const PaletteHandler& h) {
  const auto a_last = static_cast<std::uint8_t>(h.count_a - 1);
  const auto c_last = static_cast<std::uint8_t>(h.count_c - 1);
  const auto a_before = static_cast<std::uint8_t>(h.count_a - 2);
  const auto c_before = static_cast<std::uint8_t>(h.count_c - 2);
  return {
      {.palette_delay = 1},
      {.palette_delay = 0, .a = 1, .c = 1},
      {.palette_delay = 2, .a = 1, .c = 1},
      {.palette_delay = 8, .a = 1, .c = 1},
      {.a = a_before, .c = c_last},
      {.a = a_last, .c = c_before},
      {.a = h.count_a, .c = 0xFF},
      {.a = 0xFF, .c = h.count_c},
      {.a = a_before, .c = c_before, .block = 0xFFC0},
      {.a = 0, .c = 0, .df = true},
  };
}

TEST(FieldAnimationHandlersAgainstRom, TileHandlersAtTheEdges) {
  for (const TileHandler& h : kTileHandlers) {
    SCOPED_TRACE(name_of(h.address));
    DiffCase c = animation_case(h.address, {});
    for (const State& s : tile_states(h)) {
      SCOPED_TRACE("tile delay " + std::to_string(s.tile_delay) + ", n " + std::to_string(s.n));
      c.setup = animation_setup(s);
      TAMROK_EXPECT_SAME_AS_ROM(c);
    }
  }
}

TEST(FieldAnimationHandlersAgainstRom, PaletteHandlersAtTheEdges) {
  for (const PaletteHandler& h : kPaletteHandlers) {
    SCOPED_TRACE(name_of(h.address));
    DiffCase c = animation_case(h.address, {});
    for (const State& s : palette_states(h)) {
      SCOPED_TRACE("palette delay " + std::to_string(s.palette_delay) + ", A " +
                   std::to_string(s.a) + ", C " + std::to_string(s.c) + ", block " +
                   std::to_string(s.block) + (s.df ? ", DF" : ""));
      c.setup = animation_setup(s);
      TAMROK_EXPECT_SAME_AS_ROM(c);
    }
  }
}

TEST(FieldAnimationHandlersAgainstRom, TileHandlersFromDrawnStates) {
  for (const TileHandler& h : kTileHandlers) {
    SCOPED_TRACE(name_of(h.address));
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(
        animation_case(h.address, {}), 200, [h](Draw& d, emu::Wsc& wsc) {
          d.registers(wsc);
          put_state(wsc, {.tile_delay = d.one_of<std::uint8_t>({1, 1, 1, 0, 2, h.period, d.byte()}),
                          .n = d.byte(),
                          .df = d.chance(1, 4)});
        });
  }
}

TEST(FieldAnimationHandlersAgainstRom, PaletteHandlersFromDrawnStates) {
  for (const PaletteHandler& h : kPaletteHandlers) {
    SCOPED_TRACE(name_of(h.address));
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(
        animation_case(h.address, {}), 200, [h](Draw& d, emu::Wsc& wsc) {
          d.registers(wsc);
          const auto counter = [&d](std::uint8_t count) {
            return d.one_of<std::uint8_t>({0, static_cast<std::uint8_t>(count - 1), count, 0xFF,
                                           d.byte(0, static_cast<std::uint8_t>(count - 1)),
                                           d.byte()});
          };
          put_state(wsc, {.palette_delay = d.one_of<std::uint8_t>({1, 1, 1, 0, 2, 8}),
                          .a = counter(h.count_a),
                          .c = counter(h.count_c),
                          .block = d.one_of<std::uint16_t>({0x2400, 0xFFE0, d.word()}),
                          .df = d.chance(1, 4)});
        });
  }
}

}  // namespace
}  // namespace tamrok::test::field_animation
