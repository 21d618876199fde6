#pragma once

// The songs the enhanced music arranges, named by sound key (the music-table index, or the
// effect-table index plus 18), and the small helpers around them: the stereo pan of a voice,
// the default soundfont and the process-wide low-spec switch.

#include <cstdint>
#include <string>

namespace tamrok::app {

// One arranged song. The arrangement itself (voices, drums, gains) comes with the soundfont
// renderer; what the observer and the shell need of it is here.
struct Song {
  std::int32_t key = 0;  // sound key: 135-154, 163 or 178
  bool off = false;      // an arranged song that is not played (the handheld's plays instead)
};

inline constexpr int kSongCount = 22;
extern const Song songs[kSongCount];

// The arrangement of a sound key, or null when the key has none (every key outside 135-154,
// 163 and 178).
const Song* enhanced_song(int key);

// A pan `percent` of full width either side of `center`: center + percent × 63 / 100, rounded
// to nearest with ties to even, clamped to 0-127.
int enhanced_pan(int center, double percent);

// The soundfont used when the settings name none: "soundfonts/GeneralUser-GS.sf2" beside the
// program; else the system's default General MIDI soundfont, "sounds/sf2/default-GM.sf2" under
// the system data folders ($XDG_DATA_DIRS, else /usr/local/share and /usr/share); else empty.
// Only regular files count.
std::string default_soundfont();
// The same with the program's folder (ending in a separator; empty: unknown) and the value of
// XDG_DATA_DIRS (null: unset) given.
std::string default_soundfont(const std::string& base, const char* data_dirs);

// The "lospec" pacing: the enhanced music spares the processor.
void set_enhanced_music_low_spec(bool low_spec);
bool enhanced_music_low_spec();

}  // namespace tamrok::app
