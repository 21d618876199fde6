// The host field menu, creation, name entry and bestiary pictures on every composed frame: each
// picture rebuilds its view from RAM and the game's tables (the creation list reads eight types
// with eight entries each; the catalogue scans the 150 monster records for its layout).

#include <benchmark/benchmark.h>

#include "game/runtime/session.h"
#include "game/ui/bestiary_screen/bestiary_ui.h"
#include "game/ui/creation_screen/creation_ui.h"
#include "game/ui/party_screen/party_ui.h"
#include "ui_screen.h"

namespace {

namespace game = tamrok::game;
namespace emu = tamrok::emu;
using tamrok::bench::Screen;

// 150 monster records of eight abilities each behind the pointer table at 0xD1FB, the creation
// grid of set 0 at 0xC703 and items of three uses.
std::vector<std::uint8_t> game_data() {
  std::vector<std::uint8_t> rom(0x10000, 0xFF);
  for (int t = 0; t < 150; ++t) {
    const int record = 0xD400 + 20 * t;
    rom[static_cast<std::size_t>(0xD1FB + 2 * t)] = static_cast<std::uint8_t>(record);
    rom[static_cast<std::size_t>(0xD1FC + 2 * t)] = static_cast<std::uint8_t>(record >> 8);
    const std::uint8_t head[] = {0x40, 0, 8, static_cast<std::uint8_t>(t), 1, 30, 40, 50, 60, 0, 0};
    for (std::size_t i = 0; i < sizeof head; ++i)
      rom[static_cast<std::size_t>(record) + i] = head[i];
    for (int i = 0; i < 8; ++i)
      rom[static_cast<std::size_t>(record + 11 + i)] = static_cast<std::uint8_t>(10 + i);
  }
  for (int c = 0; c < 8; ++c)
    rom[static_cast<std::size_t>(0xC703 + c)] = static_cast<std::uint8_t>(c);
  for (int id = 0; id < 252; ++id)
    rom[static_cast<std::size_t>((0x43E0 + 8 * id + 3) & 0xFFFF)] = 3;
  return rom;
}

void emit(Screen& s, game::hooks::Event event, game::hooks::Args args) {
  game::Machine m = game::Machine::of(*s.wsc);
  game::Session::of(*s.wsc).registry.emit(event, m, args);
}

int filter(Screen& s, game::hooks::Value value, int input) {
  game::Machine m = game::Machine::of(*s.wsc);
  return game::Session::of(*s.wsc).registry.filter(value, m, input, {});
}

void members(Screen& s) {
  for (int m = 0; m < 4; ++m) {
    const int at = 0xD000 + 31 * m;
    s.wsc->ram[at] = 0;
    s.wsc->ram[at + 1] = 0;
    s.wsc->ram[at + 2] = 0xFF;
    s.wsc->ram[at + 10] = 0x43;
    for (int slot = 0; slot < 8; ++slot) {
      s.wsc->ram[at + 15 + 2 * slot] = static_cast<std::uint8_t>(20 + slot);
      s.wsc->ram[at + 16 + 2 * slot] = 4;
    }
  }
}

void BM_PartyMemberPicture(benchmark::State& state) {
  Screen s(game_data());
  members(s);
  game::PartyUi ui;
  ui.install(*s.wsc);
  s.wsc->ram[0xD842] = 5;
  emit(s, game::hooks::Event::party_menu, {3, 0, 0});
  for (auto _ : state) {
    game::PartyUi::Picture p = ui.picture(*s.wsc, emu::kColorPlain, false);
    benchmark::DoNotOptimize(p.data());
  }
}
BENCHMARK(BM_PartyMemberPicture);

void BM_CreationPanelPicture(benchmark::State& state) {
  Screen s(game_data());
  game::CreationUi ui;
  ui.install(*s.wsc);
  emit(s, game::hooks::Event::new_game_menu, {1, 0, 0});
  s.wsc->ram[0xD841] = 3;
  filter(s, game::hooks::Value::new_game_keys, 0x20);
  for (auto _ : state) {
    game::CreationUi::Picture p = ui.picture(*s.wsc, emu::kColorPlain, false);
    benchmark::DoNotOptimize(p.data());
  }
}
BENCHMARK(BM_CreationPanelPicture);

void BM_NameEntryPicture(benchmark::State& state) {
  Screen s(game_data());
  game::CreationUi ui;
  ui.install(*s.wsc);
  emit(s, game::hooks::Event::new_game_menu, {1, 0, 0});
  emit(s, game::hooks::Event::new_game_menu, {0, 0, 0});
  emit(s, game::hooks::Event::name_entry, {1, 0, 0});
  for (auto _ : state) {
    game::CreationUi::Picture p = ui.picture(*s.wsc, emu::kColorPlain, false);
    benchmark::DoNotOptimize(p.data());
  }
}
BENCHMARK(BM_NameEntryPicture);

void BM_BestiaryCataloguePicture(benchmark::State& state) {
  Screen s(game_data());
  game::BestiaryUi ui;
  ui.install(*s.wsc);
  // Every other form seen; the cursor on form 61, unseen (this cartridge has no battle pictures
  // whose size would mean anything).
  for (int i = 0; i < 19; ++i) s.wsc->ram[0xD0EC + i] = 0xAA;
  s.wsc->ram[0xD852] = 2;
  s.wsc->ram[0xD843] = 1;
  emit(s, game::hooks::Event::progress_menu, {5, 0, 0});
  for (auto _ : state) {
    game::BestiaryUi::Picture p = ui.picture(*s.wsc, emu::kColorPlain, false);
    benchmark::DoNotOptimize(p.data());
  }
}
BENCHMARK(BM_BestiaryCataloguePicture);

void BM_BestiaryGridLayout(benchmark::State& state) {
  Screen s(game_data());
  game::BestiaryUi ui;
  ui.install(*s.wsc);
  for (auto _ : state) {
    game::BestiaryUi::GridLayout g = ui.grid_layout(*s.wsc, 2);
    benchmark::DoNotOptimize(g.panel_width);
  }
}
BENCHMARK(BM_BestiaryGridLayout);

}  // namespace
