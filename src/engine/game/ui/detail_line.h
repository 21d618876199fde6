#pragma once

// The one-line help strip of the host screens: a window 17 pixels high holding a label and a
// text (an entry's name and its description). The line is never wrapped: a label too wide for
// the strip, or a label followed by a text, slides sideways and back in a slow fixed rhythm
// counted in game frames, so that the text comes to stand where the label began. A screen keeps
// one per strip, updates it every frame and draws it with its picture.

#include <cstdint>
#include <string>
#include <string_view>

#include "game/ui/chrome/chrome.h"

namespace tamrok::game {

class DetailLine {
 public:
  // Frames the line rests at either end before it slides.
  static constexpr int kRest = 150;

  // Forgets the line: the next update starts its rhythm afresh.
  void reset() {
    valid_ = false;
    offset_ = 0;
  }
  // `now` is the handheld's frame counter; `key` names the described entry; `width` is the text
  // area (212 for a full-width strip). The rhythm restarts when anything but `now` changes, and
  // when `now` goes back (a restart of the handheld).
  void update(std::uint64_t now, int key, std::u32string_view label, std::u32string_view text,
              int width);
  // The strip's window at (x, y), w wide, with the line clipped to its text area.
  void draw(Chrome& chrome, int y, int x, int w) const;

  const std::u32string& line() const { return line_; }
  int distance() const { return distance_; }
  int offset() const { return offset_; }
  bool valid() const { return valid_; }

 private:
  std::u32string label_;
  std::u32string text_;
  std::u32string line_;
  std::uint64_t start_ = 0;
  int key_ = 0;
  int distance_ = 0;
  int offset_ = 0;
  int width_ = 0;
  bool valid_ = false;
};

}  // namespace tamrok::game
