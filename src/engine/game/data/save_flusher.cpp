/*
 * Compares the watched range of each frame's image with two copies: written_, last taken as
 * written, and seen_, from the frame before. A difference from the first makes a write pending; a
 * match with the second counts towards settling. Both copies start empty, so reset should take the
 * loaded image before the first frame, or a non-empty range counts as a change.
 */
#include "game/data/save_flusher.h"

#include <algorithm>
#include <cstring>

namespace tamrok {

SaveFlusher::SaveFlusher(std::string path, std::uint64_t begin, std::uint64_t end,
                         std::int32_t settle_frames, Writer writer, std::int32_t max_pending_frames)
    : path_(std::move(path)),
      begin_(begin),
      end_(end),
      settle_frames_(settle_frames),
      max_pending_frames_(std::max(max_pending_frames, 0)),
      writer_(writer) {}

std::span<const std::uint8_t> SaveFlusher::area(std::span<const std::uint8_t> image) const {
  // Clamping both ends gives an empty span for a short image, where subspan past its size would be
  // undefined.
  const std::uint64_t n = std::min<std::uint64_t>(image.size(), end_);
  const std::uint64_t from = std::min(begin_, n);
  return image.subspan(from, n - from);
}

bool SaveFlusher::area_equal(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

void SaveFlusher::reset(std::span<const std::uint8_t> image) {
  const std::span<const std::uint8_t> now = area(image);
  written_.assign(now.begin(), now.end());
  seen_ = written_;
  pending_frames_ = 0;
  unchanged_frames_ = 0;
}

bool SaveFlusher::frame(std::span<const std::uint8_t> image, std::string* error) {
  const std::span<const std::uint8_t> now = area(image);
  if (area_equal(now, written_)) {
    if (!area_equal(now, seen_)) seen_.assign(now.begin(), now.end());
    pending_frames_ = 0;
    unchanged_frames_ = 0;
    return true;
  }
  ++pending_frames_;
  if (area_equal(now, seen_)) {
    ++unchanged_frames_;
  } else {
    unchanged_frames_ = 0;
    seen_.assign(now.begin(), now.end());
  }
  // With a settle count of 2, a change in frame 1 is written in frame 3; the second test bounds
  // the wait while changes go on.
  const bool due = unchanged_frames_ >= settle_frames_ ||
                   (max_pending_frames_ != 0 && pending_frames_ >= max_pending_frames_);
  if (!due) return true;
  pending_frames_ = 0;
  const bool ok = writer_(path_, image, error);
  // Taken as written either way: a failed write is tried again after the next change, or at
  // exit by flush, not every frame.
  written_.assign(now.begin(), now.end());
  return ok;
}

bool SaveFlusher::flush(std::span<const std::uint8_t> image, std::string* error) {
  if (!writer_(path_, image, error)) return false;
  reset(image);
  return true;
}

}  // namespace tamrok
