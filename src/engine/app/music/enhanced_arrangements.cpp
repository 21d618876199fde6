// The arrangements of the 22 songs the enhanced music plays: which General MIDI voice answers
// which driver slot and instrument, the automation of song 142 and the three drum parts.

#include <cstddef>

#include "app/music/enhanced_songs.h"

namespace tamrok::app {
namespace {

// Every arranged voice bends two semitones and maps the noise modes to these drum keys.
constexpr Voice voice(int slot, int instrument, int program, int volume, int reverb, double pan,
                      int rest_bridge, bool follow) {
  // Fields without a parameter get the shared values set here or keep the defaults of Voice. The
  // with_ helpers take such a voice by value and return it with single fields changed, so they
  // nest in any order.
  Voice v;
  v.slot = slot;
  v.instrument = instrument;
  v.program = program;
  v.volume = volume;
  v.reverb = reverb;
  v.pan = pan;
  v.rest_bridge = rest_bridge;
  v.follow = follow;
  v.release_ticks = 1;
  v.bend_range = 2;
  // General MIDI percussion keys: 38 and 40 are snares, 42 and 46 the closed and open hi-hat, 49 a
  // crash cymbal, 45 a low tom and 36 the bass drum.
  v.noise_keys = {38, 38, 42, 46, 49, 40, 45, 36};
  return v;
}
constexpr Voice with_gain(Voice v, double gain) {
  v.gain = gain;
  return v;
}
constexpr Voice with_transpose(Voice v, int transpose) {
  v.transpose = transpose;
  return v;
}
constexpr Voice with_bank(Voice v, int bank) {
  v.bank = bank;
  return v;
}
// A voice that starts disabled can be switched on later by a cast, as row 8 of song 142 is at tick
// 2329.
constexpr Voice with_enabled(Voice v, bool enabled) {
  v.enabled = enabled;
  return v;
}
constexpr Voice with_release_ticks(Voice v, int ticks) {
  v.release_ticks = ticks;
  return v;
}
constexpr Voice with_attack_release(Voice v, int attack, int release) {
  v.attack = attack;
  v.release = release;
  return v;
}
constexpr Voice with_hold(Voice v, double hold) {
  v.hold = hold;
  return v;
}
// The voice keeps a pointer to the array and not a copy, so the array must have static storage, as
// the tables below do. N comes from the array's type, so the count cannot disagree with the rows.
// The envelope, amplitude and note helpers work the same way.
template <std::size_t N>
constexpr Voice with_casts(Voice v, const Cast (&casts)[N]) {
  v.casts = casts;
  v.cast_count = N;
  return v;
}
template <std::size_t N>
constexpr Voice with_envelopes(Voice v, const Envelope (&envelopes)[N]) {
  v.envelopes = envelopes;
  v.envelope_count = N;
  return v;
}
template <std::size_t N>
constexpr Voice with_amplitudes(Voice v, const Amplitude (&amplitudes)[N]) {
  v.amplitudes = amplitudes;
  v.amplitude_count = N;
  return v;
}
template <std::size_t N>
constexpr Voice with_notes(Voice v, const std::int32_t (&notes)[N]) {
  v.notes = notes;
  v.note_count = N;
  return v;
}
template <std::size_t N>
constexpr Envelope curve(std::int32_t from, std::int32_t period, const EnvelopePoint (&points)[N]) {
  return {1.0, from, period, points, N};
}

// Song 142's casts: the lead moves to the strings at the loop and the layered leads fall silent.
constexpr Cast voice_142_0_casts[] = {{577, 48, 0, 110, 0, -30, true}};
// Rows 1 to 4 carry the same cast as row 0 except for the last field: false silences them at 577,
// which leaves the strings of row 0 alone on slot 4.
constexpr Cast voice_142_1_casts[] = {{577, 48, 0, 110, 0, -30, false}};
constexpr Cast voice_142_2_casts[] = {{577, 48, 0, 110, 0, -30, false}};
constexpr Cast voice_142_3_casts[] = {{577, 48, 0, 110, 0, -30, false}};
constexpr Cast voice_142_4_casts[] = {{577, 48, 0, 110, 0, -30, false}};
// Trumpet an octave down from the start, at pitch from 385, then choir an octave down from 2329.
constexpr Cast voice_142_7_casts[] = {{0, 56, 0, 116, -12, 15, true},
                                      {385, 56, 0, 116, 0, 15, true},
                                      {2329, 52, 0, 127, -12, 0, true}};
// The same ticks as row 7, but silent until 2329, where the church organ joins the choir of row 7,
// also an octave down.
constexpr Cast voice_142_8_casts[] = {{0, 56, 0, 116, -12, 15, false},
                                      {385, 56, 0, 116, 0, 15, false},
                                      {2329, 19, 0, 127, -12, 0, true}};
constexpr Cast voice_145_3_casts[] = {{513, 59, 0, 113, 0, 15, true}};

// Song 142's six gain curves.
constexpr EnvelopePoint points_a[] = {{457, 0.7079457844, 500, 0}, {553, 1.0, 500, 500}};
constexpr EnvelopePoint points_b[] = {{2881, 1.678804018, 26.5, 0}, {3095, 1.0, 26.5, 0}};
// The 1.0 at 577 lets a new round of the loop start without the lift that the round before reached
// at 2329.
constexpr EnvelopePoint points_c[] = {{577, 1.0, 20, 0}, {2329, 1.188502227, 26.5, 0}};
constexpr EnvelopePoint points_d[] = {{2497, 1.258925412, 26.5, 0},
                                      {2711, 1.0, 26.5, 0},
                                      {3265, 1.258925412, 26.5, 0},
                                      {3479, 1.0, 26.5, 0}};
constexpr EnvelopePoint points_e[] = {{2113, 1.995262315, 0, 0}, {2327, 1.0, 26.5, 0}};
// Mirrors points_c: 1.188502227 times 0.8413951416 is 1, so from 2329 rows 7 and 8 drop by the
// factor by which the other rows rise.
constexpr EnvelopePoint points_f[] = {{577, 1.0, 20, 0}, {2329, 0.8413951416, 26.5, 0}};
// Both points lie before tick 577, so this curve belongs to the part ahead of the loop and has no
// period.
constexpr Envelope curve_a = curve(0, 0, points_a);
// Start 577 and period 3072 repeat the loop of song_142() and have to change with it. A round ends
// at 577 + 3072 = 3649, after the last point, 3479.
constexpr Envelope curve_b = curve(577, 3072, points_b);
constexpr Envelope curve_c = curve(577, 3072, points_c);
constexpr Envelope curve_d = curve(577, 3072, points_d);
constexpr Envelope curve_e = curve(577, 3072, points_e);
constexpr Envelope curve_f = curve(577, 3072, points_f);

constexpr Envelope voice_142_0_envelopes[] = {curve_a, curve_b, curve_c};
constexpr Envelope voice_142_1_envelopes[] = {curve_a, curve_b, curve_c};
constexpr Envelope voice_142_2_envelopes[] = {curve_a, curve_b, curve_c};
constexpr Envelope voice_142_3_envelopes[] = {curve_a, curve_b, curve_c};
constexpr Envelope voice_142_4_envelopes[] = {curve_a, curve_b, curve_c};
constexpr Envelope voice_142_5_envelopes[] = {curve_a, curve_d, curve_c};
constexpr Envelope voice_142_6_envelopes[] = {curve_a, curve_d, curve_c};
constexpr Envelope voice_142_7_envelopes[] = {curve_a, curve_e, curve_f};
constexpr Envelope voice_142_8_envelopes[] = {curve_a, curve_e, curve_f};
// Rows 9 and 10, the bass, leave out curve_a, so the drop to 0.7079457844 at 457 that the other
// rows make does not apply to them.
constexpr Envelope voice_142_9_envelopes[] = {curve_c};
constexpr Envelope voice_142_10_envelopes[] = {curve_c};
constexpr Envelope voice_142_11_envelopes[] = {curve_a, curve_c};
constexpr Envelope voice_142_12_envelopes[] = {curve_a, curve_c};
constexpr Envelope voice_142_13_envelopes[] = {curve_a, curve_c};

constexpr Amplitude voice_145_3_amplitudes[] = {{513, 1.396368361, 2}};
// Voice 10 of song 142 starts notes only at these ticks.
constexpr std::int32_t voice_142_10_notes[] = {457, 481};

// The arguments are slot, instrument, program, volume, reverb, pan, rest bridge and follow, with
// programs counted from 0. Two rows for one slot here answer different instruments: slot 7 sounds
// a clarinet (71) for instrument 5 and a flute (73) for instrument 11.
constexpr Voice voices_138[] = {
    voice(4, 7, 56, 110, 50, 15, 2, true),  voice(5, 3, 48, 88, 60, 10, 2, true),
    voice(6, 5, 45, 95, 35, 30, 0, false),  voice(7, 5, 71, 78, 50, 10, 2, true),
    voice(7, 11, 73, 92, 60, -10, 2, true),
};
constexpr Voice voices_135[] = {
    voice(4, 13, 73, 106, 45, -10, 2, true), voice(5, 5, 46, 92, 45, -25, 0, false),
    voice(6, 4, 48, 110, 58, -30, 2, true),  voice(6, 5, 71, 88, 45, 10, 1, true),
    voice(7, 14, 73, 66, 45, -10, 2, true),
};
constexpr Voice voices_139[] = {
    voice(4, 3, 48, 92, 58, -30, 2, true),
    voice(5, 5, 68, 104, 45, -10, 2, true),
    voice(6, 0, 32, 78, 35, 0, 0, false),
    voice(7, 3, 49, 58, 58, 10, 2, true),
};
constexpr Voice voices_141[] = {
    voice(4, 3, 48, 95, 60, -30, 1, true),
    voice(4, 4, 45, 89, 45, 25, 0, false),
    voice(5, 5, 43, 120, 40, 30, 1, true),
    voice(6, 3, 40, 102, 50, -30, 1, true),
    with_gain(voice(6, 13, 73, 66, 50, -10, 2, true), 2),
    voice(7, 13, 42, 80, 50, 25, 2, true),
};
// The position of a row, from 0, is the number in the names of its casts and envelopes, so rows
// cannot be moved without them. Rows 0 to 4 all answer slot 4, instrument 5: until 577 one driver
// note sounds choir (52) at three octaves and organ (19) at two. Rows 5 and 6 double slot 5 an
// octave apart, and row 10 strengthens the bass of row 9 on two notes.
constexpr Voice voices_142[] = {
    with_envelopes(with_casts(voice(4, 5, 52, 127, 58, 0, 1, true), voice_142_0_casts),
                   voice_142_0_envelopes),
    with_envelopes(
        with_casts(with_transpose(voice(4, 5, 52, 127, 58, 0, 1, true), -12), voice_142_1_casts),
        voice_142_1_envelopes),
    with_envelopes(with_casts(voice(4, 5, 19, 127, 58, 0, 1, true), voice_142_2_casts),
                   voice_142_2_envelopes),
    with_envelopes(
        with_casts(with_transpose(voice(4, 5, 19, 127, 58, 0, 1, true), -12), voice_142_3_casts),
        voice_142_3_envelopes),
    with_envelopes(
        with_casts(with_transpose(voice(4, 5, 52, 127, 58, 0, 1, true), 12), voice_142_4_casts),
        voice_142_4_envelopes),
    with_envelopes(with_bank(with_gain(voice(5, 4, 30, 127, 60, -12, 2, true), 0.5192218662), 8),
                   voice_142_5_envelopes),
    with_envelopes(
        with_transpose(with_gain(voice(5, 4, 30, 127, 60, -12, 2, true), 0.7949122621), -12),
        voice_142_6_envelopes),
    with_envelopes(with_casts(voice(5, 5, 56, 116, 45, 15, 2, true), voice_142_7_casts),
                   voice_142_7_envelopes),
    with_envelopes(
        with_casts(with_enabled(voice(5, 5, 56, 116, 45, 15, 2, true), false), voice_142_8_casts),
        voice_142_8_envelopes),
    with_envelopes(with_gain(voice(6, 0, 33, 74, 35, 0, 0, false), 1.686793523),
                   voice_142_9_envelopes),
    with_notes(with_envelopes(with_gain(voice(6, 0, 33, 74, 35, 0, 0, false), 0.9865940486),
                              voice_142_10_envelopes),
               voice_142_10_notes),
    with_envelopes(voice(7, 13, 57, 72, 45, 25, 2, true), voice_142_11_envelopes),
    with_envelopes(voice(7, 5, 48, 71, 58, 10, 1, true), voice_142_12_envelopes),
    with_envelopes(voice(7, 6, 49, 73, 45, 10, 0, true), voice_142_13_envelopes),
};
// The first row stacks four helpers on one voice: gain 2, no release ticks, attack and release 0,
// and a hold of 0.35. The bass on slot 6 is moved an octave below the driver's notes.
constexpr Voice voices_143[] = {
    with_hold(with_attack_release(
                  with_gain(with_release_ticks(voice(4, 5, 48, 88, 58, 15, 0, true), 0), 2), 0, 0),
              0.35),
    voice(5, 5, 48, 108, 58, -30, 1, true),
    with_transpose(voice(6, 5, 33, 95, 35, 0, 0, false), -12),
    voice(7, 3, 49, 55, 58, 10, 1, true),
    voice(7, 4, 52, 90, 58, 0, 2, true),
    voice(7, 5, 71, 70, 45, 10, 1, true),
};
constexpr Voice voices_144[] = {
    voice(4, 4, 71, 109, 55, 10, 2, true),
    voice(5, 5, 68, 93, 50, -10, 2, true),
    voice(6, 3, 42, 101, 40, 25, 1, true),
    voice(7, 5, 46, 96, 50, -25, 0, false),
};
// Row 3, for slot 5 and instrument 4, has both a cast and an amplitude, and both start at tick
// 513.
constexpr Voice voices_145[] = {
    voice(4, 13, 40, 90, 45, -30, 2, true),
    voice(4, 5, 48, 114, 58, -30, 1, true),
    voice(5, 13, 60, 76, 45, -20, 2, true),
    with_casts(with_amplitudes(with_gain(voice(5, 4, 59, 113, 45, 15, 2, true), 2.462987074),
                               voice_145_3_amplitudes),
               voice_145_3_casts),
    with_transpose(voice(6, 3, 33, 85, 35, 0, 0, false), -12),
    voice(7, 4, 60, 74, 55, -20, 2, true),
    voice(7, 5, 49, 74, 58, 10, 1, true),
};
constexpr Voice voices_146[] = {
    voice(4, 5, 32, 98, 35, 0, 1, false),
    voice(5, 4, 73, 103, 45, -10, 2, true),
    voice(6, 13, 46, 102, 45, -25, 0, false),
    voice(7, 13, 73, 66, 45, -10, 2, true),
};
constexpr Voice voices_147[] = {
    voice(4, 4, 60, 102, 55, -20, 2, true), voice(4, 5, 45, 120, 45, 25, 0, false),
    voice(5, 4, 71, 106, 50, 10, 1, true),  voice(6, 5, 33, 84, 35, 0, 0, false),
    voice(7, 5, 68, 87, 50, -10, 1, true),
};
constexpr Voice voices_148[] = {
    with_release_ticks(voice(4, 5, 6, 96, 45, -25, 0, false), 0),
    voice(5, 5, 32, 93, 35, 0, 0, false),
    voice(6, 13, 73, 86, 50, -10, 2, true),
    voice(6, 14, 79, 95, 55, -10, 0, true),
    voice(7, 5, 68, 87, 50, -10, 1, true),
    voice(7, 11, 74, 101, 55, -10, 0, true),
};
constexpr Voice voices_149[] = {
    voice(4, 4, 56, 106, 45, 15, 2, true),
    voice(5, 5, 56, 85, 45, 15, 2, true),
    voice(6, 1, 33, 84, 35, 0, 0, false),
    voice(7, 4, 13, 75, 45, -25, 0, false),
};
constexpr Voice voices_150[] = {
    voice(4, 5, 42, 101, 45, 25, 2, true),  voice(5, 5, 68, 91, 50, -10, 2, true),
    voice(6, 4, 46, 74, 55, -25, 0, false), voice(7, 13, 71, 78, 55, 10, 1, true),
    voice(7, 14, 73, 62, 55, -10, 2, true),
};
constexpr Voice voices_151[] = {
    voice(4, 13, 73, 99, 50, -10, 2, true), voice(5, 4, 71, 115, 55, 10, 2, true),
    voice(5, 5, 42, 118, 40, 25, 2, true),  voice(6, 6, 46, 80, 50, -25, 0, false),
    voice(6, 14, 79, 89, 60, -10, 2, true), voice(7, 6, 48, 102, 55, -30, 1, true),
    voice(7, 14, 79, 72, 60, -10, 2, true),
};
// A cue: its rows sit on slots 0 to 2, which are effect slots, where the songs above use 4 to 7.
// The same goes for 153, 178, 136 and 137, the other keys of kMusicCues.
constexpr Voice voices_152[] = {
    voice(0, 5, 56, 100, 45, 15, 0, true),
    voice(1, 5, 56, 120, 45, 15, 0, true),
    voice(2, 4, 60, 101, 45, -20, 0, true),
};
constexpr Voice voices_153[] = {
    voice(0, 4, 80, 60, 45, 0, 0, false),
    voice(1, 4, 80, 105, 45, 0, 0, false),
};
constexpr Voice voices_154[] = {
    voice(4, 5, 45, 120, 50, 25, 0, false),
    voice(5, 4, 71, 111, 50, 10, 2, true),
    voice(6, 3, 42, 102, 40, 25, 0, true),
    voice(7, 13, 73, 75, 60, -10, 2, true),
};
// Instruments 5 and 4 of slot 4 both give strings at nearly the same volume, 103 and 104, so a
// switch between them hardly changes the sound; instrument 14 gives a celesta (8).
constexpr Voice voices_140[] = {
    voice(4, 5, 48, 103, 50, -30, 2, true),   voice(4, 4, 48, 104, 50, -30, 2, true),
    voice(4, 14, 8, 113, 55, -25, 0, false),  voice(5, 5, 45, 95, 40, 25, 0, false),
    voice(5, 9, 42, 70, 45, 25, 1, true),     voice(6, 5, 48, 95, 58, 10, 2, true),
    voice(6, 4, 60, 65, 58, -20, 2, true),    voice(6, 13, 73, 62, 55, -10, 2, true),
    voice(7, 13, 71, 65, 55, 10, 1, true),    voice(7, 5, 68, 61, 50, -10, 1, true),
    voice(7, 14, 46, 112, 55, -25, 0, false),
};
// The same four rows as song 146; the two songs differ in key and song gain.
constexpr Voice voices_163[] = {
    voice(4, 5, 32, 98, 35, 0, 1, false),
    voice(5, 4, 73, 103, 45, -10, 2, true),
    voice(6, 13, 46, 102, 45, -25, 0, false),
    voice(7, 13, 73, 66, 45, -10, 2, true),
};
// Like song 152 except for two volumes: 103 instead of 100 on slot 0, and 93 instead of 101 on
// slot 2.
constexpr Voice voices_178[] = {
    voice(0, 5, 56, 103, 45, 15, 0, true),
    voice(1, 5, 56, 120, 45, 15, 0, true),
    voice(2, 4, 60, 93, 45, -20, 0, true),
};
constexpr Voice voices_136[] = {
    voice(0, 4, 71, 120, 55, 10, 2, true),
    voice(1, 5, 68, 120, 55, -10, 2, true),
    voice(2, 4, 60, 111, 55, -20, 2, true),
};
constexpr Voice voices_137[] = {
    voice(0, 4, 60, 101, 55, -20, 2, true),
    voice(1, 4, 46, 120, 55, -25, 0, false),
    voice(2, 4, 71, 106, 55, 10, 2, true),
};

#include "app/music/enhanced_drum_hits.inc"

// Keeps a pointer to the voice table and takes the count from its type. Fields not set here, drums
// and loops among them, keep the defaults of Song until a helper changes them.
template <std::size_t N>
constexpr Song song(std::int32_t key, float gain, const Voice (&voices)[N]) {
  Song s;
  s.key = key;
  s.gain = gain;
  s.voices = voices;
  s.voice_count = N;
  return s;
}
// The three drum songs play every voice on a lane synthesizer of its own.
template <std::size_t N>
constexpr Song with_drums(Song s, std::int32_t kit, std::int32_t loop_start,
                          std::int32_t loop_length, double gain, const Hit (&hits)[N]) {
  s.own_synths = true;
  s.kit = kit;
  s.loop_start = loop_start;
  s.loop_length = loop_length;
  s.drum_gain = gain;
  s.hits = hits;
  s.hit_count = N;
  return s;
}
constexpr Song with_trim(Song s, double trim) {
  s.trim = trim;
  return s;
}
// Gives a song without a drum part synthesizers of its own too, as for song 140.
constexpr Song with_own_synths(Song s) {
  s.own_synths = true;
  return s;
}
// Sets the fields no helper covers, on top of the drums. The drum loop, the cast loop and the
// curves above share start 577 and length 3072, so these numbers have to agree.
constexpr Song song_142() {
  Song s = with_drums(song(142, 1.993749f, voices_142), 0, 577, 3072, 1.105372247, hits_142);
  // The boost of 3 dB runs from the loop's start to 2113, the tick where curve_e begins its rise.
  s.boost_db = 3;
  s.boost_from = 577;
  s.boost_until = 2113;
  s.cast_loop_start = 577;
  s.cast_loop_length = 3072;
  // Several rows of this song answer the same slot and instrument at once, up to five on slot 4.
  s.layered = true;
  return s;
}

}  // namespace

// The keys are not in ascending order, so a search must not assume it. Fewer rows than kSongCount
// would still compile and leave songs without voices at the end; more rows would not compile.
const Song songs[kSongCount] = {
    song(138, 2.905175f, voices_138),
    song(135, 2.122946f, voices_135),
    song(139, 2.778451f, voices_139),
    song(141, 2.914634f, voices_141),
    song_142(),
    with_trim(with_drums(song(143, 3.475849f, voices_143), 16, 513, 1488, 1.009201446, hits_143),
              0.8909885935),
    song(144, 2.455807f, voices_144),
    with_trim(with_drums(song(145, 3.824691f, voices_145), 0, 1, 1536, 1.327880431, hits_145),
              0.9011025013),
    song(146, 2.053568f, voices_146),
    song(147, 2.823915f, voices_147),
    song(148, 2.692188f, voices_148),
    song(149, 3.425648f, voices_149),
    song(150, 2.62265f, voices_150),
    song(151, 1.757159f, voices_151),
    song(152, 2.517864f, voices_152),
    song(153, 3.823318f, voices_153),
    song(154, 2.718458f, voices_154),
    with_own_synths(song(140, 3.836708f, voices_140)),
    song(163, 2.047734f, voices_163),
    song(178, 2.304181f, voices_178),
    song(136, 1.793814f, voices_136),
    song(137, 2.27922f, voices_137),
};

}  // namespace tamrok::app
