// The graphics swap on a real machine: switching the second picture with its options, the hook
// targets it sets and clears, its eleven handlers as a table of events, the field cells it
// records and moves, the world words read back from them, and the frame's reset handling.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/gb/gfx_swap.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "support/cartridge_image.h"

namespace tamrok::game {
namespace {

using hooks::Args;
using hooks::Event;

// Runs a GfxSwap against an emulated console built from a test cartridge image. Events go out
// through the hook system with a Machine made from that console, and the tests then compare state
// on three sides: the swap's own fields, the console's second-picture fields and the session's
// hook pointers and registry. A swap reacts only after its hooks are installed, either by
// set_enabled or by calling serve and the install methods by hand. Field cells take their own
// path: words are written to RAM, the cell hook records them in drawn_cells, and later calls move
// them or read them back as world words.
class GfxSwapOnMachine : public ::testing::Test {
 protected:
  GfxSwapOnMachine() : wsc_(test::CartridgeImage().bytes(), 0) { Session::of(wsc_); }

  void emit(Event event, Args args = {}) {
    Machine m = Machine::of(wsc_);
    hooks::emit(event, m, args);
  }
  // Stores the low byte first. The cast on the second address makes the high byte of a word at
  // 0xFFFF wrap to address 0 instead of running past the 64 KB address range.
  void put_word(std::uint16_t address, std::uint16_t word) {
    wsc_.ram[address] = static_cast<std::uint8_t>(word);
    wsc_.ram[static_cast<std::uint16_t>(address + 1)] = static_cast<std::uint8_t>(word >> 8);
  }
  // The game draws the cell at `address` with its four words, then the hook records it.
  void draw_cell(std::uint16_t address, int x, int y, std::uint16_t first_word) {
    for (int k = 0; k < 4; ++k) {
      // A map row is 32 words, or 0x40 bytes, so the offsets give top left, top right, bottom left
      // and bottom right. They receive first_word to first_word + 3 in that order.
      static constexpr std::uint16_t kOffsets[] = {0, 2, 0x40, 0x42};
      put_word(static_cast<std::uint16_t>(address + kOffsets[k]),
               static_cast<std::uint16_t>(first_word + k));
    }
    Machine m = Machine::of(wsc_);
    MachineHooks& hooks = Session::of(wsc_).machine_hooks;
    // A fatal assertion in a helper leaves only the helper. It prevents a call through a null
    // pointer, but the calling test goes on with the cell unrecorded.
    ASSERT_NE(hooks.field_cell_hook, nullptr);
    // The 7 and 3 come back as the recorded cell's metatile and attribute; x and y are its place
    // in the field, which may be negative.
    hooks.field_cell_hook(m, address, 7, 3, x, y);
  }

  // As a fixture member this outlives the swaps declared inside a test body, so their destructors
  // can still reach the console and its session.
  emu::Wsc wsc_;
};

TEST_F(GfxSwapOnMachine, SwitchingMakesAFreshShadowWithTheLevelsOptions) {
  GfxSwap swap;
  // This byte is set before switching on and later tells a kept shadow (0x99) from one copied anew
  // from RAM (0x5A).
  wsc_.ram[0x4321] = 0x5A;
  // A palette swap left over from before, which switching on has to remove.
  wsc_.palette_swaps.push_back({});
  swap.set_enabled(wsc_, true);
  ASSERT_NE(wsc_.second_ram, nullptr);
  EXPECT_TRUE(swap.enabled);
  EXPECT_EQ(GfxSwap::active(), &swap);
  EXPECT_TRUE(wsc_.palette_swaps.empty());
  EXPECT_EQ(wsc_.grey_high_palettes, 1) << "sprite palettes in the Game Boy greys";
  EXPECT_EQ(wsc_.floor_palette, 6) << "the field's grey palette";
  // The eleven battle and field handlers and the intro captions' scene handler.
  EXPECT_EQ(Session::of(wsc_).registry.size(), 12);
  EXPECT_EQ(swap.hooked_wsc, &wsc_);

  // Changes the second picture alone; the game's RAM keeps 0x5A. If the repeated switch-on below
  // rebuilt the shadow, this 0x99 would be lost.
  wsc_.shadow_write8(0x4321, 0x99);
  swap.set_enabled(wsc_, true);
  EXPECT_EQ(wsc_.second_ram[0x4321], 0x99) << "a second switch-on changes nothing";
  EXPECT_EQ(Session::of(wsc_).registry.size(), 12) << "subscribed once";

  swap.set_enabled(wsc_, false);
  EXPECT_EQ(wsc_.second_ram, nullptr);
  EXPECT_EQ(wsc_.grey_high_palettes, 0);
  EXPECT_EQ(wsc_.floor_palette, -1);
  EXPECT_EQ(Session::of(wsc_).registry.size(), 12) << "the handlers stay";
  EXPECT_NE(Session::of(wsc_).machine_hooks.field_cell_hook, nullptr) << "the hooks stay";

  // The handlers survived the switch-off, so this third call must build a new shadow without
  // subscribing again: the registry stays at 12.
  swap.set_enabled(wsc_, true);
  ASSERT_NE(wsc_.second_ram, nullptr);
  EXPECT_EQ(wsc_.second_ram[0x4321], 0x5A) << "a fresh shadow follows the game's RAM";
  EXPECT_EQ(wsc_.second_ram[emu::Wsc::kSecondOwner + 0x4321], 0) << "nothing owned";
  EXPECT_EQ(Session::of(wsc_).registry.size(), 12);
}

// What the handlers touch, on the swap and on the machine's second picture.
struct Seen {
  bool pending = false;
  bool in_battle = false;
  bool playing = false;
  bool painted = false;
  std::uint32_t rom = 0;
  std::int32_t number = 0;
  bool held = false;
  std::vector<std::int32_t> shake;
  std::uint64_t shake_start = 0;
  int mapped = 0;
  std::int32_t row1 = 0;
  std::int32_t row2 = 0;
  std::int32_t split = 0;
  bool overlay = false;

  // Compares every field, so a handler case also fails when the handler changes something that its
  // row does not list.
  bool operator==(const Seen&) const = default;
};

// GoogleTest prints a failed comparison through this operator. The animation address is shown in
// hex, and the stream is set back to decimal for the numbers after it.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  out << "pending " << s.pending << " in_battle " << s.in_battle << " playing " << s.playing
      << " painted " << s.painted << " rom " << std::hex << s.rom << std::dec << " number "
      << s.number << " held " << s.held << " shake [";
  for (const std::int32_t v : s.shake) out << v << ' ';
  return out << "] from " << s.shake_start << " composition " << s.mapped << ' ' << s.row1 << ' '
             << s.row2 << ' ' << s.split << " overlay " << s.overlay;
}

// The values are matched to Seen's fields by position, so a field added or moved there must be
// added or moved here too. Neighbours of the same type would otherwise be swapped without a
// compile error.
Seen seen(const GfxSwap& swap, const emu::Wsc& wsc) {
  return {swap.shake_pending,
          swap.in_battle,
          swap.effect_playing,
          swap.battlefield_painted,
          swap.effect_rom,
          swap.effect_number,
          wsc.held_second != nullptr,
          wsc.shutter_offsets,
          wsc.hold_frame,
          wsc.scene_picture_mapped,
          wsc.scene_screen1_row,
          wsc.scene_screen2_row,
          wsc.scene_split_column,
          !wsc.scene_picture.empty()};
}

// The animation under way before most cases. It must differ from 0x3B0000, which the table uses as
// the other animation, or the case where another animation ends would prove nothing.
constexpr std::uint32_t kAnimation = 0x3A1234;
// The four offsets 8, -8, -8, 8 repeated four times, 16 entries in all.
const std::vector<std::int32_t> kShake = {8, -8, -8, 8, 8, -8, -8, 8, 8, -8, -8, 8, 8, -8, -8, 8};

struct HandlerCase {
  std::string name;
  Event event;
  Args args;
  bool pending_before;
  std::uint32_t rom_before;
  // Edits a snapshot taken just before the event, so a row names only what changes; an empty
  // function means that the event must leave everything alone.
  std::function<void(Seen&)> change;  // from the state before
};

TEST_F(GfxSwapOnMachine, HandlersFollowTheBattleAndTheField) {
  // In the raster rows the first argument picks the composition: 3 sets rows 252 and 4 and takes
  // the split, 112, from the second argument; 2 sets all three to -1; 1 leaves only screen 2 with
  // a row, 4; 0 unmaps the picture and leaves the rows at their starting 7, 8 and 9.
  const std::vector<HandlerCase> cases = {
      {"sweep starts",
       Event::battle_raster_effect,
       {3, 112, 0},
       true,
       kAnimation,
       [](Seen& s) { s.row1 = 252, s.row2 = 4, s.split = 112; }},
      {"sweep ends",
       Event::battle_raster_effect,
       {2, 0, 0},
       true,
       kAnimation,
       [](Seen& s) { s.row1 = -1, s.row2 = -1, s.split = -1; }},
      {"screen 2 only",
       Event::battle_raster_effect,
       {1, 0, 0},
       true,
       kAnimation,
       [](Seen& s) { s.row1 = -1, s.row2 = 4, s.split = -1; }},
      {"composition off",
       Event::battle_raster_effect,
       {0, 1, 0},
       true,
       kAnimation,
       [](Seen& s) { s.mapped = 0; }},
      {"action announced",
       Event::battle_action_announced,
       {},
       true,
       kAnimation,
       [](Seen& s) { s.pending = false, s.playing = false, s.number = 0; }},
      {"battle starts",
       Event::battle_start,
       {},
       true,
       kAnimation,
       [](Seen& s) { s.pending = false, s.playing = false, s.number = 0, s.painted = false; }},
      {"main routine starts",
       Event::party_menu_closed,
       {},
       true,
       kAnimation,
       [](Seen& s) {
         // The widest reset in the table: besides the battle flags it ends the effect, releases
         // the held picture and empties the shake. The effect_playing flag and the hold frame are
         // not listed, so they must stay as they were.
         s.rom = 0, s.pending = false, s.in_battle = false, s.number = 0, s.painted = false;
         s.held = false, s.shake.clear(), s.mapped = 0, s.overlay = false;
       }},
      {"battle ends",
       Event::battle_end,
       {},
       true,
       kAnimation,
       [](Seen& s) {
         // Leaving the battle drops the battle flags and the composition but not a running effect:
         // its address, number, shake offsets and held picture stay.
         s.pending = false, s.in_battle = false, s.painted = false, s.overlay = false;
         s.mapped = 0;
       }},
      {"field steps",
       Event::field_step,
       {},
       true,
       kAnimation,
       [](Seen& s) {
         // The same changes as at the end of a battle, so a step in the field also clears battle
         // state when no end event came before it.
         s.pending = false, s.in_battle = false, s.painted = false, s.overlay = false;
         s.mapped = 0;
       }},
      {"animation starts",
       Event::battle_animation_start,
       {0x3B0000, 2, 9},
       true,
       0,
       [](Seen& s) { s.rom = 0x3B0000, s.number = 0, s.shake.clear(), s.held = true; }},
      {"its animation ends",
       Event::battle_animation_end,
       {static_cast<int>(kAnimation)},
       true,
       kAnimation,
       [](Seen& s) { s.rom = 0, s.number = 0; }},
      {"another animation ends",
       Event::battle_animation_end,
       {0x3B0000},
       true,
       kAnimation,
       [](Seen&) {}},
      {"party member hit",
       Event::battle_damage_dealt,
       {3, 1, 20},
       false,
       kAnimation,
       [](Seen& s) { s.pending = true; }},
      {"enemy hit",
       Event::battle_damage_dealt,
       {4, 1, 20},
       true,
       kAnimation,
       [](Seen& s) { s.pending = false; }},
      {"negative target",
       Event::battle_damage_dealt,
       {-1, 1, 20},
       true,
       kAnimation,
       [](Seen& s) { s.pending = false; }},
      {"no count",
       Event::battle_damage_dealt,
       {0, 0, 20},
       true,
       kAnimation,
       [](Seen& s) { s.pending = false; }},
      {"no damage",
       Event::battle_damage_dealt,
       {0, 1, 0},
       true,
       kAnimation,
       [](Seen& s) { s.pending = false; }},
      {"shake after a hit",
       Event::party_hit_shake,
       {1},
       true,
       0,
       [](Seen& s) {
         // The shake uses effect_rom as its marker, as an animation uses its address. Its start is
         // the frame counter, 40, and the pending hit is used up.
         s.rom = GfxSwap::kPartyHitShake, s.shake = kShake, s.shake_start = 40;
         s.pending = false, s.held = true;
       }},
      {"shake without a hit",
       Event::party_hit_shake,
       {1},
       false,
       0,
       [](Seen& s) {
         // With no hit pending the shake still takes the marker, the start frame and the held
         // picture, but the offsets are emptied, so the old {1, 2} must not remain.
         s.rom = GfxSwap::kPartyHitShake, s.shake.clear(), s.shake_start = 40, s.held = true;
       }},
      {"shake ends",
       Event::party_hit_shake,
       {0},
       true,
       GfxSwap::kPartyHitShake,
       [](Seen& s) { s.rom = 0; }},
      {"shake ends during an animation",
       Event::party_hit_shake,
       {0},
       true,
       kAnimation,
       [](Seen&) {}},
  };
  GfxSwap swap;
  swap.set_enabled(wsc_, true);
  // Differs from the hold frame of 3 set for each case, so a start taken from the counter can be
  // told from one left alone.
  wsc_.frame_counter = 40;
  for (const HandlerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The damage rows begin with the opposite of their result: the hit on target 3 starts false
    // and ends true, while target 4, target -1, a zero count and zero damage start true and end
    // false.
    swap.shake_pending = c.pending_before;
    swap.in_battle = true;
    swap.effect_playing = true;
    swap.battlefield_painted = true;
    swap.effect_rom = c.rom_before;
    swap.effect_number = 5;
    // A picture is held exactly while an animation or the shake is under way.
    wsc_.hold_second_picture(c.rom_before != 0);
    // Neither empty nor equal to kShake, so clearing, replacing and keeping the offsets give three
    // different results.
    wsc_.shutter_offsets = {1, 2};
    wsc_.hold_frame = 3;
    wsc_.scene_picture.assign(emu::kScreenPixels, 0x123);
    wsc_.scene_picture_mapped = 1;
    // 7, 8 and 9 are values that no handler in the table writes, so a row or split left untouched
    // is recognisable.
    wsc_.scene_screen1_row = 7;
    wsc_.scene_screen2_row = 8;
    wsc_.scene_split_column = 9;
    // Must come after all the setup and before the event, since the expected state is this
    // snapshot plus the listed changes.
    Seen want = seen(swap, wsc_);
    c.change(want);
    emit(c.event, c.args);
    EXPECT_EQ(seen(swap, wsc_), want);
  }

  // A battle starts from the field.
  swap.in_battle = false;
  // Every table case begins with in_battle already true, so only this extra event shows that a
  // battle start sets it.
  emit(Event::battle_start);
  EXPECT_TRUE(swap.in_battle);
}

TEST_F(GfxSwapOnMachine, AnimationAndShakeWaitForTheLevel) {
  GfxSwap swap;
  swap.set_enabled(wsc_, true);
  // Switching on and off again leaves the handlers subscribed, so the events below do reach the
  // swap and it is the switched-off level that makes them do nothing.
  swap.set_enabled(wsc_, false);
  swap.shake_pending = true;
  emit(Event::battle_animation_start, {0x3B0000});
  emit(Event::party_hit_shake, {1});
  EXPECT_EQ(swap.effect_rom, 0u);
  // The pending hit is not used up either, unlike when a shake starts with the level on.
  EXPECT_TRUE(swap.shake_pending);
  EXPECT_TRUE(wsc_.shutter_offsets.empty());
}

TEST_F(GfxSwapOnMachine, FrameDropsBattleStateOfAnEarlierGameAndLetsThePictureGo) {
  GfxSwap swap;
  swap.set_enabled(wsc_, true);
  emit(Event::battle_start);
  emit(Event::battle_animation_start, {0x3B0000});
  wsc_.scene_picture.assign(emu::kScreenPixels, 0x123);
  swap.battlefield_painted = true;
  // No new generation has begun, so this frame must keep both the battle and the held picture; it
  // is the control for the second call below.
  swap.frame(wsc_);
  EXPECT_NE(wsc_.held_second, nullptr) << "held while the animation plays";
  EXPECT_TRUE(swap.in_battle);

  // Marks the start of another game in the same session. The next frame sees a generation other
  // than the one it remembered, drops the battle state and stores the new number.
  Session::of(wsc_).new_generation();
  swap.frame(wsc_);
  EXPECT_EQ(swap.effect_rom, 0u);
  EXPECT_FALSE(swap.in_battle);
  EXPECT_FALSE(swap.battlefield_painted);
  EXPECT_TRUE(wsc_.scene_picture.empty());
  EXPECT_EQ(wsc_.held_second, nullptr);
  EXPECT_EQ(swap.seen_generation, Session::of(wsc_).generation);
}

TEST_F(GfxSwapOnMachine, FieldCellsAreRecordedAtEveryLevelAndMovedForAMenu) {
  GfxSwap swap;  // loaded art, the level off
  // Serving and installing by hand, without set_enabled, leaves the second picture off while the
  // cell hook still records.
  swap.serve(wsc_);
  swap.install_hooks();
  swap.install_battle_hooks(wsc_);
  // The record of drawn cells belongs to the value of this byte; changing it to 13 further down
  // starts a new record.
  wsc_.ram[0xD0DC] = 12;
  // Column 10 row 8, with screen 2 showing the same words; column 1 row 1 without.
  const std::uint16_t a = 0x1000 + 64 * 8 + 2 * 10;
  const std::uint16_t b = 0x1000 + 64 * 1 + 2 * 1;
  draw_cell(a, 4, 5, 0x2100);
  for (int k = 0; k < 4; ++k) {
    // Screen 2's map lies 0x800 bytes after screen 1's. The same four words go there, so that
    // redrawing the cell sets all four of its same flags.
    static constexpr std::uint16_t kOffsets[] = {0, 2, 0x40, 0x42};
    put_word(static_cast<std::uint16_t>(a + kOffsets[k] + 0x800),
             static_cast<std::uint16_t>(0x2100 + k));
  }
  // Recorded under the same address as the first draw, so it replaces that entry: three draws
  // leave two cells.
  draw_cell(a, 4, 5, 0x2100);
  draw_cell(b, 6, 7, 0x2200);
  ASSERT_EQ(swap.drawn_cells.size(), 2u);
  const GfxSwap::FieldCell& cell = swap.drawn_cells.at(a);
  EXPECT_EQ(cell.words, (std::array<std::uint16_t, 4>{0x2100, 0x2101, 0x2102, 0x2103}));
  EXPECT_EQ(cell.same, (std::array<std::uint8_t, 4>{1, 1, 1, 1}));
  EXPECT_EQ(cell.metatile, 7);
  EXPECT_EQ(cell.attribute, 3);

  // Scroll x 40 (4 words left of the map origin's column), y 48 (6 rows).
  const std::uint16_t a_moved = 0x1000 + 64 * 2 + 2 * 6;
  // The map wraps at 32 in both directions: column 1 - 4 = -3 becomes 29, and row 1 - 6 = -5
  // becomes 27.
  const std::uint16_t b_moved = 0x1000 + 64 * 27 + 2 * 29;
  auto moved = [&](int screen2) {
    // A copy, not a reference, because the event files the cells under new addresses and the old
    // entry is gone afterwards.
    GfxSwap::FieldCell before_a = swap.drawn_cells.at(a);
    // The first argument is screen 1's scroll, with y in the high byte and x in the low: 0x3028 is
    // y 48, x 40. The second is screen 2's scroll.
    emit(Event::field_menu_display_saved, {0x3028, screen2});
    ASSERT_EQ(swap.drawn_cells.size(), 2u);
    ASSERT_EQ(swap.drawn_cells.count(a_moved), 1u);
    ASSERT_EQ(swap.drawn_cells.count(b_moved), 1u);
    EXPECT_EQ(swap.drawn_cells.at(a_moved).words, before_a.words);
    // The field x of 6 was given only to the second cell, so this shows that the right cell
    // arrived and that its field position did not move with its address.
    EXPECT_EQ(swap.drawn_cells.at(b_moved).x, 6);
  };
  moved(0x3028);
  EXPECT_EQ(swap.drawn_cells.at(a_moved).same, (std::array<std::uint8_t, 4>{1, 1, 1, 1}))
      << "equal scrolls keep the screen-2 flags";

  // The record now holds moved addresses, so it is emptied and both cells are drawn again at their
  // first places. Screen 2 still has the first cell's words, which sets its flags again for the
  // unequal scrolls to clear.
  swap.drawn_cells.clear();
  draw_cell(a, 4, 5, 0x2100);
  draw_cell(b, 6, 7, 0x2200);
  moved(0x0000);
  EXPECT_EQ(swap.drawn_cells.at(a_moved).same, (std::array<std::uint8_t, 4>{}))
      << "unequal scrolls clear them";

  // A new map starts a new record; another machine's menu moves nothing.
  wsc_.ram[0xD0DC] = 13;
  draw_cell(b, 6, 7, 0x2200);
  EXPECT_EQ(swap.drawn_cells.size(), 1u);
  emu::Wsc other(test::CartridgeImage().bytes(), 0);
  Machine m = Machine::of(other);
  Session::of(other);
  // Subscribes the swap to the second console's events as well, so the event does arrive and has
  // to be ignored because of the machine it comes from.
  swap.install_battle_hooks(other);
  hooks::emit(Event::field_menu_display_saved, m, {0x3028, 0});
  EXPECT_EQ(swap.drawn_cells.count(b), 1u);
  // The second console is declared after the swap and so is destroyed before it. Its subscriptions
  // have to be released while its registry still exists.
  swap.subscriptions.clear();
}

TEST_F(GfxSwapOnMachine, WorldWordsAreTheCellsStillShowingTheirSecondBankWords) {
  GfxSwap swap;
  swap.serve(wsc_);
  swap.install_hooks();
  EXPECT_EQ(Session::raster_world_words_hook, &GfxSwap::field_world_words);
  EXPECT_EQ(Session::raster_world_words_into_hook, &GfxSwap::field_world_words_into);
  wsc_.ram[0xD0DC] = 3;
  const std::uint16_t shown = 0x1000 + 64 * 2 + 2 * 4;
  const std::uint16_t changed = 0x1000 + 64 * 4 + 2 * 4;
  const std::uint16_t low_bank = 0x1000 + 64 * 6 + 2 * 4;
  const std::uint16_t high_palette = 0x1000 + 64 * 8 + 2 * 4;
  const std::uint16_t outside = 0x1000 + 64 * 10 + 2 * 4;
  // Uses the ends of the accepted range, x -8 and y 71. Both are shifted by 8, giving column 0 and
  // row 79 and so the key 79 * 80 + 0 = 6320.
  draw_cell(shown, -8, 71, 0x2010);
  draw_cell(changed, 1, 1, 0x2020);
  draw_cell(low_bank, 2, 2, 0x0030);
  // Has bit 0x0800 set, which the accepted words lack; the cell two lines up differs from them by
  // lacking bit 0x2000.
  draw_cell(high_palette, 3, 3, 0x2830);
  // x 72 shifts to column 80, one past the last of the 80 columns.
  draw_cell(outside, 72, 0, 0x2040);
  // Overwrites the fourth word after recording, so RAM no longer matches the recorded 0x2023. One
  // changed word is enough to drop the whole cell.
  put_word(changed + 0x42, 0x2000);
  const std::map<int, std::uint64_t> words = GfxSwap::field_world_words(wsc_);
  ASSERT_EQ(words.size(), 1u);
  // The first word sits in the lowest 16 bits and the fourth in the highest.
  EXPECT_EQ(words.at(79 * 80 + 0), 0x2013'2012'2011'2010u);
  FieldWords given = {{1, 1}};  // what a frame before left: replaced, never added to
  GfxSwap::field_world_words_into(wsc_, given);
  EXPECT_EQ(given, (FieldWords{{79 * 80 + 0, 0x2013'2012'2011'2010u}}));

  emu::Wsc other(test::CartridgeImage().bytes(), 0);
  // The same map byte as on the recorded console, so the empty result can only come from the
  // machine being a different one.
  other.ram[0xD0DC] = 3;
  EXPECT_TRUE(GfxSwap::field_world_words(other).empty()) << "another machine";
  GfxSwap::field_world_words_into(other, given);
  EXPECT_TRUE(given.empty()) << "another machine";
  wsc_.ram[0xD0DC] = 4;
  EXPECT_TRUE(GfxSwap::field_world_words(wsc_).empty()) << "the game changed map";
}

TEST_F(GfxSwapOnMachine, WithoutAnActiveSwapTheTargetsDoNothing) {
  Machine m = Machine::of(wsc_);
  {
    GfxSwap swap;
    swap.serve(wsc_);
    swap.install_hooks();
  }
  ASSERT_EQ(GfxSwap::active(), nullptr);
  EXPECT_EQ(Session::raster_world_words_hook, nullptr) << "the world words' hook outlived the swap";
  EXPECT_EQ(Session::raster_world_words_into_hook, nullptr);
  GfxSwap idle;  // loaded nothing, installed nothing
  // The target is static and looks for the active swap. The idle one never installed itself, so
  // the call must return without recording anything in it.
  GfxSwap::field_cell_hook(m, 0x1000, 1, 0, 0, 0);
  EXPECT_TRUE(idle.drawn_cells.empty());
  EXPECT_TRUE(GfxSwap::field_world_words(wsc_).empty());
}

// Empty functions with the hooks' signatures; the tests only compare their addresses.
void other_cell_hook(Machine&, std::uint16_t, std::uint8_t, int, int, int) {}
void watch(std::uint16_t, std::uint16_t) {}

TEST_F(GfxSwapOnMachine, DestructorClearsOnlyItsOwnHooks) {
  MachineHooks& hooks = Session::of(wsc_).machine_hooks;
  hooks.read_watch = &watch;
  {
    GfxSwap swap;
    swap.set_enabled(wsc_, true);
    EXPECT_EQ(hooks.field_cell_hook, &GfxSwap::field_cell_hook);
  }
  EXPECT_EQ(hooks.field_cell_hook, nullptr);
  EXPECT_EQ(hooks.read_watch, &watch) << "another component's hook";
  EXPECT_EQ(Session::of(wsc_).registry.size(), 0) << "every handler unsubscribed";
  EXPECT_EQ(GfxSwap::active(), nullptr);

  // A hook replaced since, and an instance that is no longer the active one, stay untouched.
  {
    GfxSwap swap;
    swap.set_enabled(wsc_, true);
    hooks.field_cell_hook = &other_cell_hook;
  }
  EXPECT_EQ(hooks.field_cell_hook, &other_cell_hook);
  GfxSwap later;
  later.serve(wsc_);
  {
    GfxSwap earlier;
    earlier.serve(wsc_);
    earlier.install_hooks();
    // Takes over as the active swap while the earlier one still exists. Both install the same
    // static function, so the pointer alone cannot show whose hook it is, and the earlier swap's
    // destructor must leave it in place.
    later.install_hooks();
  }
  EXPECT_EQ(GfxSwap::active(), &later);
  EXPECT_EQ(hooks.field_cell_hook, &GfxSwap::field_cell_hook);
}

TEST(GfxSwapArt, HoldsArtOnceAnyLoaderFilledSomething) {
  // Each entry fills a single member. For the maps, operator[] inserts a default entry, and even
  // that counts as art.
  const std::vector<std::pair<std::string, std::function<void(GfxSwap&)>>> loaded = {
      {"field map", [](GfxSwap& s) { s.field_maps[0]; }},
      {"sprites", [](GfxSwap& s) { s.sprites.assign(1024, 0); }},
      {"objects", [](GfxSwap& s) { s.object_sets[1]; }},
      {"corpse", [](GfxSwap& s) { s.corpse_loaded = true; }},
      {"hand", [](GfxSwap& s) { s.hand_loaded = true; }},
      {"font", [](GfxSwap& s) { s.font_loaded = true; }},
      {"monsters", [](GfxSwap& s) { s.monster_pics[2]; }},
      {"title", [](GfxSwap& s) { s.title_picture.assign(10, 0); }},
  };
  EXPECT_FALSE(GfxSwap().holds_art());
  for (const auto& [name, load] : loaded) {
    // A new swap for each entry, so every kind of art has to be enough without the others.
    GfxSwap swap;
    load(swap);
    EXPECT_TRUE(swap.holds_art()) << name;
  }
}

}  // namespace
}  // namespace tamrok::game
