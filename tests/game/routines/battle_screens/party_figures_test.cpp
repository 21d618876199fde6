// The party's battle figures and status sprites: the pose table, the palettes restored from each
// member's source, the status sprites' pose offsets and slots, and the figure loader, as golden
// checks and against their stand-ins (or the game's code with TAMROK_TEST_ROM).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle_screens/battle_menus_cases.h"
#include "game/routines/battle_screens/routines.h"

namespace tamrok::test::menus {
namespace {

// The four poses lie 8 bytes apart, which is four cells of two bytes each.
constexpr std::uint16_t kStanding = 0x09E0;
constexpr std::uint16_t kBlink = 0x09E8;
constexpr std::uint16_t kAiling = 0x09F0;
constexpr std::uint16_t kKnockedOut = 0x09F8;

// Member m's palette source as battle setup leaves it: graphics m + 1, variant m % 3, palette
// 8 + m; members present with equal stats.
void loaded_party(emu::Wsc& wsc) {
  // Words are stored low byte first, two bytes per member, while the variant table at 0xD54D has
  // one byte per member. Palette sources are counted from 1, hence k + 1.
  for (int k = 0; k < 4; ++k) {
    put_member(wsc, k, 100);
    wsc.ram[0xD535 + 2 * k] = static_cast<std::uint8_t>(palette_source(k + 1));
    wsc.ram[0xD536 + 2 * k] = static_cast<std::uint8_t>(palette_source(k + 1) >> 8);
    wsc.ram[0xD53D + 2 * k] = 0x00;
    wsc.ram[0xD53E + 2 * k] = 0xB0;
    wsc.ram[0xD545 + 2 * k] = static_cast<std::uint8_t>(8 + k);
    wsc.ram[0xD546 + 2 * k] = 0;
    wsc.ram[0xD54D + k] = static_cast<std::uint8_t>(k % 3);
  }
}

// Each member has a 32-byte record from 0xD71A with the status at offset 2; the stats the tests
// change are at offsets 7 to 9. Call this after loaded_party, so that the status set here is the
// one that stands.
void status_of(emu::Wsc& wsc, int k, std::uint8_t status) {
  wsc.ram[0xD71A + 32 * k + 2] = status;
}

// The pose map of member m's figure, read back from its top-left cell.
std::uint16_t pose_of(const MenuRig& r, int m) {
  // Figures are 7 columns apart, and each member's cells are offset by a further 0x210. What
  // remains is an index into the pose maps, two bytes per cell: index 8 gives 0x09F0, the ailing
  // pose. The result means nothing if no figure was drawn.
  const int index = r.cell(1, 1 + 7 * m, 16) - 0x0700 - 0x3180 - 0x210 * m;
  return static_cast<std::uint16_t>(0x09E0 + 2 * index);
}

// The first colour word of working palette p, and the word palette source offset `at` holds.
std::uint16_t working_colour(const MenuRig& r, int p) {
  return r.ram16(static_cast<std::uint16_t>(0xC400 + 32 * p));
}
// The test graphics hold at * 3 + 1 at offset `at`. Multiplying by an odd number keeps 16-bit
// values distinct, so a colour or tile word shows exactly which offset it was copied from.
std::uint16_t source_colour(std::uint16_t at) {
  return static_cast<std::uint16_t>(at * 3 + 1);
}

struct PoseCase {
  std::string what;
  std::uint8_t status, state, phase, commanded;
  std::uint16_t pose;
};

TEST(PartyFigures, PoseTable) {
  // Member 1 is the one observed. It blinks only when it is the commanded member, the phase is 1
  // and the state is neither 0 nor 5. Status comes first: bit 0 gives the knocked-out pose
  // whatever else is set (0x83 too), and poison or curse gives the ailing one. Status 0x02 alone
  // stands still, even in phase 1.
  const std::vector<PoseCase> cases = {
      {"standing, not commanded", 0, 2, 1, 3, kStanding},
      {"commanded, phase 1", 0, 2, 1, 1, kBlink},
      {"commanded, phase 0", 0, 2, 0, 1, kStanding},
      {"commanded, phase 2", 0, 2, 2, 1, kStanding},
      {"commanded in state 0", 0, 0, 1, 1, kStanding},
      {"commanded in state 5", 0, 5, 1, 1, kStanding},
      {"commanded in state 6", 0, 6, 1, 1, kBlink},
      {"knocked out", 0x01, 2, 1, 1, kKnockedOut},
      {"knocked out and more", 0x83, 2, 1, 1, kKnockedOut},
      {"out of action alone", 0x02, 2, 1, 1, kStanding},
      {"status 3", 0x03, 2, 1, 1, kKnockedOut},
      {"poisoned", 0x10, 2, 1, 1, kAiling},
      {"cursed", 0x04, 2, 1, 1, kAiling},
  };
  for (const PoseCase& c : cases) {
    MenuRig r;
    loaded_party(r.wsc());
    status_of(r.wsc(), 1, c.status);
    r.wsc().ram[0xD6E2] = c.state;
    r.wsc().ram[0xDC17] = c.phase;
    r.wsc().ram[0xD6E1] = c.commanded;
    game::Machine m = r.machine();
    game::draw_battle_member_panels_core(m);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pose_of(r, 1), c.pose);
    // Member 0 must stay standing in every row, which catches a status or command applied to the
    // wrong member.
    EXPECT_EQ(pose_of(r, 0), kStanding);
  }
}

TEST(PartyFigures, TransformationMenuAndEmptySlots) {
  MenuRig r;
  loaded_party(r.wsc());
  status_of(r.wsc(), 2, 0x01);  // knocked out, but shown by the transformation menu
  status_of(r.wsc(), 3, 0xFF);  // empty: no figure, no palette
  r.wsc().ram[0xEC81] = 1;
  // The menu shows member 2 as standing, so its knocked-out status must not choose the pose.
  r.wsc().ram[0xD713] = 2;
  game::Machine m = r.machine();
  game::draw_battle_member_panels_core(m);
  EXPECT_EQ(pose_of(r, 2), kStanding);
  // Column 22 is 1 + 7 * 3, the top-left cell of member 3, and palette 11 is 8 + 3. Both stay 0
  // because an empty slot is skipped entirely.
  EXPECT_EQ(r.cell(1, 22, 16), 0);
  EXPECT_EQ(working_colour(r, 11), 0);
}

TEST(PartyFigures, PaletteSixWhileOutOfAction) {
  MenuRig r;
  loaded_party(r.wsc());
  status_of(r.wsc(), 2, 0x02);
  game::Machine m = r.machine();
  game::draw_battle_member_panels_core(m);
  // Out of action, member 2 takes palette 6 of its source, at 6 * 32 = 192, instead of its own
  // variant 2 at 64. Member 1 is well and keeps variant 1, at 32.
  EXPECT_EQ(working_colour(r, 10), source_colour(palette_source(3) + 192));
  EXPECT_EQ(working_colour(r, 9), source_colour(palette_source(2) + 32 * 1));
  // The target restore takes the same palette, into the working or the target set.
  for (const std::uint8_t dl : {0, 1}) {
    // A new rig, so the colour can come only from the target restore and not from the drawing
    // above.
    MenuRig t;
    loaded_party(t.wsc());
    status_of(t.wsc(), 2, 0x02);
    t.wsc().ram[0xDBFF] = 2;
    game::Machine n = t.machine();
    n.regs->dx = dl;
    game::load_target_member_palette_core(n);
    EXPECT_EQ(t.ram16(static_cast<std::uint16_t>((dl == 0 ? 0xC400 : 0xC600) + 32 * 10)),
              source_colour(palette_source(3) + 192));
    // DL chooses the set, 0 for the one at 0xC400 and 1 for the one at 0xC600, and must come back
    // unchanged.
    EXPECT_EQ(n.regs->dx, dl);
  }
}

// The pose offset a slot's first entry shows (its marks word 0x0500 + offset / 2).
int status_pose(const MenuRig& r, int slot) {
  const std::uint16_t word = r.ram16(static_cast<std::uint16_t>(0xC02C + 16 * slot));
  return ((word & 0xFF) - 0x40) * 2;
}
bool slot_hidden(const MenuRig& r, int slot) {
  for (int j = 0; j < 4; ++j) {
    // A hidden entry has 144 and 0 as its position bytes. All four entries must be moved away, or
    // part of the sprite would remain.
    if (r.ram16(static_cast<std::uint16_t>(0xC02E + 16 * slot + 4 * j)) != 0x0090) return false;
  }
  return true;
}

TEST(StatusSprites, PoseOffsetsBySeverityAndStats) {
  MenuRig r;
  loaded_party(r.wsc());
  status_of(r.wsc(), 0, 0x90);        // sleep and poison: sleep
  status_of(r.wsc(), 1, 0x0C);        // curse and blind: curse
  r.wsc().ram[0xD71A + 64 + 8] = 30;  // member 2: stat 1 lowered
  r.wsc().ram[0xD71A + 96 + 7] = 90;  // member 3: stat 0 raised,
  r.wsc().ram[0xD71A + 96 + 8] = 1;   // whatever the others
  game::Machine m = r.machine();
  // Any nonzero AX draws the sprites, while 0 only hides the slots.
  m.regs->ax = 1;
  game::draw_battle_status_sprites_core(m);
  EXPECT_EQ(status_pose(r, 0), 16);
  EXPECT_EQ(status_pose(r, 1), 64);
  EXPECT_EQ(status_pose(r, 2), 160);
  // Stat 0 is examined before stat 1, so the raised stat 0 decides even though stat 1 is lowered.
  EXPECT_EQ(status_pose(r, 3), 112);
  // The four entries form a square of two by two, 8 apart in both directions.
  const int at[4][2] = {{108, 56}, {108, 64}, {116, 56}, {116, 64}};
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(r.wsc().ram[0xC02C + 16 + 4 * j + 2], at[j][0]);
    EXPECT_EQ(r.wsc().ram[0xC02C + 16 + 4 * j + 3], at[j][1]);
  }
  EXPECT_EQ(m.regs->cx & 0xFF, 4);
}

TEST(StatusSprites, BlinkPhaseAndHiddenSlots) {
  MenuRig r;
  loaded_party(r.wsc());
  status_of(r.wsc(), 0, 0x01);  // knocked out: hidden
  status_of(r.wsc(), 2, 0x20);  // confused
  r.wsc().ram[0xDC17] = 1;
  game::Machine m = r.machine();
  m.regs->ax = 1;
  game::draw_battle_status_sprites_core(m);
  EXPECT_TRUE(slot_hidden(r, 0));
  EXPECT_TRUE(slot_hidden(r, 1));        // all stats equal
  EXPECT_EQ(status_pose(r, 2), 48 + 8);  // the second phase's words, 8 bytes on
  // Member 3 is hidden too, but its slot keeps the tile words member 2's pass wrote there.
  EXPECT_TRUE(slot_hidden(r, 3));
  // This is why a pose read from a slot proves nothing about its visibility: the offset 56 here
  // was left by member 2.
  EXPECT_EQ(status_pose(r, 3), 48 + 8);
  EXPECT_EQ(m.regs->ax, 144);
}

TEST(StatusSprites, AxZeroMovesOnlyTheSixteenPositions) {
  MenuRig r;
  // A varied pattern, so that a write of zeros or of one repeated value to the wrong byte is
  // noticed.
  for (int i = 0xC020; i < 0xC080; ++i) r.wsc().ram[i] = static_cast<std::uint8_t>(i * 7);
  const std::vector<std::uint8_t> before(r.wsc().ram.begin(), r.wsc().ram.end());
  game::Machine m = r.machine();
  m.regs->ax = 0;
  game::draw_battle_status_sprites_core(m);
  for (int i = 0; i < 0x10000; ++i) {
    // The slots take up 64 bytes from 0xC02C, and the last two bytes of each 4-byte entry are its
    // position. Those 32 bytes are the only ones allowed to change.
    const bool position = i >= 0xC02C && i < 0xC06C && (i & 3) >= 2;
    if (position) continue;
    ASSERT_EQ(r.wsc().ram[i], before[i]) << "RAM 0x" << std::hex << i;
  }
  for (int slot = 0; slot < 4; ++slot) EXPECT_TRUE(slot_hidden(r, slot));
  EXPECT_EQ(m.regs->ax, 144);
  // DL holds one bit per hidden slot, and 15 means all four.
  EXPECT_EQ(m.regs->dx & 0xFF, 15);
}

TEST(PartyFigures, LoaderStoresIntoTheSlotOfItsByte) {
  MenuRig r;
  emu::Wsc& wsc = r.wsc();
  // The record is character 2's but the destination is slot 3, so using the record's own number as
  // the slot would fail the checks below.
  wsc.ram[0xD000 + 31 * 2 + 5] = 4;  // character type 4: graphics 5, variant 1
  wsc.ram[0xDCBC] = 3;
  wsc.ram[0xDCD5] = static_cast<std::uint8_t>(896 + 48);
  wsc.ram[0xDCD6] = static_cast<std::uint8_t>((896 + 48) >> 8);
  wsc.ram[0xDCD7] = 11;
  game::Machine m = r.machine();
  m.regs->si = 0xD000 + 31 * 2;
  game::load_battle_actor_graphics_core(m);
  EXPECT_EQ(m.regs->si, 0xD000 + 31 * 2);
  EXPECT_EQ(wsc.ram[0xDCBB], 1);
  // The word tables use two bytes per slot, hence + 6 for slot 3; the variant table uses one,
  // hence + 3.
  EXPECT_EQ(r.ram16(0xD535 + 6), palette_source(5));
  EXPECT_EQ(r.ram16(0xD53D + 6), kGraphicsSegment);
  EXPECT_EQ(r.ram16(0xD545 + 6), 11);
  EXPECT_EQ(wsc.ram[0xD54D + 3], 1);
  EXPECT_EQ(r.ram16(0xD535 + 4), 0);  // slot 2, the record's own, untouched
  EXPECT_EQ(r.ram16(0xC600 + 32 * 11), source_colour(palette_source(5) + 32));
  const auto tile = [&r](int t) { return r.ram16(static_cast<std::uint16_t>(0x4000 + 32 * t)); };
  EXPECT_EQ(tile(896 + 48), source_colour(figure_tiles(5)));
  // The tiles come from separate places in the source. Tile 8 is read at 0x800, not at 8 * 32 =
  // 0x100, and tile 12 follows four tiles of 32 bytes later, at 0x880.
  EXPECT_EQ(tile(896 + 48 + 8), source_colour(figure_tiles(5) + 0x800));
  EXPECT_EQ(tile(896 + 48 + 12), source_colour(figure_tiles(5) + 0x880));
}

// --- Against the stand-ins ---

TEST(PartyFiguresAgainstRom, FiguresSpritesAndPalettes) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::function<void(emu::Wsc&)> setup;
  };
  const std::vector<Case> cases = {
      {"load slot 3", 0x361C98,
       [](emu::Wsc& wsc) {
         wsc.ram[0xD000 + 31 + 5] = 6;
         wsc.ram[0xDCBC] = 3;
         // The two bytes make 0x0390, which is 912, or 896 + 16, a different tile base from the
         // one in the golden test.
         wsc.ram[0xDCD5] = 0x90;
         wsc.ram[0xDCD6] = 0x03;
         wsc.ram[0xDCD7] = 9;
         wsc.cpu.si = 0xD000 + 31;
       }},
      {"figures", 0x362A39,
       [](emu::Wsc& wsc) {
         loaded_party(wsc);
         status_of(wsc, 0, 0x02);
         status_of(wsc, 1, 0x01);
         status_of(wsc, 3, 0xFF);
         wsc.ram[0xD6E1] = 2;
         wsc.ram[0xD6E2] = 1;
         wsc.ram[0xDC17] = 1;
       }},
      {"status sprites, AX 0", 0x3630D1, [](emu::Wsc& wsc) { wsc.cpu.ax = 0; }},
      {"status sprites", 0x3630D1,
       [](emu::Wsc& wsc) {
         loaded_party(wsc);
         status_of(wsc, 0, 0x90);
         status_of(wsc, 1, 0x02);
         wsc.ram[0xD71A + 64 + 9] = 50;
         // Phase 3 lies outside the 0 to 2 of the random draws, so this row covers a larger phase
         // value.
         wsc.ram[0xDC17] = 3;
         // 0x0100 is nonzero with a zero low byte, so it tells a test of the whole AX from a test
         // of AL alone.
         wsc.cpu.ax = 0x0100;
       }},
      {"hide slots 1 and 3", 0x36326D, [](emu::Wsc& wsc) { wsc.cpu.dx = 0x770A; }},
      {"hide none (bit 4)", 0x36326D, [](emu::Wsc& wsc) { wsc.cpu.dx = 0x0010; }},
      {"target palette, working set", 0x362D6B,
       [](emu::Wsc& wsc) {
         loaded_party(wsc);
         wsc.ram[0xDBFF] = 1;
         // DL is 0 and DH is not, so the working set must still be chosen.
         wsc.cpu.dx = 0x0100;
       }},
      {"target palette, target set, out of action", 0x362D6B,
       [](emu::Wsc& wsc) {
         loaded_party(wsc);
         status_of(wsc, 3, 0x02);
         wsc.ram[0xDBFF] = 3;
         wsc.cpu.dx = 0x0001;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TAMROK_EXPECT_SAME_AS_ROM(menu_case(c.address, c.setup));
  }
}

TEST(PartyFiguresAgainstRom, FromRandomStates) {
  for (const std::uint32_t address : {0x362A39u, 0x3630D1u}) {
    SCOPED_TRACE(address);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(menu_case(address, nullptr), 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      // The base state is laid after the random registers and before the draws below, which would
      // otherwise be overwritten. menu_case gets no setup of its own for that reason.
      loaded_party(wsc);
      for (int k = 0; k < 4; ++k) {
        // Zero is listed three times among fifteen values, so about one member in five is healthy
        // and the poses and sprites that depend on command or stats are reached.
        status_of(wsc, k,
                  d.one_of<std::uint8_t>(
                      {0, 0, 0, 1, 2, 3, 4, 8, 0x10, 0x18, 0x20, 0x40, 0x80, 0x84, 0xFF}));
        wsc.ram[0xD71A + 32 * k + 7 + d.byte(0, 2)] = d.byte(39, 43);
      }
      wsc.ram[0xD6E1] = d.byte(0, 3);
      // States 0 and 5 suppress the blink and 6 allows it, so the draw stays around those limits.
      wsc.ram[0xD6E2] = d.one_of<std::uint8_t>({0, 1, 5, 6});
      wsc.ram[0xDC17] = d.byte(0, 2);
      wsc.ram[0xEC81] = d.byte(0, 1);
      wsc.ram[0xD713] = d.byte(0, 3);
      wsc.cpu.ax = d.one_of<std::uint16_t>({0, 1, 0x0100});
    });
  }
}

}  // namespace
}  // namespace tamrok::test::menus
