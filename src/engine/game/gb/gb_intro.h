#pragma once

// The opening and the story vignettes at the "GB" level: instead of the handheld's own picture,
// a white page on which the caption of the current scene is typed in the host font, faded for
// the prologue and the world cards, and the fly-over of two Game Boy field maps. The game
// announces its scenes with the intro-scene event; the page goes into the second picture's
// overlay, with the overlay's cover flag set so that nothing of the game shows through.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/runtime/hooks.h"
#include "game/text/wrap.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

class GbIntro {
 public:
  // Renders field map `map` centred on world pixel (x, y) into a 224 × 144 picture; lines above
  // world line `top` repeat the band starting there.
  using DrawMap =
      std::function<void(int map, int x, int y, std::vector<std::uint16_t>& pixels, int top)>;

  static constexpr int kPrologueWidth = 144;
  // Where the game's own font lies in the cartridge: glyph c - 0xE000 is a 32-byte tile.
  static constexpr std::uint32_t kGameFont = 0x390080;
  // The colour of a glyph's ink in that font (1 its shadow, the others the window behind).
  static constexpr int kGameFontInk = 2;

  void attach(emu::Wsc& wsc);
  void observe(emu::Wsc& wsc, const hooks::Args& args);
  // The prologue split at its first "{n}{n}": the text before and the text after.
  static std::vector<std::u32string> pages(std::u32string_view text);
  static int caption_width(int number);
  static WrapResult layout(std::u32string_view text, bool prologue, int number);
  void page(emu::Wsc& wsc, std::u32string_view text, int duration, bool prologue, int number);
  void frame(emu::Wsc& wsc, bool draw);
  void sync_page(emu::Wsc& wsc);
  bool typing(const emu::Wsc& wsc) const;
  // The buttons the handheld sees this step: the held ones, unchanged. A, B or Start (A alone in
  // the prologue) newly pressed while a page is typed shows the whole page; only the host's page
  // changes, the game still sees the press.
  std::uint16_t keys(emu::Wsc& wsc, std::uint16_t held, bool active);
  void reset(emu::Wsc& wsc);

  DrawMap draw_map;
  emu::Wsc* wsc = nullptr;
  hooks::Subscription subscription;
  std::uint64_t generation = 0;
  std::uint64_t page_start = 0;
  std::uint64_t prologue_start = 0;
  int state = 0;
  std::vector<WrapLine> lines;
  std::vector<std::u32string> prologue_pages{std::u32string(), std::u32string()};
  int duration = 1;
  int fade = 15;
  std::uint64_t total = 0;
  bool skipped = false;
  bool prologue = false;
  bool world_card = false;
  bool second_page_shown = false;
  std::uint16_t last_keys = 0;

 private:
  void draw_text(emu::Wsc& wsc);
  void draw_fly_over(emu::Wsc& wsc);
};

}  // namespace tamrok::game
