#include <gtest/gtest.h>
#include <imgui.h>

#include "overlay_fixture.h"

namespace tamrok::test {
namespace {

// The quads of one colour in the last frame's draw data, in canvas pixels (the draw data is
// 16 pixels right of the canvas).
struct Box {
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  int vertices = 0;
};

Box colour_box(const ui::Overlay& overlay, std::uint32_t colour, float x0, float x1, float y0,
               float y1) {
  ImGui::SetCurrentContext(overlay.context());
  Box box;
  const ImDrawData* data = ImGui::GetDrawData();
  for (const ImDrawList* list : data->CmdLists) {
    for (const ImDrawVert& v : list->VtxBuffer) {
      const float x = v.pos.x - ui::Overlay::kShift;
      if (v.col != colour || x < x0 || x > x1 || v.pos.y < y0 || v.pos.y > y1) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, v.pos.y);
      box.bottom = std::max(box.bottom, v.pos.y);
      ++box.vertices;
    }
  }
  return box;
}

class OverlayDrawTest : public OverlayTest {
 protected:
  void SetUp() override {
    init_overlay();
    overlay.set_open(true);
    idle(0);
  }
  std::uint32_t skin_colour(int i) {
    const std::vector<std::uint8_t> rom = options_rom();
    const ui::SkinArt art = ui::skin_art(rom);
    const std::uint32_t c = art.colours[static_cast<std::size_t>(i)];
    // The skin keeps its colours as ImGui wants them.
    return c;
  }
};

TEST_F(OverlayDrawTest, TheSelectedPageNameIsHighlighted) {
  const std::uint32_t highlight = skin_colour(12);
  const std::uint32_t text = skin_colour(2);
  for (int page = 0; page < 3; ++page) {
    const float y = 10.0f + 14.0f * page;
    const Box chosen = colour_box(overlay, highlight, 0, 112, 0, 208);
    ASSERT_GT(chosen.vertices, 0) << "page " << page << ": no highlighted text";
    EXPECT_GE(chosen.left, 8.0f) << "page " << page;
    EXPECT_GE(chosen.top, y - 1) << "page " << page;
    EXPECT_LE(chosen.bottom, y + 14) << "page " << page;
    const Box others = colour_box(overlay, text, 0, 112, 0, 208);
    EXPECT_GT(others.vertices, 0) << "the other page names are in text colour";
    press("down");
  }
}

TEST_F(OverlayDrawTest, RowsAndHelpSitOnTheirLines) {
  ASSERT_TRUE(overlay.show("Audio", 1));  // Master Volume, a bar without end labels
  idle(0);
  const Box help = colour_box(overlay, 0xFFFFFFFF, 8, 384, 210, 224);
  ASSERT_GT(help.vertices, 0) << "no help line";
  EXPECT_GE(help.left, 8.0f);
  // The selected row's value is highlighted on its line: row 1 is at y 24.
  const Box value = colour_box(overlay, skin_colour(12), 112, 384, 0, 208);
  ASSERT_GT(value.vertices, 0);
  EXPECT_GE(value.top, 24.0f);
  EXPECT_LE(value.bottom, 24.0f + 13.0f);
  // Right-aligned at 374: the last glyph's cell (with its shadow) reaches just past it.
  EXPECT_GE(value.right, 374.0f - 2);
  EXPECT_LE(value.right, 374.0f + 6);
}

TEST_F(OverlayDrawTest, TheGameBoyLookTurnsTheTextBlack) {
  const std::uint32_t text = skin_colour(2);
  EXPECT_GT(colour_box(overlay, text, 0, 112, 0, 208).vertices, 0);
  config.set(*settings.graphics, 0);
  idle(0);
  EXPECT_EQ(colour_box(overlay, text, 0, 384, 0, 208).vertices, 0);
  EXPECT_GT(colour_box(overlay, 0xFF000000, 0, 112, 0, 208).vertices, 0);
}

TEST_F(OverlayDrawTest, AnUnchangedFrameIsNotDrawnAgain) {
  SDL_Texture* canvas =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, 500, 280);
  ASSERT_NE(canvas, nullptr) << SDL_GetError();
  ASSERT_TRUE(SDL_SetRenderTarget(renderer, canvas));
  overlay.render(renderer, 1.25f, true);
  EXPECT_EQ(overlay.render_count(), 1u);
  idle(0.1f);
  overlay.render(renderer, 1.25f, true);
  EXPECT_EQ(overlay.render_count(), 1u) << "nothing changed, yet the overlay drew";
  overlay.render(renderer, 1.5f, true);
  EXPECT_EQ(overlay.render_count(), 2u) << "a new scale must draw";
  press("down");
  overlay.render(renderer, 1.5f, true);
  EXPECT_EQ(overlay.render_count(), 3u) << "a new page must draw";
  overlay.render(renderer, 1.5f, false);
  EXPECT_EQ(overlay.render_count(), 4u) << "without the skip every render draws";
  overlay.forget_signature();
  overlay.render(renderer, 1.5f, true);
  EXPECT_EQ(overlay.render_count(), 5u);
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_DestroyTexture(canvas);
}

TEST_F(OverlayDrawTest, ThePendingChoiceBlinks) {
  ASSERT_TRUE(overlay.show("Video", 1));  // Fullscreen: On Off, value Off
  press("left", 0.6f - 0.0f);
  // The GUI clock is now a whole number of blink periods plus a little: the blink is on.
  const std::uint32_t highlight = skin_colour(12);
  idle(0.6f);
  const int on = colour_box(overlay, highlight, 112, 384, 20, 40).vertices;
  idle(0.45f);
  const int off = colour_box(overlay, highlight, 112, 384, 20, 40).vertices;
  EXPECT_NE(on, off) << "the pending choice did not blink";
}

}  // namespace
}  // namespace tamrok::test
