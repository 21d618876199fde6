// The scene of one game step: what the frame is, each pixel's ownership, the enemy groups'
// slots, the palette fade, and the shadows of the field's characters.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "emu/display/layer_digest.h"
#include "game/scene/scene_observer.h"
#include "painted_frame.h"
#include "scene_world.h"

namespace tamrok::game {
namespace {

using emu::kPlaneBackdrop;
using emu::kPlaneHostSprites;
using emu::kPlaneScreen1;
using emu::kPlaneScreen2;
using emu::kPlaneSpritesAbove;
using emu::kPlaneSpritesBelow;
using Tr = PresentationScene::Transition;
using test::SceneWorld;

constexpr int kMap = 17;

// A flickering flame of half strength on `metatile`.
LightTag flame_on(int metatile) {
  LightTag flame;
  flame.metatile = metatile;
  flame.type = "flame";
  flame.intensity = 0.5f;
  flame.enabled = true;
  return flame;
}

// Joins the painted machine of SceneWorld to one observer, installed in the constructor so that it
// is in place before a test emits events. The helpers write layer records and RAM, and describe()
// turns them into a scene. The observer remembers its phase, the wipe and its last content, so a
// case that must start with nothing established needs a new world.
struct DescribeWorld : SceneWorld {
  SceneObserver observer;
  DescribeWorld() { observer.install(*wsc); }
  std::uint64_t generation() { return session().generation; }
  // Pretends an earlier scene, where phase 1 is a field and 2 a battle. The description has to
  // come first, because the first one in a new generation would forget a phase set before it.
  void establish(int phase, int map = 9) {
    describe();  // brings the phase to the current generation
    observer.phase = phase;
    observer.phase_map = map;
  }
  // Terrain of one colour, and (unless `one_colour`) a menu tile of another in the corner, so
  // that the frame is not uniform.
  void terrain(std::uint16_t colour = 0x345, bool one_colour = false) {
    // Tile 0x200 in palette 0 counts as terrain, and 0x100 lies in the menu range 256-511. The
    // corner (223, 143) is the last pixel of the frame, so a scan has to reach the end to find the
    // second colour.
    fill(kPlaneScreen1, colour, 0x200, 0);
    if (!one_colour) put(kPlaneScreen2, 223, 143, 0x001, 0x100, 0);
  }
  // One enemy pixel: tile 0x300 on the second screen. Palettes 4, 5 and 6 belong to enemy group
  // slots 0, 1 and 2.
  void formation(int x, int y, int palette = 4) { put(kPlaneScreen2, x, y, 0x999, 0x300, palette); }
  // A character of tiles 0x28-0x2B drawn by its upper half at (40, 50): its lower tile 0x2B has
  // ink on its row 3.
  void character_by_upper_half() {
    // Each sprite entry takes four bytes, of which the loop sets tile, row and column: tile 0x28
    // at column 40 and 0x29 at column 48. The lower tiles get no entry, so their tile data is the
    // only trace of that half.
    wsc->sprite_count = 2;
    wsc->sprite_groups[0] = {0, 0x28, 1};
    for (int k = 0; k < 2; ++k) {
      std::uint8_t* e = &wsc->sprite_snapshot[4 * static_cast<std::size_t>(k)];
      e[0] = static_cast<std::uint8_t>(0x28 + k);
      e[2] = 50;
      e[3] = static_cast<std::uint8_t>(40 + 8 * k);
      put(kPlaneSpritesAbove, 40 + 8 * k, 50, 0x777, static_cast<std::uint16_t>(0x28 + k), 8).x =
          static_cast<std::int16_t>(40 + 8 * k);
    }
    // A tile takes 32 bytes from 0x4000 and each row four, so row 3 of tile 0x2B starts at 0x4000
    // + 0x560 + 0x0C = 0x456C.
    wsc->ram[0x4000 + 32 * 0x2B + 4 * 3] = 0x10;
  }
  // Naming the map is not enough: without the byte at 0xD519 the same terrain is described as kind
  // 0, as the unknown map case shows.
  void recognised_field() {
    field(kMap);
    wsc->ram[0xD519] = 1;
  }
  PresentationScene describe(bool battle_ui = false, bool full_ui = false) {
    return observer.describe(*wsc, battle_ui, full_ui, false);
  }
};

// Each case paints a new world and checks the decision made for it. Kind 0 is no scene, 1 a field,
// 2 a battle and 3 a passage, which also carries its reason and the scene it came from.
TEST(SceneDescribe, ClassifiesFramesIntoScenesAndPassages) {
  struct Case {
    std::string what;
    std::function<void(DescribeWorld&)> setup;
    bool battle_ui;
    std::uint32_t kind;
    Tr transition;
    std::uint32_t previous;
  };
  const auto black = [](DescribeWorld& w) { w.fill(kPlaneBackdrop, 0x000); };
  const Case cases[] = {
      {"nothing captured, nothing established", [](DescribeWorld&) {}, false, 0, Tr::none, 0},
      {"nothing captured after a field", [](DescribeWorld& w) { w.establish(1); }, false, 3,
       Tr::uncaptured, 1},
      {"black after a field",
       [&](DescribeWorld& w) {
         w.establish(1);
         black(w);
       },
       false, 3, Tr::uniform, 1},
      {"black with nothing established", black, false, 0, Tr::none, 0},
      {"a menu picture after a battle",
       [](DescribeWorld& w) {
         // The terrain and the dark pixels are two colours, which rules out a uniform frame, and
         // no enemy pixel or battle screen confirms the battle. What is left is a passage out of
         // scene 2.
         w.establish(2);
         w.terrain();
         w.put(kPlaneScreen1, 0, 0, 0x001, 0x200);
       },
       false, 3, Tr::unrecognised, 2},
      {"formation with the host battle screen",
       [](DescribeWorld& w) {
         w.terrain();
         w.formation(50, 20);
       },
       true, 2, Tr::none, 0},
      {"formation alone",
       [](DescribeWorld& w) {
         // An enemy pixel alone does not make a battle. It takes a second sign: the host battle
         // screen, as above, or a running battle, a wipe already seen or an established battle, as
         // in the next three cases.
         w.terrain();
         w.formation(50, 20);
       },
       false, 0, Tr::none, 0},
      {"formation in a running battle",
       [](DescribeWorld& w) {
         w.terrain();
         w.formation(50, 20);
         w.emit(hooks::Event::battle_start);
       },
       false, 2, Tr::none, 0},
      {"formation after the wipe",
       [](DescribeWorld& w) {
         w.terrain();
         w.formation(50, 20);
         // Brings the observer to the current generation first, since the first description of a
         // new one would clear a wipe_seen set before it.
         w.describe();
         w.observer.wipe_seen = true;
       },
       false, 2, Tr::none, 0},
      {"formation in an established battle",
       [](DescribeWorld& w) {
         w.establish(2);
         w.terrain();
         w.formation(50, 20);
       },
       false, 2, Tr::none, 0},
      {"the host battle screen without formation in a running battle",
       [](DescribeWorld& w) {
         w.terrain();
         w.emit(hooks::Event::battle_start);
       },
       true, 2, Tr::none, 0},
      {"formation and terrain on a recognised field",
       [](DescribeWorld& w) {
         w.recognised_field();
         w.terrain();
         w.formation(50, 20);
       },
       false, 1, Tr::none, 0},
      {"a faded frame of one colour holding terrain and formation",
       [](DescribeWorld& w) {
         // formation() paints 0x999, so its pixel is turned black afterwards to keep the frame to
         // one colour. Uniformity outranks both the terrain and the enemy pixel, and the result is
         // a passage although nothing was established.
         w.recognised_field();
         w.terrain(0x000, true);
         w.formation(0, 0);
         w.at(kPlaneScreen2, 0, 0).colour = 0x000;
       },
       false, 3, Tr::uniform, 0},
      {"an unknown map is no field",
       [](DescribeWorld& w) {
         w.field(kMap);
         w.terrain();
       },
       false, 0, Tr::none, 0},
      {"the intro's overlay over a recognised field",
       [](DescribeWorld& w) {
         // The overlay outranks a field that would otherwise be recognised. The previous scene is
         // 0 because that field was never described without it.
         w.recognised_field();
         w.terrain();
         w.emit(hooks::Event::intro_overlay_progress, {1, 0, 0});
       },
       false, 3, Tr::screen_overlay, 0},
  };
  for (const Case& c : cases) {
    DescribeWorld w;
    c.setup(w);
    const PresentationScene s = w.describe(c.battle_ui);
    EXPECT_EQ(s.kind, c.kind) << c.what;
    EXPECT_EQ(s.transition, c.transition) << c.what;
    EXPECT_EQ(s.previous_scene, c.previous) << c.what;
    EXPECT_EQ(s.field_cleared, c.kind == 3 ? 1 : 0) << c.what;
    EXPECT_EQ(s.background.size(), c.kind == 2 ? std::size_t{emu::kScreenPixels} : 0u) << c.what;
    // With no field or battle shown, each pixel gets 0xFF0000, the same code as one drawn by the
    // host.
    if (s.kind == 0 || s.kind == 3) {
      EXPECT_TRUE(std::all_of(s.ownership.begin(), s.ownership.end(), [](std::uint32_t o) {
        return o == 0xFF0000;
      })) << c.what;
    }
  }
}

// The observer scans again only the lines whose records changed since its last description: a
// frame that differs from the last by one line is classified as it would be alone, and a scene
// is described as an observer that never saw the last frame describes it, also where the lines'
// digests were noted by the renderer.
TEST(SceneDescribe, ClassifiesAFrameThatChangedByOneLineAsAFreshObserverDoes) {
  struct Case {
    std::string what;
    std::function<void(DescribeWorld&)> change;
    bool battle_ui;
    std::uint32_t kind;
  };
  // Each change starts from a recognised field with one other colour in the corner. The cases
  // probe answers that results kept line by line could get wrong: two lines, each of one colour,
  // do not make a uniform frame if their colours differ, and a field needs terrain on just one of
  // its lines.
  const Case cases[] = {
      {"nothing", [](DescribeWorld&) {}, false, 1},
      {"an enemy formation on line 100", [](DescribeWorld& w) { w.formation(100, 100); }, true, 2},
      {"the only other colour, on the last line, gone",
       [](DescribeWorld& w) { w.at(kPlaneScreen2, 223, 143).flags = 0; }, false, 3},
      {"the other colour a whole line of its own",
       [](DescribeWorld& w) {
         w.at(kPlaneScreen2, 223, 143).flags = 0;
         for (int x = 0; x < emu::kScreenWidth; ++x) w.at(kPlaneScreen1, x, 143).colour = 0x001;
       },
       false, 1},
      {"terrain left on one line alone",
       [](DescribeWorld& w) {
         w.terrain(0x345, true);
         for (int y = 0; y < emu::kScreenHeight; ++y) {
           for (int x = 0; x < emu::kScreenWidth; ++x) {
             if (y != 77) w.at(kPlaneScreen1, x, y).palette = 7;
           }
         }
       },
       false, 1},
      {"terrain gone from its last line",
       [](DescribeWorld& w) {
         for (int x = 0; x < emu::kScreenWidth; ++x) w.at(kPlaneScreen1, x, 77).palette = 7;
       },
       false, 3},
  };
  for (const bool noted : {false, true}) {
    for (const Case& c : cases) {
      DescribeWorld w;
      w.recognised_field();
      w.terrain();
      emu::FrameLayers& layers = w.layers();
      // Digest 0 stands for a line the renderer has not noted. This must run after each change to
      // the records, or a digest would describe pixels that are gone.
      const auto note = [&] {
        for (int y = 0; y < emu::kScreenHeight; ++y) {
          layers.line_digests[static_cast<std::size_t>(y)] =
              noted ? emu::captured_line_digest(layers, y) : 0;
        }
      };
      note();
      ASSERT_EQ(w.describe().kind, 1u) << c.what;
      // The terrain of a full field cannot vanish by changing one line. This case therefore has a
      // frame with a single terrain line described first, so that its own change is again one
      // line.
      if (c.what.starts_with("terrain gone")) {
        // A frame whose terrain is on line 77 alone, described first.
        for (int y = 0; y < emu::kScreenHeight; ++y) {
          for (int x = 0; x < emu::kScreenWidth; ++x) {
            if (y != 77) w.at(kPlaneScreen1, x, y).palette = 7;
          }
        }
        note();
        ASSERT_EQ(w.describe().kind, 1u) << c.what;
      }
      c.change(w);
      note();
      const PresentationScene after = w.describe(c.battle_ui);
      EXPECT_EQ(after.kind, c.kind) << c.what << (noted ? ", noted" : "");
      if (after.kind == 3) continue;  // a passage names the scene before it
      // The new observer remembers no lines, so its scene comes from the frame as it stands, and
      // equality shows that no stale line result survived.
      SceneObserver fresh;
      fresh.install(*w.wsc);
      EXPECT_EQ(after, fresh.describe(*w.wsc, c.battle_ui, false, false))
          << c.what << (noted ? ", noted" : "");
    }
  }
}

// The steps build on one another in one world: a field is established, the screen goes black, the
// wipe runs and a new generation begins. Their order matters, because the expectations rest on
// what the observer remembers from the steps before.
TEST(SceneDescribe, PassagesKeepTheEstablishedFieldAndTheWipeResetsIt) {
  DescribeWorld w;
  w.recognised_field();
  w.terrain();
  ASSERT_EQ(w.describe().kind, 1u);
  EXPECT_TRUE(w.observer.field_published(*w.wsc)) << "a described field is published";
  EXPECT_EQ(w.observer.phase_map, kMap);

  w.terrain(0x000, true);
  w.at(kPlaneScreen2, 223, 143) = {};
  w.wsc->ram[0xD0DC] = 40;  // the next map's number is already in RAM
  PresentationScene s = w.describe();
  EXPECT_EQ(s.transition, Tr::uniform);
  EXPECT_EQ(s.previous_scene, 1u);
  EXPECT_EQ(s.perspective, 1);
  // The passage keeps map 17 from the last described field and not the 40 just written to RAM.
  EXPECT_EQ(s.map, kMap);

  // The wipe forgets the established field, so the previous scene drops from 1 to 0, but wipe_seen
  // stays set. That flag makes the black frame below a passage even with nothing established.
  w.wipe(true);
  s = w.describe();
  EXPECT_EQ(s.transition, Tr::battle_entry_wipe);
  EXPECT_EQ(s.previous_scene, 0u);
  EXPECT_EQ(w.observer.phase, 0);
  EXPECT_TRUE(w.observer.wipe_seen);
  w.wipe(false);
  w.field(0);
  s = w.describe();
  EXPECT_EQ(s.kind, 3u) << "a black screen before the battle, after the wipe";
  EXPECT_EQ(s.transition, Tr::uniform);
  EXPECT_EQ(s.previous_scene, 0u);

  w.session().generation += 1;
  s = w.describe();
  EXPECT_EQ(s.kind, 0u) << "a new generation forgets the wipe";
}

TEST(SceneDescribe, OwnershipFollowsEachRule) {
  struct Case {
    std::string what;
    bool battle;
    bool lit;
    std::function<void(DescribeWorld&)> paint;  // at (100, 40) unless said
    std::uint32_t code;
    int y = 40;
  };
  const auto sprite = [](DescribeWorld& w, int plane, int number, int palette, int tile) {
    emu::LayerPixel& p = w.put(plane, 100, 40, 0x777, static_cast<std::uint16_t>(tile),
                               static_cast<std::uint8_t>(palette));
    p.sprite = static_cast<std::uint8_t>(number);
  };
  // Some cases sit on two sides of a rule. In a battle, sprite 26 gives 0xFF4000 and sprite 27
  // gives 0x4000. With palette 15 in a field, tile 30 gives 0x4000 and tile 200 gives 0xFF4000,
  // while in a battle tile 30 gets 0xFF4000 too. During a lit animation sprite 3 gives 0xFE00,
  // although its number is below 27.
  const Case cases[] = {
      {"terrain", false, false, [](DescribeWorld&) {}, 0},
      {"host mark", false, false, [](DescribeWorld& w) { w.wsc->host_mask[40 * 224 + 100] = 255; },
       0xFF0000},
      {"plane 5", false, false, [](DescribeWorld& w) { w.put(kPlaneHostSprites, 100, 40, 1); },
       0xFF0000},
      {"host tile", false, false,
       [](DescribeWorld& w) { w.at(kPlaneScreen1, 100, 40).flags |= emu::LayerPixel::kHostDrawn; },
       0xFF0000},
      {"menu tile 256-511", false, false,
       [](DescribeWorld& w) { w.put(kPlaneScreen1, 100, 40, 0x345, 0x100); }, 0xFF0000},
      {"foreground layer", false, false,
       [](DescribeWorld& w) { w.put(kPlaneScreen2, 100, 40, 0x345, 0x200); }, 0x4000},
      {"palette 7 sprite", false, false,
       [&](DescribeWorld& w) { sprite(w, kPlaneSpritesAbove, 40, 7, 200); }, 0xFF4000},
      {"field palette 15 sprite of a character tile", false, false,
       [&](DescribeWorld& w) { sprite(w, kPlaneSpritesBelow, 40, 15, 30); }, 0x4000},
      {"field palette 15 sprite of another tile", false, false,
       [&](DescribeWorld& w) { sprite(w, kPlaneSpritesBelow, 40, 15, 200); }, 0xFF4000},
      {"battle menu sprite", true, false,
       [&](DescribeWorld& w) { sprite(w, kPlaneSpritesAbove, 26, 9, 200); }, 0xFF4000},
      {"battle sprite 27", true, false,
       [&](DescribeWorld& w) { sprite(w, kPlaneSpritesAbove, 27, 9, 200); }, 0x4000},
      {"battle effect sprite of a lit animation", true, true,
       [&](DescribeWorld& w) { sprite(w, kPlaneSpritesAbove, 3, 9, 200); }, 0xFE00},
      {"battle palette 15 sprite", true, false,
       [&](DescribeWorld& w) { sprite(w, kPlaneSpritesAbove, 40, 15, 30); }, 0xFF4000},
      {"enemy on top", true, false, [](DescribeWorld& w) { w.formation(100, 40); }, 0xFF00},
      {"enemy covered", true, false,
       [&](DescribeWorld& w) {
         // An enemy pixel on top has code 0xFF00. With a sprite painted over it the code is
         // 0xFE00, so the enemy beneath still counts.
         w.formation(100, 40);
         sprite(w, kPlaneSpritesAbove, 40, 9, 200);
       },
       0xFE00},
      {"battle lower rows", true, false, [](DescribeWorld&) {}, 0xFF0000, 100},
      {"field line not captured", false, false,
       [](DescribeWorld& w) { w.layers().line_flags[40] = 0; }, 0xFF0000},
  };
  // The world keeps a bare pointer to this buffer, so it is declared outside the loop to outlive
  // each world. It is cleared for each case because the host mark case writes to it, at 40 * 224 +
  // 100 = 9060.
  std::vector<std::uint8_t> mask(emu::kScreenPixels, 0);
  for (const Case& c : cases) {
    DescribeWorld w;
    w.wsc->host_mask = mask.data();
    std::fill(mask.begin(), mask.end(), 0);
    w.terrain();
    if (c.battle) {
      w.formation(10, 10);
    } else {
      w.recognised_field();
    }
    if (c.lit) w.emit(hooks::Event::battle_animation_start, {0x379090, 0, 0});
    c.paint(w);
    const PresentationScene s = w.describe(c.battle);
    ASSERT_EQ(s.kind, c.battle ? 2u : 1u) << c.what;
    EXPECT_EQ(s.ownership[static_cast<std::size_t>(c.y * 224 + 100)], c.code) << c.what;
    w.wsc->host_mask = nullptr;
  }
}

// The byte at 0xD6D4 holds the number of groups. At 1, all enemy pixels go to slot 0 whatever
// their palette; at 0 and 5 the palette picks the slot.
TEST(SceneDescribe, EnemyGroupsTakeTheirSlotsFromThePaletteUnlessOneGroupIsOut) {
  for (int groups : {1, 0, 5}) {
    DescribeWorld w;
    w.terrain();
    w.wsc->ram[0xD6D4] = static_cast<std::uint8_t>(groups);
    for (int p = 4; p <= 6; ++p) {
      for (int y = 10; y < 20; ++y) {
        for (int x = 0; x < 16; ++x) w.formation(60 * (p - 4) + 20 + x, y, p);
      }
    }
    const PresentationScene s = w.describe(true);
    ASSERT_EQ(s.kind, 2u);
    if (groups == 1) {
      // The three blocks together span columns 20 to 155, whose middle is 88. Rows 10 to 19 have
      // their middle at 14.5 and end at 19. The last value is 1 for a slot in use and 0 for an
      // empty one.
      EXPECT_EQ(s.battle_groups[0], (std::array<float, 4>{88.0f, 14.5f, 19.0f, 1.0f}));
      EXPECT_EQ(s.battle_groups[1][3], 0.0f);
      EXPECT_EQ(s.actors.size(), 1u);
    } else {
      for (int k = 0; k < 3; ++k) {
        // Taken apart, slot 0 spans columns 20 to 35 with its middle at 28, and the next two lie
        // 60 further each, at 88 and 148.
        EXPECT_EQ(s.battle_groups[k], (std::array<float, 4>{28.0f + 60 * k, 14.5f, 19.0f, 1.0f}))
            << "groups " << groups << " slot " << k;
      }
      ASSERT_EQ(s.actors.size(), 3u);
      // Tile-aligned columns 16-39 and bottom row 23, less 2: radius -min(max(4.8, 4), 10).
      EXPECT_EQ(s.actors[0], (std::array<float, 4>{28.0f, 21.0f, 24.0f, -4.8f}));
    }
    // The background leaves the enemies out: it shows the first layer beneath them.
    EXPECT_EQ(s.background[15 * 224 + 25], 0x334455u);
  }
}

// The fit yields two levels as fractions of 15: the one dark channels are lifted to, and the one
// full white is darkened to. Changes that follow no common rule give {0, 1}, which is no fade.
TEST(PaletteFadeFit, MeasuresUniformDarkeningAndLifting) {
  struct Case {
    std::string what;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs;  // {base, shown}
    std::array<float, 2> fade;
  };
  // Down by 3 takes 15 to 12, hence 12/15. In the lifted case the channels below 6 all show 6
  // while 0x789 is already above it, which gives 6/15. In the darkened case the channels above 4
  // show 4 and 0x234 stays, which gives 4/15.
  const Case cases[] = {
      {"nothing", {}, {0.0f, 1.0f}},
      {"every channel down by 3", {{0x888, 0x555}, {0x5A4, 0x271}}, {0.0f, 12.0f / 15.0f}},
      {"lifted to 6 from two values, the rest unchanged",
       {{0x123, 0x666}, {0x789, 0x789}, {0x445, 0x666}},
       {6.0f / 15.0f, 1.0f}},
      {"darkened down to 4, nothing unchanged above",
       {{0x9A8, 0x444}, {0x234, 0x234}},
       {0.0f, 4.0f / 15.0f}},
      {"unchanged", {{0x9A8, 0x9A8}}, {0.0f, 1.0f}},
      {"mixed moves", {{0x888, 0x999}, {0x888, 0x777}}, {0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    PaletteFadeFit fit;
    for (const auto& [base, shown] : c.pairs) fit.add(base, shown);
    EXPECT_EQ(fit.fade(), c.fade) << c.what;
  }

  // Through a described field: the unfaded copy at 0xC600 against the shown first layer.
  DescribeWorld w;
  w.recognised_field();
  w.terrain(0x555);
  // Palette words lie low byte first, so entry 0 is 0x888 unfaded. Shown as 0x555, it is down by 3
  // in every channel.
  w.wsc->ram[0xC600] = 0x88;
  w.wsc->ram[0xC601] = 0x08;
  w.at(kPlaneScreen1, 3, 3).colour = 0x556;  // entry 0 shows another colour here
  // Pixel value 1 moves this record to entry 1, whose unfaded word at 0xC602 is 0x889. Less 3 in
  // each channel that is the 0x556 shown, so both entries agree on 12/15.
  w.at(kPlaneScreen1, 3, 3).pixel = 1;
  w.wsc->ram[0xC602] = 0x89;
  w.wsc->ram[0xC603] = 0x08;
  EXPECT_EQ(w.describe().palette_fade, (std::array<float, 2>{0.0f, 12.0f / 15.0f}));
  w.terrain(0x000);
  w.at(kPlaneScreen2, 0, 0) = {};
  w.put(kPlaneSpritesAbove, 5, 5, 0x000, 0x80, 9);  // black, but not one colour with the menu
  w.put(kPlaneScreen1, 6, 6, 0x000, 0x100, 0);
  w.put(kPlaneSpritesAbove, 6, 6, 0xFFF, 0x80, 7);  // a reserved white pixel
  // The corner's 0x001 and the white sprite keep the frame from being uniform, so it stays a
  // field. Neither may count towards the fade, or the scene would not come out black.
  const PresentationScene black = w.describe();
  EXPECT_EQ(black.kind, 1u);
  EXPECT_EQ(black.palette_fade, (std::array<float, 2>{0.0f, 0.0f})) << "a black scene";
}

TEST(SceneDescribe, FieldShadowsFollowVeiledCardsAndLeaveTheWater) {
  DescribeWorld w;
  w.recognised_field();
  PaintedFrame frame;
  // Columns 0 to 111 are metatile 0 and the rest metatile 1, which the tag below turns into water.
  for (int my = 0; my < 144; my += 16) {
    for (int mx = 0; mx < 224; mx += 16)
      frame.cell(mx, my, mx >= 112 ? 1 : 0, 0, std::uint16_t{0x345});
  }
  w.wsc->layers[0] = std::move(frame.layers);
  WaterTag water;
  water.metatile = 1;
  water.enabled = true;
  water.mask.fill(0xFFFF);
  w.observer.light_tags.waters[3].push_back(water);

  // A character of tiles 0x28-0x2B drawn by its upper half at (40, 50); a second one stands in
  // the water at (150, 60).
  const auto character = [&](int record, int b, int x, int y, std::uint16_t word) {
    // The record names the first of the character's two sprite entries and its tile word. The
    // entries hold consecutive tiles 8 columns apart, and the painted pixels carry the same tiles
    // and columns, so that both sources agree.
    w.wsc->sprite_groups[static_cast<std::size_t>(record)] = {b, word, 1};
    for (int k = 0; k < 2; ++k) {
      std::uint8_t* e = &w.wsc->sprite_snapshot[4 * static_cast<std::size_t>(b + k)];
      e[0] = static_cast<std::uint8_t>(word + k);
      e[1] = static_cast<std::uint8_t>((word + k) >> 8);
      e[2] = static_cast<std::uint8_t>(y);
      e[3] = static_cast<std::uint8_t>(x + 8 * k);
      for (int r = 0; r < 8; ++r) {
        w.put(kPlaneSpritesAbove, x + 8 * k + r, y + r, 0x777, static_cast<std::uint16_t>(word + k),
              8)
            .x = static_cast<std::int16_t>(x + 8 * k);
      }
    }
  };
  w.wsc->sprite_count = 4;
  character(0, 0, 40, 50, 0x28);
  character(1, 2, 150, 60, 0x48);
  w.wsc->ram[0x4000 + 32 * 0x2B + 4 * 6] = 0x10;  // the lower right tile reaches row 6
  const PresentationScene s = w.describe();
  ASSERT_EQ(s.kind, 1u);
  ASSERT_EQ(s.actors.size(), 1u) << "the shadow in the water is gone";
  // x: the even tile's sprite + 8; y: card top 50 + 8 + 6 - 0.5 rather than row 57 - 0.5.
  EXPECT_EQ(s.actors[0], (std::array<float, 4>{48.0f, 63.5f, 6.6f, 2.2f}));
  EXPECT_FALSE(s.water.empty());
  EXPECT_EQ(s.water[100 * 224 + 20], 0u);
  EXPECT_NE(s.water[100 * 224 + 200], 0u);

  // Where nothing draws the field's water and lights they are not gathered; the shadow in the
  // water goes all the same.
  w.observer.field_lights = false;
  const PresentationScene unlit = w.describe();
  EXPECT_TRUE(unlit.water.empty()) << "water gathered that nothing draws";
  EXPECT_EQ(unlit.actors, s.actors);
  // Switched on again, so that the empty water below is due to the missing tags alone.
  w.observer.field_lights = true;

  // A tileset without water gives no water words at all.
  w.observer.light_tags.waters.clear();
  EXPECT_TRUE(w.describe().water.empty());
}

}  // namespace
// A description whose inputs are the last one's keeps its content (the planes are not walked
// again); one byte changed anywhere the content reads gives the content a fresh observer
// describes, and lights that move with the frame number are made anew every frame.
TEST(SceneDescribe, KeepsTheLastContentOnlyWhileEveryInputItReadsIsUnchanged) {
  std::vector<std::uint8_t> mask(emu::kScreenPixels, 0);
  const auto scene = [&mask](DescribeWorld& w) {
    w.wsc->host_mask = mask.data();
    w.recognised_field();
    w.terrain();
    // Entry 0 unfaded as shown; water in columns 4-7 of the terrain's metatile.
    w.wsc->ram[0xC600] = 0x45;
    w.wsc->ram[0xC601] = 0x03;
    WaterTag water;
    water.metatile = 0;
    water.enabled = true;
    water.mask.fill(0x00F0);
    w.observer.light_tags.waters[3] = {water};
    w.character_by_upper_half();
  };
  struct Case {
    std::string what;
    std::function<void(DescribeWorld&)> change;
    bool anew;
  };
  // `anew` tells whether the revision must change. An unlit field does not depend on the frame
  // number, so that case keeps its content. The mask and the water tags are edited in place:
  // comparing addresses would miss them.
  const Case cases[] = {
      {"nothing", [](DescribeWorld&) {}, false},
      {"the frame number of an unlit field", [](DescribeWorld& w) { ++w.wsc->frame_counter; },
       false},
      {"a record's palette", [](DescribeWorld& w) { w.at(kPlaneScreen1, 30, 30).palette = 7; },
       true},
      {"a record's tile", [](DescribeWorld& w) { w.at(kPlaneScreen1, 30, 30).tile = 0x100; }, true},
      {"a record's flags",
       [](DescribeWorld& w) { w.at(kPlaneScreen1, 30, 30).flags |= emu::LayerPixel::kHostDrawn; },
       true},
      {"a line's scroll", [](DescribeWorld& w) { w.layers().line_ports[20][0x10] = 3; }, true},
      {"a line's capture", [](DescribeWorld& w) { w.layers().line_flags[100] = 0; }, true},
      {"a host mask byte", [&mask](DescribeWorld&) { mask[60 * 224 + 7] = 1; }, true},
      {"an unfaded palette byte",
       [](DescribeWorld& w) {
         // The unfaded word becomes 0x456 against 0x345 shown. Every channel is then down by 1,
         // and the second fade level goes from 1 to 14/15.
         w.wsc->ram[0xC600] = 0x56;
         w.wsc->ram[0xC601] = 0x04;
       },
       true},
      {"a veiled card's tile row",
       [](DescribeWorld& w) { w.wsc->ram[0x4000 + 32 * 0x2B + 28] = 1; }, true},
      {"a veiled card's place",
       [](DescribeWorld& w) { w.wsc->sprite_snapshot[2] = w.wsc->sprite_snapshot[6] = 51; }, true},
      {"the water tags, edited in place",
       [](DescribeWorld& w) { w.observer.light_tags.waters[3][0].mask[0] = 0xFFFF; }, true},
      {"the light gathering", [](DescribeWorld& w) { w.observer.field_lights = false; }, true},
  };
  for (const Case& c : cases) {
    DescribeWorld w;
    scene(w);
    const PresentationScene before = w.describe();
    ASSERT_EQ(before.kind, 1u) << c.what;
    ASSERT_EQ(before.actors.size(), 1u) << c.what;
    const std::uint64_t revision = w.observer.content_revision();
    c.change(w);
    const PresentationScene after = w.describe();
    EXPECT_EQ(w.observer.content_revision() != revision, c.anew) << c.what;
    // What an observer that never saw the first frame makes of the second.
    SceneObserver fresh;
    fresh.install(*w.wsc);
    // The tags and the switch are set from outside, so the fresh observer needs the same ones or
    // its scene would differ for that reason.
    fresh.light_tags = w.observer.light_tags;
    fresh.field_lights = w.observer.field_lights;
    EXPECT_EQ(after, fresh.describe(*w.wsc, false, false, false)) << c.what;
    // Guards the table itself: if a change did not show in the scene, stale content would pass the
    // comparison above.
    if (c.anew) EXPECT_NE(after, before) << c.what << " changed nothing the scene shows";
    std::fill(mask.begin(), mask.end(), 0);
    w.wsc->host_mask = nullptr;
  }

  // Lights that flicker, and a lit battle's glow, are made anew at every frame number.
  DescribeWorld w;
  w.recognised_field();
  PaintedFrame frame;
  for (int my = 0; my < 144; my += 16) {
    for (int mx = 0; mx < 224; mx += 16) frame.cell(mx, my, 2, 0, std::uint16_t{0x345});
  }
  frame.cell(32, 32, 1, 0, std::uint16_t{0xF80});
  w.wsc->layers[0] = std::move(frame.layers);
  w.observer.light_tags.lights[3] = {flame_on(1)};
  const std::vector<PointLight> first = w.describe().lights;
  ASSERT_FALSE(first.empty());
  const std::uint64_t revision = w.observer.content_revision();
  w.wsc->frame_counter += 4;
  EXPECT_NE(w.describe().lights, first) << "the flicker of another frame";
  EXPECT_NE(w.observer.content_revision(), revision);

  DescribeWorld battle;
  battle.terrain();
  battle.formation(100, 40);
  battle.put(kPlaneSpritesAbove, 20, 20, 0xFA4, 0x80, 9).sprite = 40;
  battle.emit(hooks::Event::battle_animation_start, {0x379090, 0, 0});
  // Makes the first lit content, to compare with. In the loop only the frame number rises, and the
  // glow must still be made again each time.
  battle.describe(true);
  for (int frame = 0; frame < 3; ++frame) {
    const std::uint64_t before = battle.observer.content_revision();
    ++battle.wsc->frame_counter;
    ASSERT_EQ(battle.describe(true).kind, 2u);
    EXPECT_NE(battle.observer.content_revision(), before) << "a lit battle at frame " << frame;
  }
}

// A decision leaves the content of a field or battle to its first reader, who gets what a
// description of every step makes: an observer that decides each step and makes the content
// only at some steps follows one that describes them all, step for step through fields (lit,
// watered, veiled, masked), passages, an unlit battle and a lit battle's glow. Steps nobody
// reads make no pixel pass.
TEST(SceneDescribe, ADecisionLeavesTheContentToItsReaderWhoGetsWhatADescriptionMakes) {
  // Two observers follow one machine: w.observer describes every step, while `lazy` decides every
  // step and makes the content when it is read. Both get the same tags, since other tags would
  // give other content.
  DescribeWorld w;
  SceneObserver lazy;
  lazy.install(*w.wsc);
  std::vector<std::uint8_t> mask(emu::kScreenPixels, 0);
  w.wsc->host_mask = mask.data();
  w.recognised_field();
  PaintedFrame frame;
  for (int my = 0; my < 144; my += 16) {
    for (int mx = 0; mx < 224; mx += 16) {
      frame.cell(mx, my, mx >= 112 ? 1 : 0, 0, std::uint16_t{0x345});
    }
  }
  frame.cell(32, 32, 2, 0, std::uint16_t{0xF80});
  w.wsc->layers[0] = std::move(frame.layers);
  WaterTag water;
  water.metatile = 1;
  water.enabled = true;
  water.mask.fill(0xFFFF);
  w.observer.light_tags.waters[3] = {water};
  w.observer.light_tags.lights[3] = {flame_on(2)};
  lazy.light_tags = w.observer.light_tags;
  w.character_by_upper_half();
  const auto battle_frame = [](DescribeWorld& d) {
    d.terrain();
    d.wsc->layers[0]->planes[kPlaneSpritesAbove].fill({});
    d.formation(100, 40);
    d.formation(101, 40);
    d.put(kPlaneSpritesAbove, 20, 20, 0xFA4, 0x80, 9).sprite = 40;
  };

  struct Step {
    std::string what;
    std::function<void(DescribeWorld&)> change;
    std::uint32_t kind;
    bool battle_ui;
    bool read;
    bool lit = false;  // a lit battle's glow: made in the step
  };
  const auto nothing = [](DescribeWorld&) {};
  constexpr std::uint32_t kF = PresentationScene::kField;
  constexpr std::uint32_t kT = PresentationScene::kTransition;
  constexpr std::uint32_t kB = PresentationScene::kBattle;
  // The steps run in order on one world, so each change adds to those before it. Three unread
  // changes come before a read, and the content made then must take in all of them.
  const Step steps[] = {
      {"a lit field", nothing, kF, false, true},
      {"the next frame", [](DescribeWorld& d) { ++d.wsc->frame_counter; }, kF, false, false},
      {"a flame's frames later", [](DescribeWorld& d) { d.wsc->frame_counter += 5; }, kF, false,
       true},
      {"a record's palette", [](DescribeWorld& d) { d.at(kPlaneScreen1, 30, 30).palette = 7; }, kF,
       false, false},
      {"a host mask byte", [&mask](DescribeWorld&) { mask[60 * 224 + 7] = 1; }, kF, false, false},
      {"an unfaded palette byte", [](DescribeWorld& d) { d.wsc->ram[0xC600] = 0x56; }, kF, false,
       false},
      {"read after three unread changes", nothing, kF, false, true},
      {"the same frame read again", nothing, kF, false, true},
      {"a black frame: a passage",
       [](DescribeWorld& d) {
         for (int j = 0; j < emu::kLayerPlanes; ++j) d.wsc->layers[0]->planes[j].fill({});
         d.fill(kPlaneScreen1, 0x000, 0x200, 0);
       },
       kT, false, true},
      {"an unlit battle", battle_frame, kB, true, false},
      {"the unlit battle read", [](DescribeWorld& d) { ++d.wsc->frame_counter; }, kB, true, true},
      {"a lit animation starts",
       [](DescribeWorld& d) {
         d.emit(hooks::Event::battle_animation_start, {0x379090, 0, 0});
       },
       kB, true, false, true},
      {"its glow rises", [](DescribeWorld& d) { ++d.wsc->frame_counter; }, kB, true, false, true},
      {"and is read", [](DescribeWorld& d) { ++d.wsc->frame_counter; }, kB, true, true, true},
      {"its effect spreads",
       [](DescribeWorld& d) {
         ++d.wsc->frame_counter;
         // The effect grows from one pixel at column 20 to 40 pixels, up to column 59, so the glow
         // gets a new shape as well as a new frame number.
         for (int x = 21; x < 60; ++x) d.put(kPlaneSpritesAbove, x, 20, 0xFA4, 0x80, 9).sprite = 40;
       },
       kB, true, false, true},
      {"the animation ends",
       [](DescribeWorld& d) {
         ++d.wsc->frame_counter;
         d.emit(hooks::Event::battle_animation_end, {0x379090, 0, 0});
       },
       kB, true, false},
      {"the battle after it", [](DescribeWorld& d) { ++d.wsc->frame_counter; }, kB, true, true},
  };
  for (const Step& step : steps) {
    step.change(w);
    const PresentationScene& full = w.describe(step.battle_ui);
    ASSERT_EQ(full.kind, step.kind) << step.what;
    const std::uint64_t passes = lazy.pixel_passes();
    const PresentationScene& decided = lazy.decide(*w.wsc, step.battle_ui, false, false);
    // A decision settles these fields at once, whether or not anybody reads the content
    // afterwards.
    EXPECT_EQ(decided.kind, full.kind) << step.what;
    EXPECT_EQ(decided.map, full.map) << step.what;
    EXPECT_EQ(decided.transition, full.transition) << step.what;
    EXPECT_EQ(decided.perspective, full.perspective) << step.what;
    EXPECT_EQ(lazy.glow_strength, w.observer.glow_strength) << step.what;
    // A passage leaves no content to make later, and a lit battle makes its own within the
    // decision, so neither has anything pending.
    EXPECT_EQ(lazy.content_pending(), step.kind != kT && !step.lit) << step.what;
    if (step.lit) {
      EXPECT_EQ(lazy.pixel_passes(), passes + 1) << step.what << ": the glow waits for no reader";
    } else if (!step.read) {
      EXPECT_EQ(lazy.pixel_passes(), passes) << step.what << ": made with nobody reading";
    }
    // Reading comes after the pass checks, because making the content can itself take a pass.
    if (step.read) EXPECT_EQ(lazy.content(*w.wsc), full) << step.what;
  }
  EXPECT_LT(lazy.pixel_passes(), w.observer.pixel_passes());

  // The composed picture a held game composes again changes the mask after the decision: the
  // content is the decision's.
  mask[70 * 224 + 9] = 1;
  // Both observers see the marked byte, and the mask is cleared before the content is read. The
  // content must match all the same, so it cannot be made from the mask as it is at reading time.
  const PresentationScene& full = w.describe(true);
  lazy.decide(*w.wsc, true, false, false);
  std::fill(mask.begin(), mask.end(), 0);
  EXPECT_EQ(lazy.content(*w.wsc), full) << "the mask of the decision";
  // The mask is declared after the world and so destroyed before it; the pointer to it is taken
  // away first.
  w.wsc->host_mask = nullptr;
}

}  // namespace tamrok::game
