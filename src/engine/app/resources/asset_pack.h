#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/sha1.h"

namespace tamrok {

// An asset patch pack ("TMRKPAK1", extension ".tmr"): byte ranges that replace parts of one
// particular cartridge image, named by that image's SHA-1. Little-endian layout:
//   0  magic "TMRKPAK1"       8  SHA-1 of the image before any pack (20 raw bytes)
//   28 a 32-bit value kept but not interpreted     32 entry count C
//   36 C entries: u16 name length N, N name bytes, u32 ROM offset, u32 data length L, L bytes
// Bytes after the last entry are ignored; later entries overwrite earlier ones.
struct AssetArchive {
  // Views into `bytes`, so that an entry costs 40 bytes whatever it holds: a pack of millions
  // of tiny entries stays within a small multiple of its file size.
  struct Entry {
    std::string_view name;  // as stored: no terminator, no encoding check
    std::uint32_t offset = 0;
    std::span<const std::uint8_t> data;
  };

  Sha1Digest rom_sha1{};
  std::uint32_t reserved = 0;
  std::vector<Entry> entries;                              // file order
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // the pack file the views lie in

  // The whole pack, or nothing with *error = path + ": not a Tamrok asset archive" (missing,
  // unreadable, too short, wrong magic) or path + ": truncated archive" (fewer complete entries
  // than the count says; a count the file cannot hold is refused before anything is made).
  static std::optional<AssetArchive> load(const std::string& path, std::string* error);

  // The first entry named exactly `name`, or null.
  const Entry* find(const std::string& name) const;
};

// Writes every entry of `pack` into `image`, all or nothing: false leaves the image untouched,
// with *error = "archive is for ROM <pack sha1>, this ROM is <image sha1>" or
// "asset <name> doesn't fit the ROM". `image_sha1` is the digest of the image as read, before
// any pack was applied. The image never grows.
bool apply_archive(const AssetArchive& pack, std::vector<std::uint8_t>& image,
                   const Sha1Digest& image_sha1, std::string* error);

}  // namespace tamrok
