#pragma once

// Where each text key's text lies in the cartridge, as far as it is known. `kTextKeys` holds the
// addresses known without a cartridge; the rest are recovered from the user's cartridge when the
// resource archive is built (game/text/recovery) and put in force at start. Everything that
// needs a key's ROM text (the text reads, the translation export, a native deciding whether it
// can run) asks here, never `kTextKeys` directly.
//
// The recovered rows are process-wide: one supported cartridge per run. They are installed on
// the main thread before the game runs; the archive build on a worker thread works from its own
// recovery result and never reads them, but the reads are atomic all the same.

#include <array>
#include <cstdint>
#include <vector>

#include "game/text/text_keys.h"

namespace tamrok::game {

// A key's loading instruction and its text, as ROM addresses; kUnknownAddress where not known.
struct TextKeyPlace {
  std::uint32_t site = kUnknownAddress;
  std::uint32_t text = kUnknownAddress;
  bool operator==(const TextKeyPlace&) const = default;
};
using TextKeyPlaces = std::array<TextKeyPlace, kTextKeyCount>;

// The places `kTextKeys` gives.
TextKeyPlaces given_text_key_places();

// Puts the places of a recovery in force. Only what the given rows leave unknown is taken: a
// given address always stands. Replaces an earlier installation.
void install_text_key_places(const TextKeyPlaces& places);
// Drops every recovered place: only the given rows stand again.
void clear_recovered_text_keys();

// The places in force: the given rows with the installed recovery laid over them.
TextKeyPlaces text_key_places_in_force();

// The key's text address is known (given or recovered): its ROM text can be read.
bool text_key_known(TextKey key);
// The key's text address, or kUnknownAddress.
std::uint32_t text_key_address(TextKey key);
// The address of the key's loading instruction (0 for a table text), or kUnknownAddress.
std::uint32_t text_key_site(TextKey key);
// Every key whose text address is not known, in key order (what export and coverage skip):
// of the places in force, or of a table of places (the archive build works from its own
// recovery, read back from its "text/keys.csv" entry, before anything is in force).
std::vector<TextKey> unknown_text_keys();
std::vector<TextKey> unknown_text_keys(const TextKeyPlaces& places);
// The one WARNING in "text" of a pass that skips these keys ("the translation export"), naming
// every one; nothing when the list is empty. Returns the number skipped.
std::size_t warn_unknown_text_keys(const char* pass, const std::vector<TextKey>& keys);

}  // namespace tamrok::game
