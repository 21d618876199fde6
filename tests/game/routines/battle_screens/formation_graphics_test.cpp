// The enemy formation graphics against their stand-ins (or the game's code with TAMROK_TEST_ROM):
// the formation set behind port 0xC2 = 0xD0, the group picture records from Table 6 and the
// picture directory, the group pictures by width, flags and group count, the comparison view,
// the front layer and the palette copies; and as the host sees them: the portrait hook once per
// drawn group with the shifted position, and an edited Table 6 row reaching the record.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/rig/random_states.h"
#include "game/routines/battle_screens/battle_formation_cases.h"
#include "game/routines/battle_screens/routines.h"
#include "game/runtime/machine_hooks.h"
#include "game/runtime/session.h"

namespace tamrok::test::formation {
namespace {

constexpr std::uint32_t kLoadSet = 0x362E00;
constexpr std::uint32_t kBuildRecord = 0x3635E1;
constexpr std::uint32_t kBuildRecords = 0x36368F;
constexpr std::uint32_t kPortraits = 0x36C877;
constexpr std::uint32_t kPortrait = 0x36C8FE;
constexpr std::uint32_t kComparison = 0x36CAD6;
constexpr std::uint32_t kFrontLayer = 0x36C804;

TEST(FormationAgainstRom, SetAndRecords) {
  struct Case {
    const char* what;
    std::uint32_t address;
    std::uint8_t set, count, al;
    std::uint16_t di;
  };
  const std::vector<Case> cases = {
      {"set 5 into the target palettes", kLoadSet, 5, 3, 0, 0},
      {"set 0 into the working palettes", kLoadSet, 0, 3, 1, 0},
      {"set 46, AL = 0x80", kLoadSet, 46, 3, 0x80, 0},
      {"record of monster 10 at group 0", kBuildRecord, 5, 3, 10, 0xD500},
      {"record of monster 13 at group 2", kBuildRecord, 5, 3, 13, 0xD518},
      {"records, one group", kBuildRecords, 5, 1, 0, 0},
      {"records, two groups", kBuildRecords, 5, 2, 0, 0},
      {"records, three groups", kBuildRecords, 5, 3, 0, 0},
      {"records, count 0 builds one", kBuildRecords, 5, 0, 0, 0},
      {"records, count 4 builds one", kBuildRecords, 5, 4, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(formation_case(k.address, [k](emu::Wsc& wsc) {
      wsc.ram[0xD6CE] = k.set;
      wsc.ram[0xD6D4] = k.count;
      for (int g = 0; g < 3; ++g) wsc.ram[0xD6D5 + 2 * g] = static_cast<std::uint8_t>(11 + g);
      for (int at = 0xD500; at < 0xD524; ++at) wsc.ram[at] = 0xEE;
      wsc.cpu.ax = static_cast<std::uint16_t>(0x5A00 | k.al);
      if (k.di != 0) wsc.cpu.di = k.di;
    }));
  }
}

TEST(FormationAgainstRom, GroupPictures) {
  struct Case {
    const char* what;
    std::uint32_t address;
    std::uint8_t group, count;
    std::uint16_t position, flags;
    std::uint8_t second_members;
  };
  const std::vector<Case> cases = {
      {"group 0, 9 wide, target set", kPortrait, 0, 3, 0x0304, 0x0000, 2},
      {"group 1, 6 wide, working set", kPortrait, 1, 3, 0x030C, 0x0001, 2},
      {"group 2, 5 wide, DL = 2", kPortrait, 2, 3, 0x0314, 0x0002, 2},
      {"group 3 draws group 0", kPortrait, 3, 3, 0x0307, 0x0001, 2},
      {"DH = 1: the map alone", kPortrait, 1, 3, 0x030C, 0x0101, 2},
      {"DH = 2 loads", kPortrait, 2, 3, 0x0001, 0x0200, 2},
      {"9 wide at row 0 column 1", kPortrait, 0, 3, 0x0001, 0x0000, 2},
      {"all three", kPortraits, 0, 3, 0, 0x0000, 2},
      {"two, the second without members", kPortraits, 0, 2, 0, 0x0001, 0},
      {"two, map only", kPortraits, 0, 2, 0, 0x0100, 2},
      {"count 0 draws one", kPortraits, 0, 0, 0, 0x0001, 2},
      {"count 5 draws one", kPortraits, 0, 5, 0, 0x0001, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(formation_case(k.address, [k](emu::Wsc& wsc) {
      wsc.ram[0xD6D4] = k.count;
      wsc.ram[0xD6D8] = k.second_members;
      wsc.cpu.ax = k.address == kPortraits ? k.flags : static_cast<std::uint16_t>(0x3300 | k.group);
      wsc.cpu.bx = k.position;
      wsc.cpu.dx = k.flags;
    }));
  }
}

TEST(FormationAgainstRom, GroupPictureRandomly) {
  DiffCase c = formation_case(kPortrait, {});
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    wsc.cpu.ss = 0;
    wsc.cpu.sp = w::kStack;
    wsc.cpu.ax = static_cast<std::uint16_t>(d.byte() << 8 | d.byte(0, 4));
    wsc.cpu.dx = static_cast<std::uint16_t>(d.byte(0, 2) << 8 | d.byte(0, 2));
    // The position is a cell of the screen map, as the game passes it: row 3 with the group's
    // column, or the comparison view's rows. A row drawn from the whole byte puts the map's rows
    // across RAM, over the stack and the stand-in's call into the library, where the native
    // keeps nothing. Columns 0-2 are the edges of the 9 and 6 wide pictures' shift to the left.
    wsc.cpu.bx = static_cast<std::uint16_t>(d.byte(3, 20) << 8 |
                                            (d.chance(1, 3) ? d.byte(0, 2) : d.byte(0, 27)));
    for (int g = 0; g < 3; ++g) put_record(wsc, g, d.byte(0, 4), d.byte(0, 3));
  });
}

TEST(FormationAgainstRom, ComparisonFrontLayerAndPalettes) {
  struct Case {
    const char* what;
    std::uint32_t address;
    int first_picture, second_picture;  // records 1 and 0
    std::uint8_t al, selected, front_width;
  };
  const std::vector<Case> cases = {
      {"comparison, record 1 with 9 palettes", kComparison, 3, 1, 0, 0, 4},
      {"comparison, record 1 with 6 palettes, record 0 6 wide", kComparison, 4, 2, 0, 0, 4},
      {"comparison, record 1 with 3 palettes (9 wide), record 0 5 wide", kComparison, 1, 3, 0, 0,
       4},
      {"front layer 4 wide", kFrontLayer, 1, 2, 0, 0, 4},
      {"front layer 9 wide", kFrontLayer, 1, 2, 0, 0, 9},
      {"front layer 6 wide", kFrontLayer, 1, 2, 0, 0, 6},
      {"front layer 5 wide", kFrontLayer, 1, 2, 0, 0, 5},
      {"target palette of group 1", 0x36CBE2, 1, 2, 1, 0, 4},
      {"target palette of group 2", 0x36CBE2, 1, 2, 2, 0, 4},
      {"target palette of group 3 is group 0's", 0x36CBE2, 1, 2, 3, 0, 4},
      {"restore group 2", 0x36CC7D, 1, 2, 2, 0, 4},
      {"restore group 0xFF is group 0", 0x36CC7D, 1, 2, 0xFF, 0, 4},
      {"formation palette, group 1", 0x36CF27, 1, 2, 0, 1, 4},
      {"formation palette, group 5 is group 0", 0x36CF27, 1, 2, 0, 5, 4},
      {"own palettes, group 2", 0x36D079, 1, 2, 0, 2, 4},
      {"own palettes, group 0", 0x36D079, 1, 2, 0, 0, 4},
      {"tint 1, group 1", 0x36D10E, 1, 2, 0, 1, 4},
      {"tint 2, group 2", 0x36D15D, 1, 2, 0, 2, 4},
      {"tint 3, group 3 is group 0", 0x36D1AC, 1, 2, 0, 3, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(formation_case(k.address, [k](emu::Wsc& wsc) {
      put_record(wsc, 1, k.first_picture, 3);
      put_record(wsc, 0, k.second_picture, 1);
      // The front layer: position, then a copy of record 1 with the width under test.
      wsc.ram[0xD524] = 0x0C;
      wsc.ram[0xD525] = 0x03;
      for (int i = 0; i < 12; ++i) wsc.ram[0xD526 + i] = wsc.ram[0xD50C + i];
      wsc.ram[0xD52F] = k.front_width;
      wsc.ram[0xD70D] = k.selected;
      wsc.ram[0xD70F] = 0x99;
      wsc.cpu.ax = static_cast<std::uint16_t>(0x4400 | k.al);
    }));
  }
}

// --- As the host sees them ---

struct PortraitCall {
  int group;
  std::uint16_t position;
};
std::vector<PortraitCall>* g_portraits = nullptr;

void record_portrait(game::Machine&, int group, std::uint16_t position) {
  g_portraits->push_back({group, position});
}

struct FormationRig {
  GameRig rig{formation_rom()};
  std::vector<PortraitCall> calls;
  FormationRig() {
    formation_state(rig.wsc());
    g_portraits = &calls;
  }
  ~FormationRig() { g_portraits = nullptr; }
  game::Machine machine() { return rig.machine(); }
};

TEST(Formation, PortraitHookOncePerDrawnGroupWithTheShiftedPosition) {
  struct Case {
    const char* what;
    std::uint8_t count, second_members;
    std::vector<std::pair<int, std::uint16_t>> calls;
  };
  // Pictures 1, 2, 3 are 9, 6 and 5 cells wide.
  const std::vector<Case> cases = {
      {"three groups", 3, 2, {{0, 0x0102}, {1, 0x030B}, {2, 0x0314}}},
      {"two groups", 2, 2, {{0, 0x0105}, {1, 0x0310}}},
      {"two, the second without members", 2, 0, {{0, 0x0105}}},
      {"one group", 1, 2, {{0, 0x010A}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FormationRig r;
    r.rig.wsc().ram[0xD6D4] = k.count;
    r.rig.wsc().ram[0xD6D8] = k.second_members;
    game::Machine m = r.machine();
    ASSERT_NE(m.hooks, nullptr);
    m.hooks->enemy_portrait_hook = record_portrait;
    m.regs->cs = 0x6000;
    m.regs->ax = 0x0001;
    game::draw_enemy_group_portraits_core(m);
    ASSERT_EQ(r.calls.size(), k.calls.size());
    for (std::size_t i = 0; i < k.calls.size(); ++i) {
      EXPECT_EQ(r.calls[i].group, k.calls[i].first);
      EXPECT_EQ(r.calls[i].position, k.calls[i].second);
    }
    // The cells went to screen 1 with the group's map word added (group 0: 0x0900).
    const std::uint16_t at = static_cast<std::uint16_t>(0x1800 + 64 * (r.calls[0].position >> 8) +
                                                        2 * (r.calls[0].position & 0xFF));
    const std::uint16_t map = picture_map(1);
    const auto source = static_cast<std::uint16_t>(
        m.rd8(0xE000, map) | m.rd8(0xE000, static_cast<std::uint16_t>(map + 1)) << 8);
    EXPECT_EQ(r.rig.ram16(at), static_cast<std::uint16_t>(source + 0x0900));
    m.hooks->enemy_portrait_hook = nullptr;
  }
}

TEST(Formation, MapOnlyAndPaletteSetFlags) {
  struct Case {
    const char* what;
    std::uint16_t dx;
    bool tiles, working, target;
  };
  const std::vector<Case> cases = {
      {"DH = 1: cells only", 0x0101, false, false, false},
      {"DL = 1: working set", 0x0001, true, true, false},
      {"DL = 0: target set", 0x0000, true, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FormationRig r;
    emu::Wsc& wsc = r.rig.wsc();
    const std::uint16_t tile = 0x4000 + 32 * 808;  // group 1's first tile
    wsc.ram[tile] = 0xAB;
    const std::uint16_t working = 0xC400 + 32 * 5;
    const std::uint16_t target = 0xC600 + 32 * 5;
    const std::uint16_t working_before = r.rig.ram16(working);
    const std::uint16_t target_before = r.rig.ram16(target);
    game::Machine m = r.machine();
    m.regs->cs = 0x6000;
    m.regs->ax = 1;
    m.regs->bx = 0x030C;
    m.regs->dx = k.dx;
    game::draw_enemy_group_portrait_core(m);
    EXPECT_EQ(wsc.ram[tile] != 0xAB, k.tiles);
    EXPECT_EQ(r.rig.ram16(working) != working_before, k.working);
    EXPECT_EQ(r.rig.ram16(target) != target_before, k.target);
    EXPECT_EQ(m.regs->dx, k.dx);
  }
}

// The first map word of picture `c`, as the picture directory holds it.
std::uint16_t first_map_word(game::Machine& m, int c) {
  const std::uint16_t map = picture_map(c);
  return static_cast<std::uint16_t>(m.rd8(0xE000, map) |
                                    m.rd8(0xE000, static_cast<std::uint16_t>(map + 1)) << 8);
}

TEST(Formation, ComparisonPlacesRecordOneByItsPaletteCount) {
  FormationRig r;
  // Record 1: picture 4, 4 cells wide with 6 palettes, placed as a 6-wide picture would be
  // (column 2); record 0: picture 2, 6 cells wide (column 20).
  put_record(r.rig.wsc(), 1, 4, 0);
  put_record(r.rig.wsc(), 0, 2, 0);
  game::Machine m = r.machine();
  m.regs->cs = 0x6000;
  const emu::V30MZRegisters before = *m.regs;
  game::draw_formation_comparison_portraits_core(m);
  EXPECT_EQ(r.rig.ram16(0x1800 + 64 * 1 + 2 * 2),
            static_cast<std::uint16_t>(first_map_word(m, 4) + 0x0B28));
  EXPECT_EQ(r.rig.ram16(0x1800 + 64 * 1 + 2 * 20),
            static_cast<std::uint16_t>(first_map_word(m, 2) + 0x0900));
  EXPECT_TRUE(r.calls.empty());
  EXPECT_EQ(m.regs->ax, before.ax);
  EXPECT_EQ(m.regs->bx, before.bx);
  EXPECT_EQ(m.regs->cx, before.cx);
  EXPECT_EQ(m.regs->ds, before.ds);
}

TEST(Formation, EditedTable6RowReachesTheRecord) {
  FormationRig r;
  r.rig.session().tables.set_row(game::Table::monster_descriptors, 10, {4, 2});
  game::Machine m = r.machine();
  m.regs->ax = 10;
  m.regs->di = 0xD50C;
  game::build_formation_layer_record_core(m);
  EXPECT_EQ(r.rig.ram8(0xD717), 4);
  EXPECT_EQ(r.rig.ram8(0xD718), 2);
  EXPECT_EQ(r.rig.ram8(0xD50C + 8), 2);
  EXPECT_EQ(r.rig.ram16(0xD50C), picture_tiles(4));
  EXPECT_EQ(r.rig.ram8(0xD50C + 9), kPictureSet[4].width);
  EXPECT_EQ(r.rig.ram8(0xD50C + 11), kPictureSet[4].palettes);
  EXPECT_EQ(m.regs->dx, 0x0204);
  EXPECT_EQ(m.regs->ax, kPictureSet[4].palettes);
}

// A mod's row may name a picture past the directory's last (35): the record is picture 35's,
// with one warning naming the table and the row, so that no tile count read from other data
// reaches the group's tile copy.
TEST(Formation, EditedTable6RowPastTheLastPictureTakesTheLast) {
  const auto record_of = [](std::uint8_t picture, std::string* warnings) {
    FormationRig r;
    r.rig.session().tables.set_row(game::Table::monster_descriptors, 12, {picture, 1});
    game::Machine m = r.machine();
    m.regs->ax = 12;
    m.regs->di = 0xD50C;
    ::testing::internal::CaptureStderr();
    game::build_formation_layer_record_core(m);
    *warnings = ::testing::internal::GetCapturedStderr();
    std::vector<std::uint8_t> out(r.rig.wsc().ram.begin() + 0xD50C,
                                  r.rig.wsc().ram.begin() + 0xD50C + 12);
    out.push_back(r.rig.ram8(0xD717));
    out.push_back(static_cast<std::uint8_t>(m.regs->dx));
    return out;
  };
  std::string last_warnings;
  const std::vector<std::uint8_t> last = record_of(35, &last_warnings);
  EXPECT_EQ(last_warnings, "") << "picture 35 is the directory's own";
  for (const std::uint8_t picture : {36, 200, 255}) {
    SCOPED_TRACE("picture " + std::to_string(picture));
    std::string warnings;
    EXPECT_EQ(record_of(picture, &warnings), last) << "picture 35's record";
    const auto first = warnings.find("monster_types");
    ASSERT_NE(first, std::string::npos) << "no warning naming the table: " << warnings;
    EXPECT_NE(warnings.find("row 12: descriptor picture " + std::to_string(picture) +
                            " is past the last picture, 35; picture 35 is drawn"),
              std::string::npos)
        << warnings;
    EXPECT_EQ(warnings.find("monster_types", first + 1), std::string::npos) << "one warning";
  }
}

}  // namespace
}  // namespace tamrok::test::formation
