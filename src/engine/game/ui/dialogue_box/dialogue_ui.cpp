// The host dialogue box: its state from the game's dialogue events, the typewriter with word
// wrap, speaker detection and the paging wait, and the box's picture.

#include "game/ui/dialogue_box/dialogue_ui.h"

#include <algorithm>

#include "game/runtime/fiber.h"
#include "game/runtime/session.h"
#include "game/text/reads/host_text.h"
#include "game/text/wrap.h"
#include "game/ui/chrome/chrome.h"
#include "game/ui/readers/ui_readers.h"

namespace tamrok::game {
namespace {

using Ink = Chrome::Ink;
using Window = Chrome::Window;

constexpr char32_t kOpenQuote = U'\u300C';  // 「, the Japanese speech opening
constexpr char32_t kColon = U':';
constexpr char32_t kQuote = U'"';
constexpr char32_t kCurlyQuote = U'\u201C';
constexpr char32_t kSpace = U' ';
constexpr char32_t kTilde = U'~';
constexpr char32_t kLineFeed = U'\n';
constexpr char32_t kIndentSet = 0xF0310;  // + 0-4
constexpr char32_t kIndentClear = 0xF0315;
constexpr char32_t kIndentMark = 0xF0320;  // + 0-4, at the start of continued lines
constexpr std::u32string_view kLineBreakToken = U"{n}";

constexpr std::uint8_t kLineCompare = 0xB2;
constexpr std::uint8_t kLineCompareBit = 0x10;

// The kinds of the field dialogue event.
constexpr int kClosed = 0;
constexpr int kOpened = 1;
constexpr int kCharacter = 2;
constexpr int kKeyWait = 3;
constexpr int kMemberName = 4;
constexpr int kPopup = 5;

bool opens_speech(std::u32string_view t, std::size_t marker) {
  if (t[marker] == kOpenQuote) return true;
  const std::size_t q = t.find_first_not_of(kSpace, marker + 1);
  return q != std::u32string_view::npos && (t[q] == kQuote || t[q] == kCurlyQuote);
}

// The wrap of `t` as far as its first two rows go. Rows fill greedily, so once a prefix of the
// text wraps into three rows, its first row and the start of its second are those of the whole
// text: a long page is wrapped a few lines deep for each typed character, not to its end.
WrapResult first_rows(std::u32string_view t, std::size_t line_length) {
  constexpr std::size_t kFirstReach = 96;
  for (std::size_t cut = line_length + 1 + kFirstReach;; cut *= 2) {
    if (cut >= t.size()) return wrap_text(t, DialogueUi::kWrapWidth, false, false);
    WrapResult w = wrap_text(t.substr(0, cut), DialogueUi::kWrapWidth, false, false);
    if (w.rows.size() >= 3) return w;
  }
}

bool shown(const emu::Wsc* wsc) {
  return wsc == nullptr || (wsc->ports[kLineCompare] & kLineCompareBit) != 0;
}

// The box's places for three and four lines.
struct Geometry {
  int plain_y, plain_h, speaker_y, speaker_h, name_y, line_y;
};
constexpr Geometry kFourLines = {80, 64, 64, 80, 70, 85};
constexpr Geometry kThreeLines = {92, 52, 76, 68, 82, 97};

}  // namespace

void DialogueUi::install(emu::Wsc& wsc) {
  for (hooks::Subscription& s : subscriptions) s.reset();
  subscriptions.clear();
  wsc_ = &wsc;
  Session& session = Session::of(wsc);
  session.player_names.in_use = 1;
  generation = session.generation;
  active = false;
  clear();
  emu::Wsc* machine = &wsc;
  subscriptions.push_back(session.registry.subscribe(
      hooks::Event::scene_settings, [this, machine](Machine&, const hooks::Args&) {
        Session& s = Session::of(*machine);
        s.underlay_dialogue = active && shown(machine) && generation == s.generation ? 1 : 0;
      }));
  subscriptions.push_back(session.registry.subscribe(
      hooks::Event::field_dialogue,
      [this](Machine& m, const hooks::Args& args) { on_event(m, args); }));
}

void DialogueUi::clear() {
  indent = -1;
  lines.assign(1, std::u32string());
  speaker.clear();
  line_text.clear();
  name_remainder.clear();
  waiting = false;
  paging = false;
  skip_next = false;
  speaker_decided = false;
}

bool DialogueUi::follow_generation(emu::Wsc& wsc) {
  const std::uint64_t now = Session::of(wsc).generation;
  if (generation == now) return false;
  generation = now;
  active = false;
  clear();
  return true;
}

void DialogueUi::frame(emu::Wsc& wsc) {
  follow_generation(wsc);
}

void DialogueUi::on_event(Machine& m, const hooks::Args& args) {
  emu::Wsc& wsc = *m.wsc;
  follow_generation(wsc);
  Session& session = Session::of(wsc);
  line_count = session.dialogue.host_font != 0 ? 3 : 4;
  switch (args.a) {
    case kClosed:
      active = false;
      clear();
      break;
    case kOpened:
      active = true;
      clear();
      run_base = session.dialogue.runs;
      break;
    case kCharacter:
      waiting = false;
      if (args.b == 10 || args.b == 13) {
        next_line(m);
      } else if (args.b == 12 || args.b == 14) {
        clear();
        run_base = session.dialogue.runs - 1;
      } else if (skip_next) {
        skip_next = false;
      } else if (args.c != 0) {
        // (A token other than a break carries no character: its glyph, when it has one, comes
        // as an event of its own, and a NUL is never put into the box.)
        const std::u32string upcoming = name_remainder + session.dialogue_tail(m);
        typed(m, static_cast<char32_t>(args.c), upcoming);
        name_remainder.clear();
      }
      break;
    case kKeyWait:
      waiting = args.b != 0;
      break;
    case kMemberName: {
      if (args.b < 0 || args.b > 3) break;
      name_remainder.clear();
      const std::u32string host = session.player_names.rendered(static_cast<std::size_t>(args.b));
      if (host.empty()) {
        const std::u32string game = session.dialogue_name(m, args.b);
        const auto from = static_cast<std::size_t>(std::max(args.c, 0)) + 1;
        if (args.c >= 0 && game.size() > from) name_remainder = game.substr(from);
      }
      skip_next = true;
      if (args.c != 0) {
        if (host.empty()) skip_next = false;
        break;
      }
      if (host.empty()) {
        skip_next = false;
        break;
      }
      const std::u32string tail = session.dialogue_tail(m);
      for (std::size_t i = 0; i < host.size(); ++i) {
        typed(m, host[i], host.substr(i + 1) + tail);
      }
      break;
    }
    case kPopup:
      clear();
      speaker_decided = true;
      if (args.b != 0) {
        lines[0] = host_text(wsc, "ui_dialogue_inventory_full", U"");
      } else {
        const auto item = static_cast<std::uint8_t>(args.c);
        lines[0] = host_text(wsc, "ui_dialogue_item_obtained",
                             Chrome::item_run(args.c, item_name(wsc, item), false));
      }
      break;
    default:
      break;
  }
}

void DialogueUi::glyph(char32_t c, bool speaker_end) {
  std::u32string& last = lines.back();
  if (speaker_decided) {
    if (c == kSpace && last.empty()) return;
    last += c;
    return;
  }
  if (lines.size() == 1 && !last.empty() && (c == kOpenQuote || speaker_end)) {
    speaker = last;
    last.clear();
    speaker_decided = true;
    return;
  }
  if (line_count == 4 && !speaker.empty() && lines.size() == 1 && last.empty()) {
    // A predicted speaker's name is not typed twice.
    if (c == kOpenQuote) speaker_decided = true;
    return;
  }
  last += c;
}

void DialogueUi::next_line(Machine& m) {
  speaker_decided = true;
  if (lines.size() >= line_count) {
    if (line_count == 3 && box_shown && Fiber::current() != nullptr) {
      // The game's own wait runs as if the interpreter had called it; everything the
      // interpreter holds in registers is put back afterwards.
      paging = true;
      const emu::V30MZRegisters saved = *m.regs;
      m.call_far(kWaitSegment, kWaitOffset);
      emu::V30MZRegisters& r = *m.regs;
      r.cs = saved.cs;
      r.ax = saved.ax;
      r.cx = saved.cx;
      r.dx = saved.dx;
      r.bx = saved.bx;
      r.sp = saved.sp;
      r.bp = saved.bp;
      r.si = saved.si;
      r.di = saved.di;
      r.flags = saved.flags;
      paging = false;
    }
    lines.erase(lines.begin());
  }
  lines.emplace_back();
  if (indent >= 0) lines.back() += static_cast<char32_t>(kIndentMark + indent);
  line_text.clear();
}

void DialogueUi::typed(Machine& m, char32_t c, std::u32string_view upcoming) {
  if (line_count == 4) {
    glyph(c, false);
    return;
  }
  std::u32string t = line_text;
  t += c;
  t += upcoming;
  constexpr auto npos = std::u32string::npos;
  std::size_t marker = npos;
  if (!speaker_decided && lines.size() == 1) marker = t.find_first_of(U":\u300C");
  const std::size_t n = t.find(kLineBreakToken);
  if (marker != npos && opens_speech(t, marker) && (n == npos || marker < n)) {
    const std::u32string name = t.substr(0, marker);
    if (!speaker_decided && lines.size() == 1 && lines[0].empty() &&
        name.find(U'{') == npos) {
      // The name shows in the tab instead of the box.
      if (speaker.empty()) speaker = name;
      if (c == kOpenQuote || c == kColon) {
        speaker_decided = true;
        line_text.clear();
      }
      return;
    }
    glyph(c, c == kColon);
    if (c == kOpenQuote || c == kColon) {
      line_text.clear();
    } else {
      line_text += c;
    }
    return;
  }

  if (!lines.back().empty()) {
    const WrapResult w = first_rows(t, line_text.size());
    if (w.rows.size() >= 2 && (n == npos || w.rows[1].first < n) &&
        w.rows[0].end <= line_text.size()) {
      // c would not fit: the line ends here.
      std::u32string& last = lines.back();
      while (!last.empty() && last.back() == kSpace) last.pop_back();
      next_line(m);
    }
  }

  bool dropped = false;
  if (c == kSpace || c == kLineFeed) {
    // tamrok: a continued line holds its indent mark before any text; a space there would
    // still start the line, so it is dropped as on an empty line.
    const std::u32string& last = lines.back();
    const bool bare = last.empty() || (last.size() == 1 && last[0] >= kIndentMark &&
                                       last[0] < kIndentMark + 5);
    dropped = bare || (!line_text.empty() && line_text.back() == kSpace);
  } else if (c >= kIndentSet && c < kIndentSet + 5) {
    indent = static_cast<std::int32_t>(c - kIndentSet);
  } else if (c == kIndentClear) {
    indent = -1;
  }
  if (dropped) return;
  line_text += c;
  glyph(c == kLineFeed || c == kTilde ? kSpace : c, false);
}

void DialogueUi::predict_speaker(emu::Wsc& wsc) {
  Session& session = Session::of(wsc);
  if (speaker_decided || !speaker.empty() || lines.size() != 1 || !lines[0].empty() ||
      session.dialogue.runs == run_base) {
    return;
  }
  Machine m = Machine::of(wsc);
  const std::u32string t = session.dialogue_pending(m);
  const std::size_t p = t.find_first_of(line_count == 3 ? U":\u300C" : U"\u300C");
  if (p == std::u32string::npos || p == 0) return;
  const std::size_t n = t.find(kLineBreakToken);
  const std::u32string name = t.substr(0, p);
  if (opens_speech(t, p) && (n == std::u32string::npos || p < n) &&
      name.find(U'{') == std::u32string::npos) {
    speaker = name;
  }
}

HostScreen::Picture DialogueUi::picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) {
  follow_generation(wsc);
  if (!active || !shown(wsc_)) return wsc.framebuffer_rgb(mode, gb, false, false);
  predict_speaker(wsc);
  Picture picture = wsc.framebuffer_rgb(mode, gb, true, false);
  Chrome chrome(wsc, picture, mode, gb);
  const Geometry& g = line_count == 3 ? kThreeLines : kFourLines;
  emu::UiFill* fill = gb ? nullptr : wsc.host_fill;
  const std::size_t fills_before = fill != nullptr ? fill->windows.size() : 0;
  if (speaker.empty()) {
    chrome.window(0, g.plain_y, 224, g.plain_h, Window::active, 0);
  } else {
    chrome.speaker_window(0, g.speaker_y, 224, g.speaker_h, Chrome::text_width(speaker) + 8);
    chrome.text(speaker, 5, g.name_y, Ink::text, 204, Window::active, true);
  }
  if (fill != nullptr) {
    // The box's fill reaches the bottom of the screen whatever the window's own band.
    for (std::size_t i = fills_before; i < fill->windows.size(); ++i) {
      fill->windows[i].top = g.plain_y;
      fill->windows[i].bottom = Chrome::kHeight;
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    chrome.text(lines[i], 5, g.line_y + 12 * static_cast<int>(i), Ink::text, kWrapWidth,
                Window::active, true);
  }
  if (waiting) {
    if (paging) {
      chrome.more_below(212, 133);
    } else {
      chrome.cursor(212, 133, false, 7);
    }
  }
  return picture;
}

}  // namespace tamrok::game
