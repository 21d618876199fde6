#pragma once

// A machine with the sound driver's tables, its driver started, and the hooks it fires recorded.

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/rig/hook_recorder.h"
#include "game/routines/story/sound_image.h"
#include "game/routines/story/sound_internal.h"

namespace tamrok::test::sound {

class SoundFixture : public ::testing::Test {
 protected:
  // Builds the machine from `tracks` and starts the driver as `main` does.
  void start(SoundImage& tracks) {
    rig_ = std::make_unique<GameRig>(tracks.image());
    hooks_ = std::make_unique<HookRecorder>(rig_->session());
    rig_->start_at(0xF000, 0);
    auto m = machine();
    game::sound::sound_init_body(m);
  }
  game::Machine machine() { return rig_->machine(); }
  emu::V30MZRegisters& regs() { return rig_->wsc().cpu.registers(); }
  // One frame's tick, entered as `irq_vblank` enters it.
  void tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      regs().ax = 0;
      regs().dx = 0;
      regs().ds = 0;
      auto m = machine();
      game::sound::sound_tick_body(m);
    }
  }
  void request_music(std::uint8_t id) {
    regs().ax = id;
    auto m = machine();
    game::sound_request_core(m);
  }
  void play_effect(std::uint8_t id) {
    auto m = machine();
    game::play_sound_effect_core(m, id);
  }
  std::uint8_t ram8(std::uint16_t a) const { return rig_->ram8(a); }
  std::uint16_t ram16(std::uint16_t a) const { return rig_->ram16(a); }
  std::uint8_t port(std::uint16_t p) { return rig_->wsc().in8(p); }

  std::unique_ptr<GameRig> rig_;
  std::unique_ptr<HookRecorder> hooks_;
};

}  // namespace tamrok::test::sound
