// The host save and load tabs: the stack of announced states and the key filter, each slot's
// record from the battery RAM (primary, backup, neither) or the host store, the rows of a
// scrolled list with the autosave entry, the play time and gold of a row, and the boxes of the
// confirmations, watched through the toolkit's observer.

#include "game/ui/save_screen/save_ui.h"

#include <gtest/gtest.h>

#include "../chrome_scene.h"
#include "../inventory/screen_draws.h"
#include "game/data/save_slots.h"
#include "game/runtime/session.h"
#include "game/text/reads/host_text.h"

namespace tamrok::game {
namespace {

using test::ChromeScene;
using test::ScreenDraws;
using Payload = std::vector<std::uint8_t>;

// Builds a save payload whose offsets match the game's RAM from 0xD000: gold at 162 is 0xD0A2, the
// floor at 219 is 0xD0DB and the frame counter at 223 is 0xD0DF. Multi-byte values are low byte
// first, and bytes not set here stay 0.
Payload slot_payload(std::uint8_t floor, std::uint32_t frames, std::uint32_t gold) {
  Payload p(kSavePayloadBytes, 0);
  p[219] = floor;
  p[218] = 9;
  for (int i = 0; i < 4; ++i) {
    p[static_cast<std::size_t>(223 + i)] = static_cast<std::uint8_t>(frames >> (8 * i));
    p[static_cast<std::size_t>(162 + i)] = static_cast<std::uint8_t>(gold >> (8 * i));
  }
  p[227] = 1;
  p[31 + 1] = 0xFF;  // member 1 has no game name
  p[31 + 6] = 42;    // HP 42/50
  p[31 + 8] = 50;
  p[31 + 10] = 0xF3;
  return p;
}

struct Saves {
  ChromeScene s;
  SaveUi ui;

  Saves() {
    // The full 64 KiB must exist before battery() writes, because it masks its addresses to 16
    // bits and indexes directly. Zeros mean that no slot holds a record yet.
    s.wsc->sram.assign(0x10000, 0);
    ui.install(*s.wsc);
    TextTable& table = Session::of(*s.wsc).text_table;
    table.key_offsets.assign(kTextKeys.size(), -1);
    table.blob.assign(16, 0xFF);
    for (const TextKey key : {97, 103}) {
      // The offset doubles as the index into host_strings. 97 and 103 lie beyond the 16-byte blob,
      // so these two texts can only come from the stored strings.
      table.key_offsets[key] = key;
      table.host_strings[key] = key == 97 ? U"Save here?" : U"Empty";
    }
  }
  SaveSlots& slots() { return Session::of(*s.wsc).save_slots; }
  void emit(hooks::Event event, int a, int b) {
    Machine m = Machine::of(*s.wsc);
    Session::of(*s.wsc).registry.emit(event, m, {a, b, 0});
  }
  int filter(int v) {
    Machine m = Machine::of(*s.wsc);
    return Session::of(*s.wsc).registry.filter(hooks::Value::save_confirm_keys, m, v, {});
  }
  // Records lie 0x43B bytes apart. From 0x3301 the three primaries start at 0x3301, 0x373C and
  // 0x3B77, and the next step is 0x3FB2, where the backups begin; slot must therefore stay within
  // 0 to 2, or a primary would overwrite a backup.
  void battery(int slot, std::uint32_t base, Payload p) {
    const Payload record = make_save_record(p);
    for (std::size_t i = 0; i < record.size(); ++i) {
      s.wsc->sram[(base + 0x43B * slot + i) & 0xFFFF] = record[i];
    }
  }
  // Clears the earlier draws first, so that look-ups cannot find a text left from the previous
  // picture.
  ScreenDraws& draw(ScreenDraws& draws) {
    draws.clear();
    ui.picture(*s.wsc, emu::kColorPlain, false);
    return draws;
  }
  // A missing text comes back as "(none)", so the comparison fails with a readable message instead
  // of reading an empty optional.
  std::u32string text_at(const ScreenDraws& draws, int x, int y) {
    const auto d = draws.text_at(x, y);
    return d.has_value() ? d->text : U"(none)";
  }
};

// The event's second value is 1 to push a state, 0 to replace the top and -1 to pop. Pop and
// replace do nothing on an empty stack.
TEST(SaveUi, StatesStackAndBConfirmsTheSavedMessage) {
  Saves v;
  v.emit(hooks::Event::save_menu, 5, -1);
  v.emit(hooks::Event::save_menu, 3, 0);
  EXPECT_TRUE(v.ui.modes.empty()) << "pop and replace on an empty stack";
  v.emit(hooks::Event::save_menu, 2, 1);
  v.emit(hooks::Event::save_menu, 5, 1);
  EXPECT_EQ(v.ui.modes, (std::vector<int>{2, 5}));
  v.emit(hooks::Event::save_menu, 0, -1);
  EXPECT_EQ(v.ui.modes, (std::vector<int>{2}));
  // A state above the range is clamped: 9 replaces the 2 and is stored as 7.
  v.emit(hooks::Event::save_menu, 9, 0);
  EXPECT_EQ(v.ui.modes, (std::vector<int>{7}));
  EXPECT_TRUE(v.ui.up());
  v.emit(hooks::Event::name_entry, 1, 0);
  EXPECT_FALSE(v.ui.up()) << "the name entry draws itself";
  v.emit(hooks::Event::name_entry, 0, 0);
  v.emit(hooks::Event::new_game_menu, 1, 0);
  EXPECT_FALSE(v.ui.up());
  // The new generation alone does not clear the menu; the next frame() notices it and drops the
  // modes and the creating flag.
  Session::of(*v.s.wsc).new_generation();
  v.ui.frame(*v.s.wsc);
  EXPECT_TRUE(v.ui.modes.empty());
  EXPECT_FALSE(v.ui.creating);

  struct Case {
    int in, out;
  };
  // Bit 0x0008 is turned into 0x0004, so 0x000C and 0x0008 both give 0x0004, while masks without
  // that bit pass unchanged.
  for (const Case c : {Case{0x000C, 0x0004}, {0x0004, 0x0004}, {0x0010, 0x0010}, {0x0008, 4}}) {
    EXPECT_EQ(v.filter(c.in), c.out) << std::hex << c.in;
  }
}

TEST(SaveUi, BatteryRecordsFallBackToTheBackupAndTheStoreServesExtendedSlots) {
  Saves v;
  // Each record has its own floor, so byte 219 of the result tells which copy was read.
  v.battery(0, 0x3301, slot_payload(3, 0, 0));
  Payload broken = slot_payload(4, 0, 0);
  v.battery(1, 0x3301, broken);
  v.s.wsc->sram[(0x3301 + 0x43B + 1077) & 0xFFFF] = 0x1C;  // sum and marker no longer hold
  v.battery(1, 0x3FB2, slot_payload(5, 0, 0));
  v.s.wsc->sram[0x3301 + 2 * 0x43B + 10] = 1;  // slot 2's primary fails its sum; no backup
  v.battery(2, 0x3FB2, slot_payload(6, 0, 0));
  // One changed byte spoils the backup as well, so slot 2 has no usable copy and its payload is
  // empty.
  v.s.wsc->sram[0x3FB2 + 2 * 0x43B + 1078] = 0;

  EXPECT_EQ(SaveUi::payload(*v.s.wsc, 0).at(219), 3);
  EXPECT_EQ(SaveUi::payload(*v.s.wsc, 1).at(219), 5) << "the backup";
  EXPECT_TRUE(SaveUi::payload(*v.s.wsc, 2).empty());
  EXPECT_TRUE(SaveUi::payload(*v.s.wsc, 9).empty()) << "no autosave without the host store";

  v.emit(hooks::Event::save_menu, 1, 1);
  ScreenDraws draws;
  v.draw(draws);
  EXPECT_EQ(v.text_at(draws, 65, 24 + 80 + 5), U"Empty");
  EXPECT_EQ(v.text_at(draws, 65, 24 + 40 + 16), host_text(*v.s.wsc, "ui_party_current_floor", U"5F"));

  v.slots().host_store = true;
  // Member 1's game name is empty in this payload, so "Ann" at index 1 can only come from the host
  // names.
  v.slots().load_payload(0, slot_payload(7, 0, 0), {"", "Ann", "", ""});
  EXPECT_EQ(SaveUi::payload(*v.s.wsc, 0).at(219), 7);
  EXPECT_TRUE(SaveUi::payload(*v.s.wsc, 1).empty()) << "the store serves slot 1 and it is empty";
  v.draw(draws);
  EXPECT_EQ(v.text_at(draws, 65, 29), U"Ann") << "the slot's host name of the shown member";
}

// The autosave takes entry 0 of the list, so a row's slot is scroll_top + row - 1: with scroll_top
// 2 the three rows are slots 1 to 3, labelled 2 to 4.
TEST(SaveUi, ScrolledListWithTheAutosaveShowsItsRowsTimeAndGold) {
  Saves v;
  SaveSlots& slots = v.slots();
  slots.host_store = true;
  slots.autosave_row = true;
  slots.shown_count = 5;
  slots.scroll_top = 2;
  // 4500 frames make a minute, so 27,000,000 frames are 100 hours, shown as 99:59, and 4500 * 65
  // frames are 1:05. The gold is capped at 999999.
  slots.load_payload(1, slot_payload(2, 27'000'000, 1'234'567), {});
  slots.load_payload(2, slot_payload(2, 4500 * 65, 77), {});
  v.emit(hooks::Event::save_menu, 2, 1);
  ScreenDraws draws;
  v.draw(draws);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(SaveUi::slot_of_row(*v.s.wsc, r), r + 1);
    EXPECT_EQ(v.text_at(draws, 15, 29 + 40 * r), std::u32string(1, U'2' + r));
  }
  EXPECT_EQ(v.text_at(draws, 116, 24 + 27), U"99:59");
  EXPECT_EQ(v.text_at(draws, 116, 64 + 27), U"1:05");
  const std::u32string gold = U"999999 " + host_text(*v.s.wsc, "ui_party_kero", U"");
  // Gold and its unit are one text with its right edge at 218, so the expected x depends on the
  // measured width.
  EXPECT_EQ(v.text_at(draws, 218 - Chrome::text_width(gold), 24 + 27), gold);
  EXPECT_EQ(v.text_at(draws, 65, 104 + 5), U"Empty");
  // Both arrows of the list: the tiles at (192, 16) and (208, 16).
  EXPECT_TRUE(draws.has(test::kTileDraw, 192, 16));
  EXPECT_TRUE(draws.has(test::kTileDraw, 208, 16));

  // At the top of the list row 0 is the autosave, and the arrow at x 192 disappears because
  // nothing lies above.
  slots.scroll_top = 0;
  v.draw(draws);
  EXPECT_EQ(v.text_at(draws, 15, 29), host_text(*v.s.wsc, "ui_save_autosave", U""));
  EXPECT_FALSE(draws.has(test::kTileDraw, 192, 16));
}

TEST(SaveUi, SaveConfirmationAsksAboutAnEmptyOrAUsedSlot) {
  Saves v;
  v.slots().host_store = true;
  v.slots().load_payload(1, slot_payload(2, 0, 0), {});
  v.emit(hooks::Event::save_menu, 2, 1);
  v.emit(hooks::Event::save_menu, 4, 1);
  ScreenDraws draws;
  struct Case {
    int row;
    std::u32string text;
  };
  for (const Case& c : {Case{0, U"Save here?"},
                        {1, host_text(*v.s.wsc, "ui_save_overwrite", U"")}}) {
    // Both cursor bytes get the same row. There is no autosave entry here, so row 0 is the empty
    // slot 0 and row 1 the filled slot 1.
    v.s.wsc->ram[0xD842] = static_cast<std::uint8_t>(c.row);
    v.s.wsc->ram[0xD843] = static_cast<std::uint8_t>(c.row);
    v.draw(draws);
    EXPECT_EQ(v.text_at(draws, 5, 4), c.text);
    EXPECT_TRUE(draws.has(test::kWindowDraw, 0, 0, 224)) << "the box over the title";
    const auto pointers = draws.pointers();
    ASSERT_EQ(pointers.size(), 2u);
    // pointers() keeps the drawing order, so index 1 is the later of the two. Its x depends on the
    // question: 142 for an empty slot, 179 for one that would be overwritten.
    EXPECT_EQ(pointers[1][0], c.row == 0 ? 142 : 179);
  }
}

}  // namespace
}  // namespace tamrok::game
