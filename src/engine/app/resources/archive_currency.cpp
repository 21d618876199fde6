/*
 * Decides by stamp whether the two resource archives fit a ROM, rebuilds those that don't, and
 * reads them back under the same test. The expected stamps come from one pair of functions, so
 * writer and reader agree on what counts as current. Questions are asked cheapest first, and the
 * "gb" archive is looked at after the "wsc" one. A failure in the "gb" half leaves a finished
 * "wsc" archive in place, so the next run has just the other half to do.
 */
#include "app/resources/archive_currency.h"

#include <filesystem>
#include <system_error>

#include "app/rom/rom_check.h"
#include "app/rom/rom_identity.h"
#include "core/atomic_file.h"
#include "core/debug_log.h"
#include "core/read_file.h"
#include "core/sha1.h"
#include "game/gb/gb_art.h"
#include "game/gb/gb_layout.h"

namespace tamrok::app {
namespace {

// An archive that yields no stamp counts as stale, the same as one with a different stamp.
bool carries(const std::string& path, const TmzStamp& expected) {
  const std::optional<TmzStamp> stamp = read_tmz_stamp(path);
  return stamp && *stamp == expected;
}

void report(const BuildProgress& progress, float value) {
  if (progress) progress(value);
}

}  // namespace

std::string wsc_archive_path(const std::string& data_dir) {
  return data_dir + "wsc.tmz";
}
std::string gb_archive_path(const std::string& data_dir) {
  return data_dir + "gb.tmz";
}

TmzStamp wsc_stamp(const std::string& rom_sha1) {
  return TmzStamp{"wsc", std::string(kResourceBuildId), rom_sha1};
}

// Unlike the "wsc" identity, which is a constant of the program, this one is worked out from the
// map folder at each call. Callers that need it twice should keep the result.
TmzStamp gb_stamp(const std::string& rom_sha1, const std::string& gb_maps_dir) {
  return TmzStamp{"gb", gb_resource_id(gb_maps_dir), rom_sha1};
}

bool archives_current(const std::string& data_dir, const std::string& rom_sha1,
                      const std::string& gb_maps_dir) {
  if (!carries(wsc_archive_path(data_dir), wsc_stamp(rom_sha1))) return false;
  return carries(gb_archive_path(data_dir), gb_stamp(rom_sha1, gb_maps_dir));
}

bool archives_to_write(const std::string& data_dir, const std::vector<std::uint8_t>& rom,
                       const std::string& rom_sha1, const std::string& gb_maps_dir) {
  if (!carries(wsc_archive_path(data_dir), wsc_stamp(rom_sha1))) return true;
  if (carries(gb_archive_path(data_dir), gb_stamp(rom_sha1, gb_maps_dir))) return false;
  // check_image speaks by throwing. Just GbExtractError means that the image has no Game Boy art
  // to give; any other exception passes through to the caller.
  try {
    game::gb::check_image(rom);
  } catch (const game::GbExtractError&) {
    return false;
  }
  return true;
}

bool archives_need_rebuild(const std::string& data_dir, const std::string& rom_path,
                           const std::string& gb_maps_dir) {
  if (data_dir.empty() || rom_path.empty()) return false;
  const std::vector<std::uint8_t> rom = read_file(rom_path, kMaxRomBytes);
  if (rom.empty()) return false;
  const std::string digest = to_hex(sha1(rom));
  // The digest is compared before any archive is opened, so another ROM never leads to a rebuild,
  // whatever the archives hold.
  if (digest != supported_rom_sha1()) return false;
  return !archives_current(data_dir, digest, gb_maps_dir);
}

bool ensure_archives(const std::string& data_dir, const std::vector<std::uint8_t>& rom,
                     const std::string& rom_sha1, const std::string& gb_maps_dir,
                     const BuildProgress& progress, std::string* error) {
  return ensure_archives(data_dir, rom, rom_sha1, gb_maps_dir, progress, error, ResourceSteps{});
}

bool ensure_archives(const std::string& data_dir, const std::vector<std::uint8_t>& rom,
                     const std::string& rom_sha1, const std::string& gb_maps_dir,
                     const BuildProgress& progress, std::string* error,
                     const ResourceSteps& steps) {
  // Both stamps are read before anything is built; the Game Boy identity is hashed once.
  const std::string wsc_path = wsc_archive_path(data_dir);
  const std::string gb_path = gb_archive_path(data_dir);
  const TmzStamp want_wsc = wsc_stamp(rom_sha1);
  const TmzStamp want_gb = gb_stamp(rom_sha1, gb_maps_dir);
  const bool wsc_current = carries(wsc_path, want_wsc);
  const bool gb_current = carries(gb_path, want_gb);
  report(progress, 0.01f);

  // The order of the operands matters: the resources are built only if the stamp is stale, and the
  // write comes last, so a current archive costs no build.
  if (!wsc_current && !write_tmz(wsc_path, want_wsc, build_wsc_resources(rom, steps.wsc), error)) {
    return false;
  }
  report(progress, 0.06f);
  if (gb_current) {
    report(progress, 1.0f);
    return true;
  }

  BuildProgress inner;
  // The build's own 0 to 1 is squeezed into 0.06 to 0.90: 0.5 is reported as 0.06 + 0.84 * 0.5 =
  // 0.48. Without a callback inner stays empty too. Capturing progress by reference is fine as
  // long as inner is used within this call only.
  if (progress) inner = [&progress](float p) { progress(0.06f + 0.84f * p); };
  const std::optional<TmzContent> gb = build_gb_resources(rom, gb_maps_dir, inner, error, steps.gb);
  if (!gb) return false;
  report(progress, 0.98f);
  if (!write_tmz(gb_path, want_gb, *gb, error)) return false;
  report(progress, 1.0f);
  return true;
}

std::optional<TmzContent> read_archive(const std::string& path, const TmzStamp& expected,
                                       std::string* error) {
  // A link, a FIFO or a device at the archive's name was named by the writer, which left it
  // alone at this start; reading it could only add a second, vaguer line about the same file.
  if (!OwnFileReplaceable(path)) {
    if (error) error->clear();
    return std::nullopt;
  }
  // An archive that is not there (never built, or not kept: the demo cartridge carries no Game
  // Boy art, a read-only data folder keeps nothing) is no unreadable one.
  std::error_code ec;
  // symlink_status looks at the name itself without following a link, and the error_code form
  // reports trouble without throwing. The cleared error tells the caller that there is nothing to
  // report.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    if (error) error->clear();
    return std::nullopt;
  }
  std::optional<TmzContent> content = read_tmz(path, error);
  // Here *error keeps what read_tmz put there, which sets an unreadable archive apart from the
  // other empty results.
  if (!content) return std::nullopt;
  // The stamp is parsed from the content just read, not by opening the file again, so the stamp
  // tested belongs to the very bytes returned. A missing stamp member is treated as a mismatch.
  const auto member = content->find(kTmzStampMember);
  std::optional<TmzStamp> stamp;
  if (member != content->end()) {
    stamp = parse_tmz_stamp(std::string(member->second.begin(), member->second.end()));
  }
  if (!stamp || *stamp != expected) {
    debug_log::warnf("resources",
                     "%s was not built from this ROM by this version of the extraction; ignored",
                     path.c_str());
    if (error) error->clear();
    return std::nullopt;
  }
  return content;
}

}  // namespace tamrok::app
