#pragma once

// A colour machine holding a synthetic world block, for the world model's tests.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "emu/wsc.h"
#include "game/scene/landmark_tags.h"
#include "game/scene/light_tags.h"
#include "game/scene/world/mode7_world.h"

namespace tamrok::game {

inline constexpr std::size_t kBlockMapHeaders = 0x35A830;
inline constexpr int kBlockTileset = 7;
inline constexpr int kBlockMap = 5;

// A colour machine with a sparse 4 MiB cartridge whose map records name tileset 7, a world block
// in bank 0 of the battery RAM (every cell metatile 0; metatile 1 is bank-1 tiles 516-519 in
// palette 2) and a scene on map 5.
class WorldBlock : public ::testing::Test {
 protected:
  void SetUp() override { make(0x10000); }

  void make(std::size_t sram) {
    std::vector<std::uint8_t> rom(4u << 20, 0);
    for (int map = 0; map < 212; ++map)
      rom[kBlockMapHeaders + 18u * static_cast<unsigned>(map)] = kBlockTileset;
    wsc = std::make_unique<emu::Wsc>(std::move(rom), sram);
    wsc->ports[0x60] = 0xE0;
    wsc->ports[0xC1] = 0;  // battery-RAM bank 0 (the machine starts with 0xFF)
    set_definition(1, {0x2204, 0x2205, 0x2206, 0x2207});
    for (int t = 0; t < 1024; ++t) wsc->ram[0x4000 + 32 * t] = static_cast<std::uint8_t>(t);
    scene->kind = PresentationScene::kField;
    scene->map = kBlockMap;
  }

  void set_definition(int metatile, CellWords words) {
    for (int q = 0; q < 4; ++q) {
      wsc->sram[0x1900 + 8u * static_cast<unsigned>(metatile) + 2u * static_cast<unsigned>(q)] =
          static_cast<std::uint8_t>(words[static_cast<std::size_t>(q)]);
      wsc->sram[0x1901 + 8u * static_cast<unsigned>(metatile) + 2u * static_cast<unsigned>(q)] =
          static_cast<std::uint8_t>(words[static_cast<std::size_t>(q)] >> 8);
    }
  }

  bool update() { return world->update(*wsc, *scene, tags, landmarks, true); }

  // The ground word of quadrant q of cell i.
  std::uint32_t word(int cell, int q) const {
    const int c = cell % 80;
    const int r = cell / 80;
    return world->surface.words[static_cast<std::size_t>((2 * r + q / 2) * 160 + 2 * c + q % 2)];
  }

  std::unique_ptr<emu::Wsc> wsc;
  std::unique_ptr<PresentationScene> scene = std::make_unique<PresentationScene>();
  std::unique_ptr<Mode7World> world = std::make_unique<Mode7World>();
  LightTags tags;
  LandmarkTags landmarks;
};

}  // namespace tamrok::game
