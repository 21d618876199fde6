/*
 * Letters the opening's captions or prologue over a finished picture, from state gathered by two
 * event callbacks. on_caption wraps a caption into its page and resets its progress, the second
 * callback then updates that progress, and composite draws what is stored without changing it.
 * Captions are wrapped once, when they arrive, while the prologue is looked up and wrapped on each
 * draw. The state counts only for the session generation it was gathered under.
 */
#include "game/ui/compositor/intro_lettering.h"

#include <algorithm>
#include <string>

#include "emu/wsc/wsc.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "game/text/reads/host_text.h"
#include "game/ui/chrome/chrome.h"

namespace tamrok::game {
namespace {

constexpr int kCaptionWidth = 192;
constexpr int kPrologueLeft = 24;
constexpr int kPrologueWidth = 176;
constexpr int kPrologueTop = 9;  // the first line's row before the scroll
constexpr int kPrologueLineStep = 12;
constexpr int kCaptionLineStep = 10;
// A zero-based index into pages_, so it stands for the caption the game numbers 8.
constexpr int kAccentPage = 7;  // the last caption is lettered in the accent ink

// The caption kinds of Event 33.
constexpr int kCaptionShown = 3;
constexpr int kPrologueShown = 6;

bool intro_english(const emu::Wsc& wsc) {
  const Session* session = Session::find(wsc);
  return session != nullptr && session->text_table.translated == 1;
}

std::uint64_t intro_generation(const emu::Wsc& wsc) {
  const Session* session = Session::find(wsc);
  return session != nullptr ? session->generation : 0;
}

// The page's first row: captions sit at three heights, raised half a line when they wrap.
int caption_top(int page, std::size_t lines) {
  // `page` is zero-based here: index 3 is the game's caption 4. At the default height one line
  // fills rows 65 to 74 and two lines fill 60 to 79, so both centre on the same height.
  int top = 65;
  if (page == 3 || page == 5) top = 57;
  if (page == 4 || page == 6) top = 81;
  return lines > 1 ? top - 5 : top;
}

}  // namespace

void IntroLettering::attach(emu::Wsc& wsc) {
  generation_ = intro_generation(wsc);
  clear();
  hooks::Registry& registry = Session::of(wsc).registry;
  // Both callbacks capture `this`, so the object must stay at its address while they are
  // subscribed.
  caption_ = registry.subscribe(hooks::Event::intro_scene, [this](Machine& m,
                                                                  const hooks::Args& args) {
    on_caption(*m.wsc, args.a, args.b, m.regs->cs, m.regs->bp);
  });
  progress_ = registry.subscribe(hooks::Event::intro_strip_reveal,
                                 [this](Machine&, const hooks::Args& args) {
                                   // The game counts pages from 1, and the range check keeps the
                                   // index inside pages_. Progress for a page without lines is
                                   // stored but draws nothing.
                                   if (args.a < 1 || args.a > kPages) return;
                                   pages_[static_cast<std::size_t>(args.a - 1)].progress = args.b;
                                 });
}

void IntroLettering::clear() {
  prologue_ = false;
  for (IntroPage& page : pages_) page = IntroPage{};
}

void IntroLettering::on_caption(emu::Wsc& wsc, int kind, int page, std::uint16_t cs,
                                std::uint16_t bp) {
  // Pages from an earlier generation must go before generation_ is matched to the new one, or the
  // old captions would count as current again.
  if (intro_generation(wsc) != generation_) {
    generation_ = intro_generation(wsc);
    clear();
  }
  switch (kind) {
    case 0:
    case 1:
    case 4:
    case 5:
      clear();
      break;
    case kCaptionShown: {
      if (page < 1 || page > kPages) break;
      const std::u32string text = host_text(wsc, "intro_caption_" + std::to_string(page), U"");
      IntroPage& target = pages_[static_cast<std::size_t>(page - 1)];
      target.lines = wrap_text(text, kCaptionWidth, false, false);
      target.progress = 0;
      const Machine m = Machine::of(wsc);
      // The full count that progress is measured against: a byte of 30 gives 120, so progress 60
      // is half. The cast wraps bp + 4 inside the 16-bit segment.
      target.duration = 4 * m.rd8(cs, static_cast<std::uint16_t>(bp + 4));
      break;
    }
    case kPrologueShown:
      clear();
      prologue_ = true;
      break;
    default:
      break;
  }
}

bool IntroLettering::shown() const {
  return prologue_ || std::any_of(pages_.begin(), pages_.end(),
                                  [](const IntroPage& page) { return !page.empty(); });
}

bool IntroLettering::active(const emu::Wsc& wsc) const {
  // Without a session the generation reads 0 and may match, but intro_english is then false.
  return generation_ == intro_generation(wsc) && intro_english(wsc) && shown();
}

void IntroLettering::composite(emu::Wsc& wsc, std::vector<std::uint32_t>& picture,
                               emu::ColorMode mode) const {
  if (!active(wsc)) return;
  Chrome chrome(wsc, picture, mode, false);
  if (prologue_) {
    const WrapResult lines =
        wrap_text(host_text(wsc, "intro_prologue", U""), kPrologueWidth, false, false);
    // The prologue lies on screen 2: it follows its scroll and is cut by its window.
    int top = 0;
    int bottom = emu::kScreenHeight - 1;
    // With this bit set only the window's first and last rows are applied, not its columns;
    // otherwise the full screen height is open.
    if ((wsc.ports[0x00] & 0x20) != 0) {
      top = wsc.ports[0x09];
      bottom = std::min<int>(wsc.ports[0x0B], emu::kScreenHeight - 1);
    }
    const int scroll_x = wsc.ports[0x12];
    // A scroll of 20 puts the first line at row -11 and the second at row 1; the clip itself does
    // not scroll.
    int y = kPrologueTop - wsc.ports[0x13];
    // A window with its top at 100 and its bottom at 90 would have a height of -9, which becomes
    // 0.
    chrome.clip(kPrologueLeft, top, kPrologueWidth, std::max(bottom - top + 1, 0), [&] {
      for (const WrapLine& line : lines.rows) {
        const int x = (kPrologueWidth - Chrome::text_width(line.text)) / 2 + 23 - scroll_x;
        chrome.text(line.text, x, y, Chrome::Ink::story, kPrologueWidth, Chrome::Window::active,
                    true);
        y += kPrologueLineStep;
      }
    });
    return;
  }
  for (int i = 0; i < kPages; ++i) {
    const IntroPage& page = pages_[static_cast<std::size_t>(i)];
    if (page.empty()) continue;
    int y = caption_top(i, page.lines.rows.size());
    const Chrome::Ink ink = i == kAccentPage ? Chrome::Ink::story_accent : Chrome::Ink::story_shade;
    for (const WrapLine& line : page.lines.rows) {
      const int width = Chrome::text_width(line.text);
      const int x = (emu::kScreenWidth - width) / 2 - 1;
      int reveal = width * page.progress / std::max(page.duration, 1);
      if (reveal > 0) ++reveal;
      chrome.clip(x, y, reveal, kCaptionLineStep, [&] {
        chrome.text(line.text, x, y, ink, kCaptionWidth, Chrome::Window::active, false);
      });
      y += kCaptionLineStep;
    }
  }
}

}  // namespace tamrok::game
