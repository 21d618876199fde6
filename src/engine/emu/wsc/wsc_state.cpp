// Construction, the power-on state, the natives table, and what the machine does around the
// display: the line-0 callback and the presentation copy.

#include <algorithm>
#include <cassert>
#include <utility>

#include "emu/wsc/wsc.h"

namespace tamrok::emu {

Wsc::Wsc(std::vector<std::uint8_t> rom_image, std::uint64_t sram_size)
    : rom(std::move(rom_image)), sram(static_cast<std::size_t>(sram_size), 0) {
  assert(!rom.empty() && (rom.size() & (rom.size() - 1)) == 0);
  rom_mask_ = static_cast<std::uint32_t>(rom.size() - 1);
  cpu.bus = this;
  attach({ram.data(), ports.data(), &frame_counter});
  reset();
}

Wsc::~Wsc() {
  // The session goes first: its members may still reach the machine while they are destroyed.
  session.reset();
}

void Wsc::reset() {
  if (reset_deferral > 0) {
    reset_requested = true;
    return;
  }
  catch_up_sound();  // the owed samples belong to the run before the reset; owed is 0 after
  ram.fill(0);
  // The boot code leaves the colour palettes white.
  std::fill(ram.begin() + 0xFE00, ram.end(), std::uint8_t{0xFF});
  display_reset();

  ports.fill(0);
  ports[0x16] = 0x9E;  // last line of a frame: 158
  ports[0x17] = 0x9B;
  ports[0x1A] = 0x0C;
  ports[0x91] = 0x80;
  ports[0x9E] = 0x03;
  ports[0xA0] = 0x87;
  ports[0xBE] = 0x83;
  ports[0xC0] = 0xFF;
  ports[0xC1] = 0xFF;
  ports[0xC2] = 0xFF;
  ports[0xC3] = 0xFF;
  rebuild_read_pages();

  hblank_timer = 0;
  vblank_timer = 0;

  // The boot ROM hands over at line 127, cycle 232: the first frame is 24 + 17 x 256 cycles.
  line = 127;
  line_cycles = 232;
  frame_counter = 0;
  prev_keys = 0;
  idle_until_line_end = false;
  keypad_read_frame = ~std::uint64_t{0};
  frame_end_line_started_ = false;

  apu.reset();
  cpu.reset();
  // Registers as the handheld's boot code leaves them when it jumps to the cartridge.
  cpu.ax = 0xFF87;
  cpu.cx = 0x0004;
  cpu.dx = 0x0001;
  cpu.bx = 0x0043;
  cpu.sp = 0x2000;
  cpu.bp = 0x0000;
  cpu.si = 0x0435;
  cpu.di = 0x040B;
  cpu.es = 0x0000;
  cpu.cs = 0xFFFF;
  cpu.ss = 0x0000;
  cpu.ds = 0xFE00;
  cpu.ip = 0x0000;
  cpu.flags = 0x0084;
}

void Wsc::set_native(std::uint32_t rom_offset, Native routine) {
  natives.insert_or_assign(rom_offset, std::move(routine));
}

void Wsc::render_line(int line) {
  if (line == 0 && line0_callback) line0_callback(*this);
  Display::render_line(line);
}

void Wsc::copy_presentation_to(Wsc& other) const {
  if (&other == this) return;
  catch_up_sound();
  other.ram = ram;
  other.ports = ports;
  other.rebuild_read_pages();
  // Size and contents together: the receiving machine may have been built without battery RAM.
  other.sram.assign(sram.begin(), sram.end());
  other.sprite_snapshot = sprite_snapshot;
  other.sprite_count = sprite_count;
  other.sprite_groups = sprite_groups;
  other.frame_counter = frame_counter;
}

}  // namespace tamrok::emu
