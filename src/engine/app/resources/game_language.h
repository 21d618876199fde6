#pragma once
// The game's language: the session's text table filled from the Japanese translation file and,
// for English, the English one laid over it, with the English graphics pack written into the
// ROM image and the digit glyphs redrawn in the host lettering. A switch back to Japanese puts
// the ROM bytes the pack overwrote back.
#include <cstdint>
#include <string>
#include <vector>

#include "app/resources/asset_pack.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::app {

class GbArtTarget;

class GameLanguage {
 public:
  // ROM bytes a pack entry overwrote, in the order the entries were written.
  struct Saved {
    std::uint32_t offset = 0;
    std::vector<std::uint8_t> bytes;
  };

  // set_text, then the digit glyph overrides: installed for English that loaded, removed
  // otherwise. gb_art (may be null) lends the Game Boy font's glyphs to the overrides.
  void apply(emu::Wsc& wsc, bool english, std::string& japanese_text, std::string& english_text,
             const AssetArchive* graphics_pack, const GbArtTarget* gb_art);

  // Restores the ROM, reloads the text table and, for English, writes the graphics pack. A text
  // that fails to load is reported and emptied, so it is not tried again in this run.
  void set_text(emu::Wsc& wsc, bool english, std::string& japanese_text, std::string& english_text,
                const AssetArchive* graphics_pack);

  const std::vector<Saved>& saved() const { return saved_; }

 private:
  void restore(emu::Wsc& wsc);
  void write_pack(emu::Wsc& wsc, const AssetArchive& pack);

  std::vector<Saved> saved_;
};

// The shell's side of a language change while the game runs: a change of the wish is carried
// out at the start of a game step, but waits while the dialogue on screen is being read from the
// translation.
class LanguageSwitch {
 public:
  // Holds the texts and pack for the run; none is copied.
  LanguageSwitch(std::string japanese_text, std::string english_text,
                 const AssetArchive* graphics_pack, const GbArtTarget* gb_art)
      : japanese_text_(std::move(japanese_text)),
        english_text_(std::move(english_text)),
        graphics_pack_(graphics_pack),
        gb_art_(gb_art) {}

  // At start: applies the wish at once.
  void start(emu::Wsc& wsc, bool english);
  // At the start of each game step: applies a changed wish unless a translated dialogue is
  // showing. True when it switched.
  bool step(emu::Wsc& wsc, bool english);

  bool pending() const { return pending_; }
  const GameLanguage& language() const { return language_; }

 private:
  GameLanguage language_;
  std::string japanese_text_;
  std::string english_text_;
  const AssetArchive* graphics_pack_ = nullptr;
  const GbArtTarget* gb_art_ = nullptr;
  bool english_ = false;
  bool pending_ = false;
};

}  // namespace tamrok::app
