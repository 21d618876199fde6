// The title menu against its stand-in (tests/cartridges/routines/story/title_standins.asm), frame
// by frame with scripted keys: the reveal cut short by A in each of its phases or played out, the
// press-a-key screen opened by any key or timed out, and the menu's cursor from each start (a
// saved game in each slot the load scan reads) through its wraps, the keys its masks pass over
// and its time-out; then drawn states of a later visit under one script that crosses each bound
// both ways.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "game/data/save_slots.h"
#include "game/data/save_sram.h"
#include "game/rig/random_states.h"
#include "game/routines/story/title_world.h"

namespace tamrok::test {
namespace {

using Kind = HookRecorder::Kind;

constexpr std::uint32_t kTitleMenu = 0x3C4A60;

constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kB = emu::Wsc::kKeyB;
constexpr std::uint16_t kStart = emu::Wsc::kKeyStart;
constexpr std::uint16_t kUp = emu::Wsc::kKeyX1;
constexpr std::uint16_t kRight = emu::Wsc::kKeyX2;
constexpr std::uint16_t kDown = emu::Wsc::kKeyX3;
constexpr std::uint16_t kLeft = emu::Wsc::kKeyX4;
constexpr std::uint16_t kY1 = emu::Wsc::kKeyY1;

// A battery slot as the load scan finds it.
enum class Slot { empty, saved, backup_only, spoiled };

void put_slots(emu::Wsc& wsc, const std::vector<Slot>& slots) {
  for (std::size_t n = 0; n < slots.size(); ++n) {
    if (slots[n] == Slot::empty) continue;
    std::vector<std::uint8_t> payload(game::kSavePayloadBytes);
    for (std::size_t i = 0; i < payload.size(); ++i) {
      payload[i] = static_cast<std::uint8_t>(i * 3 + n * 11);
    }
    const std::vector<std::uint8_t> record = game::make_save_record(payload);
    for (const std::uint16_t base : {game::kSramPrimary, game::kSramBackup}) {
      const std::size_t at = base + static_cast<std::size_t>(game::kSramRecordStride) * n;
      std::copy(record.begin(), record.end(), wsc.sram.begin() + static_cast<std::ptrdiff_t>(at));
    }
    const std::size_t main = game::kSramPrimary + game::kSramRecordStride * n;
    if (slots[n] != Slot::saved) wsc.sram[main + 9] ^= 0x5A;
    if (slots[n] == Slot::spoiled)
      wsc.sram[game::kSramBackup + game::kSramRecordStride * n + 9] ^= 0x5A;
  }
}

// Each key held one frame, `gap` frames apart from `frame`.
std::vector<KeyStep> taps(std::uint64_t frame, std::initializer_list<std::uint16_t> keys,
                          std::uint64_t gap = 3) {
  std::vector<KeyStep> steps;
  for (const std::uint16_t k : keys) {
    steps.push_back({frame, k});
    steps.push_back({frame + 1, 0});
    frame += gap;
  }
  return steps;
}

std::vector<KeyStep> joined(std::initializer_list<std::vector<KeyStep>> parts) {
  std::vector<KeyStep> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

ExpectedHook shown(int a, int b = 0) {
  return {Kind::event, static_cast<int>(game::hooks::Event::title_menu_scene), {a, b, 0}};
}

// The title menu on visit word `visited`, with `slots` in the battery RAM and the keys played;
// its callees from the library, the load scan and the line interrupt run natively on both sides,
// the palette pulse as its stand-in.
DiffCase menu_case(std::uint16_t visited, std::vector<Slot> slots, std::vector<KeyStep> keys) {
  DiffCase c = title_world::title_case(kTitleMenu, [visited, slots](emu::Wsc& wsc) {
    wsc.ram[0xC81C] = static_cast<std::uint8_t>(visited);
    wsc.ram[0xC81D] = static_cast<std::uint8_t>(visited >> 8);
    for (std::uint16_t at = 0xC800; at < 0xC808; ++at) wsc.ram[at] = 0;  // no key held before
    wsc.ram[0xC818] = 0x77;  // cursor, count and countdown: the routine sets them
    wsc.ram[0xC81A] = 0x66;
    wsc.ram[0xC81E] = 0x55;
    wsc.ram[0xC820] = 0x21;
    wsc.cpu.ax = 0x1111;
    wsc.cpu.bx = 0x2222;
    wsc.cpu.cx = 0x3333;
    wsc.cpu.dx = 0x4444;
    wsc.cpu.si = 0x5555;
    wsc.cpu.di = 0x6666;
    wsc.cpu.bp = 0x7777;
    put_slots(wsc, slots);
  });
  for (const std::uint32_t callee :
       {0x34059Fu, 0x3402BCu, 0x340369u, 0x34075Bu, 0x340839u, 0x346ACEu, 0x3C4EA0u}) {
    c.callees.push_back(registered_row(callee));
  }
  c.keys = std::move(keys);
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 700;
  c.hooks = {{Kind::value, static_cast<int>(game::hooks::Value::title_menu_entries), {0, 0, 0}}};
  return c;
}

struct Case {
  const char* what;
  std::uint16_t visited;
  std::vector<Slot> slots;
  std::vector<KeyStep> keys;
};

// A later visit reads the menu's keys from frame 19 (the set-up's frame, the menu's, 16 of fade).
TEST(TitleMenuAgainstRom, LaterVisitKeyScripts) {
  const std::vector<Slot> none;
  const Case cases[] = {
      {"A held from the start: entry 1", 1, none, {{0, kA}}},
      {"Start late: entry 1", 1, none, taps(40, {kStart})},
      {"B, right, left and Y1 pass the masks by, then A", 0x0100, none,
       taps(24, {kB, kRight, kLeft, kY1, kA})},
      {"up from the first entry wraps to the last", 1, none, taps(24, {kUp, kA})},
      {"down twice stops on the last", 0xFFFF, none, taps(24, {kDown, kDown, kA})},
      {"down from the last wraps to the first", 1, none, taps(24, {kDown, kDown, kDown, kA})},
      {"up over down, A over both", 1, none, taps(24, {kUp | kDown, kDown | kA})},
      {"down held moves at each repeat", 1, none, {{24, kDown}, {70, 0}, {72, kA}, {73, 0}}},
      {"a save in slot 0: A at once gives entry 2", 1, {Slot::saved}, {{0, kA}}},
      {"a save in the last slot: up twice wraps to 3",
       1,
       {Slot::empty, Slot::empty, Slot::saved},
       taps(24, {kUp, kUp, kA})},
      {"a backup in slot 1, a spoiled slot 0: down wraps",
       1,
       {Slot::spoiled, Slot::backup_only},
       taps(24, {kDown, kDown, kA})},
      {"spoiled slots only: up to the last",
       1,
       {Slot::spoiled, Slot::spoiled, Slot::spoiled},
       taps(24, {kUp, kA})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = menu_case(k.visited, k.slots, k.keys);
    c.hooks.push_back(shown(3));  // chosen: no time-out's Event 37 follows
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The reveal reads A from frame 32 (the set-up's frame and the 30-frame wait before): 75 frames,
// the fade-in to 186 (a read every fifth frame, so A is held five), 75 more to 261, the wave to
// 485, 30 to 515. Cut short or played out, the press-a-key screen then opens the menu on any new
// key.
TEST(TitleMenuAgainstRom, FirstVisitKeyScripts) {
  const std::vector<Slot> none;
  const Case cases[] = {
      {"A held from the start: read at the reveal's first key read, its repeats then open no "
       "menu, down does",
       0,
       none,
       {{0, kA}, {100, 0}, {110, kDown}, {111, 0}, {120, kA}, {121, 0}}},
      {"A in the first wait, B opens the menu", 0, none,
       joined({taps(60, {kA}), taps(70, {kB}), taps(80, {kUp, kA})})},
      {"A in the fade-in, up opens the menu",
       0,
       {Slot::saved},
       joined({{{150, kA}, {155, 0}}, taps(165, {kUp}), taps(180, {kDown, kA})})},
      {"A over the fade-in's last read", 0, none,
       joined({{{183, kA}, {188, 0}}, taps(200, {kStart}), taps(215, {kDown, kDown, kA})})},
      {"A in the second wait, Start opens the menu", 0, none,
       joined({taps(220, {kA}), taps(230, {kStart}), taps(245, {kStart})})},
      {"A in the wave", 0, none, joined({taps(400, {kA}), taps(410, {kY1}), taps(425, {kA})})},
      {"A unseen in the 30-frame wait, the reveal played out", 0, none,
       joined({taps(10, {kA}), taps(530, {kRight}), taps(545, {kUp, kUp, kA})})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = menu_case(k.visited, k.slots, k.keys);
    c.hooks.push_back(shown(0, 1));  // the press-a-key screen, then the menu, then a choice
    c.hooks.push_back(shown(3));
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The two time-outs: 2,250 frames of the press-a-key screen, and 5,100 menu frames without
// Start, A, up or down (a move delays it a frame, another key does not).
TEST(TitleMenuAgainstRom, TimeOuts) {
  {
    SCOPED_TRACE("the press-a-key screen");
    DiffCase c = menu_case(0, {}, taps(60, {kA}));
    c.frame_budget = 2500;
    c.hooks.push_back(shown(0, 1));
    c.hooks.push_back(shown(0));
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  {
    SCOPED_TRACE("the menu");
    DiffCase c = menu_case(1, {Slot::saved}, taps(24, {kB, kDown, kRight, kUp, kUp, kLeft}));
    c.frame_budget = 5300;
    c.hooks.push_back(shown(3));
    c.hooks.push_back(shown(0));
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Drawn later visits: the visit word, the slots, the keys held before, the random counter, the
// registers and the direction flag, under one script that crosses the last entry and the first
// both ways from either start.
TEST(TitleMenuAgainstRom, DrawnLaterVisits) {
  DiffCase c = menu_case(1, {}, taps(24, {kDown, kDown, kDown, kUp, kUp, kUp, kB, kA}));
  c.hooks.push_back(shown(3));
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    if (d.chance(1, 2)) wsc.cpu.flags |= emu::V30MZ::kDF;
    const std::uint16_t visited =
        d.one_of<std::uint16_t>({0x0001, 0x0100, 0x8000, 0xFFFF, d.word(1, 0xFFFF)});
    wsc.ram[0xC81C] = static_cast<std::uint8_t>(visited);
    wsc.ram[0xC81D] = static_cast<std::uint8_t>(visited >> 8);
    for (std::uint16_t at = 0xC800; at < 0xC808; ++at) wsc.ram[at] = d.chance(1, 3) ? d.byte() : 0;
    for (const std::uint16_t at : {0xC80A, 0xC818, 0xC819, 0xC81A, 0xC81E, 0xC820}) {
      wsc.ram[at] = d.byte();
    }
    std::vector<Slot> slots;
    for (int n = 0; n < game::SaveSlots::kListRows; ++n) {
      slots.push_back(d.one_of<Slot>(
          {Slot::empty, Slot::empty, Slot::saved, Slot::backup_only, Slot::spoiled}));
    }
    put_slots(wsc, slots);
  });
}

}  // namespace
}  // namespace tamrok::test
