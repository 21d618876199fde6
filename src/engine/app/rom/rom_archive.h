#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct archive;  // libarchive's reader

namespace tamrok {

// Packed ROMs: zip and 7z archives read from memory through libarchive. An archive handed in by
// the user is outside input, so it is listed first (names and sizes only) and its members are
// unpacked one at a time on demand, under a cap per member and a budget for the whole archive:
// a zip bomb or a 7z of gigabytes is refused instead of filling memory or time.

enum class Container { none, zip, seven_zip };

// What the first bytes say: "PK" 03 04 (a zip's first local header) or "PK" 05 06 (the end
// record of an empty zip), at least 4 bytes; 37 7A BC AF 27 1C (7z), at least 6 bytes.
Container container_of(std::span<const std::uint8_t> bytes);

// libarchive's reason for its last failure (`text`, may be null or empty: then `fallback`), with
// the line end some of its messages carry taken off: it is one clause of the caller's line.
std::string archive_reason(const char* text, const char* fallback);

struct ArchiveLimits {
  // The largest member taken (64 MiB, the largest image the program reads); larger ones are
  // passed over without unpacking.
  std::uint64_t member = 0x4000000;
  // What the decoder may produce over all extractions from one archive (512 MiB). A member of a
  // solid 7z folder costs everything before it in that folder, and the folders are not visible
  // through libarchive, so reaching a 7z member is charged every member it lies behind since the
  // reader last started over.
  std::uint64_t total = 0x20000000;
};

struct ArchiveMember {
  std::string name;        // UTF-8 path inside the archive as stored, forward slashes
  std::uint64_t size = 0;  // uncompressed size from the archive's directory; UINT64_MAX if unknown
  std::size_t header = 0;  // position among all the archive's headers, folders included
};

// A zip or 7z in memory; the bytes must outlive the object.
class PackedArchive {
 public:
  // Lists the regular-file members in archive order without unpacking anything. Null with
  // *error when the bytes are not a readable archive of their kind (a zip must have its
  // central directory: without one every member would have to be inflated just to be listed).
  static std::unique_ptr<PackedArchive> open(std::span<const std::uint8_t> bytes,
                                             const ArchiveLimits& limits, std::string* error);
  ~PackedArchive();
  PackedArchive(const PackedArchive&) = delete;
  PackedArchive& operator=(const PackedArchive&) = delete;

  const std::vector<ArchiveMember>& members() const { return members_; }

  // The bytes of members()[index]. Nothing, with *error, when the member is larger than the
  // member cap, when reaching it would overrun the budget (over_budget() is then true), or when
  // the archive is damaged there (also when the data is longer or shorter than its size says).
  // Members taken in archive order are reached in one forward walk; going back starts over.
  std::optional<std::vector<std::uint8_t>> extract(std::size_t index, std::string* error);
  bool over_budget() const { return over_budget_; }

 private:
  PackedArchive(std::span<const std::uint8_t> bytes, Container kind, const ArchiveLimits& limits);
  bool start(std::string* error);  // (re)opens the libarchive reader at the first header

  std::span<const std::uint8_t> bytes_;
  Container kind_;
  ArchiveLimits limits_;
  std::vector<ArchiveMember> members_;
  ::archive* reader_ = nullptr;
  std::size_t next_header_ = 0;  // the header the reader reaches next
  std::uint64_t spent_ = 0;      // bytes charged against limits_.total
  // The decoder's output buffer, made once: a .tmz has hundreds of members, and a fresh buffer
  // for each was cleared and faulted in anew every time.
  std::vector<std::uint8_t> chunk_;
  bool over_budget_ = false;
};

}  // namespace tamrok
