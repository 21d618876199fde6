// Whole frames on the synthetic cartridge: the VBlank interrupt taken from a halted program runs
// the native handler, which ticks the sound driver; the sound ports it writes, in order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rig/game_rig.h"
#include "game/rig/registered_rows.h"
#include "game/routines/story/interrupt_handlers.h"
#include "game/routines/story/sound_image.h"
#include "game/routines/story/sound_internal.h"
#include "support/cartridge_image.h"

namespace tamrok::test {
namespace {

class VblankFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    sound::SoundImage s(load_cartridge("story_rig"));
    s.track(0, 4, 0x00, 0x1000, {0x00, 0x00, 0x0C, 0x00}, {0x40, 0x02, 0xFF, 0x00}).music(1, 0, 1);
    rig_ = std::make_unique<GameRig>(s.image());
    rig_->install({registered_row(0x34114E)});  // irq_vblank
    rig_->start_at(0xF000, 0x0010);
    rig_->wsc().out8(0x60, 0x80);  // colour mode: the game's RAM above 0x4000
    auto m = rig_->machine();
    game::sound::sound_init_body(m);
    m.regs->ax = 1;
    game::sound_request_core(m);
    // Vector 0x26 (VBlank with base 0x20): 0x4000:0x114E, as `main` sets it.
    rig_->set_ram16(0x0098, 0x114E);
    rig_->set_ram16(0x009A, 0x4000);
    rig_->wsc().out8(0xB0, 0x20);
    rig_->wsc().out8(0xB2, 0x40);
    rig_->wsc().bus_trace = [this](char kind, std::uint32_t port) {
      if (kind == 'O' && port >= 0x80 && port <= 0x94) ports_.push_back(port);
    };
  }
  std::string written() {
    std::string s;
    for (const std::uint32_t p : ports_) s += std::to_string(p) + " ";
    ports_.clear();
    return s;
  }

  std::unique_ptr<GameRig> rig_;
  std::vector<std::uint32_t> ports_;
};

TEST_F(VblankFrames, EachFrameTicksTheDriverAndCountsTime) {
  rig_->run_frames(1);
  EXPECT_EQ(written(), "145 128 129 144 ") << "output control, the note's frequency, enables";
  EXPECT_EQ(rig_->ram16(0xC80C), 1);
  rig_->run_frames(1);
  // The speaker bit the first tick set reads back as one more change of port 0x91.
  EXPECT_EQ(written(), "145 136 144 ") << "output control again, the volume step, enables";
  rig_->run_frames(1);
  EXPECT_EQ(written(), "136 144 136 144 ") << "the end event silences channel 0";
  EXPECT_EQ(rig_->ram16(sound::record(4)), 0xFFFF);
  EXPECT_EQ(rig_->ram16(0xC80C), 3);
  EXPECT_EQ(rig_->ram8(0xC80E), 3);
  EXPECT_EQ(rig_->ram16(0xD0DF), 3);
}

TEST_F(VblankFrames, AFrameWithoutSoundStillCountsButLeavesTheDriver) {
  rig_->wsc().audio_enabled = false;
  rig_->run_frames(2);
  EXPECT_EQ(written(), "");
  EXPECT_EQ(rig_->ram16(sound::record(4)), 0) << "the song has not started";
  EXPECT_EQ(rig_->ram16(0xC80C), 2);
  EXPECT_EQ(rig_->ram16(0xD0DF), 2);
}

}  // namespace
}  // namespace tamrok::test
