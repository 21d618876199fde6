#pragma once

// The program's 64-bit FNV-1a digest: the standard prime, and a start value of its own rather
// than the standard offset basis, so that input made only of zero bytes never hashes to a value
// another FNV user would produce, nor to zero. Every 64-bit FNV-1a digest of the program starts
// from `kFnvStart`.

#include <cstddef>
#include <cstdint>

namespace tamrok::emu {

inline constexpr std::uint64_t kFnvStart = 0x7A3D5E91C2B40F68ull;
inline constexpr std::uint64_t kFnvPrime = 0x100000001B3ull;

class Fnv1a64 {
 public:
  void byte(std::uint8_t b) { h_ = (h_ ^ b) * kFnvPrime; }
  void bytes(const std::uint8_t* data, std::size_t count) {
    std::uint64_t h = h_;
    for (std::size_t i = 0; i < count; ++i) h = (h ^ data[i]) * kFnvPrime;
    h_ = h;
  }
  // Each word as its bytes in little-endian order, whatever the host's order.
  void words(const std::uint16_t* data, std::size_t count) {
    std::uint64_t h = h_;
    for (std::size_t i = 0; i < count; ++i) {
      h = (h ^ (data[i] & 0xFF)) * kFnvPrime;
      h = (h ^ (data[i] >> 8)) * kFnvPrime;
    }
    h_ = h;
  }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = kFnvStart;
};

}  // namespace tamrok::emu
