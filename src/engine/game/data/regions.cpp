// Region files: how each kind is written from the ROM and read back. Edited files come from
// mods, so every reader checks the file against the region before it builds a byte.

#include <cstdio>
#include <cstdlib>

#include "core/png.h"
#include "game/data/regions.h"
#include "game/data/table_layout.h"

namespace tamrok::game {
namespace {

constexpr std::uint32_t kTileBytes = 32;

bool fail(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
  return false;
}

// The picture's size in pixels: tiles_per_row tiles across, as many rows as the tiles need.
struct PictureSize {
  std::uint32_t width;
  std::uint32_t height;
};

PictureSize picture_size(const ResourceRegion& region) {
  const std::uint32_t tiles = region.size / kTileBytes;
  const std::uint32_t w = region.tiles_per_row;
  return {w * 8, (tiles + w - 1) / w * 8};
}

// Pixel (x, y) of tile i sits at (8 (i mod w) + x, 8 (i / w) + y); byte x / 2 of the tile's row y
// holds it, the high nibble on the left.
std::size_t pixel_index(const ResourceRegion& region, std::uint32_t byte, std::uint32_t half) {
  const std::uint32_t tile = byte / kTileBytes;
  const std::uint32_t y = byte % kTileBytes / 4;
  const std::uint32_t x = byte % 4 * 2 + half;
  const std::uint32_t w = region.tiles_per_row;
  const std::uint32_t left = 8 * (tile % w) + x;
  const std::uint32_t top = 8 * (tile / w) + y;
  return std::size_t{top} * (8 * w) + left;
}

std::vector<std::uint8_t> picture_file(const ResourceRegion& region, const emu::Wsc& wsc) {
  const PictureSize size = picture_size(region);
  IndexedImage image;
  image.width = static_cast<std::int32_t>(size.width);
  image.height = static_cast<std::int32_t>(size.height);
  image.pixels.assign(std::size_t{size.width} * size.height, 0);
  const std::uint32_t bytes = region.size / kTileBytes * kTileBytes;
  for (std::uint32_t i = 0; i < bytes; ++i) {
    const std::uint8_t byte = rom_byte(wsc, region.address + i);
    image.pixels[pixel_index(region, i, 0)] = byte >> 4;
    image.pixels[pixel_index(region, i, 1)] = byte & 0xF;
  }
  return encode_indexed_png(image, grey16());
}

std::vector<std::uint8_t> palettes_file(const ResourceRegion& region, const emu::Wsc& wsc) {
  std::string text = "{\n  \"palettes\": [\n";
  const std::uint32_t count = region.size / 32;
  for (std::uint32_t i = 0; i < count; ++i) {
    text += "    [";
    for (std::uint32_t j = 0; j < 16; ++j) {
      const std::uint32_t at = region.address + 32 * i + 2 * j;
      const std::uint32_t word = rom_byte(wsc, at) | rom_byte(wsc, at + 1) << 8;
      char colour[16];
      std::snprintf(colour, sizeof colour, word < 0x1000 ? "\"#%03X\"" : "\"0x%04X\"", word);
      if (j != 0) text += ", ";
      text += colour;
    }
    text += i + 1 < count ? "],\n" : "]\n";
  }
  text += "  ]\n}\n";
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The width and height an IHDR names, when the file starts like a PNG.
bool png_size(std::span<const std::uint8_t> file, std::uint32_t* width, std::uint32_t* height) {
  if (file.size() < 24 || file[12] != 'I' || file[13] != 'H' || file[14] != 'D' ||
      file[15] != 'R') {
    return false;
  }
  const auto be32 = [&](std::size_t at) {
    return std::uint32_t{file[at]} << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
  };
  *width = be32(16);
  *height = be32(20);
  return true;
}

bool build_picture(const ResourceRegion& region, std::span<const std::uint8_t> file,
                   std::vector<std::uint8_t>* out, std::string* error) {
  const PictureSize size = picture_size(region);
  const auto wrong_size = [&](std::uint32_t width, std::uint32_t height) {
    return fail(error, "is " + std::to_string(width) + "x" + std::to_string(height) + ", not " +
                           std::to_string(size.width) + "x" + std::to_string(size.height));
  };
  // The size is told from the header before anything is decoded, so that a picture too large
  // for the region is named as such rather than stopped by the decoder's pixel cap.
  std::uint32_t width = 0, height = 0;
  if (png_size(file, &width, &height) && (width != size.width || height != size.height)) {
    return wrong_size(width, height);
  }
  IndexedImage image;
  std::string why;
  // tamrok: pictures come from mods; the decoder allocates no more than the region's picture.
  if (!decode_indexed_png(file, grey16(), &image, std::uint64_t{size.width} * size.height, &why,
                          -1)) {
    return fail(error, why);
  }
  if (static_cast<std::uint32_t>(image.width) != size.width ||
      static_cast<std::uint32_t>(image.height) != size.height) {
    return wrong_size(static_cast<std::uint32_t>(image.width),
                      static_cast<std::uint32_t>(image.height));
  }
  out->assign(region.size, 0);
  const std::uint32_t bytes = region.size / kTileBytes * kTileBytes;
  for (std::uint32_t i = 0; i < bytes; ++i) {
    const std::uint8_t left = image.pixels[pixel_index(region, i, 0)] & 0xF;
    const std::uint8_t right = image.pixels[pixel_index(region, i, 1)] & 0xF;
    (*out)[i] = static_cast<std::uint8_t>(left << 4 | right);
  }
  return true;
}

// Not parsed as JSON: every double-quoted string that reads as a colour counts, in order, so
// a file may be re-indented or carry other keys.
bool build_palettes(const ResourceRegion& region, std::span<const std::uint8_t> file,
                    std::vector<std::uint8_t>* out, std::string* error) {
  const std::string text(file.begin(), file.end());
  std::size_t at = 0;
  for (;;) {
    const std::size_t open = text.find('"', at);
    if (open == std::string::npos) break;
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string::npos) break;
    const std::string value = text.substr(open + 1, close - open - 1);
    at = close + 1;
    if (value.size() < 2) continue;
    std::size_t digits = 0;
    if (value[0] == '#') {
      digits = 1;
    } else if (value[0] == '0' && value[1] == 'x') {
      digits = 2;
    } else {
      continue;
    }
    const unsigned long colour = std::strtoul(value.c_str() + digits, nullptr, 16);
    out->push_back(static_cast<std::uint8_t>(colour));
    out->push_back(static_cast<std::uint8_t>(colour >> 8));
  }
  if (out->size() != region.size) {
    return fail(error, "has " + std::to_string(out->size() / 2) + " colors, not " +
                           std::to_string(region.size / 2));
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> extract_region(const ResourceRegion& region, const emu::Wsc& wsc) {
  switch (region.kind) {
    case kRegionPicture:
      return picture_file(region, wsc);
    case kRegionPalettes:
      return palettes_file(region, wsc);
    default: {
      std::vector<std::uint8_t> bytes(region.size);
      for (std::uint32_t i = 0; i < region.size; ++i) bytes[i] = rom_byte(wsc, region.address + i);
      return bytes;
    }
  }
}

bool build_region(const ResourceRegion& region, std::span<const std::uint8_t> file,
                  std::vector<std::uint8_t>* out, std::string* error) {
  out->clear();
  switch (region.kind) {
    case kRegionPicture:
      return build_picture(region, file, out, error);
    case kRegionPalettes:
      return build_palettes(region, file, out, error);
    default:
      if (file.size() != region.size) {
        return fail(error, "is " + std::to_string(file.size()) + " bytes, not " +
                               std::to_string(region.size));
      }
      out->assign(file.begin(), file.end());
      return true;
  }
}

}  // namespace tamrok::game
