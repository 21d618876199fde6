// Writing the converted cues and effects into bank 8 of the Game Boy program, in the Game Boy
// driver's own song and effect formats.

#include <algorithm>
#include <cmath>

#include "app/music/gb/gb_cues.h"

namespace tamrok::app {
namespace {

// File offsets of Game Boy addresses in the driver's bank 7 and in the appended bank 8 (both
// seen through the switchable window at 0x4000).
constexpr std::size_t bank7_at(std::uint16_t address) {
  return address + std::size_t{0x18000};
}
constexpr std::size_t bank8_at(std::uint16_t address) {
  return address + std::size_t{0x1C000};
}
constexpr std::size_t kBankBytes = 0x4000;

// The driver's song table: 18 songs of three 16-bit channel addresses, moved to make room for
// the cues' songs 18-20.
constexpr std::uint16_t kSongTablePointer = 0x4070;
constexpr std::uint16_t kSongTable = 0x462F;
constexpr std::uint16_t kMovedSongTable = 0x6E00;
constexpr std::size_t kSongs = 18;
constexpr std::uint16_t kCueData = kMovedSongTable + 21 * 6;
constexpr std::uint16_t kCueDataEnd = 0x7D00;  // where the moved effect tables begin

// The driver's two effect tables (36 sequence addresses each; an effect plays one sequence from
// each, effect n from entry n - 1), moved to grow to 41 entries: entries 36-39 are the converted
// handheld effects (Game Boy effects 37-40) and entry 40 the built-in one, effect 41, which the
// player asks for when a defeated enemy group is removed.
constexpr std::uint16_t kFirstEffectPointer = 0x6AB5;
constexpr std::uint16_t kSecondEffectPointer = 0x6AC3;
constexpr std::uint16_t kFirstEffectTable = 0x6BC7;
constexpr std::uint16_t kSecondEffectTable = 0x6C0F;
constexpr std::size_t kEffects = 36;
constexpr std::size_t kAppendedEffects = 41;
constexpr std::size_t kBuiltInEntry = 40;
constexpr std::uint16_t kMovedFirstEffects = 0x7D00;
constexpr std::uint16_t kMovedSecondEffects = kMovedFirstEffects + 2 * kAppendedEffects;
constexpr std::uint16_t kEffectData = kMovedSecondEffects + 2 * kAppendedEffects;
constexpr std::uint16_t kBankEnd = 0x8000;
constexpr std::uint16_t kEmptySequence = 0x6C57;  // the driver's own silent sequence

// The Game Boy song format's note lengths by length code.
constexpr std::array<std::int32_t, 15> kLengths = {96, 72, 48, 36, 32, 24, 18, 16,
                                                   12, 9,  8,  6,  4,  3,  2};

struct Articulation {
  std::uint8_t byte = 0;  // the driver's articulation setting for the pulse channels
  std::int32_t gap = 0;   // ticks cut from the end of pulse notes
};
constexpr std::array<Articulation, 3> kArticulation = {{{1, 0}, {12, 2}, {1, 0}}};

// Handheld effect ticks to Game Boy frames: the handheld runs an effect track at
// (16 - speed) / 16 of its 75.47 Hz tick rate, the Game Boy steps at 59.73 Hz.
double effect_frames(std::int32_t duration, std::int32_t speed) {
  return duration * 59.72750056960583 / ((16 - speed) * 75.47169811320755 * 0.0625);
}

// Writes bytes into bank 8 from a Game Boy address up to a limit; once a byte would cross the
// limit the writer stays failed.
class BankWriter {
 public:
  BankWriter(std::vector<std::uint8_t>& image, std::uint16_t address, std::uint16_t limit)
      : image_(image), address_(address), limit_(limit) {}

  void byte(std::uint8_t value) {
    if (address_ >= limit_) {
      ok_ = false;
      return;
    }
    image_[bank8_at(address_)] = value;
    ++address_;
  }
  void word(std::uint16_t value) {
    byte(static_cast<std::uint8_t>(value));
    byte(static_cast<std::uint8_t>(value >> 8));
  }
  void fail() { ok_ = false; }
  std::uint16_t address() const { return address_; }
  bool ok() const { return ok_; }

 private:
  std::vector<std::uint8_t>& image_;
  std::uint16_t address_;
  std::uint16_t limit_;
  bool ok_ = true;
};

void put_word(std::vector<std::uint8_t>& image, std::size_t at, std::uint16_t value) {
  image[at] = static_cast<std::uint8_t>(value);
  image[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The image with a bank 8: the program as it stands when it already has one, else the program
// followed by a copy of the driver's bank 7.
std::vector<std::uint8_t> with_bank8(const std::vector<std::uint8_t>& program) {
  std::vector<std::uint8_t> image = program;
  if (image.size() == kGbProgramBytes) {
    const auto bank7 = program.begin() + bank7_at(0x4000);
    image.insert(image.end(), bank7, bank7 + kBankBytes);
  }
  return image;
}

// Copies `count` bytes from a bank-7 address to a bank-8 address and points the bank-8 word at
// `pointer` to the copy.
void move_table(std::vector<std::uint8_t>& image, std::uint16_t from, std::uint16_t to,
                std::size_t count, std::uint16_t pointer) {
  std::copy_n(image.begin() + bank7_at(from), count, image.begin() + bank8_at(to));
  put_word(image, bank8_at(pointer), to);
}

// One length as length codes: the first written `first + code`, the rest `more + code`.
void write_length(BankWriter& out, std::int32_t ticks, std::uint8_t first, std::uint8_t more) {
  const auto codes = gb_cue_length_codes(ticks);
  if (!codes) return out.fail();
  for (std::size_t i = 0; i < codes->size(); ++i) out.byte((i == 0 ? first : more) + (*codes)[i]);
}

// One voice of a cue in the Game Boy song format, for 1-based Game Boy `channel`.
void emit_voice(BankWriter& out, const GbCueVoice& voice, int cue, int channel) {
  const bool wave = channel == 3;
  const std::int32_t gap = gb_cue_gap(cue, channel - 1);
  const std::uint8_t articulation = wave ? 0 : kArticulation[cue - 135].byte;
  const std::uint8_t setting = channel == 2 ? 0x83 : 0x80;
  for (std::uint8_t b :
       std::array<std::uint8_t, 8>{0xF7, articulation, 0xF7, 0x40, 0xF7, setting, 0xF7, 0xC0}) {
    out.byte(b);
  }
  if (wave) {
    out.byte(0xF8);
    out.byte(0x00);
  }
  std::uint16_t loop_address = 0;
  for (std::size_t i = 0; i < voice.cue_notes.size(); ++i) {
    const GbCueNote& note = voice.cue_notes[i];
    if (static_cast<std::int32_t>(i) == voice.loop_index) loop_address = out.address();
    const int n = note.pitch - 36;
    const bool silent = note.level == 0;
    out.byte(silent ? 0xE1 : 0xE0 + std::min<int>(note.level, 15));
    out.byte(static_cast<std::uint8_t>(0xF0 + n / 12));
    const std::int32_t g = note.duration >= gap + 4 ? gap : 0;
    const std::int32_t rest = !wave && !silent ? g : 0;
    const std::int32_t sounding = note.duration - rest;
    if (sounding > 0) {
      write_length(out, sounding, static_cast<std::uint8_t>((silent ? 12 : n % 12) * 16),
                   silent ? 0xC0 : 0xD0);
    }
    if (rest > 0) write_length(out, rest, 0xC0, 0xC0);
  }
  if (voice.loop_index >= 0) {
    out.byte(0xFE);
    out.word(loop_address);
  } else {
    out.byte(0xCE);  // a 2-tick rest before the end mark
    out.byte(0xFF);
  }
}

// One effect step: its length in frames, then NR10-NR14 (no sweep, 25 % duty, an envelope from
// the note's volume falling with period 1, the frequency, trigger).
void write_effect_step(BankWriter& out, std::int32_t step, int pitch, int volume) {
  const double hz = 440.0 * std::pow(2.0, (pitch - 69) / 12.0);
  const auto f = static_cast<std::int32_t>(2048.0 - 131072.0 / hz);
  if (step < 1 || step > 223 || f < 0 || f >= 2048) return out.fail();
  out.byte(static_cast<std::uint8_t>(step));
  out.byte(0x00);
  out.byte(0x40);
  out.byte(volume == 0 ? 0 : static_cast<std::uint8_t>(volume * 16 + 1));
  out.byte(static_cast<std::uint8_t>(f & 0xFF));
  out.byte(static_cast<std::uint8_t>((f >> 8) | 0x80));
}

}  // namespace

std::int32_t gb_cue_gap(int cue, int channel) {
  if (cue < 135 || cue > 137 || channel < 0 || channel > 1) return 0;
  return kArticulation[cue - 135].gap;
}

std::optional<std::vector<std::uint8_t>> gb_cue_length_codes(std::int32_t ticks) {
  std::vector<std::uint8_t> codes;
  while (ticks > 0) {
    std::size_t code = 0;
    while (code < kLengths.size() && (kLengths[code] > ticks || ticks - kLengths[code] == 1)) {
      ++code;
    }
    if (code == kLengths.size()) return std::nullopt;
    codes.push_back(static_cast<std::uint8_t>(code));
    ticks -= kLengths[code];
  }
  return codes;
}

bool gb_append_cues(std::vector<std::uint8_t>& program, std::span<const std::uint8_t> cartridge) {
  if (program.size() != kGbProgramBytes) return false;
  std::array<GbCue, 3> cues;
  for (int cue = 135; cue <= 137; ++cue) {
    auto read = gb_read_cue(cartridge, cue);
    if (!read) return false;
    cues[cue - 135] = std::move(*read);
  }
  std::vector<std::uint8_t> image = with_bank8(program);
  move_table(image, kSongTable, kMovedSongTable, kSongs * 6, kSongTablePointer);
  BankWriter out(image, kCueData, kCueDataEnd);
  for (int cue = 135; cue <= 137; ++cue) {
    const GbCue& converted = cues[cue - 135];
    for (int channel = 1; channel <= 3; ++channel) {
      const auto entry = kMovedSongTable + converted.song_number * 6 + 2 * (channel - 1);
      put_word(image, bank8_at(static_cast<std::uint16_t>(entry)), out.address());
      emit_voice(out, converted.cue_voices[channel - 1], cue, channel);
    }
  }
  if (!out.ok()) return false;
  program = std::move(image);
  return true;
}

bool gb_append_effects(std::vector<std::uint8_t>& program,
                       std::span<const std::uint8_t> cartridge) {
  if (program.size() != kGbProgramBytes && program.size() != kGbProgramWithBank8Bytes) {
    return false;
  }
  std::vector<std::uint8_t> image = with_bank8(program);
  move_table(image, kFirstEffectTable, kMovedFirstEffects, kEffects * 2, kFirstEffectPointer);
  move_table(image, kSecondEffectTable, kMovedSecondEffects, kEffects * 2, kSecondEffectPointer);
  if (cartridge.size() < kGbCueCartridgeBytes) return false;
  const auto set_entry = [&image](std::uint16_t table, std::size_t index, std::uint16_t address) {
    put_word(image, bank8_at(table) + 2 * index, address);
  };

  BankWriter out(image, kEffectData, kBankEnd);
  static constexpr std::array<int, 4> kHandheldEffects = {146, 147, 148, 42};
  for (std::size_t i = 0; i < kHandheldEffects.size(); ++i) {
    const auto effect = gb_read_effect(cartridge, kHandheldEffects[i]);
    if (!effect || effect->voice.cue_notes.empty()) return false;
    set_entry(kMovedFirstEffects, kEffects + i, out.address());
    double t = 0.0;
    for (const GbCueNote& note : effect->voice.cue_notes) {
      const double before = t;
      t += effect_frames(note.duration, effect->speed);
      const auto step = std::max<std::int32_t>(
          static_cast<std::int32_t>(t) - static_cast<std::int32_t>(before), 1);
      write_effect_step(out, step, note.pitch, note.level);
    }
    out.byte(0x00);
    set_entry(kMovedSecondEffects, kEffects + i, kEmptySequence);
  }

  // The last entry (effect 41), three falling pulse notes and a short second sequence, has no
  // handheld source to convert.
  set_entry(kMovedFirstEffects, kBuiltInEntry, out.address());
  for (std::uint8_t b : {8, 0x00, 0x40, 0xA1, 0x0B, 0x86, 8, 0x00, 0x40, 0xA1, 0x63, 0x85, 8, 0x00,
                         0x40, 0xA1, 0x16, 0x84, 0x00}) {
    out.byte(b);
  }
  set_entry(kMovedSecondEffects, kBuiltInEntry, out.address());
  for (std::uint8_t b : {0x18, 0xA2, 0x54, 0x00}) out.byte(b);

  if (!out.ok()) return false;
  program = std::move(image);
  return true;
}

}  // namespace tamrok::app
