// The host service, save and dialogue screens on every composed frame, and the dialogue box's
// typewriter, which wraps the line and everything still to come for each typed character.

#include <benchmark/benchmark.h>

#include <string>

#include "game/data/save_slots.h"
#include "game/runtime/session.h"
#include "game/ui/dialogue_box/dialogue_ui.h"
#include "game/ui/save_screen/save_ui.h"
#include "game/ui/service_screen/service_ui.h"
#include "ui_screen.h"

namespace {

namespace game = tamrok::game;
namespace emu = tamrok::emu;
using tamrok::bench::Screen;

// Goes through the session's registry instead of calling a screen directly, so each benchmark
// installs its screen before the first emit.
void emit(Screen& s, game::hooks::Event event, game::hooks::Args args) {
  game::Machine m = game::Machine::of(*s.wsc);
  game::Session::of(*s.wsc).registry.emit(event, m, args);
}

void BM_ServiceBuyListPicture(benchmark::State& state) {
  Screen s;
  // The four bytes are in RAM before the install and both menu events, so whatever reads them on
  // the way to the picture finds the same values on each run.
  s.wsc->ram[0xD852] = 22;
  s.wsc->ram[0xD854] = 40;
  s.wsc->ram[0xD842] = 3;
  s.wsc->ram[0xD853] = 9;
  game::ServiceUi ui;
  ui.install(*s.wsc);
  // Both events are sent once, ahead of the loop, so the loop times the picture alone and not the
  // steps that open the list.
  emit(s, game::hooks::Event::service_menu, {1, 1, 0});
  emit(s, game::hooks::Event::service_menu, {2, 1, 0});
  for (auto _ : state) {
    game::ServiceUi::Picture p = ui.picture(*s.wsc, emu::kColorPlain, false);
    benchmark::DoNotOptimize(p.data());
  }
}
BENCHMARK(BM_ServiceBuyListPicture);

void BM_ServiceInnPicture(benchmark::State& state) {
  Screen s;
  game::ServiceUi ui;
  ui.install(*s.wsc);
  emit(s, game::hooks::Event::service_menu, {8, 1, 0});
  for (auto _ : state) {
    game::ServiceUi::Picture p = ui.picture(*s.wsc, emu::kColorPlain, false);
    benchmark::DoNotOptimize(p.data());
  }
}
BENCHMARK(BM_ServiceInnPicture);

// Three battery-RAM slots, the worst case: each row reads and sums its records.
void BM_SaveListPicture(benchmark::State& state) {
  Screen s;
  // operator[] checks no bounds, so the RAM gets its full 64 KiB here before the loop below writes
  // records into it.
  s.wsc->sram.assign(0x10000, 0);
  std::vector<std::uint8_t> payload(game::kSavePayloadBytes, 7);
  const std::vector<std::uint8_t> record = game::make_save_record(payload);
  for (int slot = 0; slot < 3; ++slot) {
    for (std::size_t i = 0; i < record.size(); ++i) {
      // Records start 0x43B bytes apart: slot 0 at 0x3FB2, slot 1 at 0x43ED, slot 2 at 0x4828.
      // Slots are written in ascending order, so a record longer than that step would lose its
      // tail to the next one. The mask keeps the index inside the 64 KiB assigned above.
      s.wsc->sram[(0x3FB2 + 0x43B * slot + i) & 0xFFFF] = record[i];  // the backup only
    }
  }
  game::SaveUi ui;
  ui.install(*s.wsc);
  emit(s, game::hooks::Event::save_menu, {2, 1, 0});
  emit(s, game::hooks::Event::save_menu, {4, 1, 0});
  for (auto _ : state) {
    game::SaveUi::Picture p = ui.picture(*s.wsc, emu::kColorPlain, false);
    benchmark::DoNotOptimize(p.data());
  }
}
BENCHMARK(BM_SaveListPicture);

void BM_DialoguePicture(benchmark::State& state) {
  Screen s;
  s.wsc->ports[0xB2] = 0x10;
  game::DialogueUi ui;
  ui.install(*s.wsc);
  // Set before the event below, so the font choice already stands when the dialogue opens.
  game::Session::of(*s.wsc).dialogue.host_font = 1;
  emit(s, game::hooks::Event::field_dialogue, {1, 0, 0});
  game::Machine m = game::Machine::of(*s.wsc);
  const std::u32string page = U"Bo: \u201CThe tower keeps its own counsel, traveller.\u201D";
  // Types the page one character at a time, each with the text still to come. At the last
  // character i + 1 equals the size, which substr accepts and answers with an empty string. This
  // runs before the loop, so the string copied for each character isn't measured.
  for (std::size_t i = 0; i < page.size(); ++i) ui.typed(m, page[i], page.substr(i + 1));
  for (auto _ : state) {
    game::DialogueUi::Picture p = ui.picture(*s.wsc, emu::kColorPlain, false);
    benchmark::DoNotOptimize(p.data());
  }
}
BENCHMARK(BM_DialoguePicture);

// One page of 300 characters typed whole; the time per character is the figure.
void BM_DialogueTypedPerCharacter(benchmark::State& state) {
  Screen s;
  game::DialogueUi ui;
  ui.install(*s.wsc);
  game::Session::of(*s.wsc).dialogue.host_font = 1;
  emit(s, game::hooks::Event::field_dialogue, {1, 0, 0});  // three host-font lines
  game::Machine m = game::Machine::of(*s.wsc);
  std::u32string page;
  while (page.size() < 300) page += U"every word of a long page wraps again ";
  // The phrase has 38 characters, so the loop above stops at 8 copies, 304 characters, and this
  // cuts the page to exactly 300.
  page.resize(300);
  for (auto _ : state) {
    // Clearing is part of the timed work: each iteration types the page anew instead of adding to
    // the one before.
    ui.clear();
    // Taking the rest from a string_view costs no allocation or copy, which would otherwise be
    // timed 300 times per iteration.
    for (std::size_t i = 0; i < page.size(); ++i) ui.typed(m, page[i], std::u32string_view(page).substr(i + 1));
    benchmark::DoNotOptimize(ui.lines.data());
  }
  // Items are characters: 10 iterations count as 3000, and the time per character is the inverse
  // of the reported items per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_DialogueTypedPerCharacter);

}  // namespace
