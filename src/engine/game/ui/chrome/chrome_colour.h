#pragma once

// Channel arithmetic on 0xRRGGBB picture colours, shared by the toolkit's files.

#include <cstdint>

namespace tamrok::game::chrome_colour {

inline std::uint32_t channel(std::uint32_t colour, int shift) {
  return (colour >> shift) & 0xFF;
}

inline std::uint32_t pack(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return r << 16 | g << 8 | b;
}

// The colour with `f` applied to each of its three channels.
template <typename F>
std::uint32_t per_channel(std::uint32_t colour, F&& f) {
  return pack(f(channel(colour, 16)), f(channel(colour, 8)), f(channel(colour, 0)));
}

// num / den to the nearest integer, an exact half to the even neighbour.
inline std::uint32_t rounded(std::uint32_t num, std::uint32_t den) {
  std::uint32_t q = num / den;
  const std::uint32_t r = num % den;
  if (2 * r > den || (2 * r == den && (q & 1) != 0)) ++q;
  return q;
}

}  // namespace tamrok::game::chrome_colour
