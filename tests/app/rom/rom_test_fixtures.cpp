/*
 * Builds the ROM images and archives that tests feed to the ROM check. Cartridge images are
 * synthetic, and a scoped object makes the digest of one of them count as the supported one while
 * it lives. Members are packed by one of two routes: command-line archivers run in a scratch
 * folder, or libarchive writing straight into memory. Both routes take the same member list and
 * hand back the archive's bytes. Problems are mostly reported as non-fatal test failures, so a
 * caller may go on with an empty or partial result.
 */
#include "app/rom/rom_test_fixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <locale.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/rom/rom_identity.h"
#include "core/sha1.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

namespace tamrok {

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// here when RomKind grows.
const char* kind_name(RomKind kind) {
  switch (kind) {
    case RomKind::supported:
      return "supported";
    case RomKind::game_boy:
      return "game_boy";
    case RomKind::other_dump:
      return "other_dump";
    case RomKind::invalid:
      return "invalid";
    case RomKind::no_rom_in_archive:
      return "no_rom_in_archive";
    case RomKind::unreadable:
      return "unreadable";
    case RomKind::too_large:
      return "too_large";
  }
  // Reached when the value matches none of the cases above, such as an integer cast to RomKind.
  return "?";
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RomKind.
void PrintTo(RomKind kind, std::ostream* out) {
  *out << kind_name(kind);
}

}  // namespace tamrok

namespace tamrok::test {
namespace {

Bytes this_game(std::size_t size, std::uint8_t marker) {
  CartridgeImage image(size);
  image.footer(0x4000, 0x0010, 1, true, /*publisher=*/0x28, /*game=*/8);
  // The marker lands at 0x103. It is the one input that differs between supported_cartridge and
  // other_dump, which gives two images with the same footer arguments but different digests.
  image.put(0x100, {0x4F, 0x4E, 0x44, marker});
  return image.bytes();
}

// Makes one shell word of the text. A single quote can't stand inside single quotes, so each one
// closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// Writes the members into a scratch folder and runs `command` there; returns the archive. A
// member named "folder/" with no bytes is a folder of its own; an archiver that recurses into
// folders (`recurses`) is not given the files inside one again.
Bytes run_archiver(const Members& members, const std::string& command_before_names, bool recurses) {
  TempDir dir;
  std::vector<std::string> folders;
  std::string names;
  for (const auto& [name, bytes] : members) {
    const std::filesystem::path path = dir / name;
    if (!name.empty() && name.back() == '/') {
      std::filesystem::create_directories(path);
      folders.push_back(name);
      names += " " + quoted(name);
      continue;
    }
    std::filesystem::create_directories(path.parent_path());
    write_file(path, bytes);
    bool inside = false;
    // The stored folder name keeps its slash, so "d/" covers "d/a" but not "d2/a". A folder member
    // must come before its files in the list, or they are named to the archiver a second time.
    for (const std::string& folder : folders) inside |= name.rfind(folder, 0) == 0;
    if (!(recurses && inside)) names += " " + quoted(name);
  }
  // The names are relative to the scratch folder, hence the cd first; the command text itself must
  // name out.archive, which is read back below.
  const std::string command = "cd " + quoted(dir.str()) + " && LC_ALL=C.UTF-8 " +
                              command_before_names + names + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << "archiver failed: " << command;
    return {};
  }
  return read_all(dir / "out.archive");
}

// libarchive's write callback: `client` is the Bytes passed to archive_write_open, and returning
// the full size tells the library that the whole block was taken.
la_ssize_t append_output(struct archive*, void* client, const void* data, size_t size) {
  auto* out = static_cast<Bytes*>(client);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
  return static_cast<la_ssize_t>(size);
}

Bytes write_with_libarchive(const Members& members, int (*set_format)(struct archive*)) {
  // The writer takes names in the locale's character set; UTF-8 for this thread.
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  // uselocale changes this thread alone. If the locale can't be created, the names are converted
  // under the current one.
  const locale_t previous = utf8 ? uselocale(utf8) : static_cast<locale_t>(0);
  Bytes out;
  struct archive* writer = archive_write_new();
  set_format(writer);
  archive_write_set_options(writer, "compression-level=1");  // fixtures need no small archives
  archive_write_set_bytes_per_block(writer, 0);              // no padding after the archive's end
  archive_write_open(writer, &out, nullptr, append_output, nullptr);
  for (const auto& [name, bytes] : members) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    const bool folder = !name.empty() && name.back() == '/';
    archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, folder ? 0755 : 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    EXPECT_EQ(archive_write_header(writer, entry), ARCHIVE_OK) << archive_error_string(writer);
    EXPECT_EQ(archive_write_data(writer, bytes.data(), bytes.size()),
              static_cast<la_ssize_t>(bytes.size()));
    archive_entry_free(entry);
  }
  // Closing writes what the format holds back until the end, such as a zip's central directory, so
  // `out` is complete only after this call.
  EXPECT_EQ(archive_write_close(writer), ARCHIVE_OK) << archive_error_string(writer);
  archive_write_free(writer);
  if (utf8) {
    // The old locale goes back before the new one is freed, since a locale in use must not be
    // freed.
    uselocale(previous);
    freelocale(utf8);
  }
  return out;
}

}  // namespace

Bytes supported_cartridge(std::size_t size) {
  return this_game(size, 'S');
}
Bytes other_dump(std::size_t size) {
  return this_game(size, 'D');
}

Bytes foreign_cartridge(std::size_t size) {
  CartridgeImage image(size);
  image.put(0x100, {0x46, 0x4F, 0x52});
  return image.bytes();
}

// The copies are unchecked: `size` must reach past the title, so a four-letter title needs at
// least 0x138 bytes.
Bytes game_boy_image(const std::string& title, std::size_t size) {
  Bytes bytes(size, 0x00);
  static constexpr std::uint8_t kLogo[8] = {0xCE, 0xED, 0x66, 0x66, 0xCC, 0x0D, 0x00, 0x0B};
  std::copy(std::begin(kLogo), std::end(kLogo), bytes.begin() + 0x104);
  std::copy(title.begin(), title.end(), bytes.begin() + 0x134);
  return bytes;
}

Bytes filler(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  // The same size and seed give the same bytes on each run, because the 32-bit state wraps in a
  // defined way.
  std::uint32_t state = 0x9E3779B9u ^ seed;
  for (std::uint8_t& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

std::string sha1_hex(const Bytes& bytes) {
  return to_hex(sha1(bytes));
}

// The digest is taken from image_, which is declared first and so is initialised first; swapping
// the two members would hash an unbuilt image.
SupportedRom::SupportedRom(std::size_t size)
    : image_(supported_cartridge(size)), sha1_(sha1_hex(image_)) {
  set_supported_rom_sha1_for_testing(sha1_);
}

// Sets an empty digest, not the one in force before, so two of these objects should not overlap in
// time.
SupportedRom::~SupportedRom() {
  set_supported_rom_sha1_for_testing("");
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state, so this check reports that too.
  if (!out) ADD_FAILURE() << "cannot write fixture " << path;
}

// A file that can't be opened gives empty bytes and no test failure.
Bytes read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool have_tool(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

Bytes zip_with_tool(const Members& members, const std::string& options) {
  return run_archiver(members, "zip -q -X " + options + " out.archive", false);
}

Bytes seven_zip_with_tool(const Members& members, const std::string& options) {
  return run_archiver(members, "7zz a -t7z -bd -mx=1 " + options + " out.archive", true);
}

void claim_zip_sizes(Bytes& zip, std::uint32_t size) {
  // Writes the size little-endian at `field` bytes past each match of the signature: 0x12345678 is
  // stored as 78 56 34 12. The loop bound keeps both the signature and the four size bytes inside
  // the buffer.
  const auto patch = [&](int signature, std::size_t field) {
    for (std::size_t i = 0; i + field + 4 <= zip.size(); ++i) {
      if (zip[i] != 'P' || zip[i + 1] != 'K' || (zip[i + 2] | zip[i + 3] << 8) != signature) {
        continue;
      }
      for (int b = 0; b < 4; ++b) zip[i + field + b] = static_cast<std::uint8_t>(size >> (8 * b));
    }
  };
  patch(0x0403, 22);  // local header: uncompressed size
  // The central header has a two-byte field more ahead of the size than the local one, hence 24
  // and not 22.
  patch(0x0201, 24);  // central directory: uncompressed size
}

Bytes zip_with_libarchive(const Members& members) {
  return write_with_libarchive(members, archive_write_set_format_zip);
}

Bytes seven_zip_with_libarchive(const Members& members) {
  return write_with_libarchive(members, archive_write_set_format_7zip);
}

}  // namespace tamrok::test
