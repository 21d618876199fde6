/*
 * Encodes menu texts into a ROM area and emits the stub that loads them: write_text_routine asks
 * the TextArea for each address, and the area calls write_game_text only for a text not yet
 * placed.
 */
#include "text_sites.h"

#include <stdexcept>
#include <vector>

#include "game_text.h"
#include "image.h"

namespace tamrok::cartgen {

std::uint32_t write_game_text(std::span<std::uint8_t> rom, std::uint32_t at, std::string_view text) {
  std::vector<std::uint8_t> bytes = game_text(text);
  if (bytes.empty()) throw std::invalid_argument("a menu text needs at least one character");
  bytes.push_back(0xFF);
  put(rom, at, bytes);
  return at + static_cast<std::uint32_t>(bytes.size());
}

std::uint32_t TextArea::place(std::string_view text) {
  if (const auto found = placed_.find(text); found != placed_.end()) return found->second;
  const std::uint32_t at = next_;
  const std::size_t size = game_text(text).size() + 1;
  // The size includes the 0xFF mark, and the test comes before the write, so a text that does not
  // fit leaves ROM and area unchanged.
  if (size > end_ - at) throw std::length_error("the menu texts outgrow their area");
  next_ = write_game_text(rom_, at, text);
  placed_.emplace(std::string(text), at);
  return at;
}

void write_text_routine(std::span<std::uint8_t> rom, std::uint32_t entry,
                        std::span<const std::string_view> texts, TextArea& area) {
  constexpr std::uint8_t kMovSi = 0xBE;
  constexpr std::uint8_t kRet = 0xC3;
  // Each load keeps only the low 16 bits, so 0x34F012 becomes BE 12 F0 and the bank must match the
  // routine's.
  if ((entry & 0xFF0000) != area.bank()) throw std::invalid_argument("texts outside their bank");
  std::uint32_t code = entry;
  for (const std::string_view t : texts) {
    const std::uint32_t text = area.place(t);
    const std::uint8_t load[3] = {kMovSi, static_cast<std::uint8_t>(text), static_cast<std::uint8_t>(text >> 8)};
    put(rom, code, load);
    code += 3;
  }
  put8(rom, code, kRet);
}

}  // namespace tamrok::cartgen
