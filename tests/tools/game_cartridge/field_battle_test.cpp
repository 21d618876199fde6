// The sample cartridge's fields and battle run by the game's own routines on the rig: the walk
// out of the town through the gap in its trees, the path down into the meadow, the roll that
// meets the sample formation on the first step there, and the battle the game builds from it.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "battle.h"
#include "field.h"
#include "game/rig/hook_recorder.h"
#include "game/runtime/hooks.h"
#include "game/text/text_messages.h"
#include "game_text.h"
#include "sample_town.h"
#include "town.h"

namespace tamrok::test {
namespace {

using namespace tamrok::cartgen;

constexpr std::uint16_t kMap = 0xD0DC;
constexpr std::uint16_t kX = 0xD0DD;
constexpr std::uint16_t kY = 0xD0DE;
constexpr std::uint16_t kEnemyCount = 0xD6D1;
constexpr std::uint16_t kGroups = 0xD6D4;
constexpr std::uint16_t kGroupMonsters = 0xD6D5;  // + 2g
constexpr std::uint16_t kActors = 0xD71A;         // 32 bytes an actor
constexpr std::uint16_t kGroupPictures = 0xD500;  // 12 bytes a group

std::uint16_t actor(int n) { return static_cast<std::uint16_t>(kActors + 32 * n); }

TEST(SampleFields, TheGapLeadsToTheMeadowWhoseFirstStepMeetsTheFormation) {
  Town t;
  // Down (X3) held from the entrance: through the gap into the fields, down the path, into the
  // meadow; the battle starts on the first step there.
  t.start_field_loop({{10, emu::Wsc::kKeyX3}});
  ASSERT_TRUE(t.rig().run_until([&] { return t.rig().ram8(kMap) == kFieldMap; }, 400, "the fields"))
      << "on map " << int{t.rig().ram8(kMap)} << " at (" << int{t.rig().ram8(kX)} << ", " << int{t.rig().ram8(kY)} << ")";
  EXPECT_EQ(t.rig().ram8(kX), kFieldArrivalX);
  EXPECT_EQ(t.rig().ram8(kY), kFieldArrivalY) << "arrived below the gap";

  ASSERT_TRUE(t.rig().run_until([&] { return t.rig().ram8(kEnemyCount) == 2 && t.rig().ram8(0xD6E2) == 5; }, 600,
                                "the battle set up"))
      << "at (" << int{t.rig().ram8(kX)} << ", " << int{t.rig().ram8(kY)} << ") on map " << int{t.rig().ram8(kMap)};
  EXPECT_EQ(t.rig().ram8(kY), kMeadowTop) << "the battle comes on the first step into the meadow";
  EXPECT_EQ(t.rig().ram8(0xC818), kSampleFormation);
  EXPECT_EQ(t.rig().ram8(0xD6CE), kMeadowBackdrop) << "the backdrop from the meadow's encounter setting";
  EXPECT_EQ(t.rig().ram8(kGroups), 2);
  const EnemyKind kinds[2] = {kSprout, kWisp};
  for (int g = 0; g < 2; ++g) {
    const EnemyKind& k = kinds[g];
    SCOPED_TRACE("enemy group " + std::to_string(g));
    EXPECT_EQ(t.rig().ram8(static_cast<std::uint16_t>(kGroupMonsters + 2 * g)), k.id);
    const std::uint16_t a = actor(4 + g);
    EXPECT_EQ(t.rig().ram8(a + 2), 0) << "standing";
    EXPECT_EQ(t.rig().ram16(a + 3), k.hp);
    EXPECT_EQ(t.rig().ram8(a + 7), k.strength);
    EXPECT_EQ(t.rig().ram8(a + 9), k.agility);
    EXPECT_EQ(t.rig().ram8(a + 10), k.magic);
    EXPECT_EQ(t.rig().ram8(a + 31), k.id);
    EXPECT_NE(t.rig().ram8(a + 15), 0xFF) << "an action to choose";
    // The group's picture: 4 x 4 cells, 16 tiles, one palette.
    const auto picture = static_cast<std::uint16_t>(kGroupPictures + 12 * g);
    EXPECT_EQ(t.rig().ram16(picture + 6), 16);
    EXPECT_EQ(t.rig().ram8(picture + 9), 4);
    EXPECT_EQ(t.rig().ram8(picture + 11), 1);
  }
  EXPECT_EQ(t.rig().ram8(actor(4) + 14), kLashItem);
  EXPECT_EQ(t.rig().ram8(actor(5) + 14), kFlameItem);
  EXPECT_EQ(t.rig().ram8(0xD559) & 0x3F, 0x11) << "the backdrop's bank";
  // The traveller carries nothing passive: his empty slots (item 255) add no protection, or
  // every element would glance off him.
  EXPECT_EQ(t.rig().ram8(actor(0) + 11), 0) << "the traveller's protection bits";
  // The battle's windows are drawn with the message glyph words: each cell a glyph of the menu
  // font (tile 0x100 + code, palette 15), none the erased word's tile 0xFF.
  int erased_cells = 0;
  for (std::uint16_t at = 0x1000; at < 0x2000; at += 2)
    erased_cells += t.rig().ram16(at) == 0x1EFF ? 1 : 0;
  EXPECT_EQ(erased_cells, 0) << "window cells of tile 0xFF in the screen maps";

  // What the set-up put in tile memory for the member boxes' battle digits, the item list's
  // icons and its marks, reached through the cartridge's tile words as the battle reaches them.
  const std::span<const std::uint8_t> rom = t.image.bytes();
  const auto rom16 = [&](std::uint32_t at) {
    return static_cast<std::uint16_t>(rom[at] | rom[at + 1] << 8);
  };
  const auto tile_of = [](std::uint16_t word) { return (word & 0x1FF) | (word & 0x2000) >> 4; };
  const auto tile_bytes = [&](int tile) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 32; ++i)
      bytes.push_back(t.rig().ram8(static_cast<std::uint16_t>(0x4000 + 32 * tile + i)));
    return bytes;
  };
  const std::vector<std::uint8_t> window = tile_bytes(0x40);  // the battle window's ground
  std::vector<std::vector<std::uint8_t>> digits;
  for (int d = 0; d < 10; ++d) {
    const int tile = tile_of(static_cast<std::uint16_t>(rom16(0x381150 + 2 * d) + 0x0FC0));
    EXPECT_EQ(tile, 0x3C0 + d) << "battle digit " << d
                               << "'s tile, among the ten the set-up copies";
    digits.push_back(tile_bytes(tile));
    EXPECT_NE(digits.back(), window) << "battle digit " << d << " drawn as window ground";
    for (int e = 0; e < d; ++e)
      EXPECT_NE(digits[e], digits.back()) << "battle digits " << e << " and " << d << " alike";
  }
  for (const std::uint8_t item : {kSwordItem, kLashItem, kFlameItem, kFrostItem}) {
    const std::uint8_t icon = rom[0x396EE0 + item];
    if (icon == 0xFF) {
      ADD_FAILURE() << "item " << int{item} << " has no icon, the list shows its label";
      continue;
    }
    const int tile = tile_of(static_cast<std::uint16_t>(rom16(0x3819EC + 2 * icon) + 0x1E13));
    EXPECT_TRUE(tile >= 0x13 && tile < 0xA8)
        << "item " << int{item} << "'s icon tile " << tile << " is not one the set-up copies";
    EXPECT_NE(tile_bytes(tile), window) << "item " << int{item} << "'s icon drawn as window ground";
  }
  // The glyph words of the item list's marks, which the menu font has no glyphs for: the lower
  // scroll mark the font's down arrow (0xF6), the row of sprites over the description line the
  // clear glyph the windows are cleared with (0xFF), or it hides the line.
  const auto glyph_tile = [&](int code) {
    return tile_of(static_cast<std::uint16_t>(rom16(0x392080 + 2 * code) + 0x0F00));
  };
  EXPECT_EQ(glyph_tile(0xF1), glyph_tile(0xF6)) << "the item list's lower scroll mark";
  EXPECT_EQ(glyph_tile(0xF2), glyph_tile(0xFF))
      << "the sprites over the description line not clear";
}

// Keys pressed from frame `from` on: each of `keys` in turn, 16 frames apart, then A every 16
// frames until `until`.
std::vector<KeyStep> presses(std::uint64_t from, std::initializer_list<std::uint16_t> keys, std::uint64_t until) {
  std::vector<KeyStep> steps;
  std::uint64_t f = from;
  for (const std::uint16_t k : keys) {
    steps.push_back({f, k});
    steps.push_back({f + 1, 0});
    f += 16;
  }
  for (; f < until; f += 16) {
    steps.push_back({f, kKeyA});
    steps.push_back({f + 1, 0});
  }
  return steps;
}

TEST(SampleBattle, TheTravellerHealsWithTheHerbBurnsBothEnemiesAndIsPaidTheirGold) {
  Town t(0);
  HookRecorder hooks(t.rig().session(), false);
  // The traveller, a mutant (race bit 0x20: grows after every battle won), carries the flame
  // spell in slot 0 and the town's herb in slot 1, and has been hurt on the way.
  const std::uint16_t member = 0xD000;
  t.rig().set_ram8(member + 10, 0x20);
  const std::uint8_t stats[4] = {10, 6, 9, 20};  // strength, defense, agility, magic
  for (int i = 0; i < 4; ++i) t.rig().set_ram8(static_cast<std::uint16_t>(member + 11 + i), stats[i]);
  t.rig().set_ram16(member + 6, 10);
  t.rig().set_ram8(member + 15, kFlameItem);
  t.rig().set_ram8(member + 16, 254);
  t.rig().set_ram8(member + 17, kHerbItem);
  t.rig().set_ram8(member + 18, kHerbUses);
  t.start_field_loop({{10, emu::Wsc::kKeyX3}, {200, 0}});
  // What growth may change: maximum HP, the four stats, the four ability slots.
  const auto growing = [&] {
    std::vector<std::uint8_t> bytes;
    for (int at = 8; at < 23; ++at) bytes.push_back(t.rig().ram8(static_cast<std::uint16_t>(member + at)));
    bytes.erase(bytes.begin() + 2, bytes.begin() + 3);  // not the race flags
    bytes[2 + 4 + 3] = 0;                               // nor the herb's use (slot 1's count)
    return bytes;
  };
  const std::vector<std::uint8_t> before = growing();
  const auto menu_state = [&](std::uint8_t state) {
    return [&t, state] { return t.rig().ram8(kEnemyCount) == 2 && t.rig().ram8(0xD6E2) == state; };
  };
  ASSERT_TRUE(t.rig().run_until(menu_state(0), 800, "the first round's commands"));
  // Round 1: fight (A), down the item list to the herb, A, and A on the traveller himself; A on
  // through the round's messages. In round 2 the same A's fight and stop on the used herb.
  const std::uint64_t now = t.rig().wsc().frame_counter;
  t.rig().script_keys(presses(now + 16, {kKeyA, emu::Wsc::kKeyX3, kKeyA}, now + 3000));
  ASSERT_TRUE(t.rig().run_until([&] { return t.rig().ram8(0xD6E2) == 1 && t.rig().ram8(actor(0) + 17) == 0xFF; },
                                3000, "the second round's item list"))
      << "traveller HP " << t.rig().ram16(actor(0) + 3) << ", menu state " << int{t.rig().ram8(0xD6E2)};
  EXPECT_GT(t.rig().ram16(actor(0) + 3), 10) << "the herb mended the traveller";
  // Then back up to the flame, and A on through every round: the first standing group.
  const std::uint64_t then = t.rig().wsc().frame_counter;
  t.rig().script_keys(presses(then + 16, {emu::Wsc::kKeyX1}, then + 16000));
  ASSERT_TRUE(t.rig().run_until([&] { return hooks.count(game::hooks::Event::battle_end) == 1; }, 16000, "the battle's end"))
      << "sprout HP " << t.rig().ram16(actor(4) + 3) << ", wisp HP " << t.rig().ram16(actor(5) + 3)
      << ", traveller HP " << t.rig().ram16(actor(0) + 3) << ", menu state " << int{t.rig().ram8(0xD6E2)};
  EXPECT_EQ(t.gold(), kSampleFormationGold) << "the sprout's and the wisp's gold";
  EXPECT_EQ(t.rig().ram8(actor(4) + 2) & 1, 1) << "the sprout knocked out";
  EXPECT_EQ(t.rig().ram8(actor(5) + 2) & 1, 1) << "the wisp knocked out";
  bool flame_played = false;
  for (const auto& e : hooks.events(game::hooks::Event::battle_animation_start)) flame_played |= e.args.c == kFlameItem;
  EXPECT_TRUE(flame_played) << "the flame's effect animation";
  // Back in the meadow, the party's state written back.
  ASSERT_TRUE(t.rig().run_until([&] { return t.rig().ram8(0xC881) == 1 && t.rig().cpu().cs == 0x4000; }, 600, "the field"));
  EXPECT_EQ(t.rig().ram8(kMap), kFieldMap);
  EXPECT_FALSE(t.rig().ram8(member + 17) == kHerbItem && t.rig().ram8(member + 18) != 0xFF)
      << "the herb's use is saved (growth may have filled its emptied slot)";
  EXPECT_EQ(t.rig().ram8(0xDC13), 1) << "the mutant grew";
  EXPECT_NE(growing(), before) << "its maximum HP, a stat or an ability changed";
}

// The battle's messages as the program joins them: the parts of each message's row (the texts of
// its keys where the program's recovery finds them, the names and numbers the battle puts into
// RAM) read as one English sentence, no part a stand-in label.
TEST(SampleBattle, ItsMessagesJoinTheirPartsIntoSentences) {
  const CartridgeImage image = town_image();
  const game::TextKeyRecovery recovery = game::recover_text_keys(image.bytes());
  ASSERT_FALSE(recovery.discarded) << recovery.disagreement;
  // A key's text at its recovered place: glyph words (code x 2) up to the end mark.
  const auto key_codes = [&](const std::string& name) {
    std::vector<std::uint8_t> codes;
    const int key = game::text_key_named(name);
    if (key < 0) return codes;
    for (std::uint32_t at = recovery.places[static_cast<std::size_t>(key)].text;
         at + 1 < image.bytes().size(); at += 2) {
      const int word = image.bytes()[at] | image.bytes()[at + 1] << 8;
      if (word == 0xFFFF) break;
      codes.push_back(static_cast<std::uint8_t>(word / 2));
    }
    return codes;
  };
  const auto readable = [](const std::vector<std::uint8_t>& codes) {
    std::string text;
    for (const std::uint8_t c : codes) text += game::system_charset().decode(c);
    return text;
  };
  struct Case {
    const char* message;
    std::vector<const char*> words;  // the RAM parts in order
    const char* sentence;
  };
  const Case cases[] = {
      {"msg_damage", {"SPROUT", "12"}, "SPROUT TAKES 12 DAMAGE."},
      {"msg_open_party_member_popup_2", {"ACE", "12"}, "ACE TAKES 12 DAMAGE."},
      {"msg_no_damage_2", {"ACE"}, "ACE TAKES NO DAMAGE."},
      {"msg_open_party_member_popup_1", {"SPROUT", "2", "5"}, "SPROUT 2 TAKES 5 DAMAGE."},
      {"msg_no_damage_1", {"SPROUT", "2"}, "SPROUT 2 TAKES NO DAMAGE."},
  };
  for (const Case& c : cases) {
    const game::TextMessage* row = game::text_message(c.message);
    ASSERT_NE(row, nullptr) << c.message;
    std::vector<std::uint8_t> joined;
    std::size_t word = 0;
    std::string parts = row->join_template;
    for (std::size_t from = 0; from <= parts.size();) {
      const std::size_t plus = std::min(parts.find('+', from), parts.size());
      const std::string part = parts.substr(from, plus - from);
      const std::vector<std::uint8_t> codes =
          part.starts_with("R:") ? game_text(word < c.words.size() ? c.words[word++] : "?")
                                 : key_codes(part);
      joined.insert(joined.end(), codes.begin(), codes.end());
      from = plus + 1;
    }
    EXPECT_EQ(readable(joined), readable(game_text(c.sentence)))
        << c.message << ": " << row->join_template;
  }
  // A knocked-out member's box shows the text at 0x8000:0x1948 in place of its hit points: a
  // word, ended within the box's four cells.
  const auto* down = &image.bytes()[0x381948];
  const std::size_t down_length = std::find(down, down + 5, 0xFF) - down;
  EXPECT_TRUE(down_length >= 1 && down_length <= 4)
      << "the knocked-out text is " << down_length << " codes";
  // The item list's description line draws an item's record up to its end mark: each record
  // (0x9000:0x53E0, 27 bytes an item) ends in one, or the line runs on into the next item's.
  for (const std::uint8_t item :
       {kSwordItem, kLashItem, kFlameItem, kFrostItem, kHerbItem, kTonicItem}) {
    EXPECT_EQ(image.bytes()[0x3953E0 + 27 * item + 26], 0xFF)
        << "item " << int{item} << "'s description has no end mark";
  }
}

}  // namespace
}  // namespace tamrok::test
