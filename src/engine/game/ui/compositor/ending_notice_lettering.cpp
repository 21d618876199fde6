/*
 * Replaces one band of a finished picture with the translated ending notice, in two colours
 * sampled from the game's own framebuffer. attach() has to run first: its event handlers set and
 * clear shown_ and stamp it with the session generation. active() compares that stamp, so a notice
 * raised under an earlier generation no longer counts. composite() letters the text on a scratch
 * picture, then uses it as a stencil that decides between ground and ink for each pixel of the
 * band.
 */
#include "game/ui/compositor/ending_notice_lettering.h"

#include <cstdlib>

#include "emu/wsc/wsc.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "game/text/reads/host_text.h"
#include "game/text/wrap.h"
#include "game/ui/chrome/chrome.h"

namespace tamrok::game {
namespace {

constexpr std::uint32_t kUnpainted = 0xFF00FF;  // what the scratch holds where no text fell
constexpr int kTextWidth = 192;
constexpr int kLineStep = 14;

// A machine without a session counts as generation 0.
std::uint64_t notice_generation(const emu::Wsc& wsc) {
  const Session* session = Session::find(wsc);
  return session != nullptr ? session->generation : 0;
}

// Adds the absolute differences of the three low bytes, so the result runs from 0 to 765 and the
// top byte is ignored. For 0x102030 against 0 it is 16 + 32 + 48 = 96.
int distance(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  }
  return sum;
}

}  // namespace

void EndingNoticeLettering::attach(emu::Wsc& wsc) {
  subscriptions_.clear();
  shown_ = false;
  generation_ = notice_generation(wsc);
  hooks::Registry& registry = Session::of(wsc).registry;
  // The handlers capture this, so the object has to stay at its address while it holds the
  // subscriptions.
  subscriptions_.push_back(registry.subscribe(
      hooks::Event::ending_sequence, [this](Machine& m, const hooks::Args& args) {
        if (args.a == 0) return;
        generation_ = notice_generation(*m.wsc);
        shown_ = true;
      }));
  for (hooks::Event closing : {hooks::Event::party_menu, hooks::Event::save_menu}) {
    subscriptions_.push_back(
        registry.subscribe(closing, [this](Machine&, const hooks::Args&) { shown_ = false; }));
  }
}

bool EndingNoticeLettering::active(const emu::Wsc& wsc) const {
  return shown_ && generation_ == notice_generation(wsc);
}

void EndingNoticeLettering::composite(emu::Wsc& wsc, std::vector<std::uint32_t>& picture,
                                      emu::ColorMode mode, bool gb) const {
  const Session* session = Session::find(wsc);
  if (!active(wsc) || session == nullptr || session->text_table.translated != 1) return;
  if (picture.size() != static_cast<std::size_t>(emu::kScreenPixels)) return;

  // The two colours the game's own screen shows in the band: its ground, and the colour farthest
  // from it (the first such pixel).
  const std::vector<std::uint32_t> source = wsc.framebuffer_rgb(mode, gb, false, false);
  const std::uint32_t ground = source[static_cast<std::size_t>(kBandTop * emu::kScreenWidth)];
  std::uint32_t ink = ground;
  int farthest = 0;
  for (int i = kBandTop * emu::kScreenWidth; i < (kBandBottom + 1) * emu::kScreenWidth; ++i) {
    const int d = distance(source[static_cast<std::size_t>(i)], ground);
    // The strict comparison keeps the first of several equally distant colours.
    if (d > farthest) {
      farthest = d;
      ink = source[static_cast<std::size_t>(i)];
    }
  }

  // The notice is lettered on a scratch picture and then recoloured: its pixels take the ink.
  // tamrok: the machine's record sinks are detached meanwhile; the scratch's records would
  // describe colours the picture never shows.
  std::vector<std::uint32_t> scratch(picture.size(), kUnpainted);
  std::uint8_t* const mask = wsc.host_mask;
  emu::UiFill* const fill = wsc.host_fill;
  emu::UiText* const text = wsc.host_text;
  wsc.host_mask = nullptr;
  wsc.host_fill = nullptr;
  wsc.host_text = nullptr;
  {
    Chrome chrome(wsc, scratch, mode, false);
    const WrapResult lines =
        wrap_text(host_text(wsc, "ui_ending_notice", U""), kTextWidth, false, false);
    const int n = static_cast<int>(lines.rows.size());
    // Centres n rows vertically: three rows take 42 pixels, so y starts at (138 - 42) / 2 + 1 =
    // 49. An empty row draws nothing but still moves y on.
    int y = ((138 - kLineStep * n) >> 1) + 1;
    for (const WrapLine& line : lines.rows) {
      if (!line.text.empty()) {
        const int x = (emu::kScreenWidth - Chrome::text_width(line.text)) / 2;
        chrome.text(line.text, x, y, Chrome::Ink::story_accent, kTextWidth,
                    Chrome::Window::active, false);
      }
      y += kLineStep;
    }
  }
  wsc.host_mask = mask;
  wsc.host_fill = fill;
  wsc.host_text = text;

  // Only the band is written back, so lettering outside rows 16 to 121 does not reach the picture.
  for (int i = kBandTop * emu::kScreenWidth; i < (kBandBottom + 1) * emu::kScreenWidth; ++i) {
    const auto at = static_cast<std::size_t>(i);
    picture[at] = scratch[at] == kUnpainted ? ground : ink;
  }
}

}  // namespace tamrok::game
