#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamrok {

// A cache file for data derived at start that is costly to rebuild (maps repacked into their
// banks, the Game Boy edition's converted field maps), kept in the data directory. The caller's
// key is a text naming everything the result depends on; only its digest is stored, so a
// different key makes the old file worthless. File layout:
//   "tamrok-derived-v1\n", sha1(key) in hex + "\n", sha1(payload) in hex + "\n", payload.
inline constexpr std::uint64_t kDerivedCacheMaxFile = 64ull << 20;  // header included

// The payload when path holds a sound file made for key; nothing otherwise (missing, another
// key, damaged, truncated, larger than kDerivedCacheMaxFile). An empty payload is present.
std::optional<std::vector<std::uint8_t>> read_derived_cache(const std::string& path,
                                                            const std::string& key);

// Writes atomically; failures are ignored (the next start rebuilds and tries again). An empty
// path writes nothing.
void write_derived_cache(const std::string& path, const std::string& key,
                         const std::vector<std::uint8_t>& payload);

}  // namespace tamrok
