// The world view behind the presentation update: a field scene source and a synthetic world
// block, with the renderer marked ready. Leaving a field for a world map fades the old world out
// before the new map is built, the world map then fades in over half a second, and a new game
// session snaps the next entry.

#include "app/shell/world_link.h"

#include <gtest/gtest.h>

#include <set>

#include "game/scene/world/world_block.h"
#include "present/frame_description.h"

namespace tamrok::app {
namespace {

class ScriptedScene final : public SceneObserver {
 public:
  std::optional<PresentationScene> describe(const HandheldView&, bool, bool, bool) override {
    return scene;
  }
  PresentationScene scene;
};

// A host picture whose only say is whether the service screen is up.
class ServiceHost final : public HostPicture {
 public:
  void picture(int, std::vector<std::uint32_t>& out) override { out.assign(224 * 144, 0); }
  bool service_up() const override { return up; }
  bool up = false;
};

class WorldLinkTest : public game::WorldBlock {
 protected:
  void SetUp() override {
    game::WorldBlock::SetUp();
    link = std::make_unique<WorldLink>(*wsc);
    link->inputs.world_ready = true;
    link->inputs.rect_width = 1344;
    link->inputs.rect_height = 864;
    link->inputs.field_zoom = 1.5f;
    in.level = 2;
    in.enhanced_level = true;
    in.level_weights = {0, 0, 1};
    in.handheld.session_generation = 1;
    observer.scene.kind = kSceneField;
  }

  float describe(int map, std::uint64_t ms) {
    observer.scene.map = map;
    in.now = ms * 1'000'000;
    ++in.handheld.frame_counter;
    frame.describe_frame(in, {&observer, &host, link.get()});
    return frame.world_amount;
  }

  ScriptedScene observer;
  ServiceHost host;
  std::unique_ptr<WorldLink> link;
  FrameDescription frame;
  DescribeInputs in;
};

TEST_F(WorldLinkTest, TheOldWorldFadesOutThenTheWorldMapFadesIn) {
  EXPECT_EQ(describe(5, 0), 1.0f) << "a new session's first field snaps";
  EXPECT_EQ(link->map(), 5);
  EXPECT_EQ(link->flat_camera()[0], 4) << "the field zoom's whole scale for 1344 x 864 at 150 %";
  EXPECT_FLOAT_EQ(frame.enhanced_share, 1);
  EXPECT_STREQ(link->zoom_step(), "Settle");
  EXPECT_STREQ(link->tilt_step(), "Drop") << "the tilt is not allowed on a field map";
  EXPECT_FLOAT_EQ(link->settled_zoom(), 1.5f) << "6 output pixels a picture pixel over scale 4";

  EXPECT_EQ(describe(88, 1000), 1.0f);
  EXPECT_FLOAT_EQ(describe(88, 1250), 0.5f);
  EXPECT_EQ(link->map(), 5) << "the field's world stays while it fades out";
  EXPECT_FLOAT_EQ(frame.world_weight, 0.5f);
  EXPECT_EQ(describe(88, 1500), 0.0f);
  EXPECT_EQ(link->map(), 88);
  EXPECT_FLOAT_EQ(describe(88, 1750), 0.5f);
  EXPECT_EQ(link->flat_camera()[0], 0) << "the world map is tilted, not zoomed flat";
  EXPECT_FLOAT_EQ(link->view.drawn_camera.pitch, 8);
  EXPECT_EQ(describe(88, 2000), 1.0f);

  in.handheld.session_generation = 2;  // the game was reset
  EXPECT_EQ(describe(88, 3000), 1.0f) << "the next entry snaps";
  EXPECT_EQ(link->view.tilt_phase, game::EntryAction::kSettle);

  // A transition out of the field may still show its world (a held picture keeps it, the
  // battle-entry replay draws it); one out of a battle has no world to show.
  observer.scene.kind = kSceneTransition;
  observer.scene.previous_kind = kSceneField;
  EXPECT_EQ(describe(88, 3100), 1.0f);
  EXPECT_TRUE(link->view.world_possible) << "leaving the field";
  observer.scene.previous_kind = kSceneBattle;
  describe(88, 3200);
  EXPECT_FALSE(link->view.world_possible) << "leaving a battle";
}

// The game redraws its own screen beneath the host's shop or inn: the world keeps the field as
// it was when the screen opened, and follows the game again once the screen is down.
TEST_F(WorldLinkTest, TheServiceScreenKeepsTheFieldItOpenedOver) {
  const auto first_word = [&] { return link->view.world->surface.words.at(0); };
  EXPECT_EQ(describe(5, 0), 1.0f);
  const std::uint32_t field = first_word();
  host.up = true;
  wsc->sram[0] = 1;  // the first cell changes under the screen
  EXPECT_EQ(describe(5, 100), 1.0f) << "the field zoom stays under the service screen";
  EXPECT_EQ(first_word(), field) << "the world followed the game's redraw under the shop";
  host.up = false;
  describe(5, 200);
  EXPECT_NE(first_word(), field) << "the world should follow the game again after the shop";
}

// The compositor attaches its sink only while it composes; the host's drawing it left behind
// still stays flat over the world (a window's border where the game has no window of its own).
TEST_F(WorldLinkTest, TheHostsDrawingStaysFlatOverTheWorld) {
  wsc->layers[emu::kSlotMain] = std::make_unique<emu::FrameLayers>();
  wsc->layers[emu::kSlotMain]->line_flags.fill(1);  // every line captured, nothing of the game's UI
  std::vector<std::uint8_t> marks(224 * 144, 0);
  constexpr std::size_t kBorder = 77 * 224 + 120;
  marks[kBorder] = 255;
  link->use_host_mask(&marks);
  describe(5, 0);
  ASSERT_EQ(frame.ui_mask.size(), marks.size());
  EXPECT_NE(frame.ui_mask[kBorder], 0u) << "a host window's pixel was given to the world view";
  EXPECT_EQ(frame.ui_mask[kBorder + 1], 0u) << "the ground beside it stays the world's";
  EXPECT_EQ(wsc->host_mask, nullptr) << "the mask is only lent";
}

TEST_F(WorldLinkTest, WithoutTheRendererNothingShows) {
  link->inputs.world_ready = false;
  EXPECT_EQ(describe(88, 0), 0.0f);
  EXPECT_EQ(describe(88, 1000), 0.0f);
  EXPECT_EQ(link->map(), -1) << "the world is not even built";
  EXPECT_EQ(link->ui_masks.count, 0u) << "an interface mask was computed that nothing draws";
  EXPECT_TRUE(frame.ui_mask.empty());
}

TEST_F(WorldLinkTest, AFieldPreviewCarriesThePartyAndThePeople) {
  // The party's figure (tiles 16-19) and NPC 0's (its mark at entry 4); NPC 1 drew nothing.
  const auto place = [&](int slot, std::uint16_t word, int x, int y) {
    const auto s = static_cast<std::size_t>(slot);
    wsc->sprite_snapshot[4 * s] = static_cast<std::uint8_t>(word);
    wsc->sprite_snapshot[4 * s + 1] = static_cast<std::uint8_t>(word >> 8);
    wsc->sprite_snapshot[4 * s + 2] = static_cast<std::uint8_t>(y);
    wsc->sprite_snapshot[4 * s + 3] = static_cast<std::uint8_t>(x);
  };
  for (int q = 0; q < 4; ++q) {
    place(q, static_cast<std::uint16_t>(0x0010 + q), 100 + 8 * (q & 1), 60 + 8 * (q >> 1));
    place(4 + q, static_cast<std::uint16_t>(0x0220 + q), 140 + 8 * (q & 1), 60 + 8 * (q >> 1));
  }
  wsc->sprite_count = 8;
  wsc->sprite_groups[1] = {4, 0x0220, 1};
  for (int i = 2; i < 16; ++i) wsc->ram[0xD5AE + 20 * i] = 0xFF;
  wsc->ram[0xD5AE + 20 + 6] = 0x40;  // NPC 1 at (0x40, 0x60) half pixels
  wsc->ram[0xD5AE + 20 + 8] = 0x60;

  EXPECT_EQ(describe(88, 0), 1.0f);
  ASSERT_TRUE(link->view.world_updated);
  std::set<std::uint32_t> ids;
  for (const game::Mode7Sprite& s : link->view.world->sprites) ids.insert(s.id);
  EXPECT_EQ(ids, (std::set<std::uint32_t>{0xD520, 0xD5AE, 0xD5AE + 20}));
  ASSERT_EQ(frame.motion_sprites.count(0xD520), 1u);
  EXPECT_EQ(frame.motion_sprites.at(0xD520), (Point2{100 + 8, 60 + 15})) << "the foot point";
  EXPECT_EQ(frame.motion_sprites.at(0xD5AE + 20), (Point2{0x20 + 8, 0x30 + 15}));
  EXPECT_EQ(frame.ui_mask.size(), 224u * 144u);
  EXPECT_EQ(link->ui_masks.count, 1u);
}

}  // namespace
}  // namespace tamrok::app
