// The sample cartridge's world map: the party leaves the town by its west gate through the game's
// own field loop and lands on the world, whose cells are those the Enhanced level's world view
// stands its tower on and seeds its water and beacon light from.

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "game/routines/field/field_loading/field_world.h"
#include "game/routines/registry.h"
#include "game/scene/landmark_tags.h"
#include "game/scene/light_tags.h"
#include "songs.h"
#include "town.h"
#include "world_map.h"

namespace tamrok::test {
namespace {

using namespace tamrok::cartgen;

constexpr std::uint16_t kCaller = 0x0500;

CartridgeImage world_image() {
  CartridgeImage image = field_world::image();
  write_town(image.bytes());
  write_world_map(image.bytes());
  return image;
}

// The metatile the field shows at world cell (x, y), from the unpacked grid in battery RAM.
int shown_metatile(GameRig& rig, int x, int y) {
  const std::uint8_t cell = rig.wsc().sram[static_cast<std::size_t>((x + 8) + (y + 8) * 80)];
  return rig.wsc().rom[0x150000 + 0x8000 + cell];
}

// The field's main loop from its start on `map` at (x, y), with `key` held from frame 10, run
// until `arrived` holds.
::testing::AssertionResult walk(GameRig& rig, std::uint8_t map, std::uint8_t x, std::uint8_t y, std::uint16_t key,
                                const std::function<bool()>& arrived, const char* what) {
  rig.install(game::all_routines());
  rig.set_ram8(0xD0DC, map);
  rig.set_ram8(0xD0DD, x);
  rig.set_ram8(0xD0DE, y);
  rig.set_ram8(0xC820, kTownSong);  // the song of both maps already playing: no fade on entry
  rig.set_ram8(0xC822, kTownSong);
  for (int m = 0; m < 4; ++m) rig.set_ram8(static_cast<std::uint16_t>(0xD000 + 31 * m), m == 0 ? 0x00 : 0xFF);
  rig.script_keys({{10, key}});
  const std::uint8_t enter[] = {0x9A, 0x64, 0x05, 0x00, 0x50, 0xF4};  // call 0x5000:0x0564 (game_main)
  for (std::size_t i = 0; i < sizeof enter; ++i) rig.set_ram8(static_cast<std::uint16_t>(kCaller + i), enter[i]);
  rig.cpu().cs = 0;
  rig.cpu().ip = kCaller;
  rig.cpu().flags = static_cast<std::uint16_t>(rig.cpu().flags | emu::V30MZ::kIF);
  ::testing::AssertionResult done = rig.run_until(arrived, 900, what);
  if (!done) {
    done << " on map " << int{rig.ram8(0xD0DC)} << " at (" << int{rig.ram8(0xD0DD)} << ", " << int{rig.ram8(0xD0DE)} << ")";
  }
  return done;
}

TEST(SampleWorld, TheTravellerLeavesByTheWestGateOntoTheWorldBelowItsTower) {
  CartridgeImage image = world_image();
  field_world::World w{image};
  GameRig& rig = w.rig;
  // Left (X4) held along the entrance's row to the gate.
  ASSERT_TRUE(walk(rig, kTownMap, kTownEntranceX, kTownEntranceY, emu::Wsc::kKeyX4,
                   [&] { return rig.ram8(0xD0DC) == kWorldMap && rig.ram8(0xD53A) == kWorldTileset; },
                   "the world map entered"));
  EXPECT_EQ(rig.ram8(0xD0DD), kWorldArrivalX);
  EXPECT_EQ(rig.ram8(0xD0DE), kWorldArrivalY);
  EXPECT_EQ(rig.ram8(0xD0D7), kTownMap) << "the map left behind";
  EXPECT_EQ(rig.ram8(0xD0D8), kTownGateX) << "the gate's cell";

  // The tower's cells show what the world view's landmark table asks of map 24, so it stands.
  const game::LandmarkTags landmarks;
  int tower_cells = 0;
  for (const game::Landmark& l : landmarks.landmarks) {
    if (l.map != kWorldMap || !l.enabled) continue;
    EXPECT_EQ(l.tileset, kWorldTileset) << l.id;
    for (const game::LandmarkCell& c : l.cells) {
      EXPECT_EQ(shown_metatile(rig, c.x, c.y), c.metatile) << l.id << " at (" << c.x << ", " << c.y << ")";
      ++tower_cells;
    }
  }
  EXPECT_EQ(tower_cells, 3) << "the one enabled landmark of the world: the tower";
  // Around it the ground is bare, so the world view can fill the ground under it.
  EXPECT_TRUE(landmarks.plain(kWorldMap, kWorldTileset, shown_metatile(rig, kWorldArrivalX, kWorldArrivalY)));
  EXPECT_TRUE(landmarks.plain(kWorldMap, kWorldTileset, shown_metatile(rig, kTowerX - 1, kTowerTopY)));

  // The tags seeded from this cartridge: the sea is water, the tower's top carries the beacon.
  game::LightTags tags;
  tags.seed(rig.wsc(), nullptr);
  const int sea = shown_metatile(rig, 0, 0);
  const game::WaterTag* water = tags.water(kWorldTileset, sea, 0);
  ASSERT_NE(water, nullptr) << "no water tag for the sea's metatile " << sea;
  EXPECT_TRUE(water->enabled) << water->evidence;
  const int top = shown_metatile(rig, kTowerX, kTowerTopY);
  ASSERT_NE(tags.find(kWorldTileset, top, 0), nullptr) << "no light on the tower's top " << top;
}

// The town on the world's shore takes the party back in, beside the west gate inside the walls.
TEST(SampleWorld, TheTownOnTheShoreLeadsBackInsideTheWestGate) {
  CartridgeImage image = world_image();
  field_world::World w{image};
  GameRig& rig = w.rig;
  // Down (X3) held from the sand above the town.
  ASSERT_TRUE(walk(rig, kWorldMap, kWorldTownX, kWorldTownY - 1, emu::Wsc::kKeyX3,
                   [&] { return rig.ram8(0xD0DC) == kTownMap && rig.ram8(0xD53A) == kTownTileset; },
                   "the town entered"));
  EXPECT_EQ(rig.ram8(0xD0DD), kTownGateX + 1) << "inside the gate";
  EXPECT_EQ(rig.ram8(0xD0DE), kTownGateY);
  EXPECT_EQ(rig.ram8(0xD0D7), kWorldMap) << "the map left behind";
}

}  // namespace
}  // namespace tamrok::test
