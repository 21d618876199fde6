/*
 * Turns the text cells of tables into integers and checks header rows, for loaders that do their
 * own range checks. The loose and the strict reader share one digit scanner that reports where it
 * stopped: the strict one requires that to be the cell's end, the loose one ignores the rest and
 * reads a missing number as 0.
 */
#include "game/gb/gfx_swap_input.h"

#include <algorithm>

namespace tamrok::game::gb {
namespace {

// Far above every range a table checks and far below overflow.
constexpr std::int64_t kSaturated = std::int64_t{1} << 40;

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

std::optional<std::int64_t> leading_number(std::string_view cell, std::size_t* end) {
  std::size_t at = 0;
  while (at < cell.size() && is_blank(cell[at])) ++at;
  bool negative = false;
  if (at < cell.size() && (cell[at] == '-' || cell[at] == '+')) negative = cell[at++] == '-';
  const std::size_t digits = at;
  std::int64_t value = 0;
  while (at < cell.size() && cell[at] >= '0' && cell[at] <= '9') {
    // Clamping after each digit keeps the next product near 10 * 2^40, far inside 64 bits, however
    // long the digit run is.
    value = std::min(kSaturated, value * 10 + (cell[at] - '0'));
    ++at;
  }
  if (at == digits) return std::nullopt;
  if (end != nullptr) *end = at;
  return negative ? -value : value;
}

std::int64_t loose_number(std::string_view cell) {
  return leading_number(cell).value_or(0);
}

std::optional<std::int64_t> strict_number(std::string_view cell) {
  std::size_t end = 0;
  const std::optional<std::int64_t> value = leading_number(cell, &end);
  // Trailing blanks fail too: "12 " stops at 2 while the size is 3.
  if (!value || end != cell.size()) return std::nullopt;
  return value;
}

bool header_is(const std::vector<std::vector<std::string>>& rows,
               const std::vector<std::string_view>& names, bool exact) {
  if (rows.empty()) return false;
  const std::vector<std::string>& header = rows.front();
  if (header.size() < names.size() || (exact && header.size() != names.size())) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (header[i] != names[i]) return false;
  }
  return true;
}

bool decode_sheet(const std::vector<std::uint8_t>& png, const std::vector<std::uint32_t>& palette,
                  IndexedImage* image, std::string* error) {
  return decode_indexed_png(png, palette, image, kSheetMaxPixels, error);
}

}  // namespace tamrok::game::gb
