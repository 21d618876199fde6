#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tamrok {

// The program's one digest (FIPS 180-4 SHA-1). It identifies the cartridge, stamps the
// resource archives and keys the derived-data caches; digests are stored and compared in the
// 40-digit lower-case form of to_hex. Keeps no state, so any thread may call it.
using Sha1Digest = std::array<std::uint8_t, 20>;

// A null pointer with length 0 is the empty message.
Sha1Digest sha1(const std::uint8_t* data, std::uint64_t length);
inline Sha1Digest sha1(std::span<const std::uint8_t> bytes) {
  return sha1(bytes.data(), bytes.size());
}
inline Sha1Digest sha1(std::string_view text) {
  return sha1(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Each byte as two lower-case hexadecimal digits, most significant nibble first.
std::string to_hex(const Sha1Digest& digest);

}  // namespace tamrok
