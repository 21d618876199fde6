/*
 * Owns one emulated machine for a test and drives it: the image moves into the machine, native
 * routines are installed on it, the processor is placed at a routine, and the machine then runs by
 * frames or by ticks until a condition holds or a budget runs out. Scripted keys are applied
 * before a frame begins, from the machine's own frame counter. Image memory circulates: it is
 * drawn through cartridge_copy and handed back when the rig is destroyed. Problems are reported as
 * test failures, with the machine's position in the text when a wait runs out.
 */
#include "game/rig/game_rig.h"

#include <cstdio>
#include <cstring>

#include "game/routines/registry.h"
#include "game/runtime/install.h"

namespace tamrok::test {

namespace {

// Low byte first: bytes 0x34 0x12 give 0x1234. There is no bounds check, so offset + 1 must lie
// inside the image; game_rig_rom checks the size before it calls this.
std::uint16_t word_at(const std::vector<std::uint8_t>& rom, std::size_t offset) {
  return static_cast<std::uint16_t>(rom[offset] | rom[offset + 1] << 8);
}

}  // namespace

void return_cartridge(std::vector<std::uint8_t>&& image) {
  keep_image_memory(std::move(image));
}

std::vector<std::uint8_t> cartridge_copy(std::span<const std::uint8_t> image) {
  return image_copy(image);
}

std::vector<std::uint8_t> game_rig_rom() {
  // Read once per test program: most tests make several machines from it.
  static const std::vector<std::uint8_t> assembled = load_cartridge("game_rig");
  // A copy, because the caller's machine takes its image over by move while the assembled one must
  // stay intact for later calls.
  std::vector<std::uint8_t> rom = cartridge_copy(assembled);
  if (rom.size() != kGameRomSize) {
    ADD_FAILURE() << "the rig cartridge has " << rom.size() << " bytes, expected 4 MiB";
    // ADD_FAILURE does not end the test, so the caller still gets an image of full size.
    return std::vector<std::uint8_t>(kGameRomSize, 0xFF);
  }
  // The cartridge's own table of its addresses (bank 0x3E), against the rig's constants.
  constexpr std::size_t kTable = 0x3E0000;
  if (std::memcmp(rom.data() + kTable, "RIG1", 4) != 0) {
    ADD_FAILURE() << "the rig cartridge has no address table at ROM 0x3E0000";
    return rom;
  }
  struct Expected {
    const char* label;
    std::uint16_t offset;
  };
  // The order is that of the cartridge's table: entry i is checked against the word at kTable + 4
  // + 2 * i, past the four marker bytes. near_sub, at index 2, is read at 0x3E0008. The casts keep
  // the low 16 bits of an address, which is all a table word can hold.
  const Expected expected[] = {
      {"read_keypad", static_cast<std::uint16_t>(rig::kReadKeypad)},
      {"far_add", static_cast<std::uint16_t>(rig::kFarAdd)},
      {"near_sub", static_cast<std::uint16_t>(rig::kNearSub)},
      {"routine_callout", static_cast<std::uint16_t>(rig::kRoutineCallout)},
      {"rom_calls_routine", static_cast<std::uint16_t>(rig::kRomCallsRoutine)},
      {"start", rig::kStart},
      {"scenario_callout", rig::kScenarioCallout},
      {"scenario_nested", rig::kScenarioNested},
      {"random_byte", static_cast<std::uint16_t>(rig::kRandomByte)},
      {"random_table", static_cast<std::uint16_t>(rig::kRandomTable)},
      {"wait_flag", static_cast<std::uint16_t>(rig::kWaitFlag)},
      {"irq_count_vblank", static_cast<std::uint16_t>(rig::kIrqCountVblank)},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const std::uint16_t actual = word_at(rom, kTable + 4 + 2 * i);
    EXPECT_EQ(actual, expected[i].offset)
        << "rig cartridge label " << expected[i].label << " moved; update rig_cartridge.h";
  }
  return rom;
}

GameRig::GameRig(std::vector<std::uint8_t>&& rom, std::uint64_t sram_size)
    : wsc_(std::make_unique<emu::Wsc>(std::move(rom), sram_size)) {}

GameRig::~GameRig() {
  // The session goes first, as in the machine's own destructor: its members may still read the
  // cartridge while they are destroyed.
  wsc_->session.reset();
  return_cartridge(std::move(wsc_->rom));
}

void GameRig::install(std::span<const game::Routine> rows) {
  game::install(*wsc_, rows, nullptr);
}

// Names must match exactly. Every registry row with the name is taken, and an unknown name fails
// the test but the rows found are still installed, in one call.
void GameRig::install_named(std::initializer_list<const char*> names) {
  std::vector<game::Routine> rows;
  const std::span<const game::Routine> registry = game::all_routines();
  for (const char* name : names) {
    bool found = false;
    for (const game::Routine& routine : registry) {
      if (std::strcmp(routine.name, name) == 0) {
        rows.push_back(routine);
        found = true;
      }
    }
    EXPECT_TRUE(found) << "no routine named \"" << name << "\" in the registry";
  }
  install(rows);
}

// Interrupts are masked and a halt is ended, so execution goes on at CS:IP. The general registers
// and RAM keep what they held.
void GameRig::start_at(std::uint16_t cs, std::uint16_t ip) {
  emu::V30MZ& cpu = wsc_->cpu;
  cpu.cs = cs;
  cpu.ip = ip;
  cpu.ds = 0;
  cpu.es = 0;
  cpu.ss = 0;
  cpu.sp = rig::kStackTop;
  cpu.set_flag(emu::V30MZ::kIF, false);
  cpu.halted = false;
}

void GameRig::set_ram16(std::uint16_t address, std::uint16_t value) {
  wsc_->ram[address] = static_cast<std::uint8_t>(value);
  // The cast wraps the address: a word at 0xFFFF puts its high byte at 0x0000.
  wsc_->ram[static_cast<std::uint16_t>(address + 1)] = static_cast<std::uint8_t>(value >> 8);
}

// The last step in the list whose frame has been reached wins, so steps belong in ascending order:
// with steps at frames 0 and 10, frame 12 applies both and the second stands. Before the first
// step's frame the keys are left alone.
void apply_key_script(emu::Wsc& wsc, std::span<const KeyStep> steps) {
  for (const KeyStep& step : steps) {
    if (step.frame <= wsc.frame_counter) wsc.keys = step.keys;
  }
}

void GameRig::run_frames(int frames) {
  for (int i = 0; i < frames; ++i) {
    apply_key_script(*wsc_, keys_);
    wsc_->run_frame();
  }
}

::testing::AssertionResult GameRig::run_until(const std::function<bool()>& done, int frame_budget,
                                              std::string_view what) {
  // The condition is asked before each frame, so one that already holds runs none.
  for (int i = 0; i < frame_budget; ++i) {
    if (done()) return ::testing::AssertionSuccess();
    apply_key_script(*wsc_, keys_);
    wsc_->run_frame();
  }
  // Asked once more, since the last frame of the budget may have met it.
  if (done()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "still waiting for " << what << " after " << frame_budget << " frames: " << where();
}

::testing::AssertionResult GameRig::run_ticks_until(const std::function<bool()>& done,
                                                    int tick_budget, std::string_view what) {
  // The machine's own frame bookkeeping; the scripted keys are set before each frame begins.
  const auto check = [&] {
    if (!wsc_->frame_in_progress) apply_key_script(*wsc_, keys_);
    return done();
  };
  if (wsc_->run_ticks(check, static_cast<std::uint64_t>(tick_budget))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "still waiting for " << what << " after " << tick_budget << " steps: " << where();
}

std::string GameRig::where() const {
  const emu::V30MZ& cpu = wsc_->cpu;
  const std::uint32_t rom = wsc_->rom_offset_of(emu::V30MZ::linear(cpu.cs, cpu.ip));
  const game::Session* session = game::Session::find(*wsc_);
  const std::size_t parked = session != nullptr ? session->parked.size() : 0;
  char text[160];
  // Stays "RAM" when CS:IP maps to no ROM offset.
  char rom_text[24] = "RAM";
  if (rom != emu::Wsc::kNoRomOffset) std::snprintf(rom_text, sizeof rom_text, "ROM 0x%06X", rom);
  std::snprintf(text, sizeof text,
                "frame %llu, line %d, CS:IP %04X:%04X (%s), SP %04X, %zu parked fiber%s%s",
                static_cast<unsigned long long>(wsc_->frame_counter), wsc_->line, cpu.cs, cpu.ip,
                rom_text, cpu.sp, parked, parked == 1 ? "" : "s", wsc_->held ? ", held" : "");
  return text;
}

}  // namespace tamrok::test
