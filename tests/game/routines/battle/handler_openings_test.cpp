// The weapon and technique handlers' openings in the battle world: the announcement on the
// first call of an order entry only, the effect of the item under the acting member's list
// cursor only when a party member strikes an enemy (RAM 0xDC12 untouched otherwise), and the
// handler's own count in RAM 0xDBF7 on top of the dispatch's.

#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/handler_world.h"
#include "game/routines/battle/routines.h"
#include "game/routines/registry.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace hw = handler_world;
namespace keys = game::text_keys;

struct Handler {
  const char* name;
  std::uint32_t address;
  std::uint8_t item;
  std::optional<hw::Played> effect;  // for a party member against an enemy
  bool counts;                       // adds 1 to RAM 0xDBF7 itself
};

std::vector<Handler> handlers() {
  return {
      {"strength weapon", hw::kStrengthWeapon, hw::kSword,
       hw::Played{hw::kHitEffect, 0, hw::kSword}, false},
      {"element slayer", hw::kElementSlayer, hw::kElementBlade,
       hw::Played{hw::kHitEffect, 3, hw::kElementBlade}, true},
      {"species slayer", hw::kSpeciesSlayer, hw::kSpeciesBlade,
       hw::Played{hw::kHitEffect, 4, hw::kSpeciesBlade}, true},
      {"agility weapon", hw::kAgilityWeapon, hw::kRapier,
       hw::Played{hw::kEnergyBlade, 3, hw::kRapier}, true},
      {"agility weapon, no effect", hw::kAgilityWeapon, hw::kPlainRapier, std::nullopt, true},
      {"technique", hw::kTechnique, hw::kTechniqueItem,
       hw::Played{hw::kHitEffect, 2, hw::kTechniqueItem}, true},
      {"technique, no effect", hw::kTechnique, hw::kPlainTechnique, std::nullopt, true},
      {"shattering blade", hw::kShattering, hw::kGlassBlade,
       hw::Played{hw::kGlassSword, 0, hw::kGlassBlade}, true},
      {"revenge blade", hw::kRevenge, hw::kRevengeBlade,
       hw::Played{hw::kRevengeSword, 0, hw::kRevengeBlade}, true},
      {"decisive blow", hw::kDecisive, hw::kDecisiveBlade,
       hw::Played{hw::kDecisiveSlash, 7, hw::kDecisiveBlade}, true},
      {"chainsaw", hw::kChainsaw, hw::kChainsawItem,
       hw::Played{hw::kChainsawEffect, 0, hw::kChainsawItem}, true},
      {"chainsaw, no effect", hw::kChainsaw, hw::kPlainChainsaw, std::nullopt, true},
  };
}

// Stats that let every handler strike: strength 20, agility 40, magic 40 against defence 5.
void give_stats(emu::Wsc& wsc, int actor, int target) {
  hit_world::put_stats(wsc, actor, {.strength = 20, .agility = 40, .magic = 40});
  hit_world::put_stats(wsc, target, {.strength = 10, .defense = 5});
}

// The announcement's first line: the actor's name, the first words, the item's name.
bool announced(const emu::Wsc& wsc, int actor, std::uint8_t item) {
  for (const std::vector<std::uint16_t>& told : w::messages(wsc)) {
    if (told.size() >= 3 && told[1] == w::key_word(keys::announce_battle_action_1) &&
        told[2] == w::item_word(item)) {
      const std::uint16_t name =
          actor < game::kPartyActors ? w::member_word(actor) : w::monster_word(50);
      if (told[0] == name) return true;
    }
  }
  return false;
}

TEST(HandlerOpenings, AnnounceOnceAndAnimateAPartyMembersBlowOnAnEnemy) {
  struct Side {
    const char* what;
    int actor, target;
    std::uint8_t count;
  };
  const std::vector<Side> sides = {{"member on enemy, first call", 0, 4, 0},
                                   {"member on enemy, later call", 0, 4, 1},
                                   {"enemy on member", 4, 1, 0},
                                   {"member on member", 2, 1, 0},
                                   {"enemy on enemy, later call", 5, 4, 1}};
  hw::HandlerWorld world;
  for (const Handler& handler : handlers()) {
    for (const Side& side : sides) {
      SCOPED_TRACE(::testing::Message() << handler.name << ", " << side.what);
      emu::Wsc& wsc = world.wsc();
      world.set_up(side.actor, side.target, handler.item, 0xFF, side.count);
      give_stats(wsc, side.actor, side.target);
      ASSERT_TRUE(world.run(handler.address));
      const bool first = side.count == 0;
      EXPECT_EQ(announced(wsc, side.actor, handler.item), first);
      const bool animates = first && side.actor < 4 && side.target >= 4 && handler.effect;
      if (animates) {
        EXPECT_EQ(world.played, std::vector<hw::Played>{*handler.effect});
        EXPECT_EQ(wsc.ram[0xDC12], handler.effect->palette);
      } else {
        EXPECT_TRUE(world.played.empty());
        EXPECT_EQ(wsc.ram[0xDC12], 0xEE);
      }
      // The meter adds its own 1 for a member struck; an enemy target shows the handler's count.
      if (side.target >= 4) {
        EXPECT_EQ(wsc.ram[game::kEntryActionCount], side.count + (handler.counts ? 1 : 0));
      }
      EXPECT_EQ(wsc.ram[game::kActionTarget], side.target);
    }
  }
}

// The dispatch's table of computed calls names each handler's body, so that the dispatch runs it
// without the interpreter.
TEST(HandlerOpenings, TheDispatchNamesEveryHandlersBody) {
  struct Entry {
    std::uint32_t address;
    void (*body)(game::Machine&);
  };
  const std::vector<Entry> entries = {
      {hw::kDefend, game::execute_defend_action_core},
      {hw::kBarrier, game::execute_barrier_action_core},
      {hw::kCounterStance, game::execute_counter_stance_action_core},
      {hw::kStrengthWeapon, game::execute_strength_weapon_action_core},
      {hw::kElementSlayer, game::execute_element_slayer_weapon_action_core},
      {hw::kSpeciesSlayer, game::execute_species_slayer_weapon_action_core},
      {hw::kAgilityWeapon, game::execute_agility_weapon_action_core},
      {hw::kTechnique, game::execute_strength_technique_action_core},
      {hw::kShattering, game::execute_shattering_weapon_action_core},
      {hw::kRevenge, game::execute_revenge_weapon_action_core},
      {hw::kDecisive, game::execute_strength_ignoring_defense_action_core},
      {hw::kChainsaw, game::execute_chainsaw_action_core}};
  for (const Entry& entry : entries) {
    SCOPED_TRACE(::testing::Message() << "ROM 0x" << std::hex << entry.address);
    int found = 0;
    for (const game::ComputedTarget& target : game::computed_targets()) {
      if (target.address != entry.address) continue;
      ++found;
      EXPECT_EQ(target.core, entry.body);
    }
    EXPECT_EQ(found, 1);
  }
}

}  // namespace
}  // namespace tamrok::test
