#include "progress.h"

#include "image.h"

namespace tamrok::cartgen {
namespace {

constexpr std::uint32_t kFlagMasks = 0x345F21;   // 0x4000:0x5F21, flag n's bit by n mod 8
constexpr std::uint32_t kHistoryBlocks = 0x34B92D;  // 0x4000:0xB92D, a word per member
constexpr std::uint16_t kFirstBlock = 0xD105;
constexpr std::uint16_t kBlockBytes = 204;

}  // namespace

// Character creation clears the new member's history block and writes its first entry at the
// address this table gives, so without it the block lands wherever 0xFFFF points (the interrupt
// vectors at the bottom of RAM) and the next interrupt restarts the handheld.
void write_progress_tables(std::span<std::uint8_t> rom) {
  for (std::uint32_t n = 0; n < 8; ++n) put8(rom, kFlagMasks + n, static_cast<std::uint8_t>(0x80 >> n));
  for (std::uint32_t member = 0; member < 4; ++member) {
    put16(rom, kHistoryBlocks + 2 * member, static_cast<std::uint16_t>(kFirstBlock + kBlockBytes * member));
  }
}

}  // namespace tamrok::cartgen
