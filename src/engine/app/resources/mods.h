#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrok {

// Mods: bundles of replacement files (data tables, text, graphics, audio) that the resource
// loader lays over what was extracted from the cartridge. A mod is a folder or a zip archive (in
// the mods folder, zip mods carry the extension ".tmz"); its "mod.toml" is read here only for the
// display name. Mods are downloaded, outside input: names that would leave the mod are refused,
// and a zip member is unpacked only up to a size cap.

// The largest zip mod file read, and the largest file taken from a mod (like the ROM intake's
// cap); a zip mod's members together unpack to at most ArchiveLimits' total budget.
inline constexpr std::uint64_t kModArchiveLimit = 0x10000000;
inline constexpr std::uint64_t kModFileLimit = 0x4000000;

class ModPack {
 public:
  // A folder (path names a directory, links followed) or a zip archive. Null when a zip cannot be
  // read, with *error = path + ": not a readable zip (" + the reason + ")".
  static std::unique_ptr<ModPack> open(const std::string& path, std::string* error);

  virtual ~ModPack() = default;
  // The bytes of the file at the relative path `name` ("tables/items.csv"); nothing when the mod
  // has no such file, it cannot be read, it is larger than kModFileLimit, or the name is absolute
  // or has a ".." component. An empty file is present. A zip mod matches ASCII letters in any
  // case, a folder mod as the file system does.
  virtual std::optional<std::vector<std::uint8_t>> read(const std::string& name) const = 0;
  // The relative paths of every file in the mod (forward slashes, no folders), ascending byte
  // order.
  virtual std::vector<std::string> files() const = 0;
  // What the reads so far refused without a word, one line per cause with its count (a folder
  // mod's link out of the mod, however many names were asked for through it), each naming its
  // path; empty when nothing was.
  virtual std::vector<std::string> refusals() const { return {}; }

  std::string path;  // as given to open
  std::string name;  // "name" of mod.toml when set, else the folder's name or the zip's stem

 protected:
  ModPack(std::string path_, std::string name_) : path(std::move(path_)), name(std::move(name_)) {}
};

// The mods of one run in load order: `paths` as given (the command line's "--mod" paths that are
// not asset patch packs), then the sub-folders and ".tmz" files of `mods_dir` (data directory +
// "mods"; empty: none) in ascending byte order of their paths. A candidate that cannot be opened
// adds its message to *errors (when not null) and is skipped; so does every other file of the
// mods folder, which is not taken.
std::vector<std::unique_ptr<ModPack>> open_mods(const std::vector<std::string>& paths,
                                                const std::string& mods_dir,
                                                std::vector<std::string>* errors);

// Zip mods match ASCII letters in any case (names made on Windows), other bytes exactly: the
// name with its ASCII capitals lowered, which two names that match share.
std::string mod_name_key(std::string_view name);

// A name a mod may be asked for: not empty, relative (no leading '/' or '\', no drive letter), no
// ".." component (either slash separates) and no NUL byte.
bool mod_file_name_safe(std::string_view name);

// The display name in a "mod.toml" text: the first line that starts (unindented) with "name",
// blanks or tabs, '=' and a double-quoted value opening on that line. Empty when there is none.
std::string mod_toml_name(std::string_view text);

}  // namespace tamrok
