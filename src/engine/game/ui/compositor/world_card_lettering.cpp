/*
 * Draws title art for the world cards over the game's picture, uncovering it line by line.
 * Intro-scene events update three pieces of state (the card, its fade level and the progress of
 * its picture lines), and the drawing side works out the visible slices from them on demand. The
 * decoded art lives apart from that state, in one table shared by every instance. attach() has to
 * run before events can arrive, and state left from an earlier session generation counts as
 * inactive until an event of the new one refreshes it.
 */
#include "game/ui/compositor/world_card_lettering.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <span>

#include "core/png.h"
#include "emu/wsc/wsc.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "game/ui/compositor/world_card_art.h"

namespace tamrok::game {
namespace {

using Part = WorldCardLettering::Part;

struct Rect {
  int x0, y0, x1, y1;
};
// The reveal rectangles per card and part: on the 224×144 canvas, then on the 1792×1152 one.
constexpr Rect kLow[4][4] = {
    {{37, 57, 77, 81}, {76, 57, 118, 81}, {118, 57, 156, 81}, {152, 57, 188, 81}},
    {{29, 52, 69, 82}, {68, 52, 129, 82}, {117, 52, 152, 82}, {151, 52, 196, 82}},
    {{21, 53, 61, 81}, {60, 53, 111, 81}, {109, 53, 163, 81}, {157, 53, 204, 81}},
    {{48, 57, 88, 80}, {87, 57, 101, 80}, {112, 57, 146, 80}, {146, 57, 179, 80}},
};
// These values are not kLow times eight: the first left edge is 291, while 37 * 8 is 296. A change
// to one table therefore has to be worked out separately for the other.
constexpr Rect kHigh[4][4] = {
    {{291, 457, 611, 642}, {601, 457, 937, 642}, {938, 457, 1243, 642}, {1217, 457, 1508, 642}},
    {{230, 415, 550, 650}, {540, 415, 1025, 650}, {937, 415, 1213, 650}, {1207, 415, 1571, 650}},
    {{165, 424, 485, 639}, {475, 424, 882, 639}, {862, 424, 1306, 639}, {1250, 424, 1635, 639}},
    {{376, 455, 696, 634}, {686, 455, 797, 634}, {892, 455, 1157, 634}, {1160, 455, 1425, 634}},
};
constexpr int kScale = 8;
constexpr int kLowW = 224;
constexpr int kLowH = 144;

// Event 33's kinds for the world cards.
constexpr int kCardOver = 0;
constexpr int kFade = 10;
constexpr int kCardBegins = 11;
constexpr int kLineProgress = 13;

// Flat index ordered by card, then resolution, then part: card 2 in high resolution with k = 3
// gives (1 * 2 + 1) * 4 + 3 = 15. Nothing is checked here, so the caller must keep card within 1
// to 4 and k within 0 to 3.
std::size_t slot(int card, bool high_resolution, int k) {
  return static_cast<std::size_t>(((card - 1) * 2 + (high_resolution ? 1 : 0)) * 4 + k);
}

// The part from its embedded box: the pixels that are not fully transparent, bounded anew (so a
// box wider than its pixels still gives the tight part) and placed on the canvas.
Part decode(const WorldCardArt& art, bool high_resolution, const Rect& rect) {
  Part part;
  const int w = high_resolution ? kLowW * kScale : kLowW;
  const int h = high_resolution ? kLowH * kScale : kLowH;
  // Rejecting an origin off the canvas first keeps w - art.x and h - art.y positive for the size
  // check below.
  if (art.png == nullptr || art.x < 0 || art.y < 0 || art.x >= w || art.y >= h) return part;
  RgbaImage image;
  if (!decode_rgba_png(std::span<const std::uint8_t>(art.png, art.size), &image,
                       static_cast<std::uint64_t>(w) * h) ||
      image.width > w - art.x || image.height > h - art.y) {
    return part;
  }
  const int iw = image.width;
  const int ih = image.height;
  // The bounds start inverted, so the first visible pixel sets all four. If x1 is still -1 after
  // the scan, the image is fully transparent and the part stays empty.
  int x0 = iw, y0 = ih, x1 = -1, y1 = -1;
  for (int y = 0; y < ih; ++y) {
    for (int x = 0; x < iw; ++x) {
      if ((image.pixels[static_cast<std::size_t>(y * iw + x)] >> 24) == 0) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return part;
  part.width = x1 - x0 + 1;
  part.height = y1 - y0 + 1;
  part.x = art.x + x0;
  part.y = art.y + y0;
  part.pixels.resize(static_cast<std::size_t>(part.width) * part.height);
  for (int y = 0; y < part.height; ++y) {
    std::copy_n(image.pixels.begin() + (y0 + y) * iw + x0, part.width,
                part.pixels.begin() + static_cast<std::ptrdiff_t>(y) * part.width);
  }
  // The reveal rectangle is kept as given, apart from the pixel bounds: slices_of() measures
  // progress against it and then clamps the result to the pixels.
  part.x0 = rect.x0;
  part.y0 = rect.y0;
  part.x1 = rect.x1;
  part.y1 = rect.y1;
  return part;
}

// An image that cannot be decoded leaves an empty part in its slot, which slices_of() turns into
// no slices, so one bad image does not stop the others.
const std::array<Part, kWorldCardArtCount>& parts() {
  static std::once_flag once;
  static std::array<Part, kWorldCardArtCount> table;
  std::call_once(once, [] {
    for (int card = 1; card <= 4; ++card) {
      for (const bool high : {false, true}) {
        for (int k = 0; k < 4; ++k) {
          const Rect& rect = high ? kHigh[card - 1][k] : kLow[card - 1][k];
          table[slot(card, high, k)] = decode(kWorldCardArt[slot(card, high, k)], high, rect);
        }
      }
    }
  });
  return table;
}

std::uint64_t session_generation(const emu::Wsc& wsc) {
  const Session* session = Session::find(wsc);
  return session != nullptr ? session->generation : 0;
}

bool english(const emu::Wsc& wsc) {
  const Session* session = Session::find(wsc);
  return session != nullptr && session->text_table.translated == 1;
}

}  // namespace

const Part& WorldCardLettering::part(int card, bool high_resolution, int k) {
  static const Part kEmpty;
  if (card < 1 || card > kCards || k < 0 || k >= kParts) return kEmpty;
  return parts()[slot(card, high_resolution, k)];
}

// The old subscription is dropped before the state is cleared and the new one made. The callback
// captures this, so the object must stay at its address while subscribed.
void WorldCardLettering::attach(emu::Wsc& wsc) {
  subscription_ = {};
  generation_ = session_generation(wsc);
  card_ = 0;
  level_ = 0;
  progress_.fill(0);
  subscription_ = Session::of(wsc).registry.subscribe(
      hooks::Event::intro_scene,
      [this](Machine& m, const hooks::Args& args) { on_event(*m.wsc, args); });
}

void WorldCardLettering::on_event(emu::Wsc& wsc, const hooks::Args& args) {
  const std::uint64_t generation = session_generation(wsc);
  // A new generation drops the card and its progress before the event is applied, so lines of the
  // old session cannot mix with the new one. The level may stay, because nothing shows without a
  // card and kCardBegins zeroes it.
  if (generation != generation_) {
    card_ = 0;
    progress_.fill(0);
    generation_ = generation;
  }
  switch (args.a) {
    case kCardOver:
      card_ = 0;
      progress_.fill(0);
      break;
    case kFade:
      level_ = std::clamp(args.b, 0, 15);
      break;
    case kCardBegins:
      // The card number is stored unchecked; active() and slices_of() reject values outside 1 to
      // kCards. Level 0 keeps the new card invisible until a fade event raises it.
      card_ = args.b;
      level_ = 0;
      progress_.fill(0);
      break;
    case kLineProgress:
      // The unsigned cast turns a negative line into a huge one, so a single comparison rejects
      // both ends of the range.
      if (static_cast<std::uint32_t>(args.b) < static_cast<std::uint32_t>(kLines)) {
        progress_[static_cast<std::size_t>(args.b)] = std::clamp(args.c, 0, 255);
      }
      break;
    default:
      break;
  }
}

bool WorldCardLettering::active(const emu::Wsc& wsc) const {
  return generation_ == session_generation(wsc) && card_ >= 1 && card_ <= kCards;
}

float WorldCardLettering::opacity(const emu::Wsc& wsc) const {
  if (!active(wsc) || !english(wsc)) return 0.0f;
  return static_cast<float>(level_) / 15.0f;
}

// Checks neither the session generation nor the language; a caller that draws the result has to
// consult active() or opacity() first.
std::vector<WorldCardLettering::Slice> WorldCardLettering::slices(bool high_resolution,
                                                                 int k) const {
  return slices_of(card_, high_resolution, k);
}

std::vector<WorldCardLettering::Slice> WorldCardLettering::slices_of(int card,
                                                                    bool high_resolution,
                                                                    int k) const {
  std::vector<Slice> out;
  if (card < 1 || card > kCards || k < 0 || k >= kParts) return out;
  const Part& p = part(card, high_resolution, k);
  if (p.empty()) return out;
  for (int y = p.y; y < p.y + p.height; ++y) {
    const int line = high_resolution ? y / kScale : y;
    // Lines outside the 32 reported ones borrow the nearest entry: lines up to 48 use entry 0 and
    // lines from 79 on use entry 31.
    const int entry = line < kFirstLine ? 0 : line < kFirstLine + kLines - 1 ? line - kFirstLine
                                                                              : kLines - 1;
    // Each part starts 32 progress steps after the one before it. Part 0 begins to show above 48
    // and is complete at 80; part 3 begins above 144 and is complete at 176.
    const int g = progress_[static_cast<std::size_t>(entry)] - 32 * k - 48;
    if (g <= 0) continue;
    int width = p.width;
    if (g < 32) {
      // Low-resolution card 1, part 0 runs from 37 to 77, so progress 64 gives g = 16 and an edge
      // at 37 + 40 * 16 / 32 = 57. From g = 32 on this step is skipped and the full pixel width
      // shows, even where it passes the rectangle.
      const int m = p.x0 + (p.x1 - p.x0) * g / 32;
      width = std::clamp(m, p.x, p.x + p.width) - p.x;
    }
    if (width <= 0) continue;
    // Adjacent rows of equal width join into one slice, which keeps the list short, above all in
    // high resolution, where eight rows share a line.
    if (!out.empty() && out.back().y + out.back().rows == y && out.back().width == width) {
      ++out.back().rows;
    } else {
      out.push_back({p.x, y, width, 1});
    }
  }
  return out;
}

void WorldCardLettering::composite(emu::Wsc& wsc, std::vector<std::uint32_t>& picture,
                                   bool high_resolution) const {
  if (!active(wsc) || !english(wsc)) return;
  const float o = static_cast<float>(level_) / 15.0f;
  const int w = high_resolution ? kLowW * kScale : kLowW;
  const int h = high_resolution ? kLowH * kScale : kLowH;
  // The size must match the chosen canvas exactly, since the pixel loop indexes the picture with w
  // and has no bounds check of its own.
  if (o <= 0.0f || picture.size() != static_cast<std::size_t>(w) * h) return;
  for (int k = 0; k < kParts; ++k) {
    const Part& p = part(card_, high_resolution, k);
    for (const Slice& s : slices(high_resolution, k)) {
      for (int y = s.y; y < s.y + s.rows; ++y) {
        for (int x = s.x; x < s.x + s.width; ++x) {
          const std::uint32_t src =
              p.pixels[static_cast<std::size_t>((y - p.y) * p.width + (x - p.x))];
          // The fade scales the art's own alpha: level 8 with alpha 255 gives 136.
          const auto alpha =
              static_cast<std::uint32_t>(std::lround(o * static_cast<float>(src >> 24)));
          if (alpha == 0) continue;
          std::uint32_t& d = picture[static_cast<std::size_t>(y * w + x)];
          std::uint32_t out = 0;
          for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t dc = (d >> shift) & 0xFF;
            const std::uint32_t sc = (src >> shift) & 0xFF;
            // Adding 127 before the division rounds to nearest. The top byte of out stays 0, so a
            // blended pixel loses whatever its upper eight bits held.
            out |= ((dc * (255 - alpha) + alpha * sc + 127) / 255) << shift;
          }
          d = out;
        }
      }
    }
  }
}

}  // namespace tamrok::game
