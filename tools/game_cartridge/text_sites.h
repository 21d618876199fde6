#pragma once

// The texts of the game's menus, placed so that the program finds them as it finds the release's.
//
// The program learns where a menu text lies from the cartridge's code: it walks each
// text-loading routine from its entry and takes, in address order, the instructions that load a
// 16-bit immediate pointing at a text (see the text-key recovery). The routines themselves run
// natively, so the bytes at their entries are never executed; what this cartridge puts there is
// only what the walk reads: one MOV SI per text, in the key's running order, then a return. The
// texts (game glyph codes ended by 0xFF) lie in a text area of the routine's bank.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace tamrok::cartgen {

// Free room in one bank for texts; a text written twice is placed once.
class TextArea {
 public:
  TextArea(std::span<std::uint8_t> rom, std::uint32_t begin, std::uint32_t end)
      : rom_(rom), next_(begin), end_(end) {}
  // The ROM address of `text`, written here on first use; a full area stops the build.
  std::uint32_t place(std::string_view text);
  std::uint32_t bank() const { return end_ - 1 & 0xFF0000; }

 private:
  std::span<std::uint8_t> rom_;
  std::uint32_t next_;
  std::uint32_t end_;
  std::map<std::string, std::uint32_t, std::less<>> placed_;
};

// A text-loading routine by its entry (the game's address), with its keys' texts in key order.
struct RoutineTexts {
  std::uint32_t entry;
  std::span<const std::string_view> texts;
};

// Writes, at the routine's entry, one load of each text in key order, then a return.
void write_text_routine(std::span<std::uint8_t> rom, std::uint32_t entry,
                        std::span<const std::string_view> texts, TextArea& area);

// Writes `text` (glyph codes and the end mark) at `at`; returns one past its end mark.
std::uint32_t write_game_text(std::span<std::uint8_t> rom, std::uint32_t at, std::string_view text);

}  // namespace tamrok::cartgen
