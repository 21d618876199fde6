/*
 * Switches a running game between Japanese and English by rebuilding its text table and patching
 * the ROM image in place. Each switch first undoes the previous patch from the saved bytes, then
 * loads the Japanese text, and for English writes the pack and loads the English text on top. The
 * two text strings belong to the caller and also carry the outcome: one that fails to load is
 * emptied, and later steps and later switches read that as "not available". LanguageSwitch decides
 * when this runs, holding a changed wish back until no translated dialogue is open.
 */
#include "app/resources/game_language.h"

#include <algorithm>
#include <string_view>

#include "app/resources/game_resources.h"
#include "core/debug_log.h"
#include "core/read_file.h"
#include "core/startup_timing.h"
#include "emu/wsc/wsc.h"
#include "game/runtime/session.h"
#include "game/text/charset.h"
#include "game/text/reads/number_glyphs.h"

namespace tamrok::app {
namespace {

// Highest character code passed on to the Game Boy font; the lookup in apply answers null for
// codes above it or below 0.
constexpr int kLastGbFontCode = 0xDF;

// Loads one translation file; false (reported) when it cannot be used.
bool load_text(game::TextTable& table, const std::string& text, bool english,
               const char* failed_format, const char* label) {
  std::string error;
  std::vector<std::string> warnings;
  std::size_t unlisted = 0;
  const bool loaded = table.load(text, game::Charset::system(), &error, &warnings, nullptr, english,
                                 english, &unlisted);
  if (!loaded) debug_log::errorf("text", failed_format, printable(error).c_str());
  for (std::string& warning : warnings) warning = printable(warning);
  debug_log::warn_lines("text", label, warnings, unlisted);
  return loaded;
}

}  // namespace

void GameLanguage::restore(emu::Wsc& wsc) {
  // tamrok: the records go back newest first, so where pack entries overlap the ROM's own bytes
  // come back rather than those an earlier entry wrote.
  for (auto record = saved_.rbegin(); record != saved_.rend(); ++record) {
    if (record->bytes.empty()) continue;
    std::copy(record->bytes.begin(), record->bytes.end(),
              wsc.rom.begin() + static_cast<std::ptrdiff_t>(record->offset));
  }
  // With the list empty, another restore does nothing, and the next write_pack starts from the
  // ROM's own bytes.
  saved_.clear();
}

void GameLanguage::write_pack(emu::Wsc& wsc, const AssetArchive& pack) {
  const std::uint64_t rom_size = wsc.rom.size();
  for (const AssetArchive::Entry& entry : pack.entries) {
    // An entry that doesn't fit is skipped alone and the rest are still written. With a ROM of
    // 1000 bytes and 10 bytes of data, offset 990 is accepted and 991 is not.
    const std::uint64_t size = entry.data.size();
    // Checked in 64 bits, so that no offset and size can wrap past the end of the image.
    if (size > rom_size || entry.offset > rom_size - size) continue;
    const auto at = wsc.rom.begin() + static_cast<std::ptrdiff_t>(entry.offset);
    // The old bytes must be saved before the copy below overwrites them.
    saved_.push_back(
        {entry.offset, std::vector<std::uint8_t>(at, at + static_cast<std::ptrdiff_t>(size))});
    std::copy(entry.data.begin(), entry.data.end(), at);
  }
}

void GameLanguage::set_text(emu::Wsc& wsc, bool english, std::string& japanese_text,
                            std::string& english_text, const AssetArchive* graphics_pack) {
  game::Session& session = game::Session::of(wsc);
  startup::Stage stage("text load");
  game::TextTable& table = session.text_table;
  table.clear();
  table.token_flag = 1;
  restore(wsc);
  if (!japanese_text.empty() &&
      !load_text(table, japanese_text, false, "text/ja.csv: %s (the ROM's text is used)",
                 "text/ja.csv")) {
    japanese_text.clear();
  }
  if (!english || english_text.empty()) return;
  // Written before the English text is known to load, which is why the failure branch below has to
  // undo it.
  if (graphics_pack != nullptr) write_pack(wsc, *graphics_pack);
  if (!load_text(table, english_text, true, "English text: %s (the game runs in Japanese)",
                 "English text")) {
    english_text.clear();
    // tamrok: the English graphics go at once, so that Japanese text never shows with them.
    restore(wsc);
  }
}

void GameLanguage::apply(emu::Wsc& wsc, bool english, std::string& japanese_text,
                         std::string& english_text, const AssetArchive* graphics_pack,
                         const GbArtTarget* gb_art) {
  set_text(wsc, english, japanese_text, english_text, graphics_pack);
  // Tested after set_text, which empties english_text on failure, so a failed load also removes
  // the overrides.
  if (!english || english_text.empty()) {
    wsc.set_glyph_overrides({});
    return;
  }
  const game::PackGlyph glyph_of = [gb_art](int code) -> const game::TileBytes* {
    if (gb_art == nullptr || code < 0 || code > kLastGbFontCode) return nullptr;
    return gb_art->font_glyph(code);
  };
  wsc.set_glyph_overrides(game::m5x7_number_overrides(wsc, glyph_of));
}

void LanguageSwitch::start(emu::Wsc& wsc, bool english) {
  // Records the wish even if the English text failed, so step doesn't try again on every game
  // step.
  english_ = english;
  pending_ = false;
  language_.apply(wsc, english, japanese_text_, english_text_, graphics_pack_, gb_art_);
}

bool LanguageSwitch::step(emu::Wsc& wsc, bool english) {
  if (english != english_) pending_ = true;
  if (!pending_) return false;
  const game::Session* session = game::Session::find(wsc);
  if (session != nullptr && session->dialogue.in_translation != 0) return false;
  start(wsc, english);
  return true;
}

}  // namespace tamrok::app
