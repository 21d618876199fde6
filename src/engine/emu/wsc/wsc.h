#pragma once

// The WonderSwan Color handheld: 64 KiB internal RAM, cartridge ROM and battery RAM behind four
// bank registers, the 256 I/O ports, the interrupt controller, the HBlank and VBlank countdown
// timers, general DMA, the keypad matrix and the line and frame timing, with the V30MZ inside.
// Natives (translated game routines) are keyed by ROM offset and run in place of the ROM code.
//
// Time is counted in CPU cycles: 256 make a display line, port 0x16 + 1 lines a frame (159 after
// reset, 40,704 cycles), 3,072,000 a second. A frame as `run_frame` sees it runs from the start
// of line 145 to the next start of line 145: vertical blank begins at line 144, one line before
// the end.
//
// Not modelled: sound DMA, the serial port, the internal and cartridge EEPROMs and the real-time
// clock (their ports are plain storage), the boot ROM (the machine starts with the registers and
// line the boot code leaves), and the LCD's power and contrast controls.
//
// Snapshots (`snapshot`, `restore`: snapshot.cpp, snapshot.h) copy the state that decides what
// the game does next; `raster_hash` (raster_hash.cpp) condenses what the machine shows and holds
// into one number, logged per frame by the machine the shell runs (`raster_hash_log`).
//
// Components, one folder each: v30mz/ (the CPU), wsc/ (this machine core: wsc_memory.cpp the
// memory map, wsc_ports.cpp ports and keypad, wsc_dma.cpp general DMA, wsc_timing.cpp tick,
// lines, frames, interrupts and timers, wsc_state.cpp construction, reset, natives, the line-0
// callback and the presentation copy, wsc_seams.cpp the frame log, native_table.h, snapshot.cpp,
// raster_hash.cpp), display/ (the
// line renderer and everything it draws: display_render.cpp lines, passes and screen layers,
// display_sprites.cpp, display_tiles.cpp tile rows and glyph overrides, display_palette.cpp
// colour lookup, display_output.cpp `framebuffer_rgb`, display_state.cpp latches, reset, layer
// capture and records, display_second.cpp the second picture, second_swaps.cpp palette swaps,
// second_scene.cpp the shutter and the scene picture) and apu/ (the sound unit). The machine is
// a `Display` (display/display.h) and attaches it a narrow view of itself (RAM, ports, frame
// counter), which is all the display reads; so the names the game and the host use
// (`wsc.framebuffer`, `wsc.framebuffer_rgb`, `Wsc::UiText` ...) stay where they were, and
// `render_line` forwards to the display after the machine's line-0 callback.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/always_inline.h"
#include "emu/apu/apu.h"
#include "emu/display/display.h"
#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_decoded.h"
#include "emu/wsc/bus.h"
#include "emu/wsc/native_table.h"
#include "emu/wsc/snapshot.h"

namespace tamrok::game {
class Session;
}

namespace tamrok::emu {

class Wsc final : public Bus, public Display {
 public:
  static constexpr int kLineCycles = 256;
  static constexpr int kVisibleLines = 144;
  static constexpr int kVblankLine = 144;         // VBlank interrupt, timer and display latches
  static constexpr int kFrameEndLine = 145;       // `run_frame` ends when this line starts
  static constexpr std::uint8_t kOpenBus = 0x90;  // what absent memory and ports read as

  // Interrupt causes: bit numbers of ports 0xB2 (enable), 0xB4 (pending) and 0xB6 (acknowledge).
  static constexpr int kIrqKey = 1;          // a key went down (checked at frame start)
  static constexpr int kIrqLineCompare = 4;  // a line equal to port 0x03 started
  static constexpr int kIrqVblankTimer = 5;  // the VBlank timer reached zero
  static constexpr int kIrqVblank = 6;       // line 144 started
  static constexpr int kIrqHblankTimer = 7;  // the HBlank timer reached zero

  // Bits of `keys`.
  static constexpr std::uint16_t kKeyStart = 1u << 1;
  static constexpr std::uint16_t kKeyA = 1u << 2;
  static constexpr std::uint16_t kKeyB = 1u << 3;
  static constexpr std::uint16_t kKeyX1 = 1u << 4;
  static constexpr std::uint16_t kKeyX2 = 1u << 5;
  static constexpr std::uint16_t kKeyX3 = 1u << 6;
  static constexpr std::uint16_t kKeyX4 = 1u << 7;
  static constexpr std::uint16_t kKeyY1 = 1u << 8;
  static constexpr std::uint16_t kKeyY2 = 1u << 9;
  static constexpr std::uint16_t kKeyY3 = 1u << 10;
  static constexpr std::uint16_t kKeyY4 = 1u << 11;

  // ROM offset given by `rom_offset_of` for RAM and battery RAM (segments 0 and 1).
  static constexpr std::uint32_t kNoRomOffset = 0xFFFFFFFFu;

  using Native = NativeTable::Native;

  // `rom` must be non-empty with a power-of-two size; `sram_size` bytes of battery RAM (0: none).
  Wsc(std::vector<std::uint8_t> rom, std::uint64_t sram_size);
  ~Wsc() override;
  Wsc(const Wsc&) = delete;
  Wsc& operator=(const Wsc&) = delete;

  // Power-on state. Natives, callbacks, `held`, `audio_enabled`, `render_enabled`, `keys`,
  // `frame_complete`, `frame_in_progress`, `pending_cycles`, `sram`, the session and the CPU's
  // cycle total survive.
  void reset();

  // Bus: the memory map (low 20 bits of the address) and the port table.
  std::uint8_t read8(std::uint32_t address) override;
  void write8(std::uint32_t address, std::uint8_t value) override;
  std::uint8_t in8(std::uint16_t port) override;
  void out8(std::uint16_t port, std::uint8_t value) override;
  std::uint8_t peek8(std::uint32_t address) override { return map_read(address & 0xFFFFF); }

  // `read8` and `write8` for translated code: plain RAM and ROM in place, through the CPU's
  // direct read pages and RAM stores, and every other byte (absent RAM, battery RAM, watched RAM,
  // stores with a display side effect, anything while the bus is traced) through the map.
  // Translated routines reach memory only through these, so a byte costs a page lookup instead
  // of the map's dispatch; the words (`address` and `address + 1`, the caller handling an offset
  // that wraps within its segment) take one check for both bytes. The debug build checks every
  // direct access against the map.
  TAMROK_ALWAYS_INLINE std::uint8_t host_read8(std::uint32_t address) {
    address &= 0xFFFFF;
    if (const std::uint8_t* page = host_read_page(address)) [[likely]] {
      assert(page[address & 0xFFFF] == map_read(address) && "stale direct read page");
      return page[address & 0xFFFF];
    }
    return host_read8_mapped(address);
  }
  TAMROK_ALWAYS_INLINE std::uint16_t host_read16(std::uint32_t address) {
    address &= 0xFFFFF;
    const std::uint32_t offset = address & 0xFFFF;
    const std::uint8_t* page = host_read_page(address);
    if (page != nullptr && offset != 0xFFFF) [[likely]] {
      assert(page[offset] == map_read(address) && page[offset + 1] == map_read(address + 1) &&
             "stale direct read page");
      return static_cast<std::uint16_t>(page[offset] | page[offset + 1] << 8);
    }
    return host_read16_mapped(address);
  }
  TAMROK_ALWAYS_INLINE void host_write8(std::uint32_t address, std::uint8_t value) {
    address &= 0xFFFFF;
    if (host_store_direct(address, address)) [[likely]] {
      ram[address] = value;
      return;
    }
    host_write8_mapped(address, value);
  }
  TAMROK_ALWAYS_INLINE void host_write16(std::uint32_t address, std::uint16_t value) {
    address &= 0xFFFFF;
    if (address < 0xFFFF && host_store_direct(address, address + 1)) [[likely]] {
      ram[address] = static_cast<std::uint8_t>(value);
      ram[address + 1] = static_cast<std::uint8_t>(value >> 8);
      return;
    }
    host_write16_mapped(address, value);
  }

  // `bytes` bytes of the word `value` repeated from `address` up, stored in place when every
  // byte may be (as `host_write16` would store each word); false, storing nothing, otherwise.
  bool host_fill16(std::uint32_t address, std::uint32_t bytes, std::uint16_t value) {
    address &= 0xFFFFF;
    const std::uint32_t last = address + bytes - 1;
    if (bytes == 0 || !host_store_direct(address, address) || last > 0xFFFF) return false;
    for (std::uint32_t block = address >> 6; block <= last >> 6; ++block) {
      if (ram_stores_.watched[block] != 0) return false;
    }
    assert((last < 0x4000 || colour_mode()) && "a direct fill where the map has an effect");
    for (std::uint32_t at = address; at < last; at += 2) {
      assert(!apu.reads_ram(at) && !apu.reads_ram(at + 1) && "a direct fill the sound unit reads");
      ram[at] = static_cast<std::uint8_t>(value);
      ram[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    return true;
  }

  // ROM offset that `address` reads through the current bank registers, or kNoRomOffset for
  // segments 0 and 1.
  std::uint32_t rom_offset_of(std::uint32_t address) const;

  // Binds `routine` to `rom_offset`, replacing any earlier binding. A routine returns the cycles
  // it used (0 or more), or a negative number to decline: the interpreter then runs the ROM
  // instruction there.
  void set_native(std::uint32_t rom_offset, Native routine);

  // One step: an interrupt entry, an idle stretch to the end of the line, a native, or one
  // instruction; then the line and frame timing. Returns `frame_complete`.
  bool tick(bool run_natives, bool advance_lines);
  // Runs to the start of line 145 (one frame). While `held`, returns at once; a frame left
  // unfinished by `held` is continued by the next call.
  void run_frame();
  // Steps as `run_frame` does (natives on, lines advancing) until `done` holds, checked before
  // each step, or `budget` steps have run; returns whether `done` held. The frame bookkeeping is
  // `run_frame`'s: a frame begins (keys latched) before its first step and is counted, with its
  // diagnostics, when it completes; a frame left unfinished is continued by either. While `held`,
  // returns at once.
  bool run_ticks(const std::function<bool()>& done, std::uint64_t budget);

  // The timing steps `run_frame`, `tick` and `out8` perform, public for the host and tests.
  void begin_frame();
  void start_line();
  void end_line();
  void request_irq(int cause);  // records `cause` in port 0xB4 when enabled in port 0xB2
  // The handler the vector table in RAM names for `cause` (vector base of port 0xB0 plus the
  // cause), as segment << 16 | offset.
  std::uint32_t interrupt_handler(int cause) const;
  void run_gdma();
  // Fixture operations: the line counter at the start of line 0, and (`Display::latch_sprites`)
  // the sprite table shown latched now as the start of vertical blank latches it.
  void restart_line_count() {
    line = 0;
    line_cycles = 0;
  }

  // --- Snapshots and the raster hash (snapshot.cpp, raster_hash.cpp) ---
  using Snapshot = MachineSnapshot;
  Snapshot snapshot() const;
  // Takes the snapshot's state (from this machine or another built from the same ROM); this
  // machine keeps its natives, hooks, session and the display records a frame redraws.
  void restore(const Snapshot& snapshot);
  // 64-bit FNV-1a over the pictures, the layer captures, the second picture, the host-text
  // records and mask, RAM and ports; what the second picture's passes draw only while they are
  // live (`second_live`), since on demand it is drawn when the presentation asks.
  std::uint64_t raster_hash() const;
  // Only the machine the shell runs logs its frames to TAMROK_RASTER_HASH: helper machines
  // (archive building, extraction, off-screen views) must never interleave their frames.
  bool raster_hash_log = false;

  bool colour_mode() const { return (ports[0x60] & 0x80) != 0; }

  // --- Control and hooks ---
  // While above 0 (a direct native is running), `reset` only sets `reset_requested`; whoever
  // raised the count performs the reset when the native has returned, since the native would
  // otherwise go on into the new game with the old game's stack.
  int reset_deferral = 0;
  bool reset_requested = false;
  bool held = false;          // `tick` and `run_frame` return at once (a host prompt waits)
  bool audio_enabled = true;  // the sound unit runs with the CPU
  // The sound unit runs at every step instead of lazily (the reference the lazy unit is tested
  // against; both give the same samples and state).
  bool sound_every_step = false;
  // Runs the cycles the sound unit is owed: for code that drives `tick` itself and then reads
  // the unit's ports, samples or state directly.
  void catch_up_sound() { apu.catch_up(); }
  // The same for the reading operations (snapshot, raster hash, presentation copy): running
  // cycles already spent changes nothing a reader can tell apart, so they count as const.
  void catch_up_sound() const { const_cast<Apu&>(apu).catch_up(); }
  bool render_enabled = true;                    // visible lines are drawn at their end
  std::function<void(Wsc&)> line0_callback;      // end of line 0, before it is drawn
  std::function<void(const Wsc&)> irq_callback;  // after each external interrupt entry
  std::function<void(Wsc&)> step_callback;       // before each CPU step or native call
  std::function<void(char kind, std::uint32_t address)> bus_trace;  // 'F','R','W','I','O'
  std::function<bool()> irq_gate;  // consulted before waking and before an entry

  // --- CPU, memory and sound ---
  V30MZ cpu;
  std::array<std::uint8_t, 0x10000> ram{};  // palettes at 0xFE00-0xFFFF in colour modes
  std::vector<std::uint8_t> rom;
  std::vector<std::uint8_t> sram;
  std::array<std::uint8_t, 256> ports{};
  Apu apu{ports.data(), ram.data()};  // reads ports 0x80-0x9F and the wave tables in `ram`

  // --- Timing and input ---
  std::uint64_t frame_counter = 0;
  std::int32_t line = 0;             // current display line, 0 to port 0x16
  std::int32_t line_cycles = 0;      // cycles spent in the current line, 0-255 between ticks
  std::int32_t pending_cycles = 0;   // DMA cycles of the current tick, charged at its end
  bool idle_until_line_end = false;  // the CPU waits out the current line (set by natives)
  bool frame_complete = false;       // line 145 has started
  bool frame_in_progress = false;    // `run_frame` began a frame it has not finished
  std::uint16_t hblank_timer = 0;
  std::uint16_t vblank_timer = 0;
  std::uint16_t keys = 0;                               // buttons held now (kKey* bits)
  std::uint16_t prev_keys = 0;                          // `keys` at the previous frame start
  std::uint64_t keypad_read_frame = ~std::uint64_t{0};  // kept for the keypad native

  // --- Natives: ROM offset -> routine ---
  NativeTable natives;

  // ======== Display (display/display.h draws from `ram` and `ports` through its view) ========
  // Draws visible line `line` (0-143) of every picture: called at the end of the line, after the
  // line-0 callback for line 0.
  void render_line(int line);
  // Copies what a picture depends on (RAM, ports, battery RAM, sprite snapshot and groups, frame
  // counter) into `other`.
  void copy_presentation_to(Wsc& other) const;
  // ======== end of the display ========

 private:
  // Interrupt entry of `tick`: wakes a halted CPU and enters an enabled pending cause. Returns
  // true when an interrupt was entered.
  bool enter_interrupt();
  std::uint8_t keypad_read() const;
  void trace(char kind, std::uint32_t address);  // tells `bus_trace`
  std::uint8_t map_read(std::uint32_t address) const;
  // The direct read page of `address` for translated code, or null (no page, the bus is traced,
  // or the pages are out of date: the map's path brings them up to date). Nothing here calls
  // out, so the direct forms keep to a few registers.
  TAMROK_ALWAYS_INLINE const std::uint8_t* host_read_page(std::uint32_t address) const {
    if (bus_trace || read_pages_stale()) [[unlikely]] {
      return nullptr;
    }
    return read_pages_[address >> 16];
  }
  // Whether translated code may store the RAM bytes `first` to `last` (20-bit addresses, at most
  // one block apart) in place, by the RAM stores as they stand (the map's path brings them up
  // to date).
  TAMROK_ALWAYS_INLINE bool host_store_direct(std::uint32_t first, std::uint32_t last) const {
    if (last > 0xFFFF || bus_trace || !ram_stores_usable() || ram_stores_stale()) return false;
    if ((ram_stores_.watched[first >> 6] | ram_stores_.watched[last >> 6]) != 0) return false;
    assert((last < 0x4000 || colour_mode()) && !apu.reads_ram(first) && !apu.reads_ram(last) &&
           "a direct store where the map has an effect");
    return true;
  }
  // The map's forms, out of line so the direct forms inline small; they bring the pages and
  // stores up to date for the next direct access.
  [[gnu::noinline]] std::uint8_t host_read8_mapped(std::uint32_t address);
  [[gnu::noinline]] std::uint16_t host_read16_mapped(std::uint32_t address);
  [[gnu::noinline]] void host_write8_mapped(std::uint32_t address, std::uint8_t value);
  [[gnu::noinline]] void host_write16_mapped(std::uint32_t address, std::uint16_t value);

  // end_line step 1: `render_line` (the display's other parts of the timing steps and of reset
  // are `Display`'s).
  void display_end_line(int visible_line) { render_line(visible_line); }
  // A byte of `ram` was written by the CPU or by DMA: mirror it into the second picture's shadow
  // RAM and drop the host cell pixels of its word. Inline: this is on every RAM write.
  void display_ram_written(std::uint16_t address) {
    if (second_ram != nullptr && second_ram[kSecondOwner + address] == 0) [[unlikely]] {
      second_ram[kSecondShadow + address] = ram[address];
    }
    if (!cell_pixels.empty()) [[unlikely]] {
      cell_pixels.erase(static_cast<std::uint16_t>(address & 0xFFFE));
    }
  }
  // `run_frame`'s steps: instructions as `tick(true, true)` runs them, in one loop to the end of
  // the line, handing any other step (an interrupt entry, waiting, a native, a hook) to `tick`.
  void run_steps();
  // `run_steps` with natives bound or none: the loop asks for a native at every instruction only
  // in the copy that has them.
  template <bool kWithNatives>
  void run_steps_with();
  // The instructions `run_steps`' loop has decoded, by linear address (v30mz_decoded.h): each
  // stands for the code bytes it was decoded from, so nothing the machine does invalidates them.
  V30MZDecodedTable decoded_;
  // What `run_steps` hands back when its loop ends: the CPU reads and writes through the map.
  void leave_steps();
  // seam: run_frame step 6, the per-frame raster-hash log (TAMROK_RASTER_HASH).
  void log_frame_diagnostics();
  // The frame bookkeeping `run_frame` and `run_ticks` share: a frame begins (keys latched) once,
  // and a completed frame is counted with its diagnostics, its sound caught up.
  void enter_frame();
  void finish_frame();

  std::uint32_t rom_mask_ = 0;

  // The CPU's direct read pages (bus.h): RAM in colour mode, ROM through the bank ports. Kept
  // with what they were built from, so that a port written around `out8` (tests, fixtures) or
  // a replaced ROM vector is noticed at the next step.
  void rebuild_read_pages();
  TAMROK_ALWAYS_INLINE bool read_pages_stale() const {
    std::uint32_t banks = 0;
    std::memcpy(&banks, &ports[0xC0], sizeof banks);
    return banks != pages_banks_ || (ports[0x60] & 0x80) != pages_mode_ || rom.data() != pages_rom_;
  }
  void refresh_read_pages() {
    if (read_pages_stale()) [[unlikely]] {
      rebuild_read_pages();
    }
  }
  ReadPages read_pages_{};
  std::uint32_t pages_banks_ = 0;
  std::uint8_t pages_mode_ = 0;
  const std::uint8_t* pages_rom_ = nullptr;

  // The CPU's direct RAM stores (bus.h), offered to `run_steps`' loop alone (a stepping machine
  // stores through `write8`, which makes it the loop's reference) and only while no RAM store
  // has a display side effect (the second picture's shadow RAM, host cell pixels). Watched:
  // RAM that mono mode leaves absent, and the bytes the sound unit reads (its wave tables, the
  // effects-mask provider's RAM), whose stores catch the unit up first. Kept with what they were
  // built from, like the read pages; `out8` rebuilds them when port 0x60 or 0x8F changes.
  RamStores* usable_ram_stores() {
    if (!ram_stores_usable()) return nullptr;
    if (ram_stores_stale()) [[unlikely]] {
      rebuild_ram_stores();
    }
    return &ram_stores_;
  }
  TAMROK_ALWAYS_INLINE bool ram_stores_usable() const {
    return second_ram == nullptr && cell_pixels.empty();
  }
  TAMROK_ALWAYS_INLINE bool ram_stores_stale() const {
    return (ports[0x60] & 0x80) != stores_mode_ || ports[Apu::kPortWaveBase] != stores_wave_ ||
           apu.mask_reads_version() != stores_mask_version_;
  }
  void rebuild_ram_stores();
  RamStores ram_stores_{};
  std::uint8_t stores_mode_ = 0;
  std::uint8_t stores_wave_ = 0;
  std::uint64_t stores_mask_version_ = ~std::uint64_t{0};

  // A port was written since `run_steps`' loop last looked: the only way an instruction in the
  // loop starts general DMA (`pending_cycles`) or starts or stops the frequency sweep.
  bool port_written_ = false;
  bool frame_end_line_started_ = false;  // line 145 started since the line counter last wrapped
  bool short_frame_reported_ = false;    // port 0x16 below 145 was reported once

 public:
  // The game session of the host (made by `Session::of`). Last member: released first, so the
  // session's members can still reach the machine while they are destroyed.
  std::shared_ptr<game::Session> session;
};

}  // namespace tamrok::emu
