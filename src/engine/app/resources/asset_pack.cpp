#include "app/resources/asset_pack.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/read_file.h"

namespace tamrok {
namespace {

constexpr std::string_view kMagic = "TMRKPAK1";
constexpr std::size_t kHeaderSize = 36;
constexpr std::size_t kMinEntrySize = 10;  // u16 name length, u32 offset, u32 data length

// A pack only replaces bytes of an image of at most 64 MiB; four times that leaves room for
// overlapping entries and still refuses a device or an endless file given as a pack.
constexpr std::uint64_t kMaxPackBytes = 4 * kReadFileLimit;

std::uint16_t u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void set_error(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::optional<AssetArchive> AssetArchive::load(const std::string& path, std::string* error) {
  std::string why;
  auto file =
      std::make_shared<std::vector<std::uint8_t>>(tamrok::read_file(path, kMaxPackBytes, &why));
  const std::vector<std::uint8_t>& bytes = *file;
  // The reader's own reason (missing, a folder, too large) says more than the magic's absence.
  if (!why.empty()) {
    set_error(error, why);
    return std::nullopt;
  }
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) {
    set_error(error, path + ": not a Tamrok asset archive");
    return std::nullopt;
  }
  AssetArchive pack;
  std::memcpy(pack.rom_sha1.data(), bytes.data() + 8, pack.rom_sha1.size());
  pack.reserved = u32(bytes.data() + 28);
  const std::uint32_t count = u32(bytes.data() + 32);
  // Each entry takes at least its name length, offset and data length: a count the file is too
  // short for is refused before the list is made.
  if (count > (bytes.size() - kHeaderSize) / kMinEntrySize) {
    set_error(error, path + ": truncated archive");
    return std::nullopt;
  }
  pack.entries.reserve(count);

  // Every bound is checked against what remains, so no sum can overflow.
  std::size_t at = kHeaderSize;
  while (pack.entries.size() < count) {
    std::size_t left = bytes.size() - at;
    if (left < 2) break;
    const std::size_t name_length = u16(bytes.data() + at);
    at += 2;
    left -= 2;
    if (left < name_length + 8) break;
    Entry entry;
    entry.name = std::string_view(reinterpret_cast<const char*>(bytes.data() + at), name_length);
    at += name_length;
    entry.offset = u32(bytes.data() + at);
    const std::uint32_t length = u32(bytes.data() + at + 4);
    at += 8;
    left -= name_length + 8;
    if (left < length) break;
    entry.data = std::span<const std::uint8_t>(bytes.data() + at, length);
    at += length;
    pack.entries.push_back(entry);
  }
  if (pack.entries.size() != count) {
    set_error(error, path + ": truncated archive");
    return std::nullopt;
  }
  pack.bytes = std::move(file);
  return pack;
}

const AssetArchive::Entry* AssetArchive::find(const std::string& name) const {
  for (const Entry& entry : entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

bool apply_archive(const AssetArchive& pack, std::vector<std::uint8_t>& image,
                   const Sha1Digest& image_sha1, std::string* error) {
  if (pack.rom_sha1 != image_sha1) {
    set_error(error, "archive is for ROM " + to_hex(pack.rom_sha1) + ", this ROM is " +
                         to_hex(image_sha1));
    return false;
  }
  // Every entry is checked before any is written, so a refused pack leaves the image as it was.
  const std::uint64_t size = image.size();
  for (const AssetArchive::Entry& entry : pack.entries) {
    if (static_cast<std::uint64_t>(entry.offset) + entry.data.size() > size) {
      set_error(error, "asset " + std::string(entry.name) + " doesn't fit the ROM");
      return false;
    }
  }
  for (const AssetArchive::Entry& entry : pack.entries) {
    std::copy(entry.data.begin(), entry.data.end(),
              image.begin() + static_cast<std::ptrdiff_t>(entry.offset));
  }
  return true;
}

}  // namespace tamrok
