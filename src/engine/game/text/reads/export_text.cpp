#include "game/text/reads/export_text.h"

#include <string>
#include <vector>

#include "core/debug_log.h"
#include "game/text/translation_export.h"

namespace tamrok::game {

std::string export_text(const emu::Wsc& wsc) {
  return export_text(wsc, text_key_places_in_force());
}

std::string export_text(const emu::Wsc& wsc, const TextKeyPlaces& places) {
  std::vector<std::string> skipped;
  std::string text = export_text(wsc.rom, places, &skipped);
  if (!skipped.empty()) {
    std::string names;
    for (const std::string& name : skipped) {
      if (!names.empty()) names += ", ";
      names += name;
    }
    // Hundreds of routine names would make one line of many thousand characters: the terminal
    // gets the count, the log the names.
    debug_log::warn_detail("text",
                           "text/ja.csv: " + std::to_string(skipped.size()) +
                               " rows left out, their ROM address is not known",
                           names);
  }
  return text;
}

}  // namespace tamrok::game
