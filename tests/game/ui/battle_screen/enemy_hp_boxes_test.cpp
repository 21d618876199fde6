// The enemy HP boxes: placed over the portraits the game drew into the screen map, following its
// scroll, showing the first living member of each group, and drawn onto a composed picture.

#include <gtest/gtest.h>

#include "game/ui/battle_screen/battle_rig.h"
#include "game/ui/battle_screen/enemy_hp_boxes.h"

namespace tamrok::test {
namespace {

// Builds a battle with one portrait in the screen map, has the enemy HP boxes worked out from it,
// and checks the list left in the session. set_up writes the ports, group records, map entry and
// actors, so it must run before update_enemy_hp_boxes; draw_enemy_hp_boxes then paints from the
// session's list. One test checks placement and label, the other which pixels are touched.
constexpr int kMapBase = 0x800;  // port 0x07 = 0x10

struct Portrait {
  int width = 4, height = 4;
  int column = 12, row = 3;  // where the game's map entry stands
  int palette = 4;
};

// A centre, x or width of -1 is not checked. The default shown_hp of 100 belongs to the second
// member, so it is only right with the first one knocked out.
struct BoxCase {
  const char* name;
  int groups = 1;
  Portrait portrait;
  int hp = 100, max = 100;
  int scroll_x = 0;
  bool enabled = true;
  bool first_knocked_out = false;
  // Expected: no box, or its centre / left and top.
  bool box = true;
  int centre = -1;
  int x = -1;
  int y = 16;
  int width = -1;
  int shown_hp = 100;
};

// Actors 4 and 5 carry the same 9 as the groups, while actor 6 with 77 HP carries 3 and must not
// show in a box.
void set_up(BattleRig& rig, const BoxCase& c) {
  rig.wsc.ports[0x07] = 0x10;
  rig.wsc.ports[0x12] = static_cast<std::uint8_t>(c.scroll_x);
  std::vector<std::pair<int, int>> groups(static_cast<std::size_t>(c.groups), {9, 0});
  groups.back() = {9, 2};  // the last group is the one with a portrait
  rig.groups(groups);
  const int g = c.groups - 1;
  rig.wsc.ram[0xD509 + 12 * g] = static_cast<std::uint8_t>(c.portrait.width);
  rig.wsc.ram[0xD50A + 12 * g] = static_cast<std::uint8_t>(c.portrait.height);
  // Rows are 64 bytes, columns 2, and the palette starts at bit 9. By default row 3, column 12 is
  // 0x800 + 192 + 24 = 0x8D8, and palette 4 gives the entry 0x2800. The palette goes up by one
  // with each group.
  rig.put16(kMapBase + 64 * c.portrait.row + 2 * c.portrait.column,
            0x2000 | (c.portrait.palette + g) << 9);
  rig.actor(4, 5, 50, c.first_knocked_out ? 1 : 0, 9);
  rig.actor(5, c.hp, c.max, 0, 9);
  rig.actor(6, 77, 77, 0, 3);
}

TEST(EnemyHpBoxes, PlacedOverThePortraits) {
  // The centre is the portrait's middle less the scroll: (12 + 2) * 8 = 112, and 0xF8 wraps to 8
  // pixels the other way, 120. The clamped case would be centred on 176 - 192 + 256 = 240; its 47
  // pixels are pushed back to x 176, just inside the 224 wide screen.
  const std::vector<BoxCase> cases = {
      {.name = "one group", .first_knocked_out = true, .centre = 112},
      {.name = "nine wide starts higher",
       .portrait = {.width = 9, .height = 2, .column = 10, .row = 1},
       .first_knocked_out = true,
       .centre = 4 * 9 + 80,
       .y = 2},
      {.name = "wide label clamped",
       .groups = 3,
       .portrait = {.column = 20},
       .hp = 1234,
       .max = 1234,
       .scroll_x = 0xC0,
       .first_knocked_out = true,
       .x = 176,
       .width = 47,
       .shown_hp = 1234},
      {.name = "scroll 0xF8", .scroll_x = 0xF8, .first_knocked_out = true, .centre = 120},
      {.name = "first member alive", .centre = 112, .shown_hp = 5},
      {.name = "disabled", .enabled = false, .box = false},
      {.name = "four groups", .groups = 4, .portrait = {.column = 20}, .box = false},
      {.name = "portrait of another palette", .portrait = {.palette = 6}, .box = false},
      {.name = "portrait off its rectangle", .portrait = {.column = 16}, .box = false},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    BattleRig rig;
    set_up(rig, c);
    // A leftover box shows that each update rebuilds the list: it must be gone even when the boxes
    // are disabled.
    rig.session.enemy_hp_boxes.push_back({.label = "stale"});
    game::update_enemy_hp_boxes(rig.wsc, c.enabled);
    const auto& boxes = rig.session.enemy_hp_boxes;
    ASSERT_EQ(boxes.size(), c.box ? 1u : 0u);
    if (!c.box) continue;
    const game::EnemyHpBox& box = boxes[0];
    EXPECT_EQ(box.hp, c.shown_hp);
    EXPECT_EQ(box.label,
              std::to_string(c.shown_hp) + "/" + std::to_string(c.first_knocked_out ? c.max : 50));
    EXPECT_EQ(box.y, c.y);
    if (c.width >= 0) EXPECT_EQ(box.width, c.width);
    EXPECT_GE(box.width, 32);
    if (c.centre >= 0) EXPECT_EQ(box.x, c.centre - box.width / 2);
    if (c.x >= 0) EXPECT_EQ(box.x, c.x);
  }
}

TEST(EnemyHpBoxes, DrawnOntoThePictureOnlyWithASession) {
  BattleRig rig;
  set_up(rig, {.name = "one group", .first_knocked_out = true});
  game::update_enemy_hp_boxes(rig.wsc, true);
  ASSERT_EQ(rig.session.enemy_hp_boxes.size(), 1u);
  const game::EnemyHpBox box = rig.session.enemy_hp_boxes[0];
  std::vector<std::uint32_t> picture(224 * 144, kBackground);
  game::draw_enemy_hp_boxes(rig.wsc, picture, emu::kColorPlain, false);
  int changed = 0;
  for (int y = 0; y < 144; ++y) {
    for (int x = 0; x < 224; ++x) {
      if (picture[static_cast<std::size_t>(224 * y + x)] == kBackground) continue;
      ++changed;
      EXPECT_TRUE(x >= box.x - 1 && x <= box.x + box.width && y >= box.y - 1 && y <= box.y + 8)
          << x << "," << y;
    }
  }
  // The loop alone would also pass if nothing were drawn.
  EXPECT_GT(changed, 100);

  emu::Wsc bare(CartridgeImage().bytes(), 0);
  std::vector<std::uint32_t> untouched(224 * 144, kBackground);
  game::draw_enemy_hp_boxes(bare, untouched, emu::kColorPlain, false);
  EXPECT_EQ(untouched, std::vector<std::uint32_t>(224 * 144, kBackground));
  // Drawing must not create a session as a side effect.
  EXPECT_EQ(game::Session::find(bare), nullptr);
}

}  // namespace
}  // namespace tamrok::test
