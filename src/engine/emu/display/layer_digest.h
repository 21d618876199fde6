#pragma once

// One number for captured layer records: what the scene's description keys its content on, and
// what the line renderer notes for each captured line while the line is still in the cache.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "emu/display/frame_layers.h"

namespace tamrok::emu {

// Eight lanes of one multiply a word each keep up with reading the records; each step is one to
// one in both the lane and the word, so a changed word always changes its lane.
class LayerDigest {
 public:
  void bytes(const void* data, std::size_t size) {
    const auto* in = static_cast<const std::uint8_t*>(data);
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64) {
      for (std::size_t k = 0; k < kLanes; ++k) lane_[k] = step(lane_[k], word(in + i + 8 * k));
    }
    for (std::size_t k = 0; i + 8 <= size; i += 8, ++k) {
      lane_[k] = step(lane_[k], word(in + i));
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, in + i, size - i);
    lane_[kLanes - 1] = step(lane_[kLanes - 1], tail ^ static_cast<std::uint64_t>(size) << 56);
  }
  std::uint64_t value() const {
    std::uint64_t h = 0;
    for (const std::uint64_t lane : lane_) {
      h = (h ^ lane) * kPrime;
      h ^= h >> 29;
    }
    return h;
  }

 private:
  static constexpr std::size_t kLanes = 8;
  static constexpr std::uint64_t kPrime = 0x9E3779B185EBCA87ull;
  static std::uint64_t word(const std::uint8_t* at) {
    std::uint64_t w;
    std::memcpy(&w, at, 8);
    return w;
  }
  static std::uint64_t step(std::uint64_t lane, std::uint64_t input) {
    const std::uint64_t x = lane ^ input;
    return ((x << 27) | (x >> 37)) * kPrime;
  }
  std::array<std::uint64_t, kLanes> lane_{1, 2, 3, 4, 5, 6, 7, 8};
};

// The digest of line `line`'s records in the planes above the backdrop that the line drew,
// continuing `after_backdrop`: the digest of its backdrop row alone (or a fresh digest where the
// line drew none). The backdrop row comes first and the digest starts afresh with each line, so
// lines of one backdrop record share that part.
inline std::uint64_t captured_line_digest(const FrameLayers& layers, int line,
                                          LayerDigest after_backdrop) {
  const unsigned drawn = layers.drawn_planes[static_cast<std::size_t>(line)];
  for (int plane = kPlaneBackdrop + 1; plane < kLayerPlanes; ++plane) {
    if ((drawn >> plane & 1) != 0)
      after_backdrop.bytes(layers.row(plane, line), sizeof(LayerPixel) * kScreenWidth);
  }
  return after_backdrop.value() | 1;
}

// The digest of line `line`'s records in the planes the line drew (the others hold empty
// records); never 0, which `FrameLayers::line_digests` keeps for "not noted".
inline std::uint64_t captured_line_digest(const FrameLayers& layers, int line) {
  LayerDigest d;
  if ((layers.drawn_planes[static_cast<std::size_t>(line)] >> kPlaneBackdrop & 1) != 0)
    d.bytes(layers.row(kPlaneBackdrop, line), sizeof(LayerPixel) * kScreenWidth);
  return captured_line_digest(layers, line, d);
}

// Line `line`'s digest: the one the renderer noted, else made from the records.
inline std::uint64_t line_digest(const FrameLayers& layers, int line) {
  const std::uint64_t noted = layers.line_digests[static_cast<std::size_t>(line)];
  return noted != 0 ? noted : captured_line_digest(layers, line);
}

}  // namespace tamrok::emu
