#include "app/resources/game_resources.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string_view>

#include "app/resources/archive_currency.h"
#include "app/resources/resource_load_state.h"
#include "app/resources/text_keys_start.h"
#include "app/shell/launch_args.h"
#include "core/data_dir.h"
#include "core/debug_log.h"
#include "core/read_file.h"
#include "core/startup_timing.h"
#include "emu/wsc/wsc.h"
#include "game/data/data_tables.h"
#include "game/data/maps/map_banks.h"
#include "game/data/maps/map_data.h"
#include "game/data/regions.h"
#include "game/data/table_export.h"
#include "game/data/table_layout.h"
#include "game/runtime/session.h"
#include "game/text/reads/export_text.h"

namespace tamrok::app {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kMapCount = 211;

Bytes bytes_of(const std::string& text) {
  return Bytes(text.begin(), text.end());
}
std::string_view text_of(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The archive's entry, or nothing.
const Bytes* entry(const TmzContent& files, const std::string& name) {
  const auto found = files.find(name);
  return found == files.end() ? nullptr : &found->second;
}

void read_archives(ResourceLoad& load, const ResourceSources& sources) {
  if (load.data_dir.empty()) return;
  load.wsc_path = wsc_archive_path(load.data_dir);
  std::string error;
  // A stale archive (another ROM, an older extraction) is logged by read_archive itself.
  if (auto content = read_archive(load.wsc_path, wsc_stamp(sources.rom_sha1), &error)) {
    load.wsc_files = std::move(*content);
  } else if (!error.empty()) {
    debug_log::warnf("resources", "%s (the ROM's own data is used)", error.c_str());
  }
  error.clear();
  const std::string gb_path = gb_archive_path(load.data_dir);
  if (auto content =
          read_archive(gb_path, gb_stamp(sources.rom_sha1, sources.gb_maps_dir), &error)) {
    load.gb_files = std::move(*content);
  } else if (!error.empty()) {
    debug_log::errorf("gb", "%s (no GB pictures)", error.c_str());
  }
}

void load_tables(ResourceLoad& load) {
  startup::Stage stage("data tables CSV");
  for (const std::string& name : game::table_names()) {
    const std::string file = "tables/" + name + ".csv";
    const Bytes* stored = entry(load.wsc_files, file);
    const Bytes bytes = stored != nullptr ? *stored : bytes_of(game::export_csv(name, load.wsc));
    if (bytes.empty()) continue;
    load_table_file(load, name, load.wsc_path + "/" + file, bytes);
  }
}

void take_japanese_text(ResourceLoad& load) {
  const Bytes* stored = entry(load.wsc_files, "text/ja.csv");
  load.japanese_text =
      stored != nullptr ? std::string(text_of(*stored)) : game::export_text(load.wsc);
}

void load_regions(ResourceLoad& load) {
  for (const game::ResourceRegion& region : game::resource_regions()) {
    const Bytes* stored = entry(load.wsc_files, region.path);
    const Bytes bytes = stored != nullptr ? *stored : game::extract_region(region, load.wsc);
    if (bytes.empty()) continue;
    load_region_file(load, region, load.wsc_path + "/" + region.path, bytes);
  }
}

// A map's four files as the ROM's map data writes them, in the order of game::map_file_names.
constexpr std::string (*kMapForms[])(const game::MapData&) = {
    game::map_cells_csv, game::map_attributes_csv, game::map_metatiles_csv, game::map_types_csv};

// The ROM's map is taken as it stands now, before the mods: a file the archive lacks is written
// out from it only if a mod replaces another file of its map (pack_maps), since only such maps
// are parsed. Writing every map's files out at every start cost more than the rest of the load.
void collect_maps(ResourceLoad& load) {
  for (std::uint32_t m = 0; m < kMapCount; ++m) {
    if (!game::map_has_data(m, load.wsc, nullptr)) continue;
    const std::array<std::string, 4> names = game::map_file_names(m);
    std::shared_ptr<const game::MapData> rom_map;  // extracted once, on the first missing file
    for (std::size_t part = 0; part < names.size(); ++part) {
      MapFile file{{}, load.wsc_path + "/" + names[part], false};
      if (const Bytes* stored = entry(load.wsc_files, names[part])) {
        file.bytes = *stored;
      } else {
        if (!rom_map) {
          rom_map = std::make_shared<const game::MapData>(game::extract_map(m, load.wsc));
        }
        file.rom_map = rom_map;
        file.rom_part = static_cast<int>(part);
      }
      load.map_files[names[part]] = std::move(file);
    }
  }
}

// The file's bytes, written out from the ROM's map first when they were left for later.
std::string_view map_file_text(MapFile& file) {
  if (file.rom_map != nullptr) {
    file.bytes = bytes_of(kMapForms[file.rom_part](*file.rom_map));
    file.rom_map.reset();
  }
  return text_of(file.bytes);
}

// tamrok: only maps with a file from a mod are parsed and packed. The archive's maps are the
// ROM's own, and packing them would write them back over a mod's raw map-bank region.
void pack_maps(ResourceLoad& load) {
  startup::Stage stage("map parse and bank compression");
  auto records = std::make_unique<std::array<game::MapData, kMapCount>>();
  std::vector<const game::MapData*> maps(kMapCount, nullptr);
  for (std::uint32_t m = 0; m < kMapCount; ++m) {
    const std::array<std::string, 4> names = game::map_file_names(m);
    const auto cells = load.map_files.find(names[0]);
    if (cells == load.map_files.end()) continue;
    bool from_mod = false;
    for (const std::string& name : names) {
      const auto found = load.map_files.find(name);
      from_mod = from_mod || (found != load.map_files.end() && found->second.from_mod);
    }
    if (!from_mod) continue;
    std::array<std::string_view, 4> texts{};
    for (std::size_t part = 0; part < names.size(); ++part) {
      const auto found = load.map_files.find(names[part]);
      if (found != load.map_files.end()) texts[part] = map_file_text(found->second);
    }
    std::string error;
    if (game::map_from_files(texts[0], texts[1], texts[2], texts[3], &(*records)[m], &error)) {
      maps[m] = &(*records)[m];
    } else {
      debug_log::warnf("maps", "%s: %s (the ROM's map is used)", cells->second.label.c_str(),
                       error.c_str());
    }
  }
  const std::string cache = cache_file(load, "map-banks.cache");
  std::vector<std::string> warnings;
  bool hit = false;
  const int moved =
      game::build_map_banks_cached(load.wsc, load.tables, maps, cache, &warnings, &hit);
  startup::mark(hit ? "map banks cache hit" : "map banks cache miss");
  for (const std::string& warning : warnings) debug_log::warnf("maps", "%s", warning.c_str());
  if (moved != 0) {
    debug_log::notice(std::to_string(moved) + " edited maps moved to free space in their banks");
  }
}

void compare_tables(ResourceLoad& load) {
  startup::Stage stage("data tables ROM comparison");
  std::vector<std::string> differences;
  const std::size_t rows = load.tables.compare_rom(load.wsc, &differences);
  // Without the archive the tables are the ROM's own.
  const std::string source = load.wsc_files.empty() ? "the ROM" : load.wsc_path;
  const std::string line = "data tables from " + source + ": " + std::to_string(rows) +
                           " rows, " + std::to_string(differences.size()) + " differ from the ROM";
  // Rows a mod changed are news to the player who made it; the same count of none, on every
  // start, is nothing the player can act on and belongs in the log.
  if (differences.empty()) {
    debug_log::info(debug_log::terminal_text(line));
  } else {
    debug_log::notice(line);
  }
}

}  // namespace

std::string cache_file(const ResourceLoad& load, const std::string& name) {
  // A data folder that cannot be written keeps nothing: the start said so once.
  if (load.data_dir.empty() || !data_dir_write_problem(load.data_dir).empty()) return {};
  return load.data_dir + name;
}

std::string light_file(int tileset) {
  char name[40];
  std::snprintf(name, sizeof name, "materials/tileset-%02d.json", tileset);
  return name;
}

void load_table_file(ResourceLoad& load, const std::string& name, const std::string& label,
                     const std::vector<std::uint8_t>& bytes) {
  std::string error;
  std::vector<std::string> warnings;
  if (!load.tables.load_csv(name, text_of(bytes), load.wsc, &error, &warnings, nullptr)) {
    debug_log::warnf("tables", "%s: %s (the ROM's values are used)", label.c_str(), error.c_str());
  }
  debug_log::warn_lines("tables", label, warnings);
}

bool load_region_file(ResourceLoad& load, const game::ResourceRegion& region,
                      const std::string& label, const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> out;
  std::string error;
  if (!game::build_region(region, bytes, &out, &error) || out.size() < region.size) {
    if (error.empty()) error = "the rebuilt region is short";
    debug_log::warnf("tables", "%s: %s (the ROM's data is used)", label.c_str(), error.c_str());
    return false;
  }
  std::vector<std::uint8_t>& rom = load.wsc.rom;
  if (rom.empty()) return false;
  // A region that runs past the end of the image wraps to its start, as the handheld's address
  // lines do (the image size is a power of two).
  const std::uint32_t mask = static_cast<std::uint32_t>(rom.size() - 1);
  for (std::uint32_t i = 0; i < region.size; ++i) rom[(region.address + i) & mask] = out[i];
  return true;
}

void load_game_resources(emu::Wsc& wsc, const LaunchArgs& args, MaterialTarget* materials,
                         GbArtTarget* gb_art, std::string& japanese_text, std::string& english_text,
                         std::vector<std::uint8_t>& hand_png, const ResourceSources& sources) {
  startup::Stage stage("data tables, maps, fonts/art/UI atlases");
  game::Session& session = game::Session::of(wsc);
  ResourceLoad load{wsc, session.tables, materials,    gb_art,  sources.data_dir, {}, {}, {},
                    {},  japanese_text,  english_text, hand_png};
  read_archives(load, sources);
  // The recovered text-key addresses come with the archive and are needed by the ROM form of
  // the Japanese text below.
  if (!load.wsc_files.empty()) install_text_keys(load.wsc_files);
  load_tables(load);
  take_japanese_text(load);
  load_regions(load);
  collect_maps(load);
  if (materials != nullptr) {
    load_materials(load);
  } else {
    debug_log::info("resources: no scene observer, light and landmark materials skipped");
  }
  apply_mods(load, args.mods);
  if (gb_art != nullptr) {
    load_gb_art(load);
  } else {
    debug_log::info("resources: no graphics swap, Game Boy art skipped");
  }
  pack_maps(load);
  compare_tables(load);
}

}  // namespace tamrok::app
