// Construction and clearing of the overlay records. Copies are the members' own (value vectors).

#include "emu/display/ui_records.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

namespace tamrok::emu {

namespace {

// Sets every entry of a plane to its default, storing only the rows that hold anything else.
// The records are emptied several times a game step, most rows are empty already (a record is
// often emptied twice running: by the compositor, then by the picture taken for it), and
// comparing a row with an empty one costs less than storing it. The empty row is built with
// zeroed padding, so a row once stored compares equal until something writes it.
template <typename T>
const std::array<T, kScreenWidth>& empty_row() {
  static_assert(std::is_trivially_copyable_v<T>);
  static const std::array<T, kScreenWidth> empty{};
  return empty;
}

template <typename T>
bool row_empty(const T* records, std::size_t count) {
  return count <= kScreenWidth &&
         std::memcmp(records, empty_row<T>().data(), sizeof(T) * count) == 0;
}

template <typename T>
void empty_plane(std::vector<T>& plane) {
  constexpr auto kWidth = static_cast<std::size_t>(kScreenWidth);
  const std::array<T, kWidth>& empty = empty_row<T>();
  constexpr std::size_t kRowBytes = sizeof(T) * kWidth;
  T* row = plane.data();
  std::size_t left = plane.size();
  for (; left >= kWidth; left -= kWidth, row += kWidth) {
    if (std::memcmp(row, empty.data(), kRowBytes) != 0) std::memcpy(row, empty.data(), kRowBytes);
  }
  std::copy_n(empty.begin(), left, row);
}

}  // namespace

bool records_empty(const UiText::Pixel* records, std::size_t count) {
  return row_empty(records, count);
}

bool records_empty(const UiBars::Pixel* records, std::size_t count) {
  return row_empty(records, count);
}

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
  empty_plane(pixels);
  if (!bars.rects.empty()) empty_plane(bars.pixels);
  bars.rects.clear();
  corners.clear();
  touched = false;
}

UiFill::UiFill() : owner(kScreenPixels), colour(kScreenPixels), backing(kScreenPixels) {}

}  // namespace tamrok::emu
