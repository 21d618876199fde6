#pragma once

// The 64-bit FNV-1a state of the presentation trace: one hash per input of a presented view,
// with the number of bytes folded in, so two runs can be compared row by row.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tamrok::presentation_diagnostics {

struct Hash {
  static constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
  static constexpr std::uint64_t kPrime = 0x100000001b3ull;

  std::uint64_t value = kOffsetBasis;
  std::size_t bytes = 0;

  void add_bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      value = (value ^ p[i]) * kPrime;
    }
    bytes += size;
  }

  // The value's bytes in memory order.
  template <typename T>
  void add(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    add_bytes(&v, sizeof v);
  }

  // The element count as 8 little-endian bytes, then every element's bytes.
  template <typename Container>
  void range(const Container& items) {
    using T = std::remove_cv_t<std::remove_reference_t<decltype(*items.data())>>;
    static_assert(std::is_trivially_copyable_v<T>);
    const std::uint64_t count = items.size();
    unsigned char le[8];
    for (int i = 0; i < 8; ++i) le[i] = static_cast<unsigned char>(count >> (8 * i));
    add_bytes(le, sizeof le);
    if (count != 0) add_bytes(items.data(), items.size() * sizeof(T));
  }
};

// `range` of a container from the offset basis.
template <typename Container>
Hash hash_range(const Container& items) {
  Hash h;
  h.range(items);
  return h;
}

}  // namespace tamrok::presentation_diagnostics
