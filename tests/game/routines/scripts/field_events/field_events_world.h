#pragma once

// The synthetic field the field event commands and the discard screen are tested on: the small
// field of field_world.h with map 5 loaded, the commands' stand-ins laid over it
// (tests/cartridges/routines/scripts/field_events_standins.asm), a main command table at ROM
// 0x358147 naming them, and the tables and texts they read filled with values that differ from
// entry to entry. A differential case runs a command's native against its stand-in with every
// other translated routine (the field's, the dialogue's, the library's, the menus') installed on
// both sides, frame by frame.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "game/rig/differential.h"
#include "game/rig/registered_rows.h"
#include "game/routines/field/field_loading/field_world.h"
#include "game/routines/field/field_loading/routines.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/registry.h"
#include "game/routines/scripts/event_commands/event_world.h"
#include "game/text/text_keys.h"
#include "support/cartridge_image.h"

namespace tamrok::test::field_events {

// The routines compared here, by ROM address.
inline constexpr std::uint32_t kDiscard = 0x357E46;
inline constexpr std::uint32_t kCursor = 0x357FBC;
inline constexpr std::uint32_t kPage = 0x358002;
inline constexpr std::uint32_t kShow = 0x358167;
inline constexpr std::uint32_t kContinue = 0x35818E;
inline constexpr std::uint32_t kGrantWithMessage = 0x3581A8;
inline constexpr std::uint32_t kGrantOrDiscard = 0x35827E;
inline constexpr std::uint32_t kService = 0x3582A4;
inline constexpr std::uint32_t kChangeMap = 0x3582FF;
inline constexpr std::uint32_t kSound = 0x358404;
inline constexpr std::uint32_t kBattle = 0x35845A;
inline constexpr std::uint32_t kRelocate = 0x35848A;
inline constexpr std::uint32_t kBoard = 0x3584E2;
inline constexpr std::uint32_t kFixedPlace = 0x3588A8;
inline constexpr std::uint32_t kCompared[] = {
    kDiscard,          kCursor,         kPage,    kShow,      kContinue,
    kGrantWithMessage, kGrantOrDiscard, kService, kChangeMap, kSound,
    kBattle,           kRelocate,       kBoard,   kFixedPlace};
// Change map at entries 4 and 5, so that the event code's bit 0 chooses the table's half.
inline constexpr std::uint32_t kMainTable[] = {
    kShow,  kContinue, kGrantWithMessage, kGrantOrDiscard, kChangeMap, kChangeMap,
    kSound, kBattle,   kRelocate,         kBoard,          kService};

// Texts: the obtained suffix (key 577) and the screen's two lines at their ROM addresses; the
// full-bag text (key 274, whose ROM address is not known) loaded as a translation at blob offset
// 0xF800 and copied at 0x35F800 for the stand-in.
inline const std::vector<std::uint8_t> kSuffix = {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0xFF};
inline const std::vector<std::uint8_t> kFullBag = {0x71, 0x72, 0x73, 0x74, 0x75, 0xFF};
inline constexpr std::uint16_t kFullBagOffset = 0xF800;
inline constexpr std::uint8_t kScript = 7;  // two glyphs, then the end

// A far-callable stub for the tests: a near call of the offset in RAM 0xDF90, then RETF.
inline constexpr std::uint16_t kNearStub = 0xEF00;
inline constexpr std::uint16_t kStubTarget = 0xDF90;
inline constexpr std::uint16_t kCaller = 0x0500;

// The event commands' helpers: registers that differ from each other, a little-endian word.
using event_world::put16;
using event_world::registers;

// Item `id`'s name: 3 + id % 5 glyphs, ended by 0xD9 for every seventh item, else by 0xFF.
inline std::vector<std::uint8_t> item_name(std::uint8_t id) {
  std::vector<std::uint8_t> name(8, 0xFF);
  const int glyphs = 3 + id % 5;
  for (int i = 0; i < glyphs; ++i) name[i] = static_cast<std::uint8_t>(0x21 + (id + 3 * i) % 0x50);
  name[glyphs] = id % 7 == 0 ? 0xD9 : 0xFF;
  return name;
}

inline const std::vector<std::uint8_t>& assembled() {
  static const std::vector<std::uint8_t> bytes = load_cartridge("field_events_standins");
  return bytes;
}

inline CartridgeImage image() {
  CartridgeImage image = field_world::image();
  const std::vector<std::uint8_t>& stand_ins = assembled();
  for (const std::uint32_t entry : kCompared) {
    image.put(entry, std::span(stand_ins).subspan(entry, 3));
  }
  image.put(0x35F100, std::span(stand_ins).subspan(0x35F100, 0x700));
  for (std::size_t i = 0; i < std::size(kMainTable); ++i) {
    image.put16(0x358147 + 2 * i, static_cast<std::uint16_t>(kMainTable[i]));
  }
  // The 21 sounds; indices 21-31 read the battle command's code that follows them.
  for (std::uint8_t i = 0; i < 21; ++i) {
    image.put(0x358445 + i, {static_cast<std::uint8_t>(0x80 + 3 * i)});
  }
  for (std::size_t g = 0; g < 256; ++g) {
    image.put(0x3592AD + g, {static_cast<std::uint8_t>(0x40 + g * 5)});  // formation sets
  }
  // Destinations {map, x, y, facing} to the maps the field world can load (never 0x58, whose
  // first visit plays a vignette).
  constexpr std::uint8_t kMaps[] = {1, 0x55, 24, 200, 5};
  for (std::size_t d = 0; d < 0x200; ++d) {
    image.put(0x358945 + 4 * d,
              {kMaps[d % 5], static_cast<std::uint8_t>(2 + d % 13),
               static_cast<std::uint8_t>(3 + d % 11), static_cast<std::uint8_t>(d % 4)});
  }
  image.put(0x358260, kSuffix);
  image.put(0x358269, {0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0xFF});
  image.put(0x358276, {0x61, 0x62, 0x63, 0x64, 0xFF});
  image.put(0x350000 + kFullBagOffset, kFullBag);
  image.put(0x350000 + kNearStub, {0x36, 0xFF, 0x16, 0x90, 0xDF, 0xCB});
  // Script 7 at 0x35F900.
  image.put16(0x357B62 + 2 * kScript, 0xF900);
  image.put(0x35F900, {0x41, 0x42, 0x00});
  // The items: names, icons (distinct tiles), records with 1 + id % 9 uses.
  for (std::size_t id = 0; id < 256; ++id) {
    image.put(0x394BE0 + 8 * id, item_name(static_cast<std::uint8_t>(id)));
    image.put(0x396EE0 + id, {static_cast<std::uint8_t>(id % 32)});
    image.put16(0x3941E0 + 2 * id, static_cast<std::uint16_t>(0x5000 + 4 * id));
    image.put(0x395000 + 4 * id + 3, {static_cast<std::uint8_t>(1 + id % 9)});
  }
  // Sound effects 0-161 install one track each into effect record id % 4, so that every effect
  // played shows (Event 23 and the driver's records).
  for (std::size_t id = 0; id < 162; ++id) {
    image.put(0x3D0316 + 3 * id, {static_cast<std::uint8_t>(id % 4), 0, 1});
  }
  for (std::size_t t = 0; t < 4; ++t)
    image.put16(0x3D0500 + 6 * t, static_cast<std::uint16_t>(50 * t));
  for (std::size_t b = 0; b < 32 * 32; ++b) {
    image.put(0x392480 + b, {static_cast<std::uint8_t>(b * 11 + (b >> 5))});
  }
  return image;
}

inline const CartridgeImage& shared_image() {
  static const CartridgeImage built = image();
  return built;
}

// The field as a loaded game leaves it: map 5 loaded with the player at (3, 2), nobody on it,
// a party of four, message speed 0, the scroll as a built field has it.
inline const emu::Wsc::Snapshot& loaded_field() {
  static const emu::Wsc::Snapshot snapshot = [] {
    field_world::World w(shared_image());
    game::load_field_map_core(w.m);
    w.rig.set_ram16(0xD511, 0x0008);
    w.rig.set_ram8(0xD0E7, 0);  // no dash
    w.rig.set_ram8(0xD0E6, 0);  // message speed
    for (int i = 0; i < 16; ++i) w.rig.set_ram8(static_cast<std::uint16_t>(0xD5AE + 20 * i), 0xFF);
    for (int k = 0; k < 9; ++k) {
      w.rig.set_ram8(static_cast<std::uint16_t>(0xD08C + 2 * k), 0xFF);
      w.rig.set_ram8(static_cast<std::uint16_t>(0xD08D + 2 * k), 0xFF);
    }
    return w.rig.wsc().snapshot();
  }();
  return snapshot;
}

inline bool compared_here(std::uint32_t address) {
  return std::find(std::begin(kCompared), std::end(kCompared), address) != std::end(kCompared);
}

inline std::vector<game::Routine> other_routines() {
  std::vector<game::Routine> rows;
  for (const game::Routine& row : game::all_routines()) {
    if (!compared_here(row.address)) rows.push_back(row);
  }
  return rows;
}

// The full-bag text as the translation gives it, on either side.
inline void load_texts(emu::Wsc& wsc) {
  menu::load_key_text(wsc, game::text_keys::event_grant_item_with_message_1, kFullBagOffset,
                      kFullBag);
}

// The bag: slot k holds item `first + k` with k + 1 uses for the first `used` slots, the rest
// empty (uses 0xFF, the id byte left at 0x3C).
inline void bag(emu::Wsc& wsc, int used, std::uint8_t first = 0x30) {
  for (int k = 0; k < 8; ++k) {
    const auto at = static_cast<std::uint16_t>(0xD07C + 2 * k);
    wsc.ram[at] = k < used ? static_cast<std::uint8_t>(first + k) : 0x3C;
    wsc.ram[at + 1] = k < used ? static_cast<std::uint8_t>(k + 1) : 0xFF;
  }
}

// A press of `keys` every 8 frames from frame 8 to `until`, released in between.
inline std::vector<KeyStep> taps(std::uint16_t keys, std::uint64_t until = 480) {
  std::vector<KeyStep> steps;
  for (std::uint64_t f = 8; f < until; f += 8) {
    steps.push_back({f, keys});
    steps.push_back({f + 1, 0});
  }
  return steps;
}

// The registered routine at `address` against its stand-in on the loaded field: the event record
// {pending, code, argument}, AX = the pending byte as the dispatcher gives it, then `setup`.
inline DiffCase field_case(std::uint32_t address, std::uint8_t pending, std::uint8_t code,
                           std::uint8_t argument, std::function<void(emu::Wsc&)> setup = {}) {
  DiffCase c = registered_case(address);
  c.rom = case_cartridge(shared_image().bytes());
  c.sram_size = 0x10000;
  c.snapshot = loaded_field();
  c.callees = other_routines();
  c.setup = [=, setup = std::move(setup)](emu::Wsc& wsc) {
    wsc.cpu.cs = 0x5000;
    registers(wsc);
    wsc.cpu.ax = pending;
    wsc.ram[0xC825] = 0;
    wsc.ram[0xC826] = code;
    wsc.ram[0xC827] = argument;
    load_texts(wsc);
    if (setup) setup(wsc);
  };
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 600;
  return c;
}

// The loaded field with every translated routine installed, for what a test reads off the
// native side alone.
struct Field {
  field_world::World w;
  Field() : w(shared_image()) {
    w.rig.wsc().restore(loaded_field());
    w.rig.install(game::all_routines());
    registers(w.rig.wsc());
    load_texts(w.rig.wsc());
  }
  emu::Wsc& wsc() { return w.rig.wsc(); }
  // Routine seg:off from a far call at RAM 0x0500, clear of the sound driver's RAM from 0x0600
  // (the effects played here install tracks).
  ::testing::AssertionResult call(std::uint16_t segment, std::uint16_t offset, int frames) {
    return field_world::call_from_ram(w.rig, segment, offset, frames, kCaller);
  }
  // The near routine at bank-0x35 `offset`, through the far stub.
  ::testing::AssertionResult call_near(std::uint16_t offset, int frames) {
    w.rig.set_ram16(kStubTarget, offset);
    return call(0x5000, kNearStub, frames);
  }
  // The command at bank-0x35 `offset` through the field's event dispatcher, as the main loop
  // runs a queued event: the record {pending, code, argument}.
  ::testing::AssertionResult dispatch(std::uint8_t pending, std::uint8_t code,
                                      std::uint8_t argument, int frames) {
    w.rig.set_ram8(0xC825, pending);
    w.rig.set_ram8(0xC826, code);
    w.rig.set_ram8(0xC827, argument);
    return call(0x5000, 0x80FA, frames);
  }
};

}  // namespace tamrok::test::field_events
