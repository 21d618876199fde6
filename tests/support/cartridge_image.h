#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace tamrok::test {

// A cartridge image built in memory, for tests that only need bytes at known ROM offsets.
// The image is filled with 0xFF like erased flash and ends with the handheld's 16-byte footer.
class CartridgeImage {
 public:
  // `size` must be a power of two of at least 64 KiB.
  explicit CartridgeImage(std::size_t size = 0x10000);

  std::size_t size() const { return bytes_.size(); }
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  // Copies `data` to ROM offset `offset` (checked against the image size).
  CartridgeImage& put(std::size_t offset, std::span<const std::uint8_t> data);
  CartridgeImage& put(std::size_t offset, std::initializer_list<std::uint8_t> data);
  CartridgeImage& put16(std::size_t offset, std::uint16_t value);  // little-endian

  // Rewrites the footer: the far jump target, the save-type byte and the colour flag.
  CartridgeImage& footer(std::uint16_t entry_segment, std::uint16_t entry_offset,
                         std::uint8_t save_type = 0, bool colour = true,
                         std::uint8_t publisher = 0x42, std::uint8_t game = 0x01);

  // Byte of the footer's save type (5 bytes before the end).
  std::uint8_t save_type() const { return bytes_[bytes_.size() - 5]; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Path of a cartridge assembled from tests/cartridges/<name>.asm (or routines/<part>/<name>.asm)
// by the build.
std::string cartridge_path(const std::string& name);

// The bytes of an assembled cartridge; fails the calling test (and returns empty) when missing.
std::vector<std::uint8_t> load_cartridge(const std::string& name);

}  // namespace tamrok::test
