#include "core.h"

#include "creation.h"
#include "image.h"
#include "intro.h"
#include "layout.h"
#include "progress.h"
#include "texts.h"
#include "title.h"

namespace tamrok::cartgen {
namespace {

// The handheld's 16-byte footer: a far jump to the reset code, then the publisher, colour flag,
// game number, version, ROM size, save type, flags and checksum. The save type asks for 32 KiB
// of battery RAM (the game keeps its save slots there); the checksum is left 0, as the program
// does not check it.
void write_footer(std::span<std::uint8_t> rom) {
  const std::uint32_t at = static_cast<std::uint32_t>(rom.size()) - 16;
  const std::uint8_t footer[16] = {0xEA,
                                   static_cast<std::uint8_t>(kResetOffset),
                                   static_cast<std::uint8_t>(kResetOffset >> 8),
                                   static_cast<std::uint8_t>(kResetSegment),
                                   static_cast<std::uint8_t>(kResetSegment >> 8),
                                   0x00,
                                   0x2A,  // publisher: not the release's
                                   0x01,  // colour
                                   0x7E,  // game number: not the release's
                                   0x00,
                                   0x06,  // 4 MiB
                                   0x02,  // 32 KiB SRAM
                                   0x04,
                                   0x00,
                                   0x00,
                                   0x00};
  put(rom, at, footer);
}

}  // namespace

void write_core(std::span<std::uint8_t> rom) {
  write_footer(rom);
  write_opening(rom);
  write_title(rom);
  write_intro(rom);
  write_prologue(rom);
  write_texts(rom);
  write_creation(rom);
  write_progress_tables(rom);
}

}  // namespace tamrok::cartgen
