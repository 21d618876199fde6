// The mods at start: each mod, in load order, may replace data tables, regions, map files,
// light and landmark materials and Game Boy files, and add to the two translation files. A later
// mod wins where two replace the same thing.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "app/resources/mods.h"
#include "app/resources/resource_load_state.h"
#include "app/shell/launch_args.h"
#include "core/debug_log.h"
#include "core/read_file.h"
#include "game/data/regions.h"
#include "game/data/table_layout.h"
#include "game/scene/light_tags.h"
#include "game/text/translation_merge.h"

namespace tamrok::app {
namespace {

std::string_view text_of(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The mod's files that the loader asked for and got, by lower-case name.
class ModReads {
 public:
  explicit ModReads(const ModPack& mod) : mod_(mod) {}
  // A file asked for is the game's whether or not it could be had: one refused (a link out, over
  // the cap, damaged) has had its own message and is no misspelt name.
  std::optional<std::vector<std::uint8_t>> read(const std::string& name) {
    asked_.insert(mod_name_key(name));
    return mod_.read(name);
  }
  bool asked(const std::string& name) const { return asked_.contains(mod_name_key(name)); }

 private:
  const ModPack& mod_;
  std::set<std::string> asked_;
};

// Files a mod carries for people rather than for the game.
bool documentation(std::string_view name) {
  return name == "mod.toml" || (name.find('/') == std::string_view::npos &&
                                (name.ends_with(".md") || name.ends_with(".txt")));
}

// The tileset a light tag file's name gives ("materials/tileset-07.json"), else -1.
int light_file_tileset(std::string_view name) {
  constexpr std::string_view kStart = "materials/tileset-";
  constexpr std::string_view kEnd = ".json";
  if (!name.starts_with(kStart) || !name.ends_with(kEnd)) return -1;
  const std::string_view digits =
      name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
  if (digits.size() != 2 || !std::isdigit(static_cast<unsigned char>(digits[0])) ||
      !std::isdigit(static_cast<unsigned char>(digits[1]))) {
    return -1;
  }
  return (digits[0] - '0') * 10 + (digits[1] - '0');
}

// A light tag file for a cartridge whose archive seeded no tags (any image but the game's): the
// name is right, so "no file of the game has this name" would send the modder hunting a typo.
// The file is still read as the game's tags would be, so its own faults are named too.
void warn_light_file_unused(const std::string& label, int tileset,
                            const std::optional<std::vector<std::uint8_t>>& bytes) {
  std::string error;
  game::LightTags judge;
  if (!bytes) {
    error = "it cannot be read";
  } else {
    judge.load(tileset, std::string(text_of(*bytes)), &error);
  }
  debug_log::warnf("mod", "%s: this cartridge's archive holds no light tags: not taken%s%s",
                   printable(label).c_str(),
                   error.empty() ? "" : "; the file itself: ", printable(error).c_str());
}

// The files taken from one mod. Each other file of it is warned about once, by name: a misspelt
// path would otherwise change nothing while the count says the mod loaded.
int apply_mod(ResourceLoad& load, const ModPack& mod) {
  int taken = 0;
  ModReads reads(mod);
  const std::string prefix = mod.path + ": ";
  for (const std::string& name : game::table_names()) {
    const std::string file = "tables/" + name + ".csv";
    if (const auto bytes = reads.read(file)) {
      load_table_file(load, name, prefix + file, *bytes);
      ++taken;  // counted whatever the loader made of it
    }
  }
  for (const game::ResourceRegion& region : game::resource_regions()) {
    if (const auto bytes = reads.read(region.path)) {
      if (load_region_file(load, region, prefix + region.path, *bytes)) ++taken;
    }
  }
  // Only maps that have data can be replaced; a mod cannot add a map.
  for (auto& [name, file] : load.map_files) {
    if (auto bytes = reads.read(name)) {
      file = MapFile{std::move(*bytes), prefix + name, true};
      ++taken;
    }
  }
  if (load.materials != nullptr) {
    for (const int tileset : load.materials->light_tilesets()) {
      const std::string file = light_file(tileset);
      if (const auto bytes = reads.read(file)) {
        std::string error;
        if (load.materials->load_lights(tileset, std::string(text_of(*bytes)), &error)) {
          ++taken;
        } else {
          debug_log::warnf("enhanced", "%s%s: %s", printable(prefix).c_str(), file.c_str(),
                           printable(error).c_str());
        }
      }
    }
    if (const auto bytes = reads.read(kLandmarkFile)) {
      std::string error;
      if (load.materials->load_landmarks(std::string(text_of(*bytes)), &error)) {
        ++taken;
      } else {
        debug_log::warnf("enhanced", "%s%s: %s", printable(prefix).c_str(), kLandmarkFile,
                         printable(error).c_str());
      }
    }
  }
  for (const std::string& name : mod.files()) {
    if (name.compare(0, 3, "gb/") != 0) continue;
    if (auto bytes = reads.read(name)) {
      load.gb_files[name] = std::move(*bytes);
      load.gb_origins[name] = mod.path;
      ++taken;
    }
  }
  if (const auto bytes = reads.read("text/ja.csv")) {
    load.japanese_text = game::merge_text(load.japanese_text, text_of(*bytes));
    ++taken;
  }
  if (const auto bytes = reads.read("text/en.csv")) {
    load.english_text = load.english_text.empty()
                            ? std::string(text_of(*bytes))
                            : game::merge_text(load.english_text, text_of(*bytes));
    ++taken;
  }
  const bool no_light_tags = load.materials != nullptr && load.materials->light_tilesets().empty();
  // One terminal line however many there are (a zip of a whole folder tree can hold thousands).
  std::vector<std::string> not_taken;
  for (const std::string& name : mod.files()) {
    if (reads.asked(name) || documentation(name)) continue;
    if (const int tileset = light_file_tileset(name); tileset >= 0 && no_light_tags) {
      warn_light_file_unused(prefix + name, tileset, reads.read(name));
      continue;
    }
    not_taken.push_back(name + ": not taken (no file of the game has this name)");
  }
  for (const std::string& refusal : mod.refusals())
    debug_log::report(debug_log::Severity::Warning, "mod", refusal);
  debug_log::warn_lines("mod", mod.path, not_taken);
  return taken;
}

// The "--mod" paths that are mods: asset patch packs among them were applied by the ROM loader;
// the extension is compared exactly, so "X.TMR" is tried as a mod.
std::vector<std::string> mod_folders_and_zips(const std::vector<std::string>& mod_paths) {
  std::vector<std::string> paths;
  for (const std::string& path : mod_paths) {
    if (std::filesystem::path(path).extension() == ".tmr") continue;
    paths.push_back(path);
  }
  return paths;
}

}  // namespace

std::string unreadable_command_line_mod(const LaunchArgs& args) {
  for (const std::string& path : mod_folders_and_zips(args.mods)) {
    std::error_code ec;
    std::string error;
    if (!std::filesystem::exists(path, ec)) {
      error = path + ": there is no such file or folder";
    } else if (ModPack::open(path, &error) != nullptr) {
      continue;
    }
    return debug_log::terminal_line("--mod " + printable(error));
  }
  return {};
}

void apply_mods(ResourceLoad& load, const std::vector<std::string>& mod_paths) {
  const std::vector<std::string> paths = mod_folders_and_zips(mod_paths);
  const std::string mods_dir = load.data_dir.empty() ? "" : load.data_dir + "mods";
  std::vector<std::string> errors;
  std::vector<std::unique_ptr<ModPack>> mods = open_mods(paths, mods_dir, &errors);
  for (const std::unique_ptr<ModPack>& mod : mods) {
    const int taken = apply_mod(load, *mod);
    // The name comes from the mod's own mod.toml: escaped, it can drive no terminal.
    const std::string line = "mod \"" + printable(mod->name) + "\" (" + printable(mod->path) +
                             "): " + std::to_string(taken) + " files";
    debug_log::notice(line);
  }
  mods.clear();
  for (const std::string& error : errors)
    debug_log::warnf("mod", "mod %s", printable(error).c_str());
}

}  // namespace tamrok::app
