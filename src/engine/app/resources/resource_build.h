#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/resources/tmz_archive.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::app {

// The content of the two resource archives, extracted from the cartridge: "wsc" (everything the
// host reads from the handheld game: data tables, Japanese text, graphics and raw regions, field
// maps, light and landmark tags) and "gb" (the Game Boy edition's art, tables and effects carried
// in the cartridge, plus field maps built from the authored CSV files shipped beside the
// program). Writing the archives and deciding when to build is archive_currency's job.

// The identity of the resource extraction: the "wsc" archive's stamp carries it, the "gb"
// identity and every derived-data cache key begin with it, so changing it makes every archive
// and cache built by an older extraction stale. Change it whenever a step below is added or an
// exporter's output changes: replace it with 64 fresh random lower-case hex digits
// (python3 -c 'import secrets; print(secrets.token_hex(32))'). Random values, unlike a counter,
// never collide when two changes are made apart.
inline constexpr std::string_view kResourceBuildId =
    "766efd7aeb4b5cb68b3722b711765adfb2fe829969ef68dbdabc6c27f041ccb4";

using BuildProgress = std::function<void(float)>;

// One step of the "wsc" build: adds its entries to the content map, reading the cartridge through
// the extraction machine (never stepped). A later step's entry replaces an earlier one's of the
// same name.
struct WscStep {
  const char* what;  // what the step exports
  void (*produce)(emu::Wsc& wsc, TmzContent& out);
};

// What a "gb" step works from.
struct GbInput {
  const std::vector<std::uint8_t>& rom;
  const std::map<std::string, std::string>& authored;  // authored map files: name to text
  const BuildProgress& progress;  // 0 to 1; may be empty; only the shared extraction reports
};

// One step of the "gb" build. False, with *error, fails the whole build.
struct GbStep {
  const char* what;
  bool (*produce)(const GbInput& input, TmzContent& out, std::string* error);
};

// The steps in the order their entries are produced.
std::span<const WscStep> wsc_steps();
std::span<const GbStep> gb_steps();

// The "wsc" content. No failure: an exporter that finds nothing yields an empty or short text.
// An image that cannot be a cartridge (empty, or not a power of two in size) yields nothing.
TmzContent build_wsc_resources(const std::vector<std::uint8_t>& rom);
TmzContent build_wsc_resources(const std::vector<std::uint8_t>& rom,
                               std::span<const WscStep> steps);

// The "gb" content, from the cartridge and the authored map folder (the program's base folder +
// "gb_maps"; empty or missing: no authored maps). Nothing, with *error, when a step fails; an
// empty map is a successful build that found nothing.
std::optional<TmzContent> build_gb_resources(const std::vector<std::uint8_t>& rom,
                                             const std::string& authored_dir,
                                             const BuildProgress& progress, std::string* error);
std::optional<TmzContent> build_gb_resources(const std::vector<std::uint8_t>& rom,
                                             const std::string& authored_dir,
                                             const BuildProgress& progress, std::string* error,
                                             std::span<const GbStep> steps);

// The authored map files: every regular file (links followed) directly in `authored_dir` whose
// extension is exactly ".csv", keyed by file name. An unreadable file counts as empty.
std::map<std::string, std::string> read_authored_maps(const std::string& authored_dir);

// The Game Boy input identity, 40 lower-case hex digits: the SHA-1 of kResourceBuildId followed,
// per authored file in name order, by LF, its name, ':' and the SHA-1 of its bytes. It depends on
// nothing else (not on times, sizes or the folder's path), so any edit, addition, removal or
// renaming of an authored file makes the "gb" archive stale.
std::string gb_resource_id(const std::string& authored_dir);

}  // namespace tamrok::app
