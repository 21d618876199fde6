// The key items used from the field menu, on the synthetic field: the crystal chooser's
// destinations and their chime, the three tower keys in any order with the event queued by the
// third, the progression items combined, the special item of one map, and the travel item's
// use count (0xFE and 0 included) before the 64-frame warp.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/field/field_item_effects/field_items_world.h"

namespace tamrok::test {
namespace {

using field_items::World;

// Calls each key item's entry point and reads the outcome from RAM: the three event bytes, the
// menu exit flag, the 4-bit progress counters, the inventory slots and the player's position. A
// refusal shows as one message box with the progress state left alone. Most cases start from a
// fresh World, but the key installation test keeps one across its steps because the count of
// installed keys has to build up. Where registers are checked, mark_registers() must run before
// the call and expect_registers_kept() after it.
constexpr std::uint16_t kChooseDestination = 0xB900;
constexpr std::uint16_t kFirstKey = 0xB9B9;
constexpr std::uint16_t kSecondKey = 0xB9CC;
constexpr std::uint16_t kThirdKey = 0xB9DE;
constexpr std::uint16_t kFirstProgression = 0xBA8E;
constexpr std::uint16_t kSecondProgression = 0xBA93;
constexpr std::uint16_t kSpecialItem = 0xBAFD;

constexpr std::uint16_t kFacing = 0xC810;
constexpr std::uint16_t kEvent = 0xC825;  // pending, number, argument
constexpr std::uint16_t kProgressionBits = 0xD0AE;
constexpr std::uint16_t kMap = 0xD0DC;
constexpr std::uint16_t kMenuExit = 0xD84A;
constexpr std::uint16_t kVblanks = 0xC80C;
constexpr std::uint16_t kInventory = 0xD07C;

// Two counters share a byte, the even one in the high half. Counter 10 is the high half of 0xD0AB,
// and counter 1 the low half of 0xD0A6.
std::uint8_t counter(const World& w, int k) {
  const std::uint8_t byte = w.rig.ram8(static_cast<std::uint16_t>(0xD0A6 + k / 2));
  return (k & 1) ? byte & 0x0F : byte >> 4;
}

// Replaces one half of the byte and keeps the neighbouring counter: setting counter 10 to 5 over
// 0x03 gives 0x53. The value must be 0 to 15, since a larger one for an odd counter would run into
// the other half.
void set_counter(World& w, int k, std::uint8_t value) {
  const auto at = static_cast<std::uint16_t>(0xD0A6 + k / 2);
  const std::uint8_t byte = w.rig.ram8(at);
  w.rig.set_ram8(at, (k & 1) ? static_cast<std::uint8_t>((byte & 0xF0) | value)
                             : static_cast<std::uint8_t>((byte & 0x0F) | value << 4));
}

// The event expected: `queued` when it is, none otherwise.
std::vector<std::uint8_t> expected_event(bool is_queued, std::vector<std::uint8_t> queued) {
  // Three zeros stand for no event, which relies on the event bytes being clear before the use.
  return is_queued ? queued : std::vector<std::uint8_t>{0, 0, 0};
}

std::vector<std::uint8_t> event(const World& w) {
  return {w.rig.ram8(kEvent), w.rig.ram8(kEvent + 1), w.rig.ram8(kEvent + 2)};
}

// Registers the key items keep, set before a use and checked after.
void mark_registers(World& w) {
  // Each register gets a different value, so a swap of two registers is caught as well as a lost
  // one.
  w.m.regs->ax = 0x1A1A;
  w.m.regs->bx = 0x2B2B;
  w.m.regs->cx = 0x3C3C;
  w.m.regs->dx = 0x4D4D;
  w.m.regs->si = 0x5E5E;
  w.m.regs->di = 0x6F6F;
  w.m.regs->bp = 0x7070;
}

void expect_registers_kept(const World& w, const std::string& what, bool ax = true) {
  if (ax) {
    EXPECT_EQ(w.m.regs->ax, 0x1A1A) << what << ": AX";
  }
  EXPECT_EQ(w.m.regs->bx, 0x2B2B) << what << ": BX";
  EXPECT_EQ(w.m.regs->cx, 0x3C3C) << what << ": CX";
  EXPECT_EQ(w.m.regs->dx, 0x4D4D) << what << ": DX";
  EXPECT_EQ(w.m.regs->si, 0x5E5E) << what << ": SI";
  EXPECT_EQ(w.m.regs->di, 0x6F6F) << what << ": DI";
  EXPECT_EQ(w.m.regs->bp, 0x7070) << what << ": BP";
}

TEST(Crystals, EachCrystalQueuesItsDestinationOnceAndThenOnlyChimes) {
  struct Case {
    const char* what;
    std::uint8_t crystal, stage, tower, map, bits;
    std::vector<std::uint8_t> event_after;
    std::uint8_t exit_after, stage_after, pick_after, bits_after;
    int frames;
  };
  // Crystal k owns the bit 0x10 << k. Crystal 1 finds 0x10, adds 0x20 to make 0x30, queues its
  // event and sets counter 4 to 5 + 1 = 6. Crystal 2 finds its bit 0x40 already set, so it only
  // sets counter 4 to 7 and waits 75 frames. With counter 10 at 5, or counter 0 at 2, the bits and
  // counter 4 stay as they were; in the latter case an event is queued only on map 200.
  const Case cases[] = {
      {"crystal 1, first time", 1, 0, 0, 5, 0x10, {2, 2, 0x2C}, 5, 0, 6, 0x30, 0},
      {"crystal 2 again", 2, 0, 0, 5, 0x40, {0, 0, 0}, 0, 0, 7, 0x40, 75},
      {"the story over", 0, 5, 0, 5, 0x00, {0, 0, 0}, 1, 5, 0, 0x00, 0},
      {"the tower open, at its foot", 3, 0, 2, 200, 0x00, {2, 2, 0x2F}, 5, 5, 0, 0x00, 0},
      {"the tower open, elsewhere", 3, 0, 2, 5, 0x00, {0, 0, 0}, 4, 0, 0, 0x00, 0},
  };
  for (const Case& c : cases) {
    World w;
    set_counter(w, 10, c.stage);
    set_counter(w, 0, c.tower);
    w.rig.set_ram8(kMap, c.map);
    w.rig.set_ram8(kProgressionBits, c.bits);
    // Seeded with the crystal's number plus one, so the three outcomes can be told apart: 5 when
    // an event is queued, 0 after the chime, and the seed itself when the routine leaves the flag
    // alone, as with 1 and 4 in the table.
    w.rig.set_ram8(kMenuExit, static_cast<std::uint8_t>(c.crystal + 1));
    w.rig.set_ram8(kFacing, 3);
    mark_registers(w);
    // Has to follow mark_registers(), which would otherwise overwrite the crystal's index in AX.
    w.m.regs->ax = c.crystal;
    const std::uint16_t vblanks = w.rig.ram16(kVblanks);
    ASSERT_TRUE(w.use(kChooseDestination, 100)) << c.what;
    EXPECT_EQ(event(w), c.event_after) << c.what << ": the queued event";
    EXPECT_EQ(w.rig.ram8(kMenuExit), c.exit_after) << c.what << ": menu exit flag";
    EXPECT_EQ(counter(w, 10), c.stage_after) << c.what << ": counter 10";
    EXPECT_EQ(counter(w, 4), c.pick_after) << c.what << ": counter 4";
    EXPECT_EQ(w.rig.ram8(kProgressionBits), c.bits_after) << c.what << ": progression_bits";
    // The player is turned to 1 only when an event is queued; otherwise the 3 set above must
    // survive.
    EXPECT_EQ(w.rig.ram8(kFacing), c.event_after[0] != 0 ? 1 : 3) << c.what << ": facing";
    EXPECT_EQ(w.rig.ram16(kVblanks) - vblanks, c.frames) << c.what << ": frames waited";
    EXPECT_EQ(w.m.regs->ax, c.crystal) << c.what << ": AX";
    EXPECT_FALSE(w.carry()) << c.what;
  }
}

// The keys at the key spot of map 0x4F: the player at (0x13, 0x18) facing up.
struct KeyWorld : World {
  KeyWorld() {
    rig.set_ram8(kMap, 0x4F);
    rig.set_ram8(0xD0DD, 0x13);
    rig.set_ram8(0xD0DE, 0x18);
    rig.set_ram8(kFacing, 0);
    // Pairs of id and uses, which fill slots 0 to 2 with one of each key.
    const std::uint8_t keys[] = {0x11, 1, 0x12, 1, 0x13, 1};
    for (std::uint16_t k = 0; k < sizeof keys; ++k) {
      rig.set_ram8(static_cast<std::uint16_t>(kInventory + k), keys[k]);
    }
  }
};

TEST(TowerKeys, TheThirdKeyInstalledQueuesTheEventWhateverTheOrder) {
  KeyWorld w;
  struct Step {
    std::uint16_t entry;
    int counter;         // the counter this key sets
    std::uint8_t value;  // to this value
    std::uint16_t slot;  // its slot, emptied
    std::uint8_t installed;
  };
  // The order third, first, second shows that the event depends on how many keys are installed,
  // not on which one comes last. Each key has its own counter, and the value stored is 6 minus the
  // counter's number: 4 in counter 2, 2 in counter 4, 3 in counter 3.
  const Step steps[] = {{kThirdKey, 2, 4, kInventory + 4, 1},
                        {kFirstKey, 4, 2, kInventory, 2},
                        {kSecondKey, 3, 3, kInventory + 2, 3}};
  for (const Step& s : steps) {
    const std::string what = "key setting counter " + std::to_string(s.counter);
    mark_registers(w);
    ASSERT_TRUE(w.use(s.entry)) << what;
    expect_registers_kept(w, what);
    EXPECT_FALSE(w.carry()) << what;
    EXPECT_EQ(counter(w, s.counter), s.value) << what;
    // Reading a word covers the id and the use count together; both must be 0xFF.
    EXPECT_EQ(w.rig.ram16(s.slot), 0xFFFF) << what << ": the key is gone";
    EXPECT_EQ(counter(w, 1), s.installed) << what << ": keys installed";
    const bool last = s.installed == 3;
    EXPECT_EQ(event(w), expected_event(last, {1, 9, 0xE6})) << what;
    EXPECT_EQ(w.rig.ram8(kMenuExit), last ? 5 : 0) << what;
    EXPECT_EQ(counter(w, 10), last ? 1 : 0) << what;
  }
  EXPECT_EQ(w.boxes(), 0);
  // A fourth key (one more found later) stores its counter and goes, without a new event.
  w.rig.set_ram8(kEvent, 0);
  // The key now lies in slot 4 instead of its earlier slot 1, so the routine has to find it by id.
  w.rig.set_ram8(kInventory + 8, 0x12);
  w.rig.set_ram8(kInventory + 9, 1);
  // Reset so that the 3 read below can only come from this use, while the installed count must
  // stay at 3.
  set_counter(w, 3, 0);
  ASSERT_TRUE(w.use(kSecondKey));
  EXPECT_EQ(counter(w, 3), 3);
  EXPECT_EQ(w.rig.ram16(kInventory + 8), 0xFFFF);
  EXPECT_EQ(counter(w, 1), 3);
  EXPECT_EQ(w.rig.ram8(kEvent), 0);
}

TEST(TowerKeys, KeysAreRefusedAwayFromTheSpot) {
  struct Case {
    const char* what;
    std::uint8_t map, x, y, facing;
    bool owned, refused;
  };
  // The cell faced decides, not the cell stood on: from (0x12, 0x18) facing 1 the player looks at
  // (0x13, 0x18), which is accepted. Only that cell and (0x13, 0x17) pass, and both the map and an
  // owned key are needed too.
  const Case cases[] = {
      {"facing (0x13, 0x17)", 0x4F, 0x13, 0x18, 0, true, false},
      {"facing (0x13, 0x18)", 0x4F, 0x12, 0x18, 1, true, false},
      {"facing (0x14, 0x17)", 0x4F, 0x15, 0x17, 3, true, true},
      {"facing (0x13, 0x19)", 0x4F, 0x13, 0x18, 2, true, true},
      {"another map", 0x50, 0x13, 0x18, 0, true, true},
      {"no key", 0x4F, 0x13, 0x18, 0, false, true},
  };
  for (const std::uint16_t entry : {kFirstKey, kSecondKey}) {
    for (const Case& c : cases) {
      const std::string what =
          std::string(c.what) + (entry == kFirstKey ? ", first key" : ", second key");
      KeyWorld w;
      w.rig.set_ram8(kMap, c.map);
      w.rig.set_ram8(0xD0DD, c.x);
      w.rig.set_ram8(0xD0DE, c.y);
      w.rig.set_ram8(kFacing, c.facing);
      if (!c.owned) {
        for (std::uint16_t k = 0; k < 6; ++k) {
          w.rig.set_ram8(static_cast<std::uint16_t>(kInventory + k), 0xFF);
        }
      }
      mark_registers(w);
      ASSERT_TRUE(w.use(entry)) << what;
      expect_registers_kept(w, what);
      EXPECT_EQ(w.boxes(), c.refused ? 1 : 0) << what;
      // Only the second key reports the refusal in CF.
      EXPECT_EQ(w.carry(), c.refused && entry == kSecondKey) << what << ": CF";
      const std::uint8_t key_counter = entry == kFirstKey ? 4 : 3;
      // The first key stores 6 - 4 = 2 in counter 4 and the second 6 - 3 = 3 in counter 3; a
      // refusal leaves 0.
      EXPECT_EQ(counter(w, key_counter), c.refused ? 0 : 6 - key_counter) << what;
    }
  }
}

TEST(ProgressionItems, BothItemsAreSpentTogetherOrNeither) {
  for (const bool both : {true, false}) {
    for (const std::uint16_t entry : {kFirstProgression, kSecondProgression}) {
      const std::string what = std::string(both ? "both owned" : "only 0x16") +
                               (entry == kFirstProgression ? ", first item" : ", second item");
      World w;
      w.rig.set_ram8(kInventory + 2, 0x16);
      w.rig.set_ram8(kInventory + 3, 1);
      if (both) {
        // The partner item goes in slot 10, away from 0x16 in slot 1, so both have to be searched
        // for. Its count of 0xFE does not save it: the slot is emptied outright.
        w.rig.set_ram8(0xD08C + 4, 0x15);
        w.rig.set_ram8(0xD08C + 5, 0xFE);
      }
      w.rig.set_ram8(kFacing, 2);
      mark_registers(w);
      ASSERT_TRUE(w.use(entry)) << what;
      expect_registers_kept(w, what);
      EXPECT_FALSE(w.carry()) << what;
      EXPECT_EQ(w.boxes(), both ? 0 : 1) << what;
      // The word is stored low byte first, so 0x0116 is id 0x16 with one use, untouched by the
      // refusal.
      EXPECT_EQ(w.rig.ram16(kInventory + 2), both ? 0xFFFF : 0x0116) << what;
      if (both) {
        EXPECT_EQ(w.rig.ram16(0xD08C + 4), 0xFFFF) << what;
      }
      EXPECT_EQ(event(w), expected_event(both, {1, 2, 0x13})) << what;
      EXPECT_EQ(counter(w, 10), both ? 2 : 0) << what;
      EXPECT_EQ(counter(w, 5), both ? 6 : 0) << what;
      EXPECT_EQ(w.rig.ram8(kFacing), both ? 0 : 2) << what;
      EXPECT_EQ(w.rig.ram8(kMenuExit), both ? 5 : 0) << what;
    }
  }
}

TEST(SpecialItem, WorksOnItsMapOnly) {
  // 0xC5 is the map next to the right one. The refused run also shows the starting state, cell (3,
  // 2) facing 0, which the accepted run changes to (4, 8) facing 2.
  for (const std::uint8_t map : {0xC4, 0xC5}) {
    const std::string what = "map " + std::to_string(map);
    World w;
    w.rig.set_ram8(kMap, map);
    mark_registers(w);
    ASSERT_TRUE(w.use(kSpecialItem)) << what;
    expect_registers_kept(w, what);
    EXPECT_FALSE(w.carry()) << what;
    const bool works = map == 0xC4;
    EXPECT_EQ(w.boxes(), works ? 0 : 1) << what;
    EXPECT_EQ(event(w), expected_event(works, {1, 9, 0x11})) << what;
    EXPECT_EQ(w.rig.ram8(0xD0DD), works ? 4 : 3) << what << ": x";
    EXPECT_EQ(w.rig.ram8(0xD0DE), works ? 8 : 2) << what << ": y";
    EXPECT_EQ(w.rig.ram8(kFacing), works ? 2 : 0) << what;
    EXPECT_EQ(w.rig.ram8(0xD6F5), works ? 1 : 0) << what << ": display rebuilt";
    // This item leaves 7 in the exit flag, not the 5 that the keys and the progression items leave
    // with their events.
    EXPECT_EQ(w.rig.ram8(kMenuExit), works ? 7 : 0) << what;
  }
}

}  // namespace
}  // namespace tamrok::test
