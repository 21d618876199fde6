// Map loading: a map built whole from its record (tiles, palettes, flags, metatiles in flip order,
// both grids, camera, music left alone), the special map ids, a blank record, a music change
// that fades out before the new id is requested, and the reset of the field's control bytes.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/field/field_loading/field_world.h"
#include "game/routines/field/field_loading/routines.h"
#include "game/routines/field/story_state/routines.h"

namespace tamrok::test {
namespace {

using field_world::World;

TEST(LoadFieldMap, BuildsTheMapFromItsRecord) {
  World w;
  w.m.regs->ax = 0x1111;
  w.m.regs->bx = 0x2222;
  w.m.regs->si = 0x3333;
  w.m.regs->ds = 0x0040;
  game::load_field_map_core(w.m);
  auto& r = w.rig;
  EXPECT_EQ(w.m.regs->ax, 0x1111);
  EXPECT_EQ(w.m.regs->bx, 0x2222);
  EXPECT_EQ(w.m.regs->si, 0x3333);
  EXPECT_EQ(w.m.regs->ds, 0x0040) << "registers kept";
  EXPECT_EQ(r.wsc().in8(0xC2), field_world::kDataBank) << "the map's bank left mapped";
  EXPECT_EQ(r.ram8(0xD52D), field_world::kDataBank);
  EXPECT_EQ(r.ram16(0xD530), 0x4000);
  EXPECT_EQ(r.ram16(0xD534), 0x5000);
  EXPECT_EQ(r.ram8(0xD59C), 1) << "dash allowed";
  const std::uint16_t encounters[] = {0xD6EF, 0xD6F2, 0xD6F0, 0xD6F3, 0xD6F1, 0xD6F4};
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(r.ram8(encounters[k]), 0x11 + k) << "record byte " << 10 + k;
  EXPECT_EQ(r.ram16(0xD59D), 0xFFC8) << "camera x for x = 3";
  EXPECT_EQ(r.ram16(0xD59F), 0xFFE0) << "camera y for y = 2";
  EXPECT_EQ(r.ram8(0xC820), field_world::kMusic) << "same music: request untouched";
  EXPECT_EQ(r.ram8(0xD53A), 6);
  EXPECT_EQ(r.ram16(0xD536), 0x1000);
  EXPECT_EQ(r.ram16(0xD538), 0x2000);
  EXPECT_EQ(r.ram8(0xD51F), 1);
  EXPECT_EQ(r.ram8(0xD51B), 0x10);
  // Tiles 0x200-0x201 (32 bytes each) from bank 0xC1, palettes 0-3 from bank 0xCF.
  for (std::uint16_t i = 0; i < 64; ++i) {
    ASSERT_EQ(r.ram8(static_cast<std::uint16_t>(0x4000 + 0x200 * 32 + i)), (i * 3 + 1) & 0xFF)
        << "tile byte " << i;
  }
  for (std::uint16_t i = 0; i < 128; ++i) {
    ASSERT_EQ(r.ram8(static_cast<std::uint16_t>(0xC600 + i)), i ^ 0x5A) << "palette byte " << i;
  }
  for (std::uint16_t i = 0; i < 32; ++i) {
    ASSERT_EQ(r.ram16(static_cast<std::uint16_t>(0xD53B + 2 * i)), 0x100 + i) << "flag word " << i;
    ASSERT_EQ(r.ram8(static_cast<std::uint16_t>(0xD57B + i)), 0x40 + i) << "flag byte " << i;
  }
  // Metatiles: base tile t = i, flips 0-3 in turn; tiles of 4t past the 512-entry palette table
  // take palette from the RAM beyond it (0 here).
  struct Metatile {
    unsigned index;
    std::uint16_t words[4];
  };
  const Metatile metatiles[] = {
      {0x00, {0x2000, 0x2201, 0x2402, 0x2603}},  // no flip
      {0x41, {0x6B05, 0x6904, 0x6F07, 0x6D06}},  // horizontal: the columns swap
      {0xC2, {0xA30A, 0xA30B, 0xA308, 0xA309}},  // vertical: the rows swap
      {0x43, {0xEF0F, 0xED0E, 0xEB0D, 0xE90C}},  // both: reversed
  };
  for (const Metatile& t : metatiles) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(w.map16(static_cast<std::uint16_t>(0x1900 + 8 * t.index + 2 * k)), t.words[k])
          << "metatile 0x" << std::hex << t.index << " word " << k;
    }
  }
  const std::vector<std::uint8_t> cells = field_world::cell_grid();
  const std::vector<std::uint8_t> attributes = field_world::attribute_grid();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    ASSERT_EQ(r.wsc().sram[i], cells[i]) << "cell " << i;
  }
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    ASSERT_EQ(r.wsc().sram[0x2100 + i], attributes[i]) << "attribute " << i;
  }
}

TEST(LoadFieldMap, OversizedGridsStopBeforeTheSaveRecords) {
  // Grids that would unpack to 0x6000 and 0x3000 bytes: far past their places, over the save
  // records from battery RAM 0x3301 on.
  CartridgeImage cartridge = field_world::image();
  const std::vector<std::uint8_t> cells(0x6000, 0x5C);
  const std::vector<std::uint8_t> attributes(0x3000, 0x3A);
  cartridge.put(field_world::rom_of_bank(field_world::kDataBank, 0x0000), game::lz_pack(cells));
  cartridge.put(field_world::rom_of_bank(field_world::kDataBank, 0x5000),
                game::lz_pack(attributes));
  World w(cartridge);
  std::vector<std::uint8_t>& sram = w.rig.wsc().sram;
  std::fill(sram.begin() + 0x3100, sram.begin() + 0x6000, std::uint8_t{0xEE});
  game::load_field_map_core(w.m);
  EXPECT_EQ(sram[0x18FF], 0x5C) << "the last of the 80 x 80 cells";
  EXPECT_EQ(sram[0x30FF], 0x3A) << "the last attribute byte";
  for (std::size_t at = 0x3100; at < 0x6000; ++at) {
    ASSERT_EQ(sram[at], 0xEE) << "battery RAM 0x" << std::hex << at << " written";
  }
}

TEST(LoadFieldMap, SpecialMapIds) {
  struct Case {
    const char* what;
    std::uint8_t map, progress, tower;
    std::uint8_t map_after, byte_db, tower_after;
  };
  const Case cases[] = {
      {"map 1, progress 2: the tower map", 1, 2, 4, 200, 1, 4},
      {"map 1, progress 1: as maps 2-23", 1, 1, 0, 1, 1, 1},
      {"map 5 raises the tower counter", 5, 0, 2, 5, 5, 5},
      {"map 5 never lowers it", 5, 0, 9, 5, 5, 9},
      {"map 0x55", 0x55, 0, 7, 0x55, 13, 7},
      {"map 24 touches neither", 24, 0, 7, 24, 0x77, 7},
  };
  for (const Case& c : cases) {
    World w;
    w.rig.set_ram8(0xD0DC, c.map);
    w.rig.set_ram8(0xD0DB, 0x77);
    w.rig.set_ram8(0xD0DA, c.tower);
    w.m.set_al(0);
    w.m.regs->dx = c.progress;
    game::write_packed_progress_core(w.m);
    game::load_field_map_core(w.m);
    EXPECT_EQ(w.rig.ram8(0xD0DC), c.map_after) << c.what;
    EXPECT_EQ(w.rig.ram8(0xD0DB), c.byte_db) << c.what;
    EXPECT_EQ(w.rig.ram8(0xD0DA), c.tower_after) << c.what;
  }
}

// The sound driver's four music records (records 4-7 of 50 bytes from 0x062C) and the fade
// fields they carry: the step (+34), its period (+35, a word), the volume the fade starts from
// (+44) and the one it ends at (+45); the fade's mode is RAM 0x0624.
constexpr std::uint16_t kMusicRecord = 0x062C + 4 * 50;
constexpr std::uint16_t kRecordBytes = 50;
constexpr std::uint16_t kFadeMode = 0x0624;

// Music records playing at volumes 9 to 12, no fade under way.
void play_music_records(World& w) {
  for (std::uint16_t k = 0; k < 4; ++k) {
    const auto r = static_cast<std::uint16_t>(kMusicRecord + k * kRecordBytes);
    w.rig.set_ram8(static_cast<std::uint16_t>(r + 8), static_cast<std::uint8_t>(9 + k));
    w.rig.set_ram8(static_cast<std::uint16_t>(r + 34), 0);
    w.rig.set_ram16(static_cast<std::uint16_t>(r + 35), 0);
    w.rig.set_ram8(static_cast<std::uint16_t>(r + 44), 0xEE);
    w.rig.set_ram8(static_cast<std::uint16_t>(r + 45), 0xEE);
  }
  w.rig.set_ram8(kFadeMode, 0);
}

// The music asked to fade out (the driver's fade mode 2): each record one step a period of two
// frames, from the volume it played at down to silence.
void expect_music_fading_out(const World& w) {
  EXPECT_EQ(w.rig.ram8(kFadeMode), 2) << "the sound driver's fade mode";
  for (std::uint16_t k = 0; k < 4; ++k) {
    SCOPED_TRACE("music record " + std::to_string(k + 4));
    const auto r = static_cast<std::uint16_t>(kMusicRecord + k * kRecordBytes);
    EXPECT_EQ(w.rig.ram8(static_cast<std::uint16_t>(r + 34)), 1) << "the fade's step";
    EXPECT_EQ(w.rig.ram16(static_cast<std::uint16_t>(r + 35)), 2) << "the fade's period";
    EXPECT_EQ(w.rig.ram8(static_cast<std::uint16_t>(r + 44)), 9 + k) << "the volume it fades from";
    EXPECT_EQ(w.rig.ram8(static_cast<std::uint16_t>(r + 45)), 0) << "the volume it fades to";
  }
}

// A record whose bank is 0 leaves blank screens, the blank metatiles and the old flags.
TEST(LoadFieldMap, ARecordWithoutDataLeavesTheOldFlags) {
  World w;
  w.rig.set_ram8(0xD0DC, 24);
  w.rig.set_ram16(0xD53B, 0xBEEF);
  w.rig.wsc().sram[0x1900] = 0x12;
  w.m.out8(0xC2, 0x33);
  game::load_field_map_core(w.m);
  EXPECT_EQ(w.rig.ram8(0xD52D), 0);
  EXPECT_EQ(w.rig.ram16(0xD53B), 0xBEEF) << "flags untouched";
  EXPECT_EQ(w.map16(0x1900), 0x1FEF);
  EXPECT_EQ(w.map16(0x1900 + 2046), 0x1FEF) << "the whole metatile table";
  EXPECT_EQ(w.rig.ram16(0x1000), 0x01FF) << "screen 1 cleared";
  EXPECT_EQ(w.rig.wsc().in8(0xC2), 0x33) << "bank port unchanged";
}

// Map 0 is no place: the music playing fades out over 32 frames and is asked for no more, both
// screens show the blank metatile, and every flag of the field is set to its blank value.
TEST(LoadFieldMap, MapZeroFadesTheMusicOutAndBlanksTheField) {
  World w;
  w.rig.install(game::all_routines());
  w.rig.set_ram8(0xD0DC, 0);
  w.rig.set_ram8(0xC820, 3);
  w.rig.set_ram8(0xC822, 3);
  play_music_records(w);
  ASSERT_TRUE(w.call(0x5000, 0x1334, 60));
  expect_music_fading_out(w);
  EXPECT_EQ(w.rig.ram8(0xC820), 0) << "no music asked for";
  EXPECT_EQ(w.rig.ram16(0xC80C), 32) << "VBlanks waited";
  for (const std::uint16_t screen : {0x1000, 0x1800}) {
    EXPECT_EQ(w.rig.ram16(screen), 0x1FEF)
        << "the blank metatile on the screen at 0x" << std::hex << screen;
  }
  for (std::uint16_t i = 0; i < 32; ++i) {
    EXPECT_EQ(w.rig.ram16(static_cast<std::uint16_t>(0xD53B + 2 * i)), 0x000F) << "flag word " << i;
    EXPECT_EQ(w.rig.ram8(static_cast<std::uint16_t>(0xD57B + i)), 0x80) << "flag byte " << i;
  }
}

TEST(LoadFieldMap, ANewMusicFadesOutOver32FramesAndTwoVblanksThenIsRequested) {
  World w;
  w.rig.install(game::all_routines());
  w.rig.set_ram8(0xC822, 3);
  w.rig.set_ram8(0xC820, 3);
  ASSERT_TRUE(w.call(0x5000, 0x1334, 60));
  EXPECT_EQ(w.rig.ram8(0xC820), field_world::kMusic) << "the new music requested";
  EXPECT_EQ(w.rig.ram8(0xC822), 0) << "no music playing until the next VBlank wait sends it";
  EXPECT_EQ(w.rig.ram16(0xC80C), 34) << "VBlanks waited";
  EXPECT_EQ(w.rig.ram8(0xD52D), field_world::kDataBank);
}

TEST(InitializeFieldControls, ResetsTheControlBytesPeopleAndWorkingPalettes) {
  World w;
  for (unsigned at = 0xC400; at < 0xC9C5; ++at)
    w.rig.set_ram8(static_cast<std::uint16_t>(at), 0x5C);
  for (unsigned at = 0xD5AE; at < 0xD6EE; ++at)
    w.rig.set_ram8(static_cast<std::uint16_t>(at), 0x5C);
  w.m.regs->flags |= emu::V30MZ::kDF;
  game::initialize_field_controls_core(w.m);
  EXPECT_EQ(w.m.regs->ax, 0);
  EXPECT_EQ(w.m.regs->di, 0xC400);
  EXPECT_EQ(w.m.regs->flags & emu::V30MZ::kDF, 0);
  for (unsigned at = 0xC400; at < 0xC600; ++at) {
    ASSERT_EQ(w.rig.ram8(static_cast<std::uint16_t>(at)), 0) << "working palette byte " << at;
  }
  for (const std::uint16_t at : {0xC80F, 0xC810, 0xC812, 0xC825, 0xC826, 0xC827, 0xC82A, 0xC82B}) {
    EXPECT_EQ(w.rig.ram8(at), 0) << std::hex << at;
  }
  for (const std::uint16_t at : {0xC811, 0xC880, 0xC881})
    EXPECT_EQ(w.rig.ram8(at), 1) << std::hex << at;
  for (int i = 0; i < 16; ++i) {
    const auto record = static_cast<std::uint16_t>(0xD5AE + 20 * i);
    for (int b = 0; b < 20; ++b) {
      const std::uint8_t expected = b == 0 ? 0xFF : (b == 15 || b == 19) ? 0x5C : 0;
      ASSERT_EQ(w.rig.ram8(static_cast<std::uint16_t>(record + b)), expected)
          << "person " << i << " byte " << b;
    }
  }
  EXPECT_EQ(w.rig.ram8(0xC600), 0x5C) << "target palettes kept";
}

}  // namespace
}  // namespace tamrok::test
