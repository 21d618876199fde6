#pragma once

// The drawing operations a host screen made, as the toolkit reports them to its observer, with
// look-ups by kind and place: what the screen tests read instead of comparing whole pictures.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/ui/chrome/chrome.h"

namespace tamrok::test {

// Observer kinds of the toolkit.
inline constexpr int kWindowDraw = 0;
inline constexpr int kTextDraw = 1;
inline constexpr int kPointerDraw = 2;  // the selection cursor (8 wide) and the hand (16 wide)
inline constexpr int kMarkerDraw = 3;
inline constexpr int kTileDraw = 6;

class ScreenDraws {
 public:
  ScreenDraws() {
    game::Chrome::observe = [this](const game::Chrome::Draw& d) { draws.push_back(d); };
  }
  ~ScreenDraws() { game::Chrome::observe = nullptr; }
  ScreenDraws(const ScreenDraws&) = delete;
  ScreenDraws& operator=(const ScreenDraws&) = delete;

  std::vector<game::Chrome::Draw> of(int kind) const {
    std::vector<game::Chrome::Draw> out;
    for (const auto& d : draws) {
      if (d.kind == kind) out.push_back(d);
    }
    return out;
  }
  // The first text drawn exactly as `text`.
  std::optional<game::Chrome::Draw> text(std::u32string_view text) const {
    for (const auto& d : draws) {
      if (d.kind == kTextDraw && d.text == text) return d;
    }
    return std::nullopt;
  }
  // The first text drawn at (x, y).
  std::optional<game::Chrome::Draw> text_at(int x, int y) const {
    for (const auto& d : draws) {
      if (d.kind == kTextDraw && d.x == x && d.y == y) return d;
    }
    return std::nullopt;
  }
  bool has(int kind, int x, int y, int width = -1) const {
    for (const auto& d : draws) {
      if (d.kind == kind && d.x == x && d.y == y && (width < 0 || d.width == width)) return true;
    }
    return false;
  }
  // Pointers as (x, y, width) triples, in drawing order.
  std::vector<std::array<int, 3>> pointers() const {
    std::vector<std::array<int, 3>> out;
    for (const auto& d : of(kPointerDraw)) out.push_back({d.x, d.y, d.width});
    return out;
  }
  void clear() { draws.clear(); }

  std::vector<game::Chrome::Draw> draws;
};

inline std::u32string u32(std::string_view ascii) {
  return std::u32string(ascii.begin(), ascii.end());
}

}  // namespace tamrok::test
