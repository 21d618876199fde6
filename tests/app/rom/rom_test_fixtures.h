#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/rom/rom_check.h"

namespace tamrok {
// Verdicts print by name in failure messages.
void PrintTo(RomKind kind, std::ostream* out);
const char* kind_name(RomKind kind);
}  // namespace tamrok

namespace tamrok::test {

using Bytes = std::vector<std::uint8_t>;

// Synthetic cartridges. No test ever holds the real cartridge, so a test makes the image of
// supported_cartridge() count as the supported one (SupportedRom below).
Bytes supported_cartridge(
    std::size_t size = 0x10000);                      // this game's footer, publisher 0x28, game 8
Bytes other_dump(std::size_t size = 0x10000);         // the same footer, other bytes
Bytes foreign_cartridge(std::size_t size = 0x10000);  // another handheld game
Bytes game_boy_image(const std::string& title = "VELK", std::size_t size = 0x8000);
Bytes filler(std::size_t size, std::uint8_t seed);  // bytes that are no cartridge

std::string sha1_hex(const Bytes& bytes);

// Makes supported_cartridge() (of the given size) the supported ROM while it lives.
class SupportedRom {
 public:
  explicit SupportedRom(std::size_t size = 0x10000);
  ~SupportedRom();
  SupportedRom(const SupportedRom&) = delete;
  SupportedRom& operator=(const SupportedRom&) = delete;
  const Bytes& image() const { return image_; }
  const std::string& sha1() const { return sha1_; }

 private:
  Bytes image_;
  std::string sha1_;
};

void write_file(const std::filesystem::path& path, const Bytes& bytes);
Bytes read_all(const std::filesystem::path& path);

// Archives made by other programs: Debian's `zip` and `7zz`, run on files written into a
// scratch folder, and libarchive's own writer. Member names may contain folders; for the tools a
// member "folder/" without bytes adds the folder itself.
using Members = std::vector<std::pair<std::string, Bytes>>;
bool have_tool(const char* tool);
Bytes zip_with_tool(const Members& members, const std::string& options = "");
Bytes seven_zip_with_tool(const Members& members, const std::string& options = "");
Bytes zip_with_libarchive(const Members& members);
// Sets the uncompressed size a zip made by `zip_with_tool` records for every member, in its local
// headers and its directory: a member the archive claims to be of another size than it is.
void claim_zip_sizes(Bytes& zip, std::uint32_t size);
Bytes seven_zip_with_libarchive(const Members& members);

}  // namespace tamrok::test
