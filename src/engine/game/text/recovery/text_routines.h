#pragma once

// The routines that load the game's texts: every routine a text key is named after, with the ROM
// address of its entry (bank in bits 16-23). The addresses are those of the routine registry's
// rows, kept here for every routine whether or not its body is translated yet; code outside a
// named routine carries its address in its name ("L_351E4F").

#include <cstdint>
#include <span>

namespace tamrok::game {

struct TextRoutine {
  const char* name;     // the text keys' base name: key name = name + "_" + running number
  std::uint32_t entry;  // ROM address of the first instruction
};

// In the order of their first key.
std::span<const TextRoutine> text_routines();

// Table texts without a site: key `first` to `first + count - 1` are the texts whose offsets in
// segment 0x4000 stand in the word table at ROM address `table`, entry by entry from entry 0.
struct TextPointerTable {
  const char* name;
  std::uint16_t first;  // key of entry 0
  std::uint16_t count;
  std::uint32_t table;  // ROM address of entry 0
};
std::span<const TextPointerTable> text_pointer_tables();

}  // namespace tamrok::game
