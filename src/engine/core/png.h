#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tamrok {

// The program's own small PNG reader and writer. It writes 8-bit indexed pictures (the editable
// art) and reads non-interlaced PNGs of the common colour types, either as palette indices
// (colour pixels go to the nearest colour of the caller's palette) or as RGBA overlays. PNGs
// come from outside (mods bring them), so every size is checked before anything is allocated.
// Keeps no state, so background decode tasks may call it.

// Palette indices, width × height bytes, row-major.
struct IndexedImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// Pixels 0xAARRGGBB, width × height of them, row-major.
struct RgbaImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;
};

// The largest side the reader accepts. Every decode also takes the largest area its caller
// expects (a mod's picture the area of the region it replaces, a sheet its sheet's): the sides'
// own limit alone would let a file of a megabyte claim a gigabyte of pixels. The cap is checked
// against the header before anything is inflated or allocated, so what a decode may allocate is
// bounded by the cap (pixels and the inflated rows) and the file's own size.
inline constexpr std::int32_t kPngMaxSide = 16384;

// An 8-bit indexed PNG (IHDR, PLTE, one IDAT at zlib level 9, IEND). Palette colours are
// 0x00RRGGBB; at most 256 are written, and an empty palette is written as one black entry
// (a PLTE of no entries is not a valid file). An image whose sides are outside 1-16384 or
// whose pixel count is not width × height gives an empty vector.
std::vector<std::uint8_t> encode_indexed_png(const IndexedImage& image,
                                             const std::vector<std::uint32_t>& palette);

// An 8-bit RGB PNG (colour type 2) of pixels 0x00RRGGBB (the top byte is ignored), under the
// same size rules as encode_indexed_png.
std::vector<std::uint8_t> encode_rgb_png(const RgbaImage& image);

// Colour type 3 keeps the file's indices (its own PLTE is ignored, so indices survive any
// palette); other types map each pixel to the nearest colour of palette (lowest index wins a
// tie), or to transparent (when >= 0) where alpha is below 128. A picture of more than
// max_pixels pixels fails with "PNG too large". False with a message in *error on failure;
// *out keeps its old content unless decoding reached the pixels.
bool decode_indexed_png(std::span<const std::uint8_t> bytes,
                        const std::vector<std::uint32_t>& palette, IndexedImage* out,
                        std::uint64_t max_pixels, std::string* error = nullptr,
                        int transparent = -1);

// Only 8-bit RGBA files ("overlay must be RGBA8" otherwise), capped the same way.
bool decode_rgba_png(std::span<const std::uint8_t> bytes, RgbaImage* out, std::uint64_t max_pixels,
                     std::string* error = nullptr);

}  // namespace tamrok
