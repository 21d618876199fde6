// The people's movement: the bumped or random person chosen to wander, the walks refused by the
// map's edge, the player, other people and the terrain, a walk advanced frame by frame to its
// cell, the drawing with its tiles, DMA ports, field sprite marks and hook, the wait for scripted
// walks, and each routine against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/field/field_people/people_cases.h"
#include "game/routines/field/field_people/routines.h"
#include "game/runtime/machine_hooks.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using people::record;
using people::Rig;

// Writes people as 20-byte records into RAM, runs the wandering and drawing routines on them, and
// checks the record bytes, sprite entries and DMA ports that result. no_people and place lay out
// the records, and next_draw_from with index_for_direction fixes the random draw, so a test
// decides which way a person turns. npc_ai_trigger_move_core starts a walk; repeated calls of
// advance_and_draw_npcs_core carry it on and draw. The later tests hand similar states to the
// differential check, with frames and interrupts running where the routine waits.
constexpr std::uint16_t kRandomCounter = 0xC80A;

// A person standing at (x, y), wandering unless told otherwise, drawn with palette slot `slot`.
void place(emu::Wsc& wsc, int i, std::uint8_t x, std::uint8_t y, std::uint8_t flags,
           std::uint8_t pose = 0x41) {
  // Bytes 2 and 3 are the cell walked to, 4 and 5 the cell walked from, 6 to 9 the position in
  // half pixels, 32 to a cell; at rest they agree. Cell 10 gives 320, stored as 0x40, 0x01. Byte
  // 14 counts the cells to go and byte 18 the bumps. In the flags, bit 7 lets a person wander,
  // bits 0 to 2 are the palette slot, and 0x08, 0x10 and 0x20 mean hidden, drawn whole and
  // blinking.
  const std::uint16_t at = record(i);
  const std::uint8_t bytes[20] = {pose,
                                  0x05,
                                  x,
                                  y,
                                  x,
                                  y,
                                  static_cast<std::uint8_t>(32 * x),
                                  static_cast<std::uint8_t>((32 * x) >> 8),
                                  static_cast<std::uint8_t>(32 * y),
                                  static_cast<std::uint8_t>((32 * y) >> 8),
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0x05,
                                  0,
                                  flags,
                                  0,
                                  0};
  for (int k = 0; k < 20; ++k) wsc.ram[at + k] = bytes[k];
}

// 0xFF in the pose byte is enough to mark a record empty; the other 19 bytes keep what they held.
// Call it before place, whose people it would otherwise remove.
void no_people(emu::Wsc& wsc) {
  for (int i = 0; i < 16; ++i) wsc.ram[record(i)] = 0xFF;
}

// The random counter set so that the next draw reads table index `index` (VBlank counter 0); the
// stand-in's table holds (i × 37 + 11) & 0x3F.
void next_draw_from(emu::Wsc& wsc, std::uint8_t index) {
  // The draw steps the counter before reading, hence index - 1; index 0 is stored as 0xFF and
  // wraps. The VBlank counter at 0xC80C is zeroed too, so a test that needs a frame number must
  // write it afterwards.
  wsc.ram[kRandomCounter] = static_cast<std::uint8_t>(index - 1);
  wsc.ram[kRandomCounter + 1] = 0;
  wsc.ram[0xC80C] = 0;
  wsc.ram[0xC80D] = 0;
}
// Finds the first table index whose value has the direction in its low two bits. Modulo 4 the
// formula is i + 3, so directions 0, 1, 2 and 3 come from indexes 1, 2, 3 and 0. The loop has no
// other end, so the argument must be 0 to 3.
std::uint8_t index_for_direction(int direction) {
  for (int i = 0;; ++i) {
    if (((i * 37 + 11) & 3) == direction) return static_cast<std::uint8_t>(i);
  }
}

TEST(PeopleWandering, ABumpedPersonIsTriedFirstAndItsCounterReset) {
  Rig r;
  people::flat_map(r.rig.wsc(), 0, 0);
  no_people(r.rig.wsc());
  place(r.rig.wsc(), 2, 10, 10, 0x81);
  place(r.rig.wsc(), 5, 20, 20, 0x01);  // not a wanderer
  // 29 is one bump short of the 30 at which a person is tried, so the first call picks record 5,
  // whose flags lack bit 7.
  r.rig.set_ram8(record(2) + 18, 29);
  r.rig.set_ram8(record(5) + 18, 30);
  next_draw_from(r.rig.wsc(), 0);
  game::npc_ai_trigger_move_core(r.m);
  EXPECT_EQ(r.rig.ram8(record(5) + 18), 0) << "the bumped person's counter";
  EXPECT_EQ(r.rig.ram8(record(2) + 18), 29);
  EXPECT_EQ(r.rig.ram8(record(5)), 0x41) << "a person who does not wander stays";
  // 0x00FF is what next_draw_from stored for index 0, so the counter has not been stepped.
  EXPECT_EQ(r.rig.ram16(kRandomCounter), 0x00FF) << "no draw for a bumped person who stays";
  EXPECT_EQ(r.rig.ram8(0xD5A5), 0) << "the rotating index waits";

  r.rig.set_ram8(record(2) + 18, 30);
  next_draw_from(r.rig.wsc(), index_for_direction(1));  // right
  game::npc_ai_trigger_move_core(r.m);
  // Bytes 2 and 3 already name the destination (11, 10), while 4 and 5 keep (10, 10) and the
  // position is still 320, 320. Byte 10 is the step across, 2 half pixels a frame, byte 14 the one
  // cell to go, and pose bit 7 marks the walk.
  EXPECT_EQ(r.bytes(record(2), 15), (std::vector<std::uint8_t>{0xC5, 0x05, 11, 10, 10, 10, 0x40,
                                                               0x01, 0x40, 0x01, 2, 0, 0, 0, 1}));
}

TEST(PeopleWandering, AWalkIsRefusedByTheEdgeThePlayerPeopleAndTerrain) {
  struct Case {
    std::string what;
    int direction;  // 0 up, 1 right, 2 down, 3 left
    std::uint8_t x, y;
    std::uint16_t flags;
    bool walks;
  };
  // The terrain cases walk down from (10, 10) with the same flags word on the map. Bits 15 and 14
  // refuse outright; bit 0 refuses unless bit 12 or 13 is set as well. The player case steps up
  // from (10, 6) onto (10, 5).
  const Case cases[] = {
      {"free", 2, 10, 10, 0x0000, true},
      {"off the top", 0, 10, 0, 0x0000, false},
      {"off the right", 1, 63, 10, 0x0000, false},
      {"into the player", 0, 10, 6, 0x0000, false},
      {"into another person's second cell", 3, 31, 30, 0x0000, false},
      {"a bit-15 cell", 2, 10, 10, 0x8000, false},
      {"a bit-14 cell", 2, 10, 10, 0x4000, false},
      {"a bit-0 cell", 2, 10, 10, 0x0001, false},
      {"a bit-0 cell with bit 12", 2, 10, 10, 0x1001, true},
      {"a bit-0 cell with bit 13", 2, 10, 10, 0x2001, true},
  };
  for (const Case& c : cases) {
    Rig r;
    people::flat_map(r.rig.wsc(), c.flags, 0);
    no_people(r.rig.wsc());
    r.rig.set_ram16(0xD0DD, 0x050A);  // the player at (10, 5)
    place(r.rig.wsc(), 0, c.x, c.y, 0x81);
    place(r.rig.wsc(), 7, 32, 30, 0x01);
    // Byte 4 becomes 30 while byte 2 stays 32, so this record holds both (32, 30) and (30, 30).
    // The person at (31, 30) walking left would enter the second.
    r.rig.set_ram8(record(7) + 4, 30);  // walking from (30, 30)
    r.rig.set_ram8(record(0) + 18, 30);
    next_draw_from(r.rig.wsc(), index_for_direction(c.direction));
    game::npc_ai_trigger_move_core(r.m);
    EXPECT_EQ(r.rig.ram8(record(0) + 14), c.walks ? 1 : 0) << c.what;
    EXPECT_EQ((r.rig.ram8(record(0)) & 0x80) != 0, c.walks) << c.what;
  }
}

TEST(PeopleWalking, AWalkEndsOnItsCellAfterSixteenFrames) {
  Rig r;
  people::flat_map(r.rig.wsc(), 0, 0);
  no_people(r.rig.wsc());
  place(r.rig.wsc(), 0, 10, 10, 0x89);  // hidden: still walks
  r.rig.set_ram8(record(0) + 18, 30);
  next_draw_from(r.rig.wsc(), index_for_direction(2));  // down
  game::npc_ai_trigger_move_core(r.m);
  // 32 half pixels at 2 a frame make 16 frames. The first ASSERT shows that byte 14 stays 1 until
  // the last step is taken, which brings the position to 352, or 0x0160.
  for (int frame = 1; frame <= 16; ++frame) {
    ASSERT_EQ(r.rig.ram8(record(0) + 14), 1) << "frame " << frame;
    game::advance_and_draw_npcs_core(r.m);
    ASSERT_EQ(r.rig.ram16(record(0) + 8), 320 + 2 * frame) << "frame " << frame;
  }
  // On arrival the cell walked from becomes (10, 11) too, the step and the count are 0 and pose
  // bit 7 is clear, so the record is at rest again.
  EXPECT_EQ(r.bytes(record(0), 19),
            (std::vector<std::uint8_t>{0x46, 0x05, 10, 11, 10, 11, 0x40, 0x01, 0x60, 0x01, 0, 0, 0,
                                       0, 0, 0x05, 0, 0x89, 0}));
  EXPECT_EQ(r.rig.ram8(0xC80F), 0) << "a hidden person is never drawn";
}

struct NpcCall {
  std::uint16_t record, sprites;
  std::uint8_t pose;
};
std::vector<NpcCall> g_npc_calls;

TEST(PeopleDrawing, OnlyPeopleInViewAreDrawnEachWithItsOwnTilesAndTransfer) {
  // 0xD500 switches between two blocks of four tiles per person: the first person drawn starts at
  // tile 24 or 28, the second at 32 or 36.
  for (const std::uint8_t toggle : {0, 1}) {
    Rig r;
    people::flat_map(r.rig.wsc(), 0, 0);
    no_people(r.rig.wsc());
    r.rig.set_ram16(0xD59D, 0x0100);  // camera at (256, 64) pixels
    r.rig.set_ram16(0xD59F, 0x0040);
    r.rig.set_ram8(0xD500, toggle);
    r.rig.set_ram8(0xD5A3, 1);
    r.rig.set_ram8(0xD5A7, 0x03);  // slot 1's set
    r.rig.set_ram8(0xC80F, 2);
    // The screen place is the cell times 16 minus the camera: 31 * 16 - 256 = 240. Records 1 and 4
    // are skipped and use up no tiles, so record 3 gets the first block and record 6 the second.
    place(r.rig.wsc(), 1, 31, 4, 0x01);         // sx = 240: outside
    place(r.rig.wsc(), 3, 15, 3, 0x01, 0x42);   // sx = -16, sy = -16: drawn
    place(r.rig.wsc(), 4, 20, 14, 0x01);        // sy = 160: outside
    place(r.rig.wsc(), 6, 30, 13, 0x01, 0x03);  // sx = 224, sy = 144: drawn
    g_npc_calls.clear();
    game::machine_hooks(r.rig.wsc())->npc_sprite_hook =
        [](game::Machine&, std::uint16_t at, std::uint16_t sprites, std::uint8_t pose) {
          g_npc_calls.push_back({at, sprites, pose});
        };
    game::advance_and_draw_npcs_core(r.m);
    game::machine_hooks(r.rig.wsc())->npc_sprite_hook = nullptr;
    const int first = 24 + 4 * toggle, second = 32 + 4 * toggle;
    // An entry is tile, attributes, y, x, and 0xF0 is -16. Two entries were taken before, so these
    // start at 0xC000 + 2 * 4. Attribute 2 is slot 1 placed in bits 9 to 11 of the tile word.
    const std::vector<std::uint8_t> expected = {
        static_cast<std::uint8_t>(first),      2, 0xF0, 0xF0,
        static_cast<std::uint8_t>(first + 1),  2, 0xF0, 0xF8,
        static_cast<std::uint8_t>(first + 2),  2, 0xF8, 0xF0,
        static_cast<std::uint8_t>(first + 3),  2, 0xF8, 0xF8,
        static_cast<std::uint8_t>(second),     2, 0x90, 0xE0,
        static_cast<std::uint8_t>(second + 1), 2, 0x90, 0xE8,
        static_cast<std::uint8_t>(second + 2), 2, 0x98, 0xE0,
        static_cast<std::uint8_t>(second + 3), 2, 0x98, 0xE8};
    EXPECT_EQ(r.bytes(0xC008, 32), expected) << "toggle " << +toggle;
    EXPECT_EQ(r.rig.ram8(0xC80F), 10) << "toggle " << +toggle;
    // The last transfer: record 6's pose 3 (not animated) of set 3 into tiles `second` on; the
    // DMA's address registers are left 128 bytes on, as after any transfer.
    EXPECT_EQ(r.rig.wsc().in8(0x44), ((second + 4) & 7) << 5);
    EXPECT_EQ(r.rig.wsc().in8(0x45), (((second + 4) >> 3) & 0x1F) | 0x40);
    // A set takes 0xC00 bytes, 24 poses of 128. Set 3 starts at 0x2400, pose 3 adds 0x180 and the
    // finished transfer 0x80, giving 0x2600.
    EXPECT_EQ(r.rig.wsc().in8(0x40) | r.rig.wsc().in8(0x41) << 8, 3 * 0xC00 + 128 * 3 + 128);
    EXPECT_EQ(r.rig.wsc().in8(0x42), 0x0B) << "set 3's bank";
    ASSERT_EQ(g_npc_calls.size(), 2u);
    EXPECT_EQ(g_npc_calls[0].record, record(3));
    EXPECT_EQ(g_npc_calls[0].sprites, 0xC008);
    // Pose 0x42 has bit 6 set, so the frame in 0xD5A3 is added to its 2; record 6's pose 0x03
    // lacks the bit and stays 3.
    EXPECT_EQ(g_npc_calls[0].pose, 3) << "pose 2 plus the people's frame";
    EXPECT_EQ(g_npc_calls[1].sprites, 0xC018);
    const auto& marks = r.rig.wsc().live_sprite_groups;
    for (int i = 0; i < 16; ++i) {
      // The first member is an index into the sprite entries: 2 after the two taken ones, then 6
      // four sprites later, and -1 for a person not drawn.
      const int expected_first = i == 3 ? 2 : i == 6 ? 6 : -1;
      EXPECT_EQ(marks[1 + i].first, expected_first) << "mark of record " << i;
    }
    EXPECT_EQ(marks[1 + 6].entry, second | 1 << 9) << "tile with the slot in bits 9-11";
  }
}

TEST(PeopleDrawing, CellFlagsAndBlinkingDecideWhatIsCounted) {
  struct Case {
    std::string what;
    std::uint8_t flags, cell;
    std::uint16_t vblank;
    int counted;
    std::int32_t mark_first;
    std::uint8_t mark_flag;
  };
  // A whole person is four sprites. Cell flag 0x40 leaves two counted; 0x20 leaves two on the odd
  // frame and four on the even one, with the mark's flag set on both. Person flag 0x10 overrides
  // both, as 0x60 on an odd frame still counts 4. Blinking hides a person at VBlank 8 but not at
  // 0, and then there is no mark.
  const Case cases[] = {
      {"plain", 0x01, 0x00, 0, 4, 0, 0},
      {"behind the scenery", 0x01, 0x40, 0, 2, 0, 0},
      {"flickering, odd frame", 0x01, 0x20, 1, 2, 0, 1},
      {"flickering, even frame", 0x01, 0x20, 2, 4, 0, 1},
      {"drawn whole", 0x11, 0x60, 1, 4, 0, 0},
      {"blinking, shown", 0x21, 0x00, 0, 4, 0, 0},
      {"blinking, hidden", 0x21, 0x00, 8, 0, -1, 0},
  };
  for (const Case& c : cases) {
    Rig r;
    people::flat_map(r.rig.wsc(), 0, c.cell);
    no_people(r.rig.wsc());
    r.rig.set_ram16(0xC80C, c.vblank);
    place(r.rig.wsc(), 0, 5, 5, c.flags);
    game::advance_and_draw_npcs_core(r.m);
    EXPECT_EQ(r.rig.ram8(0xC80F), c.counted) << c.what;
    EXPECT_EQ(r.rig.wsc().live_sprite_groups[1].first, c.mark_first) << c.what;
    EXPECT_EQ(r.rig.wsc().live_sprite_groups[1].active, c.mark_flag) << c.what;
  }
}

TEST(PeopleAgainstRom, StandInCases) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint8_t draw_index = 0, bumps = 0, cell = 0x20;
    std::uint16_t vblank = 0, terrain = 0x0000;
    bool frames = false, first_walking = false;
  };
  const Case cases[] = {
      {"npc_ai_trigger_move, a bumped person", 0x35285A, 3, 30},
      {"npc_ai_trigger_move, a lucky draw", 0x35285A, 0, 0},
      {"npc_ai_trigger_move, an unlucky draw", 0x35285A, 1, 0},
      {"npc_ai_trigger_move, blocked terrain", 0x35285A, 3, 30, 0, 0, 0x8000},
      // Record 0 is bumped but already on its way: it does not start a second walk.
      {"npc_ai_trigger_move, the bumped person already walking", 0x35285A, 3, 30, 0x20, 0, 0, false,
       true},
      {"advance_and_draw_npcs", 0x35297E, 0, 0, 0x20, 1},
      {"advance_and_draw_npcs, blinking frame", 0x35297E, 0, 0, 0x40, 8},
      {"wait_npc_movements, two walking", 0x35282F, 0, 0, 0, 0, 0, true},
  };
  for (const Case& k : cases) {
    DiffCase c = field_map::field_case(
        k.address,
        [k](emu::Wsc& wsc) {
          people::flat_map(wsc, k.terrain, k.cell);
          no_people(wsc);
          // Eight people stand in the even records, from (8, 6) to (36, 20). i & 0x38 sets the
          // hidden bit from record 8 on, and i % 7 spreads the palette slots.
          for (int i = 0; i < 16; i += 2) {
            place(wsc, i, static_cast<std::uint8_t>(8 + 2 * i), static_cast<std::uint8_t>(6 + i),
                  static_cast<std::uint8_t>(0x80 | (i & 0x38) | (i % 7)),
                  static_cast<std::uint8_t>(0x40 | i));
          }
          place(wsc, 3, 20, 20, 0x82, 0xC3);  // walking right, one cell to go
          wsc.ram[record(3) + 10] = 2;
          // place writes a person at rest, so the step and the cells to go are added by hand. At
          // 16 frames a cell, three cells take 48 frames and record 5's two take 32, so one walk
          // ends while the other goes on.
          wsc.ram[record(3) + 14] = k.frames ? 3 : 1;
          if (k.frames) {  // and a second walk, two cells down the row
            place(wsc, 5, 30, 14, 0x82, 0xC5);
            wsc.ram[record(5) + 10] = 2;
            wsc.ram[record(5) + 14] = 2;
          } else {
            wsc.ram[record(5)] = 0xFF;
          }
          wsc.ram[record(0) + 18] = k.bumps;
          if (k.first_walking) wsc.ram[record(0)] |= 0x80;
          for (int slot = 0; slot < 8; ++slot)
            wsc.ram[0xD5A6 + slot] = static_cast<std::uint8_t>(slot * 9);
          wsc.ram[0xD59D] = 0x40;
          wsc.ram[0xD59F] = 0x20;
          wsc.ram[0xD5A3] = 1;
          wsc.ram[0xD5A5] = 0x0F;
          wsc.ram[0xD500] = 1;
          wsc.ram[0xC80F] = 5;
          wsc.ram[0xD0DD] = 3;
          wsc.ram[0xD0DE] = 3;
          next_draw_from(wsc, k.draw_index);
          // Has to follow next_draw_from, which zeroes this byte and would wipe the case's frame
          // number.
          wsc.ram[0xC80C] = static_cast<std::uint8_t>(k.vblank);
          wsc.cpu.ax = 0x1111;
          wsc.cpu.bx = 0x2222;
          wsc.cpu.cx = 0x3333;
          wsc.cpu.dx = 0x4444;
          wsc.cpu.si = 0x5555;
          wsc.cpu.di = 0x6666;
          wsc.cpu.bp = 0x7777;
          wsc.cpu.flags = 0x0002;
        },
        people::standin_rom());
    c.callees = {field_map::row_at(0x3401BD)};  // random_byte
    if (k.frames) {
      // The walks advance through the field frame's own body, frame by frame on both sides, its
      // map effect held back; the frames are counted by the cartridge's VBlank handler.
      for (const std::uint32_t address : {0x3505A6, 0x3501C4, 0x35297E, 0x350163, 0x340009}) {
        c.callees.push_back(field_map::row_at(address));
      }
      // Copied out first, because c.setup is replaced by a lambda that still needs to run the
      // earlier setup.
      const auto setup = c.setup;
      c.setup = [setup](emu::Wsc& wsc) {
        setup(wsc);
        wsc.ram[0xD519] = 1;
        field_map::route_field_vblank(wsc);
        // The earlier setup leaves flags at 0x0002, with interrupts off. The wait depends on
        // frames counted by the VBlank interrupt, so IF is set after that setup has run.
        wsc.cpu.flags = 0x0002 | emu::V30MZ::kIF;
      };
      c.frame_waits = true;
      c.interrupts_at_frames = true;
      c.frame_budget = 120;
    }
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test

namespace tamrok::test {
namespace {

// The drawing's base state for comparisons: a flat map, nobody, the camera at (64, 32) pixels.
void drawing_state(emu::Wsc& wsc, std::uint8_t cell) {
  people::flat_map(wsc, 0x0000, cell);
  no_people(wsc);
  for (int slot = 0; slot < 8; ++slot) wsc.ram[0xD5A6 + slot] = static_cast<std::uint8_t>(slot * 9);
  wsc.ram[0xD59D] = 0x40;
  wsc.ram[0xD59F] = 0x20;
  wsc.ram[0xD5A3] = 1;
  wsc.ram[0xC80F] = 5;
  wsc.cpu.flags = 0x0002;
}

// The view's edges: a person is drawn while (x, y) - camera + 16 stays within 0xFF across and
// 0xAF down, so at 239 and 159 (and -16), not at 240, 160 or -17.
TEST(PeopleAgainstRom, TheViewsEdges) {
  struct Case {
    const char* what;
    std::uint16_t x, y;  // the person's half-pixel position; the camera is at (64, 32)
  };
  // Positions are doubled because records hold half pixels: the last column in view is 2 * 303 =
  // 606. Adding 16 turns 239 into 255, still in, and 240 into 256, out; -16 becomes 0 and -17
  // becomes -1, out again.
  const Case cases[] = {
      {"right edge, in", 2 * (64 + 239), 2 * (32 + 60)},
      {"right edge, out", 2 * (64 + 240), 2 * (32 + 60)},
      {"bottom edge, in", 2 * (64 + 100), 2 * (32 + 159)},
      {"bottom edge, out", 2 * (64 + 100), 2 * (32 + 160)},
      {"bottom edge, one in", 2 * (64 + 100), 2 * (32 + 158)},
      {"left edge, in", 2 * (64 - 16), 2 * (32 + 60)},
      {"left edge, out", 2 * (64 - 17), 2 * (32 + 60)},
      {"top edge, in", 2 * (64 + 50), 2 * (32 - 16)},
      {"top edge, out", 2 * (64 + 50), 2 * (32 - 17)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = field_map::field_case(
        0x35297E,
        [k](emu::Wsc& wsc) {
          drawing_state(wsc, 0x00);
          place(wsc, 2, 5, 5, 0x01, 0x41);
          // Replaces the position that place derived from cell (5, 5), low byte first. The cell
          // bytes stay as they are, so the cases vary the position alone.
          for (int b = 0; b < 2; ++b) {
            wsc.ram[record(2) + 6 + b] = static_cast<std::uint8_t>(k.x >> (8 * b));
            wsc.ram[record(2) + 8 + b] = static_cast<std::uint8_t>(k.y >> (8 * b));
          }
        },
        people::standin_rom());
    c.callees = {field_map::row_at(0x3401BD)};
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Sixteen records drawn at random: empty, hidden, blinking, walking, drawn whole or not, any
// palette slot, near the view's edges and beyond, over random cell flags and frames.
TEST(PeopleAgainstRom, AdvanceAndDrawNpcsFromRandomStates) {
  // The fixed setup empties the sixteen records, and the random draw builds on it: a record it
  // skips has to hold 0xFF already.
  DiffCase c = field_map::field_case(
      0x35297E, [](emu::Wsc& wsc) { drawing_state(wsc, 0x00); }, people::standin_rom());
  c.callees = {field_map::row_at(0x3401BD)};
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    // Entry 1 of the flag bytes at 0xD57B; the four values give bits 0x20 and 0x40 neither, alone
    // and together.
    wsc.ram[0xD57C] = d.one_of<std::uint8_t>({0x00, 0x20, 0x40, 0x60});
    const std::uint16_t left = d.word(0, 0x300);
    const std::uint16_t top = d.word(0, 0x300);
    wsc.ram[0xD59D] = static_cast<std::uint8_t>(left);
    wsc.ram[0xD59E] = static_cast<std::uint8_t>(left >> 8);
    wsc.ram[0xD59F] = static_cast<std::uint8_t>(top);
    wsc.ram[0xD5A0] = static_cast<std::uint8_t>(top >> 8);
    wsc.ram[0xD500] = d.byte(0, 1);
    wsc.ram[0xD5A3] = d.byte(0, 3);
    wsc.ram[0xC80F] = d.byte(0, 12);
    wsc.ram[0xC80C] = d.byte();
    const std::vector<std::uint8_t> sets = d.distinct_bytes(8, 0, 0x0F);
    for (int slot = 0; slot < 8; ++slot) wsc.ram[0xD5A6 + slot] = sets[slot];
    for (int i = 0; i < 16; ++i) {
      if (d.chance(1, 4)) continue;  // left empty
      const auto cx = static_cast<std::uint8_t>((left >> 4) + d.in(0, 17) - 1);
      const auto cy = static_cast<std::uint8_t>((top >> 4) + d.in(0, 12) - 1);
      place(wsc, i, cx, cy, d.byte(), static_cast<std::uint8_t>(d.byte(0, 7) | 0x40));
      // Drawn separately from the cell, in half pixels: from 40 before the camera to 520 past it,
      // or -20 to 260 pixels, which crosses both the -16 and the 239 edge. With the camera near 0
      // a negative result wraps to 16 bits.
      const std::uint16_t x = static_cast<std::uint16_t>(2 * left + d.in(0, 2 * 280) - 40);
      const std::uint16_t y = static_cast<std::uint16_t>(2 * top + d.in(0, 2 * 200) - 40);
      // Runs after place, which would otherwise overwrite these bytes with the cell's own
      // position.
      for (int b = 0; b < 2; ++b) {
        wsc.ram[record(i) + 6 + b] = static_cast<std::uint8_t>(x >> (8 * b));
        wsc.ram[record(i) + 8 + b] = static_cast<std::uint8_t>(y >> (8 * b));
      }
    }
  });
}

}  // namespace
}  // namespace tamrok::test
