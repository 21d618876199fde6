/*
 * Checks the options text table on its own, then the overlay that serves it. The table tests walk
 * kOptionsText row by row for missing text, placeholders that differ between languages and
 * characters the skin cannot draw, and match the overlay's fixed help against the English column.
 * The fixture tests start an overlay and check its two text steps separately: localize() picks the
 * language and expand_help() turns placeholders into icons.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/text/options_text.h"
#include "overlay_fixture.h"
#include "ui/skin_glyphs.h"

namespace tamrok::test {
namespace {

using ui::kOptionsText;

// The "{...}" placeholders of a text, in order.
std::vector<std::string> placeholders(std::string_view text) {
  // An opening brace with no closing one ends the scan, and its text is dropped. The search
  // resumes just after each opening brace, so "{A}{B}{A}" gives three entries, repeats included.
  std::vector<std::string> found;
  for (std::size_t open = text.find('{'); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos) break;
    found.emplace_back(text.substr(open, close - open + 1));
  }
  return found;
}

TEST(OptionsText, EveryRowHasBothLanguagesAndKeepsItsPlaceholders) {
  for (const ui::OptionsText& row : kOptionsText) {
    EXPECT_STRNE(row.english, "") << row.id;
    EXPECT_STRNE(row.japanese, "") << row.id;
    // Both lists are sorted because a translation may put its placeholders in another order. They
    // stay vectors, not sets, so a placeholder used twice in one language must appear twice in the
    // other.
    std::vector<std::string> english = placeholders(row.english);
    std::vector<std::string> japanese = placeholders(row.japanese);
    std::sort(english.begin(), english.end());
    std::sort(japanese.begin(), japanese.end());
    EXPECT_EQ(japanese, english) << row.id << ": \"" << row.japanese << "\"";
  }
}

TEST(OptionsText, EveryJapaneseCharacterIsDrawnByTheSkin) {
  for (const ui::OptionsText& row : kOptionsText) {
    // This row's wording is fixed as it stands, middle dots included; they draw as the tile
    // every unknown character gets.
    const bool given =
        std::string_view(row.id) == "ui_options_modedown_modeup_move_between_gb_wsc_enhanced";
    const std::string_view text = row.japanese;
    std::size_t pos = 0;
    while (pos < text.size()) {
      if (text[pos] == '{') {  // placeholders are replaced before drawing
        pos = text.find('}', pos) + 1;
        continue;
      }
      const char32_t c = ui::next_code_point(text, &pos);
      const ui::SkinGlyph glyph = ui::skin_glyph(c);
      // The skip comes after next_code_point(), which has to move pos on or the loop would stay on
      // the same dot.
      if (given && c == U'・') continue;
      EXPECT_TRUE(glyph.font || glyph.index != ui::kFallbackTile)
          << row.id << ": U+" << std::hex << static_cast<unsigned>(c) << " has no glyph";
    }
  }
}

TEST(OptionsText, EveryFixedHelpIsTranslated) {
  std::set<std::string> english;
  for (const ui::OptionsText& row : kOptionsText) english.insert(row.english);
  const std::vector<std::string> fixed = ui::Overlay::fixed_help();
  // The exact count, 17 + 136 = 153, keeps the loop below from passing on an empty or shortened
  // list.
  EXPECT_EQ(fixed.size(), 17u + 17u * 2u * 4u);
  for (const std::string& text : fixed) EXPECT_TRUE(english.contains(text)) << text;
}

TEST_F(OverlayTest, LocalizesByTheLanguageSetting) {
  std::vector<std::string> asked;
  ui::Overlay::Hooks with = hooks();
  // The brackets show that a result went through the hook, and asked records which row ids it was
  // given and in what order.
  with.text = [&asked](std::string_view id, std::string_view text) {
    asked.emplace_back(id);
    return "[" + std::string(text) + "]";
  };
  init_overlay(std::move(with));
  EXPECT_EQ(overlay.localize("Language"), "[Language]");
  EXPECT_EQ(overlay.localize("Quit Game"), "[Quit Game]");
  // The argument stays the English text after the switch; only the returned wording changes.
  config.set(*settings.language, 1);
  EXPECT_EQ(overlay.localize("Language"), "[げんご]");
  EXPECT_EQ(overlay.localize("Write the saves and quit the game"),
            "[セーブを　かきこんで　ゲームを　おわる]");
  // The hook gets the same id in either language. The last id differs from its row's English
  // wording, so an id cannot be worked out from the text.
  EXPECT_EQ(asked, (std::vector<std::string>{"ui_options_language", "ui_options_quit_game",
                                             "ui_options_language",
                                             "ui_options_save_the_battery_ram_and_quit_the_game"}));
  // Cleared so that the final check sees only the calls made by the two failed lookups.
  asked.clear();
  EXPECT_EQ(overlay.localize("Not in the table"), "Not in the table");
  EXPECT_EQ(overlay.localize("language"), "language") << "lookup is exact";
  EXPECT_TRUE(asked.empty()) << "the text hook is asked only for table rows";
}

TEST_F(OverlayTest, ExpandsHelpForTheDeviceUsedLast) {
  init_overlay();
  bindings.assign(ui::WscButton::a, 0, ui::Binding::key(SDL_SCANCODE_K));
  struct Case {
    bool pad;
    std::string text;
    std::string expanded;
  };
  const Case cases[] = {
      // The keyboard's menu keys are fixed, whatever A and B are bound to.
      {false, "Press {A} again to confirm", "Press {icon:key:X} again to confirm"},
      {false, "{A}{B}{A}", "{icon:key:X}{icon:key:Z}{icon:key:X}"},
      {false, "Fill the display ({Fullscreen})",
       "Fill the display ({icon:key:ALT}+{icon:key:ENTER})"},
      {false, "{Del}: clear", "{icon:key:DEL}: clear"},
      {false, "{ModeDown}/{ModeUp}", "{icon:key:G}/{icon:key:H}"},
      {false, "{Options}", "{icon:key:ESC}"},
      {true, "{Fullscreen}", "{icon:key:ALT}+{icon:key:ENTER}"},
      {false, "{Start} stays", "{Start} stays"},
  };
  for (const Case& c : cases) {
    input->last_was_pad = c.pad;
    EXPECT_EQ(overlay.expand_help(c.text), c.expanded) << c.text << (c.pad ? " (pad)" : "");
  }
  // On a pad the menu buttons show as the pad's icons, never as the keyboard's.
  input->last_was_pad = true;
  // {Fullscreen} is left out here because it shows keyboard keys even on a pad, as the table above
  // expects.
  const std::string pad = overlay.expand_help("{A} {B} {Del}");
  EXPECT_EQ(pad.find("key:"), std::string::npos) << pad;
  EXPECT_EQ(pad.find('{', 0), 0u) << pad;
}

}  // namespace
}  // namespace tamrok::test
