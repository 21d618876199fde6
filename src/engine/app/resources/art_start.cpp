// The scene observer's materials and the Game Boy art at start. Light tags are seeded from the
// ROM and the edited tables, then laid over from the archive; the Game Boy art has no ROM form:
// what the "gb" file set lacks is simply not loaded.
#include <algorithm>
#include <string_view>

#include "app/resources/archive_currency.h"
#include "app/resources/resource_load_state.h"
#include "app/resources/swap_art_target.h"
#include "core/debug_log.h"
#include "core/startup_timing.h"

namespace tamrok::app {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns a reference, so files must outlive its use; the static fallback lives as long as the
// program. A missing member and an empty one look the same to callers, which test with empty().
const Bytes& file_or_empty(const TmzContent& files, const std::string& name) {
  static const Bytes kEmpty;
  const auto found = files.find(name);
  return found == files.end() ? kEmpty : found->second;
}

std::string text_of(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Each code's tile is 32 bytes in one long run, copied here into an array of its own: code 5 takes
// bytes 160 to 191. font_tiles must therefore hold at least 32 bytes for every entry of glyphs_.
// If the font is refused, glyphs_ keeps its former content.
bool SwapArtTarget::add_font(const std::vector<std::uint8_t>& png, std::string* error) {
  if (!swap_.add_font(png, error)) return false;
  for (std::size_t c = 0; c < glyphs_.size(); ++c) {
    std::copy_n(swap_.font_tiles.begin() + static_cast<std::ptrdiff_t>(32 * c), 32,
                glyphs_[c].begin());
  }
  return true;
}

// Null means no font loaded, a code outside the table, or a code that the font has no glyph for.
// The pointer leads into glyphs_, so a later add_font changes the bytes behind it.
const game::TileBytes* SwapArtTarget::font_glyph(int code) const {
  if (!swap_.font_loaded || code < 0 || code >= static_cast<int>(glyphs_.size())) return nullptr;
  return swap_.font_glyphs[static_cast<std::size_t>(code)]
             ? &glyphs_[static_cast<std::size_t>(code)]
             : nullptr;
}

void load_materials(ResourceLoad& load) {
  MaterialTarget& materials = *load.materials;
  // Seeding comes first because the loop and its fallback texts are drawn from the seeded state. A
  // tileset without an archive file goes through the same loader with its own seeded JSON, so both
  // sources take one path. A refused text costs a warning and the loop goes on with the next
  // tileset.
  materials.seed_lights(load.wsc, load.tables);
  for (const int tileset : materials.light_tilesets()) {
    const std::string file = light_file(tileset);
    const auto stored = load.wsc_files.find(file);
    const std::string text =
        stored != load.wsc_files.end() ? text_of(stored->second) : materials.light_json(tileset);
    std::string error;
    if (!materials.load_lights(tileset, text, &error)) {
      debug_log::warnf("enhanced", "%s: %s (seeded materials used)", file.c_str(), error.c_str());
    }
  }
  const auto stored = load.wsc_files.find(kLandmarkFile);
  const std::string text =
      stored != load.wsc_files.end() ? text_of(stored->second) : materials.landmarks_csv();
  std::string error;
  // The text passes through refresh_landmarks whether it came from the archive or from the
  // defaults, and the loader sees just the refreshed form.
  if (!materials.load_landmarks(materials.refresh_landmarks(text), &error)) {
    debug_log::warnf("enhanced", "%s: %s (defaults used)", kLandmarkFile, error.c_str());
  }
}

// Loads the art kind by kind, each on its own: a kind whose members are missing or empty is
// skipped silently, while one that is present but refused is logged and the next still gets its
// turn. Art that needs several members is tried only when all of them are there.
void load_gb_art(ResourceLoad& load) {
  startup::Stage stage("GB fonts/art/UI atlases");
  if (load.gb_files.empty()) return;
  GbArtTarget& art = *load.gb_art;
  const TmzContent& files = load.gb_files;
  // Without a data directory there is no archive to name, so origin gives an empty path for
  // members that no mod replaced.
  const std::string gb_path = load.data_dir.empty() ? "" : gb_archive_path(load.data_dir);
  const auto file = [&files](const char* name) -> const Bytes& {
    return file_or_empty(files, name);
  };
  // Where a member came from, for its messages: the mod that replaced it, else the archive.
  const auto origin = [&load, &gb_path](const std::string& name) {
    const auto from = load.gb_origins.find(name);
    return from != load.gb_origins.end() ? from->second : gb_path;
  };
  std::string error;
  {
    startup::Stage maps_stage("GB field maps decode/cache");
    const std::string cache = cache_file(load, "gb-field-maps.cache");
    std::vector<std::string> warnings;
    // The result of the cached load serves the timing mark alone; problems with the maps arrive
    // through warnings and are logged as errors on a hit as well as on a miss.
    const bool hit = art.load_field_maps_cached(files, cache, &warnings);
    startup::mark(hit ? "GB field maps cache hit" : "GB field maps cache miss");
    for (const std::string& warning : warnings) debug_log::errorf("gb", "%s", warning.c_str());
  }
  if (!file("gb/sprite_types.csv").empty() && !file("gb/sprites.png").empty() &&
      !art.add_sprites(file("gb/sprites.png"), text_of(file("gb/sprite_types.csv")), &error)) {
    debug_log::errorf("gb", "%s: gb/sprites: %s", origin("gb/sprites.png").c_str(), error.c_str());
  }
  art.import_field_sprites(load.wsc);
  if (!file("gb/corpse.png").empty() && !art.add_corpse(file("gb/corpse.png"), &error)) {
    debug_log::errorf("gb", "%s: gb/corpse.png: %s", origin("gb/corpse.png").c_str(), error.c_str());
  }
  // The PNG is copied into load before add_hand sees it, so it stays there even if add_hand
  // refuses it.
  load.hand_png = file("gb/hand.png");
  if (!load.hand_png.empty() && !art.add_hand(load.hand_png, &error)) {
    debug_log::errorf("gb", "%s: gb/hand.png: %s", origin("gb/hand.png").c_str(), error.c_str());
  }
  if (!file("gb/object_sets.csv").empty() && !file("gb/objects.png").empty() &&
      !art.add_objects(file("gb/objects.png"), text_of(file("gb/object_sets.csv")), &error)) {
    debug_log::errorf("gb", "%s: gb/objects: %s", origin("gb/objects.png").c_str(), error.c_str());
  }
  if (!file("gb/font.png").empty() && !art.add_font(file("gb/font.png"), &error)) {
    debug_log::errorf("gb", "%s: gb/font.png: %s", origin("gb/font.png").c_str(), error.c_str());
  }
  // The picture sheet and both tables are needed together. The tests stand before the call in one
  // && chain, so add_monsters never runs with an empty member.
  if (!file("gb/monster_types.csv").empty() && !file("gb/monsters.png").empty() &&
      !file("gb/monster_pics.csv").empty() &&
      !art.add_monsters(file("gb/monsters.png"), text_of(file("gb/monster_pics.csv")),
                        text_of(file("gb/monster_types.csv")), &error)) {
    debug_log::errorf("gb", "%s: gb/monsters: %s", origin("gb/monsters.png").c_str(),
                      error.c_str());
  }
  TmzContent effects;
  std::map<std::string, std::string> effect_origins;
  constexpr std::string_view kEffectPrefix = "gb/effect_";
  for (const auto& [name, bytes] : files) {
    // substr cuts a name to the prefix's ten characters, and a shorter name is simply compared
    // whole: "gb/font.png" gives "gb/font.pn" and is passed over.
    if (std::string_view(name).substr(0, kEffectPrefix.size()) == kEffectPrefix) {
      effects[name] = bytes;
      effect_origins[name] = origin(name);
    }
  }
  // Both maps are copies made for this call, because files is const and has to stay whole for the
  // title below. Moving them hands over the bytes without a second copy, and the origins travel
  // along under the same names as the effects.
  art.preload_battle_effects(std::move(effects), std::move(effect_origins));
  if (!file("gb/title.png").empty() && !art.add_title(file("gb/title.png"), &error)) {
    debug_log::errorf("gb", "%s: gb/title.png: %s", origin("gb/title.png").c_str(), error.c_str());
  }
}

}  // namespace tamrok::app
