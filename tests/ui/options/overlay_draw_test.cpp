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

namespace tamrok::test {
namespace {

class OverlayMouseTest : public OverlayDrawTest {
 protected:
  void move(float x, float y) {
    SDL_Event event{};
    event.type = SDL_EVENT_MOUSE_MOTION;
    overlay.mouse_event(event, x, y);
    idle(0.01f);
  }
  void click(float x, float y) {
    SDL_Event event{};
    event.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
    event.button.button = SDL_BUTTON_LEFT;
    overlay.mouse_event(event, x, y);
    idle(0.01f);
    event.type = SDL_EVENT_MOUSE_BUTTON_UP;
    overlay.mouse_event(event, x, y);
    idle(0.01f);
  }
  void wheel(float x, float y, float amount) {
    move(x, y);
    SDL_Event event{};
    event.type = SDL_EVENT_MOUSE_WHEEL;
    event.wheel.y = amount;
    overlay.mouse_event(event, x, y);
    idle(0.01f);
  }
};

TEST_F(OverlayMouseTest, HoverAndClickSelectPagesAndRows) {
  move(50, 10 + 14 * 2 + 4);  // over "Keyboard" in the page list
  EXPECT_EQ(page_name(), "Keyboard");
  EXPECT_FALSE(overlay.view().in_rows);
  move(200, 10 + 14 * 3 + 4);  // over the row list's fourth line: "X1"
  EXPECT_TRUE(overlay.view().in_rows);
  EXPECT_EQ(row_label(), "X1") << "rows count from the column titles";
  wheel(200, 100, -3);
  EXPECT_EQ(overlay.view().scroll, 3);
  EXPECT_GE(overlay.view().row, 3) << "the selection stays among the visible rows";
  click(60, 10 + 4);  // the Video page
  EXPECT_EQ(page_name(), "Video");
  EXPECT_FALSE(overlay.view().in_rows);
}

TEST_F(OverlayMouseTest, ClicksApplyChoicesAndBarsFollowTheMouse) {
  // Fullscreen's "On" and "Off" fit beside the label: a click on "On" applies it at once.
  const float on = ui::Skin::text_width("On", 1.25f);
  const float off = ui::Skin::text_width("Off", 1.25f);
  const float x_on = 374 - (on + 20 + off);
  click(x_on + 2, 24 + 4);
  EXPECT_EQ(cvar("video.fullscreen").value, 1);
  EXPECT_EQ(changed, std::vector<std::string>{"video.fullscreen"});

  // Master Volume's bar: 10 segments of 8 pixels left of the value text "100".
  ASSERT_TRUE(overlay.show("Audio", 1));
  idle(0.01f);
  const float right = 374 - (std::max(ui::Skin::text_width("100", 1.25f), 30.0f) + 10);
  const float left = right - 80;
  click(left + 40, 24 + 4);
  EXPECT_EQ(cvar("audio.master_volume").value, 50);
  click(left - 6, 24 + 4);
  EXPECT_EQ(cvar("audio.master_volume").value, 0) << "8 pixels left of the bar still count";
}

}  // namespace
}  // namespace tamrok::test
