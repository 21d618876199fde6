// The host dialogue box off the dialogue's fiber: the speaker tab taken from a name before a
// colon and a quote, a colon typed as text, spaces at line starts, indent marks on continued
// lines, a host-named member typed whole, popups, the box scrolling at once without a fiber, and
// the picture's geometry, with the typewriter fed as the game types (each character with the
// text still to come).

#include "game/ui/dialogue_box/dialogue_ui.h"

#include <gtest/gtest.h>

#include "../chrome_scene.h"
#include "../inventory/screen_draws.h"
#include "game/runtime/session.h"
#include "game/text/reads/host_text.h"
#include "game/ui/readers/ui_readers.h"

namespace tamrok::game {
namespace {

using test::ChromeScene;
using test::ScreenDraws;
using Lines = std::vector<std::u32string>;

struct Box {
  ChromeScene s;
  DialogueUi ui;
  Machine m = Machine::of(*s.wsc);

  explicit Box(bool host_font = true) {
    ui.install(*s.wsc);
    Session::of(*s.wsc).dialogue.host_font = host_font ? 1 : 0;
    emit({1, 0, 0});
  }
  void emit(hooks::Args args) { Session::of(*s.wsc).registry.emit(hooks::Event::field_dialogue, m, args); }
  // The game's typing: each character with the rest of the page as the text to come.
  void type(std::u32string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) ui.typed(m, text[i], text.substr(i + 1));
  }
};

TEST(DialogueUi, NameColonAndQuoteGoToTheTab) {
  Box b;
  b.type(U"Bo: \u201CHi there.\u201D");
  EXPECT_EQ(b.ui.speaker, U"Bo");
  EXPECT_EQ(b.ui.lines, (Lines{U"\u201CHi there.\u201D"}));

  Box plain;
  plain.type(U"Note: buy  milk");
  EXPECT_TRUE(plain.ui.speaker.empty());
  EXPECT_EQ(plain.ui.lines, (Lines{U"Note: buy milk"})) << "two spaces keep one";

  Box japanese(false);
  japanese.type(U"ボブ\u300Cやあ");
  EXPECT_EQ(japanese.ui.speaker, U"ボブ");
  EXPECT_EQ(japanese.ui.lines, (Lines{U"やあ"}));
}

TEST(DialogueUi, WrappedLinesDropTheirLeadingSpaceAndCarryTheIndentMark) {
  Box b;
  const std::u32string words =
      U"\U000F0311one two three four five six seven eight nine ten eleven twelve "
      U"\U000F0315thirteen fourteen fifteen sixteen seventeen eighteen nineteen twenty";
  b.type(words);
  ASSERT_EQ(b.ui.lines.size(), 3u) << "no fiber: the box scrolled at once";
  for (const auto& line : b.ui.lines) {
    EXPECT_FALSE(line.empty());
    EXPECT_NE(line.back(), U' ');
  }
  // The continued lines start with the mark until the indent is cleared; none starts with a
  // space.
  std::size_t marked = 0;
  for (const auto& line : b.ui.lines) {
    if (line.front() == 0xF0321) ++marked;
    EXPECT_NE(line.front(), U' ');
    if (line.front() == 0xF0321) EXPECT_NE(line[1], U' ');
  }
  EXPECT_GE(marked, 1u);
  EXPECT_EQ(b.ui.indent, -1);
  EXPECT_NE(b.ui.lines.back().front(), 0xF0321) << "after the clear no mark";
  EXPECT_EQ(b.ui.lines.back().substr(b.ui.lines.back().size() - 6), U"twenty");
}

TEST(DialogueUi, HostNamedMemberIsTypedWholeAndTheGamesNextCharacterDropped) {
  Box b;
  Session::of(*b.s.wsc).player_names.names[1] = "Zed";
  b.emit({2, 0, U'A'});
  b.emit({2, 0, U' '});
  b.emit({4, 1, 0});
  EXPECT_TRUE(b.ui.skip_next);
  // The game announces each character of the name before it types it.
  b.emit({2, 0, U'X'});
  b.emit({4, 1, 1});
  b.emit({2, 0, U'Y'});
  b.emit({2, 0, U'!'});
  EXPECT_EQ(b.ui.lines, (Lines{U"A Zed!"}));

  // Without a host name the game types the name itself; nothing is dropped.
  Box g;
  g.emit({4, 2, 0});
  EXPECT_FALSE(g.ui.skip_next);
  g.emit({2, 0, U'Q'});
  EXPECT_EQ(g.ui.lines, (Lines{U"Q"}));
}

TEST(DialogueUi, PopupsPageClearsAndResets) {
  Box b;
  b.emit({5, 1, 0});
  EXPECT_EQ(b.ui.lines, (Lines{host_text(*b.s.wsc, "ui_dialogue_inventory_full", U"")}));
  b.emit({5, 0, 7});
  EXPECT_EQ(b.ui.lines[0], host_text(*b.s.wsc, "ui_dialogue_item_obtained",
                                     Chrome::item_run(7, item_name(*b.s.wsc, 7), false)));
  b.emit({2, 12, 0});
  EXPECT_EQ(b.ui.lines, (Lines{U""}));
  EXPECT_FALSE(b.ui.speaker_decided);
  b.emit({3, 1, 0});
  EXPECT_TRUE(b.ui.waiting);
  b.emit({2, 0, U'a'});
  EXPECT_FALSE(b.ui.waiting);
  EXPECT_TRUE(b.ui.active);
  Session::of(*b.s.wsc).new_generation();
  b.ui.frame(*b.s.wsc);
  EXPECT_FALSE(b.ui.active);
  EXPECT_EQ(b.ui.lines, (Lines{U""}));
}

TEST(DialogueUi, PictureDrawsTheBoxWithItsTabWhileTheSplitShows) {
  Box b;
  ScreenDraws draws;
  b.s.wsc->ports[0xB2] = 0;
  b.ui.picture(*b.s.wsc, emu::kColorPlain, false);
  EXPECT_TRUE(draws.draws.empty()) << "the game's split window is off";

  b.s.wsc->ports[0xB2] = 0x10;
  b.type(U"Bo: \u201CHi\u201D");
  b.emit({3, 1, 0});
  b.s.fill.windows.clear();
  b.ui.picture(*b.s.wsc, emu::kColorPlain, false);
  EXPECT_TRUE(draws.has(test::kTextDraw, 5, 82)) << "the speaker's name";
  EXPECT_TRUE(draws.has(test::kTextDraw, 5, 97)) << "the first line";
  EXPECT_EQ(draws.pointers(), (std::vector<std::array<int, 3>>{{212, 134, 8}}));
  ASSERT_FALSE(b.s.fill.windows.empty());
  for (const auto& w : b.s.fill.windows) {
    EXPECT_EQ(w.top, 92);
    EXPECT_EQ(w.bottom, 144);
  }
}

}  // namespace
}  // namespace tamrok::game
