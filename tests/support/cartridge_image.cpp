#include "support/cartridge_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

namespace tamrok::test {

namespace {

// Images below this size cost little to make afresh and would take a slot.
constexpr std::size_t kKeptImageSize = 0x400000;
// Enough for the images alive at once in a comparison (the case's, a machine's for each side,
// a world's cartridge) to come back and go out again.
constexpr std::size_t kMostKeptImages = 8;

std::mutex kept_images_lock;
// Never destroyed: an image held by a static object may come back after the program's end.
std::vector<std::vector<std::uint8_t>>& kept_images() {
  static auto* images = new std::vector<std::vector<std::uint8_t>>;
  return *images;
}

}  // namespace

std::vector<std::uint8_t> take_image_memory(std::size_t size) {
  if (size < kKeptImageSize) return {};
  const std::lock_guard lock(kept_images_lock);
  auto& images = kept_images();
  if (images.empty()) return {};
  std::vector<std::uint8_t> memory = std::move(images.back());
  images.pop_back();
  return memory;
}

void keep_image_memory(std::vector<std::uint8_t>&& image) {
  if (image.capacity() < kKeptImageSize) return;
  const std::lock_guard lock(kept_images_lock);
  auto& images = kept_images();
  if (images.size() < kMostKeptImages) images.push_back(std::move(image));
}

std::vector<std::uint8_t> image_copy(std::span<const std::uint8_t> image) {
  std::vector<std::uint8_t> copy = take_image_memory(image.size());
  // Kept memory already holds an image's bytes: resizing it to another of one size writes none.
  copy.resize(image.size());
  if (!image.empty()) std::memcpy(copy.data(), image.data(), image.size());
  return copy;
}

CartridgeImage::CartridgeImage(std::size_t size) : bytes_(take_image_memory(size)) {
  bytes_.assign(size, 0xFF);
  if (size < 0x10000 || (size & (size - 1)) != 0) {
    ADD_FAILURE() << "cartridge size " << size << " is not a power of two of at least 64 KiB";
    bytes_.assign(0x10000, 0xFF);
  }
  footer(0xF000, 0x0000);
}

CartridgeImage& CartridgeImage::put(std::size_t offset, std::span<const std::uint8_t> data) {
  if (offset > bytes_.size() || data.size() > bytes_.size() - offset) {
    ADD_FAILURE() << "put of " << data.size() << " bytes at ROM offset 0x" << std::hex << offset
                  << " overruns the image";
    return *this;
  }
  std::memcpy(bytes_.data() + offset, data.data(), data.size());
  return *this;
}

CartridgeImage& CartridgeImage::put(std::size_t offset, std::initializer_list<std::uint8_t> data) {
  return put(offset, std::span<const std::uint8_t>(data.begin(), data.size()));
}

CartridgeImage& CartridgeImage::put16(std::size_t offset, std::uint16_t value) {
  return put(offset, {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)});
}

CartridgeImage& CartridgeImage::footer(std::uint16_t entry_segment, std::uint16_t entry_offset,
                                       std::uint8_t save_type, bool colour,
                                       std::uint8_t publisher, std::uint8_t game) {
  const std::size_t f = bytes_.size() - 16;
  const std::uint8_t footer_bytes[16] = {
      0xEA,
      static_cast<std::uint8_t>(entry_offset),
      static_cast<std::uint8_t>(entry_offset >> 8),
      static_cast<std::uint8_t>(entry_segment),
      static_cast<std::uint8_t>(entry_segment >> 8),
      0x00,
      publisher,
      static_cast<std::uint8_t>(colour ? 1 : 0),
      game,
      0x00,
      0x00,
      save_type,
      0x04,
      0x00,
      0x00,
      0x00};
  std::memcpy(bytes_.data() + f, footer_bytes, sizeof footer_bytes);
  return *this;
}

std::string cartridge_path(const std::string& name) {
  return std::string(TAMROK_CARTRIDGE_DIR) + "/" + name + ".wsc";
}

std::vector<std::uint8_t> load_cartridge(const std::string& name) {
  std::ifstream in(cartridge_path(name), std::ios::binary | std::ios::ate);
  if (!in) {
    ADD_FAILURE() << "cartridge " << cartridge_path(name) << " was not assembled";
    return {};
  }
  // One read into a vector of the file's size: byte by byte through a stream iterator, a 4 MiB
  // image took milliseconds under the sanitizers, and tests load images often.
  const std::streamoff size = in.tellg();
  std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    ADD_FAILURE() << "cartridge " << cartridge_path(name) << " could not be read";
    return {};
  }
  return bytes;
}

}  // namespace tamrok::test
