#pragma once

// The sample town's field as the content tests build it on the rig: the cartridge's town (and
// the fields and battle beyond it) on the field test world, the menu texts found by the
// program's own recovery, and one member of 30 HP standing at the town's entrance.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle.h"
#include "field.h"
#include "game/routines/field/field_loading/field_world.h"
#include "game/routines/registry.h"
#include "game/text/charset.h"
#include "game/text/recovery/text_key_recovery.h"
#include "game/text/text_key_places.h"
#include "game/text/translation_export.h"
#include "songs.h"
#include "texts.h"
#include "town.h"

namespace tamrok::test {

using namespace tamrok::cartgen;

inline constexpr std::uint16_t kCaller = 0x0500;  // clear of the sound driver's RAM from 0x0600
inline constexpr std::uint16_t kBag = 0xD07C;
inline constexpr std::uint16_t kGold = 0xD0A2;
inline constexpr std::uint16_t kCounters = 0xD0A6;
inline constexpr std::uint16_t kKeyA = emu::Wsc::kKeyA;
inline constexpr std::uint16_t kKeyB = emu::Wsc::kKeyB;

// In the generator's order: the game's texts (every text routine's loads; the town's and the
// battle's own texts replace theirs), the town, the fields and the battle.
inline CartridgeImage town_image() {
  CartridgeImage image = field_world::image();
  write_texts(image.bytes());
  write_town(image.bytes());
  write_fields(image.bytes());
  write_battle(image.bytes());
  return image;
}

// The program's own step at start: the menu texts' places recovered from the cartridge's code.
// Put back to the given places afterwards, so that no other test sees them.
struct RecoveredTexts {
  game::TextKeyRecovery recovery;
  explicit RecoveredTexts(const CartridgeImage& image) : recovery(game::recover_text_keys(image.bytes())) {
    game::install_text_key_places(recovery.places);
  }
  ~RecoveredTexts() { game::install_text_key_places(game::given_text_key_places()); }
};

// The town's field, built as entering it builds it, with one member of 30 HP, an empty bag and
// `gold`; message speed 10 (no typing delay). The text table holds what the program exports
// from the cartridge and loads at start (the menu texts, the item names, the dialogue runs).
struct Town {
  CartridgeImage image = town_image();
  RecoveredTexts texts{image};
  field_world::World w{image};
  explicit Town(std::uint32_t gold = 100) {
    GameRig& rig = w.rig;
    std::string error;
    EXPECT_TRUE(rig.session().text_table.load(game::export_text(image.bytes(), texts.recovery.places),
                                              game::system_charset(), &error, nullptr, nullptr, false, false))
        << error;
    rig.install(game::all_routines());
    rig.set_ram8(0xD0DC, kTownMap);
    rig.set_ram8(0xD0DD, kTownEntranceX);
    rig.set_ram8(0xD0DE, kTownEntranceY);
    rig.set_ram8(0xC820, kTownSong);  // the town's song already playing: no fade on entry
    rig.set_ram8(0xC822, kTownSong);
    for (int m = 0; m < 4; ++m) {
      const auto record = static_cast<std::uint16_t>(0xD000 + 31 * m);
      rig.set_ram8(record, m == 0 ? 0x00 : 0xFF);
      rig.set_ram16(record + 6, 30);
      rig.set_ram16(record + 8, 30);
      for (int s = 0; s < 8; ++s) rig.set_ram16(static_cast<std::uint16_t>(record + 15 + 2 * s), 0xFFFF);
    }
    for (int s = 0; s < 17; ++s) rig.set_ram16(static_cast<std::uint16_t>(kBag + 2 * s), 0xFFFF);
    for (int i = 0; i < 8; ++i) rig.set_ram8(static_cast<std::uint16_t>(kCounters + i), 0);
    for (int i = 0; i < 32; ++i) rig.set_ram8(static_cast<std::uint16_t>(0xD0BB + i), 0);
    rig.set_ram16(kGold, static_cast<std::uint16_t>(gold));
    rig.set_ram16(kGold + 2, static_cast<std::uint16_t>(gold >> 16));
    rig.set_ram8(0xD0E6, 10);
    rig.set_ram8(0xC82A, 0);
  }
  GameRig& rig() { return w.rig; }
  ::testing::AssertionResult enter() {
    return field_world::call_from_ram(w.rig, 0x5000, 0x03FE, 120, kCaller);  // initialize_field_display
  }
  // The event a person's record holds, run by the field's dispatcher, with `keys` pressed.
  ::testing::AssertionResult talk(std::uint8_t code, std::uint8_t argument, std::vector<KeyStep> keys,
                                  int frames = 900, std::uint8_t pending = 1) {
    const std::uint64_t now = w.rig.wsc().frame_counter;
    for (KeyStep& k : keys) k.frame += now;
    w.rig.script_keys(std::move(keys));
    w.rig.set_ram8(0xC825, pending);
    w.rig.set_ram8(0xC826, code);
    w.rig.set_ram8(0xC827, argument);
    return field_world::call_from_ram(w.rig, 0x5000, 0x80FA, frames, kCaller);
  }
  // The field's main loop from its start, as a new game enters it (game_main), with `keys`.
  void start_field_loop(std::vector<KeyStep> keys) {
    GameRig& rig = w.rig;
    rig.script_keys(std::move(keys));
    const std::uint8_t enter[] = {0x9A, 0x64, 0x05, 0x00, 0x50, 0xF4};  // call 0x5000:0x0564 (game_main)
    for (std::size_t i = 0; i < sizeof enter; ++i) rig.set_ram8(static_cast<std::uint16_t>(kCaller + i), enter[i]);
    rig.cpu().cs = 0;
    rig.cpu().ip = kCaller;
    rig.cpu().flags = static_cast<std::uint16_t>(rig.cpu().flags | emu::V30MZ::kIF);
  }
  std::uint32_t gold() const {
    return static_cast<std::uint32_t>(w.rig.ram16(kGold) | w.rig.ram16(kGold + 2) << 16);
  }
  std::uint8_t counter(int i) const {
    const std::uint8_t b = w.rig.ram8(static_cast<std::uint16_t>(kCounters + i / 2));
    return static_cast<std::uint8_t>(i % 2 == 0 ? b >> 4 : b & 0x0F);
  }
};

}  // namespace tamrok::test
