// The entry, interrupt and sound-driver translations against the code they replace (the game's
// own with TAMROK_TEST_ROM, else the stand-ins of tests/cartridges/routines/story/story_rig.asm).

#include <gtest/gtest.h>

#include <string>

#include "game/rig/differential.h"
#include "game/rig/registered_rows.h"
#include "game/routines/story/interrupt_handlers.h"
#include "game/routines/story/routines.h"
#include "game/routines/story/sound_image.h"
#include "support/cartridge_image.h"

namespace tamrok::test {
namespace {

using game::hooks::Event;

// FLAGS bits the fade set-up leaves as its arithmetic happens to: its callers read none of them.
constexpr std::uint16_t kArithmeticFlags = 0x08D5;

std::vector<std::uint8_t> story_rom() {
  sound::SoundImage s(load_cartridge("story_rig"));
  const std::initializer_list<std::uint8_t> header{0x00, 0x00, 0x0C, 0x00};
  s.track(0, 1, 0x01, 0x1200, header, {0x40, 0x08, 0xFF, 0x00})
      .track(1, 3, 0x03, 0x1300, header, {0x40, 0x08, 0xFF, 0x00})
      .effect(1, 0, 2)
      .track_offset(2, 51, 0x00, 0x1200)
      .effect(2, 2, 1)
      .effect(3, 0, 0)
      .track(3, 0, 0x02, 0x1400, header, {0x40, 0x08, 0xFF, 0x00})
      .track(4, 2, 0x00, 0x1500, header, {0x40, 0x08, 0xFF, 0x00})
      .effect(4, 1, 4)
      .music(2, 1, 3);
  return case_cartridge(s.image().bytes());
}

// The driver as `sound_init` leaves it, with record 3 playing on channel 3 and music records at
// volumes 15, 12, 3 and 0.
void driver_state(emu::Wsc& wsc) {
  for (int k = 0; k < 8; ++k) {
    wsc.ram[sound::record(k)] = 0xFF;
    wsc.ram[sound::record(k) + 1] = 0xFF;
  }
  wsc.ram[sound::record(3)] = 4;
  wsc.ram[sound::record(3) + 1] = 0;
  wsc.ram[sound::record(3) + 2] = 0x03;
  wsc.ram[0x0601] = 0x8F;
  const std::uint8_t volumes[] = {15, 12, 3, 0};
  for (int k = 0; k < 4; ++k) wsc.ram[sound::record(4 + k) + 8] = volumes[k];
}

TEST(SoundDriverAgainstRom, FadeSetUpAndItsEnd) {
  struct Case {
    std::uint16_t ax, cx;
  };
  for (const Case f : {Case{0x0000, 0x0000}, Case{0x0002, 0x0101}, Case{0x0502, 0x0101},
                       Case{0x0001, 0x0305}, Case{0x0002, 0x0001}}) {
    SCOPED_TRACE("AX " + std::to_string(f.ax) + ", CX " + std::to_string(f.cx));
    DiffCase c = registered_case(0x3DD0DB);
    c.rom = story_rom();
    c.undefined_flags = kArithmeticFlags;
    c.setup = [f](emu::Wsc& wsc) {
      driver_state(wsc);
      wsc.ram[sound::record(5) + 34] = 7;  // a fade in progress
      wsc.ram[0x0624] = 2;
      wsc.cpu.ax = f.ax;
      wsc.cpu.cx = f.cx;
      wsc.cpu.ds = 0x1234;
    };
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(SoundDriverAgainstRom, EffectsInstallTheirTracks) {
  struct Case {
    std::uint8_t id;
    int records;  // Event 23's mask, or -1 for none
  };
  // Effect 4: records 3, 0 and 2, and one track at an offset that names no record.
  for (const Case e : {Case{1, 0x0A}, Case{2, 0x00}, Case{3, -1}, Case{4, 0x0D}}) {
    SCOPED_TRACE("effect " + std::to_string(e.id));
    DiffCase c = registered_case(0x3DD434);
    c.rom = story_rom();
    c.setup = [e](emu::Wsc& wsc) {
      driver_state(wsc);
      wsc.cpu.ax = static_cast<std::uint16_t>(0x5500 | e.id);
      wsc.cpu.di = 0x7777;
      wsc.cpu.ds = 0x2000;
      wsc.out8(0x88, 0x33);
    };
    if (e.records >= 0) c.hooks = {{HookRecorder::Kind::event, 23, {e.id, 1, e.records}}};
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The four reservations on their own, for music (volume ports cleared, the song's mask kept)
// and for an effect, over records idle and playing; the dispatcher at each track count from 0
// to 5, for music and for effects.
TEST(SoundDriverAgainstRom, ReservationsAndTheDispatcher) {
  for (const std::uint32_t address : {0x3DC6D3u, 0x3DC6BAu, 0x3DC69Fu, 0x3DC682u}) {
    for (const std::uint8_t effect : {0, 1}) {
      SCOPED_TRACE(std::string(registered_row(address).name) + (effect ? ", effect" : ", music"));
      DiffCase c = registered_case(address);
      c.rom = story_rom();
      c.setup = [effect](emu::Wsc& wsc) {
        driver_state(wsc);
        wsc.ram[0x0627] = effect;
        wsc.cpu.ds = 0;
        wsc.cpu.ax = 1;  // tracks 1 on: records 3, 0, 2 and one at an odd offset
        wsc.cpu.cx = 0x1357;
        wsc.cpu.dx = 0x2468;
        for (int p = 0x88; p < 0x8C; ++p) wsc.out8(static_cast<std::uint16_t>(p), 0x5A);
      };
      TAMROK_EXPECT_SAME_AS_ROM(c);
    }
  }
  struct Case {
    std::uint16_t table;
    std::uint8_t id;
    int records;  // Event 23's mask, or -1 for none
  };
  for (const Case k : {Case{0x0316, 1, 0x0A}, Case{0x0316, 3, -1}, Case{0x0316, 4, 0x0D},
                       Case{0x0316, 5, -1}, Case{0x02E0, 2, 0x09}}) {
    SCOPED_TRACE("dispatch id " + std::to_string(k.id) + " of table " + std::to_string(k.table));
    DiffCase c = registered_case(0x3DD45F);
    c.rom = story_rom();
    c.setup = [k](emu::Wsc& wsc) {
      driver_state(wsc);
      wsc.ram[0x0627] = k.table == 0x0316 ? 1 : 0;
      wsc.cpu.ds = 0;
      wsc.cpu.di = k.table;
      wsc.cpu.dx = k.id;
      wsc.cpu.ax = 0x1111;
      wsc.cpu.cx = 0x2222;
    };
    if (k.records >= 0) {
      c.hooks = {{HookRecorder::Kind::event, 23, {k.id, k.table == 0x0316 ? 1 : 0, k.records}}};
    }
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// A music request: a song of three tracks (records 3 and 0 and an odd offset) over a fade that
// it ends, and an id whose entry installs nothing; both tell the host the request.
TEST(SoundDriverAgainstRom, MusicRequests) {
  for (const std::uint8_t id : {2, 0}) {
    SCOPED_TRACE("music " + std::to_string(id));
    DiffCase c = registered_case(0x3DD36F);
    c.rom = story_rom();
    c.setup = [id](emu::Wsc& wsc) {
      driver_state(wsc);
      wsc.ram[0x0624] = 2;
      wsc.ram[0x0625] = 0x13;
      wsc.ram[sound::record(6) + 44] = 11;
      wsc.cpu.ax = static_cast<std::uint16_t>(0x5500 | id);
      wsc.cpu.di = 0x7777;
      wsc.cpu.ds = 0x2000;
      wsc.out8(0x90, 0x4B);
    };
    c.hooks = {{HookRecorder::Kind::event, static_cast<int>(Event::music_requested), {id, 0, 0}}};
    if (id == 2) c.hooks.push_back({HookRecorder::Kind::event, 23, {2, 0, 0x09}});
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(InterruptsAgainstRom, VblankCountsFramesAndPlayTime) {
  for (const std::uint8_t upload : {0, 1}) {
    SCOPED_TRACE("upload pending " + std::to_string(upload));
    DiffCase c = registered_case(0x34114E);
    c.rom = story_rom();
    c.setup = [upload](emu::Wsc& wsc) {
      wsc.out8(0x60, 0x80);       // colour mode: the game's RAM above 0x4000
      wsc.audio_enabled = false;  // the driver does not advance in this frame
      wsc.ram[0xC813] = upload;
      wsc.ram[0xD511] = 0x5A;
      wsc.ram[0xC80C] = 0xFF;
      wsc.ram[0xD0DF] = 0xFF;  // play time 0x0000FFFF carries into its upper word
      wsc.ram[0xD0E0] = 0xFF;
      wsc.cpu.ax = 0x1111;
      wsc.cpu.dx = 0x2222;
      wsc.cpu.ds = 0x3333;
    };
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(InterruptsAgainstRom, BattleEntryScrollWrapsItsCompareAfterTheLastLine) {
  for (const std::uint8_t compare : {2, 142, 143}) {
    SCOPED_TRACE("compare " + std::to_string(compare));
    DiffCase c = registered_case(0x351310);
    c.rom = story_rom();
    c.setup = [compare](emu::Wsc& wsc) {
      wsc.out8(0x60, 0x80);  // colour mode: the scroll words at 0xD509 are RAM
      for (int i = 0; i < 8; ++i) wsc.ram[0xD509 + i] = static_cast<std::uint8_t>(0x10 * i + 1);
      wsc.out8(0x03, compare);
    };
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The raster handlers at the edges of their line ranges, over per-line tables whose bytes all
// differ: each acknowledges, sets its ports and its next compare as the stand-in does.
TEST(InterruptsAgainstRom, RasterHandlersAtTheirLinesEdges) {
  struct Case {
    std::uint32_t address;
    int line;
    std::uint8_t display_control;  // port 0x07
  };
  const Case cases[] = {
      {0x3C4EA0, 0, 0x21},   {0x3C4EA0, 55, 0x21}, {0x3C4EA0, 56, 0x21},  {0x3C4EA0, 87, 0x21},
      {0x3C4EA0, 88, 0x21},  {0x3C3C94, 47, 0x21}, {0x3C3C94, 48, 0x21},  {0x3C3C94, 79, 0x21},
      {0x3C3C94, 80, 0x21},  {0x35BC4D, 0, 0x21},  {0x35BC4D, 142, 0x21}, {0x35BC4D, 143, 0x21},
      {0x35BC4D, 158, 0x21}, {0x350122, 30, 0x00}, {0x350122, 30, 0xFF},  {0x350122, 30, 0x9A},
      {0x36C681, 0, 0x21},   {0x36C681, 77, 0x21}, {0x36C681, 78, 0x21},  {0x36C681, 158, 0x21},
      {0x36C7C2, 0, 0x21},   {0x36C7C2, 77, 0x21}, {0x36C7C2, 78, 0x21},
  };
  const std::vector<std::uint8_t> rom = story_rom();
  for (const Case& k : cases) {
    SCOPED_TRACE("line " + std::to_string(k.line));
    DiffCase c = registered_case(k.address);
    c.rom = rom;
    c.setup = [k](emu::Wsc& wsc) {
      wsc.out8(0x60, 0x80);
      for (int i = 0; i < 0x100; ++i) {
        wsc.ram[0xD6FE + i] = static_cast<std::uint8_t>(i + 0x40);
        wsc.ram[0xDCFE + i] = static_cast<std::uint8_t>(i ^ 0x55);
      }
      for (int i = 0; i < 78 * 4; ++i) wsc.ram[0xC885 + i] = static_cast<std::uint8_t>(i * 7 + 1);
      wsc.line = k.line;
      wsc.out8(0x03, 0x77);
      wsc.out8(0x07, k.display_control);
      wsc.out8(0x12, 0x33);
      wsc.out8(0x13, 0x44);
      wsc.cpu.ax = 0x1111;
      wsc.cpu.bx = 0x2222;
    };
    // The achievement window tells the host of each line it draws.
    if (k.address == 0x3C3C94 && k.line <= 79) {
      c.hooks = {{HookRecorder::Kind::event,
                  static_cast<int>(Event::intro_scene),
                  {13, k.line - 48, (((k.line - 48) & 0xFF) + 0x40) & 0xFF}}};
    }
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(EntryAgainstRom, ColourCheckReturnsOnAColourHandheld) {
  DiffCase c = registered_case(0x3FC7B0);
  c.rom = story_rom();
  c.setup = [](emu::Wsc& wsc) {
    wsc.cpu.ax = 0xAB00;
    wsc.cpu.flags = 0xF0D7;
  };
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

// Port 0xA0's bit 1 alone tells the model: set among no others, the check returns; clear among
// all the others, or on a plain monochrome handheld, it goes on into the cartridge's monochrome
// path after it (ROM 0x3FC7B7), where both sides must arrive.
TEST(EntryAgainstRom, ColourCheckGoesByBitOneAlone) {
  struct Case {
    const char* what;
    std::uint8_t system;  // port 0xA0
    std::uint16_t flags;
    bool colour;
  };
  const Case cases[] = {
      {"colour bit alone", 0x02, 0x0002 | kArithmeticFlags, true},
      {"every bit but colour", 0xFD, 0xF0D7, false},
      {"monochrome handheld", 0x85, 0x0002, false},
      {"no bit set", 0x00, 0x0002 | kArithmeticFlags, false},
  };
  const std::vector<std::uint8_t> rom = story_rom();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = registered_case(0x3FC7B0);
    c.rom = rom;
    if (!k.colour) c.stops_at = DiffCase::Place{0xF000, 0xC7B7};
    c.setup = [k](emu::Wsc& wsc) {
      wsc.cpu.ax = 0x5A00 | k.system;
      wsc.cpu.flags = k.flags;
      wsc.ports[0xA0] = k.system;
    };
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
