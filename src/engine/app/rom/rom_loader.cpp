#include "app/rom/rom_loader.h"

#include <cstdio>
#include <filesystem>

#include "app/resources/archive_currency.h"
#include "app/rom/rom_check.h"
#include "app/rom/rom_english.h"
#include "app/rom/rom_identity.h"
#include "app/rom/rom_store.h"
#include "core/data_dir.h"
#include "core/debug_log.h"
#include "core/read_file.h"
#include "core/sha1.h"
#include "core/startup_timing.h"

namespace tamrok::app {
namespace fs = std::filesystem;
namespace {

// A cartridge image is a power of two of at least 64 KiB. Empty when the size fits, else why
// it does not, for the "cannot use ROM" line.
std::string cartridge_size_problem(std::size_t size) {
  if (size == 0) return "the file is empty";
  if (size < kMinCartridgeBytes) {
    return std::to_string(size) + " bytes, under the " + std::to_string(kMinCartridgeBytes) +
           " of the smallest cartridge";
  }
  if ((size & (size - 1)) != 0) {
    return std::to_string(size) + " bytes, not a power of two as a cartridge image is";
  }
  return {};
}

// "a.wsc, b.wsc" for a list of member names, the first few of a long one.
std::string joined_names(const std::vector<std::string>& names) {
  constexpr std::size_t kShown = 4;
  std::string out;
  for (std::size_t i = 0; i < names.size() && i < kShown; ++i) {
    if (i > 0) out += ", ";
    out += names[i];
  }
  if (names.size() > kShown) out += " and " + std::to_string(names.size() - kShown) + " more";
  return out;
}

// The image inside a packed ROM: the supported cartridge when the archive holds it, else the
// member the check judged most telling (for "--any-rom"); empty, with *problem, when there is
// none. An archive of several images says which it took.
std::vector<std::uint8_t> unpack(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                 std::string* problem) {
  RomScan scan = scan_rom(path, bytes, /*keep_best=*/true);
  if (scan.images.size() > 1 && (scan.check.kind == RomKind::supported || !scan.best.empty())) {
    debug_log::warnf("rom", "%s holds %zu ROM images (%s): %s is taken", path.c_str(),
                     scan.images.size(), joined_names(scan.images).c_str(),
                     scan.check.name.c_str());
  }
  switch (scan.check.kind) {
    case RomKind::supported:
      return std::move(scan.check.rom);
    case RomKind::game_boy:
    case RomKind::other_dump:
    case RomKind::invalid:
      return std::move(scan.best);
    case RomKind::no_rom_in_archive:
      *problem = "no ROM inside the archive";
      return {};
    case RomKind::unreadable:
    case RomKind::too_large:
      *problem = scan.problem;
      return {};
  }
  return {};
}

// The asset patch packs of the command line, in the order they are applied.
std::vector<std::string> patch_packs(const LaunchArgs& args) {
  std::vector<std::string> packs;
  if (!args.assets.empty()) packs.push_back(args.assets);
  for (const std::string& mod : args.mods) {
    if (fs::path(mod).extension() == ".tmr") packs.push_back(mod);
  }
  return packs;
}

}  // namespace

int load_rom(const LaunchArgs& args, const std::string& base_dir, const std::string& gb_maps_dir,
             LoadedRom& out) {
  return load_rom(args, base_dir, gb_maps_dir, data_dir(), out);
}

int load_rom(const LaunchArgs& args, const std::string& base_dir, const std::string& gb_maps_dir,
             const std::string& data_dir, LoadedRom& out) {
  startup::Stage stage("ROM load/verify and archives check");
  // Size. The file is outside input: a device, a FIFO or anything larger than the largest image
  // the program takes is refused before it is read.
  std::string problem;
  out.rom = read_file(args.rom, kMaxRomBytes, &problem);
  if (!problem.empty()) {
    out.rom.clear();
  } else if (container_of(out.rom) != Container::none) {
    std::vector<std::uint8_t> image = unpack(args.rom, out.rom, &problem);
    if (!problem.empty()) problem = args.rom + ": " + problem;
    out.rom = std::move(image);
  }
  if (const std::string size_problem = cartridge_size_problem(out.rom.size());
      !size_problem.empty()) {
    if (!problem.empty()) {
      // The reader's own reason (missing, unreadable, not a file, no ROM inside) came first.
      debug_log::errorf("rom", "%s", problem.c_str());
      debug_log::errorf("rom", "cannot use ROM %s", args.rom.c_str());
    } else {
      debug_log::errorf("rom", "cannot use ROM %s: %s", args.rom.c_str(), size_problem.c_str());
    }
    return 1;
  }

  // Identity.
  const Sha1Digest digest = sha1(out.rom);
  const std::string digest_text = to_hex(digest);
  const std::string supported = supported_rom_sha1();
  if (digest_text != supported && !args.any_rom) {
    std::fprintf(stderr,
                 "tamrok: %s is not the supported ROM (SHA-1 %s, want %s); --any-rom to run it "
                 "anyway\n",
                 args.rom.c_str(), digest_text.c_str(), supported.c_str());
    return 1;
  }

  // Stored copy, so that later starts need no path. A ROM that already lies in the store, or any
  // stored copy there, means no copy is made.
  // A data folder that cannot be written keeps nothing this session (the start said so once).
  const bool keeps = !data_dir.empty() && data_dir_write_problem(data_dir).empty();
  if (digest_text == supported && keeps) {
    const fs::path store = fs::path(data_dir) / "rom";
    if (fs::path(args.rom).parent_path() != store && stored_rom(data_dir).empty()) {
      std::string error;
      if (store_rom(data_dir, args.rom, out.rom, &error).empty()) {
        debug_log::errorf("rom", "%s", error.c_str());
        return 1;
      }
    }
  }

  // The resource archives are built from the image as read, before any pack touches it.
  if (keeps && !archives_current(data_dir, digest_text, gb_maps_dir)) {
    // Said only when an archive is written: the Game Boy archive of an image that cannot carry
    // Game Boy art is tried at every start and refused, and then nothing is built.
    if (archives_to_write(data_dir, out.rom, digest_text, gb_maps_dir)) {
      std::fprintf(stderr, "tamrok: building the resource archives in %s\n", data_dir.c_str());
    }
    std::string error;
    if (!ensure_archives(data_dir, out.rom, digest_text, gb_maps_dir, {}, &error)) {
      debug_log::warnf("resources", "%s (the ROM's own data is used)", error.c_str());
    }
  }
  // The text keys' addresses recovered from this cartridge come with the archive the resource
  // loader reads at start.
  out.rom_sha1 = digest_text;

  // Asset patch packs, each checked against the image as read, all or nothing.
  for (const std::string& path : patch_packs(args)) {
    std::string error;
    const std::optional<AssetArchive> pack = AssetArchive::load(path, &error);
    if (!pack || !apply_archive(*pack, out.rom, digest, &error)) {
      debug_log::errorf("resources", "%s", error.c_str());
      return 1;
    }
  }

  load_english(args, base_dir, data_dir, digest, out);
  return 0;
}

}  // namespace tamrok::app
