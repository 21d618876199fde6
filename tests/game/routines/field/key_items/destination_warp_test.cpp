// The travel item and the floor warp on the synthetic field: the item's use count as the
// cartridge counts it (every count down by one, 0xFE and 0 included; a slot emptied only for ids
// below 0x80), the host's veto on the use, the refusal while travelling, and the warp itself:
// the floor's arrival cell, 64 frames of waves and fade to black with the line interrupt running,
// its hooks in order, and nothing but the audio scope for a floor out of range.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/field/field_item_effects/field_items_world.h"

namespace tamrok::test {
namespace {

using field_items::World;
using game::hooks::Event;

// Runs the warp both directly and through the travel item, each time in a fresh World. prepare()
// comes before the call, because it picks the floor and leaves known nonzero values in the
// palette, the table and the interrupt port, so that a change, or the lack of one, can be read
// back. A HookRecorder has to exist before the call to hear its hooks, which warp_hooks() then
// reduces to text for comparing in order. Elapsed time is taken as the difference of the VBlank
// counter around the call.
constexpr std::uint16_t kTravelItem = 0xBDEF;
constexpr std::uint16_t kWarp = 0xBB52;
constexpr std::uint16_t kFloor = 0xD84B;
constexpr std::uint16_t kMenuExit = 0xD84A;
constexpr std::uint16_t kVblanks = 0xC80C;
// Slots are two bytes, the id and then the uses, so this is slot 3 counted from 0, with its use
// count at kSlot + 1.
constexpr std::uint16_t kSlot = 0xD07C + 6;

// A field in white with the line interrupt's tables dirty, to see what the warp changes.
void prepare(World& w, std::uint8_t floor) {
  // Both fills are nonzero, so a 0 found afterwards was written by the warp; an untouched 0xAA
  // likewise shows that no warp started.
  for (std::uint16_t i = 0; i < 256; ++i) {
    w.rig.set_ram16(static_cast<std::uint16_t>(0xC400 + 2 * i), 0x0FFF);
    w.rig.set_ram8(static_cast<std::uint16_t>(0xDCFE + i), 0xAA);
  }
  w.rig.set_ram8(kFloor, floor);
  // A finished warp leaves 0x40 here, so bit 0 is set beforehand to make its clearing visible; a
  // refused floor must leave 0x41 as it is.
  w.rig.wsc().out8(0xB2, 0x41);
}

// The warp's own hooks, in order: events 25, 32 and 41.
std::vector<std::string> warp_hooks(const HookRecorder& recorder) {
  std::vector<std::string> out;
  for (const HookRecorder::Record& r : recorder.records()) {
    if (r.kind != HookRecorder::Kind::event) continue;
    // Other hooks recorded during the run are dropped, so only the warp's own scopes and their
    // order are compared. Event 25 with arguments 3, 0, 0 becomes "25 {3, 0, 0}".
    if (r.number != 25 && r.number != 32 && r.number != 41) continue;
    out.push_back(std::to_string(r.number) + " {" + std::to_string(r.args.a) + ", " +
                  std::to_string(r.args.b) + ", " + std::to_string(r.args.c) + "}");
  }
  return out;
}

TEST(DestinationWarp, WarpsToTheFloorOver64FramesAndLeavesTheScreenBlack) {
  World w;
  prepare(w, 5);
  HookRecorder recorder(w.rig.session());
  w.m.regs->ax = 0x1111;
  w.m.regs->cx = 0x2222;
  w.m.regs->di = 0x3333;
  const std::uint16_t vblanks = w.rig.ram16(kVblanks);
  // The limit of 80 frames leaves room for the 64 the warp takes; the reset test passes 10 to stop
  // in the middle.
  ASSERT_TRUE(w.use(kWarp, 80));
  EXPECT_EQ(w.rig.ram16(kVblanks) - vblanks, 64) << "16 passes of 4 frames";
  // Floor 5 of the arrival table: map 0x75, cell (6, 10), facing 1.
  EXPECT_EQ(w.rig.ram8(0xD0DC), 0x75);
  EXPECT_EQ(w.rig.ram8(0xD0DD), 6);
  EXPECT_EQ(w.rig.ram8(0xD0DE), 10);
  EXPECT_EQ(w.rig.ram8(0xC810), 1);
  EXPECT_EQ(w.rig.ram8(0xD0AF), 0x66) << "the first vehicle at the tower's foot";
  EXPECT_EQ(w.rig.ram8(0xD0B0), 0x20);
  EXPECT_EQ(w.rig.ram8(0xD0B1), 0x1F);
  EXPECT_EQ(w.rig.ram8(0xD6F5), 1) << "the field is rebuilt";
  EXPECT_EQ(w.rig.wsc().in8(0xB2), 0x40) << "only the VBlank interrupt left on";
  EXPECT_EQ(w.rig.ram16(0x0090), 0xBC4D);
  EXPECT_EQ(w.rig.ram16(0x0092), 0x5000) << "vector 0x24 at the warp's line handler";
  // Only the tail of the table is checked, from 0xDCFE + 144 = 0xDD8E on; prepare() had filled it
  // with 0xAA.
  for (std::uint16_t i = 144; i < 256; ++i) {
    ASSERT_EQ(w.rig.ram8(static_cast<std::uint16_t>(0xDCFE + i)), 0) << "distortion byte " << i;
  }
  for (std::uint16_t i = 0; i < 256; ++i) {
    ASSERT_EQ(w.rig.ram16(static_cast<std::uint16_t>(0xC400 + 2 * i)), 0) << "colour " << i;
  }
  EXPECT_EQ(w.m.regs->ax, 0x1111);
  EXPECT_EQ(w.m.regs->cx, 0x2222);
  EXPECT_EQ(w.m.regs->di, 0x3333);
  // The three scopes nest: 25 opens first and closes last, and 41 is innermost. Event 25 closes
  // with 0, 32 with 4 and 41 with 0.
  const std::vector<std::string> expected = {"25 {3, 0, 0}", "32 {3, 0, 0}", "41 {1, 0, 0}",
                                             "41 {0, 0, 0}", "32 {4, 0, 0}", "25 {0, 0, 0}"};
  EXPECT_EQ(warp_hooks(recorder), expected) << recorder.describe();
}

TEST(DestinationWarp, AResetMidWarpStillClosesItsScenes) {
  World w;
  prepare(w, 9);
  HookRecorder recorder(w.rig.session());
  EXPECT_FALSE(w.use(kWarp, 10)) << "the warp still running after 10 frames";
  const std::vector<std::string> open = {"25 {3, 0, 0}", "32 {3, 0, 0}", "41 {1, 0, 0}"};
  EXPECT_EQ(warp_hooks(recorder), open);
  // Starting a new generation unwinds the suspended warp. Comparing the whole list again, not just
  // its end, shows that the closing events come innermost first and none is repeated.
  w.rig.session().new_generation();
  const std::vector<std::string> closed = {"25 {3, 0, 0}", "32 {3, 0, 0}", "41 {1, 0, 0}",
                                           "41 {0, 0, 0}", "32 {4, 0, 0}", "25 {0, 0, 0}"};
  EXPECT_EQ(warp_hooks(recorder), closed) << "the unwound warp closes each scene once";
}

TEST(DestinationWarp, AFloorOutOfRangeOnlyOpensAndClosesTheAudioScope) {
  // The nearest floors on either side of the valid range 1 to 23.
  for (const std::uint8_t floor : {0, 24}) {
    World w;
    prepare(w, floor);
    HookRecorder recorder(w.rig.session());
    const std::uint16_t vblanks = w.rig.ram16(kVblanks);
    ASSERT_TRUE(w.use(kWarp, 5)) << "floor " << +floor;
    EXPECT_EQ(w.rig.ram16(kVblanks), vblanks) << "floor " << +floor;
    EXPECT_EQ(w.rig.ram8(0xD0DC), 5) << "floor " << +floor << ": map";
    EXPECT_EQ(w.rig.ram8(0xDCFE), 0xAA) << "floor " << +floor;
    EXPECT_EQ(w.rig.wsc().in8(0xB2), 0x41) << "floor " << +floor;
    const std::vector<std::string> expected = {"25 {3, 0, 0}", "25 {0, 0, 0}"};
    EXPECT_EQ(warp_hooks(recorder), expected) << "floor " << +floor;
  }
}

TEST(TravelItem, SpendsAUseAsTheCartridgeCountsThenWarps) {
  struct Case {
    const char* what;
    std::uint8_t id, uses;
    bool consume;
    std::uint8_t id_after, uses_after;
  };
  // The count drops by one with byte wraparound: 0xFE gives 0xFD and 0 gives 0xFF. Reaching 0
  // empties the slot to 0xFF, 0xFF for id 0x30, while id 0x80 stays with 0 uses. A veto keeps the
  // use but does not stop the warp, so the checks on frames and map hold for every row.
  const Case cases[] = {
      {"last use", 0x30, 1, true, 0xFF, 0xFF},
      {"last use of a kept item", 0x80, 1, true, 0x80, 0},
      {"vetoed", 0x30, 1, false, 0x30, 1},
      {"uncounted 0xFE", 0x30, 0xFE, true, 0x30, 0xFD},
      {"0 wraps to the empty mark", 0x30, 0, true, 0x30, 0xFF},
      {"3 uses", 0x7F, 3, true, 0x7F, 2},
  };
  for (const Case& c : cases) {
    World w;
    prepare(w, 2);
    w.rig.set_ram8(kSlot, c.id);
    w.rig.set_ram8(kSlot + 1, c.uses);
    int asked = 0;
    game::hooks::Args args;
    // Declared after asked and args, which the callback writes by reference, so both outlive the
    // subscription.
    const game::hooks::Subscription veto = w.rig.session().registry.subscribe(
        game::hooks::VB::consume_item_use,
        [&](game::Machine&, bool value, const game::hooks::Args& given) {
          ++asked;
          args = given;
          // Combining with the incoming value keeps a refusal that was already given.
          return value && c.consume;
        });
    w.m.regs->si = kSlot;
    w.m.regs->bx = 0x4321;
    const std::uint16_t vblanks = w.rig.ram16(kVblanks);
    ASSERT_TRUE(w.use(kTravelItem, 80)) << c.what;
    EXPECT_EQ(w.rig.ram8(kSlot), c.id_after) << c.what << ": id";
    EXPECT_EQ(w.rig.ram8(kSlot + 1), c.uses_after) << c.what << ": uses";
    EXPECT_EQ(asked, 1) << c.what;
    EXPECT_EQ(args.a, 1) << c.what;
    EXPECT_EQ(args.b, -1) << c.what;
    // The hook gets the id the slot held before the use, even in the first row, where the slot
    // ends up empty.
    EXPECT_EQ(args.c, c.id) << c.what << ": the item id";
    EXPECT_EQ(w.rig.ram16(kVblanks) - vblanks, 64) << c.what << ": the warp ran";
    EXPECT_EQ(w.rig.ram8(0xD0DC), 0x72) << c.what << ": floor 2's map";
    EXPECT_FALSE(w.carry()) << c.what;
    EXPECT_EQ(w.m.regs->si, kSlot) << c.what;
    EXPECT_EQ(w.m.regs->bx, 0x4321) << c.what;
  }
}

TEST(TravelItem, IsRefusedWhileTravellingAndForgetsTheFloor) {
  World w;
  prepare(w, 7);
  w.rig.set_ram8(0xD0D6, 1);
  // The exit flag, like floor 7 above, starts nonzero so that its clearing by the refusal can be
  // seen.
  w.rig.set_ram8(kMenuExit, 3);
  w.rig.set_ram8(kSlot, 0x30);
  w.rig.set_ram8(kSlot + 1, 2);
  w.m.regs->si = kSlot;
  // Five frames are too few for a 64-frame warp, so returning in time already shows that none ran.
  ASSERT_TRUE(w.use(kTravelItem, 5));
  EXPECT_TRUE(w.carry());
  EXPECT_EQ(w.boxes(), 1);
  EXPECT_EQ(w.rig.ram8(kFloor), 0);
  EXPECT_EQ(w.rig.ram8(kMenuExit), 0);
  EXPECT_EQ(w.rig.ram8(kSlot + 1), 2) << "no use spent";
  EXPECT_EQ(w.rig.ram8(0xD0DC), 5) << "no warp";
}

}  // namespace
}  // namespace tamrok::test
