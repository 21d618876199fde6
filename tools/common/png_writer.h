#pragma once

// The PNG writer the asset generators share: 8-bit RGBA, one IDAT, each row filtered with Sub
// (type 1), so flat runs become zeros, which deflate squeezes best. Header-only because the
// generators are single-file programs built for the host.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace tamrok_tools {

inline void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Appends one chunk: length, type, data and the CRC of type and data.
inline void put_png_chunk(std::vector<std::uint8_t>& out, const char* type,
                          const std::vector<std::uint8_t>& data) {
  put_be32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
  put_be32(out, static_cast<std::uint32_t>(crc));
}

// The PNG file of `rgba` (width x height pixels, four bytes each, rows top to bottom); nothing
// when zlib cannot compress it. With `plain_empty_rows`, rows wholly zero are written with
// filter None instead: the same bytes, but a reader has nothing to undo on them (large pictures
// that are mostly empty decode faster).
inline std::optional<std::vector<std::uint8_t>> encode_rgba_png(
    const std::vector<std::uint8_t>& rgba, int width, int height, bool plain_empty_rows = false) {
  std::vector<std::uint8_t> raw;
  raw.reserve(rgba.size() + static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = &rgba[static_cast<std::size_t>(y) * width * 4];
    const auto zero = [](std::uint8_t b) { return b == 0; };
    if (plain_empty_rows && std::all_of(row, row + width * 4, zero)) {
      raw.push_back(0);
      raw.insert(raw.end(), row, row + width * 4);
      continue;
    }
    raw.push_back(1);
    for (int i = 0; i < width * 4; ++i)
      raw.push_back(static_cast<std::uint8_t>(row[i] - (i >= 4 ? row[i - 4] : 0)));
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) !=
      Z_OK) {
    return std::nullopt;
  }
  packed.resize(packed_size);

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> header;
  put_be32(header, static_cast<std::uint32_t>(width));
  put_be32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no interlace
  put_png_chunk(png, "IHDR", header);
  put_png_chunk(png, "IDAT", packed);
  put_png_chunk(png, "IEND", {});
  return png;
}

}  // namespace tamrok_tools
