#pragma once
// The game's resources at start: data tables, Japanese text, graphics regions and field maps,
// light and landmark materials and Game Boy art, each taken from the resource archives
// ("wsc.tmz", "gb.tmz") when they hold it and otherwise produced from the ROM in the same text
// form, then the mods' replacements laid over them in order. Nothing here stops the start: every
// failure is reported and the ROM's own data stays in use.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/resources/tmz_archive.h"
#include "game/text/reads/number_glyphs.h"

namespace tamrok::emu {
class Wsc;
}
namespace tamrok::game {
class DataTables;
}

namespace tamrok::app {

struct LaunchArgs;

// What the load hands to the Game Boy graphics swap. The swap checks each file's format itself;
// a false result comes with its reason in *error.
class GbArtTarget {
 public:
  virtual ~GbArtTarget() = default;
  // The field maps from the whole Game Boy file set, through the cache at cache_path (empty:
  // none); true when the cache answered.
  virtual bool load_field_maps_cached(const TmzContent& files, const std::string& cache_path,
                                      std::vector<std::string>* warnings) = 0;
  virtual bool add_sprites(const std::vector<std::uint8_t>& png, const std::string& types,
                           std::string* error) = 0;
  virtual void import_field_sprites(const emu::Wsc& wsc) = 0;
  virtual bool add_corpse(const std::vector<std::uint8_t>& png, std::string* error) = 0;
  virtual bool add_hand(std::vector<std::uint8_t> png, std::string* error) = 0;
  virtual bool add_objects(const std::vector<std::uint8_t>& png, const std::string& sets,
                           std::string* error) = 0;
  virtual bool add_font(const std::vector<std::uint8_t>& png, std::string* error) = 0;
  virtual bool add_monsters(const std::vector<std::uint8_t>& png, const std::string& pics,
                            const std::string& types, std::string* error) = 0;
  // `origins`: each file's archive or mod path, for the messages.
  virtual void preload_battle_effects(TmzContent files,
                                      std::map<std::string, std::string> origins) = 0;
  virtual bool add_title(const std::vector<std::uint8_t>& png, std::string* error) = 0;
  // The Game Boy font's glyph of a character code, or null (no font loaded, no such glyph).
  virtual const game::TileBytes* font_glyph(int code) const = 0;
};

// What the load hands to the scene observer: the light tags of each tileset and the landmark
// tags, both with built-in defaults.
class MaterialTarget {
 public:
  virtual ~MaterialTarget() = default;
  // Builds every tileset's default light tags from the ROM and the (edited) data tables.
  virtual void seed_lights(const emu::Wsc& wsc, const game::DataTables& tables) = 0;
  virtual std::vector<int> light_tilesets() const = 0;
  virtual std::string light_json(int tileset) const = 0;  // the seeded tags as their file
  virtual bool load_lights(int tileset, const std::string& text, std::string* error) = 0;
  virtual std::string landmarks_csv() const = 0;  // the built-in landmarks as their file
  // An untouched defaults file of an earlier build becomes the current defaults.
  virtual std::string refresh_landmarks(const std::string& text) const = 0;
  virtual bool load_landmarks(const std::string& text, std::string* error) = 0;
};

// "materials/tileset-%02d.json".
std::string light_file(int tileset);
// The landmark table's file.
inline constexpr const char* kLandmarkFile = "materials/landmarks.csv";

// Where the resources come from besides the ROM image.
struct ResourceSources {
  std::string data_dir;     // ends with a separator; empty: no archives, caches or mods folder
  std::string rom_sha1;     // of the image as read (before asset packs): the archives' stamp
  std::string gb_maps_dir;  // the authored Game Boy maps, part of the "gb" archive's stamp
};

// The whole load, once at start on the main thread, after the ROM is loaded and the machine has
// its session. `materials` and `gb_art` may be null: those steps are then skipped with one info
// line. japanese_text receives the Japanese translation file (mods merged in, not yet loaded);
// english_text comes in as the ROM loader found it and gets the mods' merged in; hand_png
// receives "gb/hand.png" whenever there is Game Boy art at all.
void load_game_resources(emu::Wsc& wsc, const LaunchArgs& args, MaterialTarget* materials,
                         GbArtTarget* gb_art, std::string& japanese_text, std::string& english_text,
                         std::vector<std::uint8_t>& hand_png, const ResourceSources& sources);

// The line that ends the start ("tamrok: --mod PATH: reason\n") for the first "--mod" path,
// asset patch packs aside, that cannot be opened as a mod; empty when every one can. A mod named
// for this run that cannot be had would leave a game without it that still ended with success.
std::string unreadable_command_line_mod(const LaunchArgs& args);

}  // namespace tamrok::app
