// The enemy HP boxes: where the game drew each group's portrait, which member's hit points the
// box shows, and the bars drawn over the composed picture.

#include "game/ui/battle_screen/enemy_hp_boxes.h"

#include <algorithm>
#include <string>

#include "game/runtime/session.h"
#include "game/ui/battle_screen/battle_ui.h"
#include "game/ui/chrome/chrome.h"

namespace tamrok::game {

namespace {

namespace ram = battle_ram;

constexpr std::uint16_t kPortraitSizes = 0xD509;  // {width, height} in tiles, 12 bytes a group
constexpr int kPortraitStride = 12;
constexpr std::uint16_t kSecondBank = 0x2000;
constexpr int kMinimumLabelWidth = 27;
constexpr int kBarHeight = 8;

int map_base(const emu::Wsc& wsc) {
  return (wsc.ports[0x07] >> 4) * 0x800;
}

// Whether group g's portrait stands in the screen map: an entry of the second tile bank in the
// group's palette (4 + g) inside the portrait's rectangle.
bool portrait_on_screen(const emu::Wsc& wsc, int g, int column, int row, int w, int h) {
  const int base = map_base(wsc);
  for (int r = row; r < row + h; ++r) {
    for (int c = column; c < column + w; ++c) {
      const int entry = ram::ram16(wsc, base + 64 * r + 2 * c);
      if ((entry & kSecondBank) != 0 && ((entry >> 9) & 0x0F) == 4 + g) return true;
    }
  }
  return false;
}

// The lowest living enemy slot of the monster, or -1.
int living_actor(const emu::Wsc& wsc, int monster) {
  for (int a = 4; a < ram::kActorCount; ++a) {
    if (wsc.ram[ram::actor(a, ram::kActorMonster)] == monster &&
        (wsc.ram[ram::actor(a, ram::kActorStatus)] & 3) == 0) {
      return a;
    }
  }
  return -1;
}

}  // namespace

void update_enemy_hp_boxes(emu::Wsc& wsc, bool enabled) {
  Session& session = Session::of(wsc);
  std::vector<EnemyHpBox>& boxes = session.enemy_hp_boxes;
  boxes.clear();
  if (!enabled) return;
  const int n = ram::group_count(wsc);
  if (n < 1 || n > 3) return;
  const int sx = static_cast<std::int8_t>(wsc.ports[0x12]);
  const int sy = static_cast<std::int8_t>(wsc.ports[0x13]);
  for (int g = 0; g < n; ++g) {
    if (ram::group_size(wsc, g) == 0) continue;
    const int w = wsc.ram[kPortraitSizes + kPortraitStride * g];
    const int h = wsc.ram[kPortraitSizes + 1 + kPortraitStride * g];
    const int column =
        kEnemyHpColumns[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(g)] - (w == 9 ? 2
                                                                                         : w == 6
                                                                                             ? 1
                                                                                             : 0);
    const int row = w == 9 ? 1 : 3;
    if (w == 0 || h == 0) continue;
    if (!portrait_on_screen(wsc, g, column, row, w, h)) continue;
    const int actor = living_actor(wsc, ram::group_monster(wsc, g));
    if (actor < 0) continue;
    const int hp = ram::ram16(wsc, ram::actor(actor, ram::kActorHp));
    const int max = ram::ram16(wsc, ram::actor(actor, ram::kActorMaxHp));
    std::string label = std::to_string(hp) + "/" + std::to_string(max);
    const int e = std::max(Chrome::numerals_width(label), kMinimumLabelWidth);
    const int width = e + 5;
    int x = 4 * w + 8 * column - sx - (width >> 1);
    x = x < 0 ? 0 : std::min(x, 218 - e);
    const int y = std::clamp(8 * row - sy, 10, 143) - 8;
    boxes.push_back({x, y, width, std::move(label), hp, max});
  }
}

void draw_enemy_hp_boxes(emu::Wsc& wsc, std::vector<std::uint32_t>& picture, emu::ColorMode mode,
                         bool gb) {
  const Session* session = Session::find(wsc);
  if (session == nullptr || session->enemy_hp_boxes.empty()) return;
  Chrome chrome(wsc, picture, mode, gb);
  for (const EnemyHpBox& box : session->enemy_hp_boxes) {
    chrome.bar(box.x, box.y, box.width, kBarHeight, box.hp, box.max_hp, box.label,
               Chrome::kEnemyHp);
  }
}

}  // namespace tamrok::game
