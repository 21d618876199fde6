#pragma once

// The picture log's read-back (--frame-picture-log): after every presented frame the picture on
// the render target is read back and hashed, and the frame timing row carries the hash and what
// the read-back cost, so that two runs can be compared frame by frame. The motion measurement
// over the same read-back (a ground patch and the party's sprite tracked by template matching)
// needs the world view, which the program does not draw yet; its columns stay "nan".

#include <cstdint>

struct SDL_Renderer;

namespace tamrok::app {

// The hash's start: the 64-bit FNV offset basis with its last digit dropped
// (1469598103934665603), which the picture logs have always used; their hashes compare only
// with each other.
inline constexpr std::uint64_t kPictureHashStart = 0x14650fb0739d0383;
inline constexpr std::uint64_t kPictureHashPrime = 0x100000001b3;

// Each pixel's low 24 bits XORed in, then multiplied by the prime, row by row; `pitch` is in
// bytes, and the padding at a row's end never enters.
std::uint64_t presented_picture_hash(const std::uint32_t* pixels, int width, int height, int pitch);

struct PresentedPicture {
  bool read = false;  // false: the read-back or its conversion failed, nothing was hashed
  std::uint64_t hash = 0;
  std::uint64_t readback_ns = 0;  // the read-back and conversion
};

// Reads the renderer's current target back as XRGB8888 and hashes it.
PresentedPicture read_presented_picture(SDL_Renderer* renderer);

}  // namespace tamrok::app
