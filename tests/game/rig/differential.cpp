#include "game/rig/differential.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/rom/rom_identity.h"
#include "core/always_inline.h"
#include "core/sha1.h"
#include "game/rig/differential_compare.h"
#include "game/rig/registered_rows.h"
#include "game/rig/rows_checked.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"

namespace tamrok::test {

namespace {

// Where the sentinel frame returns: a RAM address no routine runs (far and interrupt entries),
// or that offset in the routine's own code segment (near entries). The run stops on arrival,
// before anything there executes.
constexpr std::uint16_t kSentinelSegment = 0x0000;
constexpr std::uint16_t kSentinelOffset = 0xFFF0;
constexpr std::uint16_t kStackTop = 0x2000;
// The first RAM address mono mode leaves absent.
constexpr std::size_t kMonoRamEnd = 0x4000;
// Steps per frame of budget when a case runs frame by frame: a frame's cycles, as no step costs
// less than one.
constexpr std::uint64_t kStepsPerFrame = 40704;

MovieLoader& movie_loader() {
  static MovieLoader loader;
  return loader;
}

// With TAMROK_DIFF_LOG naming a file, each compared routine's address and name is appended to
// it: over a whole test run, the registered rows no case compares.
void note_compared(const DiffCase& c) {
  const char* path = std::getenv("TAMROK_DIFF_LOG");
  if (path == nullptr || *path == '\0') return;
  if (std::FILE* log = std::fopen(path, "a")) {
    std::fprintf(log, "0x%06X %s\n", c.address, c.name.c_str());
    std::fclose(log);
  }
}

std::string routine_title(const DiffCase& c) {
  static constexpr const char* kEntries[] = {"near call", "far call", "interrupt entry"};
  char text[64];
  std::snprintf(text, sizeof text, " (ROM 0x%06X), %s: ", c.address,
                kEntries[static_cast<int>(c.entry)]);
  return "routine " + c.name + text;
}

// The first byte above 0x3FFF the set-up changed (from `before`) though the handheld is in mono
// mode, as the report names it; empty when it changed none.
std::string unreadable_setup_write(const std::vector<std::uint8_t>& before, const emu::Wsc& wsc) {
  // One memcmp for the set-ups that write none (nearly all), which the sanitized build's walk of
  // 48 KiB by iterator took a third of a cheap state's time to find.
  const std::uint8_t* upper = wsc.ram.data() + kMonoRamEnd;
  if (std::memcmp(before.data(), upper, before.size()) == 0) return {};
  const auto changed = std::mismatch(before.begin(), before.end(), upper).first;
  char text[200];
  std::snprintf(text, sizeof text,
                "the set-up writes RAM 0x%04X, above 0x3FFF, with the handheld in mono mode "
                "(port 0x60 = 0x%02X), where neither side can read it: set colour mode "
                "(port 0x60 = 0x80) first",
                static_cast<unsigned>(kMonoRamEnd + (changed - before.begin())),
                wsc.ports[0x60]);
  return text;
}

// The text tables' buffers of sessions dropped, emptied, for the next sessions' (one for each
// side of a comparison): the battle and menu fixtures load their texts into every state's new
// session (a 64 KiB blob and two offset tables a side), and each new buffer was a sanitizer
// allocation of fresh pages to fault in and later give back.
struct SpareTextBuffers {
  std::vector<std::int32_t> key_offsets;
  std::vector<std::int32_t> original_key_offsets;
  std::vector<std::uint8_t> blob;
};
constexpr std::size_t kMostSpareTextBuffers = 2;
thread_local std::vector<SpareTextBuffers> spare_text_buffers;

// Keeps the memory of a table being dropped for a later one, emptied: no text passes from one
// session to the next.
void keep_text_buffers(game::TextTable& table) {
  if (table.blob.capacity() == 0 || spare_text_buffers.size() >= kMostSpareTextBuffers) return;
  SpareTextBuffers& spare = spare_text_buffers.emplace_back();
  table.key_offsets.clear();
  table.original_key_offsets.clear();
  table.blob.clear();
  spare.key_offsets.swap(table.key_offsets);
  spare.original_key_offsets.swap(table.original_key_offsets);
  spare.blob.swap(table.blob);
}

// Gives a new session's text table, still empty, spare buffers: it reads as a new table, and the
// texts a fixture loads fill memory already faulted in.
void lend_text_buffers(game::TextTable& table) {
  if (spare_text_buffers.empty() || table.blob.capacity() != 0 ||
      table.key_offsets.capacity() != 0 || table.original_key_offsets.capacity() != 0) {
    return;
  }
  SpareTextBuffers& spare = spare_text_buffers.back();
  table.key_offsets.swap(spare.key_offsets);
  table.original_key_offsets.swap(spare.original_key_offsets);
  table.blob.swap(spare.blob);
  spare_text_buffers.pop_back();
}

// Drops the machine's session with the line-0 callback it installed and the natives bound to it.
void release_session(emu::Wsc& wsc) {
  if (wsc.session != nullptr) {
    keep_text_buffers(wsc.session->text_table);
  }
  wsc.session.reset();
  wsc.line0_callback = nullptr;
  wsc.natives.clear();
}

// Whether a machine a state ran on holds nothing beyond what `Kept::machine_for` brings back:
// the host's switches as built (drawing aside: `machine_for` sets it again), no display feature
// switched on (layer captures, host text, the second picture, scene pictures, palette swaps and
// fades, host sprites). A routine that turned one on leaves a machine that is built afresh for
// the next state instead.
bool left_plain(const emu::Wsc& wsc) {
  if (wsc.held || !wsc.audio_enabled || wsc.sound_every_step ||
      wsc.reset_deferral != 0 || wsc.reset_requested || wsc.raster_hash_log || wsc.bus_trace) {
    return false;
  }
  for (const auto& layer : wsc.layers) {
    if (layer) return false;
  }
  for (const emu::Fade& fade : wsc.palette_fades) {
    if (fade.kind != 0 || fade.level != 0) return false;
  }
  return !wsc.ui_text && wsc.host_text == nullptr && wsc.host_fill == nullptr &&
         wsc.host_mask == nullptr && !wsc.second_ram && !wsc.held_second &&
         wsc.host_sprites.empty() && wsc.cell_pixels.empty() && wsc.palette_swaps.empty() &&
         wsc.shutter_offsets.empty() && wsc.hold_frame == 0 && wsc.shutter_row == 80 &&
         wsc.scene_picture.empty() && wsc.scene_picture_mapped == 0 &&
         wsc.scene_screen1_row == -1 && wsc.scene_screen2_row == -1 &&
         wsc.scene_split_column == -1 && wsc.scene_clears_host_sprites == 0 &&
         wsc.screen1_picture.empty() && wsc.screen1_swap == -1 &&
         wsc.screen2_hidden_palettes == 0 && wsc.alt_palette_address == 0 &&
         wsc.grey_high_palettes == 0 && wsc.floor_palette == -1;
}

// One side of the comparison: a machine in the case's starting state, called into the routine.
class Side {
 public:
  Side(const DiffCase& c, const std::optional<emu::Wsc::Snapshot>& start, bool native,
       DiffMachines::Kept& kept, const DiffMachines& machines)
      : c_(c),
        native_(native),
        undrawn_(machines.keep),
        rig_(kept.machine_for(c, machines.keep)),
        cpu_(rig_.wsc().cpu) {
    emu::Wsc& wsc = rig_.wsc();
    if (start) wsc.restore(*start);
    // Both sides have a session, so the host's own per-frame work (and the hooks it fires) is
    // the same on both; only the native side has the case's natives. Callees already translated
    // run natively on both sides: the native side's body calls their bodies directly, so the ROM
    // side must meet the same code where its stand-in calls them.
    recorder_ = std::make_unique<HookRecorder>(rig_.session());
    lend_text_buffers(rig_.session().text_table);
    // The rows gather in memory kept for the next side (`install` copies what it binds): a
    // battle case installs a few hundred callees, a new list of them for every side of every
    // state was a sanitizer allocation apiece.
    thread_local std::vector<game::Routine> rows;
    rows.clear();
    if (native_) rows.insert(rows.end(), c.natives.begin(), c.natives.end());
    rows.insert(rows.end(), c.callees.begin(), c.callees.end());
    rows.insert(rows.end(), c.stand_ins.begin(), c.stand_ins.end());
    if (!rows.empty()) rig_.install(rows);
    if (!start) {
      wsc.cpu.ss = 0;
      wsc.cpu.sp = kStackTop;
    }
    wsc.cpu.halted = false;  // the caller is running: it is about to call
    if (c.setup || machines.state_setup) {
      // Mono mode leaves RAM above 0x3FFF absent: a fixture the set-up puts there is read by
      // neither side, so the case would compare nothing of it and pass whatever the native does.
      // Such a set-up is refused rather than let stand as a blind case. The copy of that RAM
      // goes into memory kept for the next side: a new 48 KiB buffer for each side of each
      // state was a sanitizer allocation and a page fault or more apiece.
      thread_local std::vector<std::uint8_t> upper;
      upper.assign(wsc.ram.begin() + kMonoRamEnd, wsc.ram.end());
      if (c.setup) c.setup(wsc);
      if (machines.state_setup) machines.state_setup(wsc);
      if (!wsc.colour_mode()) setup_fault_ = unreadable_setup_write(upper, wsc);
    }
    enter();
    declines_before_ = rig_.session().natives_declined;
    // Interrupts come only when a frame begins, or never: both sides must meet them at the same
    // point of the routine, and their cycle counts differ.
    // With `interrupts_at_lines` the gate stays open: a line timer's handler runs on its line.
    wsc.irq_gate = [this] { return frame_boundary_ || c_.interrupts_at_lines; };
    // The boundary closes with the frame's first step or interrupt entry, by the callbacks that
    // `run` installs as it opens the boundary and removes once it is closed: a call on every step
    // of every run was a tenth of an interpreted step's cost.
    wsc.step_callback = nullptr;
    wsc.irq_callback = nullptr;
  }

  // The session goes before the hook recorder: with the hooks' registry gone, the recorder's
  // subscriptions end at once instead of each searching and compacting every hook list.
  ~Side() { release_session(rig_.wsc()); }
  Side(const Side&) = delete;
  Side& operator=(const Side&) = delete;

  // Runs until the routine returns to the sentinel (or arrives where the case stops it); a
  // failure says where the machine is.
  ::testing::AssertionResult run() {
    emu::Wsc& wsc = rig_.wsc();
    const std::string end = end_of_run();
    if (c_.frame_waits) {
      last_line_ = wsc.line;
      // The machine's own frame bookkeeping, step by step (`GameRig::run_ticks_until`, with the
      // case's keys set as each frame begins), its check made here in one call: it runs before
      // every step of every frame of both sides.
      const auto returned = [this, &wsc] {
        if (!wsc.frame_in_progress) {
          apply_key_script(wsc, c_.keys);
          frame_boundary_ = c_.interrupts_at_frames;
          if (frame_boundary_ && !closing_) close_boundary_on_next_step(wsc, true);
        } else if (closing_ && !frame_boundary_) {
          close_boundary_on_next_step(wsc, false);
        }
        start_of_frame_work(wsc);
        note_stack();
        return at_end();
      };
      if (wsc.run_ticks(returned, c_.frame_budget * kStepsPerFrame)) {
        return ::testing::AssertionSuccess();
      }
      return ::testing::AssertionFailure() << "still waiting for the " << end << " after "
                                           << c_.frame_budget * kStepsPerFrame
                                           << " steps: " << rig_.where();
    }
    // The ROM side runs natives too when the case has translated callees or stand-ins (only
    // theirs are installed there).
    const bool run_natives = native_ || !c_.callees.empty() || !c_.stand_ins.empty();
    for (std::uint64_t i = 0; i < c_.step_budget; ++i) {
      if (at_end()) return ::testing::AssertionSuccess();
      wsc.tick(run_natives, false);
      note_stack();
    }
    if (at_end()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "no " << end << " within " << c_.step_budget << " steps: " << rig_.where()
           << (native_ ? " (native side)" : " (ROM side)");
  }

  emu::Wsc& wsc() { return rig_.wsc(); }
  // Why the case's set-up cannot be compared, or empty.
  const std::string& setup_fault() const { return setup_fault_; }
  std::uint16_t lowest_sp() const { return lowest_sp_; }
  const HookRecorder* recorder() const { return recorder_.get(); }
  // Natives that declined in this side's run (callees decline on both sides alike).
  std::uint32_t declines() {
    const game::Session* session = game::Session::find(rig_.wsc());
    return session != nullptr ? session->natives_declined - declines_before_ : 0;
  }
  std::size_t parked() {
    const game::Session* session = game::Session::find(rig_.wsc());
    return session != nullptr ? session->parked.size() : 0;
  }

 private:
  // The caller's side of the call: the sentinel return address, then the routine's entry.
  void enter() {
    emu::Wsc& wsc = rig_.wsc();
    game::Machine m = game::Machine::of(wsc);
    const std::uint16_t segment = game::Machine::code_segment_of(c_.address);
    const auto push = [&](std::uint16_t value) {
      wsc.cpu.sp = static_cast<std::uint16_t>(wsc.cpu.sp - 2);
      m.wr16(wsc.cpu.ss, wsc.cpu.sp, value);
    };
    switch (c_.entry) {
      case Entry::near_call:
        sentinel_cs_ = segment;
        if (c_.returns_past_caller) push(kSentinelOffset);
        push(kSentinelOffset);
        break;
      case Entry::far_call:
        sentinel_cs_ = kSentinelSegment;
        push(kSentinelSegment);
        push(kSentinelOffset);
        break;
      case Entry::interrupt:
        sentinel_cs_ = kSentinelSegment;
        push(static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kFlagsFixed));
        push(kSentinelSegment);
        push(kSentinelOffset);
        wsc.cpu.flags &= static_cast<std::uint16_t>(~(emu::V30MZ::kIF | emu::V30MZ::kTF));
        break;
    }
    const int frame_words = c_.entry == Entry::near_call  ? (c_.returns_past_caller ? 2 : 1)
                            : c_.entry == Entry::far_call ? 2
                                                          : 3;
    sentinel_sp_ = static_cast<std::uint16_t>(wsc.cpu.sp + 2 * frame_words);
    wsc.cpu.cs = segment;
    wsc.cpu.ip = static_cast<std::uint16_t>(c_.address);
    stack_segment_ = wsc.cpu.ss;
    lowest_sp_ = wsc.cpu.sp;
  }

  // The host's work at the start of each frame (the session's scene settings and the hook they
  // fire) runs as line 0 is drawn. On a kept machine, which the harness does not draw
  // (`machine_for`), it runs here instead, after the step that ended line 0 and before the next.
  // A machine a routine itself stopped drawing skips that work, as the handheld would. This and
  // the checks below run around every step of both sides: inlined, which the sanitized build
  // would not do.
  TAMROK_ALWAYS_INLINE void start_of_frame_work(emu::Wsc& wsc) {
    if (undrawn_ && last_line_ == 0 && wsc.line != 0 && !wsc.render_enabled &&
        wsc.line0_callback) {
      wsc.line0_callback(wsc);
    }
    last_line_ = wsc.line;
  }

  // Installs (or removes) the callbacks that close the frame boundary at the frame's first step
  // or interrupt entry; until the next frame begins they would only close it again.
  void close_boundary_on_next_step(emu::Wsc& wsc, bool on) {
    closing_ = on;
    if (on) {
      wsc.step_callback = [this](emu::Wsc&) { frame_boundary_ = false; };
      wsc.irq_callback = [this](const emu::Wsc&) { frame_boundary_ = false; };
    } else {
      wsc.step_callback = nullptr;
      wsc.irq_callback = nullptr;
    }
  }

  TAMROK_ALWAYS_INLINE void note_stack() {
    if (cpu_.ss == stack_segment_ && cpu_.sp < lowest_sp_) lowest_sp_ = cpu_.sp;
  }

  TAMROK_ALWAYS_INLINE bool at_sentinel() const {
    return cpu_.cs == sentinel_cs_ && cpu_.ip == kSentinelOffset && cpu_.sp == sentinel_sp_;
  }

  TAMROK_ALWAYS_INLINE bool at_end() const {
    if (!c_.stops_at) return at_sentinel();
    return emu::V30MZ::linear(cpu_.cs, cpu_.ip) ==
           emu::V30MZ::linear(c_.stops_at->segment, c_.stops_at->offset);
  }

  // What ends the run, as a report names it.
  std::string end_of_run() const {
    if (!c_.stops_at) return "return to the sentinel";
    char text[64];
    std::snprintf(text, sizeof text, "arrival at %04X:%04X", c_.stops_at->segment,
                  c_.stops_at->offset);
    return text;
  }

  const DiffCase& c_;
  bool native_;
  bool undrawn_;  // the harness switched drawing off (a kept machine)
  GameRig& rig_;
  const emu::V30MZ& cpu_;  // the machine's processor, which the checks of every step read
  std::unique_ptr<HookRecorder> recorder_;
  std::uint16_t sentinel_cs_ = 0;
  std::uint16_t sentinel_sp_ = 0;
  bool frame_boundary_ = false;
  bool closing_ = false;  // the callbacks that close the boundary are installed
  std::uint16_t stack_segment_ = 0;
  std::uint16_t lowest_sp_ = 0;
  std::uint32_t declines_before_ = 0;
  int last_line_ = 0;
  std::string setup_fault_;
};

}  // namespace

const DiffCase*& rows_checked_case() {
  thread_local const DiffCase* checked = nullptr;
  return checked;
}

void set_movie_loader(MovieLoader loader) {
  movie_loader() = std::move(loader);
}

const std::optional<std::vector<std::uint8_t>>& game_cartridge(std::string* why) {
  static std::string reason;
  static const std::optional<std::vector<std::uint8_t>> cartridge =
      []() -> std::optional<std::vector<std::uint8_t>> {
    const char* path = std::getenv("TAMROK_TEST_ROM");
    if (path == nullptr || *path == '\0') {
      reason = "TAMROK_TEST_ROM is not set";
      return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      reason = std::string("TAMROK_TEST_ROM names ") + path + ", which cannot be read";
      return std::nullopt;
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                    std::istreambuf_iterator<char>()};
    if (to_hex(sha1(bytes)) != kSupportedRomSha1) {
      reason = std::string("TAMROK_TEST_ROM names ") + path +
               ", which is not the supported cartridge (SHA-1 " + std::string(kSupportedRomSha1) +
               ")";
      return std::nullopt;
    }
    return bytes;
  }();
  if (why != nullptr) *why = reason;
  return cartridge;
}

std::vector<std::uint8_t> case_cartridge(std::vector<std::uint8_t>&& stand_in) {
  const auto& game = game_cartridge();
  if (!game) return std::move(stand_in);
  return_cartridge(std::move(stand_in));
  return cartridge_copy(*game);
}

std::vector<std::uint8_t> case_cartridge(std::span<const std::uint8_t> stand_in) {
  const auto& game = game_cartridge();
  return cartridge_copy(game ? std::span<const std::uint8_t>(*game) : stand_in);
}

namespace {

// Machines of finished comparisons, for the sides of the next: a machine built for one case alone
// is most of its memory zero-filled and faulted in afresh (the display's pictures, RAM, the
// snapshot), which in the sanitized build cost more than the routines most cases compare. A
// spare comes back in the state it was built in, as a kept machine does (`Kept::machine_for`),
// with the next case's cartridge copied over its own.
struct SpareMachine {
  std::unique_ptr<GameRig> rig;
  std::unique_ptr<emu::Wsc::Snapshot> built;
};
constexpr std::size_t kMostSpareMachines = 4;
thread_local std::vector<SpareMachine> spare_machines;

// Whether a machine holds nothing that its reset and the snapshot of it as built leave standing
// and a new machine would not have: the host's switches and display features (`left_plain`),
// and the sound unit's gains and effects mask, which only the host sets.
bool reusable(emu::Wsc& wsc) {
  if (!left_plain(wsc) || wsc.apu.effects_mask() || !wsc.apu.mask_reads().empty()) return false;
  for (const float gain : wsc.apu.gains()) {
    if (gain != 1.0f) return false;
  }
  return true;
}

// Brings a machine back to the state it was built in: what a state left behind that the
// machine's own reset does not cover (the session with its hooks, parked fibers and scene
// settings, the natives bound to it, the callbacks of the side that ran on it), then power-on
// state and the machine as it stood when built (the snapshot holds what `reset` leaves: the
// cycle total, keys, battery RAM, the frame and DMA marks).
void bring_back(emu::Wsc& wsc, const emu::Wsc::Snapshot& built) {
  release_session(wsc);
  wsc.irq_gate = nullptr;
  wsc.step_callback = nullptr;
  wsc.irq_callback = nullptr;
  wsc.reset();
  wsc.restore(built);
}

}  // namespace

GameRig& DiffMachines::Kept::machine_for(const DiffCase& c, bool keep) {
  if (keep && rig_ != nullptr && built_ != nullptr && rom_ == c.rom.data() &&
      left_plain(rig_->wsc())) {
    emu::Wsc& wsc = rig_->wsc();
    bring_back(wsc, *built_);
    if (c.setup_writes_cartridge) {
      std::copy_n(c.rom.begin(), std::min(c.rom.size(), wsc.rom.size()), wsc.rom.begin());
    }
    wsc.render_enabled = false;  // only kept machines come back: `keep` holds
    wsc.apu.makes_samples = false;
    return *rig_;
  }
  give_back();
  rom_ = c.rom.data();
  // A spare of the same cartridge size and battery RAM, else a new machine.
  for (auto spare = spare_machines.begin(); spare != spare_machines.end(); ++spare) {
    emu::Wsc& wsc = spare->rig->wsc();
    if (wsc.rom.size() != c.rom.size() || spare->built->sram.size() != c.sram_size) continue;
    rig_ = std::move(spare->rig);
    built_ = std::move(spare->built);
    spare_machines.erase(spare);
    bring_back(wsc, *built_);
    std::memcpy(wsc.rom.data(), c.rom.data(), c.rom.size());
    break;
  }
  if (rig_ == nullptr) {
    rig_ = std::make_unique<GameRig>(std::span<const std::uint8_t>(c.rom), c.sram_size);
    built_ = std::make_unique<emu::Wsc::Snapshot>(rig_->wsc().snapshot());
  }
  // No comparison looks at the picture, and drawing each line was over a third of a frame's
  // cost in the sanitized build: the states of a random comparison (kept machines) are not
  // drawn, and the start-of-frame work that drawing line 0 runs is run by `Side::run` instead.
  // A native that captures the picture for itself switches drawing on and off as it needs. A
  // single comparison draws as the machine does: run undrawn, a whole battle (an escape that
  // fails, then a victory) met that work's hook at another point on one side than on the other.
  rig_->wsc().render_enabled = !keep;
  // Nor does any comparison hear the sound: the unit of a kept machine runs all the game can
  // read back (its channels and their sums) and makes no samples, which were a tenth of an
  // animation's frame.
  rig_->wsc().apu.makes_samples = !keep;
  return *rig_;
}

void DiffMachines::Kept::give_back() {
  if (rig_ != nullptr && built_ != nullptr && spare_machines.size() < kMostSpareMachines &&
      reusable(rig_->wsc())) {
    // Its session goes now, with whatever it holds of the case that ran.
    release_session(rig_->wsc());
    spare_machines.push_back({std::move(rig_), std::move(built_)});
  }
  rig_.reset();  // its cartridge image goes back to the spares before the next is copied
  built_.reset();
  rom_ = nullptr;
}

DiffMachines::Kept::Kept() = default;
DiffMachines::Kept::~Kept() { give_back(); }

DiffResult run_differential(const DiffCase& c) {
  DiffMachines once;
  once.keep = false;  // no snapshot to take: the machines end with the comparison
  return run_differential(c, once);
}

DiffResult run_differential(const DiffCase& c, DiffMachines& machines) {
  const std::string title = routine_title(c);
  // The case's own snapshot is restored from where it stands (a copy for each state of a random
  // comparison cost a RAM's and a picture's allocation); a movie's is made here.
  std::optional<emu::Wsc::Snapshot> from_movie;
  const std::optional<emu::Wsc::Snapshot>* start = &c.snapshot;
  if (!c.movie.empty()) {
    if (!movie_loader()) {
      return {DiffResult::Verdict::skipped, title + "starts from input movie " + c.movie +
                                                ", and input movies are not built yet"};
    }
    std::string error;
    from_movie = movie_loader()(c.rom, c.movie, c.movie_frame, &error);
    start = &from_movie;
    if (!from_movie) {
      return {DiffResult::Verdict::different,
              title + "no starting state from movie " + c.movie + ": " + error};
    }
  }
  DiffCase on_game;
  const DiffCase* run = &c;
  if (c.needs_game_cartridge) {
    std::string why;
    const auto& game = game_cartridge(&why);
    if (!game) return {DiffResult::Verdict::skipped, title + "needs the game's cartridge: " + why};
    on_game = c;
    on_game.rom = cartridge_copy(*game);
    run = &on_game;
  }
  if (run->rom.empty()) return {DiffResult::Verdict::skipped, title + "no cartridge to run"};
  if (run != rows_checked_case()) {
    if (std::string why = unregistered_rows(*run); !why.empty()) {
      return {DiffResult::Verdict::different, title + why};
    }
  }
  note_compared(*run);

  Side rom(*run, *start, false, machines.rom_side, machines);
  if (!rom.setup_fault().empty()) return {DiffResult::Verdict::different, title + rom.setup_fault()};
  Side native(*run, *start, true, machines.native_side, machines);
  for (Side* side : {&rom, &native}) {
    const ::testing::AssertionResult returned = side->run();
    if (!returned) return {DiffResult::Verdict::different, title + returned.message()};
  }
  // The native side declines once more than the ROM side when the routine's own native (or one
  // only it has) declined: then both ran the cartridge's code.
  const bool declined = native.declines() > rom.declines();
  if (declined != run->native_declines) {
    return {DiffResult::Verdict::different,
            title + (declined ? "the native declined (are its texts at hand?), so the cartridge's "
                                "code ran on both sides and nothing of the native was compared"
                              : "the case expects the native to decline, and it ran")};
  }
  const RunEnds ends{rom.recorder(), native.recorder(), native.parked(), rom.parked(),
                     std::min(rom.lowest_sp(), native.lowest_sp())};
  const std::string difference = first_difference(*run, rom.wsc(), native.wsc(), ends);
  if (difference.empty()) return {DiffResult::Verdict::same, title + "the same as the ROM code"};
  return {DiffResult::Verdict::different, title + difference};
}

}  // namespace tamrok::test
