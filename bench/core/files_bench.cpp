// Speed of the file services on their typical loads: hashing a ROM-sized buffer, decoding a
// 256x256 picture of indexed art.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/png.h"
#include "core/sha1.h"

namespace {

void BM_Sha1FourMebibytes(benchmark::State& state) {
  std::vector<std::uint8_t> bytes(4 << 20);
  // The buffer is filled before the timed loop, so only hashing is measured. The cast keeps the
  // low byte: i = 8 gives 255, i = 9 gives 286, stored as 30.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
  for (auto _ : state) benchmark::DoNotOptimize(tamrok::sha1(bytes));
  // Bytes over all iterations, from which the library derives a throughput.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_Sha1FourMebibytes)->Unit(benchmark::kMillisecond);

// Tile-like art: 8x8 blocks of a few colours, as the extracted sprites and maps are.
tamrok::IndexedImage art_picture() {
  tamrok::IndexedImage image;
  image.width = 256;
  image.height = 256;
  image.pixels.resize(256 * 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const int tile = (x / 8) * 7 + (y / 8) * 13;
      // The mask keeps each index within the 16-entry palettes used below. At x = 10, y = 17, tile
      // is 7 + 26 = 33 and (10 ^ 17) % 4 is 3, so 36 & 15 stores 4.
      image.pixels[y * 256 + x] = static_cast<std::uint8_t>((tile + (x ^ y) % 4) & 15);
    }
  }
  return image;
}

void BM_PngDecodeIndexed256(benchmark::State& state) {
  std::vector<std::uint32_t> palette;
  // Sixteen distinct greys, 0x000000 to 0xF0F0F0, one for each index the picture can hold.
  for (std::uint32_t i = 0; i < 16; ++i) palette.push_back(i * 0x101010);
  // Encoded once outside the loop, so the timing covers decoding alone.
  const std::vector<std::uint8_t> png = tamrok::encode_indexed_png(art_picture(), palette);
  tamrok::IndexedImage out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tamrok::decode_indexed_png(png, palette, &out, 256 * 256));
  }
  state.counters["png_bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_PngDecodeIndexed256)->Unit(benchmark::kMicrosecond);

void BM_PngEncodeIndexed256(benchmark::State& state) {
  const tamrok::IndexedImage image = art_picture();
  // All entries are the same grey; the indices still vary.
  const std::vector<std::uint32_t> palette(16, 0x808080);
  for (auto _ : state) benchmark::DoNotOptimize(tamrok::encode_indexed_png(image, palette));
}
BENCHMARK(BM_PngEncodeIndexed256)->Unit(benchmark::kMicrosecond);

}  // namespace
