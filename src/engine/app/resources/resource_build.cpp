#include "app/resources/resource_build.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "core/read_file.h"
#include "core/sha1.h"
#include "core/startup_timing.h"
#include "emu/wsc/wsc.h"
#include "game/data/cartridge.h"
#include "game/data/maps/map_data.h"
#include "game/data/regions.h"
#include "game/data/table_export.h"
#include "game/data/table_layout.h"
#include "game/gb/field_maps.h"
#include "game/gb/gb_art.h"
#include "game/routines/registry.h"
#include "game/runtime/session.h"
#include "game/scene/landmark_tags.h"
#include "game/scene/light_tags.h"
#include "game/text/reads/export_text.h"
#include "game/text/recovery/text_key_recovery.h"
#include "game/text/recovery/text_keys_file.h"

namespace tamrok::app {
namespace fs = std::filesystem;
namespace {

// The "wsc" steps, in the order their entries are produced. Each exporter joins with one line
// here, in its place below, and a new kResourceBuildId, so that existing archives are rebuilt:
//   data tables       "tables/" + name + ".csv" for every name of game::table_names(), in order:
//                     game::export_csv(name, wsc)
//   text keys         "text/keys.csv": game::text_keys_file of game::recover_text_keys(wsc.rom),
//                     logged once with game::log_text_key_recovery
//   Japanese text     "text/ja.csv": game::export_text(wsc), with the places of the text keys
//                     read back from the "text/keys.csv" entry (game::read_text_keys_file): the
//                     build's own recovery, not yet in force while the archive is built
//   resource regions  every region's own name, in the order of game::resource_regions():
//                     game::extract_region(region, wsc)
//   field maps        the four names of game::map_file_names(n) for n = 1 to 210 where
//                     game::map_has_data(n, wsc, nullptr): game::extract_map(n, wsc), then
//                     map_cells_csv, map_attributes_csv, map_metatiles_csv, map_types_csv
//   light tags        game::LightTags::file(t) for each of LightTags::tilesets(): a LightTags
//                     seeded with seed(wsc, the tables of game::Session::of(wsc)), then json(t)
//   landmarks         "materials/landmarks.csv": game::LandmarkTags().csv()
const std::vector<WscStep> kWscSteps = {
    {"data tables",
     [](emu::Wsc& wsc, TmzContent& out) {
       for (const std::string& name : game::table_names()) {
         const std::string text = game::export_csv(name, wsc);
         out["tables/" + name + ".csv"] = std::vector<std::uint8_t>(text.begin(), text.end());
       }
     }},
    {"resource regions",
     [](emu::Wsc& wsc, TmzContent& out) {
       for (const game::ResourceRegion& region : game::resource_regions()) {
         out[region.path] = game::extract_region(region, wsc);
       }
     }},
    {"field maps",
     [](emu::Wsc& wsc, TmzContent& out) {
       for (std::uint32_t m = game::kFirstMap; m <= game::kLastMap; ++m) {
         if (!game::map_has_data(m, wsc, nullptr)) continue;
         const game::MapData map = game::extract_map(m, wsc);
         const std::array<std::string, 4> names = game::map_file_names(m);
         const std::string texts[4] = {game::map_cells_csv(map), game::map_attributes_csv(map),
                                       game::map_metatiles_csv(map), game::map_types_csv(map)};
         for (std::size_t i = 0; i < names.size(); ++i) {
           out[names[i]] = std::vector<std::uint8_t>(texts[i].begin(), texts[i].end());
         }
       }
     }},
    {"text keys",
     [](emu::Wsc& wsc, TmzContent& out) {
       const game::TextKeyRecovery recovery = game::recover_text_keys(wsc.rom);
       game::log_text_key_recovery(recovery);
       const std::string text = game::text_keys_file(recovery.places);
       out[std::string(kTextKeysMember)] = std::vector<std::uint8_t>(text.begin(), text.end());
     }},
    {"Japanese text",
     [](emu::Wsc& wsc, TmzContent& out) {
       // The build's own recovery, stored by the step before; not in force while building.
       game::TextKeyPlaces places = game::given_text_key_places();
       const auto keys = out.find(std::string(kTextKeysMember));
       if (keys != out.end()) {
         const std::string_view file(reinterpret_cast<const char*>(keys->second.data()),
                                     keys->second.size());
         std::string error;
         if (!game::read_text_keys_file(file, &places, &error)) {
           places = game::given_text_key_places();
         }
       }
       const std::string text = game::export_text(wsc, places);
       out["text/ja.csv"] = std::vector<std::uint8_t>(text.begin(), text.end());
     }},
    {"light tags",
     [](emu::Wsc& wsc, TmzContent& out) {
       // A set of its own: the builder may run beside the game on another thread.
       game::LightTags tags;
       tags.seed(wsc, &game::Session::of(wsc).tables);
       for (const int t : tags.tilesets()) {
         const std::string text = tags.json(t);
         out[tags.file(t)] = std::vector<std::uint8_t>(text.begin(), text.end());
       }
     }},
    {"landmarks",
     [](emu::Wsc&, TmzContent& out) {
       const std::string text = game::LandmarkTags().csv();
       out["materials/landmarks.csv"] = std::vector<std::uint8_t>(text.begin(), text.end());
     }},
};

// The "gb" steps, in order. Each joins with one line here and a new kResourceBuildId:
//   shared art        first: game::extract_gb_shared(rom, progress) merged into the content; the
//                     only step that reports progress (0.15 after the art, then up to 1); its
//                     error fails the build with the error's message
//   field maps        game::build_gb_field_maps(rom, authored, &content, error); false fails
const std::vector<GbStep> kGbSteps = {
    {"shared art",
     [](const GbInput& in, TmzContent& out, std::string* error) {
       try {
         out.merge(game::extract_gb_shared(in.rom, in.progress));
       } catch (const game::GbExtractError& failure) {
         if (error) *error = failure.what();
         return false;
       }
       return true;
     }},
    {"field maps",
     [](const GbInput& in, TmzContent& out, std::string* error) {
       return game::build_gb_field_maps(in.rom, in.authored, out, error);
     }},
};

// The headless machine the exporters read the cartridge through. It is never stepped.
std::unique_ptr<emu::Wsc> machine(const std::vector<std::uint8_t>& rom) {
  if (rom.empty() || (rom.size() & (rom.size() - 1)) != 0) return nullptr;
  auto wsc = std::make_unique<emu::Wsc>(rom, game::cartridge_sram_size(rom));
  // Exporters see the machine as the game runs it: with every translated routine bound.
  game::install(*wsc, nullptr);
  return wsc;
}

std::string text_of(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::span<const WscStep> wsc_steps() {
  return kWscSteps;
}
std::span<const GbStep> gb_steps() {
  return kGbSteps;
}

TmzContent build_wsc_resources(const std::vector<std::uint8_t>& rom) {
  return build_wsc_resources(rom, wsc_steps());
}

TmzContent build_wsc_resources(const std::vector<std::uint8_t>& rom,
                               std::span<const WscStep> steps) {
  TmzContent content;
  if (steps.empty()) return content;
  // A private machine (and, through it, a private session): the build shares no game state with
  // a game that may be running while the ROM screen rebuilds.
  const std::unique_ptr<emu::Wsc> wsc = machine(rom);
  if (!wsc) return content;
  for (const WscStep& step : steps) step.produce(*wsc, content);
  return content;
}

std::optional<TmzContent> build_gb_resources(const std::vector<std::uint8_t>& rom,
                                             const std::string& authored_dir,
                                             const BuildProgress& progress, std::string* error) {
  return build_gb_resources(rom, authored_dir, progress, error, gb_steps());
}

std::optional<TmzContent> build_gb_resources(const std::vector<std::uint8_t>& rom,
                                             const std::string& authored_dir,
                                             const BuildProgress& progress, std::string* error,
                                             std::span<const GbStep> steps) {
  const std::map<std::string, std::string> authored = read_authored_maps(authored_dir);
  const GbInput input{rom, authored, progress};
  TmzContent content;
  std::string why;
  for (const GbStep& step : steps) {
    if (!step.produce(input, content, &why)) {
      if (error) *error = why;
      return std::nullopt;
    }
  }
  return content;
}

std::map<std::string, std::string> read_authored_maps(const std::string& authored_dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  if (authored_dir.empty() || !fs::is_directory(authored_dir, ec)) return files;
  for (fs::directory_iterator it(authored_dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    std::error_code file_ec;
    if (path.extension() != ".csv" || !it->is_regular_file(file_ec)) continue;
    files[path.filename().string()] = text_of(read_file(path.string()));
  }
  return files;
}

std::string gb_resource_id(const std::string& authored_dir) {
  startup::Stage stage("GB authored input identity");
  const std::map<std::string, std::string> files = read_authored_maps(authored_dir);
  startup::mark("GB input hash (content; filesystem metadata not trusted)");
  std::string identity(kResourceBuildId);
  for (const auto& [name, text] : files) {
    identity += "\n" + name + ":" + to_hex(sha1(text));
  }
  return to_hex(sha1(identity));
}

}  // namespace tamrok::app
