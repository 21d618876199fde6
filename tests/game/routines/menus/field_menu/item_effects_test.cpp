// Item use from the inventory (the field bit, the handler table's index folding), the town
// menus' refusal message with its Event 30 and its wait for a new key, the Y-key category chooser
// and the display put back after a menu screen, each also against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/field_menu/field_menu_cases.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using emu::Wsc;
using field_menu::NativeRun;

// Entry addresses of the routines under test. The same value picks the native's row through
// menu::row_at and names the routine for the side-by-side comparison in field_menu::frame_case.
constexpr std::uint32_t kItemUse = 0x3485B8;
constexpr std::uint32_t kMessage = 0x349545;
constexpr std::uint32_t kAssignment = 0x347079;
constexpr std::uint32_t kRestoreDisplay = 0x3491E1;
// RAM address of the slot handed over in SI; the item id is the byte at +0.
constexpr std::uint16_t kSlot = 0xD07C;

// The stand-in's item i lacks the field bit when i % 3 == 1; handler i returns CF = 1 from 0x40.
struct ItemCase {
  // The field bit follows from the id alone: 0x7A is 122, 122 % 3 is 2, so it is usable; 0x7F is
  // 127, 127 % 3 is 1, so it is refused.
  std::uint8_t id;
  bool usable;
  // Handler index expected after folding. It is not looked at when usable is false.
  std::uint8_t handler;
};
// Low ids map to themselves, while higher ones land elsewhere: 0x7A gives 0x14, 0x7E gives 0x18,
// 0x80 gives 0x18 and 0xFF gives 0x97. Handlers 0x78 and 0x97 lie at or above 0x40, so these two
// cases also cover a handler that returns CF = 1.
constexpr ItemCase kItemCases[] = {
    {0x00, true, 0x00}, {0x14, true, 0x14}, {0x7A, true, 0x14}, {0x18, true, 0x18},
    {0x80, true, 0x18}, {0x7E, true, 0x18}, {0x78, true, 0x78}, {0xFF, true, 0x97},
    {0x01, false, 0},   {0x7F, false, 0},
};

// Sets no register but SI, so the other register values the tests expect are the ones the run
// starts with.
void item_in_slot(Wsc& wsc, std::uint8_t id) {
  wsc.ram[kSlot] = id;
  wsc.ram[kSlot + 1] = 3;
  wsc.cpu.si = kSlot;
}

// Counts the recorder's calls as well as checking the index, so a handler run twice or a box shown
// beside a handler also fails. The register checks hold for both outcomes: CF is the result, and
// the caller keeps the rest.
TEST(ItemUse, FoldsTheIdIntoAHandlerOrRefusesAnItemWithoutTheFieldBit) {
  for (const ItemCase& k : kItemCases) {
    NativeRun run({menu::row_at(kItemUse)}, [&](Wsc& wsc) { item_in_slot(wsc, k.id); });
    const std::string what = "item " + menu::hex_bytes({k.id});
    ASSERT_TRUE(run.returned()) << what;
    if (k.usable) {
      EXPECT_EQ(run.ram(field_menu::kHandlerCalls), 1) << what << ": one handler run";
      EXPECT_EQ(run.ram(field_menu::kHandlerIndex), k.handler) << what << ": handler";
      // CF must pass through untouched after the handler: 0x18 leaves it clear, 0x78 leaves it
      // set. Restoring the registers must therefore not disturb it.
      EXPECT_EQ(run.carry(), k.handler >= 0x40) << what << ": CF as the handler left it";
      EXPECT_EQ(run.ram(field_menu::kUnusableCalls), 0) << what;
    } else {
      EXPECT_EQ(run.ram(field_menu::kHandlerCalls), 0) << what << ": no handler";
      EXPECT_EQ(run.ram(field_menu::kUnusableCalls), 1) << what << ": the unusable-item box";
      EXPECT_EQ(run.ram(0xC911), 0) << what << ": the box gets AL = 0";
      // A refusal reports CF = 1 as well, so CF alone does not tell it from a handler with an
      // index of 0x40 or more; the two counters do.
      EXPECT_TRUE(run.carry()) << what << ": refused";
    }
    // Every register as it was.
    EXPECT_EQ(run.cpu().ax, 0x3C3C) << what;
    EXPECT_EQ(run.cpu().bx, 0x5152) << what;
    EXPECT_EQ(run.cpu().cx, 0x7777) << what;
    EXPECT_EQ(run.cpu().dx, 0x0708) << what;
    EXPECT_EQ(run.cpu().si, kSlot) << what;
    EXPECT_EQ(run.cpu().di, 0x4321) << what;
    EXPECT_EQ(run.cpu().bp, 0x2468) << what;
    EXPECT_EQ(run.cpu().ds, 0) << what;
    EXPECT_EQ(run.cpu().es, 0) << what;
    EXPECT_EQ(run.cpu().sp, 0x3800) << what;
  }
}

// With the box's line known, a refusal runs the box's own body in place of the cartridge's: the
// stand-in's box is never reached, Event 20 opens around the wait for a new key, and the box's
// cells are blanked when it closes; CF and every register as in the cartridge's refusal.
TEST(ItemUse, RefusalRunsTheTranslatedBoxWhenItsLineIsKnown) {
  // Cells take two bytes and a row 64, so this is 0x1800 + 0x380 + 0x14 = 0x1B94.
  constexpr std::uint16_t kBoxLineCell = 0x1000 + 0x800 + 14 * 64 + 10 * 2;  // map 1, row 14
  for (const ItemCase& k : kItemCases) {
    // Leaves ids 0x01 and 0x7F, the two cases without the field bit.
    if (k.usable) continue;
    const std::string what = "item " + menu::hex_bytes({k.id});
    NativeRun run({menu::row_at(kItemUse)},
                  [&](Wsc& wsc) {
                    item_in_slot(wsc, k.id);
                    // Makes the box's text known, which selects the translated body. The text is
                    // two characters and the ending 0xFF.
                    menu::load_key_text(wsc, game::text_keys::wait_unusable_item_message_1, 0xEFC0,
                                        {0x2A, 0x2B, 0xFF});
                    // Seeds a value that is neither the blank nor one of the text's characters, so
                    // 0xFF found here afterwards must have been written during the run.
                    wsc.ram[kBoxLineCell] = 0x77;
                  },
                  {{4, Wsc::kKeyA}, {5, 0}});
    ASSERT_TRUE(run.returned()) << what;
    EXPECT_EQ(run.ram(field_menu::kUnusableCalls), 0) << what << ": the cartridge's box ran";
    EXPECT_EQ(run.ram(field_menu::kHandlerCalls), 0) << what << ": no handler";
    // A goes down on frame 4 and no key is down before it, so an earlier return would mean that
    // the box did not wait.
    EXPECT_GE(run.frames, 4) << what << ": the box waits for the key";
    EXPECT_EQ(run.ram(kBoxLineCell), 0xFF) << what << ": the box's line blanked on closing";
    const auto events = run.hooks.events(game::hooks::Event::item_message);
    ASSERT_EQ(events.size(), 2u) << what << ": Event 20 around the wait\n" << run.hooks.describe();
    EXPECT_EQ(events[0].args.a, 1) << what << ": opened";
    EXPECT_EQ(events[1].args.a, 0) << what << ": closed";
    // The closing event has to come after the wait; fired together with the opening one, it would
    // carry a frame below 4.
    EXPECT_GE(events[1].frame, 4u) << what << ": closed on the key";
    EXPECT_TRUE(run.carry()) << what << ": refused";
    EXPECT_EQ(run.cpu().ax, 0x3C3C) << what;
    EXPECT_EQ(run.cpu().bx, 0x5152) << what;
    EXPECT_EQ(run.cpu().si, kSlot) << what;
    EXPECT_EQ(run.cpu().ds, 0) << what;
    EXPECT_EQ(run.cpu().sp, 0x3800) << what;
  }
}

TEST(ItemUseAgainstRom, StandInCases) {
  for (const ItemCase& k : kItemCases) {
    DiffCase c = field_menu::frame_case(kItemUse, [&](Wsc& wsc) { item_in_slot(wsc, k.id); });
    // Leaves the other arithmetic flags out of the comparison but keeps CF, because CF is the
    // routine's answer to its caller.
    c.undefined_flags = menu::kArithmeticFlags & ~V30MZ::kCF;
    SCOPED_TRACE("item " + menu::hex_bytes({k.id}) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The announced text key is 578 plus the message number, held at 587 from message 9 on: 3 gives
// 581, and both 9 and 12 give 587. The frame bounds check the wait from both sides.
TEST(MenuErrorMessage, ShowsTheMessageWaitsForANewKeyAndAnnouncesEvent30) {
  struct Case {
    std::string what;
    std::uint8_t number;
    bool a_held_before;  // A held when the message opens: only a new press ends it
    std::vector<KeyStep> keys;
    // Frame of the press that ends the message. The test accepts a return from this frame up to
    // two frames later.
    int min_frames;
    int announced_key;
  };
  const Case cases[] = {
      {"message 3, A on frame 4", 3, false, {{4, Wsc::kKeyA}}, 4, 581},
      {"message 9, B on frame 2", 9, false, {{2, Wsc::kKeyB}}, 2, 587},
      {"A held from before: released, pressed again",
       0,
       true,
       {{0, Wsc::kKeyA}, {5, 0}, {8, Wsc::kKeyA}},
       8,
       578},
      {"message 12 reads the pointer after the ten", 12, false, {{3, Wsc::kKeyX1}}, 3, 587},
  };
  for (const Case& k : cases) {
    NativeRun run(
        {menu::row_at(kMessage)},
        [&](Wsc& wsc) {
          wsc.cpu.ax = k.number;
          if (k.a_held_before) {
            // Marks A as already down before the first frame. The key script holds it until frame
            // 5, so the press on frame 8 is the first new one, and a return before that means the
            // held key or its repeat was taken for a press.
            wsc.ram[0xC800] = Wsc::kKeyA;
            wsc.ram[0xC802] = Wsc::kKeyA;
            wsc.ram[0xC808] = 2;  // the held key repeats soon: a repeat is no new press
          }
        },
        k.keys);
    ASSERT_TRUE(run.returned()) << k.what;
    EXPECT_GE(run.frames, k.min_frames) << k.what << ": returned before the key press";
    EXPECT_LE(run.frames, k.min_frames + 2) << k.what << ": kept waiting after the key press";
    EXPECT_EQ(run.ram(field_menu::kClearCalls), 1) << k.what << ": the box cleared once";
    // The number reaches the clear as it was given: message 12 is seen here as 12, although its
    // announced key stops at 587.
    EXPECT_EQ(run.ram(0xC917), k.number) << k.what << ": AL given to the clear";
    // The line after the key press over the message: 'Q', 'R', then the message's rest.
    EXPECT_EQ(run.character(1, 14, 5), 0x51) << k.what;
    EXPECT_EQ(run.character(1, 14, 6), 0x52) << k.what;
    // Message 12 takes its text from beyond the ten pointers, so what follows the first two
    // characters is left unchecked for it.
    if (k.number <= 9) EXPECT_EQ(run.character(1, 14, 7), 0x42) << k.what;
    EXPECT_EQ(run.cpu().ds, 0) << k.what << ": DS kept";
    const auto events = run.hooks.events(game::hooks::Event::service_menu);
    ASSERT_EQ(events.size(), 2u) << k.what << ": " << run.hooks.describe();
    // The opening event is {13, 1, text key}; the closing one is told by b = -1.
    EXPECT_EQ(events[0].args.a, 13) << k.what;
    EXPECT_EQ(events[0].args.b, 1) << k.what;
    EXPECT_EQ(events[0].args.c, k.announced_key) << k.what << ": the text key announced";
    EXPECT_EQ(events[1].args.b, -1) << k.what << ": closed once";
  }
}

TEST(MenuErrorMessageAgainstRom, StandInCases) {
  struct Case {
    std::uint8_t number;
    int key;
  };
  for (const Case& k : {Case{3, 581}, Case{9, 587}, Case{0, 578}}) {
    // Puts 0x77 in AH, so a routine that used all of AX as the message number would go astray. The
    // native test above leaves AH zero.
    DiffCase c = field_menu::frame_case(kMessage, [&](Wsc& wsc) { wsc.cpu.ax = 0x7700 | k.number; },
                                        {{3, Wsc::kKeyA}});
    // The hooks expected of this run, in order: one opening with the text key, then one closing.
    // For message 3 the first is {13, 1, 581}.
    c.hooks = {{HookRecorder::Kind::event, 30, {13, 1, k.key}},
               {HookRecorder::Kind::event, 30, {0, -1, 0}}};
    SCOPED_TRACE("message " + std::to_string(k.number) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

struct AssignmentCase {
  std::string what;
  std::uint8_t row;  // 0xD843: which Y key
  // The category byte counts from 1 and the list's cursor from 0, so byte 3 opens on entry 2. Byte
  // 0 wraps to cursor 0xFF, which is no entry.
  std::uint8_t before;
  std::vector<KeyStep> keys;
  // A stores the cursor plus 1, and B leaves the byte alone. From byte 3, one step down moves the
  // cursor from 2 to 3, and A then stores 4.
  std::uint8_t after;
  std::uint8_t first_cursor;  // the cursor the list opens on
};

// The list has nine entries, 0 to 8, and wraps at both ends. Each move is released on frame 3
// before A goes down on frame 4, so the two arrive as separate presses.
std::vector<AssignmentCase> assignment_cases() {
  return {
      {"3 opens on entry 2; B keeps it", 1, 3, {{2, Wsc::kKeyB}}, 3, 2},
      {"A takes the entry under the cursor", 0, 3, {{2, Wsc::kKeyA}}, 3, 2},
      {"down then A", 2, 3, {{2, Wsc::kKeyX3}, {3, 0}, {4, Wsc::kKeyA}}, 4, 2},
      {"up from entry 0 wraps to 8", 3, 1, {{2, Wsc::kKeyX1}, {3, 0}, {4, Wsc::kKeyA}}, 9, 0},
      {"down from entry 8 wraps to 0", 0, 9, {{2, Wsc::kKeyX3}, {3, 0}, {4, Wsc::kKeyA}}, 1, 8},
      {"0 opens on 0xFF; down makes it entry 0",
       0,
       0,
       {{2, Wsc::kKeyX3}, {3, 0}, {4, Wsc::kKeyA}},
       1,
       0xFF},
      {"0 opens on 0xFF; B keeps 0", 2, 0, {{2, Wsc::kKeyB}}, 0, 0xFF},
  };
}

void assignment_state(Wsc& wsc, const AssignmentCase& k) {
  // Gives the four Y keys the distinct values 5 to 8, so a write to a neighbour shows. The case's
  // own byte must be set after this loop, which would otherwise overwrite it.
  for (int i = 0; i < 4; ++i) wsc.ram[0xD0E8 + i] = static_cast<std::uint8_t>(5 + i);
  wsc.ram[0xD0E8 + k.row] = k.before;
  wsc.ram[0xD843] = k.row;
  wsc.ram[0xD842] = 2;  // the options row whose label shows
}

TEST(FieldMenuAssignment, ChoosesTheCategoryOfOneYKey) {
  for (const AssignmentCase& k : assignment_cases()) {
    NativeRun run(
        {menu::row_at(kAssignment)}, [&](Wsc& wsc) { assignment_state(wsc, k); }, k.keys);
    ASSERT_TRUE(run.returned()) << k.what;
    EXPECT_EQ(run.ram(static_cast<std::uint16_t>(0xD0E8 + k.row)), k.after) << k.what;
    for (int i = 0; i < 4; ++i) {
      // The chosen key's byte was checked above; the other three must still hold their seeds.
      if (i == k.row) continue;
      EXPECT_EQ(run.ram(static_cast<std::uint16_t>(0xD0E8 + i)), 5 + i)
          << k.what << ": Y" << i + 1 << " untouched";
    }
    EXPECT_EQ(run.ram(field_menu::kListCalls), 1) << k.what << ": member list drawn once";
    EXPECT_EQ(run.rig.ram16(0xC91A), 0x7126) << k.what << ": the cursor drawn from table 0x7126";
    EXPECT_EQ(run.character(1, 16, 2), 0x62) << k.what << ": the options row's label";
  }
  // The list opens with the cursor where the byte says: the first cursor drawing sees it.
  for (const AssignmentCase& k : assignment_cases()) {
    // No key goes down before frame 40, so the cursor stays where it opened and the recorded
    // position is the opening one. The runs above move it and could not show this.
    NativeRun run({menu::row_at(kAssignment)}, [&](Wsc& wsc) { assignment_state(wsc, k); },
                  {{40, Wsc::kKeyB}});
    EXPECT_EQ(run.ram(field_menu::kCursorSeen), k.first_cursor) << k.what;
  }
}

TEST(FieldMenuAssignmentAgainstRom, StandInCases) {
  for (const AssignmentCase& k : assignment_cases()) {
    // Uses the same state and key script as the native test, so a case added to assignment_cases
    // is covered by both.
    DiffCase c = field_menu::frame_case(
        kAssignment, [&](Wsc& wsc) { assignment_state(wsc, k); }, k.keys);
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(RestoreFieldMenuDisplay, NoSpritesAndTheSecondScreenUnscrolled) {
  NativeRun run({menu::row_at(kRestoreDisplay)}, [](Wsc& wsc) {
    // Seeds the sprite count and two scroll registers with values other than the expected ones, so
    // leaving them unwritten fails the checks below.
    wsc.out8(0x06, 24);
    wsc.out8(0x13, 0xFC);
    wsc.out8(0x10, 3);
  });
  ASSERT_TRUE(run.returned());
  Wsc& wsc = run.rig.wsc();
  EXPECT_EQ(wsc.in8(0x06), 0) << "sprite count";
  EXPECT_EQ(wsc.in8(0x10), 8) << "screen 0 x";
  EXPECT_EQ(wsc.in8(0x11), 0) << "screen 0 y";
  EXPECT_EQ(wsc.in8(0x12), 8) << "screen 1 x";
  EXPECT_EQ(wsc.in8(0x13), 0) << "screen 1 y";
  // AX is not kept: it comes back as 8, the same value as the two x scrolls.
  EXPECT_EQ(run.cpu().ax, 8);
  DiffCase c = field_menu::frame_case(kRestoreDisplay, {});
  // The routine is compared without frame waits, since it only sets the display and takes no keys.
  c.frame_waits = false;
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

}  // namespace
}  // namespace tamrok::test
