#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct archive;  // libarchive's writer

namespace tamrok {

// The zip side of the resource archives: a writer that builds a whole zip in memory through
// libarchive, and the full integrity check that reads every member's compressed data with zlib
// and then through the member reader.
// Reading members for use goes through PackedArchive (app/rom/rom_archive.h), which caps what a
// member may unpack to.

// A zip written member by member into a growing buffer: plain PKZIP with deflated members, no
// folder members, no comment, so any zip tool lists and extracts it.
class ZipMemoryWriter {
 public:
  // `level` 1-9 is the deflate level; 0 stores the members.
  explicit ZipMemoryWriter(int level = 1, std::size_t reserve = 0x100000);
  ~ZipMemoryWriter();
  ZipMemoryWriter(const ZipMemoryWriter&) = delete;
  ZipMemoryWriter& operator=(const ZipMemoryWriter&) = delete;

  // False when the writer could not be set up; add and finish then fail too.
  bool started() const { return writer_ != nullptr; }
  // False with *error set to the library's text when the member cannot be added.
  bool add(std::string_view name, std::span<const std::uint8_t> bytes, std::string* error);
  // Writes the central directory. False when that fails.
  bool finish();
  // The archive after a successful finish.
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  ::archive* writer_ = nullptr;
  std::vector<std::uint8_t> bytes_;
  bool finished_ = false;
};

// The whole-archive check: the end record and every central-directory entry are consistent, each
// entry's local header matches it (fields a data descriptor stands for may be 0, else they must
// match too, since the reader takes them), no two members share bytes, the recorded sizes add up
// to at most max_unpacked (the readers' budget), every member's data inflates to exactly its
// recorded size with its recorded CRC-32 (data descriptors included), and the reader that loading
// uses (PackedArchive) unpacks every member. Nothing is kept in memory beyond one member and the
// member list. Zip64 archives, encrypted members and methods other than store and deflate fail.
// False with *problem (when not null) naming the first fault.
inline constexpr std::uint64_t kZipCheckBudget = 0x20000000;  // ArchiveLimits' total
bool validate_zip(std::span<const std::uint8_t> bytes, std::string* problem = nullptr,
                  std::uint64_t max_unpacked = kZipCheckBudget);

}  // namespace tamrok
