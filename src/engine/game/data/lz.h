#pragma once

// The game's LZ format, in which the cartridge keeps the cell and attribute grids of every field
// map: an LZSS bit stream over a 4096-byte ring window, read most significant bit first.
//   1 + 8 bits             a literal byte
//   0 + 12 bits P (0)      the end of the stream
//   0 + 12 bits P + 4 L    copy L + 2 bytes from window position P on
// The write position starts at 1, so position 0 never starts a copy and doubles as the end mark.
// The game's own map loader decodes exactly this, so `lz_pack` must stay byte-exact with it.
//
// Both directions are pure functions of their arguments; any thread may call them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tamrok::game {

struct LzResult {
  std::vector<std::uint8_t>
      bytes;                 // not bounded by the decoder: callers cut it to what they expect
  std::size_t consumed = 0;  // input bytes a bit was taken from, up to the end mark's last bit
  bool used_window = false;  // a copy read a window byte the stream itself had not written
};

// Decodes up to `size` bytes of `data` (the stream may end earlier). Bits past `size` read as 0,
// which is the end mark, so decoding always ends. `window` gives the ring's first 4096 bytes,
// padded with zeros. Never fails.
LzResult lz_unpack(const std::uint8_t* data, std::size_t size,
                   const std::vector<std::uint8_t>& window = {});

// The stream of `input`, end mark and padding included. Never fails.
std::vector<std::uint8_t> lz_pack(const std::vector<std::uint8_t>& input);

}  // namespace tamrok::game
