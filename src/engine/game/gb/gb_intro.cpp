// The Game Boy look of the opening and the vignettes: the scenes the game announces become a
// white page in the second picture's overlay, typed caption by caption, faded for the prologue
// and the world cards, or the fly-over of two Game Boy field maps.

#include "game/gb/gb_intro.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "emu/wsc/wsc.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "game/text/host_font.h"
#include "game/text/reads/host_text.h"
#include "game/text/text_measure.h"

namespace tamrok::game {
namespace {

constexpr int kWidth = 224;
constexpr int kHeight = 144;
constexpr int kLineHeight = 12;
constexpr std::uint16_t kWhite = 0xFFF;
constexpr std::uint16_t kBlack = 0x000;
// Wherever a fly-over map is drawn, the band above the map repeats from this far up.
constexpr int kNoTop = -1048576;
// The prologue's first page and how long each of its pages is typed.
constexpr int kProloguePage = 438;

// The scenes the game announces.
enum Phase : int {
  kNone = 0,
  kBlank = 1,
  kCopyright = 2,
  kCaption = 3,
  kUncovered = 4,
  kFlyOver = 5,
  kPrologueShown = 6,
  kPrologue = 7,
  kPrologueSecond = 8,
  kFade = 10,
  kWorldCard = 11,
  kRetype = 12,
  kWindowStep = 13,
};

void cover(emu::Wsc& wsc, bool on) {
  wsc.scene_clears_host_sprites = on ? 1 : 0;
}

std::uint64_t generation_of(emu::Wsc& wsc) {
  return Session::of(wsc).generation;
}

}  // namespace

void GbIntro::attach(emu::Wsc& machine) {
  if (wsc == &machine && subscription.active()) return;
  subscription.reset();
  wsc = &machine;
  Session& session = Session::of(machine);
  generation = session.generation;
  state = kNone;
  subscription = session.registry.subscribe(
      hooks::Event::intro_scene,
      [this](Machine& m, const hooks::Args& args) { observe(*m.wsc, args); });
}

std::vector<std::u32string> GbIntro::pages(std::u32string_view text) {
  const std::size_t at = text.find(U"{n}{n}");
  if (at == std::u32string_view::npos) return {std::u32string(text), std::u32string()};
  return {std::u32string(text.substr(0, at)), std::u32string(text.substr(at + 6))};
}

int GbIntro::caption_width(int number) {
  constexpr int kWidths[8] = {192, 192, 176, 128, 208, 160, 96, 160};
  return number >= 1 && number <= 8 ? kWidths[number - 1] : 160;
}

WrapResult GbIntro::layout(std::u32string_view text, bool prologue_page, int number) {
  return wrap_text(text, prologue_page ? kPrologueWidth : caption_width(number), false, false);
}

void GbIntro::page(emu::Wsc& machine, std::u32string_view text, int frames, bool prologue_page,
                   int number) {
  lines = layout(text, prologue_page, number).rows;
  total = 0;
  for (const WrapLine& line : lines) total += line.text.size();
  duration = std::max(frames, 1);
  page_start = machine.frame_counter;
  skipped = false;
}

void GbIntro::observe(emu::Wsc& machine, const hooks::Args& args) {
  generation = generation_of(machine);
  const int phase = args.a;
  switch (phase) {
    case kNone:
      prologue = false;
      world_card = false;
      machine.scene_picture.clear();
      cover(machine, false);
      break;
    case kBlank:
      lines.clear();
      total = 0;
      prologue = false;
      cover(machine, true);
      break;
    case kCopyright:
      page(machine, host_text(machine, "intro_copyright", U""), 250, false, 0);
      cover(machine, true);
      break;
    case kCaption:
      page(machine, host_text(machine, "intro_caption_" + std::to_string(args.b), U""), args.c,
           false, args.b);
      cover(machine, true);
      break;
    case kUncovered:
      machine.scene_picture.clear();
      cover(machine, false);
      break;
    case kFlyOver:
      cover(machine, true);
      page_start = machine.frame_counter;
      break;
    case kPrologueShown:
      prologue = true;
      prologue_pages = pages(host_text(machine, "intro_prologue", U""));
      second_page_shown = false;
      fade = 0;
      page(machine, prologue_pages[0], kProloguePage, prologue, 0);
      cover(machine, true);
      break;
    case kPrologue:
      prologue_start = machine.frame_counter;
      page(machine, prologue_pages[0], kProloguePage, prologue, 0);
      cover(machine, true);
      break;
    case kPrologueSecond:
      if (!second_page_shown) {
        second_page_shown = true;
        page(machine, prologue_pages[1], 300, prologue, 0);
      }
      cover(machine, true);
      break;
    case kFade:
      // Only the level: the page is faded when it is next drawn.
      fade = args.b;
      return;
    case kWorldCard:
      prologue = false;
      world_card = true;
      fade = 0;
      page(machine, host_text(machine, "world_card_" + std::to_string(args.b), U""), 524, false, 0);
      cover(machine, true);
      break;
    case kRetype:
      page_start = machine.frame_counter;
      cover(machine, true);
      break;
    case kWindowStep:
      return;
    default:
      cover(machine, true);
      break;
  }
  state = phase;
  if (machine.second_ram != nullptr) frame(machine, true);
}

void GbIntro::sync_page(emu::Wsc& machine) {
  if (state != kPrologue || second_page_shown ||
      machine.frame_counter - prologue_start <= kProloguePage - 1) {
    return;
  }
  second_page_shown = true;
  page(machine, prologue_pages[1], kProloguePage, prologue, 0);
  page_start = prologue_start + kProloguePage;
}

bool GbIntro::typing(const emu::Wsc& machine) const {
  const bool typed_phase = state == kCopyright || state == kCaption || state == kPrologue ||
                           state == kPrologueSecond || state == kRetype;
  if (!typed_phase || skipped || lines.empty()) return false;
  const std::uint64_t d = static_cast<std::uint64_t>(duration);
  return (machine.frame_counter - page_start) * std::max(d, 2 * total) < 2 * d * total;
}

std::uint16_t GbIntro::keys(emu::Wsc& machine, std::uint16_t held, bool active) {
  sync_page(machine);
  const auto pressed = static_cast<std::uint16_t>(held & ~last_keys);
  const std::uint16_t skips =
      prologue
          ? emu::Wsc::kKeyA
          : static_cast<std::uint16_t>(emu::Wsc::kKeyA | emu::Wsc::kKeyB | emu::Wsc::kKeyStart);
  if (active && (pressed & skips) != 0 && typing(machine)) {
    skipped = true;
    frame(machine, true);
  }
  last_keys = held;
  return held;
}

void GbIntro::reset(emu::Wsc& machine) {
  state = kNone;
  prologue = false;
  world_card = false;
  last_keys = 0;
  cover(machine, false);
}

void GbIntro::frame(emu::Wsc& machine, bool draw) {
  const std::uint64_t now = generation_of(machine);
  if (now != generation) {
    // The game was reset: whatever scene was shown is gone.
    state = kNone;
    cover(machine, false);
    prologue = false;
    world_card = false;
    last_keys = 0;
    generation = now;
  }
  if (!draw || state == kNone || state == kUncovered) return;
  sync_page(machine);
  cover(machine, true);
  machine.scene_picture.assign(static_cast<std::size_t>(kWidth * kHeight), kWhite);
  if (state == kBlank) return;
  if (state == kFlyOver) {
    if (draw_map) draw_fly_over(machine);
    return;
  }
  draw_text(machine);
}

void GbIntro::draw_fly_over(emu::Wsc& machine) {
  std::vector<std::uint16_t>& picture = machine.scene_picture;
  const std::uint64_t t = machine.frame_counter - page_start;
  if (t <= 309) {
    const int b = static_cast<int>(std::min<std::uint64_t>(t, 234));
    draw_map(88, 316 - 116 * b / 234, 336 - 152 * b / 234, picture, kNoTop);
  } else if (t <= 618) {
    const int u = static_cast<int>(t - 310);
    draw_map(1, 528 - 34 * u / 77, 552 - 232 * u / 308, picture, kNoTop);
  } else {
    const double x = static_cast<double>(std::min<std::uint64_t>(t, 927) - 619);
    const double drop = std::fma(80.0 / 77.0, x, 20.0 * x * x / 5929.0);
    // The last stretch climbs above the map's top: the band from line -96 repeats up there.
    draw_map(1, 392, 320 - static_cast<int>(std::trunc(drop)), picture, -96);
  }
}

void GbIntro::draw_text(emu::Wsc& machine) {
  std::vector<std::uint16_t>& picture = machine.scene_picture;
  std::uint64_t n = total;
  if (!skipped) {
    const std::uint64_t d = static_cast<std::uint64_t>(duration);
    n = std::min(total, (machine.frame_counter - page_start) * std::max(d, 2 * total) / (2 * d));
  }
  // The prologue's first showing and a world card's page fade in before any letter is typed.
  if (state == kPrologueShown || state == kWorldCard) n = 0;

  const int count = static_cast<int>(lines.size());
  int top = ((kHeight - kLineHeight * count) >> 1) | 1;
  const auto plot = [&](int x, int y) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
    picture[static_cast<std::size_t>(y * kWidth + x)] = kBlack;
  };
  const std::vector<std::uint8_t>& rom = machine.rom;
  std::uint64_t drawn = 0;
  for (const WrapLine& line : lines) {
    int x = (kWidth - text_width(line.text)) / 2 + 1;
    for (const char32_t c : line.text) {
      if (drawn >= n) break;
      ++drawn;
      if (c >= 0xE000 && c <= 0xE0FF) {
        const std::uint64_t at = kGameFont + 32 * static_cast<std::uint64_t>(c - 0xE000);
        // A glyph past the end of the cartridge image is an empty cell.
        if (at + 32 <= rom.size()) {
          for (int y = 0; y < 8; ++y) {
            for (int px = 0; px < 8; ++px) {
              const std::uint8_t byte = rom[static_cast<std::size_t>(at) + 4 * y + px / 2];
              const int v = (px & 1) == 0 ? byte >> 4 : byte & 0xF;
              // Only the glyph's ink is a letter's pixel. The game's font paints its
              // shadow (colour 1) and the window behind it (colours 9-11) into every tile, so
              // taking each colour but 0 typed a solid block; the shadow is left out, as the
              // host's letters beside the glyph have none.
              if (v == kGameFontInk) plot(x + px, top + y);
            }
          }
        }
        x += 8;
        continue;
      }
      const Glyph& glyph = font_glyph(c);
      for (int y = 0; y < kGlyphRows; ++y) {
        const std::uint8_t bits = glyph.rows[static_cast<std::size_t>(y)];
        for (int px = 0; px < 8; ++px) {
          if ((bits & (0x80 >> px)) != 0) plot(x + px, top + y);
        }
      }
      x += glyph.advance;
    }
    if (drawn >= n) break;
    top += kLineHeight;
  }

  if (!prologue && !world_card) return;
  const std::uint16_t grey =
      fade < -6 ? kBlack : static_cast<std::uint16_t>(std::min((fade + 2) / 5, 3) * 0x555);
  for (std::uint16_t& word : picture) {
    if (word != kBlack) word = grey;
  }
}

}  // namespace tamrok::game
