#pragma once

// A machine with window art, palettes and font written by hand (the toolkit's scene), a battle
// screen installed on its session, and helpers that poke battle RAM and fire the battle hooks
// the way the game's routines do; drawing is watched through the toolkit's observer.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "game/ui/battle_screen/battle_ui.h"
#include "game/ui/chrome/chrome.h"
#include "game/ui/chrome_scene.h"

namespace tamrok::test {

namespace ram = game::battle_ram;
using game::hooks::Event;

struct BattleRig {
  ChromeScene scene;
  emu::Wsc& wsc = *scene.wsc;
  game::Session& session = game::Session::of(wsc);
  game::BattleUi ui;

  BattleRig() {
    ui.install(wsc);
    // Every actor slot empty until a case fills it.
    for (int i = 0; i < ram::kActorCount; ++i) wsc.ram[ram::actor(i, ram::kActorStatus)] = 0xFF;
  }

  void emit(Event event, std::int32_t a = 0, std::int32_t b = 0, std::int32_t c = 0) {
    game::Machine m = game::Machine::of(wsc);
    session.registry.emit(event, m, {a, b, c});
  }
  void put16(int address, int value) {
    wsc.ram[address & 0xFFFF] = static_cast<std::uint8_t>(value);
    wsc.ram[(address + 1) & 0xFFFF] = static_cast<std::uint8_t>(value >> 8);
  }
  void actor(int slot, int hp, int max = 100, std::uint8_t status = 0, std::uint8_t monster = 0) {
    wsc.ram[ram::actor(slot, ram::kActorStatus)] = status;
    put16(ram::actor(slot, ram::kActorHp), hp);
    put16(ram::actor(slot, ram::kActorMaxHp), max);
    wsc.ram[ram::actor(slot, ram::kActorMonster)] = monster;
  }
  // Enemy groups: {monster, count} each.
  void groups(std::vector<std::pair<int, int>> list) {
    wsc.ram[ram::kGroups] = static_cast<std::uint8_t>(list.size());
    for (std::size_t g = 0; g < list.size(); ++g) {
      wsc.ram[ram::kGroups + 1 + 2 * g] = static_cast<std::uint8_t>(list[g].first);
      wsc.ram[ram::kGroups + 2 + 2 * g] = static_cast<std::uint8_t>(list[g].second);
    }
  }
  // A name the text table gives a monster or item through a host word.
  void name(game::NameTable table, int id, std::u32string text) {
    auto& t = session.text_table;
    t.string_list.push_back(std::move(text));
    t.name_entries[static_cast<int>(table) * 256 + id] = {
        -1, static_cast<int>(t.string_list.size() - 1)};
  }
  // Battle opened, a turn begun and the command menu open on `state`.
  void commanding(int state = 0) {
    emit(Event::battle_start);
    emit(Event::battle_input);
    emit(Event::battle_menu, 0);
    wsc.ram[ram::kMenuState] = static_cast<std::uint8_t>(state);
  }
};

// Every drawing report of one picture.
struct Draws {
  std::vector<game::Chrome::Draw> all;
  Draws() {
    game::Chrome::observe = [this](const game::Chrome::Draw& d) { all.push_back(d); };
  }
  ~Draws() { game::Chrome::observe = nullptr; }
  std::vector<game::Chrome::Draw> of(int kind) const {
    std::vector<game::Chrome::Draw> out;
    for (const auto& d : all) {
      if (d.kind == kind) out.push_back(d);
    }
    return out;
  }
  // The first drawing of a text (on row y when given).
  const game::Chrome::Draw* text(std::u32string_view t, int y = -1) const {
    for (const auto& d : all) {
      if (d.kind == 1 && d.text == t && (y < 0 || d.y == y)) return &d;
    }
    return nullptr;
  }
  bool window(int x, int y, int w, int h) const {
    for (const auto& d : all) {
      if (d.kind == 0 && d.x == x && d.y == y && d.width == w && d.height == h) return true;
    }
    return false;
  }
};

}  // namespace tamrok::test
