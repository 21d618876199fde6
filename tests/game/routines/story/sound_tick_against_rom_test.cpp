// The sound driver's frame tick and track decoder against their stand-ins (the game's own code
// with TAMROK_TEST_ROM): every event kind at the edges of its ranges, loops at each counter,
// notes on free, busy, voice and noise channels, records starting, playing, skipping and ending
// a note, on tables whose entries all differ, and from random driver states over a ROM strewn
// with events. The ROM side runs the stand-ins of everything they call (fade step, channel
// shutdown, per-record routines), so the whole driver is compared.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/story/sound_image.h"
#include "support/cartridge_image.h"

namespace tamrok::test {
namespace {

constexpr std::uint32_t kTick = 0x3DC825;
constexpr std::uint32_t kDecode = 0x3DCA75;

constexpr std::uint16_t kHeader = 0x2000;  // the hand-written cases' track
constexpr std::uint16_t kTargets = 0x20;   // loop targets: notes at events 0x20 + s
constexpr std::uint16_t kSoup = 0x4000;    // random events, up to kSoupEnd
constexpr std::uint16_t kSoupEnd = 0xA000;

// Events strewn over the bank from kSoup: every second one a note or rest (of any octave, the
// explicit frequency among them), the others commands of every kind, so that a decoder started
// anywhere, or sent anywhere by a loop, meets a note within two events.
void strew_events(sound::SoundImage& s) {
  std::uint32_t x = 0x62;
  const auto next = [&x] {
    x = x * 1103515245u + 12345u;
    return static_cast<std::uint8_t>(x >> 16);
  };
  for (std::uint32_t a = kSoup; a < kSoupEnd; a += 4) {
    std::uint8_t command = next();
    if (command < 0xA0) command = static_cast<std::uint8_t>(0xA0 + command % 0x20);
    if (command >= 0xF0 && command != 0xFD && command != 0xFF && (next() & 1)) command = 0xB0;
    if (command == 0xFF && (next() & 3) != 0) command = 0xA5;  // an end now and then
    std::uint8_t note = next();
    note = static_cast<std::uint8_t>(note % 0xA0);
    s.image().put(sound::kBank + a, {command, next(), note, next()});
  }
}

const std::vector<std::uint8_t>& driver_rom() {
  static const std::vector<std::uint8_t> rom = [] {
    sound::SoundImage s(load_cartridge("story_rig"));
    s.varied_tables();
    strew_events(s);
    for (std::uint16_t t = 0; t < 16; ++t) {  // a distinct note at each loop target
      s.image().put(
          sound::kBank + kHeader + 2 * (kTargets + t),
          {static_cast<std::uint8_t>(0x10 * (t % 10) + t % 12), static_cast<std::uint8_t>(t + 3)});
    }
    return s.image().bytes();
  }();
  return rom;
}

// The ROM with `header_bytes` and `events` at kHeader (events from index 2).
std::vector<std::uint8_t> track_rom(std::initializer_list<std::uint8_t> header_bytes,
                                    const std::vector<std::uint8_t>& events) {
  std::vector<std::uint8_t> rom = driver_rom();
  CartridgeImage image(rom.size());
  image.bytes() = std::move(rom);
  image.put(sound::kBank + kHeader, header_bytes);
  if (!events.empty()) image.put(sound::kBank + kHeader + 4, std::span<const std::uint8_t>(events));
  return case_cartridge(image.bytes());
}

// One record as the tick hands it to the decoder: record `k` numbered `index`, its fields all
// different, its loop slots pointing at the targets' notes.
struct Record {
  int k = 5;
  std::uint8_t index = 5;
  std::uint8_t channel_byte = 0x30;
  std::uint16_t event = 2;
  std::uint16_t header = kHeader;
  std::uint8_t tempo = 0x03;
  std::uint8_t voice_flag = 0;
  std::uint8_t sweep = 0;
  std::uint8_t counters[4] = {0, 0, 0, 0};
  // Driver bytes.
  std::uint8_t busy = 0;
  std::uint8_t fade_mode = 0;
  std::uint8_t voice = 0;
  std::uint8_t control = 0x4F;  // port 0x90
};

void put_record(emu::Wsc& wsc, const Record& d) {
  const std::uint16_t r = sound::record(d.k);
  for (int i = 0; i < 50; ++i) wsc.ram[r + i] = static_cast<std::uint8_t>(0x51 + 7 * i);
  wsc.ram[r] = static_cast<std::uint8_t>(d.event);
  wsc.ram[r + 1] = static_cast<std::uint8_t>(d.event >> 8);
  wsc.ram[r + 2] = d.channel_byte;
  wsc.ram[r + 3] = static_cast<std::uint8_t>(d.header);
  wsc.ram[r + 4] = static_cast<std::uint8_t>(d.header >> 8);
  wsc.ram[r + 6] = d.tempo;
  wsc.ram[r + 10] = d.sweep;
  wsc.ram[r + 11] = d.voice_flag;
  for (int s = 0; s < 4; ++s) {
    wsc.ram[r + 22 + 3 * s] = d.counters[s];
    wsc.ram[r + 23 + 3 * s] = static_cast<std::uint8_t>(kTargets + s);
    wsc.ram[r + 24 + 3 * s] = 0;
  }
  const std::uint8_t channel = d.channel_byte & 3;
  wsc.ram[0x0600] = d.busy;
  wsc.ram[0x0601] = 0x24;
  wsc.ram[0x0602] = channel;
  wsc.ram[0x0603] = static_cast<std::uint8_t>(0x11 << channel);
  wsc.ram[0x0605] = d.index;
  wsc.ram[0x060F] = d.voice;
  wsc.ram[0x0619] = 0xA5;
  for (int c = 0; c < 4; ++c) wsc.ram[0x061A + c] = static_cast<std::uint8_t>(0x70 + c);
  wsc.ram[0x0624] = d.fade_mode;
  wsc.ram[sound::record(7) + 11] = 0x01;  // the noise flag record 3's end restores
  wsc.out8(0x90, d.control);
  wsc.cpu.ds = 0;
  wsc.cpu.si = r;
  wsc.cpu.ax = 0x1357;
  wsc.cpu.bx = 0x2468;
  wsc.cpu.cx = 0x369C;
  wsc.cpu.dx = 0x4BDF;
  wsc.cpu.es = 0x1234;
}

DiffCase decode_case(const Record& d, std::vector<std::uint8_t> events) {
  DiffCase c = registered_case(kDecode);
  c.rom = track_rom({0x13, 0x05, 0x0A, 0x00}, events);
  c.setup = [d](emu::Wsc& wsc) { put_record(wsc, d); };
  return c;
}

// Notes and rests: each octave's and semitone's edge, the length 0, the explicit frequency, both
// semitone tables, busy channels, the voice of channel 1, the noise of channel 3, the sweep of
// channel 2 at each of its nibbles' edges.
TEST(SoundDecoderAgainstRom, NotesAndRests) {
  struct Case {
    const char* what;
    Record d;
    std::vector<std::uint8_t> events;
  };
  const auto channel = [](std::uint8_t c) {
    return sound::with<Record>(
        [c](Record& d) { d.channel_byte = static_cast<std::uint8_t>(0x30 | c); });
  };
  const Case cases[] = {
      {"note octave 4", Record{}, {0x45, 0x18}},
      {"octave 0 semitone 0, length 0", Record{}, {0x00, 0x00}},
      {"octave 9 semitone 11", Record{}, {0x9B, 0x01}},
      {"semitone 12 rests", Record{}, {0x3C, 0x05}},
      {"0x9F rests", Record{}, {0x9F, 0xFF}},
      {"0x7E rests", Record{}, {0x7E, 0x07}},
      {"explicit frequency", Record{}, {0x7F, 0x09, 0x06, 0xA5}},
      {"second semitone table",
       sound::with<Record>([](Record& d) { d.tempo = 0x13; }),
       {0x27, 0x02}},
      {"bits beside the table's",
       sound::with<Record>([](Record& d) { d.tempo = 0xEF; }),
       {0x27, 0x02}},
      {"busy note", sound::with<Record>([](Record& d) { d.busy = 0x11; }), {0x45, 0x18}},
      {"busy rest", sound::with<Record>([](Record& d) { d.busy = 0x11; }), {0x3D, 0x18}},
      {"busy explicit frequency",
       sound::with<Record>([](Record& d) { d.busy = 0xFF; }),
       {0x7F, 0x09, 0x06, 0xA5}},
      {"another channel busy", sound::with<Record>([](Record& d) { d.busy = 0xEE; }), {0x45, 0x18}},
      {"channel 1 voice note",
       sound::with<Record>([](Record& d) {
         d.channel_byte = 0x01;
         d.voice_flag = 1;
       }),
       {0x52, 0x0C}},
      {"channel 1 without its voice", channel(1), {0x52, 0x0C}},
      {"channel 0 with the voice flag",
       sound::with<Record>([](Record& d) { d.voice_flag = 1; }),
       {0x52, 0x0C}},
      {"channel 3 noise",
       sound::with<Record>([](Record& d) {
         d.channel_byte = 0x03;
         d.voice_flag = 0x80;
       }),
       {0x52, 0x0C}},
      {"channel 3 tone", channel(3), {0x52, 0x0C}},
      {"channel 2 without a sweep", channel(2), {0x63, 0x04}},
      {"channel 2 sweep 0x01",
       sound::with<Record>([](Record& d) {
         d.channel_byte = 0x02;
         d.sweep = 0x01;
       }),
       {0x63, 0x04}},
      {"channel 2 sweep 0xFF",
       sound::with<Record>([](Record& d) {
         d.channel_byte = 0x02;
         d.sweep = 0xFF;
       }),
       {0x63, 0x04}},
      {"channel 2 sweep 0x10",
       sound::with<Record>([](Record& d) {
         d.channel_byte = 0x02;
         d.sweep = 0x10;
       }),
       {0x63, 0x04}},
      {"channel 2 busy with a sweep",
       sound::with<Record>([](Record& d) {
         d.channel_byte = 0x02;
         d.sweep = 0x37;
         d.busy = 0x44;
       }),
       {0x63, 0x04}},
      {"record 0",
       sound::with<Record>([](Record& d) {
         d.k = 0;
         d.index = 0;
       }),
       {0x45, 0x18}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(decode_case(k.d, k.events));
  }
}

// Each command once before a note, at the edges of its operand and of what it tests: the volume
// in and out of a fade on records 3 and 4, the sweep 0, the waveform or sample by channel and
// flag, the vibrato at 0xEF and 0xF0, the noise switch on channel 3, the loop counters' offsets,
// the fade speeds at both ends of their ranges, and the bytes without a function.
TEST(SoundDecoderAgainstRom, EveryCommandBeforeANote) {
  struct Case {
    const char* what;
    Record d;
    std::uint8_t b0, b1;
  };
  const auto on = [](std::uint8_t channel, std::uint8_t flag) {
    return sound::with<Record>([channel, flag](Record& d) {
      d.channel_byte = static_cast<std::uint8_t>(0x20 | channel);
      d.voice_flag = flag;
    });
  };
  const auto fading = [](std::uint8_t index, std::uint8_t mode) {
    return sound::with<Record>([index, mode](Record& d) {
      d.index = index;
      d.fade_mode = mode;
    });
  };
  const Case cases[] = {
      {"volume, record 4 no fade", fading(4, 0), 0xA0, 0x0C},
      {"volume, record 4 fading in", fading(4, 1), 0xA0, 0x0C},
      {"volume, record 4 fading out", fading(4, 2), 0xA0, 0x0C},
      {"volume, record 3 fading", fading(3, 1), 0xA0, 0x0C},
      {"volume, busy channel", sound::with<Record>([](Record& d) { d.busy = 0x11; }), 0xA0, 0x0C},
      {"sweep 0", Record{}, 0xA1, 0x00},
      {"sweep 0x01", Record{}, 0xA1, 0x01},
      {"waveform, channel 0 flagged", on(0, 1), 0xA2, 0x0E},
      {"sample, channel 1 flagged", on(1, 1), 0xA2, 0x0E},
      {"waveform, channel 2 unflagged", on(2, 0), 0xA2, 0x0E},
      {"vibrato 0x00", Record{}, 0xA3, 0x00},
      {"vibrato 0x5F", Record{}, 0xA3, 0x5F},
      {"vibrato 0xEF", Record{}, 0xA3, 0xEF},
      {"vibrato off 0xF0", Record{}, 0xA3, 0xF0},
      {"vibrato off 0xFF", Record{}, 0xA3, 0xFF},
      {"noise on, channel 3", on(3, 0), 0xA4, 0x01},
      {"noise off, channel 3", sound::with<Record>([](Record& d) {
         d.channel_byte = 0x03;
         d.control = 0xCF;
       }),
       0xA4, 0x00},
      {"voice flag, channel 2", on(2, 0), 0xA4, 0x01},
      {"output limit", Record{}, 0xA5, 0x9C},
      {"no function 0xA6", Record{}, 0xA6, 0x33},
      {"no function 0xA8", Record{}, 0xA8, 0x33},
      {"no function 0xAD", Record{}, 0xAD, 0x33},
      {"semitone table on", Record{}, 0xAE, 0x10},
      {"semitone table off", sound::with<Record>([](Record& d) { d.tempo = 0xFF; }), 0xAE, 0xEF},
      {"tempo 0x0F", Record{}, 0xAF, 0x0F},
      {"tempo 0x10", sound::with<Record>([](Record& d) { d.tempo = 0xFF; }), 0xAF, 0x10},
      {"counter of slot 0", Record{}, 0xB0, 0x00},
      {"counter at offset 7", Record{}, 0xB0, 0x07},
      {"counter at offset 8", Record{}, 0xB0, 0x08},
      {"counter 0x3B", Record{}, 0xB0, 0x3B},
      {"counter 0xEF, past the record", Record{}, 0xB0, 0xEF},
      {"envelope 0", Record{}, 0xC0, 0x00},
      {"envelope 15", Record{}, 0xCF, 0x21},
      {"fade speed +0", Record{}, 0xD0, 0x44},
      {"fade speed +15", Record{}, 0xDF, 0x44},
      {"fade speed -0", Record{}, 0xE0, 0x44},
      {"fade speed -3", Record{}, 0xE3, 0x44},
      {"fade speed -15", Record{}, 0xEF, 0x44},
      {"no function 0xF0", Record{}, 0xF0, 0x01},
      {"no function 0xFC", Record{}, 0xFC, 0x01},
      {"no function 0xFE", Record{}, 0xFE, 0x01},
      {"loop start, slot 0", Record{}, 0xFD, 0x00},
      {"loop start, slot 3", Record{}, 0xFD, 0xF3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(decode_case(k.d, {k.b0, k.b1, 0x45, 0x18}));
  }
}

// Jumps and loop ends at each counter value (0 starts, 1 ends, 2 counts down), holds, and the
// end of the track on a free and a busy channel, on record 3 (whose end restores the noise bit).
TEST(SoundDecoderAgainstRom, LoopsHoldsAndEnds) {
  struct Case {
    const char* what;
    Record d;
    std::vector<std::uint8_t> events;
  };
  const auto counter = [](int slot, std::uint8_t value) {
    return sound::with<Record>([slot, value](Record& d) { d.counters[slot] = value; });
  };
  const Case cases[] = {
      {"jump to slot 1", Record{}, {0xB0, 0xF1, 0x45, 0x18}},
      {"jump to slot 0", Record{}, {0xB0, 0xF0, 0x45, 0x18}},
      {"loop end, counter 0", counter(1, 0), {0xB2, 0x01, 0x45, 0x18}},
      {"loop end, counter 1", counter(1, 1), {0xB2, 0x01, 0x45, 0x18}},
      {"loop end, counter 2", counter(1, 2), {0xB2, 0x01, 0x45, 0x18}},
      {"0xB1, slot 3 at 0", counter(3, 0), {0xB1, 0x13, 0x45, 0x18}},
      {"0xBF, slot 0 at 0xFF", counter(0, 0xFF), {0xBF, 0x00, 0x45, 0x18}},
      {"loop start then its end", counter(2, 1), {0xFD, 0x02, 0xA5, 0x11, 0xB3, 0x02, 0x45, 0x18}},
      {"hold", Record{}, {0xA7, 0x20}},
      {"hold 0", sound::with<Record>([](Record& d) { d.busy = 0x11; }), {0xA7, 0x00}},
      {"end of track", Record{}, {0xFF, 0x00}},
      {"end of track, busy", sound::with<Record>([](Record& d) { d.busy = 0x11; }), {0xFF, 0x00}},
      {"end of track, record 3 on channel 3",
       sound::with<Record>([](Record& d) {
         d.k = 3;
         d.index = 3;
         d.channel_byte = 0x03;
       }),
       {0xFF, 0x00}},
      {"end of track, channel 1 speaking",
       sound::with<Record>([](Record& d) {
         d.channel_byte = 0x01;
         d.voice = 1;
       }),
       {0xFF, 0x00}},
      {"every command, then a note",
       sound::with<Record>([](Record& d) { d.channel_byte = 0x02; }),
       {0xA0, 0x09, 0xA1, 0x00, 0xA2, 0x04, 0xA3, 0x25, 0xA4, 0x00, 0xA5,
        0xEE, 0xA6, 0x00, 0xAE, 0x10, 0xAF, 0x05, 0xB0, 0x21, 0xC3, 0x10,
        0xD7, 0x00, 0xE2, 0x00, 0xF7, 0x00, 0xFD, 0x01, 0x8A, 0x30}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(decode_case(k.d, k.events));
  }
}

// A few hundred records started anywhere in the strewn events: any record and number, channel,
// busy bits, fade mode, flags, counters and saved positions.
TEST(SoundDecoderAgainstRom, RandomRecords) {
  DiffCase c = decode_case(Record{}, {});
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 300, [](Draw& d, emu::Wsc& wsc) {
    Record v;
    v.k = static_cast<int>(d.in(0, 7));
    v.index = d.one_of<std::uint8_t>({static_cast<std::uint8_t>(v.k), 3, 4, 8});
    v.channel_byte = d.byte();
    v.header = kSoup;
    v.event = d.word(0, (kSoupEnd - kSoup) / 2 - 8);
    v.tempo = d.byte();
    v.voice_flag = d.chance(1, 2) ? 0 : d.byte();
    v.sweep = d.chance(1, 3) ? 0 : d.byte();
    for (std::uint8_t& n : v.counters) n = d.one_of<std::uint8_t>({0, 1, 2, d.byte()});
    v.busy = d.chance(1, 2) ? 0 : d.byte();
    v.fade_mode = d.byte(0, 3);
    v.voice = d.chance(1, 3) ? d.byte(1, 0xFF) : 0;
    v.control = d.byte();
    d.registers(wsc);
    put_record(wsc, v);
    const std::uint16_t r = sound::record(v.k);
    for (const int field : {8, 9, 12, 15, 16, 17, 18, 19, 20, 21, 34, 35, 36, 37, 38, 39, 40, 44}) {
      wsc.ram[r + field] = d.byte();
    }
    for (int s = 0; s < 4; ++s) {  // saved positions among the strewn notes
      const std::uint16_t at = static_cast<std::uint16_t>(2 * d.word(0, 0x3000) + 1);
      wsc.ram[r + 23 + 3 * s] = static_cast<std::uint8_t>(at);
      wsc.ram[r + 24 + 3 * s] = static_cast<std::uint8_t>(at >> 8);
    }
  });
}

// The tick's driver: records idle unless a case starts or plays them, its bytes as a frame
// finds them.
struct Tick {
  std::uint8_t first = 0;    // byte 0x060B
  std::uint8_t seen = 0x06;  // byte 0x060D
  std::uint8_t port91 = 0x06;
  std::uint8_t voice = 0;             // byte 0x060F
  std::uint8_t fade_mode = 0;         // byte 0x0624
  std::uint8_t tempo_mask = 0;        // byte 0x0608
  std::uint16_t sweep_port = 0x0400;  // ports 0x84, 0x85
};

// A playing record's fields: the note's frames left, the tempo and its accumulator, the
// envelope's position and length, the vibrato countdown.
struct Playing {
  std::uint8_t channel_byte = 0x20;
  std::uint8_t length = 5;
  std::uint8_t tempo = 0x02, tempo_acc = 3;
  std::uint8_t env_pos = 2, env_length = 9;
  std::uint8_t vib_count = 0;
  std::uint16_t event = 2;
};

void put_tick(emu::Wsc& wsc, const Tick& t) {
  wsc.cpu.ds = 0;
  wsc.cpu.ax = 0;
  wsc.cpu.dx = 0;
  wsc.cpu.bx = 0x2468;
  wsc.cpu.cx = 0x369C;
  wsc.cpu.si = 0x1111;
  wsc.cpu.di = 0x2222;
  for (int k = 0; k < 8; ++k) {
    const std::uint16_t r = sound::record(k);
    for (int i = 0; i < 50; ++i) wsc.ram[r + i] = static_cast<std::uint8_t>(0x33 + 11 * i + k);
    wsc.ram[r] = 0xFF;
    wsc.ram[r + 1] = 0xFF;
    wsc.ram[r + 3] = static_cast<std::uint8_t>(kHeader);
    wsc.ram[r + 4] = static_cast<std::uint8_t>(kHeader >> 8);
    for (int s = 0; s < 4; ++s) {
      wsc.ram[r + 22 + 3 * s] = 0;
      wsc.ram[r + 23 + 3 * s] = static_cast<std::uint8_t>(kTargets + s);
      wsc.ram[r + 24 + 3 * s] = 0;
    }
  }
  wsc.ram[0x0600] = 0x5A;
  wsc.ram[0x0601] = 0x03;
  wsc.ram[0x0604] = 0x2E;
  wsc.ram[0x0608] = t.tempo_mask;
  wsc.ram[0x0609] = 0x7B;
  wsc.ram[0x060A] = 0;
  wsc.ram[0x060B] = t.first;
  wsc.ram[0x060D] = t.seen;
  wsc.ram[0x060E] = 0x0F;
  wsc.ram[0x060F] = t.voice;
  wsc.ram[0x0619] = 0x00;
  wsc.ram[0x0624] = t.fade_mode;
  wsc.ram[0x0625] = 0x12;
  wsc.ram[0x0978] = 0xFE;
  wsc.out8(0x90, 0x40);
  wsc.out8(0x91, t.port91);
  wsc.out8(0x84, static_cast<std::uint8_t>(t.sweep_port));
  wsc.out8(0x85, static_cast<std::uint8_t>(t.sweep_port >> 8));
}

void put_playing(emu::Wsc& wsc, int k, const Playing& p) {
  const std::uint16_t r = sound::record(k);
  wsc.ram[r] = static_cast<std::uint8_t>(p.event);
  wsc.ram[r + 1] = static_cast<std::uint8_t>(p.event >> 8);
  wsc.ram[r + 2] = p.channel_byte;
  wsc.ram[r + 6] = p.tempo;
  wsc.ram[r + 7] = p.tempo_acc;
  wsc.ram[r + 9] = p.length;
  wsc.ram[r + 14] = p.env_length;
  wsc.ram[r + 15] = p.env_pos;
  wsc.ram[r + 20] = p.vib_count;
}

void put_pending(emu::Wsc& wsc, int k, std::uint8_t channel_byte) {
  const std::uint16_t r = sound::record(k);
  wsc.ram[r] = 0;
  wsc.ram[r + 1] = 0;
  wsc.ram[r + 2] = channel_byte;
}

DiffCase tick_case(std::initializer_list<std::uint8_t> header_bytes,
                   std::function<void(emu::Wsc&)> setup) {
  DiffCase c = registered_case(kTick);
  c.rom = track_rom(header_bytes, {0x45, 0x18, 0xA0, 0x0E, 0x3C, 0x03, 0x52, 0x07, 0xFF, 0x00});
  c.setup = std::move(setup);
  return c;
}

// The tick's own tests at their edges: the headphone byte changed (plugged) or not, the
// first number 0, 4 and 7, the tempo accumulator at 15 and 16, the note's last frames (1, 2 and
// 0), the envelope position at, below and past its length, the vibrato countdown at 0 and 1,
// the swept channel's frequency at 149 and 150, the voice's bits, and two records on a channel.
TEST(SoundTickAgainstRom, OneRecordAtEachEdge) {
  struct Case {
    const char* what;
    Tick t;
    Playing p;
    int k = 4;
  };
  const auto tick = [](auto change) {
    Tick t;
    change(t);
    return t;
  };
  const auto playing = [](auto change) {
    Playing p;
    change(p);
    return p;
  };
  const Case cases[] = {
      {"plain", Tick{}, Playing{}},
      {"headphones plugged", tick([](Tick& t) { t.port91 = 0x86; }), Playing{}},
      // Port 0x91's bit 7 (headphones) is wired high on the machine: a 0x0F written there reads
      // back 0x8F, the byte already seen, so the speaker branch is never taken.
      {"headphones cannot be pulled", tick([](Tick& t) {
         t.seen = 0x8F;
         t.port91 = 0x0F;
       }),
       Playing{}},
      {"numbered from 4", tick([](Tick& t) { t.first = 4; }), Playing{}, 2},
      {"numbered from 7", tick([](Tick& t) { t.first = 7; }), Playing{}, 0},
      {"numbered from 8", tick([](Tick& t) { t.first = 8; }), Playing{}, 0},
      {"accumulator reaching 15", Tick{}, playing([](Playing& p) {
         p.tempo = 0xF5;
         p.tempo_acc = 10;
       })},
      {"accumulator reaching 16", Tick{}, playing([](Playing& p) {
         p.tempo = 0xF6;
         p.tempo_acc = 10;
       })},
      {"accumulator wrapping", Tick{}, playing([](Playing& p) {
         p.tempo = 0x0F;
         p.tempo_acc = 0xF8;
       })},
      {"the note's last frame", Tick{}, playing([](Playing& p) { p.length = 1; })},
      {"two frames left", Tick{}, playing([](Playing& p) { p.length = 2; })},
      {"length 0 wraps", Tick{}, playing([](Playing& p) { p.length = 0; })},
      {"last frame, into a rest", Tick{}, playing([](Playing& p) {
         p.length = 1;
         p.event = 4;
       })},
      {"last frame, into the end", Tick{}, playing([](Playing& p) {
         p.length = 1;
         p.event = 6;
       })},
      {"envelope one below its end", Tick{}, playing([](Playing& p) { p.env_pos = 8; })},
      {"envelope at its end", Tick{}, playing([](Playing& p) { p.env_pos = 9; })},
      {"envelope position 0xFF", Tick{}, playing([](Playing& p) { p.env_pos = 0xFF; })},
      {"vibrato countdown 1", Tick{}, playing([](Playing& p) { p.vib_count = 1; })},
      {"vibrato countdown 1, last frame", Tick{}, playing([](Playing& p) {
         p.vib_count = 1;
         p.length = 1;
       })},
      {"swept down to 149", tick([](Tick& t) { t.sweep_port = 149; }),
       playing([](Playing& p) { p.channel_byte = 0x02; })},
      {"swept down to 150", tick([](Tick& t) { t.sweep_port = 150; }),
       playing([](Playing& p) { p.channel_byte = 0x02; })},
      {"sweep port 149 on channel 1", tick([](Tick& t) { t.sweep_port = 149; }),
       playing([](Playing& p) { p.channel_byte = 0x01; })},
      {"voice on", tick([](Tick& t) { t.voice = 1; }),
       playing([](Playing& p) { p.channel_byte = 0x01; })},
      {"fading in", tick([](Tick& t) { t.fade_mode = 1; }), Playing{}},
      {"fading out", tick([](Tick& t) { t.fade_mode = 2; }), Playing{}},
      {"pending tempo, its record ends a note", tick([](Tick& t) { t.tempo_mask = 0x30; }),
       playing([](Playing& p) { p.length = 1; })},
      {"pending tempo, no note ends", tick([](Tick& t) { t.tempo_mask = 0x30; }), Playing{}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(tick_case({0x13, 0x05, 0x0A, 0x00}, [k](emu::Wsc& wsc) {
      put_tick(wsc, k.t);
      put_playing(wsc, k.k, k.p);
    }));
  }
  // Two records on channel 2: the lower one holds it, the higher keeps its time silently.
  TAMROK_EXPECT_SAME_AS_ROM(tick_case({0x13, 0x05, 0x0A, 0x00}, [](emu::Wsc& wsc) {
    put_tick(wsc, Tick{});
    put_playing(wsc, 1, Playing{});
    Playing last;
    last.length = 1;
    put_playing(wsc, 6, last);
  }));
}

// Tracks starting on each channel: the header's flag byte at 0, 1 and 2 (channel 1's voice
// takes the sample only at 1), channel 3's noise, channel 2's sweep, while fading in or not,
// with waveform numbers at 15 and 16 (where the copy leaves the wave memory).
TEST(SoundTickAgainstRom, TracksStarting) {
  struct Case {
    const char* what;
    std::uint8_t channel_byte;
    std::uint8_t header[4];
    std::uint8_t fade_mode;
  };
  const Case cases[] = {
      {"channel 0", 0x00, {0x13, 0x05, 0x0A, 0x21}, 0},
      {"channel 0 fading in", 0x00, {0x13, 0x05, 0x0A, 0x21}, 1},
      {"channel 0 fading out", 0x00, {0x13, 0x05, 0x0A, 0x21}, 2},
      {"channel 1 flag 0", 0x11, {0x24, 0x06, 0x0B, 0x00}, 0},
      {"channel 1 flag 1", 0x11, {0x24, 0x06, 0x0B, 0x01}, 0},
      {"channel 1 flag 2", 0x11, {0x24, 0x06, 0x0B, 0x02}, 0},
      {"channel 2 sweep", 0x02, {0x31, 0x0F, 0x0C, 0x5A}, 0},
      {"channel 2, waveform 16", 0x02, {0x31, 0x10, 0x0C, 0x00}, 0},
      {"channel 3 noise", 0x03, {0x02, 0x07, 0x0D, 0x01}, 0},
      {"channel 3 quiet", 0x03, {0x02, 0x07, 0x0D, 0x00}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (const int record : {2, 5}) {
      TAMROK_EXPECT_SAME_AS_ROM(tick_case({k.header[0], k.header[1], k.header[2], k.header[3]},
                                          [k, record](emu::Wsc& wsc) {
                                            Tick t;
                                            t.fade_mode = k.fade_mode;
                                            put_tick(wsc, t);
                                            put_pending(wsc, record, k.channel_byte);
                                          }));
    }
  }
}

// A few hundred frames of a busy driver: records idle, starting or playing in varying patterns,
// on any channel, anywhere in the strewn events, with any tempo, note, envelope and vibrato
// timing, the headphone byte, the sweep, the voice, fades and a pending tempo change drawn.
TEST(SoundTickAgainstRom, RandomFrames) {
  DiffCase c = tick_case({0x13, 0x05, 0x0A, 0x00}, [](emu::Wsc& wsc) { put_tick(wsc, Tick{}); });
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    Tick t;
    t.first = d.one_of<std::uint8_t>({0, 0, 0, 4, 7});
    t.seen = d.byte();
    t.port91 = d.chance(1, 2) ? t.seen : d.byte();
    t.voice = d.chance(1, 3) ? d.byte(1, 0xFF) : 0;
    t.fade_mode = d.byte(0, 2);
    t.tempo_mask = d.chance(1, 2) ? 0 : d.byte();
    t.sweep_port = d.one_of<std::uint16_t>({0, 148, 149, 150, d.word()});
    put_tick(wsc, t);
    wsc.ram[0x0609] = d.byte();
    wsc.ram[0x0625] = d.byte();
    wsc.ram[0x060E] = d.byte(0, 0x0F);
    for (int k = 0; k < 8; ++k) {
      const std::uint16_t r = sound::record(k);
      for (const int field : {8, 13, 16, 17, 19, 21, 34, 35, 36, 37, 38, 40, 44, 45}) {
        wsc.ram[r + field] = d.byte();
      }
      wsc.ram[r + 3] = static_cast<std::uint8_t>(kSoup);
      wsc.ram[r + 4] = static_cast<std::uint8_t>(kSoup >> 8);
      const std::uint32_t kind = d.in(0, 3);
      if (kind == 0) continue;  // idle
      if (kind == 1) {          // starting from a header among the strewn events
        const auto header = static_cast<std::uint16_t>(kSoup + 4 * d.word(0, 0x1000));
        put_pending(wsc, k, d.byte());
        wsc.ram[r + 3] = static_cast<std::uint8_t>(header);
        wsc.ram[r + 4] = static_cast<std::uint8_t>(header >> 8);
        continue;
      }
      Playing p;
      p.channel_byte = d.byte();
      p.length = d.one_of<std::uint8_t>({0, 1, 1, 2, d.byte()});
      p.tempo = d.byte();
      p.tempo_acc = d.one_of<std::uint8_t>({0, 15, 16, d.byte()});
      p.env_length = d.byte();
      p.env_pos = d.chance(1, 2) ? d.byte(0, p.env_length) : d.byte();
      p.vib_count = d.one_of<std::uint8_t>({0, 1, d.byte()});
      p.event = static_cast<std::uint16_t>(d.word(1, 0x3000));
      put_playing(wsc, k, p);
    }
  });
}

}  // namespace
}  // namespace tamrok::test
