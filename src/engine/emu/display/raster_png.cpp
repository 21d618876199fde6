// PNG layout: signature, IHDR (width, height, depth 8, colour type 2), one IDAT holding a zlib
// stream of stored blocks (header 0x78 0x01, blocks of at most 65,535 bytes, Adler-32), IEND.
// Every chunk ends with the CRC-32 of its type and data; numbers are big-endian.

#include "emu/display/raster_png.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace tamrok::emu {

namespace {

constexpr std::size_t kStoredBlockMax = 65535;

const std::array<std::uint32_t, 256>& crc_table() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  const auto& table = crc_table();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(const std::vector<std::uint8_t>& data) {
  constexpr std::uint32_t kMod = 65521;
  constexpr std::size_t kRun = 5552;  // the longest run whose sums cannot overflow 32 bits
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (std::size_t start = 0; start < data.size(); start += kRun) {
    const std::size_t end = std::min(data.size(), start + kRun);
    for (std::size_t i = start; i < end; ++i) {
      a += data[i];
      b += a;
    }
    a %= kMod;
    b %= kMod;
  }
  return b << 16 | a;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5],
               const std::vector<std::uint8_t>& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32(out.data() + type_at, out.size() - type_at));
}

}  // namespace

std::vector<std::uint8_t> encode_png(const std::uint32_t* pixels, int width, int height,
                                     std::string* error) {
  // tamrok: a side of 0 or less has no valid PNG (IHDR needs both sides at least 1); refuse
  // rather than write a file every reader rejects.
  if (width <= 0 || height <= 0 || pixels == nullptr) {
    if (error != nullptr) {
      *error = pixels == nullptr ? "png: no pixels to encode"
                                 : "png: picture size " + std::to_string(width) + "x" +
                                       std::to_string(height) + " has no pixels";
    }
    return {};
  }

  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t h = static_cast<std::size_t>(height);
  std::vector<std::uint8_t> raw;
  raw.reserve(h * (1 + 3 * w));
  for (std::size_t y = 0; y < h; ++y) {
    raw.push_back(0);  // filter: none
    const std::uint32_t* row = pixels + y * w;
    for (std::size_t x = 0; x < w; ++x) {
      raw.push_back(static_cast<std::uint8_t>(row[x] >> 16));
      raw.push_back(static_cast<std::uint8_t>(row[x] >> 8));
      raw.push_back(static_cast<std::uint8_t>(row[x]));
    }
  }

  std::vector<std::uint8_t> zlib;
  const std::size_t blocks = raw.size() / kStoredBlockMax + 1;
  zlib.reserve(raw.size() + 5 * blocks + 6);
  zlib.push_back(0x78);
  zlib.push_back(0x01);
  std::size_t at = 0;
  do {
    const std::size_t length = std::min(kStoredBlockMax, raw.size() - at);
    const bool last = at + length == raw.size();
    zlib.push_back(last ? 1 : 0);  // BFINAL, block type 0 (stored)
    zlib.push_back(static_cast<std::uint8_t>(length));
    zlib.push_back(static_cast<std::uint8_t>(length >> 8));
    zlib.push_back(static_cast<std::uint8_t>(~length));
    zlib.push_back(static_cast<std::uint8_t>(~length >> 8));
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < raw.size());
  put32(zlib, adler32(raw));

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  png.reserve(png.size() + zlib.size() + 64);
  std::vector<std::uint8_t> header;
  put32(header, static_cast<std::uint32_t>(width));
  put32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // depth 8, RGB, deflate, no filter, progressive
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", zlib);
  put_chunk(png, "IEND", {});
  return png;
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // tamrok: an empty vector is what `encode_png` gives for a picture it refused; writing it
  // would leave an invalid file behind a reported success, so it is refused too.
  if (bytes.empty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace tamrok::emu
