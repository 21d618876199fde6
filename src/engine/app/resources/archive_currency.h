#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/resources/resource_build.h"
#include "app/resources/tmz_archive.h"

namespace tamrok::app {

// Whether the resource archives in the data directory are current for a cartridge, and the
// rebuild of the stale ones. An archive is current when its stamp equals the stamp this program
// would write now: same kind, same extraction identity, same ROM digest; nothing else (dates,
// sizes, program version) counts. The data directory ends with a separator, so the archive paths
// are plain concatenations. gb_maps_dir is the authored Game Boy map folder (base folder +
// "gb_maps").

std::string wsc_archive_path(const std::string& data_dir);  // data_dir + "wsc.tmz"
std::string gb_archive_path(const std::string& data_dir);   // data_dir + "gb.tmz"

// The stamps the archives for the ROM with digest rom_sha1 (40 hex digits) must carry.
TmzStamp wsc_stamp(const std::string& rom_sha1);
TmzStamp gb_stamp(const std::string& rom_sha1, const std::string& gb_maps_dir);

// Both archives carry exactly the expected stamps ("gb" is not looked at when "wsc" is stale).
bool archives_current(const std::string& data_dir, const std::string& rom_sha1,
                      const std::string& gb_maps_dir);
// Whether ensure_archives would write an archive for this image: the "wsc" one is not current,
// or the "gb" one is not and the image can carry Game Boy art (another cartridge's is refused at
// every start and nothing is written).
bool archives_to_write(const std::string& data_dir, const std::vector<std::uint8_t>& rom,
                       const std::string& rom_sha1, const std::string& gb_maps_dir);

// The shell's question at start, before the ROM is loaded: the file at rom_path is the supported
// cartridge (supported_rom_sha1()) and its archives are not current. False for an empty data
// directory or ROM path (nothing is read then), an unreadable file or any other ROM.
bool archives_need_rebuild(const std::string& data_dir, const std::string& rom_path,
                           const std::string& gb_maps_dir);

// Builds and writes the stale archives, "wsc" first. Progress, when given, is called on the
// calling thread with 0.01, 0.06, the Game Boy build's own values mapped into 0.06-0.90, 0.98 and
// 1.0, in that order ("gb" current: 0.01, 0.06, 1.0). True when both archives are current on
// return; false with *error when one could not be built or written (a "wsc" failure stops before
// "gb"). An existing archive is only ever replaced whole, atomically, never damaged.
bool ensure_archives(const std::string& data_dir, const std::vector<std::uint8_t>& rom,
                     const std::string& rom_sha1, const std::string& gb_maps_dir,
                     const BuildProgress& progress, std::string* error);

// The same with the build steps given (tests).
struct ResourceSteps {
  std::span<const WscStep> wsc = wsc_steps();
  std::span<const GbStep> gb = gb_steps();
};
bool ensure_archives(const std::string& data_dir, const std::vector<std::uint8_t>& rom,
                     const std::string& rom_sha1, const std::string& gb_maps_dir,
                     const BuildProgress& progress, std::string* error, const ResourceSteps& steps);

// An archive's content for use: read_tmz, kept only when its "tmz.json" member names `expected`.
// An archive left from another ROM or an older extraction (a rebuild that could not be written,
// a read-only data directory) must never reach the game, so it is ignored with a WARNING in
// "resources" logged here, and *error stays empty. An unreadable archive is not logged: *error
// names it, for the caller to report. Nothing in both cases.
std::optional<TmzContent> read_archive(const std::string& path, const TmzStamp& expected,
                                       std::string* error);

}  // namespace tamrok::app
