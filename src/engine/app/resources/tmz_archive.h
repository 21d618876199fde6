#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tamrok {

// The resource archives ("wsc.tmz", "gb.tmz"): zip files whose first member "tmz.json" is a stamp
// naming what the archive was built from, with a sidecar (the archive's path + ".verified") that
// remembers that the archive with a given SHA-1 already passed the full integrity check, so a
// start costs one SHA-1 over the file instead of inflating every member. The container knows
// nothing of what its members mean.

// What an archive was built from. Equal only when all three fields are byte for byte equal.
struct TmzStamp {
  std::string kind;      // "wsc" or "gb"
  std::string build;     // the extraction's identity (64 hex digits for "wsc", 40 for "gb")
  std::string rom_sha1;  // the cartridge's digest, 40 lower-case hex digits
  bool operator==(const TmzStamp&) const = default;
};

// An archive's payload: member name (forward slashes, "tables/items.csv") to bytes, in ascending
// byte order of the names.
using TmzContent = std::map<std::string, std::vector<std::uint8_t>>;

// The stamp member's name.
inline constexpr const char* kTmzStampMember = "tmz.json";

// Files larger than this are not read as archives (a resource archive is a few MiB).
inline constexpr std::uint64_t kTmzFileLimit = 0x10000000;

// {"kind": "K", "build": "B", "rom_sha1": "R"} and a line feed. The values go in unescaped.
std::string tmz_stamp_json(const TmzStamp& stamp);

// The stamp in a text of that shape (blanks, tabs and line breaks after a colon are allowed, a
// value may be a bare run of digits and minus signs). Nothing unless kind and build are not
// empty and rom_sha1 is 40 characters long.
std::optional<TmzStamp> parse_tmz_stamp(const std::string& text);

// Writes the archive atomically: "tmz.json" with the stamp first, then every entry of `content`
// in order (an entry named "tmz.json" gives way to the stamp), deflated at level 1; then the
// sidecar. False with *error when the archive was not written (a previous one then stays); the
// sidecar's fate does not change the result.
bool write_tmz(const std::string& path, const TmzStamp& stamp, const TmzContent& content,
               std::string* error);

// Every file member, "tmz.json" included. Nothing, with *error, when the file is not a readable
// zip or a member cannot be unpacked (no partial content). The stamp is not checked here: see
// read_archive (app/resources/archive_currency.h) for reading an archive's content for use.
std::optional<TmzContent> read_tmz(const std::string& path, std::string* error);

// The stamp of an intact archive: from the sidecar when it names the SHA-1 of the file's current
// bytes, else from "tmz.json" after the full integrity check (every member's headers, sizes and
// CRC-32), which then rewrites the sidecar. Nothing for a missing, damaged or unstamped archive.
std::optional<TmzStamp> read_tmz_stamp(const std::string& path);

}  // namespace tamrok
