#pragma once

// The songs the enhanced music arranges, named by sound key (the music-table index, or the
// effect-table index plus 18), and the small helpers around them: the stereo pan of a voice,
// the default soundfont and the process-wide low-spec switch.

#include <array>
#include <cstdint>
#include <string>

namespace tamrok::app {

// The arrangement records. A tick is a driver slot's tick count (`EnhancedFrame::Slot::ticks`);
// the music slots share one, the five cue songs (136, 137, 152, 153, 178) follow slots 0-2.

// From tick `from` on (folded into the song's cast loop) the voice plays with these settings.
struct Cast {
  std::int32_t from = 0;
  std::int32_t program = 0;
  std::int32_t bank = 0;
  std::int32_t volume = 0;
  std::int32_t transpose = 0;
  double pan = 0.0;  // percent of half the pan range
  bool enabled = true;
};

struct EnvelopePoint {
  std::int32_t tick = 0;
  double gain = 1.0;      // reached by the ramp
  double ramp_ms = 0.0;   // ramp length
  double delay_ms = 0.0;  // the ramp ends this long after the tick
};

// A gain curve over ticks, multiplied into the voice's gain; repeated every `period` ticks from
// `from` on (0: runs once).
struct Envelope {
  double start_gain = 1.0;
  std::int32_t from = 0;
  std::int32_t period = 0;
  const EnvelopePoint* points = nullptr;
  std::uint64_t point_count = 0;
};

// From tick `from` on the voice's gain is `gain`, reached by a ramp of `ramp_frames` frames
// that ends when the tick is reached.
struct Amplitude {
  std::int32_t from = 0;
  double gain = 1.0;
  std::int32_t ramp_frames = 0;
};

// One General MIDI voice answering a driver slot's instrument. The defaults are the idle lane's
// settings; the arrangement tables start from their own (a release tick, two semitones of bend,
// the noise keys).
struct Voice {
  std::int32_t slot = 0;           // driver slot 0-7 whose notes the voice plays
  std::int32_t instrument = 0;     // driver instrument it answers to
  std::int32_t program = 0;        // General MIDI program
  std::int32_t volume = 0;         // controller 7
  std::int32_t reverb = 0;         // controller 91, and the send reverb / 127
  std::int32_t rest_bridge = 0;    // longest rest, in ticks, a note sounds across
  std::int32_t release_ticks = 0;  // ticks from a rest or the track's end to the release
  std::int32_t bend_range = 0;     // pitch-wheel sensitivity in semitones
  bool follow = false;  // expression and pitch bend follow the channel while the note sounds
  bool noise = false;   // plays the handheld's noise channel, on MIDI channel 9
  std::array<std::int32_t, 8> noise_keys{};  // drum key for noise modes 0-7
  double gain = 1.0;                         // of the voice's own synthesizer output
  std::int32_t transpose = 0;
  std::int32_t attack = 64;   // controller 73
  std::int32_t release = 64;  // controller 72
  double hold = 1.0;          // note-length factor; 1: the driver ends the note
  const Amplitude* amplitudes = nullptr;
  std::uint64_t amplitude_count = 0;
  std::int32_t bank = 0;  // controller 0, sent with the program in layered songs
  bool enabled = true;    // may start notes
  const Cast* casts = nullptr;
  std::uint64_t cast_count = 0;
  const Envelope* envelopes = nullptr;
  std::uint64_t envelope_count = 0;
  const std::int32_t* notes = nullptr;  // ticks at which notes may start
  std::uint64_t note_count = 0;         // 0: any tick
  double pan = 0.0;                     // percent of half the pan range
};

// A drum hit on the music's tick clock: channel 9 plays the kit, channel 0 timpani.
struct Hit {
  double tick = 0.0;
  std::uint32_t channel = 9;
  std::uint32_t key = 0;
  std::uint32_t velocity = 0;
};

// One arranged song.
struct Song {
  std::int32_t key = 0;  // sound key: 135-154, 163 or 178
  float gain = 1.0f;     // output gain
  const Voice* voices = nullptr;
  std::uint64_t voice_count = 0;  // 2 to 14
  bool own_synths = false;  // every voice plays on a lane synthesizer; the main one stays silent
  std::int32_t kit = 0;     // drum kit program on channel 9 of the drum synthesizer
  std::int32_t loop_start = 0;
  std::int32_t loop_length = 0;  // 0: no loop; -1: the position stays at `loop_start`
  double drum_gain = 0.0;
  const Hit* hits = nullptr;  // ordered by tick
  std::uint64_t hit_count = 0;
  double boost_db = 0.0;  // extra drum gain inside [boost_from, boost_until) of the loop
  std::int32_t boost_from = 0;
  std::int32_t boost_until = 0;
  double boost_ramp_ms = 20.0;
  double trim = 1.0;  // second output gain factor
  bool off = false;   // an arranged song that is not played (the handheld's plays instead)
  std::int32_t cast_loop_start = 0;
  std::int32_t cast_loop_length = 0;  // 0: no loop
  bool layered = false;               // each voice keeps a lane of its own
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
// The voice limit of the soundfont synthesizers; below 32 it is their polyphony. Nothing in the
// program changes it from 32.
void set_enhanced_music_voices(int voices);
int enhanced_music_voices();
// Low spec or fewer than 32 voices: the renderers save synthesizers and work.
bool enhanced_music_economy();

// MIDI channel of voice `index` (0-14): 9 for a noise voice, else the index, skipping 9.
int voice_channel(const Voice& voice, int index);
// Whether voice `index` of `song` plays on a lane synthesizer of its own.
bool needs_lane(const Song& song, const Voice& voice);
// Synthesizers a selection of `song` takes besides the main one: drums and lanes.
int lane_count(const Song& song);
// The largest lane count of the songs table; the pool keeps twice as many ready.
int largest_lane_count();

}  // namespace tamrok::app
