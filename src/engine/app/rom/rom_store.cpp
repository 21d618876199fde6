/*
 * Keeps the accepted ROM as a copy in a folder under the data directory, looks for ROMs that can
 * be offered, and reads a chosen file into memory for checking. In the directory searches the
 * extension only narrows the candidates; check_rom_file() decides by its verdict. For a chosen
 * file, check_rom_selection() comes first and its result supplies the name and bytes for
 * store_rom(). No state is held between calls, and a search that finds nothing returns an empty
 * path.
 */
#include "app/rom/rom_store.h"

#include <SDL3/SDL_iostream.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/atomic_file.h"

namespace tamrok::app {
namespace fs = std::filesystem;
namespace {

constexpr const char* kStoreFolder = "rom";
constexpr const char* kRomExtension = ".wsc";
constexpr std::size_t kChunk = 65536;

fs::path store_folder(const std::string& data_dir) {
  return fs::path(data_dir) / kStoreFolder;
}

std::string lower(std::string text) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes of non-ASCII names can be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::string stored_rom(const std::string& data_dir) {
  // An empty data_dir would turn the folder into a relative "rom" in the working directory.
  if (data_dir.empty()) return {};
  const fs::path folder = store_folder(data_dir);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return {};
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec) || it->path().extension() != kRomExtension) continue;
    const std::string path = it->path().string();
    if (check_rom_file(path).kind == RomKind::supported) return path;
  }
  return {};
}

std::string store_rom(const std::string& data_dir, const std::string& source_name,
                      const std::vector<std::uint8_t>& bytes, std::string* error) {
  const fs::path folder = store_folder(data_dir);
  std::error_code ec;
  fs::create_directories(folder, ec);  // a failure shows in the write below

  std::string stem = fs::path(source_name).stem().string();
  if (stem.empty()) stem = "rom";
  // The extension is appended, not replaced, so dots in the name survive: "dir/a.b.zip" has the
  // stem "a.b" and is stored as "a.b.wsc".
  const fs::path copy = folder / (stem + kRomExtension);
  if (!WriteFileAtomic(copy.string(), bytes, error)) return {};

  // Older copies go only once the new one is safely on disk.
  std::vector<fs::path> older;
  // Paths are collected before removal because deleting entries during the iteration leaves it
  // unspecified which ones are still visited.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path() != copy && it->path().extension() == kRomExtension) older.push_back(it->path());
  }
  for (const fs::path& path : older) fs::remove(path, ec);
  return copy.string();
}

std::string detect_rom_beside(const std::string& first, const std::string& second) {
  for (const std::string& folder : {first, second}) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) continue;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code entry_ec;
      if (!it->is_regular_file(entry_ec)) continue;
      const std::string extension = lower(it->path().extension().string());
      if (extension != ".wsc" && extension != ".zip" && extension != ".7z") continue;
      const std::uintmax_t size = it->file_size(entry_ec);
      if (entry_ec || size >= kMaxRomBytes) continue;
      found.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the pick repeatable when several files
    // qualify.
    std::sort(found.begin(), found.end());
    for (const fs::path& path : found) {
      if (check_rom_file(path.string()).kind == RomKind::supported) return path.string();
    }
  }
  return {};
}

RomCheck check_rom_selection(const std::string& path, const ArchiveLimits& limits) {
  RomCheck refused;
  refused.kind = RomKind::unreadable;
  refused.name = "rom.wsc";

  // A plain path that names a device or a FIFO would never end (or never open); document
  // addresses are left to SDL.
  const bool document = path.size() >= 10 && path.compare(0, 10, "content://") == 0;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!document && !ec && fs::exists(status) && !fs::is_regular_file(status)) return refused;

  SDL_IOStream* stream = SDL_IOFromFile(path.c_str(), "rb");
  if (!stream) return refused;
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> chunk(kChunk);
  bool ok = true;
  for (;;) {
    const std::size_t got = SDL_ReadIO(stream, chunk.data(), chunk.size());
    // Zero bytes can mean the end or a read error, and only the stream's status tells them apart.
    if (got == 0) {
      ok = SDL_GetIOStatus(stream) == SDL_IO_STATUS_EOF;
      break;
    }
    // Compared with the room left, so the subtraction cannot wrap while bytes stays within the
    // cap. With 100 bytes of room, a read of 100 is kept and one of 101 refuses the file.
    if (got > kMaxRomBytes - bytes.size()) {
      ok = false;
      break;
    }
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
  }
  SDL_CloseIO(stream);
  if (!ok) return refused;

  // A platform document address says nothing about the file's name; the copy is then "rom.wsc".
  return scan_rom(document ? "rom.wsc" : path, bytes, /*keep_best=*/false, limits).check;
}

}  // namespace tamrok::app
