/*
 * Answers where a text key's text and loading instruction lie, by laying recovered addresses over
 * the fixed rows of `kTextKeys`. An installation fills two arrays of atomics, and each later
 * question looks at the fixed row first and at the recovered slot only when the row lacks the
 * address. The slots use 0 for "none" while callers see kUnknownAddress, and `recovered`
 * translates between the two. Until something is installed, only the fixed rows answer.
 */
#include "game/text/text_key_places.h"

#include <atomic>
#include <cassert>
#include <string>

#include "core/debug_log.h"

namespace tamrok::game {
namespace {

// Recovered addresses; 0 stands for none (no text or instruction of the game lies at ROM 0).
std::array<std::atomic<std::uint32_t>, kTextKeyCount> recovered_texts{};
std::array<std::atomic<std::uint32_t>, kTextKeyCount> recovered_sites{};

// The acquire load pairs with the release store of the installation. Each slot is atomic by
// itself; a reader running during an installation could see some new and some old slots.
std::uint32_t recovered(const std::atomic<std::uint32_t>& slot) {
  const std::uint32_t address = slot.load(std::memory_order_acquire);
  return address == 0 ? kUnknownAddress : address;
}

}  // namespace

TextKeyPlaces given_text_key_places() {
  TextKeyPlaces places;
  for (std::size_t key = 0; key < kTextKeyCount; ++key) {
    places[key] = {kTextKeys[key].site, kTextKeys[key].text};
  }
  return places;
}

// Writes every slot, with 0 where nothing is taken, which is what erases an earlier installation.
// Text and site are judged separately, so a row with a known site can still take a recovered text.
void install_text_key_places(const TextKeyPlaces& places) {
  for (std::size_t key = 0; key < kTextKeyCount; ++key) {
    const TextKeyRow& row = kTextKeys[key];
    const TextKeyPlace& place = places[key];
    const bool text = !row.text_known && place.text != kUnknownAddress && place.text != 0;
    const bool site = !row.site_known && place.site != kUnknownAddress && place.site != 0;
    recovered_texts[key].store(text ? place.text : 0, std::memory_order_release);
    recovered_sites[key].store(site ? place.site : 0, std::memory_order_release);
  }
}

// Works because the given places hold kUnknownAddress exactly where a row is unknown, so each slot
// is stored as 0.
void clear_recovered_text_keys() {
  install_text_key_places(given_text_key_places());
}

TextKeyPlaces text_key_places_in_force() {
  TextKeyPlaces places;
  for (std::size_t key = 0; key < kTextKeyCount; ++key) {
    places[key] = {text_key_site(static_cast<TextKey>(key)),
                   text_key_address(static_cast<TextKey>(key))};
  }
  return places;
}

bool text_key_known(TextKey key) {
  return text_key_address(key) != kUnknownAddress;
}

std::uint32_t text_key_address(TextKey key) {
  assert(key < kTextKeyCount);
  const TextKeyRow& row = kTextKeys[key];
  // The fixed row is asked first, so a recovered address cannot replace it.
  return row.text_known ? row.text : recovered(recovered_texts[key]);
}

std::uint32_t text_key_site(TextKey key) {
  assert(key < kTextKeyCount);
  const TextKeyRow& row = kTextKeys[key];
  return row.site_known ? row.site : recovered(recovered_sites[key]);
}

std::vector<TextKey> unknown_text_keys() {
  std::vector<TextKey> keys;
  for (std::size_t key = 0; key < kTextKeyCount; ++key) {
    if (!text_key_known(static_cast<TextKey>(key))) keys.push_back(static_cast<TextKey>(key));
  }
  return keys;
}

// Looks only at the table passed in and ignores the installed slots; a missing site alone does not
// list a key.
std::vector<TextKey> unknown_text_keys(const TextKeyPlaces& places) {
  std::vector<TextKey> keys;
  for (std::size_t key = 0; key < kTextKeyCount; ++key) {
    if (places[key].text == kUnknownAddress) keys.push_back(static_cast<TextKey>(key));
  }
  return keys;
}

// Expects keys below kTextKeyCount, since each one indexes the name table directly.
std::size_t warn_unknown_text_keys(const char* pass, const std::vector<TextKey>& keys) {
  if (keys.empty()) return 0;
  std::string names;
  for (const TextKey key : keys) {
    if (!names.empty()) names += ", ";
    names += kTextKeys[key].name;
  }
  debug_log::warnf("text", "%s skips %zu text keys whose ROM text is unknown: %s", pass,
                   keys.size(), names.c_str());
  return keys.size();
}

}  // namespace tamrok::game
