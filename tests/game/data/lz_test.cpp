#include "game/data/lz.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tamrok::game {
namespace {

using Bytes = std::vector<std::uint8_t>;

LzResult unpack(const Bytes& packed, const Bytes& window = {}) {
  return lz_unpack(packed.data(), packed.size(), window);
}

TEST(LzPack, KnownStreams) {
  struct Case {
    const char* what;
    Bytes input;
    Bytes packed;
  };
  const Case cases[] = {
      {"nothing: the end mark and padding", {}, {0x00, 0x00}},
      {"one literal", {0x41}, {0xA0, 0x80, 0x00}},
      {"a literal, then a copy of 2 from position 1",
       {0x41, 0x41, 0x41},
       {0xA0, 0x80, 0x04, 0x00, 0x00}},
      // "AB" at positions 1 and 4 both match the third "AB" by two bytes: the later one on the
      // search path (4) is coded. Literals A B C, copy (1, 2), D, copy (4, 2), E.
      {"the later of two equal matches",
       {'A', 'B', 'C', 'A', 'B', 'D', 'A', 'B', 'E'},
       {0xA0, 0xD0, 0xA8, 0x60, 0x01, 0x0A, 0x20, 0x01, 0x02, 0x8A, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lz_pack(c.input), c.packed) << c.what;
  }
  const LzResult empty = unpack({0x00, 0x00});
  EXPECT_TRUE(empty.bytes.empty());
  EXPECT_EQ(empty.consumed, 2u);
  EXPECT_FALSE(empty.used_window);
}

// Every input class the map packer meets: noise, long runs (copies that overlap what they write),
// a grid that repeats row by row, and lengths that cross the ring's size so copies wrap through
// position 0 and the write position passes 0 (where only literals may be coded).
TEST(LzPack, UnpackGivesTheInputBack) {
  std::mt19937 random(35);
  std::vector<std::pair<std::string, Bytes>> inputs;
  for (const std::size_t size : {1u, 2u, 17u, 18u, 4095u, 4096u, 4097u, 6400u, 20000u}) {
    Bytes noise(size), runs(size), grid(size), few(size);
    for (std::size_t i = 0; i < size; ++i) {
      noise[i] = static_cast<std::uint8_t>(random());
      few[i] = static_cast<std::uint8_t>(random() % 3);
      grid[i] = static_cast<std::uint8_t>((i % 80) / 4 + (i / 800));
    }
    std::size_t at = 0;
    while (at < size) {
      const std::size_t run = 1 + random() % 60;
      const auto value = static_cast<std::uint8_t>(random() % 4 == 0 ? 0 : random());
      for (std::size_t k = 0; k < run && at < size; ++k) runs[at++] = value;
    }
    inputs.push_back({"noise of " + std::to_string(size), noise});
    inputs.push_back({"runs of " + std::to_string(size), runs});
    inputs.push_back({"grid of " + std::to_string(size), grid});
    inputs.push_back({"three values of " + std::to_string(size), few});
    inputs.push_back({"zeros of " + std::to_string(size), Bytes(size, 0)});
  }
  for (const auto& [what, input] : inputs) {
    const Bytes packed = lz_pack(input);
    const LzResult back = unpack(packed);
    EXPECT_EQ(back.bytes, input) << what;
    EXPECT_EQ(back.consumed, packed.size()) << what;
    EXPECT_FALSE(back.used_window) << what;
    // The first token of a non-empty stream is a literal (flag bit 1).
    EXPECT_EQ(packed[0] & 0x80, 0x80) << what;
  }
  // A run compresses: 6,400 equal cells are a few hundred copies of 17.
  EXPECT_LT(lz_pack(Bytes(6400, 7)).size(), 1000u);
}

// The game's decoder starts writing at window position 1, and position 0 is the end mark's: the
// packer never codes a copy while the write position is 0, however long the input runs.
TEST(LzPack, WritePositionZeroIsAlwaysALiteral) {
  // 4,095 bytes in which no two-byte sequence repeats are all literals and bring the write
  // position round to 0; the bytes that follow repeat earlier ones still in the window, so
  // only the rule for position 0 keeps the next token a literal. A run's copies pass position 0.
  Bytes crafted;
  for (std::uint32_t k = 0; k < 16; ++k) {
    for (std::uint32_t j = 0; j < 256; ++j)
      crafted.push_back(static_cast<std::uint8_t>(j * (2 * k + 1)));
  }
  crafted.resize(4095);
  crafted.insert(crafted.end(), crafted.begin() + 100, crafted.begin() + 130);
  ASSERT_EQ(lz_unpack(lz_pack(crafted).data(), lz_pack(crafted).size()).bytes, crafted);
  int literals_at_zero = 0;
  for (const Bytes& input : {crafted, Bytes(9000, 0x41)}) {
    const Bytes packed = lz_pack(input);
    std::size_t bit = 0;
    const auto read = [&](int count) {
      std::uint32_t value = 0;
      for (int i = 0; i < count; ++i, ++bit) {
        value = value << 1 | ((packed.at(bit / 8) >> (7 - bit % 8)) & 1u);
      }
      return value;
    };
    std::uint32_t write = 1;
    for (;;) {
      const bool literal = read(1) != 0;
      if (write == 0) {
        ASSERT_TRUE(literal) << "a copy coded at write position 0";
        ++literals_at_zero;
      }
      if (literal) {
        read(8);
        write = (write + 1) % 4096;
        continue;
      }
      if (read(12) == 0) break;
      write = (write + read(4) + 2) % 4096;
    }
  }
  EXPECT_GT(literals_at_zero, 0) << "no token started at write position 0: the test shows nothing";
}

TEST(LzUnpack, StreamWithoutEndMarkStopsAtTheEndOfTheData) {
  // Two literals 'A' 'B' and nothing more: the missing bits read as the end mark.
  const Bytes packed = {0xA0, 0xD0, 0x80};
  const LzResult result = unpack(packed);
  EXPECT_EQ(result.bytes, (Bytes{0x41, 0x42}));
  EXPECT_EQ(result.consumed, 3u);
  // The decoder reads no further than it was told, even when more bytes follow.
  const Bytes longer = {0xA0, 0xD0, 0x80, 0xFF, 0xFF};
  EXPECT_EQ(lz_unpack(longer.data(), 3).bytes, (Bytes{0x41, 0x42}));
  EXPECT_TRUE(lz_unpack(nullptr, 0).bytes.empty());
}

TEST(LzUnpack, InitialWindow) {
  // A copy of 2 from position 5 before anything was written there: 0, 000000000101, 0000.
  const Bytes packed = {0x00, 0x28, 0x00, 0x00};
  Bytes window(4096, 0);
  window[5] = 0x11;
  window[6] = 0x22;
  const LzResult result = unpack(packed, window);
  EXPECT_EQ(result.bytes, (Bytes{0x11, 0x22}));
  EXPECT_TRUE(result.used_window);
  EXPECT_EQ(result.consumed, 4u);

  // Past 4096 bytes the window is ignored; a short one is padded with zeros.
  Bytes longer = window;
  longer.resize(5000, 0x99);
  EXPECT_EQ(unpack(packed, longer).bytes, (Bytes{0x11, 0x22}));
  EXPECT_EQ(unpack(packed, Bytes{0, 0, 0, 0, 0, 0x33}).bytes, (Bytes{0x33, 0x00}));
  EXPECT_EQ(unpack(packed).bytes, (Bytes{0x00, 0x00}));
}

}  // namespace
}  // namespace tamrok::game
