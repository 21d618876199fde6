/*
 * Finds the arrangement for a sound key and the default soundfont, keeps two process-wide
 * settings, and works out channels and synthesizer counts for a song. The settings are relaxed
 * atomics: threads may set and read them freely, but they order no other data. Economy is derived
 * from both at each call, so a change shows at the next question. The lane counts rest on
 * needs_lane(), the same test select() uses when it takes synthesizers.
 */
#include "app/music/enhanced_songs.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace tamrok::app {
namespace {

constexpr int kFirstKey = 135;
constexpr int kLastKey = 178;
constexpr int kNone = -1;
// Key 135 + i → its row in `songs`.
constexpr int kRowOfKey[kLastKey - kFirstKey + 1] = {
    1,     20,    21,    0,     2,     17,    3,     4,     5,     6,     7,
    8,     9,     10,    11,    12,    13,    14,    15,    16,    kNone, kNone,
    kNone, kNone, kNone, kNone, kNone, kNone, 18,    kNone, kNone, kNone, kNone,
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, 19,
};

std::atomic<bool> g_low_spec{false};
std::atomic<int> g_music_voices{32};

bool regular_file(const std::string& path) {
  // With an error code the check returns false for a missing or unreadable path instead of
  // throwing.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

const Song* enhanced_song(int key) {
  if (key < kFirstKey || key > kLastKey) return nullptr;
  // Key 139 is entry 4 and gives row 2; key 155 is entry 20, which has no row, so the result is
  // null.
  const int row = kRowOfKey[key - kFirstKey];
  return row == kNone ? nullptr : &songs[row];
}

int enhanced_pan(int center, double percent) {
  // From centre 64, 50 percent gives 95.5 and rounds to 96, while -50 percent gives 32.5 and
  // rounds to 32.
  const double pan = std::nearbyint(center + percent * 63.0 / 100.0);  // ties to even
  return static_cast<int>(std::clamp(pan, 0.0, 127.0));
}

std::string default_soundfont(const std::string& base, const char* data_dirs) {
  if (!base.empty()) {
    const std::string beside = base + "soundfonts/GeneralUser-GS.sf2";
    if (regular_file(beside)) return beside;
  }
  // Debian does not package GeneralUser GS; its General MIDI soundfonts register themselves
  // under this name.
  std::string_view dirs = data_dirs != nullptr && *data_dirs != '\0'
                              ? std::string_view(data_dirs)
                              : std::string_view("/usr/local/share/:/usr/share/");
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    // Without a further colon the length is npos, which takes all that remains.
    std::string dir(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    // Has to come before back(), which is undefined on an empty string; "/a::/b" yields such an
    // entry.
    if (dir.empty()) continue;
    if (dir.back() != '/') dir += '/';
    const std::string path = dir + "sounds/sf2/default-GM.sf2";
    if (regular_file(path)) return path;
  }
  return {};
}

std::string default_soundfont() {
  // A null base path becomes an empty string, which skips the search beside the program.
  const char* base = SDL_GetBasePath();
  return default_soundfont(base != nullptr ? base : "", std::getenv("XDG_DATA_DIRS"));
}

void set_enhanced_music_low_spec(bool low_spec) {
  g_low_spec.store(low_spec, std::memory_order_relaxed);
}

bool enhanced_music_low_spec() {
  return g_low_spec.load(std::memory_order_relaxed);
}

void set_enhanced_music_voices(int voices) {
  g_music_voices.store(voices, std::memory_order_relaxed);
}

int enhanced_music_voices() {
  return g_music_voices.load(std::memory_order_relaxed);
}

bool enhanced_music_economy() {
  return enhanced_music_low_spec() || enhanced_music_voices() < 32;
}

int voice_channel(const Voice& voice, int index) {
  if (voice.noise) return 9;
  // Index 8 stays 8, 9 becomes 10 and 14 becomes 15, the last MIDI channel.
  return index <= 8 ? index : index + 1;  // channel 9 stays free for the drums
}

bool needs_lane(const Song& song, const Voice& voice) {
  return song.own_synths || voice.gain != 1.0 || voice.amplitude_count != 0 ||
         voice.envelope_count != 0;
}

int lane_count(const Song& song) {
  // The drums share one synthesizer however many hits there are.
  int count = song.hit_count != 0 ? 1 : 0;
  for (std::uint64_t i = 0; i < song.voice_count; ++i) {
    if (needs_lane(song, song.voices[i])) ++count;
  }
  return count;
}

int largest_lane_count() {
  int largest = 0;
  for (const Song& song : songs) largest = std::max(largest, lane_count(song));
  return largest;
}

}  // namespace tamrok::app
