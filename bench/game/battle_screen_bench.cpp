// The host battle screen's picture for the command layout and for the meat menu's monster
// preview, `frame`'s HP tracking over all 31 actors, and `update_enemy_hp_boxes` with three
// groups on screen.

#include <benchmark/benchmark.h>

#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "game/ui/battle_screen/battle_ui.h"
#include "game/ui/battle_screen/enemy_hp_boxes.h"
#include "ui_screen.h"

namespace tamrok::bench {
namespace {

namespace ram = game::battle_ram;
using game::hooks::Event;

struct Battle {
  // A cartridge of 0x04 bytes: the monster pictures it describes are 4×4 tiles, as the game's
  // portraits are, and the monster records read small statistics.
  Screen screen{std::vector<std::uint8_t>(0x10000, 0x04)};
  emu::Wsc& wsc = *screen.wsc;
  game::BattleUi ui;

  Battle() {
    ui.install(wsc);
    for (int i = 0; i < ram::kActorCount; ++i) {
      wsc.ram[ram::actor(i, ram::kActorStatus)] = 0;
      wsc.ram[ram::actor(i, ram::kActorHp)] = 50;
      wsc.ram[ram::actor(i, ram::kActorMaxHp)] = 90;
      wsc.ram[ram::actor(i, ram::kActorMonster)] = static_cast<std::uint8_t>(10 + i % 3);
    }
    wsc.ram[ram::kGroups] = 3;
    for (int g = 0; g < 3; ++g) {
      wsc.ram[ram::kGroups + 1 + 2 * g] = static_cast<std::uint8_t>(10 + g);
      wsc.ram[ram::kGroups + 2 + 2 * g] = 2;
      wsc.ram[0xD509 + 12 * g] = 4;
      wsc.ram[0xD50A + 12 * g] = 4;
    }
    wsc.ports[0x07] = 0x10;
    for (const int column : {4, 12, 20}) {
      const int g = column == 4 ? 0 : column == 12 ? 1 : 2;
      // The portraits' last map entries: the scan runs through most of each rectangle.
      wsc.ram[0x800 + 64 * 6 + 2 * (column + 3)] = 0;
      wsc.ram[0x800 + 64 * 6 + 2 * (column + 3) + 1] =
          static_cast<std::uint8_t>(0x20 | (4 + g) << 1);
    }
    emit(Event::battle_start);
    emit(Event::battle_input);
    emit(Event::battle_menu, 0);
    ui.popup_text = U"The monster attacks! The party takes damage.";
  }
  void emit(Event event, int a = 0) {
    game::Machine m = game::Machine::of(wsc);
    game::Session::of(wsc).registry.emit(event, m, {a, 0, 0});
  }
};

void BM_BattlePictureCommand(benchmark::State& state) {
  Battle b;
  for (auto _ : state) benchmark::DoNotOptimize(b.ui.picture(b.wsc, emu::kColorPlain, false));
}
BENCHMARK(BM_BattlePictureCommand)->Unit(benchmark::kMicrosecond);

void BM_BattlePictureMeatPreview(benchmark::State& state) {
  Battle b;
  b.wsc.ram[0xD0E7] = 0x08;  // the monster preview option
  b.wsc.ram[0xD00A] = 0x40;  // the eater may change form
  b.wsc.ram[0xD713] = 0;
  b.emit(Event::transformation_menu, 3);
  for (auto _ : state) benchmark::DoNotOptimize(b.ui.picture(b.wsc, emu::kColorPlain, false));
}
BENCHMARK(BM_BattlePictureMeatPreview)->Unit(benchmark::kMicrosecond);

void BM_BattleFrameHpTracking(benchmark::State& state) {
  Battle b;
  int hp = 0;
  for (auto _ : state) {
    // One actor changes per step, as in a round; the history stays short by expiry.
    b.wsc.ram[ram::actor(hp % ram::kActorCount, ram::kActorHp)] = static_cast<std::uint8_t>(hp);
    ++b.wsc.frame_counter;
    ++hp;
    b.ui.frame(b.wsc);
  }
  benchmark::DoNotOptimize(b.ui.hp_changes.size());
}
BENCHMARK(BM_BattleFrameHpTracking)->Unit(benchmark::kNanosecond);

void BM_UpdateEnemyHpBoxes(benchmark::State& state) {
  Battle b;
  for (auto _ : state) game::update_enemy_hp_boxes(b.wsc, true);
  benchmark::DoNotOptimize(game::Session::of(b.wsc).enemy_hp_boxes.size());
}
BENCHMARK(BM_UpdateEnemyHpBoxes)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace tamrok::bench
