// Snapshots: a machine rewound to a snapshot, or a second machine given it, runs the same frames
// again to the last pixel, sample and byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emu/wsc/wsc.h"
#include "support/cartridge_image.h"

namespace tamrok::test {
namespace {

using emu::Wsc;

// What one frame left behind.
struct Frame {
  std::vector<std::uint16_t> picture;
  std::vector<std::int16_t> samples;
  std::vector<std::int16_t> effects;
  std::vector<std::uint8_t> ram;
  std::vector<std::uint8_t> sram;
  emu::V30MZRegisters registers;
  std::uint64_t cycles = 0;
  std::uint64_t frame = 0;
};

// The demo's buttons over a run: the X pad moves a ball, A bends a tone, B hides screen 2.
std::uint16_t keys_for(int step) {
  static const std::uint16_t kScript[] = {0,           Wsc::kKeyX2,   Wsc::kKeyX2 | Wsc::kKeyA,
                                          Wsc::kKeyX3, Wsc::kKeyB,    Wsc::kKeyY1,
                                          0,           Wsc::kKeyStart};
  return kScript[(step / 3) % 8];
}

Frame run_one(Wsc& wsc, int step) {
  wsc.keys = keys_for(step);
  wsc.run_frame();
  // The cartridge has no battery RAM of its own: the host writes it, as a save writer would.
  if (!wsc.sram.empty()) wsc.sram[static_cast<std::size_t>(step) % wsc.sram.size()] ^= 0x5A;
  Frame f;
  f.picture = wsc.framebuffer;
  f.samples = wsc.apu.take();
  f.effects = wsc.apu.take_effects();
  f.ram.assign(wsc.ram.begin(), wsc.ram.end());
  f.sram = wsc.sram;
  f.registers = wsc.cpu.registers();
  f.cycles = wsc.cpu.cycles;
  f.frame = wsc.frame_counter;
  return f;
}

std::vector<Frame> run(Wsc& wsc, int first_step, int frames) {
  std::vector<Frame> out;
  for (int i = 0; i < frames; ++i) out.push_back(run_one(wsc, first_step + i));
  return out;
}

void expect_same(const std::vector<Frame>& want, const std::vector<Frame>& got,
                 const std::string& what) {
  ASSERT_EQ(want.size(), got.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const Frame& a = want[i];
    const Frame& b = got[i];
    SCOPED_TRACE(what + ", frame " + std::to_string(a.frame));
    ASSERT_EQ(a.frame, b.frame) << "frame counter";
    ASSERT_EQ(a.cycles, b.cycles) << "CPU cycle total";
    ASSERT_EQ(a.registers.cs, b.registers.cs);
    ASSERT_EQ(a.registers.ip, b.registers.ip) << "CS:IP";
    ASSERT_EQ(a.registers.flags, b.registers.flags) << "FLAGS";
    ASSERT_TRUE(a.picture == b.picture) << "picture differs";
    ASSERT_EQ(a.samples.size(), b.samples.size()) << "main samples";
    ASSERT_TRUE(a.samples == b.samples) << "main samples differ";
    ASSERT_TRUE(a.effects == b.effects) << "effect samples differ";
    for (std::size_t k = 0; k < a.ram.size(); ++k) {
      ASSERT_EQ(a.ram[k], b.ram[k]) << "RAM byte 0x" << std::hex << k;
    }
    ASSERT_TRUE(a.sram == b.sram) << "battery RAM differs";
  }
}

class SnapshotRun : public ::testing::Test {
 protected:
  void SetUp() override {
    rom_ = load_cartridge("demo");
    ASSERT_FALSE(rom_.empty());
  }
  std::vector<std::uint8_t> rom_;
};

TEST_F(SnapshotRun, RewindReplaysTheSameFrames) {
  Wsc wsc(rom_, 8192);
  run(wsc, 0, 25);
  const Wsc::Snapshot snap = wsc.snapshot();
  const std::vector<Frame> first = run(wsc, 25, 30);
  wsc.restore(snap);
  EXPECT_TRUE(wsc.framebuffer == snap.framebuffer);
  const std::vector<Frame> again = run(wsc, 25, 30);
  expect_same(first, again, "after restore");
  // A snapshot can be restored again and again.
  wsc.restore(snap);
  expect_same(first, run(wsc, 25, 30), "after a second restore");
}

TEST_F(SnapshotRun, AnotherMachineContinuesTheGame) {
  Wsc wsc(rom_, 8192);
  run(wsc, 0, 40);
  const Wsc::Snapshot snap = wsc.snapshot();
  const std::vector<Frame> first = run(wsc, 40, 30);

  // Built fresh (at line 127, mid-frame of its own), without battery RAM, with other samples
  // waiting: the snapshot's state replaces all of that.
  Wsc other(rom_, 0);
  other.run_frame();
  other.restore(snap);
  EXPECT_EQ(other.sram.size(), 8192u) << "battery RAM takes the snapshot's size";
  other.apu.take();
  other.apu.take_effects();
  expect_same(first, run(other, 40, 30), "second machine");
}

TEST_F(SnapshotRun, SnapshotInTheMiddleOfAFrame) {
  Wsc wsc(rom_, 0);
  run(wsc, 0, 12);
  // Stop 20 steps into the next frame (the demo works right after vertical blank, then halts):
  // `held` leaves the frame in progress.
  int steps = 0;
  wsc.step_callback = [&](Wsc& m) {
    if (++steps == 20) m.held = true;
  };
  wsc.keys = keys_for(12);
  wsc.run_frame();
  ASSERT_TRUE(wsc.frame_in_progress);
  wsc.step_callback = nullptr;
  wsc.held = false;
  const Wsc::Snapshot snap = wsc.snapshot();
  ASSERT_EQ(snap.frame_in_progress, 1);

  const std::vector<Frame> first = run(wsc, 12, 10);
  Wsc other(rom_, 0);
  other.restore(snap);
  expect_same(first, run(other, 12, 10), "mid-frame snapshot");
}

// The sound unit's buffers: samples made after the snapshot are dropped on restore unless the
// host has taken them meanwhile (then the fresh buffer is left alone).
TEST_F(SnapshotRun, SampleBuffersAreCutBackNotRefilled) {
  Wsc wsc(rom_, 0);
  run(wsc, 0, 5);
  wsc.run_frame();  // samples waiting at snapshot time
  const std::size_t main_at_snapshot = wsc.apu.main_samples.size();
  const std::size_t effects_at_snapshot = wsc.apu.effect_samples.size();
  ASSERT_GT(main_at_snapshot, 0u);
  const Wsc::Snapshot snap = wsc.snapshot();
  EXPECT_EQ(snap.apu.main_length, main_at_snapshot);

  wsc.run_frame();
  ASSERT_GT(wsc.apu.main_samples.size(), main_at_snapshot);
  wsc.restore(snap);
  EXPECT_EQ(wsc.apu.main_samples.size(), main_at_snapshot) << "cut back to the snapshot";
  EXPECT_EQ(wsc.apu.effect_samples.size(), effects_at_snapshot);

  wsc.run_frame();
  wsc.apu.take();
  wsc.apu.run(128 * 10);  // ten samples in the fresh buffer
  const std::size_t fresh = wsc.apu.main_samples.size();
  ASSERT_EQ(fresh, 20u);
  wsc.restore(snap);
  EXPECT_EQ(wsc.apu.main_samples.size(), fresh) << "a buffer taken since is left alone";
}

// Restoring keeps what the display last drew (the next frame redraws it) but drops the host's
// per-frame records, so nothing of the abandoned frame leaks into the replayed one.
TEST_F(SnapshotRun, RestoreResetsHostRecordsAndKeepsOtherPictures) {
  Wsc wsc(rom_, 0);
  wsc.capture_layers(true, false);
  run(wsc, 0, 8);
  emu::SpriteGroup active;
  active.first = 4;
  active.entry = 0x1234;
  active.active = 1;
  wsc.live_sprite_groups.fill(active);
  wsc.staged_sprite_groups.fill(active);
  wsc.sprite_groups.fill(active);
  const Wsc::Snapshot snap = wsc.snapshot();

  run(wsc, 8, 3);
  const std::vector<std::uint16_t> no_screen2 = wsc.no_screen2[0];
  const std::vector<std::uint16_t> underlay = wsc.underlay_picture[0];
  const emu::LayerPixel captured = wsc.layers[emu::kSlotMain]->row(emu::kPlaneBackdrop, 70)[5];
  ASSERT_EQ(wsc.layers[emu::kSlotMain]->line_flags[70], 1);
  wsc.ui_text->pixels[100].kind = emu::UiText::kInk;
  wsc.text_mask[100] = 1;

  wsc.restore(snap);
  EXPECT_TRUE(wsc.framebuffer == snap.framebuffer) << "the picture is the snapshot's";
  EXPECT_TRUE(wsc.no_screen2[0] == no_screen2) << "kept until the next frame redraws it";
  EXPECT_TRUE(wsc.underlay_picture[0] == underlay);
  EXPECT_EQ(wsc.layers[emu::kSlotMain]->row(emu::kPlaneBackdrop, 70)[5], captured);
  for (int line = 0; line < emu::kScreenHeight; ++line) {
    ASSERT_EQ(wsc.layers[emu::kSlotMain]->line_flags[static_cast<std::size_t>(line)], 0)
        << "line flag " << line << " of the main capture";
  }
  for (int g = 0; g < emu::kSpriteGroups; ++g) {
    const auto i = static_cast<std::size_t>(g);
    for (const auto* groups :
         {&wsc.live_sprite_groups, &wsc.staged_sprite_groups, &wsc.sprite_groups}) {
      EXPECT_EQ((*groups)[i].first, -1) << "group " << g;
      EXPECT_EQ((*groups)[i].entry, 0) << "group " << g;
      EXPECT_EQ((*groups)[i].active, 0) << "group " << g;
    }
  }
  EXPECT_EQ(wsc.ui_text->pixels[100].kind, emu::UiText::kNone);
  EXPECT_EQ(wsc.text_mask[100], 0);
}

// The shadow RAM of a second picture follows the restored RAM where the host does not own it.
TEST_F(SnapshotRun, RestoreRefreshesTheShadowRamTheHostDoesNotOwn) {
  Wsc wsc(rom_, 0);
  run(wsc, 0, 4);
  const Wsc::Snapshot snap = wsc.snapshot();
  run(wsc, 4, 6);
  wsc.set_second(true);
  wsc.shadow_write8(0x0100, 0xAB);
  wsc.restore(snap);
  EXPECT_EQ(wsc.second_ram[Wsc::kSecondShadow + 0x0100], 0xAB) << "host byte kept";
  for (std::size_t a = 0x0101; a < 0x10000; a += 0x7F) {
    ASSERT_EQ(wsc.second_ram[Wsc::kSecondShadow + a], snap.ram[a])
        << "shadow byte 0x" << std::hex << a;
  }
}

}  // namespace
}  // namespace tamrok::test
