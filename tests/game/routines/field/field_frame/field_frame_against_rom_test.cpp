// The per-map frame and display effect dispatchers (a handler, none, held back while suspended),
// the VBlank upload of the field display (scroll, or the overlay window), and the field frame and
// counted field wait run frame by frame, against their stand-ins (or the game's code with
// TAMROK_TEST_ROM).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/field/field_map/field_map_cases.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

const std::vector<std::uint8_t>& field_loop_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("field_loop_standins");
  return assembled;
}

void put16(emu::Wsc& wsc, std::uint16_t at, std::uint16_t v) {
  wsc.ram[at] = static_cast<std::uint8_t>(v);
  wsc.ram[static_cast<std::uint16_t>(at + 1)] = static_cast<std::uint8_t>(v >> 8);
}

struct Frame {
  std::uint8_t map, suspended = 0, overlay = 0;
};

DiffCase frame_case(std::uint32_t address, Frame f) {
  DiffCase c = field_map::field_case(
      address,
      [f](emu::Wsc& wsc) {
        wsc.cpu.ax = 0x1111;
        wsc.cpu.bx = 0x2222;
        wsc.cpu.cx = 0x3333;
        wsc.cpu.dx = 0x4444;
        wsc.cpu.si = 0x5555;
        wsc.cpu.bp = 0x7777;
        wsc.out8(0xC2, 0x35);
        wsc.ram[0xD0DC] = f.map;
        wsc.ram[0xD519] = f.suspended;
        wsc.ram[0xC812] = f.overlay;
        put16(wsc, 0xD511, 0x4818);
        put16(wsc, 0xD513, 0x2808);
        put16(wsc, 0xC814, 0x1020);
        put16(wsc, 0xC816, 0x80C0);
        for (std::uint16_t at = 0xC400; at < 0xC600; ++at) {
          wsc.ram[at] = static_cast<std::uint8_t>(at * 3);
        }
      },
      field_loop_rom());
  c.callees = {field_map::row_at(0x34078A)};
  return c;
}

TEST(FieldFrameAgainstRom, MapEffectsAndTheUpload) {
  struct Case {
    std::string what;
    std::uint32_t address;
    Frame f;
  };
  const Case cases[] = {
      {"frame effect: map 2's handler", 0x35A2D4, {2}},
      {"frame effect: map 3 has none", 0x35A2D4, {3}},
      {"frame effect: held back while suspended", 0x35A2D4, {2, 1}},
      {"display effect: map 3's handler, suspended or not", 0x3593B0, {3, 1}},
      {"display effect: map 2 has none", 0x3593B0, {2}},
      {"upload: the scroll", 0x3505E1, {3}},
      {"upload: the overlay window", 0x3505E1, {3, 0, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(frame_case(k.address, k.f));
  }
}

// Maps with and without handlers, the suspension and overlay bytes and the scroll and window
// words drawn, for the two dispatchers and the upload.
TEST(FieldFrameAgainstRom, DrawnMapsAndUploads) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    wsc.ram[0xD0DC] = d.byte(0, 4);
    wsc.ram[0xD519] = d.one_of<std::uint8_t>({0, 1, d.byte()});
    wsc.ram[0xC812] = d.one_of<std::uint8_t>({0, 1, d.byte()});
    for (const std::uint16_t at : {0xD511, 0xD513, 0xC814, 0xC816}) put16(wsc, at, d.word());
  };
  for (const std::uint32_t address : {0x35A2D4U, 0x3593B0U, 0x3505E1U}) {
    SCOPED_TRACE(address);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(frame_case(address, {0}), 200, draw);
  }
}

// A case of the field frame (or the counted wait, `frames` frames) run frame by frame, the VBlank
// handler uploading the display while the frame waits, the people's slots empty, and the three
// scene frame handler words at RAM 0xD501, 0xD503 and 0xD505 set by `handlers`.
DiffCase frame_loop_case(std::uint32_t address, std::uint16_t cx, int frames,
                         std::function<void(emu::Wsc&)> handlers) {
  DiffCase c = frame_case(address, {0});
  const auto setup = c.setup;
  c.setup = [setup, cx, handlers = std::move(handlers)](emu::Wsc& wsc) {
    setup(wsc);
    for (int i = 0; i < 16; ++i) wsc.ram[0xD5AE + 20 * i] = 0xFF;
    field_map::route_field_vblank(wsc);
    wsc.cpu.cx = cx;
    wsc.cpu.flags = 0x0002 | emu::V30MZ::kIF;
    wsc.ram[0xD700] = 0;
    handlers(wsc);
  };
  c.callees = {field_map::row_at(0x3501C4), field_map::row_at(0x35297E),
               field_map::row_at(0x350163), field_map::row_at(0x340009),
               field_map::row_at(0x34078A)};
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 30;
  for (int i = 0; i < frames; ++i) {
    c.hooks.push_back(
        {HookRecorder::Kind::event, static_cast<int>(game::hooks::Event::frame_wait), {2, 0, 0}});
  }
  return c;
}

// One field frame per count; the three scene frame handlers none, all, or some, in varying
// slots: the stand-in's handlers in bank 0x3C (0x1000, 0x1040, 0x1080) log their marks in the
// order they run.
TEST(FieldFrameAgainstRom, UpdateFieldFrameAndWaitFieldFrames) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint16_t cx;
    int frames;
    std::uint16_t pre_sprite = 0, post_sprite = 0, people = 0;  // RAM 0xD501, 0xD503, 0xD505
  };
  const Case cases[] = {
      {"update_field_frame", 0x3505A6, 0x3333, 1},
      {"wait_field_frames, 3", 0x35059D, 3, 3},
      {"wait_field_frames, 1", 0x35059D, 1, 1},
      {"update_field_frame, three handlers", 0x3505A6, 0x3333, 1, 0x1000, 0x1040, 0x1080},
      {"update_field_frame, handlers swapped", 0x3505A6, 0x3333, 1, 0x1080, 0x1000, 0x1040},
      {"update_field_frame, pre-sprite alone", 0x3505A6, 0x3333, 1, 0x1040, 0, 0},
      {"update_field_frame, post-sprite alone", 0x3505A6, 0x3333, 1, 0, 0x1080, 0},
      {"update_field_frame, people alone", 0x3505A6, 0x3333, 1, 0, 0, 0x1000},
      {"wait_field_frames, 2 with two handlers", 0x35059D, 2, 2, 0, 0x1000, 0x1040},
  };
  for (const Case& k : cases) {
    DiffCase c = frame_loop_case(k.address, k.cx, k.frames, [k](emu::Wsc& wsc) {
      put16(wsc, 0xD501, k.pre_sprite);
      put16(wsc, 0xD503, k.post_sprite);
      put16(wsc, 0xD505, k.people);
    });
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The handler slots drawn, each empty or any of the three handlers (the same one twice too),
// with the map, its suspension, the overlay byte and the scroll words drawn beside them.
TEST(FieldFrameAgainstRom, DrawnHandlerSlots) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    for (const std::uint16_t slot : {0xD501, 0xD503, 0xD505}) {
      put16(wsc, slot, d.one_of<std::uint16_t>({0, 0x1000, 0x1040, 0x1080}));
    }
    wsc.ram[0xD0DC] = d.byte(0, 4);
    wsc.ram[0xD519] = d.one_of<std::uint8_t>({0, 1, d.byte()});
    wsc.ram[0xC812] = d.one_of<std::uint8_t>({0, 1, d.byte()});
    for (const std::uint16_t at : {0xD511, 0xD513, 0xC814, 0xC816}) put16(wsc, at, d.word());
    wsc.cpu.ax = d.word();
    wsc.cpu.bx = d.word();
    wsc.cpu.si = d.word();
  };
  const auto no_slots = [](emu::Wsc&) {};
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(frame_loop_case(0x3505A6, 0x3333, 1, no_slots), 200, draw);
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(frame_loop_case(0x35059D, 2, 2, no_slots), 200, draw);
}

}  // namespace
}  // namespace tamrok::test
