// Machine snapshots: the Game Boy effect extraction runs a battle effect and rewinds, and the
// world view moves a running game's state into a machine of its own built from the same ROM.

#include <algorithm>
#include <cassert>

#include "emu/wsc/wsc.h"

namespace tamrok::emu {

Wsc::Snapshot Wsc::snapshot() const {
  catch_up_sound();
  Snapshot s;
  s.registers = cpu.registers();
  s.halted = cpu.halted ? 1 : 0;
  s.cycles = cpu.cycles;
  s.segment_override = cpu.segment_override;
  s.repeat_prefix = cpu.repeat_prefix;
  s.instruction_start = cpu.instruction_start;
  s.repeat_resume = cpu.repeat_resume ? 1 : 0;
  s.interrupt_inhibit = cpu.interrupt_inhibit ? 1 : 0;
  s.expected_fetch = cpu.expected_fetch;
  s.queue_fill = cpu.queue_fill;
  s.queue_flushed = cpu.queue_flushed ? 1 : 0;
  s.mul_overflow = cpu.mul_overflow ? 1 : 0;

  std::copy(ram.begin(), ram.end(), s.ram.begin());
  s.ports = ports;
  s.sram = sram;

  s.hblank_timer = hblank_timer;
  s.vblank_timer = vblank_timer;
  s.frame_counter = frame_counter;
  s.line = line;
  s.line_cycles = line_cycles;
  s.pending_cycles = pending_cycles;
  s.frame_complete = frame_complete ? 1 : 0;
  s.frame_in_progress = frame_in_progress ? 1 : 0;
  s.idle_until_line_end = idle_until_line_end ? 1 : 0;
  s.keypad_read_frame = keypad_read_frame;
  s.keys = keys;
  s.prev_keys = prev_keys;

  s.apu = apu.state();

  s.sprite_snapshot = sprite_snapshot;
  s.sprite_count = sprite_count;
  std::copy(framebuffer.begin(), framebuffer.end(), s.framebuffer.begin());
  return s;
}

void Wsc::restore(const Snapshot& s) {
  assert(s.ram.size() == ram.size() && s.framebuffer.size() == framebuffer.size());
  catch_up_sound();  // the samples made before the snapshot's point are kept; owed is 0 after

  // The host's per-frame records describe the frame being left; the next frame rebuilds them.
  live_sprite_groups.fill(SpriteGroup{});
  staged_sprite_groups.fill(SpriteGroup{});
  sprite_groups.fill(SpriteGroup{});
  if (ui_text) ui_text->clear();
  std::fill(text_mask.begin(), text_mask.end(), std::uint8_t{0});
  for (auto& slot : layers) {
    if (slot) slot->line_flags.fill(0);
  }
  forget_drawn_lines();

  cpu.registers() = s.registers;
  cpu.halted = s.halted != 0;
  cpu.cycles = s.cycles;
  cpu.segment_override = s.segment_override;
  cpu.repeat_prefix = s.repeat_prefix;
  cpu.instruction_start = s.instruction_start;
  cpu.repeat_resume = s.repeat_resume != 0;
  cpu.interrupt_inhibit = s.interrupt_inhibit != 0;
  cpu.expected_fetch = s.expected_fetch;
  cpu.queue_fill = s.queue_fill;
  cpu.queue_flushed = s.queue_flushed != 0;
  cpu.mul_overflow = s.mul_overflow != 0;

  std::copy_n(s.ram.begin(), std::min(s.ram.size(), ram.size()), ram.begin());
  ports = s.ports;
  rebuild_read_pages();
  // Size and contents together: the receiving machine may have been built with another size.
  sram.assign(s.sram.begin(), s.sram.end());

  hblank_timer = s.hblank_timer;
  vblank_timer = s.vblank_timer;
  frame_counter = s.frame_counter;
  line = s.line;
  line_cycles = s.line_cycles;
  pending_cycles = s.pending_cycles;
  frame_complete = s.frame_complete != 0;
  frame_in_progress = s.frame_in_progress != 0;
  idle_until_line_end = s.idle_until_line_end != 0;
  keypad_read_frame = s.keypad_read_frame;
  keys = s.keys;
  prev_keys = s.prev_keys;
  // Line 145 starts a frame's end and the wrap to line 0 clears the mark, so the line decides
  // it; a stale mark would end a frame at the next wrap.
  frame_end_line_started_ = line >= kFrameEndLine;

  apu.set_state(s.apu);

  sprite_snapshot = s.sprite_snapshot;
  sprite_count = s.sprite_count;
  std::copy_n(s.framebuffer.begin(), std::min(s.framebuffer.size(), framebuffer.size()),
              framebuffer.begin());

  if (second_ram != nullptr) {
    for (std::size_t a = 0; a < ram.size(); ++a) {
      if (second_ram[kSecondOwner + a] == 0) second_ram[kSecondShadow + a] = ram[a];
    }
  }
}

}  // namespace tamrok::emu
