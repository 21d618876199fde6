#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tamrok::test {

// Memory for cartridge images of 4 MiB and more, handed from an image done with to the next one
// made. The game-routine tests make thousands of such images (a world's cartridge, a case's, a
// copy for each machine); under the sanitizers every fresh one was mapped, faulted in page by
// page and filled, which took more of those programs' time than the routines they compare.
// The memory comes with whatever its last image held: the taker writes every byte it keeps.
std::vector<std::uint8_t> take_image_memory(std::size_t size);
// Keeps an image's memory for the next image (a few are kept; smaller images are dropped).
void keep_image_memory(std::vector<std::uint8_t>&& image);
// A copy of `image` in kept memory, copied with memcpy (the sanitizers' element-wise copy of a
// vector is several times slower).
std::vector<std::uint8_t> image_copy(std::span<const std::uint8_t> image);

// A cartridge image built in memory, for tests that only need bytes at known ROM offsets.
// The image is filled with 0xFF like erased flash and ends with the handheld's 16-byte footer.
// Its memory is kept for the next image when it is destroyed (see `keep_image_memory`).
class CartridgeImage {
 public:
  // `size` must be a power of two of at least 64 KiB.
  explicit CartridgeImage(std::size_t size = 0x10000);
  ~CartridgeImage() { keep_image_memory(std::move(bytes_)); }
  CartridgeImage(const CartridgeImage& other) : bytes_(image_copy(other.bytes_)) {}
  CartridgeImage& operator=(const CartridgeImage& other) {
    if (this != &other) {
      keep_image_memory(std::move(bytes_));
      bytes_ = image_copy(other.bytes_);
    }
    return *this;
  }
  CartridgeImage(CartridgeImage&&) noexcept = default;
  CartridgeImage& operator=(CartridgeImage&& other) noexcept {
    if (this != &other) {
      keep_image_memory(std::move(bytes_));
      bytes_ = std::move(other.bytes_);
    }
    return *this;
  }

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
