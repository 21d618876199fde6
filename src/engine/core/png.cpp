#include "core/png.h"

#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>

namespace tamrok {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Deflate cannot expand data by more than 1032:1 (a 258-byte match for every two bits), so an
// IDAT stream too short for the picture its header claims is refused before the output buffer
// is allocated: a file of a few bytes must not cost a gigabyte.
constexpr std::uint64_t kMaxInflateRatio = 1032;

void put_be32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 24));
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

std::uint32_t get_be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Length, type, data, and the CRC-32 of type and data, all big-endian.
void put_chunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data,
               std::size_t size) {
  put_be32(out, static_cast<std::uint32_t>(size));
  const auto* type_bytes = reinterpret_cast<const std::uint8_t*>(type);
  out.insert(out.end(), type_bytes, type_bytes + 4);
  if (size != 0) out.insert(out.end(), data, data + size);
  uLong crc = crc32_z(0, type_bytes, 4);
  if (size != 0) crc = crc32_z(crc, data, size);
  put_be32(out, static_cast<std::uint32_t>(crc));
}

bool fail(std::string* error, const char* message) {
  if (error != nullptr) *error = message;
  return false;
}

// Standard PNG predictor: whichever of left, up, upper-left is closest to left + up - upper-left,
// preferring left, then up, on ties.
std::uint8_t paeth(int left, int up, int up_left) {
  const int estimate = left + up - up_left;
  const int to_left = estimate > left ? estimate - left : left - estimate;
  const int to_up = estimate > up ? estimate - up : up - estimate;
  const int to_up_left = estimate > up_left ? estimate - up_left : up_left - estimate;
  if (to_left <= to_up && to_left <= to_up_left) return static_cast<std::uint8_t>(left);
  if (to_up <= to_up_left) return static_cast<std::uint8_t>(up);
  return static_cast<std::uint8_t>(up_left);
}

// Undoes one row's filter in place; prev is the previous row already unfiltered, or null for
// the first row (whose "up" bytes are zero).
bool unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prev,
              std::size_t row_bytes, std::size_t bpp) {
  switch (filter) {
    case 0:
      return true;
    case 1:
      for (std::size_t i = bpp; i < row_bytes; ++i) row[i] += row[i - bpp];
      return true;
    case 2:
      if (prev != nullptr) {
        for (std::size_t i = 0; i < row_bytes; ++i) row[i] += prev[i];
      }
      return true;
    case 3:
      for (std::size_t i = 0; i < row_bytes; ++i) {
        const int left = i >= bpp ? row[i - bpp] : 0;
        const int up = prev != nullptr ? prev[i] : 0;
        row[i] += static_cast<std::uint8_t>((left + up) / 2);
      }
      return true;
    case 4:
      for (std::size_t i = 0; i < row_bytes; ++i) {
        const int left = i >= bpp ? row[i - bpp] : 0;
        const int up = prev != nullptr ? prev[i] : 0;
        const int up_left = i >= bpp && prev != nullptr ? prev[i - bpp] : 0;
        row[i] += paeth(left, up, up_left);
      }
      return true;
    default:
      return false;
  }
}

// The index of the palette colour closest to (r, g, b) in squared RGB distance; the lowest
// index wins a tie, an empty palette gives 0. Remembers its last answer, since art repeats
// colours along a row.
class NearestColour {
 public:
  explicit NearestColour(const std::vector<std::uint32_t>& palette) : palette_(palette) {}

  std::uint8_t operator()(int r, int g, int b) {
    const std::uint32_t key = static_cast<std::uint32_t>(r << 16 | g << 8 | b);
    if (key == last_key_) return last_index_;
    int best = 1 << 30;
    std::size_t best_index = 0;
    for (std::size_t i = 0; i < palette_.size(); ++i) {
      const int dr = static_cast<int>((palette_[i] >> 16) & 0xFF) - r;
      const int dg = static_cast<int>((palette_[i] >> 8) & 0xFF) - g;
      const int db = static_cast<int>(palette_[i] & 0xFF) - b;
      const int distance = dr * dr + dg * dg + db * db;
      if (distance < best) {
        best = distance;
        best_index = i;
      }
    }
    last_key_ = key;
    last_index_ = static_cast<std::uint8_t>(best_index);
    return last_index_;
  }

 private:
  const std::vector<std::uint32_t>& palette_;
  std::uint32_t last_key_ = 0xFFFFFFFFu;  // never a 24-bit colour
  std::uint8_t last_index_ = 0;
};

struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int depth = 0;
  int colour = 0;
  int interlace = 0;
};

bool supported(int colour, int depth) {
  switch (colour) {
    case 0:
    case 3:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
      return depth == 8;
    default:
      return false;
  }
}

int channels_of(int colour) {
  switch (colour) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

// The one reader behind both entries: exactly one of indexed and rgba is given.
bool read_png(std::span<const std::uint8_t> bytes, const std::vector<std::uint32_t>& palette,
              IndexedImage* indexed, RgbaImage* rgba, std::string* error, int transparent,
              std::uint64_t max_pixels) {
  assert((indexed != nullptr) != (rgba != nullptr));
  const std::uint8_t* file = bytes.data();
  const std::size_t size = bytes.size();
  if (size < 8 || std::memcmp(file, kSignature, 8) != 0) return fail(error, "not a PNG");
  if (size < 20) return fail(error, "bad PNG size");

  Header header;
  std::vector<std::uint8_t> idat;
  std::size_t pos = 8;
  while (size - pos >= 12) {
    const std::uint64_t length = get_be32(file + pos);
    if (length + 12 > size - pos) return fail(error, "truncated PNG");
    const std::uint8_t* type = file + pos + 4;
    const std::uint8_t* data = file + pos + 8;
    if (std::memcmp(type, "IHDR", 4) == 0 && length > 12) {
      header.width = get_be32(data);
      header.height = get_be32(data + 4);
      header.depth = data[8];
      header.colour = data[9];
      header.interlace = data[12];
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      idat.insert(idat.end(), data, data + length);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      break;
    }
    pos += static_cast<std::size_t>(length) + 12;
  }

  if (header.width < 1 || header.width > kPngMaxSide || header.height < 1 ||
      header.height > kPngMaxSide) {
    return fail(error, "bad PNG size");
  }
  const std::uint64_t pixel_count = std::uint64_t{header.width} * header.height;
  if (pixel_count > max_pixels) return fail(error, "PNG too large");
  if (header.interlace != 0) return fail(error, "interlaced PNG (save it without interlacing)");
  if (!supported(header.colour, header.depth)) {
    return fail(error, "unsupported PNG color type or bit depth");
  }
  if (rgba != nullptr && (header.colour != 6 || header.depth != 8)) {
    return fail(error, "overlay must be RGBA8");
  }

  // Every size in 64 bits: 16384 rows of 16384 RGBA pixels is already a gigabyte.
  const int channels = channels_of(header.colour);
  const std::uint64_t row_bytes =
      (std::uint64_t(header.depth) * header.width * std::uint64_t(channels) + 7) / 8;
  const std::uint64_t raw_size = std::uint64_t{header.height} * (row_bytes + 1);
  if (idat.empty() || raw_size / kMaxInflateRatio > idat.size() ||
      raw_size > std::numeric_limits<uLong>::max() ||
      idat.size() > std::numeric_limits<uLong>::max()) {
    return fail(error, "bad PNG data");
  }
  // Inflated a row at a time into two row buffers (this one and the one above it for the
  // filters): a large picture never needs its whole filtered stream in memory at once, and the
  // pixels are written while the row is still in cache. The pixels are collected aside and handed
  // over only once the stream has proved whole, so a damaged stream leaves *out as it was.
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return fail(error, "bad PNG data");
  struct StreamEnd {
    z_stream* stream;
    ~StreamEnd() { inflateEnd(stream); }
  } stream_end{&stream};
  stream.next_in = idat.data();
  constexpr std::size_t kMostIn = std::numeric_limits<uInt>::max();
  stream.avail_in = static_cast<uInt>(std::min(idat.size(), kMostIn));
  std::size_t input_left = idat.size() - stream.avail_in;
  bool ended = false;
  // Fills `size` bytes at `into`; false when the stream ends early or is damaged.
  auto inflate_into = [&](std::uint8_t* into, std::size_t size) {
    stream.next_out = into;
    stream.avail_out = static_cast<uInt>(size);
    while (stream.avail_out > 0) {
      if (ended) return false;
      if (stream.avail_in == 0 && input_left > 0) {
        stream.avail_in = static_cast<uInt>(std::min(input_left, kMostIn));
        input_left -= stream.avail_in;
      }
      const int result = inflate(&stream, Z_NO_FLUSH);
      if (result == Z_STREAM_END) {
        ended = true;
      } else if (result != Z_OK) {
        return false;
      }
    }
    return true;
  };

  const std::size_t width = header.width;
  const std::size_t height = header.height;
  const std::size_t stride = static_cast<std::size_t>(row_bytes) + 1;
  const std::size_t bpp = (static_cast<std::size_t>(header.depth) * channels + 7) / 8;
  const int depth = header.depth;
  const int colour = header.colour;
  const int max_sample = (1 << depth) - 1;
  const bool keyed = transparent >= 0;
  NearestColour nearest(palette);
  std::vector<std::uint8_t> rows(2 * stride);
  std::vector<std::uint8_t> indices;
  std::vector<std::uint32_t> argb;
  if (rgba != nullptr) {
    argb.reserve(width * height);
  } else {
    indices.reserve(width * height);
  }
  // A bad filter is reported only once the rest of the stream has proved whole (a damaged
  // stream is the worse fault); the rows before it are kept, the rest stay zero.
  bool bad_filter = false;
  for (std::size_t y = 0; y < height; ++y) {
    std::uint8_t* row = rows.data() + (y % 2) * stride + 1;
    const std::uint8_t* prev = y > 0 ? rows.data() + ((y + 1) % 2) * stride + 1 : nullptr;
    if (!inflate_into(row - 1, stride)) return fail(error, "bad PNG data");
    if (bad_filter) continue;
    if (!unfilter(row[-1], row, prev, stride - 1, bpp)) {
      bad_filter = true;
      continue;
    }

    if (rgba != nullptr) {
      argb.resize(argb.size() + width);
      std::uint32_t* out = argb.data() + y * width;
      for (std::size_t x = 0; x < width; ++x) {
        const std::uint8_t* p = row + 4 * x;
        out[x] =
            std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
      }
      continue;
    }

    indices.resize(indices.size() + width);
    std::uint8_t* out = indices.data() + y * width;
    for (std::size_t x = 0; x < width; ++x) {
      int sample;
      if (depth == 8) {
        sample = row[x * channels];
      } else {  // packed most significant bits first
        const std::size_t bit = x * depth;
        sample = (row[bit / 8] >> (8 - depth - bit % 8)) & max_sample;
      }
      switch (colour) {
        case 3:
          out[x] = static_cast<std::uint8_t>(sample);
          break;
        case 0: {
          const int grey = sample * 255 / max_sample;
          out[x] = nearest(grey, grey, grey);
          break;
        }
        case 4:
          if (keyed && row[x * 2 + 1] < 128) {
            out[x] = static_cast<std::uint8_t>(transparent);
          } else {
            out[x] = nearest(sample, sample, sample);
          }
          break;
        default: {  // 2 and 6
          const std::uint8_t* p = row + x * channels;
          if (colour == 6 && keyed && p[3] < 128) {
            out[x] = static_cast<std::uint8_t>(transparent);
          } else {
            out[x] = nearest(p[0], p[1], p[2]);
          }
          break;
        }
      }
    }
  }
  // The stream must end exactly where the rows do: one more byte asked for must find its end.
  if (!ended) {
    std::uint8_t extra = 0;
    if (inflate_into(&extra, 1) || !ended) return fail(error, "bad PNG data");
  }

  if (rgba != nullptr) {
    argb.resize(width * height, 0);
    rgba->width = static_cast<std::int32_t>(width);
    rgba->height = static_cast<std::int32_t>(height);
    rgba->pixels = std::move(argb);
  } else {
    indices.resize(width * height, 0);
    indexed->width = static_cast<std::int32_t>(width);
    indexed->height = static_cast<std::int32_t>(height);
    indexed->pixels = std::move(indices);
  }
  if (bad_filter) return fail(error, "bad PNG filter");
  return true;
}

}  // namespace

namespace {

// Filter-"none" rows of `bytes_per_row` bytes each, packed into IHDR (depth 8, the colour type,
// deflate, no filter set, progressive), the optional PLTE, one IDAT and IEND.
std::vector<std::uint8_t> finish_png(std::size_t width, std::size_t height, std::uint8_t colour,
                                     const std::vector<std::uint8_t>& raw,
                                     const std::vector<std::uint8_t>& plte, int level) {
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), level) !=
      Z_OK) {
    return {};
  }
  std::vector<std::uint8_t> png(kSignature, kSignature + 8);
  std::vector<std::uint8_t> ihdr;
  put_be32(ihdr, static_cast<std::uint32_t>(width));
  put_be32(ihdr, static_cast<std::uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, colour, 0, 0, 0});
  put_chunk(png, "IHDR", ihdr.data(), ihdr.size());
  if (!plte.empty()) put_chunk(png, "PLTE", plte.data(), plte.size());
  put_chunk(png, "IDAT", packed.data(), packed_size);
  put_chunk(png, "IEND", nullptr, 0);
  return png;
}

bool sides_fit(std::int32_t width, std::int32_t height, std::size_t pixels) {
  return width >= 1 && width <= kPngMaxSide && height >= 1 && height <= kPngMaxSide &&
         pixels == std::size_t(width) * std::size_t(height);
}

}  // namespace

std::vector<std::uint8_t> encode_indexed_png(const IndexedImage& image,
                                             const std::vector<std::uint32_t>& palette) {
  if (!sides_fit(image.width, image.height, image.pixels.size())) return {};
  const std::size_t width = static_cast<std::size_t>(image.width);
  const std::size_t height = static_cast<std::size_t>(image.height);

  std::vector<std::uint8_t> raw(height * (width + 1));
  for (std::size_t y = 0; y < height; ++y) {
    raw[y * (width + 1)] = 0;  // filter "none"
    std::memcpy(&raw[y * (width + 1) + 1], &image.pixels[y * width], width);
  }
  std::vector<std::uint8_t> plte;
  const std::size_t entries = palette.empty() ? 1 : std::min<std::size_t>(palette.size(), 256);
  for (std::size_t i = 0; i < entries; ++i) {
    const std::uint32_t rgb = i < palette.size() ? palette[i] : 0;
    plte.push_back(static_cast<std::uint8_t>(rgb >> 16));
    plte.push_back(static_cast<std::uint8_t>(rgb >> 8));
    plte.push_back(static_cast<std::uint8_t>(rgb));
  }
  return finish_png(width, height, 3, raw, plte, 9);
}

std::vector<std::uint8_t> encode_rgb_png(const RgbaImage& image) {
  if (!sides_fit(image.width, image.height, image.pixels.size())) return {};
  const std::size_t width = static_cast<std::size_t>(image.width);
  const std::size_t height = static_cast<std::size_t>(image.height);
  const std::size_t stride = width * 3 + 1;
  std::vector<std::uint8_t> raw(height * stride);
  for (std::size_t y = 0; y < height; ++y) {
    std::uint8_t* out = &raw[y * stride];
    *out++ = 0;  // filter "none"
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint32_t rgb = image.pixels[y * width + x];
      *out++ = static_cast<std::uint8_t>(rgb >> 16);
      *out++ = static_cast<std::uint8_t>(rgb >> 8);
      *out++ = static_cast<std::uint8_t>(rgb);
    }
  }
  // Screenshots are large and written often: zlib's default level, not its slowest.
  return finish_png(width, height, 2, raw, {}, Z_DEFAULT_COMPRESSION);
}

bool decode_indexed_png(std::span<const std::uint8_t> bytes,
                        const std::vector<std::uint32_t>& palette, IndexedImage* out,
                        std::uint64_t max_pixels, std::string* error, int transparent) {
  return read_png(bytes, palette, out, nullptr, error, transparent, max_pixels);
}

bool decode_rgba_png(std::span<const std::uint8_t> bytes, RgbaImage* out, std::uint64_t max_pixels,
                     std::string* error) {
  static const std::vector<std::uint32_t> kNoPalette;
  return read_png(bytes, kNoPalette, nullptr, out, error, -1, max_pixels);
}

}  // namespace tamrok
