// The player's sprite: its set and palette by travel mode or member type, the pose copied into
// the alternating tile buffer, the four sprite entries and the player's field sprite mark, the
// lower half hidden or flickering by the cell's flags, the timers frame by frame with the sprite
// table's transfer, and each routine against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/field/field_map/field_map_cases.h"
#include "game/routines/field/field_sprites/routines.h"
#include "game/runtime/machine_hooks.h"

namespace tamrok::test {
namespace {

// Loaded on first use and then shared by reference, so each later rig avoids loading the cartridge
// again.
const std::vector<std::uint8_t>& sprites_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("field_sprites_standins");
  return assembled;
}

// The stand-in cartridge's sprite sets: segment 0x8000 (bank 0x38), poses at (s & 15) × 0xC00,
// palette rows 0x800 further.
std::uint16_t graphics_word(unsigned offset) {
  const std::size_t at = 0x380000 + offset;
  return static_cast<std::uint16_t>(sprites_rom()[at] | sprites_rom()[at + 1] << 8);
}
// A pose is 128 bytes, four tiles of 32, and sixteen poses fill the 0x800 bytes before the palette
// rows.
std::uint16_t pose_word(unsigned set, unsigned pose, unsigned i) {
  return graphics_word((set & 15) * 0xC00 + 128 * pose + 2 * i);
}
// Set 38, row 3: 38 & 15 = 6, so 0x4800 + 0x800 + 0x60 = 0x5060 is the first colour.
std::uint16_t palette_word(unsigned set, unsigned row, unsigned i) {
  return graphics_word((set & 15) * 0xC00 + 0x800 + 32 * row + 2 * i);
}

// Adds the ground under the player to the shared map rig; tests that never look at the cell can
// leave stand_on out.
struct Rig : field_map::Rig {
  Rig() : field_map::Rig(sprites_rom()) {}
  // A 64 × 64 attribute grid of attribute 1 with flag byte `flags`, the player at (10, 12).
  void stand_on(std::uint8_t flags) {
    // With attribute 1 everywhere, whichever cell is looked up leads to the one flag byte at
    // 0xD57C, the second of the table at 0xD57B. The position word holds x = 10 in its low byte
    // and y = 12 in its high one.
    for (unsigned i = 0; i < 4096; ++i) map(static_cast<std::uint16_t>(0x2100 + i)) = 1;
    rig.set_ram8(0xD57C, flags);
    rig.set_ram16(0xD0DD, 0x0C0A);
  }
};

TEST(PlayerSprite, SetAndPaletteComeFromTheVehicleOrTheFirstMembersType) {
  // On foot the member's type decides: type 13 gives 68 & 63 = 4, row 1. In a vehicle the type is
  // ignored: type 200 would give set 43, yet travel mode 1 must give 0x30 with row 0.
  struct Case {
    std::uint8_t travel, race, facing;
    std::uint8_t set, row, pose;
  };
  // Monster type r has set (5r + 3) & 63 and row r & 3; vehicles 0x30-0x32; facing poses 5, 1,
  // 9, 13.
  for (const Case& c : {Case{0, 7, 2, 38, 3, 9}, Case{0, 13, 0, 4, 1, 5},
                        Case{2, 7, 3, 0x31, 0, 13}, Case{1, 200, 1, 0x30, 0, 1}}) {
    Rig r;
    r.rig.set_ram8(0xD0D6, c.travel);
    r.rig.set_ram8(0xD005, c.race);
    r.rig.set_ram8(0xC810, c.facing);
    // Entered with DF set, since string copies would then run downward; the routine has to clear
    // it for the palette to land in the right place.
    r.m.regs->flags |= emu::V30MZ::kDF;
    game::initialize_player_sprite_core(r.m);
    const std::string what =
        "travel " + std::to_string(c.travel) + ", race " + std::to_string(c.race);
    EXPECT_EQ(r.rig.ram8(0xD520), c.set) << what;
    EXPECT_EQ(r.rig.ram8(0xD521), c.pose) << what;
    // 0x68 and 0x40 are x = 104 and y = 64, which centre a 16 by 16 sprite on the 224 by 144
    // screen.
    EXPECT_EQ(r.rig.ram16(0xD522), 0x0068) << what;
    EXPECT_EQ(r.rig.ram16(0xD524), 0x0040) << what;
    EXPECT_EQ(r.rig.ram8(0xD526), 0) << what;
    EXPECT_EQ(r.rig.ram8(0xD527), 0x20) << what;
    for (unsigned i = 0; i < 16; ++i) {
      // Palette 8 starts at 0xC600 + 32 * 8 = 0xC700.
      ASSERT_EQ(r.rig.ram16(static_cast<std::uint16_t>(0xC700 + 2 * i)),
                palette_word(c.set & 0x3F, c.row, i))
          << what << ": palette 8, colour " << i;
    }
    EXPECT_FALSE(r.m.regs->flags & emu::V30MZ::kDF) << "DF cleared";
  }
}

// The hook below is a lambda without captures, so it needs a global to record into; each case
// clears it first.
std::vector<std::uint16_t> g_player_sprites;

TEST(PlayerSprite, PoseTilesEntriesAndTheMarkFollowTheToggleAndTheCell) {
  struct Case {
    std::string what;
    std::uint8_t pose_byte, walk_frame, toggle, cell_flags;
    std::uint16_t vblank;
    unsigned pose;
    int counted;
    std::uint8_t mark_flag;
  };
  // Bit 6 of the pose byte adds the walk frame: 0x43 with frame 1 draws pose 4, while 0x03 stays
  // at 3. Cell flag 0x40 hides the lower half and 0x20 hides it on odd frames. In the last case
  // both are set and all four sprites show on an even frame, so 0x20 goes before 0x40.
  const Case cases[] = {
      {"still pose", 0x03, 1, 0, 0x00, 0, 3, 4, 0},
      {"walking pose, second frame", 0x43, 1, 1, 0x00, 0, 4, 4, 0},
      {"behind the scenery", 0x43, 0, 0, 0x40, 1, 3, 2, 0},
      {"flickering, odd frame", 0x02, 0, 1, 0x20, 1, 2, 2, 1},
      {"flickering, even frame", 0x02, 0, 0, 0x60, 2, 2, 4, 1},
  };
  for (const Case& c : cases) {
    Rig r;
    r.stand_on(c.cell_flags);
    r.rig.set_ram8(0xD520, 0x47);  // set 7: the top bits are not part of the set
    r.rig.set_ram8(0xD521, c.pose_byte);
    r.rig.set_ram8(0xD526, c.walk_frame);
    r.rig.set_ram8(0xD500, c.toggle);
    r.rig.set_ram16(0xC80C, c.vblank);
    // Only the low bytes reach the sprites, so 0x12 and 0x34 must vanish. x = 0xF8 is chosen to
    // wrap: the right-hand sprites, 8 further, get 0x00.
    r.rig.set_ram16(0xD522, 0x12F8);
    r.rig.set_ram16(0xD524, 0x3440);
    // Six sprites are already in the table, so the player's start at 0xC000 + 4 * 6 = 0xC018, the
    // address the hook must receive.
    r.rig.set_ram8(0xC80F, 6);
    g_player_sprites.clear();
    game::machine_hooks(r.rig.wsc())->player_sprite_hook =
        [](game::Machine&, std::uint16_t sprites) { g_player_sprites.push_back(sprites); };
    game::draw_player_sprite_core(r.m);
    // Taken out again as soon as the drawing is done, so that the hook sees this one call only.
    game::machine_hooks(r.rig.wsc())->player_sprite_hook = nullptr;
    for (unsigned i = 0; i < 64; ++i) {
      ASSERT_EQ(r.rig.ram16(static_cast<std::uint16_t>(0x4200 + 0x80 * c.toggle + 2 * i)),
                pose_word(7, c.pose, i))
          << c.what << ": tile word " << i;
    }
    // Tiles of 32 bytes from 0x4000 put tile 0x10 at 0x4200 and tile 0x14 at 0x4280, the two
    // buffers the toggle chooses between.
    const std::uint8_t tile = static_cast<std::uint8_t>(0x10 + 4 * c.toggle);
    const std::uint8_t entries[4][4] = {{tile, 0, 0x40, 0xF8},
                                        {static_cast<std::uint8_t>(tile + 1), 0, 0x40, 0x00},
                                        {static_cast<std::uint8_t>(tile + 2), 0, 0x48, 0xF8},
                                        {static_cast<std::uint8_t>(tile + 3), 0, 0x48, 0x00}};
    // All four entries are written even when two are counted. The upper pair comes first, so a
    // smaller count is enough to drop the lower half.
    for (int e = 0; e < 4; ++e) {
      for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(r.rig.ram8(static_cast<std::uint16_t>(0xC000 + 4 * (6 + e) + b)), entries[e][b])
            << c.what << ": sprite " << 6 + e << " byte " << b;
      }
    }
    EXPECT_EQ(r.rig.ram8(0xC80F), 6 + c.counted) << c.what << ": sprites counted";
    const emu::SpriteGroup& mark = r.rig.wsc().live_sprite_groups[0];
    EXPECT_EQ(mark.first, 6) << c.what;
    EXPECT_EQ(mark.entry, tile) << c.what;
    // Bit 5 alone sets the mark's flag; the 0x40 case, although it hides the lower half, must
    // leave it at 0.
    EXPECT_EQ(mark.active, c.mark_flag) << c.what << ": the mark's cell flag is bit 5";
    EXPECT_EQ(g_player_sprites, std::vector<std::uint16_t>{0xC018}) << c.what;
  }
}

TEST(PlayerSprite, FrameByFrameTheWalkCycleTurnsAtItsSpeedAndTheTableIsSent) {
  struct Case {
    std::uint8_t speed;
    int frames_to_turn;
  };
  // The turn comes after 32 / speed + 1 frames: at speed 4, eight frames use up the countdown of
  // 0x20 and the ninth turns the walk frame.
  for (const Case& c : {Case{1, 33}, Case{2, 17}, Case{4, 9}}) {
    Rig r;
    r.stand_on(0);
    r.rig.set_ram8(0xC811, 1);
    r.rig.set_ram8(0xD528, c.speed);
    r.rig.set_ram8(0xD527, 0x20);
    r.rig.set_ram8(0xD5A4, 0x20);
    r.rig.set_ram8(0xD521, 0x40);
    int turned_at = 0;
    // The limit of 64 only ends a run in which nothing turns; turned_at then stays 0 and the check
    // after the loop fails.
    for (int frame = 1; frame <= 64 && turned_at == 0; ++frame) {
      // Drawing must come before the timers: it adds the four entries that
      // advance_player_animation_timers_core then sends to the ports.
      game::draw_player_sprite_core(r.m);
      EXPECT_EQ(r.rig.ram8(0xC80F), 4) << "frame " << frame;
      const std::uint8_t toggle = r.rig.ram8(0xD500);
      game::advance_player_animation_timers_core(r.m);
      ASSERT_EQ(r.rig.wsc().in8(0x06), 4) << "sprite count port, frame " << frame;
      EXPECT_EQ(r.rig.wsc().in8(0x05), 0) << "first sprite port, frame " << frame;
      // The count goes back to 0 once sent, so the next frame's sprites start again at entry 0.
      ASSERT_EQ(r.rig.ram8(0xC80F), 0) << "frame " << frame;
      // The toggle flips every frame, so the next pose is written to the buffer that the sprites
      // just sent do not use.
      ASSERT_EQ(r.rig.ram8(0xD500), toggle ^ 1) << "tile toggle, frame " << frame;
      EXPECT_EQ(r.rig.wsc().staged_sprite_groups[0].first, 0) << "the mark sent with the table";
      if (r.rig.ram8(0xD526) == 1) turned_at = frame;
    }
    // AX then holds the people's countdown in its low byte: after 33 frames it has reloaded once
    // and lost one more, giving 0x021F; after 9 frames it is 0x0217.
    EXPECT_EQ(turned_at, c.frames_to_turn) << "speed " << +c.speed;
    // The people's countdown ran down by one per frame, reloading after 32.
    EXPECT_EQ(r.m.regs->ax, 0x0200 | (0x20 - c.frames_to_turn % 32));
  }
}

TEST(PlayerSprite, TimersStandStillWithTheWalkAnimationOff) {
  Rig r;
  r.rig.set_ram8(0xC811, 0);
  r.rig.set_ram8(0xD526, 1);
  // Both countdowns are set at the point of turning, 0 for the player and 1 for the people, so a
  // timer that still ran would show at once.
  r.rig.set_ram8(0xD527, 0);
  r.rig.set_ram8(0xD5A3, 1);
  r.rig.set_ram8(0xD5A4, 1);
  r.rig.set_ram8(0xC80F, 9);
  game::advance_player_animation_timers_core(r.m);
  EXPECT_EQ(r.m.regs->ax, 0x0200);
  EXPECT_EQ(r.rig.ram8(0xD526), 1);
  EXPECT_EQ(r.rig.ram8(0xD527), 0);
  EXPECT_EQ(r.rig.ram8(0xD5A3), 1);
  EXPECT_EQ(r.rig.ram8(0xD5A4), 1);
  EXPECT_EQ(r.rig.ram8(0xD500), 1) << "the toggle still flips";
  EXPECT_EQ(r.rig.wsc().in8(0x06), 9) << "the sprites still shown";

  r.rig.set_ram8(0xC811, 1);  // the people's frame turns as its countdown leaves 1
  game::advance_player_animation_timers_core(r.m);
  // The people's frame goes from 1 to 0 and their countdown reloads to 0x20, which is also the low
  // byte of AX below.
  EXPECT_EQ(r.rig.ram8(0xD5A3), 0);
  EXPECT_EQ(r.m.regs->ax, 0x0220);
}

TEST(PlayerSpriteAgainstRom, StandInCases) {
  // The defaults give a walking player on foot over a flickering cell on an odd frame; the rows
  // override them in the order of the fields.
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint8_t travel = 0, walk = 1, pose = 0x42, toggle = 1, flags = 0x20;
    std::uint16_t vblank = 1;
  };
  const Case cases[] = {
      {"initialize_player_sprite on foot", 0x350295},
      {"initialize_player_sprite in a vehicle", 0x350295, 3},
      {"draw_player_sprite", 0x3501C4},
      {"draw_player_sprite, still", 0x3501C4, 0, 1, 0x05, 0, 0x40, 2},
      {"advance_player_animation_timers", 0x350163},
      {"advance_player_animation_timers, walk off", 0x350163, 0, 0},
  };
  for (const Case& k : cases) {
    DiffCase c = field_map::field_case(
        k.address,
        [k](emu::Wsc& wsc) {
          for (unsigned i = 0; i < 4096; ++i)
            wsc.sram[0x2100 + i] = static_cast<std::uint8_t>(i & 3);
          // The attributes vary from 0 to 3 across the grid, so the whole flag table gets the same
          // value and the case's flags hold on every cell.
          for (unsigned a = 0; a < 32; ++a) wsc.ram[0xD57B + a] = k.flags;
          wsc.ram[0xD0DD] = 20;
          wsc.ram[0xD0DE] = 30;
          wsc.ram[0xC80C] = static_cast<std::uint8_t>(k.vblank);
          wsc.ram[0xC80F] = 3;
          wsc.ram[0xC810] = 2;
          wsc.ram[0xC811] = k.walk;
          wsc.ram[0xD0D6] = k.travel;
          wsc.ram[0xD005] = 77;
          wsc.ram[0xD500] = k.toggle;
          wsc.ram[0xD520] = 0x8B;
          wsc.ram[0xD521] = k.pose;
          wsc.ram[0xD522] = 0x68;
          wsc.ram[0xD524] = 0x40;
          wsc.ram[0xD526] = 1;
          // The countdown of 1 is smaller than the speed of 2, so the step passes zero instead of
          // landing on it.
          wsc.ram[0xD527] = 1;
          wsc.ram[0xD528] = 2;
          wsc.ram[0xD5A3] = 0;
          wsc.ram[0xD5A4] = 1;
          wsc.cpu.ax = 0x1111;
          wsc.cpu.bx = 0x2222;
          wsc.cpu.cx = 0x3333;
          wsc.cpu.dx = 0x4444;
          wsc.cpu.si = 0x5555;
          wsc.cpu.di = 0x6666;
          wsc.cpu.flags = 0x0002 | emu::V30MZ::kDF;
        },
        sprites_rom());
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The player's place, facing, pose, walking counters, vehicle and the cell flags under him drawn,
// with the sprite count and the direction flag as the frame finds them.
TEST(PlayerSpriteAgainstRom, RandomPlayers) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    // Has to follow the drawing of the registers, which would otherwise overwrite the flag; it
    // makes sure that at least about half the runs start with DF set.
    if (d.chance(1, 2)) wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kDF);
    for (unsigned i = 0; i < 4096; ++i) wsc.sram[0x2100 + i] = d.byte(0, 3);
    for (unsigned a = 0; a < 32; ++a) wsc.ram[0xD57B + a] = d.byte();
    // Coordinates from 1 to 62 keep the player off the border of the 64 by 64 grid.
    wsc.ram[0xD0DD] = d.byte(1, 62);
    wsc.ram[0xD0DE] = d.byte(1, 62);
    wsc.ram[0xC80C] = d.byte();
    wsc.ram[0xC80D] = d.byte();
    // At most 120 sprites beforehand leaves room for the player's four in the table of 128.
    wsc.ram[0xC80F] = d.byte(0, 120);
    wsc.ram[0xC810] = d.byte(0, 3);
    wsc.ram[0xC811] = d.byte(0, 1);
    wsc.ram[0xD0D6] = d.byte(0, 3);
    wsc.ram[0xD005] = d.byte();
    wsc.ram[0xD500] = d.byte(0, 1);
    wsc.ram[0xD520] = d.byte();
    // Favours one still and one walking pose byte, while the third choice can be any value at all.
    wsc.ram[0xD521] = d.one_of<std::uint8_t>({0x05, 0x42, d.byte()});
    wsc.ram[0xD522] = d.byte();
    wsc.ram[0xD524] = d.byte();
    // Walk frame, countdown and speed stay within 0 to 4, so zero, equal and overshooting
    // countdowns come up often.
    for (const std::uint16_t at : {0xD526, 0xD527, 0xD528}) wsc.ram[at] = d.byte(0, 4);
  };
  // Only drawing and the timers are run this way. No fixed set-up is passed, because the draw
  // above fills in the state.
  for (const std::uint32_t address : {0x3501C4U, 0x350163U}) {
    SCOPED_TRACE(address);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(field_map::field_case(address, nullptr, sprites_rom()), 200,
                                       draw);
  }
}

}  // namespace
}  // namespace tamrok::test
