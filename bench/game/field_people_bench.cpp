// One field frame of the people: sixteen people in view, half of them walking, each drawn with four
// sprite entries and one 128-byte tile DMA (2 KiB a frame). Native against the interpreter running
// the same work from the stand-in cartridge
// (tests/cartridges/routines/field/field_people_standins.asm).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "emu/wsc.h"
#include "game/routines/field/field_people/routines.h"
#include "game/runtime/machine.h"

namespace {

using tamrok::emu::Wsc;
using tamrok::game::Machine;

constexpr std::uint16_t kAdvanceAndDraw = 0x297E;  // 0x35297E
constexpr int kPeople = 16;

std::unique_ptr<Wsc> make_field() {
  std::ifstream file(std::string(TAMROK_CARTRIDGE_DIR) + "/field_people_standins.wsc",
                     std::ios::binary);
  std::vector<std::uint8_t> rom{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
  if (rom.empty()) return nullptr;
  auto wsc = std::make_unique<Wsc>(std::move(rom), 0x10000);
  wsc->out8(0x60, 0x80);
  for (unsigned i = 0; i < 4096; ++i) wsc->sram[0x2100 + i] = 1;
  // Four rows of four people, every other one walking right for good.
  for (int i = 0; i < kPeople; ++i) {
    const auto at = static_cast<std::uint16_t>(0xD5AE + 20 * i);
    const auto x = static_cast<std::uint16_t>(32 * (4 + 2 * (i % 4)));
    const auto y = static_cast<std::uint16_t>(32 * (2 + 2 * (i / 4)));
    const bool walking = i % 2 == 1;
    std::uint8_t record[20] = {};
    record[0] = walking ? 0xC5 : 0x41;  // pose 5 walking or 1 standing, animated
    record[6] = static_cast<std::uint8_t>(x);
    record[7] = static_cast<std::uint8_t>(x >> 8);
    record[8] = static_cast<std::uint8_t>(y);
    record[9] = static_cast<std::uint8_t>(y >> 8);
    record[10] = walking ? 2 : 0;    // half-pixels a frame
    record[14] = walking ? 255 : 0;  // cells to go
    record[17] = static_cast<std::uint8_t>(1 + i % 6);
    for (int k = 0; k < 20; ++k) wsc->ram[at + k] = record[k];
  }
  for (int slot = 0; slot < 8; ++slot) wsc->ram[0xD5A6 + slot] = static_cast<std::uint8_t>(slot);
  return wsc;
}

// Keeps the walkers in view: they walk right a pixel a frame and wrap back every 64 frames.
void rewind_walkers(Wsc& wsc, std::int64_t frame) {
  if (frame % 64 != 0) return;
  for (int i = 1; i < kPeople; i += 2) {
    const auto at = static_cast<std::uint16_t>(0xD5AE + 20 * i + 6);
    const auto x = static_cast<std::uint16_t>(32 * (4 + 2 * (i % 4)));
    wsc.ram[at] = static_cast<std::uint8_t>(x);
    wsc.ram[at + 1] = static_cast<std::uint8_t>(x >> 8);
    wsc.ram[at - 6 + 10] = 2;
    wsc.ram[at - 6 + 14] = 255;
  }
}

void BM_PeopleFrameNative(benchmark::State& state) {
  auto wsc = make_field();
  if (!wsc) {
    state.SkipWithError("field_people_standins.wsc not built");
    return;
  }
  wsc->cpu.ss = 0;
  Machine m = Machine::of(*wsc);
  std::int64_t frame = 0;
  for (auto _ : state) {
    rewind_walkers(*wsc, frame++);
    wsc->ram[0xC80F] = 0;
    tamrok::game::advance_and_draw_npcs_core(m);
  }
  if (wsc->ram[0xC80F] != 4 * kPeople) state.SkipWithError("not every person was drawn");
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * kPeople * 128);
}
BENCHMARK(BM_PeopleFrameNative);

void BM_PeopleFrameInterpreted(benchmark::State& state) {
  auto wsc = make_field();
  if (!wsc) {
    state.SkipWithError("field_people_standins.wsc not built");
    return;
  }
  std::int64_t frame = 0;
  for (auto _ : state) {
    rewind_walkers(*wsc, frame++);
    wsc->ram[0xC80F] = 0;
    wsc->cpu.cs = 0x5000;
    wsc->cpu.ip = kAdvanceAndDraw;
    wsc->cpu.ss = 0;
    wsc->cpu.sp = 0x1FFC;
    wsc->ram[0x1FFC] = 0x00;
    wsc->ram[0x1FFD] = 0x00;
    wsc->ram[0x1FFE] = 0x00;
    wsc->ram[0x1FFF] = 0xF0;  // returns to F000:0000 (CLI; HLT)
    while (!(wsc->cpu.cs == 0xF000 && wsc->cpu.ip == 0x0000)) wsc->tick(false, false);
  }
  if (wsc->ram[0xC80F] != 4 * kPeople) state.SkipWithError("not every person was drawn");
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * kPeople * 128);
}
BENCHMARK(BM_PeopleFrameInterpreted);

}  // namespace
