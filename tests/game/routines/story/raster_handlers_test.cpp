// The raster interrupt handlers, entered as the handheld enters them (FLAGS, CS and IP on the
// stack) at a chosen display line and compare value.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/rig/game_rig.h"
#include "game/rig/hook_recorder.h"
#include "game/routines/story/interrupt_handlers.h"
#include "game/routines/story/sound_image.h"
#include "game/runtime/computed.h"
#include "support/cartridge_image.h"

namespace tamrok::test {
namespace {

using game::hooks::Event;

// The fixture fills the handlers' tables with bytes computed from their own index, so a value
// found in a display port tells which entry the handler read. Each test then calls run() with a
// line and a compare value, and reads back ports, RAM or recorded events. Ports and RAM carry over
// from one run() to the next within a test.
class RasterHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    rig_ = std::make_unique<GameRig>(load_cartridge("story_rig"));
    hooks_ = std::make_unique<HookRecorder>(rig_->session());
    rig_->start_at(0xF000, 0x0010);
    rig_->wsc().out8(0x60, 0x80);
    for (int i = 0; i < 0x100; ++i) {
      // Entry i holds i + 0x40, so 0x44 in a port means entry 4 was read.
      rig_->set_ram8(static_cast<std::uint16_t>(0xD6FE + i), static_cast<std::uint8_t>(i + 0x40));
      rig_->set_ram8(static_cast<std::uint16_t>(0xDCFE + i), static_cast<std::uint8_t>(i ^ 0x55));
    }
    // 78 rows of four bytes, each the low byte of three times its offset. Row 10 starts at offset
    // 40 and so holds 120, 123, 126 and 129.
    for (int i = 0; i < 78 * 4; ++i) {
      rig_->set_ram8(static_cast<std::uint16_t>(0xC885 + i), static_cast<std::uint8_t>(i * 3));
    }
  }
  // Runs `handler` at display line `line` with compare `compare`, from a frame at F000:1234.
  void run(void (*handler)(game::Machine&), int line, std::uint8_t compare) {
    // The line and the compare port are set separately, so a test can make them differ and see
    // which of the two a handler works from.
    auto& wsc = rig_->wsc();
    wsc.line = line;
    wsc.out8(0x03, compare);
    auto m = rig_->machine();
    // FLAGS, then CS, then IP, the order in which the processor itself pushes them. The handler's
    // return must pop all three words, or SP would drift from one run to the next.
    game::computed::push(m, 0xF202);
    game::computed::push(m, 0xF000);
    game::computed::push(m, 0x1234);
    handler(m);
  }
  std::uint8_t port(std::uint16_t p) { return rig_->wsc().in8(p); }

  std::unique_ptr<GameRig> rig_;
  // Declared after rig_ and therefore destroyed before it, while the session it was built on still
  // exists.
  std::unique_ptr<HookRecorder> hooks_;
};

TEST_F(RasterHandlers, EveryHandlerGivesBackTheInterruptedRegisters) {
  struct Handler {
    const char* name;
    void (*run)(game::Machine&);
  };
  const Handler handlers[] = {
      {"irq_line_compare", game::irq_line_compare},
      {"irq_field_dialogue_split", game::irq_field_dialogue_split},
      {"irq_achievement_window", game::irq_achievement_window},
      {"irq_battle_entry_scroll", game::irq_battle_entry_scroll},
      {"irq_destination_warp", game::irq_destination_warp},
      {"irq_battle_raster_shutter", game::irq_battle_raster_shutter},
      {"irq_battle_raster_sweep", game::irq_battle_raster_sweep},
      {"irq_battle_raster_wave", game::irq_battle_raster_wave},
      {"irq_nuclear_flash", game::irq_nuclear_flash},
      {"irq_nuclear_wave", game::irq_nuclear_wave},
  };
  for (const Handler& h : handlers) {
    SCOPED_TRACE(h.name);
    // A reference to the live registers, so the checks below see what the handlers left there.
    auto& r = rig_->cpu().registers();
    r.ax = 0x1111;
    r.cx = 0x2222;
    r.dx = 0x3333;
    r.bx = 0x4444;
    r.si = 0x5555;
    r.di = 0x6666;
    r.bp = 0x7777;
    r.es = 0x0100;
    // This has to be a copy, taken before run() pushes its frame; a reference would compare the
    // registers with themselves.
    const emu::V30MZRegisters before = r;
    run(h.run, 60, 60);   // a row of the picture: the wave rows and their lookups
    run(h.run, 100, 60);  // below it: the flash draws its random shake
    EXPECT_EQ(r.ip, 0x1234);
    EXPECT_EQ(r.cs, 0xF000);
    // Equal only if both runs popped exactly the three words pushed for them.
    EXPECT_EQ(r.sp, static_cast<std::uint16_t>(before.sp));
    for (const auto& [name, now, was] :
         {std::tuple{"AX", r.ax, before.ax}, std::tuple{"CX", r.cx, before.cx},
          std::tuple{"DX", r.dx, before.dx}, std::tuple{"BX", r.bx, before.bx},
          std::tuple{"SI", r.si, before.si}, std::tuple{"DI", r.di, before.di},
          std::tuple{"BP", r.bp, before.bp}, std::tuple{"ES", r.es, before.es},
          std::tuple{"DS", r.ds, before.ds}, std::tuple{"SS", r.ss, before.ss}}) {
      EXPECT_EQ(now, was) << name;
    }
  }
}

TEST_F(RasterHandlers, LineCompareWindowEdgeUntilItsLastLine) {
  rig_->wsc().out8(0x08, 0x99);
  run(game::irq_line_compare, 88, 88);
  EXPECT_EQ(port(0x03), 56);
  EXPECT_EQ(port(0x08), 0x99) << "no edge written past line 87";
  // Row 60 - 56 = 4, whose table byte is 0x40 + 4 = 0x44.
  run(game::irq_line_compare, 60, 60);
  EXPECT_EQ(port(0x08), 0x44) << "the edge of row 4";
  EXPECT_EQ(port(0x03), 61);
}

TEST_F(RasterHandlers, AchievementWindowReportsEachLineItShapes) {
  run(game::irq_achievement_window, 50, 50);
  EXPECT_EQ(port(0x08), 0x42);
  ASSERT_EQ(hooks_->count(Event::intro_scene), 1);
  const auto args = hooks_->events(Event::intro_scene)[0].args;
  EXPECT_EQ(args.a, 13);
  EXPECT_EQ(args.b, 2);
  EXPECT_EQ(args.c, 0x42);
  // 48 + 32 = 80 is past the last row, so the compare returns to 48 and the event count stays at
  // one.
  run(game::irq_achievement_window, 80, 80);
  EXPECT_EQ(port(0x03), 48);
  EXPECT_EQ(hooks_->count(Event::intro_scene), 1);
}

TEST_F(RasterHandlers, ScrollEffectsWrapTheirCompareAfterLine143) {
  struct Case {
    void (*handler)(game::Machine&);
    int line;
    std::uint8_t compare, next;
  };
  for (const Case c : {Case{game::irq_destination_warp, 142, 142, 143},
                       Case{game::irq_destination_warp, 143, 143, 0},
                       Case{game::irq_battle_entry_scroll, 20, 142, 143},
                       Case{game::irq_battle_entry_scroll, 20, 143, 0}}) {
    SCOPED_TRACE("line " + std::to_string(c.line) + ", compare " + std::to_string(c.compare));
    run(c.handler, c.line, c.compare);
    EXPECT_EQ(port(0x03), c.next);
  }
  run(game::irq_destination_warp, 10, 10);
  EXPECT_EQ(port(0x10), 10 ^ 0x55);
  EXPECT_EQ(port(0x12), 10 ^ 0x55);
}

TEST_F(RasterHandlers, BattleRastersTakeTheirRowsThenRestoreTheScreen) {
  // Row 10 is chosen by the line, as the compare is 0. Its first byte, 120, goes to port 0x10 and
  // negated to port 0x12; its last two, 126 and 129, go to ports 0x08 and 0x0A.
  run(game::irq_battle_raster_sweep, 10, 0);
  EXPECT_EQ(port(0x10), 120);
  EXPECT_EQ(port(0x12), static_cast<std::uint8_t>(-120)) << "the other layer moves the other way";
  EXPECT_EQ(port(0x08), 126);
  EXPECT_EQ(port(0x0A), 129);
  run(game::irq_battle_raster_shutter, 10, 10);
  EXPECT_EQ(port(0x12), 120);
  EXPECT_EQ(port(0x03), 11);
  run(game::irq_battle_raster_shutter, 78, 78);
  EXPECT_EQ(port(0x0A), 0xDF);
  EXPECT_EQ(port(0x0B), 0x8F);
  EXPECT_EQ(port(0x03), 0);
}

TEST_F(RasterHandlers, NuclearFlashDrawsItsShakeOncePerFrame) {
  run(game::irq_nuclear_flash, 100, 100);
  EXPECT_EQ(rig_->ram16(0xC80A), 2) << "two random draws below the picture";
  EXPECT_EQ(port(0x03), 0);
  // The count at 0xC80A carries over from the run above, so an unchanged 2 means this run drew
  // nothing.
  run(game::irq_nuclear_flash, 140, 140);
  EXPECT_EQ(rig_->ram16(0xC80A), 2) << "none from line 140 on";
}

TEST_F(RasterHandlers, WaveRowsDropTheirYOffsetAtTheLimit) {
  // The stand-in cartridge's wave table reads 0xFFFF: with amplitude 0xFF every row's offset
  // is -1, so line + offset reaches the nuclear wave's limit of 70 at line 71.
  rig_->set_ram8(0xD6B6, 0xFF);
  for (const auto& [line, y] : {std::pair{70, 0xFF}, std::pair{71, 0x00}}) {
    SCOPED_TRACE("line " + std::to_string(line));
    run(game::irq_nuclear_wave, line, 0);
    EXPECT_EQ(rig_->ram8(0xD6B7), 0xFF);
    EXPECT_EQ(rig_->ram8(0xD6B8), y);
    // The compare went in as 0, so line + 1 can only have come from the display line.
    EXPECT_EQ(port(0x03), line + 1);
  }
}

}  // namespace
}  // namespace tamrok::test
