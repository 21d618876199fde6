// The game's LZ decoder reads map streams that mods can edit: whatever the bytes, it must end,
// stay inside its buffers and report no more consumed bytes than it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/data/lz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tamrok::game::LzResult result = tamrok::game::lz_unpack(data, size);
  if (result.consumed > size) std::abort();
  // Nine bits make the smallest token and a copy of 17 bytes costs seventeen bits.
  if (result.bytes.size() > size * 8) std::abort();
  return 0;
}
