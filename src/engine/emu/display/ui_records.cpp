// Construction and clearing of the overlay records. Copies are the members' own (value vectors).

#include "emu/display/ui_records.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace tamrok::emu {

namespace {

// Sets every entry of a plane to `value`. The records are emptied several times a game step
// and a text pixel's default is not all zero bytes: one row is set entry by entry, then copied
// over the rest in doubling blocks, which runs at the speed of a block copy.
template <typename T>
void fill_plane(std::vector<T>& plane, const T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  const std::size_t size = plane.size();
  const std::size_t first = std::min<std::size_t>(size, kScreenWidth);
  std::fill(plane.begin(), plane.begin() + static_cast<std::ptrdiff_t>(first), value);
  for (std::size_t done = first; done < size;) {
    const std::size_t step = std::min(done, size - done);
    std::memcpy(plane.data() + done, plane.data(), step * sizeof(T));
    done += step;
  }
}

}  // namespace

UiBars& UiBars::operator=(const UiBars& other) {
  if (this == &other) return *this;
  if (!rects.empty() || !other.rects.empty() || pixels.size() != other.pixels.size()) {
    pixels = other.pixels;
  }
  rects = other.rects;
  return *this;
}

UiText::UiText() : pixels(kScreenPixels) {
  bars.pixels.resize(kScreenPixels);
}

void UiText::clear() {
  fill_plane(pixels, Pixel{});
  if (!bars.rects.empty()) fill_plane(bars.pixels, UiBars::Pixel{});
  bars.rects.clear();
  corners.clear();
  touched = false;
}

UiFill::UiFill() : owner(kScreenPixels), colour(kScreenPixels), backing(kScreenPixels) {}

}  // namespace tamrok::emu
