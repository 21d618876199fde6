#pragma once

// The synthetic field the story scenes' player, sprite, projectile and orbit commands are tested
// on: the event commands' field (map 5, the player at (3, 2), the scene dispatcher's stand-ins)
// with the stand-ins of these commands laid over bank 0x3C (tests/cartridges/routines/story/
// scene_commands_standins.asm), a facing table and the burst's step tables of their own, a
// random table and a wave table in bank 0x34, and a patterned graphics bank 0xF1.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "game/routines/scripts/event_commands/event_world.h"

namespace tamrok::test::scene_world {

using event_world::put16;

// The facing table: {new facing, new pose} by the old facing.
inline constexpr std::uint8_t kFacingTable[8] = {3, 0x51, 2, 0x52, 0, 0x53, 1, 0x54};
// The projectile's steps {frames, tile offset}: the last has 0xFF frames.
inline constexpr std::uint8_t kShotSteps[8] = {2, 0x00, 4, 0x02, 0xFF, 0x04, 0x11, 0x22};
// The main animation's steps {frames, frame number, X offset, -}, ended by frame number 0xFF.
inline constexpr std::uint8_t kMainSteps[20] = {2,    0x01, 0x00, 0x77, 3,    0x45, 0xF8,
                                                0x77, 1,    0x3F, 0x04, 0x77, 2,    0xFF,
                                                0x10, 0x77, 9,    0x09, 0x09, 0x77};

inline constexpr std::uint8_t kEffects[] = {1, 38, 41, 45, 95, 96, 113, 114, 115};

inline const std::vector<std::uint8_t>& assembled() {
  static const std::vector<std::uint8_t> bytes = load_cartridge("scene_commands_standins");
  return bytes;
}

// The effects the scenes play, each one short note on record 0, so that the driver reports
// them (Event 23): tracks from `first_track` on, their headers in a row after it.
inline void put_effects(CartridgeImage& image, std::span<const std::uint8_t> effects,
                        std::uint16_t first_track = 200) {
  for (std::size_t i = 0; i < effects.size(); ++i) {
    const auto track = static_cast<std::uint16_t>(first_track + i);
    const auto header = static_cast<std::uint16_t>(0x1000 + 16 * (track - 200));
    image.put16(0x3D0316 + 3 * effects[i], track).put(0x3D0316 + 3 * effects[i] + 2, {1});
    image.put16(0x3D0500 + 6 * track, 0).put(0x3D0500 + 6 * track + 2, {0, 0});
    image.put16(0x3D0500 + 6 * track + 4, header);
    image.put(0x3D0000 + header, {0x00, 0x00, 0x08, 0x00, 0x50, 0x02, 0xFF, 0x00});
  }
}

inline CartridgeImage image() {
  CartridgeImage image = event_world::image();
  const std::vector<std::uint8_t>& stand_ins = assembled();
  for (const auto& [begin, end] : {std::pair<std::size_t, std::size_t>{0x3C0109, 0x3C0B3D},
                                   std::pair<std::size_t, std::size_t>{0x3C2000, 0x3C3000}}) {
    image.put(begin, std::span(stand_ins).subspan(begin, end - begin));
  }
  image.put(0x3C0125, std::vector<std::uint8_t>(std::begin(kFacingTable), std::end(kFacingTable)));
  image.put(0x3C0501, std::vector<std::uint8_t>(std::begin(kShotSteps), std::end(kShotSteps)));
  image.put(0x3C0509, std::vector<std::uint8_t>(std::begin(kMainSteps), std::end(kMainSteps)));
  // Random bytes that differ from draw to draw, and one period of a sine wave (amplitude 0x7FFF).
  for (std::size_t i = 0; i < 256; ++i) {
    image.put(0x340BD7 + i, {static_cast<std::uint8_t>(i * 167 + 13)});
    const double wave = std::sin(2 * 3.14159265358979 * static_cast<double>(i) / 256);
    image.put16(0x340CD7 + 2 * i, static_cast<std::uint16_t>(std::lround(wave * 0x7FFF)));
  }
  // The player's steps by direction as the game numbers them: down, up, left, right.
  image.put16(0x35097B, 0x0100).put16(0x35097D, 0xFF00).put16(0x35097F, 0x00FF);
  image.put16(0x350981, 0x0001);
  put_effects(image, kEffects, 200);
  std::vector<std::uint8_t> graphics(0x10000);
  for (std::size_t i = 0; i < graphics.size(); ++i) {
    graphics[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
  }
  image.put(0x310000, graphics);
  return image;
}

inline const CartridgeImage& shared_image() {
  static const CartridgeImage built = image();
  return built;
}

// Where the stand-ins' bodies and the event commands' own test commands lie, and where this
// image holds none of the code of the scene routines registered there (a stray handler word's
// slide through filler bytes must not land on one of their natives): no native there.
inline constexpr event_world::Range kTestOnlyRanges[] = {{0x3C0F98, 0x3C3000}};

// Every translated routine but these commands runs natively on both sides.
inline std::vector<game::Routine> other_routines() {
  std::vector<game::Routine> rows;
  for (const game::Routine& row : event_world::routines_outside(kTestOnlyRanges)) {
    if (row.address < 0x3C0109 || row.address > 0x3C0B3C) rows.push_back(row);
  }
  return rows;
}

// The registered routine at `address` against its stand-in on the loaded field of `cartridge`,
// frame by frame, with CS = 0xC000, `setup` after the registers and `callees` native on both
// sides.
inline DiffCase scene_case_on(const CartridgeImage& cartridge, std::vector<game::Routine> callees,
                              std::uint32_t address, std::function<void(emu::Wsc&)> setup,
                              std::uint64_t frames) {
  DiffCase c = event_world::field_case(address, [setup = std::move(setup)](emu::Wsc& wsc) {
    wsc.cpu.cs = 0xC000;
    if (setup) setup(wsc);
  });
  c.rom = case_cartridge(cartridge.bytes());
  c.callees = std::move(callees);
  c.frame_budget = frames;
  // A routine that returns within its frame runs without interrupts on both sides.
  c.frame_waits = c.natives.front().on_fiber;
  c.interrupts_at_frames = c.frame_waits;
  return c;
}

// The same on this cartridge, every routine but these commands native.
inline DiffCase scene_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup,
                           std::uint64_t frames = 120) {
  return scene_case_on(shared_image(), other_routines(), address, std::move(setup), frames);
}

// The loaded field with every translated routine installed, on this cartridge.
struct Field : event_world::Field {
  static const std::vector<game::Routine>& rows() {
    static const std::vector<game::Routine> outside =
        event_world::routines_outside(kTestOnlyRanges);
    return outside;
  }
  Field() : event_world::Field(shared_image(), rows()) {}
};

// Set-up steps for the cases: several in order, a RAM byte or word, the field's view.
using Prepare = std::function<void(emu::Wsc&)>;

inline Prepare all(std::initializer_list<Prepare> parts) {
  return [parts = std::vector<Prepare>(parts)](emu::Wsc& wsc) {
    for (const Prepare& part : parts) part(wsc);
  };
}

inline Prepare ram8(std::uint16_t at, std::uint8_t value) {
  return [=](emu::Wsc& wsc) { wsc.ram[at] = value; };
}

inline Prepare ram16(std::uint16_t at, std::uint16_t value) {
  return [=](emu::Wsc& wsc) { put16(wsc, at, value); };
}

inline Prepare view(std::uint16_t x, std::uint16_t y) {
  return all({ram16(0xD59D, x), ram16(0xD59F, y)});
}

// The working and target palettes and the palette memory as each frame begins, while the near
// routine at `offset` of bank 0x3C runs on `f` after `setup`, called from `caller` in high RAM
// (a scene that rebuilds the field writes over the usual caller).
using Palettes = std::vector<std::uint8_t>;
inline std::vector<Palettes> palettes_by_frame(event_world::Field& f, std::uint16_t offset,
                                               const Prepare& setup, int frames,
                                               std::uint16_t caller = 0xDFB0) {
  setup(f.wsc());
  f.w.rig.set_ram16(event_world::kStubTarget, offset);
  std::vector<Palettes> seen;
  const auto sample = [&] {
    const auto& ram = f.wsc().ram;
    Palettes p(ram.begin() + 0xC400, ram.begin() + 0xC800);
    p.insert(p.end(), ram.begin() + 0xFE00, ram.begin() + 0x10000);
    seen.push_back(std::move(p));
  };
  EXPECT_TRUE(field_world::call_from_ram(f.w.rig, 0xC000,
                                         static_cast<std::uint16_t>(event_world::kSceneStub),
                                         frames, caller, sample));
  return seen;
}

// The first frame at which the native's palettes differ from the stand-in's, or empty. A native
// does a frame's work at once as its wait ends, where the cartridge's code spreads it over the
// blank and into the next frame: a frame is compared as it begins only where the stand-in's
// palettes hold still through it (`compared` counts those frames).
inline std::string first_palette_difference(const std::vector<Palettes>& rom,
                                            const std::vector<Palettes>& native,
                                            std::size_t& compared) {
  compared = 0;
  if (rom.size() != native.size()) {
    return "frames run: ROM " + std::to_string(rom.size()) + ", native " +
           std::to_string(native.size());
  }
  std::string first;
  for (std::size_t frame = 0; frame + 1 < rom.size(); ++frame) {
    if (rom[frame] != rom[frame + 1]) continue;
    ++compared;
    const auto [r, n] = std::mismatch(rom[frame].begin(), rom[frame].end(), native[frame].begin());
    if (r == rom[frame].end() || !first.empty()) continue;
    const auto at = static_cast<std::size_t>(r - rom[frame].begin());
    char text[80];
    std::snprintf(text, sizeof text, "frame %zu, RAM 0x%04zX: ROM 0x%02X, native 0x%02X", frame,
                  at < 0x400 ? 0xC400 + at : 0xFE00 + at - 0x400, *r + 0u, *n + 0u);
    first = text;
  }
  return first;
}

}  // namespace tamrok::test::scene_world
