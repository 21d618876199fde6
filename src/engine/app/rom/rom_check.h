#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/rom/rom_archive.h"

namespace tamrok {

// What a file or a block of bytes holds, as far as the ROM intake is concerned.
enum class RomKind : std::int32_t {
  supported = 0,          // the supported cartridge (its digest is supported_rom_sha1())
  game_boy = 1,           // the game's earlier Game Boy edition
  other_dump = 2,         // this game on the handheld, another revision or a modified dump
  invalid = 3,            // looked at, and nothing this program can use
  no_rom_in_archive = 4,  // an archive without a member worth looking at
  unreadable = 5,         // the bytes cannot be had (empty, unopenable, too large, damaged)
  too_large = 6,          // an archive that unpacks to more than the budget before its ROM, or
                          // whose image is larger than any cartridge
};

struct RomCheck {
  RomKind kind = RomKind::unreadable;
  std::vector<std::uint8_t> rom;  // the cartridge image, only when kind is supported
  std::string name;               // the file (or archive member) name the verdict is about
  std::string sha1;               // digest of the judged bytes; empty when none were judged
};

// Smallest image that can be a handheld cartridge, and the largest file or archive member taken.
inline constexpr std::uint64_t kMinCartridgeBytes = 0x10000;
inline constexpr std::uint64_t kMaxRomBytes = 0x4000000;
// Archive members smaller than this are not looked at (read-me files, save files).
inline constexpr std::uint64_t kMinArchiveMemberBytes = 0x8000;

// Judges a raw image: supported by digest, game_boy by the Game Boy header's logo and the
// title "VELK", other_dump by the handheld footer of this game, else invalid. *sha1 (when not
// null) always receives the digest.
RomKind classify_rom(const std::vector<std::uint8_t>& bytes, std::string* sha1);

// Judges bytes that are a raw image or a zip or 7z holding one. `name` (a path or file name)
// only names the verdict and is never opened. An archive is too_large when reaching the members
// worth looking at would unpack more than its budget (ArchiveLimits::total).
RomCheck check_rom_bytes(const std::string& name, const std::vector<std::uint8_t>& bytes);

// Judges a file's content; files that are not regular or larger than kMaxRomBytes are
// unreadable.
RomCheck check_rom_file(const std::string& path);

// The check with what the ROM loader needs besides the verdict.
struct RomScan {
  RomCheck check;
  // With keep_best: the bytes of the archive member the verdict names when it is game_boy,
  // other_dump or invalid (a foreign ROM run with "--any-rom"). Empty for a raw image, whose
  // bytes the caller holds.
  std::vector<std::uint8_t> best;
  std::string problem;  // why an unreadable verdict could not read the bytes, when known
  // The archive members with an image's name (.wsc, .ws, .bin) that were judged, in the order
  // judged; two or more mean a choice was made, which the loader names.
  std::vector<std::string> images;
};
RomScan scan_rom(const std::string& name, const std::vector<std::uint8_t>& bytes, bool keep_best,
                 const ArchiveLimits& limits = {});

}  // namespace tamrok
