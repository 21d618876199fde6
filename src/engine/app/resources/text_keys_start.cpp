/*
 * Puts the text-key addresses stored in the "wsc" archive in force for the run. The overload
 * taking a directory reads the archive under the cartridge's stamp and hands its content to the
 * other one, which parses the keys member and installs the result. Either way the outcome replaces
 * what an earlier call recovered.
 */
#include "app/resources/text_keys_start.h"

#include <string_view>

#include "app/resources/archive_currency.h"
#include "app/resources/resource_build.h"
#include "core/debug_log.h"
#include "game/text/recovery/text_keys_file.h"
#include "game/text/text_key_places.h"

namespace tamrok::app {

bool install_text_keys(const TmzContent& wsc_content) {
  // Clearing comes before the checks, so a missing or refused member cannot leave an earlier
  // call's addresses in force.
  game::clear_recovered_text_keys();
  const auto member = wsc_content.find(std::string(kTextKeysMember));
  if (member == wsc_content.end()) {
    debug_log::warnf("text", "wsc.tmz has no %s: only the known text addresses are used",
                     std::string(kTextKeysMember).c_str());
    return false;
  }
  const std::string_view text(reinterpret_cast<const char*>(member->second.data()),
                              member->second.size());
  game::TextKeyPlaces places;
  std::string error;
  if (!game::read_text_keys_file(text, &places, &error)) {
    debug_log::warnf("text", "wsc.tmz %s: %s (only the known text addresses are used)",
                     std::string(kTextKeysMember).c_str(), error.c_str());
    return false;
  }
  game::install_text_key_places(places);
  // Counted after the install so the new places are included: 3 unknown of 10 keys would log "7 of
  // 10".
  const std::size_t unknown = game::unknown_text_keys().size();
  debug_log::info("text: " + std::to_string(game::kTextKeyCount - unknown) + " of " +
                  std::to_string(game::kTextKeyCount) + " text addresses known");
  return true;
}

bool install_text_keys(const std::string& data_dir, const std::string& rom_sha1) {
  std::string error;
  const std::optional<TmzContent> content =
      read_archive(wsc_archive_path(data_dir), wsc_stamp(rom_sha1), &error);
  if (!content) {
    // The other overload, which clears for itself, is not reached on this path.
    game::clear_recovered_text_keys();
    // A stale archive was logged by read_archive; an unreadable one is named here.
    if (!error.empty()) {
      debug_log::warnf("text", "%s (only the known text addresses are used)", error.c_str());
    }
    return false;
  }
  return install_text_keys(*content);
}

}  // namespace tamrok::app
