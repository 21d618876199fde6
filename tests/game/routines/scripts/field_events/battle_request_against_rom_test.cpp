// The battle event command against its stand-in on the loaded field: the request it writes (the
// enemy group, the formation set from the table or the encounter's override, the two cleared
// words), the entry into battle it hands over to, and what comes after: a battle that leaves for
// good (the game's restart, where both sides stop) or one that ends at once (its debug menu
// cancelled), after which the field is rebuilt and the command returns. The two battles are the
// test devices of battle_request_standins.asm.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/scripts/field_events/field_events_world.h"

namespace tamrok::test {
namespace {

constexpr std::uint32_t kSetup = 0x361A21;      // the battle's set-up: leaves
constexpr std::uint32_t kDebugMenu = 0x365A3D;  // the battle's debug menu: cancelled
constexpr std::uint32_t kArmingVblank = 0x3E0F80;
constexpr DiffCase::Place kRestart{0x6000, 0x1A24};
constexpr std::uint16_t kArming = 0xDF94;  // word: the debug word the VBlank handler sets
constexpr std::uint8_t kBattleCode = 7;    // the main table's entry of the command

bool room_erased(const CartridgeImage& image, std::uint32_t at, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (image.bytes()[at + i] != 0xFF) return false;
  }
  return true;
}

const CartridgeImage& battle_image() {
  static const CartridgeImage built = [] {
    CartridgeImage image = field_events::image();
    const std::vector<std::uint8_t> devices = load_cartridge("battle_request_standins");
    const std::pair<std::uint32_t, std::size_t> rooms[] = {
        {kSetup, 5}, {kDebugMenu, 7}, {kArmingVblank, 0x20}};
    for (const auto& [at, size] : rooms) {
      EXPECT_TRUE(room_erased(image, at, size)) << "ROM 0x" << std::hex << at << " is taken";
      image.put(at, std::span(devices).subspan(at, size));
    }
    return image;
  }();
  return built;
}

struct Battle {
  std::uint8_t argument;
  std::uint8_t override_set = 0;  // RAM 0xD6EE
  bool ends = false;              // the battle ends at once and the field comes back
};

// The command as the dispatcher runs it (event code 7, its argument), the request's words set
// apart from what it writes, and the battle of the case's kind.
DiffCase battle_case(Battle b) {
  DiffCase c = field_events::field_case(
      field_events::kBattle, 1, kBattleCode, b.argument, [b](emu::Wsc& wsc) {
        wsc.ram[0xD6EE] = b.override_set;
        field_events::put16(wsc, 0xC818, 0xA1B2);
        field_events::put16(wsc, 0xC81A, 0xC3D4);
        field_events::put16(wsc, 0xC81C, 0xE5F6);
        field_events::put16(wsc, 0xC81E, 0x0718);
        field_events::put16(wsc, kArming, b.ends ? 0x0101 : 0);
        const std::uint16_t vector = (0x20 + emu::Wsc::kIrqVblank) * 4;
        field_events::put16(wsc, vector, static_cast<std::uint16_t>(kArmingVblank));
      });
  c.rom = case_cartridge(battle_image().bytes());
  // The set-up and the debug menu are the cartridge's, as they are without the battle's texts.
  std::erase_if(c.callees, [](const game::Routine& row) {
    return row.address == kSetup || row.address == kDebugMenu;
  });
  if (!b.ends) {
    c.stops_at = kRestart;
    c.leaves_elsewhere = true;  // the fiber that called the set-up stays parked
  }
  return c;
}

// The formation set from the table at the first and last groups and one between, the override
// at its edges (1, 0xFF) and the encounter's 7; each with a battle that leaves and one that ends.
TEST(BattleRequestAgainstRom, FormationSetsAndHowTheBattleEnds) {
  struct Case {
    std::string what;
    Battle battle;
  };
  const Case cases[] = {
      {"group 0 from the table", {0x00}},
      {"group 0x21 from the table", {0x21}},
      {"group 0xFF from the table", {0xFF}},
      {"override 1", {0x21, 1}},
      {"override 7", {0x00, 7}},
      {"override 0xFF", {0xFF, 0xFF}},
      {"group 0x21 from the table, the battle ends", {0x21, 0, true}},
      {"override 7, the battle ends", {0x40, 7, true}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(battle_case(k.battle));
  }
}

// Drawn groups, overrides, request words and registers, the battle leaving.
TEST(BattleRequestAgainstRom, DrawnRequests) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
    wsc.ram[0xC827] = d.byte();
    wsc.ram[0xD6EE] = d.one_of<std::uint8_t>({0, 0, 1, 0xFF, d.byte()});
    for (const std::uint16_t at : {0xC818, 0xC81A, 0xC81C, 0xC81E}) {
      field_events::put16(wsc, at, d.word());
    }
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(battle_case({0}), 200, draw);
}

}  // namespace
}  // namespace tamrok::test
