#pragma once
// The working state of one load_game_resources call, shared by its steps (game_resources.cpp,
// mods_start.cpp, gb_art_start.cpp).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/resources/game_resources.h"
#include "app/resources/tmz_archive.h"

namespace tamrok::game {
struct MapData;
struct ResourceRegion;
}  // namespace tamrok::game

namespace tamrok::app {

// One map file: its bytes, where they came from (for messages), and whether a mod gave them.
// A file the archive lacks is the ROM's map, extracted at once but written out as its file
// (`rom_part` of `rom_map`, see game_resources.cpp) only when a mod's file for the same map needs
// it beside its own: until then `bytes` is empty.
struct MapFile {
  std::vector<std::uint8_t> bytes;
  std::string label;
  bool from_mod = false;
  std::shared_ptr<const game::MapData> rom_map;
  int rom_part = -1;
};
using MapFileSet = std::map<std::string, MapFile>;

struct ResourceLoad {
  emu::Wsc& wsc;
  game::DataTables& tables;
  MaterialTarget* materials = nullptr;
  GbArtTarget* gb_art = nullptr;
  std::string data_dir;
  std::string wsc_path;  // the "wsc" archive's path, empty without a data directory
  TmzContent wsc_files;
  TmzContent gb_files;
  MapFileSet map_files;
  std::string& japanese_text;
  std::string& english_text;
  std::vector<std::uint8_t>& hand_png;
  std::map<std::string, std::string> gb_origins;  // a gb_files member a mod gave -> the mod's path
};

// The path of a cache file in the data directory, or "" (no cache) when there is none or it
// cannot be written this session.
std::string cache_file(const ResourceLoad& load, const std::string& name);

// Loads one table's CSV into the session's tables, reporting under the origin label.
void load_table_file(ResourceLoad& load, const std::string& name, const std::string& label,
                     const std::vector<std::uint8_t>& bytes);
// Rebuilds one region from its file and writes it into the ROM image; false (reported) when the
// file does not fit the region.
bool load_region_file(ResourceLoad& load, const game::ResourceRegion& region,
                      const std::string& label, const std::vector<std::uint8_t>& bytes);

// The mods of the command line and the mods folder, in order, over what the archives gave.
void apply_mods(ResourceLoad& load, const std::vector<std::string>& mod_paths);
// The light and landmark materials from the archive or the ROM.
void load_materials(ResourceLoad& load);
// The Game Boy art from the "gb" file set.
void load_gb_art(ResourceLoad& load);

}  // namespace tamrok::app
