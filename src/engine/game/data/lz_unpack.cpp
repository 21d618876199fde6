/*
 * Unpacks an LZ bit stream in which a flag bit of 1 introduces a literal byte and 0 a copy from a
 * 4096-byte ring. Each output byte also enters the ring, so later copies can repeat it. A copy
 * position of 0 ends the stream; output therefore starts at ring position 1.
 */
#include <algorithm>
#include <array>

#include "game/data/lz.h"

namespace tamrok::game {
namespace {

constexpr std::uint32_t kRing = 4096;

// Bits most significant first; bits past the end read as 0 (the end mark).
class BitReader {
 public:
  BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint32_t read(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
      const std::size_t byte = bit_ >> 3;
      const std::uint32_t bit = byte < size_ ? (data_[byte] >> (7 - (bit_ & 7))) & 1u : 0u;
      value = value << 1 | bit;
      ++bit_;
    }
    return value;
  }

  // The bytes a bit was taken from, never more than the data holds.
  std::size_t consumed() const { return std::min<std::size_t>((bit_ + 7) >> 3, size_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t bit_ = 0;
};

}  // namespace

LzResult lz_unpack(const std::uint8_t* data, std::size_t size,
                   const std::vector<std::uint8_t>& window) {
  std::array<std::uint8_t, kRing> ring{};
  std::copy_n(window.begin(), std::min<std::size_t>(window.size(), kRing), ring.begin());
  std::array<bool, kRing> written{};
  std::uint32_t w = 1;

  LzResult result;
  // A null pointer counts as an empty stream, whose zero bits end the loop at once.
  if (data == nullptr) size = 0;
  result.bytes.reserve(size * 2);
  BitReader bits(data, size);
  const auto put = [&](std::uint8_t byte) {
    result.bytes.push_back(byte);
    ring[w] = byte;
    written[w] = true;
    w = (w + 1) % kRing;
  };
  for (;;) {
    if (bits.read(1) != 0) {
      put(static_cast<std::uint8_t>(bits.read(8)));
      continue;
    }
    std::uint32_t p = bits.read(12);
    if (p == 0) break;
    const std::uint32_t count = bits.read(4) + 2;
    // Byte by byte, so a copy may overlap its own output: with w = 5 and p = 4, the byte at 4
    // repeats count (2 to 17) times.
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!written[p]) result.used_window = true;
      put(ring[p]);
      p = (p + 1) % kRing;
    }
  }
  result.consumed = bits.consumed();
  return result;
}

}  // namespace tamrok::game
