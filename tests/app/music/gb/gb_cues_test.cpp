// The handheld cues and effects converted into bank 8 of the Game Boy program: the cue voices'
// bytes, the moved tables, the effect steps, the effects played on the Game Boy test driver, and
// the failures that leave the program as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/music/gb/gb_cues.h"
#include "app/music/gb/gb_music.h"
#include "emu/gb/gb_driver_program.h"
#include "emu/gb/gb_sound_host.h"

namespace tamrok::app {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kSoundBank = 0x3D0000;

// A cartridge holding only the handheld sound bank's tables and tracks. Cue 135 uses track
// records 0-3, cue 136 4-7, cue 137 8-11; effects 146, 147, 148 and 42 use 12-15. One
// cartridge serves every case: a case's changes are journalled and undone when it ends.
class SoundCartridge {
 public:
  SoundCartridge() : bytes_(kGbCueCartridgeBytes, 0), size_(bytes_.size()) {
    for (int cue = 135; cue <= 137; ++cue) {
      const int first = (cue - 135) * 4;
      sound(cue, first, 4);
      // Track k of a cue plays one note of semitone k, so the lanes show in the output.
      for (int k = 0; k < 4; ++k)
        track(first + k, {0x00, 0x00, 0x0F, 0x00}, {0x30 + k, 12, 0xFF, 0});
    }
    const int effects[] = {146, 147, 148, 42};
    for (int i = 0; i < 4; ++i) {
      sound(18 + effects[i], 12 + i, 1);
      track(12 + i, {0x00, 0x00, 0x0F, 0x00}, {0x29, 10, 0xFF, 0});
    }
    journal_.clear();
    first_free_ = next_;
  }

  // The sound record of a sound key (an effect's key is its number plus 18).
  void sound(int key, int first_track, int count) {
    put_word(kSoundBank + 0x2E0 + 3 * key, first_track);
    put(kSoundBank + 0x2E0 + 3 * key + 2, count);
  }
  // Writes a new track (header, events) and points track record `record` at it.
  void track(int record, Bytes header, std::vector<int> events) {
    put_word(kSoundBank + 0x500 + 6 * record + 4, static_cast<int>(next_));
    for (std::uint8_t b : header) put(kSoundBank + next_++, b);
    for (int e : events) put(kSoundBank + next_++, e);
  }
  // The track record of a cue's lane (its offset from the cue's first track).
  static int cue_track(int cue, int lane) { return (cue - 135) * 4 + lane; }
  void shorten_to(std::size_t size) { size_ = size; }

  // Undoes every change since the constructor.
  void undo() {
    for (auto it = journal_.rbegin(); it != journal_.rend(); ++it) bytes_[it->first] = it->second;
    journal_.clear();
    size_ = bytes_.size();
    next_ = first_free_;
  }

  std::span<const std::uint8_t> span() const { return {bytes_.data(), size_}; }

 private:
  void put(std::size_t at, int value) {
    journal_.emplace_back(at, bytes_[at]);
    bytes_[at] = static_cast<std::uint8_t>(value);
  }
  void put_word(std::size_t at, int value) {
    put(at, value & 0xFF);
    put(at + 1, value >> 8);
  }
  Bytes bytes_;
  std::size_t size_;
  std::vector<std::pair<std::size_t, std::uint8_t>> journal_;
  std::size_t next_ = 0x2000;  // past the track records a case may use
  std::size_t first_free_ = 0;
};

// The shared cartridge, with the changes of the case that uses it undone when the case ends.
class CartridgeCase {
 public:
  CartridgeCase() { static_cast<void>(cartridge()); }
  ~CartridgeCase() { cartridge().undo(); }
  SoundCartridge& cartridge() {
    static SoundCartridge shared;
    return shared;
  }
};

Bytes test_program() {
  Bytes program(kGbProgramBytes);
  for (std::size_t i = 0; i < program.size(); ++i) {
    program[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
  }
  return program;
}

std::uint16_t word(const Bytes& image, std::size_t at) {
  return static_cast<std::uint16_t>(image[at] | (image[at + 1] << 8));
}
// Game Boy addresses in the driver's bank 7 and in bank 8 as file offsets.
std::size_t bank7(std::uint16_t address) {
  return address + std::size_t{0x18000};
}
std::size_t bank8(std::uint16_t address) {
  return address + std::size_t{0x1C000};
}
Bytes bytes_at(const Bytes& image, std::size_t at, std::size_t count) {
  return Bytes(image.begin() + at, image.begin() + at + count);
}
// Where a cue voice (1-based channel) starts, read from the moved song table.
std::uint16_t cue_voice_address(const Bytes& image, int cue, int channel) {
  return word(image, bank8(0x6E00 + (cue - 117) * 6 + 2 * (channel - 1)));
}

std::string hex(const Bytes& bytes) {
  std::string text;
  char cell[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(cell, sizeof cell, "%02X ", b);
    text += cell;
  }
  return text;
}

// A change to the cartridge or the program that the appender must refuse.
struct Refusal {
  const char* what;
  std::function<void(SoundCartridge&, Bytes&)> change;
};

using Appender = bool (*)(std::vector<std::uint8_t>&, std::span<const std::uint8_t>);

// Each change on its own makes the append fail and leaves the program byte for byte as it was.
void expect_refused(std::span<const Refusal> refusals, Appender append) {
  for (const Refusal& r : refusals) {
    CartridgeCase scope;
    SoundCartridge& cartridge = scope.cartridge();
    Bytes program = test_program();
    r.change(cartridge, program);
    const Bytes before = program;
    EXPECT_FALSE(append(program, cartridge.span())) << r.what;
    EXPECT_TRUE(program == before) << r.what;
  }
}

TEST(GbCueGap, OnlyThePulseChannelsOfTheStaccatoCue) {
  struct Case {
    int cue, channel, gap;
  };
  for (const Case c : {Case{136, 0, 2}, Case{136, 1, 2}, Case{136, 2, 0}, Case{135, 0, 0},
                       Case{137, 1, 0}, Case{138, 0, 0}, Case{134, 0, 0}, Case{136, -1, 0}}) {
    EXPECT_EQ(gb_cue_gap(c.cue, c.channel), c.gap) << "cue " << c.cue << " channel " << c.channel;
  }
}

TEST(GbCueLengthCodes, SplitsGreedilyWithoutLeavingOneTick) {
  struct Case {
    std::int32_t ticks;
    std::optional<Bytes> codes;
  };
  const Case cases[] = {
      {2, Bytes{14}},      {3, Bytes{13}}, {5, Bytes{13, 14}},        {7, Bytes{12, 13}},
      {10, Bytes{10, 14}}, {96, Bytes{0}}, {97, Bytes{1, 6, 12, 13}}, {255, Bytes{0, 0, 2, 8, 13}},
      {1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gb_cue_length_codes(c.ticks), c.codes) << c.ticks << " ticks";
  }
}

// One voice of a converted cue, byte for byte. Each row replaces the track feeding one channel.
TEST(GbAppendCues, WritesEachVoiceInTheSongFormat) {
  const Bytes pulse1_136 = {0xF7, 12, 0xF7, 0x40, 0xF7, 0x80, 0xF7, 0xC0};
  const Bytes pulse1_135 = {0xF7, 1, 0xF7, 0x40, 0xF7, 0x80, 0xF7, 0xC0};
  const Bytes pulse2_135 = {0xF7, 1, 0xF7, 0x40, 0xF7, 0x83, 0xF7, 0xC0};
  const Bytes wave_136 = {0xF7, 0, 0xF7, 0x40, 0xF7, 0x80, 0xF7, 0xC0, 0xF8, 0x00};
  struct Case {
    const char* what;
    int cue, channel, lane;
    Bytes header;
    std::vector<int> events;
    Bytes head;  // the voice's header, as expected
    Bytes body;  // what follows it
  };
  // clang-format off
  const Case cases[] = {
      {"gap: 12 ticks sound 8 + tie 2, then rest 2", 136, 1, 1, {0, 0, 0x0F, 0},
       {0x30, 12, 0xFF, 0}, pulse1_136, {0xEF, 0xF3, 0x0A, 0xDE, 0xCE, 0xCE, 0xFF}},
      {"gap: 5 < 2 + 4 keeps its length as 3 + 2", 136, 1, 1, {0, 0, 0x0F, 0},
       {0x30, 5, 0xFF, 0}, pulse1_136, {0xEF, 0xF3, 0x0D, 0xDE, 0xCE, 0xFF}},
      {"the wave channel has no gap", 136, 3, 2, {0, 0, 0x0F, 0},
       {0x30, 12, 0xFF, 0}, wave_136, {0xEF, 0xF3, 0x08, 0xCE, 0xFF}},
      {"silent note: rest codes, no gap rest", 136, 1, 1, {0, 0, 0x00, 0},
       {0x30, 12, 0xFF, 0}, pulse1_136, {0xE1, 0xF3, 0xC8, 0xCE, 0xFF}},
      {"7 = 4 + 3", 135, 1, 0, {0, 0, 0x0F, 0},
       {0x30, 7, 0xFF, 0}, pulse1_135, {0xEF, 0xF3, 0x0C, 0xDD, 0xCE, 0xFF}},
      {"97 = 72 + 18 + 4 + 3 on channel 2", 135, 2, 2, {0, 0, 0x0F, 0},
       {0x30, 97, 0xFF, 0}, pulse2_135, {0xEF, 0xF3, 0x01, 0xD6, 0xDC, 0xDD, 0xCE, 0xFF}},
      {"octave flag, semitone and volume commands", 135, 1, 0, {0x10, 0, 0x0F, 0},
       {0x25, 2, 0xA0, 0x37, 0xAE, 0x00, 0x25, 3, 0xFF, 0}, pulse1_135,
       {0xEF, 0xF1, 0x5E, 0xE7, 0xF2, 0x5D, 0xCE, 0xFF}},
      {"the cap limits the volume; skipped commands", 135, 1, 0, {0, 0, 0x0F, 0},
       {0xA5, 0x28, 0xA3, 0x55, 0xC4, 0x01, 0xA1, 0, 0xA2, 9, 0x4B, 2, 0xFF, 0}, pulse1_135,
       {0xE8, 0xF4, 0xBE, 0xCE, 0xFF}},
  };
  // clang-format on
  for (const Case& c : cases) {
    CartridgeCase scope;
    SoundCartridge& cartridge = scope.cartridge();
    cartridge.track(SoundCartridge::cue_track(c.cue, c.lane), c.header, c.events);
    Bytes program = test_program();
    ASSERT_TRUE(gb_append_cues(program, cartridge.span())) << c.what;
    const std::size_t at = bank8(cue_voice_address(program, c.cue, c.channel));
    EXPECT_EQ(hex(bytes_at(program, at, c.head.size())), hex(c.head)) << c.what;
    EXPECT_EQ(hex(bytes_at(program, at + c.head.size(), c.body.size())), hex(c.body)) << c.what;
  }
}

TEST(GbAppendCues, ALoopEndsWithAJumpToItsNote) {
  struct Case {
    std::vector<int> events;
    std::uint16_t loop_note;  // bytes from the header's end to the loop note's volume byte
  };
  // Two notes of 4 ticks (too short for the gap), three bytes each. A label at the start loops
  // to the first note, a label after the first note to the second.
  const Case cases[] = {{{0xFD, 0x00, 0x30, 4, 0x31, 4, 0xB0, 0xF0}, 0},
                        {{0x30, 4, 0xFD, 0x03, 0x31, 4, 0xB0, 0xF3}, 3}};
  for (const Case& c : cases) {
    CartridgeCase scope;
    SoundCartridge& cartridge = scope.cartridge();
    cartridge.track(SoundCartridge::cue_track(136, 1), {0, 0, 0x0F, 0}, c.events);
    Bytes program = test_program();
    ASSERT_TRUE(gb_append_cues(program, cartridge.span()));
    const std::uint16_t body = cue_voice_address(program, 136, 1) + 8;
    const std::uint16_t loop = body + c.loop_note;
    EXPECT_EQ(hex(bytes_at(program, bank8(body), 9)),
              hex({0xEF, 0xF3, 0x0C, 0xEF, 0xF3, 0x1C, 0xFE, static_cast<std::uint8_t>(loop),
                   static_cast<std::uint8_t>(loop >> 8)}));
  }
}

TEST(GbAppendCues, MovesTheSongTableAndPlacesTheCueSongs) {
  CartridgeCase scope;
  SoundCartridge& cartridge = scope.cartridge();
  const Bytes original = test_program();
  Bytes program = original;
  ASSERT_TRUE(gb_append_cues(program, cartridge.span()));
  ASSERT_EQ(program.size(), kGbProgramWithBank8Bytes);
  EXPECT_TRUE(std::equal(original.begin(), original.end(), program.begin()))
      << "the first eight banks stay as they were";
  EXPECT_EQ(word(program, bank8(0x4070)), 0x6E00);
  EXPECT_EQ(bytes_at(program, bank8(0x6E00), 18 * 6), bytes_at(original, bank7(0x462F), 18 * 6));
  // Bank 8 is otherwise bank 7: its code and the effect tables the cues do not touch.
  EXPECT_EQ(bytes_at(program, bank8(0x4000), 0x70), bytes_at(original, bank7(0x4000), 0x70));
  EXPECT_EQ(bytes_at(program, bank8(0x6BC7), 0x90), bytes_at(original, bank7(0x6BC7), 0x90));

  EXPECT_EQ(cue_voice_address(program, 135, 1), 0x6E7E);
  // Lanes: the handheld track feeding Game Boy channel 1, 2, 3 shows as the note's semitone.
  struct Lane {
    int cue, channel, track;
  };
  for (const Lane l :
       {Lane{135, 1, 0}, Lane{135, 2, 2}, Lane{135, 3, 1}, Lane{136, 1, 1}, Lane{136, 2, 0},
        Lane{136, 3, 2}, Lane{137, 1, 1}, Lane{137, 2, 2}, Lane{137, 3, 0}}) {
    const std::size_t at = bank8(cue_voice_address(program, l.cue, l.channel));
    const std::size_t header = l.channel == 3 ? 10 : 8;
    EXPECT_EQ(program[at + header + 2] >> 4, l.track)
        << "cue " << l.cue << " channel " << l.channel;
  }
}

TEST(GbAppendCues, AnyFailureLeavesTheProgramUnchanged) {
  const auto lane_track = [](std::vector<int> events, Bytes header = {0, 0, 0x0F, 0}) {
    return [events, header](SoundCartridge& c, Bytes&) {
      c.track(SoundCartridge::cue_track(137, 2), header, events);
    };
  };
  std::vector<int> endless;
  for (int i = 0; i < 2048; ++i) endless.insert(endless.end(), {0xA3, 0});
  endless.insert(endless.end(), {0x30, 4, 0xFF, 0});  // past the last event read
  std::vector<int> too_long;
  for (int i = 0; i < 1500; ++i) too_long.insert(too_long.end(), {0x30, 2});
  too_long.insert(too_long.end(), {0xFF, 0});
  const Refusal cases[] = {
      {"first event 0x7F", lane_track({0x7F, 12, 0xFF, 0})},
      {"a note of one tick", lane_track({0x30, 4, 0x31, 1, 0xFF, 0})},
      {"semitone 12", lane_track({0x0C, 4, 0xFF, 0})},
      {"pitch 96", lane_track({0x50, 4, 0xFF, 0})},
      {"a command the format lacks", lane_track({0xA1, 1, 0x30, 4, 0xFF, 0})},
      {"another", lane_track({0xD0, 0, 0x30, 4, 0xFF, 0})},
      {"a loop to an unset label", lane_track({0x30, 4, 0xB0, 0xF1})},
      {"a loop to the end", lane_track({0x30, 4, 0xFD, 0, 0xB0, 0xF0})},
      {"a loop command below 0xF0", lane_track({0xFD, 0, 0x30, 4, 0xB0, 0xE0})},
      {"no notes", lane_track({0xFF, 0})},
      {"header byte 3 set", lane_track({0x30, 4, 0xFF, 0}, {0, 0, 0x0F, 1})},
      {"no end in 2048 events", lane_track(endless)},
      {"more than the bank holds", lane_track(too_long)},
      {"three tracks", [](SoundCartridge& c, Bytes&) { c.sound(136, 4, 3); }},
      {"first track record past 0x200",
       [](SoundCartridge& c, Bytes&) {
         for (int k = 0; k < 4; ++k) c.track(0x201 + k, {0, 0, 0x0F, 0}, {0x30, 4, 0xFF, 0});
         c.sound(135, 0x201, 4);
       }},
      {"short cartridge",
       [](SoundCartridge& c, Bytes&) { c.shorten_to(kGbCueCartridgeBytes - 1); }},
      {"program with a bank 8 already",
       [](SoundCartridge&, Bytes& p) { p.resize(kGbProgramWithBank8Bytes); }},
      {"short program", [](SoundCartridge&, Bytes& p) { p.pop_back(); }},
  };
  expect_refused(cases, gb_append_cues);
}

// The steps of Game Boy effect 37 (the tables' entry 36), converted from handheld effect 146.
TEST(GbAppendEffects, ConvertsNotesIntoSteps) {
  struct Case {
    const char* what;
    std::uint8_t speed;
    std::vector<int> events;
    Bytes steps;
  };
  const Case cases[] = {
      {"pitch 69 at volume 15, speed 0: 7, 8, 8 frames",
       0,
       {0x29, 10, 0x29, 10, 0x29, 10, 0xFF, 0},
       {7, 0, 0x40, 0xF1, 0xD6, 0x86, 8, 0, 0x40, 0xF1, 0xD6, 0x86, 8, 0, 0x40, 0xF1, 0xD6, 0x86}},
      {"pitch 60, then volume 0, at speed 8",
       8,
       {0x20, 2, 0xA0, 0, 0x20, 3, 0xFF, 0},
       {3, 0, 0x40, 0xF1, 0x0B, 0x86, 4, 0, 0x40, 0x00, 0x0B, 0x86}},
      {"pitch 127 and volume 3", 0, {0xA0, 0x30, 0x77, 2, 0xFF, 0}, {1, 0, 0x40, 0x31, 0xF5, 0x87}},
  };
  for (const Case& c : cases) {
    CartridgeCase scope;
    SoundCartridge& cartridge = scope.cartridge();
    cartridge.track(12, {c.speed, 0, 0x0F, 0}, c.events);
    Bytes program = test_program();
    ASSERT_TRUE(gb_append_effects(program, cartridge.span())) << c.what;
    const std::uint16_t first = word(program, bank8(0x7D00 + 2 * 36));
    EXPECT_EQ(first, 0x7DA4) << c.what;
    EXPECT_EQ(hex(bytes_at(program, bank8(first), c.steps.size() + 1)), hex([&] {
                Bytes all = c.steps;
                all.push_back(0x00);
                return all;
              }()))
        << c.what;
  }
}

TEST(GbAppendEffects, MovesBothTablesAndAddsFiveEffects) {
  CartridgeCase scope;
  SoundCartridge& cartridge = scope.cartridge();
  const Bytes original = test_program();
  for (const bool with_cues : {false, true}) {
    Bytes program = original;
    if (with_cues) ASSERT_TRUE(gb_append_cues(program, cartridge.span()));
    const Bytes cued = program;
    ASSERT_TRUE(gb_append_effects(program, cartridge.span())) << "with cues " << with_cues;
    ASSERT_EQ(program.size(), kGbProgramWithBank8Bytes);
    if (with_cues) {
      EXPECT_EQ(bytes_at(program, bank8(0x4000), 0x2AB5), bytes_at(cued, bank8(0x4000), 0x2AB5))
          << "the cues' bank is extended, not replaced";
      EXPECT_EQ(bytes_at(program, bank8(0x6E00), 0xF00), bytes_at(cued, bank8(0x6E00), 0xF00));
    }
    EXPECT_EQ(word(program, bank8(0x6AB5)), 0x7D00);
    EXPECT_EQ(word(program, bank8(0x6AC3)), 0x7D52);
    EXPECT_EQ(bytes_at(program, bank8(0x7D00), 72), bytes_at(original, bank7(0x6BC7), 72));
    EXPECT_EQ(bytes_at(program, bank8(0x7D52), 72), bytes_at(original, bank7(0x6C0F), 72));
    // Tables of 41 entries: four converted effects of one 7-frame step each (6 bytes and the
    // end) in entries 36-39, then the built-in effect in entry 40.
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(word(program, bank8(0x7D00 + 2 * (36 + i))), 0x7DA4 + 7 * i);
      EXPECT_EQ(word(program, bank8(0x7D52 + 2 * (36 + i))), 0x6C57);
    }
    const std::uint16_t chime = word(program, bank8(0x7D00 + 2 * 40));
    EXPECT_EQ(chime, 0x7DA4 + 28);
    EXPECT_EQ(bytes_at(program, bank8(chime), 19),
              Bytes({8, 0, 0x40, 0xA1, 0x0B, 0x86, 8, 0, 0x40, 0xA1, 0x63, 0x85, 8, 0, 0x40, 0xA1,
                     0x16, 0x84, 0}));
    const std::uint16_t second = word(program, bank8(0x7D52 + 2 * 40));
    EXPECT_EQ(second, chime + 19);
    EXPECT_EQ(bytes_at(program, bank8(second), 4), Bytes({0x18, 0xA2, 0x54, 0x00}));
  }
}

// What one effect does on the Game Boy test driver (laid out as the Game Boy edition's) running
// from the appended bank: pulse 1's steps as (frame, frequency value), the noise channel's step
// frames, the frames until the effect lets its channels go, and its sound.
struct PlayedEffect {
  std::vector<std::pair<int, int>> pulse_steps;
  std::vector<int> noise_steps;
  int owners = 0;  // the channels it took on its first frame (bit 0 pulse 1, bit 3 noise)
  int frames = -1;
  double level = 0.0;                 // RMS of the sound while it plays
  std::vector<std::int16_t> opening;  // its first 4 frames of sound
};

PlayedEffect play_effect(const Bytes& program, std::uint8_t effect) {
  emu::GbSoundDriver driver = emu::velk1_sound_driver();
  driver.bank = 8;
  emu::GbSoundHost host(program, driver);
  PlayedEffect played;
  if (!host.init()) return played;
  host.apu.take();
  host.write(driver.effect_request_addr, effect);
  std::vector<std::int16_t> sound;
  for (int frame = 0; frame < 64 && played.frames < 0; ++frame) {
    const auto triggers = host.trigger_counts();
    if (!host.frame()) break;
    const int owners = host.effect_owners();
    if (frame == 0) played.owners = owners;
    if (owners == 0) {
      played.frames = frame;
      break;
    }
    if (host.trigger_counts()[0] != triggers[0]) {
      played.pulse_steps.emplace_back(frame, host.apu.channel(0).frequency);
    }
    if (host.trigger_counts()[3] != triggers[3]) played.noise_steps.push_back(frame);
    const auto samples = host.apu.take();
    sound.insert(sound.end(), samples.begin(), samples.end());
    if (frame == 3) played.opening = sound;
  }
  double sum = 0.0;
  for (const std::int16_t v : sound) sum += static_cast<double>(v) * v;
  played.level = sound.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(sound.size()));
  return played;
}

// Each handheld sound that has a Game Boy effect, chosen by gb_effect_for as the music player
// chooses it and played by the driver (which numbers its effects from 1) from the moved tables of
// bank 8: the four converted effects, the built-in one for a removed enemy group, and the
// driver's own 1 and 2 through a battle action's table byte.
TEST(GbAppendEffects, EachHandheldSoundPlaysItsOwnStepsOnTheDriver) {
  CartridgeCase scope;
  SoundCartridge& cartridge = scope.cartridge();
  cartridge.track(12, {0x00, 0, 0x0F, 0}, {0x29, 10, 0xFF, 0});
  cartridge.track(13, {0x08, 0, 0x0F, 0}, {0x20, 4, 0x24, 6, 0xFF, 0});
  cartridge.track(14, {0x00, 0, 0x03, 0}, {0x37, 30, 0xFF, 0});
  cartridge.track(15, {0x00, 0, 0x0F, 0}, {0x25, 10, 0x27, 10, 0x29, 10, 0x2B, 10, 0xFF, 0});
  Bytes program = test::driver_program();
  ASSERT_TRUE(gb_append_effects(program, cartridge.span()));

  using K = game::hooks::AudioContext;
  struct Case {
    const char* what;
    int handheld;
    K kind;
    std::uint8_t table_byte;
    int effect;  // the Game Boy effect gb_effect_for chooses
    std::vector<std::pair<int, int>> pulse_steps;
    std::vector<int> noise_steps;
    int owners;
    int frames;
  };
  // clang-format off
  const Case cases[] = {
      {"146: pitch 69 for 10 ticks at speed 0", 146, K::none, 0, 37, {{0, 1750}}, {}, 0x01, 7},
      {"147: pitches 60 and 64 at speed 8", 147, K::none, 0, 38, {{0, 1547}, {6, 1650}}, {}, 0x01,
       15},
      {"148: a quiet pitch 79 for 30 ticks", 148, K::battle_action, 0x05, 39, {{0, 1880}}, {}, 0x01,
       23},
      {"42: four notes of 10 ticks", 42, K::item_use, 0, 40,
       {{0, 1672}, {7, 1713}, {15, 1750}, {23, 1782}}, {}, 0x01, 31},
      {"a removed enemy group: three falling notes over a noise burst", 9, K::enemy_group_removal,
       0, 41, {{0, 1547}, {8, 1379}, {16, 1046}}, {0}, 0x09, 24},
      {"a battle action's table byte 1: the driver's own pulse blip", 7, K::battle_action, 0x81, 1,
       {{0, 1900}, {6, 1850}}, {}, 0x01, 12},
      {"a battle action's table byte 2: the driver's own noise burst", 7, K::battle_action, 0x02,
       2, {}, {0}, 0x08, 4},
  };
  // clang-format on
  std::vector<std::pair<const char*, PlayedEffect>> played;
  for (const Case& c : cases) {
    const int effect = gb_effect_for(c.handheld, c.kind, c.table_byte, true);
    ASSERT_EQ(effect, c.effect) << c.what << ": the Game Boy effect chosen";
    PlayedEffect p = play_effect(program, static_cast<std::uint8_t>(effect));
    EXPECT_EQ(p.pulse_steps, c.pulse_steps) << c.what << ": pulse 1's steps (frame, frequency)";
    EXPECT_EQ(p.noise_steps, c.noise_steps) << c.what << ": the noise channel's steps";
    EXPECT_EQ(p.owners, c.owners) << c.what << ": the channels it took";
    EXPECT_EQ(p.frames, c.frames) << c.what << ": frames until it lets its channels go";
    EXPECT_GT(p.level, 100.0) << c.what << ": its sound above silence";
    played.emplace_back(c.what, std::move(p));
  }
  for (std::size_t i = 0; i < played.size(); ++i) {
    for (std::size_t j = i + 1; j < played.size(); ++j) {
      EXPECT_NE(played[i].second.opening, played[j].second.opening)
          << played[i].first << " sounds as " << played[j].first;
    }
  }
}

TEST(GbAppendEffects, AnyFailureLeavesTheProgramUnchanged) {
  const auto effect_track = [](int record, std::vector<int> events, std::uint8_t speed = 0) {
    return [=](SoundCartridge& c, Bytes&) { c.track(record, {speed, 0, 0x0F, 0}, events); };
  };
  const Refusal cases[] = {
      {"a step over 223 frames", effect_track(12, {0x29, 255, 0xFF, 0}, 15)},
      {"a looping effect", effect_track(13, {0xFD, 0, 0x29, 4, 0xB0, 0xF0})},
      {"an empty effect 42", effect_track(15, {0xFF, 0})},
      {"pitch 128", effect_track(14, {0x78, 4, 0xFF, 0})},
      {"two tracks", [](SoundCartridge& c, Bytes&) { c.sound(18 + 147, 13, 2); }},
      {"short cartridge", [](SoundCartridge& c, Bytes&) { c.shorten_to(0x3DFFFF); }},
      {"program of another size", [](SoundCartridge&, Bytes& p) { p.resize(0x28000); }},
  };
  expect_refused(cases, gb_append_effects);
}

TEST(GbReadEffect, KeepsTheTrackSpeedAndNotes) {
  CartridgeCase scope;
  SoundCartridge& cartridge = scope.cartridge();
  cartridge.track(15, {0x1B, 7, 0x0C, 0}, {0x29, 10, 0xA5, 0x44, 0x15, 3, 0xFF, 0});
  const auto effect = gb_read_effect(cartridge.span(), 42);
  ASSERT_TRUE(effect);
  EXPECT_EQ(effect->speed, 11);
  EXPECT_EQ(effect->voice.loop_index, -1);
  ASSERT_EQ(effect->voice.cue_notes.size(), 2u);
  // Octave flag set: 2 * 12 + 9 + 24, then 1 * 12 + 5 + 24; the cap of 4 applies to the second.
  const GbCueNote& a = effect->voice.cue_notes[0];
  const GbCueNote& b = effect->voice.cue_notes[1];
  EXPECT_EQ(std::tuple(a.pitch, a.duration, a.voice_param, a.level), std::tuple(57, 10, 7, 12));
  EXPECT_EQ(std::tuple(b.pitch, b.duration, b.voice_param, b.level), std::tuple(41, 3, 7, 4));
  EXPECT_FALSE(gb_read_effect(cartridge.span(), 41)) << "an effect with no record";
}

}  // namespace
}  // namespace tamrok::app
