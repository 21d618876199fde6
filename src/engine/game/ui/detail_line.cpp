/*
 * Joins a label and a text into one line and works out how far it has slid left. An update
 * rebuilds the line when an input changes, then derives the offset from the frames elapsed since.
 * Drawing uses that stored state, so an update comes first.
 */
#include "game/ui/detail_line.h"

#include <algorithm>

namespace tamrok::game {

namespace {

constexpr int kHeight = 17;
constexpr int kTextX = 5;
constexpr int kTextY = 4;

}  // namespace

void DetailLine::update(std::uint64_t now, int key, std::u32string_view label,
                        std::u32string_view text, int width) {
  // The elapsed time below is an unsigned difference, so a counter behind start_ has to restart
  // the rhythm or it would wrap to a huge value.
  const bool same = valid_ && key == key_ && label == label_ && text == text_ && width == width_ &&
                    now >= start_;
  if (!same) {
    valid_ = true;
    start_ = now;
    key_ = key;
    label_ = label;
    text_ = text;
    width_ = width;
    line_ = label;
    distance_ = std::max(0, Chrome::text_width(label) - width);
    if (!text.empty() && label.empty()) {
      line_ = text;
      distance_ = 0;
    } else if (!text.empty()) {
      // The label slides out by its own width and a two-space gap, so the text ends where the
      // label began; trailing spaces of the label do not widen the gap.
      line_.erase(line_.find_last_not_of(U' ') + 1);
      line_ += U"  ";
      line_ += text;
      distance_ = Chrome::text_width(line_) - Chrome::text_width(text);
    }
    offset_ = 0;
  }
  if (distance_ == 0) return;
  const auto d = static_cast<std::uint64_t>(distance_);
  // With a distance of 10 the cycle lasts 342 frames: offset 0 until t = 150, 10 from t = 170 to
  // 322, and 0 again at 341.
  const std::uint64_t t = (now - start_) % (4 * d + 2 * kRest + 2);
  if (t <= kRest) {
    offset_ = 0;
  } else if (t <= 2 * d + kRest) {
    offset_ = static_cast<int>((t - kRest) / 2);
  } else if (t <= 2 * d + 2 * kRest + 1) {
    offset_ = distance_;
  } else {
    offset_ = distance_ - static_cast<int>((t - 2 * d - 2 * kRest - 1) / 2);
  }
}

void DetailLine::draw(Chrome& chrome, int y, int x, int w) const {
  chrome.window(x, y, w, kHeight, Chrome::Window::active, 0);
  chrome.detail_mark = 1;
  chrome.clip(x + kTextX, y + kTextY, width_ + 1, 10, [&] {
    chrome.text(line_, x - offset_ + kTextX, y + kTextY, Chrome::Ink::text,
                Chrome::text_width(line_), Chrome::Window::active, true);
  });
  chrome.detail_mark = 0;
}

}  // namespace tamrok::game
