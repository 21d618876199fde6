// The sample game cartridge's first battle played by the whole program: a new hero walks out of
// the town through the gap in its trees, down the fields' path into the meadow, meets the sprout
// and the wisp, fights them with the sword every new hero starts with, wins their gold and stands
// in the meadow again. One process plays it with the levels free to step ("swap"): the battle
// opens at the Enhanced level, where the host's battle screen owns the picture (the enemies'
// target plates, the message window, the party cards); it steps down to WSC, where the
// battlefield is the handheld's own picture (the meadow's backdrop and the enemies' pictures),
// then to GB, where the Game Boy battlefield shows in its four greys, and back up to WSC for the
// meadow after the battle.

#include <cstdint>
#include <string>

#include "game_sample_movie.h"

namespace tamrok::test {
namespace {

// At 15 game steps a view: the party leaves the town at view 55, the battle is set up by view 65
// (the sprout falls near view 110, the wisp near 140), and the party is back in the meadow by 165.
constexpr int kViews = 168;
constexpr int kEnhancedView = 80;  // both enemies standing, the wisp's flame announced
constexpr int kWscView = 96;       // both enemies standing on the battlefield
constexpr int kGameBoyView = 120;  // the wisp standing alone
constexpr int kMeadowView = 167;   // the battle over, the party in the meadow
// Movie frames at which the free levels step: Enhanced to WSC, WSC to GB, GB to WSC.
const std::vector<std::string> kLevelSteps = {"--shot-step", "1250:-1", "--shot-step", "1500:-1",
                                              "--shot-step", "2300:1"};

constexpr std::size_t kPlace = 0xD0DC;      // map number, then the cell's x and y
constexpr std::uint8_t kFieldMap = 30;      // the fields south of the town (tools/game_cartridge/field.h)
constexpr std::uint8_t kMeadowX = 17;       // the first cell of the meadow below the path
constexpr std::uint8_t kMeadowY = 21;
constexpr std::size_t kEnemyCount = 0xD6D1;
constexpr std::size_t kGroupMonsters = 0xD6D5;  // + 2 x group
constexpr std::uint8_t kSprout = 0x20;          // the formation's two monsters (battle.h)
constexpr std::uint8_t kWisp = 0x21;
constexpr std::size_t kGold = 0xD0A2;
constexpr std::uint32_t kFormationGold = 6 + 9;  // the sprout's and the wisp's
constexpr std::size_t kHero = 0xD000;            // the first member's record
constexpr std::uint8_t kSword = 0x21;

// Colours of the battlefield (4-bit channels times 17) and of the host's battle screen.
constexpr Rgb kBackdropSky{85, 136, 221};  // the meadow backdrop's high sky
constexpr Rgb kSproutLeaf{51, 170, 34};    // the sprout's colour 1
constexpr Rgb kWispFlame{221, 85, 34};     // the wisp's colour 1
constexpr Rgb kGrass{68, 170, 51};         // the fields' grass
constexpr Rgb kTargetPlate{170, 62, 42};   // the host's HP plate over an enemy
constexpr Rgb kCardWhite{255, 255, 255};   // the host's party cards
constexpr Rgb kGameBoyShades[4] = {{255, 255, 255}, {170, 170, 170}, {85, 85, 85}, {0, 0, 0}};

std::uint8_t byte_at(const std::string& dump, std::size_t at) { return static_cast<std::uint8_t>(dump[at]); }

class GameSampleBattle : public GameSampleMovie {};

TEST_F(GameSampleBattle, TheNewHeroWinsTheMeadowsBattleWithTheSwordAtEveryLevel) {
  const ProgramRun run = play("battle.movie", kViews, {kEnhancedView, kWscView, kGameBoyView, kMeadowView},
                              "gpu", "swap", kLevelSteps);
  ASSERT_EQ(run.status, 0) << run.errors;

  const std::string battle = dump(kWscView);
  ASSERT_GT(battle.size(), kRam) << "no state dump of the battle";
  EXPECT_EQ(byte_at(battle, kPlace), kFieldMap) << "the battle comes in the fields";
  EXPECT_EQ(byte_at(battle, kPlace + 2), kMeadowY) << "on the first step into the meadow";
  EXPECT_EQ(byte_at(battle, kEnemyCount), 2) << "the sprout and the wisp";
  EXPECT_EQ(byte_at(battle, kGroupMonsters), kSprout);
  EXPECT_EQ(byte_at(battle, kGroupMonsters + 2), kWisp);
  EXPECT_EQ(byte_at(battle, kHero + 15), kSword) << "the hero's first item, which the battle uses";

  const std::string host = shot(kEnhancedView);
  EXPECT_GT(count_colour(host, kTargetPlate, 50, 8, 100, 20), 60) << "the host's plate over the sprout";
  EXPECT_GT(count_colour(host, kTargetPlate, 130, 8, 180, 20), 60) << "the host's plate over the wisp";
  EXPECT_GT(count_colour(host, kCardWhite, 0, 108, 224, 144), 224 * 36 / 8) << "the host's party cards";

  const std::string field = shot(kWscView);
  EXPECT_GT(count_colour(field, kBackdropSky, 0, 0, 224, 24), 224 * 24 / 2)
      << "the meadow's backdrop: its sky across the top of the battlefield";
  EXPECT_GT(count_colour(field, kSproutLeaf, 40, 16, 104, 64), 100) << "the sprout's picture, left";
  EXPECT_GT(count_colour(field, kWispFlame, 120, 16, 184, 64), 50) << "the wisp's picture, right";
  EXPECT_LT(count_colour(field, kTargetPlate), 10) << "no host plate over the handheld's picture";

  const std::string game_boy = shot(kGameBoyView);
  int shaded = 0;
  for (const Rgb& shade : kGameBoyShades) shaded += count_colour(game_boy, shade);
  EXPECT_EQ(shaded, 224 * 144) << "the Game Boy battlefield in its four greys only";
  EXPECT_GT(count_colour(game_boy, kGameBoyShades[3], 120, 16, 184, 64), 50) << "the wisp's Game Boy picture";

  const std::string after = dump(kMeadowView);
  ASSERT_GT(after.size(), kRam) << "no state dump after the battle";
  EXPECT_EQ(byte_at(after, kPlace), kFieldMap);
  EXPECT_EQ(byte_at(after, kPlace + 1), kMeadowX);
  EXPECT_EQ(byte_at(after, kPlace + 2), kMeadowY) << "the party where the battle found it";
  const std::uint32_t gold = byte_at(after, kGold) | byte_at(after, kGold + 1) << 8 |
                             byte_at(after, kGold + 2) << 16;
  EXPECT_EQ(gold, kFormationGold) << "a new game's gold (none) plus the two enemies' gold";
  EXPECT_EQ(byte_at(after, kHero), 0) << "the hero standing, no status left by the battle";
  // The FIGHTER is no mutant: the battle's growth leaves its stats as creation made them.
  const std::uint8_t fighter_stats[4] = {12, 10, 6, 2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(byte_at(after, kHero + 11 + static_cast<std::size_t>(i)), fighter_stats[i]);
  EXPECT_GT(count_colour(shot(kMeadowView), kGrass), 224 * 144 / 2) << "the meadow's grass fills the screen";
}

}  // namespace
}  // namespace tamrok::test
