#pragma once

// A debounced writer of the battery RAM: it watches the game's save area and writes the whole
// battery RAM to a file once the area has stopped changing for a number of frames (the game
// writes a save over several frames, primary copy first, then the backup), or, when a limit is
// set, once changes have waited that long.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tamrok {

class SaveFlusher {
 public:
  // Performs one write of the whole image: (path, bytes, error) -> true when written.
  using Writer = bool (*)(const std::string& path, std::span<const std::uint8_t> bytes,
                          std::string* error);

  // Watches [begin, end) of the images it is given; a negative `max_pending_frames` is 0 (none).
  SaveFlusher(std::string path, std::uint64_t begin, std::uint64_t end, std::int32_t settle_frames,
              Writer writer, std::int32_t max_pending_frames = 0);

  // Takes the image as written: nothing is pending.
  void reset(std::span<const std::uint8_t> image);
  // Once per game frame. Writes when due; false only when a write failed (then the image is
  // written again after the next change, or by flush).
  bool frame(std::span<const std::uint8_t> image, std::string* error);
  // Writes now; on failure nothing changes.
  bool flush(std::span<const std::uint8_t> image, std::string* error);

  // Two byte vectors of equal length and content.
  static bool area_equal(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

  const std::string& path() const { return path_; }

 private:
  std::span<const std::uint8_t> area(std::span<const std::uint8_t> image) const;

  std::string path_;
  std::uint64_t begin_;
  std::uint64_t end_;
  std::int32_t settle_frames_;
  std::int32_t max_pending_frames_;
  std::int32_t pending_frames_ = 0;
  Writer writer_;
  std::vector<std::uint8_t> written_;
  std::vector<std::uint8_t> seen_;
  std::int32_t unchanged_frames_ = 0;
};

}  // namespace tamrok
