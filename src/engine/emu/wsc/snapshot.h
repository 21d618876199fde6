#pragma once

// What `Wsc::snapshot` keeps of a machine: everything that decides what the game does next (the
// CPU with its prefetch model, RAM, ports, battery RAM, timing, input, the sound unit's
// registers and buffer lengths) and the picture. Not kept: natives, hooks, the session, the
// control switches, the ROM, the display's records and captures, the second picture, and the
// sound unit's gains, effect mask and samples (only how many there were).
//
// The two large blocks (RAM and picture) live on the heap: a snapshot may be taken on a fiber,
// whose stack of 256 KiB would otherwise lose half its room to one local value. Restoring copies
// in place and allocates only when the battery RAM grows.

#include <array>
#include <cstdint>
#include <vector>

#include "emu/apu/apu.h"
#include "emu/display/display_types.h"
#include "emu/v30mz/v30mz.h"

namespace tamrok::emu {

struct MachineSnapshot {
  // The CPU (its register block, halt flag and cycle total) and the instruction in progress.
  V30MZRegisters registers;
  std::uint8_t halted = 0;
  std::uint64_t cycles = 0;
  std::int32_t segment_override = -1;
  std::int32_t repeat_prefix = 0;
  std::uint16_t instruction_start = 0;
  std::uint8_t repeat_resume = 0;
  std::uint8_t interrupt_inhibit = 0;
  // The prefetch model.
  std::uint32_t expected_fetch = V30MZ::kNoFetch;
  std::uint32_t queue_fill = 0;
  std::uint8_t queue_flushed = 1;
  // The CF/OF latch shared by the multiplier and the divider: a later DIV shows it in FLAGS.
  std::uint8_t mul_overflow = 0;

  std::vector<std::uint8_t> ram = std::vector<std::uint8_t>(0x10000);
  std::array<std::uint8_t, 256> ports{};
  std::vector<std::uint8_t> sram;

  std::uint16_t hblank_timer = 0;
  std::uint16_t vblank_timer = 0;
  std::uint64_t frame_counter = 0;
  std::int32_t line = 0;
  std::int32_t line_cycles = 0;
  std::int32_t pending_cycles = 0;
  std::uint8_t frame_complete = 0;
  std::uint8_t frame_in_progress = 0;
  std::uint8_t idle_until_line_end = 0;
  std::uint64_t keypad_read_frame = ~std::uint64_t{0};
  std::uint16_t keys = 0;
  std::uint16_t prev_keys = 0;

  Apu::State apu;

  std::array<std::uint8_t, 512> sprite_snapshot{};
  std::int32_t sprite_count = 0;
  std::vector<std::uint16_t> framebuffer = std::vector<std::uint16_t>(kScreenPixels);
};

}  // namespace tamrok::emu
