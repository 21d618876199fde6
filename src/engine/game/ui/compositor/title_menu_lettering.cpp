/*
 * Letters the title menu's entries over the game's own and adds the version and a hint of the
 * neighbouring graphics levels. The callback set up by attach keeps the entry count, the fade flag
 * and the frame of the last fade; composite draws from these and from the hint handed in, with
 * hint_strength giving the hint's brightness. The entries need the translated text table, while
 * the version and the hint do not. State from another session generation leaves the lettering
 * inactive.
 */
#include "game/ui/compositor/title_menu_lettering.h"

#include <algorithm>
#include <array>

#include "core/version.h"
#include "emu/wsc/wsc.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "game/text/reads/host_text.h"
#include "game/text/utf.h"
#include "game/ui/chrome/chrome.h"

namespace tamrok::game {
namespace {

constexpr std::array<const char*, TitleMenuLettering::kMaxEntries> kEntryKeys = {
    "title_new_game", "title_continue", "title_original"};
constexpr std::array<const char32_t*, 3> kLevelLabels = {U"GB", U"WSC", U"Enhanced"};
constexpr int kNoHint = 3;

// The menu's rows: the game draws them from row 96 in the right part of the screen.
constexpr int kMenuTop = 96;
constexpr int kMenuLeft = 96;
constexpr int kRowStep = 8;
constexpr int kHintY = 115;
constexpr int kHintWidth = 72;

// The palette buffers the game fades the menu through: the faded copy and its target.
constexpr std::uint16_t kFadedPalettes = 0xC5A0;
constexpr std::uint16_t kTargetPalettes = 0xC7A0;
constexpr int kPaletteBytes = 32;
constexpr std::uint32_t kPulseFrames = 128;

std::uint64_t session_generation(const emu::Wsc& wsc) {
  const Session* session = Session::find(wsc);
  return session != nullptr ? session->generation : 0;
}

bool english(const emu::Wsc& wsc) {
  const Session* session = Session::find(wsc);
  return session != nullptr && session->text_table.translated == 1;
}

// Both halves of each byte are compared, so the result lies between 0 and 15.
int largest_nibble(const emu::Wsc& wsc, std::uint16_t address) {
  int largest = 0;
  for (int i = 0; i < kPaletteBytes; ++i) {
    const std::uint8_t byte = wsc.ram[static_cast<std::size_t>(address + i)];
    largest = std::max({largest, byte & 0x0F, byte >> 4});
  }
  return largest;
}

// Button texts are the binding's label or an "{icon:...}" token, both ASCII: widened byte by
// byte.
std::u32string widened(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  // Without the cast, a byte above 127 would turn into a huge code point where char is signed.
  for (const char c : text) out.push_back(static_cast<unsigned char>(c));
  return out;
}

void draw_hint(Chrome& chrome, std::u32string_view label, const std::string& button, bool right) {
  const std::u32string text = widened(button);
  const int wl = Chrome::text_width(label);
  const int wb = Chrome::text_width(text);
  // On the right the pair ends at column 220 with the button last: widths of 24 and 10 put the
  // label at 184 and the button at 210, two pixels apart. On the left the button comes first, at
  // column 4.
  const int x = right ? 218 - wl - wb : 4;
  chrome.clip(right ? 148 : 4, 112, kHintWidth, 16, [&] {
    chrome.text(label, right ? x : x + wb + 2, kHintY, Chrome::Ink::title_fade, kHintWidth,
                Chrome::Window::active, true);
    chrome.text(text, right ? 220 - wb : x, kHintY, Chrome::Ink::title_fade, kHintWidth,
                Chrome::Window::active, true);
  });
}

}  // namespace

void TitleMenuLettering::attach(emu::Wsc& wsc) {
  // The old subscription is let go before the state its callback writes is reset. The new callback
  // captures `this`, so the object must stay at its address.
  subscription_ = {};
  entries_ = 0;
  fading_ = false;
  generation_ = session_generation(wsc);
  subscription_ = Session::of(wsc).registry.subscribe(
      hooks::Event::title_menu_scene, [this](Machine& m, const hooks::Args& args) {
        generation_ = session_generation(*m.wsc);
        entries_ = std::clamp(args.a, 0, kMaxEntries);
        fading_ = args.b != 0;
        // Moves with each fading report, so the pulse starts from zero at the last of them.
        if (fading_) shown_frame_ = static_cast<std::uint32_t>(m.wsc->frame_counter);
      });
}

bool TitleMenuLettering::active(const emu::Wsc& wsc) const {
  return (entries_ != 0 || fading_) && generation_ == session_generation(wsc);
}

int TitleMenuLettering::hint_strength(const emu::Wsc& wsc) const {
  if (fading_) {
    // The hint follows the menu's own fade: a brightest value of 6 against a target of 12 gives 7
    // out of 15. A target of 0 returns before the division.
    const int faded = largest_nibble(wsc, kFadedPalettes);
    const int target = largest_nibble(wsc, kTargetPalettes);
    if (target == 0) return 0;
    return std::min(15 * faded / target, 15);
  }
  // The unsigned difference holds even when the counter wraps. It forms a triangle: 40 frames in
  // gives 10, 64 gives 16 cut to 15, and 100 folds back to 28 and gives 7.
  std::uint32_t t = (static_cast<std::uint32_t>(wsc.frame_counter) - shown_frame_) % kPulseFrames;
  if (t >= kPulseFrames / 2) t = kPulseFrames - t;
  return std::min(static_cast<int>(t / 4), 15);
}

void TitleMenuLettering::composite(emu::Wsc& wsc, std::vector<std::uint32_t>& picture,
                                   emu::ColorMode mode, bool gb, const StepHint& hint) const {
  if (!active(wsc) || picture.size() != static_cast<std::size_t>(emu::kScreenPixels)) return;
  Chrome chrome(wsc, picture, mode, gb);

  if (entries_ > 0 && english(wsc)) {
    // The alternate picture is the menu's ground without the game's own lettering.
    const std::vector<std::uint32_t> ground = wsc.framebuffer_rgb(mode, gb, false, true);
    // Two entries restore rows 96 to 111 from column 96 to the right edge. This has to come before
    // the lettering, which it would wipe out.
    for (int y = kMenuTop; y < kMenuTop + kRowStep * entries_; ++y) {
      const auto row = static_cast<std::size_t>(y * emu::kScreenWidth + kMenuLeft);
      std::copy_n(ground.begin() + static_cast<std::ptrdiff_t>(row), emu::kScreenWidth - kMenuLeft,
                  picture.begin() + static_cast<std::ptrdiff_t>(row));
    }
    for (int j = 0; j < entries_; ++j) {
      chrome.text(host_text(wsc, kEntryKeys[static_cast<std::size_t>(j)], U""), kMenuLeft - 1,
                  kMenuTop + 1 + kRowStep * j, Chrome::Ink::title, 127, Chrome::Window::active,
                  true);
    }
  }

  if (!hint.visible || hint.level == kNoHint) return;
  // A third entry takes rows 112 to 119, where the version would be drawn.
  if (entries_ <= 2) {
    const std::u32string version = utf8_to_u32(kVersionString);
    const int width = std::min(Chrome::text_width(version), kHintWidth);
    chrome.text(version, (emu::kScreenWidth - width) / 2 + 9, kHintY, Chrome::Ink::title_dim,
                kHintWidth, Chrome::Window::active, true);
  }

  const int percent = hint_strength(wsc) * 100 / 15;
  chrome.hint_fade = percent;
  // With gb set, strength 3 (20 percent) draws nothing and strength 4 (26 percent) is the first to
  // show; otherwise only strength 0 is skipped.
  if (percent < (gb ? 25 : 1)) return;
  const int level = std::clamp(hint.level, 0, 2);
  // Level 1 offers GB on the left and Enhanced on the right; level 0 offers only WSC on the right,
  // and level 2 only WSC on the left. The two conditions also keep the label index within 0 to 2.
  if (level > 0) draw_hint(chrome, kLevelLabels[static_cast<std::size_t>(level - 1)], hint.down_text, false);
  if (level < 2) draw_hint(chrome, kLevelLabels[static_cast<std::size_t>(level + 1)], hint.up_text, true);
}

}  // namespace tamrok::game
