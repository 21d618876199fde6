// The title menu's lettering (entries, version, the pulsing level hint) and the world cards'
// lettering (Event 33's reveal, the generated art) on the compositor's machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/version.h"
#include "game/ui/chrome/chrome.h"
#include "game/ui/chrome_scene.h"
#include "game/ui/compositor/compositor_rig.h"

namespace tamrok::test {
namespace {

using game::hooks::Event;
using Hint = game::TitleMenuLettering::StepHint;
using Part = game::WorldCardLettering::Part;
using Slice = game::WorldCardLettering::Slice;
using Picture = game::HostPicture::Picture;

constexpr std::uint32_t kGround = 0x204080;

struct TitleRig : CompositorRig {
  TitleRig() {
    for (int t = 0; t < 9; ++t) {
      const auto bytes = tile_bytes(kWindowArt[static_cast<std::size_t>(t)]);
      std::copy(bytes.begin(), bytes.end(), &wsc->ram[kArtAddress + 32 * t]);
    }
  }
  game::Session& session() { return game::Session::of(*wsc); }
  void english(bool on) { session().text_table.translated = on ? 1 : 0; }
  void emit3(Event event, int a, int b, int c) {
    game::Machine m = game::Machine::of(*wsc);
    session().registry.emit(event, m, {a, b, c});
  }
  Picture title(const Hint& hint, bool gb = false) {
    Picture picture(emu::kScreenPixels, kGround);
    host.title_menu.composite(*wsc, picture, emu::kColorPlain, gb, hint);
    return picture;
  }
  // The pulse's phase: frames since the last fade (none yet: since frame 0), modulo 128.
  void pulse_at(std::uint64_t frames) { wsc->frame_counter = 128 * 9 + frames; }
  void show_menu(int entries, bool fading = false) {
    emit(Event::title_menu_scene, entries, fading ? 1 : 0);
  }
};

// The brightest channel drawn in columns [x0, x1) of rows [y0, y1); 0 when nothing was drawn.
int drawn(const Picture& picture, int x0, int x1, int y0 = 112, int y1 = 128) {
  int brightest = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t p = picture[static_cast<std::size_t>(y * 224 + x)];
      if (p == kGround) continue;
      brightest = std::max({brightest, 1, static_cast<int>(p >> 16 & 0xFF),
                            static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF)});
    }
  }
  return brightest;
}

Hint hint(int level) { return {level, true, "<", ">"}; }

TEST(TitleMenuLettering, EventThirtySevenOpensTheMenu) {
  TitleRig rig;
  auto& menu = rig.host.title_menu;
  EXPECT_FALSE(menu.active(*rig.wsc));
  rig.emit(Event::title_menu_scene, 5, 0);
  EXPECT_TRUE(menu.active(*rig.wsc));
  EXPECT_EQ(menu.entries(), 3);
  rig.emit(Event::title_menu_scene, -1, 0);
  EXPECT_FALSE(menu.active(*rig.wsc));
  rig.emit(Event::title_menu_scene, -1, 1);
  EXPECT_TRUE(menu.active(*rig.wsc)) << "fading keeps it active";
  rig.emit(Event::title_menu_scene, 0, 0);
  EXPECT_FALSE(menu.active(*rig.wsc)) << "time-out and choices end it";
  rig.emit(Event::title_menu_scene, 2, 0);
  rig.session().new_generation();
  EXPECT_FALSE(menu.active(*rig.wsc)) << "a new generation waits for the next event";
}

TEST(TitleMenuLettering, HintsFollowTheLevel) {
  TitleRig rig;
  rig.show_menu(3);  // no version between the hints
  rig.pulse_at(64);
  struct Case {
    int level;
    bool left, right;
  };
  for (const Case c : {Case{0, false, true}, Case{1, true, true}, Case{2, true, false},
                       Case{3, false, false}}) {
    const Picture p = rig.title(hint(c.level));
    EXPECT_EQ(drawn(p, 4, 76) > 0, c.left) << "level " << c.level << ": down hint, left";
    EXPECT_EQ(drawn(p, 148, 220) > 0, c.right) << "level " << c.level << ": up hint, right";
  }
  Hint hidden = hint(1);
  hidden.visible = false;
  EXPECT_EQ(drawn(rig.title(hidden), 0, 224), 0) << "an invisible hint draws nothing";
}

TEST(TitleMenuLettering, VersionShowsWithUpToTwoEntries) {
  TitleRig rig;
  EXPECT_STREQ(kVersionString, "tamrok 0.1.0");
  const int width = std::min(game::Chrome::text_width(U"tamrok 0.1.0"), 72);
  const int x = (224 - width) / 2 + 9;
  for (const int entries : {2, 3}) {
    rig.show_menu(entries);
    rig.pulse_at(0);  // the hint is at its faintest: nothing but the version
    const Picture p = rig.title(hint(2));
    EXPECT_EQ(drawn(p, x, x + width, 115, 128) > 0, entries <= 2) << entries << " entries";
    EXPECT_EQ(drawn(p, 0, x - 1, 115, 128), 0);
  }
}

TEST(TitleMenuLettering, HintStrengthPulsesAndFollowsTheFade) {
  TitleRig rig;
  // The hint ink is white at full strength; its brightest channel shows the strength.
  rig.palette_level(15);
  struct Pulse {
    int frames, brightest;
  };
  rig.show_menu(3);
  for (const Pulse c : {Pulse{0, 0}, Pulse{20, 255 * 33 / 100}, Pulse{64, 255},
                        Pulse{100, 255 * 46 / 100}, Pulse{128, 0}}) {
    rig.pulse_at(static_cast<std::uint64_t>(c.frames));
    EXPECT_EQ(drawn(rig.title(hint(2)), 4, 76), c.brightest) << c.frames << " frames";
  }
  // While the game fades the menu: 15 × (largest nibble of 0xC5A0-) ÷ (that of 0xC7A0-).
  struct Fade {
    std::uint8_t faded, target;
    int brightest;
  };
  for (const Fade c : {Fade{0x70, 0x0E, 255 * 46 / 100}, Fade{0x0F, 0x30, 255},
                       Fade{0x07, 0x00, 0}}) {
    std::fill_n(&rig.wsc->ram[0xC5A0], 32, 0);
    std::fill_n(&rig.wsc->ram[0xC7A0], 32, 0);
    rig.wsc->ram[0xC5A0 + 31] = c.faded;
    rig.wsc->ram[0xC7A0 + 5] = c.target;
    rig.show_menu(3, true);
    EXPECT_EQ(drawn(rig.title(hint(2)), 4, 76), c.brightest)
        << std::hex << int{c.faded} << " over " << int{c.target};
  }
}

TEST(TitleMenuLettering, GameBoyLookHidesAFaintHint) {
  TitleRig rig;
  rig.show_menu(3);
  // Strength 3 is 20 %, strength 4 is 26 %: the Game Boy look's greys start at 25 %.
  for (const int strength : {3, 4}) {
    rig.pulse_at(static_cast<std::uint64_t>(4 * strength));
    EXPECT_EQ(drawn(rig.title(hint(2), true), 4, 76) > 0, strength == 4) << "strength " << strength;
    EXPECT_GT(drawn(rig.title(hint(2), false), 4, 76), 0) << "strength " << strength;
  }
}

TEST(TitleMenuLettering, EnglishEntriesReplaceTheGameRows) {
  TitleRig rig;
  rig.english(true);
  const Hint none = hint(3);
  // The rows hold the game's ground without its lettering, with the host's over it.
  const Picture ground = rig.wsc->framebuffer_rgb(emu::kColorPlain, false, false, true);
  auto lettered = [&](int entries) {
    rig.show_menu(entries);
    const Picture p = rig.title(none);
    int count = 0;
    for (int y = 96; y < 128; ++y) {
      for (int x = 96; x < 224; ++x) {
        const auto i = static_cast<std::size_t>(y * 224 + x);
        count += p[i] != ground[i] && p[i] != kGround;
      }
    }
    return count;
  };
  const int two = lettered(2);
  EXPECT_GT(two, 20) << "two rows lettered";
  EXPECT_GT(lettered(3), two) << "a third row below them";
  rig.english(false);
  rig.show_menu(2);
  EXPECT_EQ(drawn(rig.title(none), 96, 224, 96, 128), 0) << "the game's own rows stay";
}

// ---- world cards ----

void progress_all(TitleRig& rig, int value) {
  for (int i = 0; i < 32; ++i) rig.emit3(Event::intro_scene, 13, i, value);
}

TEST(WorldCardLettering, GeneratedPartsStartAtTheirRectangles) {
  for (int card = 1; card <= 4; ++card) {
    for (const bool high : {false, true}) {
      for (int k = 0; k < 4; ++k) {
        const Part& p = game::WorldCardLettering::part(card, high, k);
        ASSERT_FALSE(p.empty()) << "card " << card << " high " << high << " part " << k;
        EXPECT_EQ(p.x, p.x0) << "card " << card << " high " << high << " part " << k;
        // The lettering lies within its rectangle's rows (the art is embedded as a box placed on
        // the canvas: a box put at the wrong height would leave them).
        EXPECT_GE(p.y, p.y0) << "card " << card << " high " << high << " part " << k;
        EXPECT_LE(p.y + p.height, p.y1) << "card " << card << " high " << high << " part " << k;
        // Each part runs to the next one's left edge, the last to its own rectangle's right edge,
        // where its reveal ends.
        const int right = k < 3 ? game::WorldCardLettering::part(card, high, k + 1).x0 : p.x1;
        EXPECT_EQ(p.x + p.width, right) << "card " << card << " high " << high << " part " << k;
        EXPECT_EQ(p.pixels.size(), static_cast<std::size_t>(p.width * p.height));
      }
    }
  }
  EXPECT_TRUE(game::WorldCardLettering::part(0, false, 0).empty());
  EXPECT_TRUE(game::WorldCardLettering::part(5, true, 0).empty());
  EXPECT_TRUE(game::WorldCardLettering::part(1, false, 4).empty());
}

TEST(WorldCardLettering, EventThirtyThreeRevealsPartByPart) {
  TitleRig rig;
  auto& card = rig.host.world_card;
  rig.emit3(Event::intro_scene, 11, 2, 0);
  rig.emit3(Event::intro_scene, 10, 15, 0);
  progress_all(rig, 81);
  ASSERT_TRUE(card.active(*rig.wsc));
  const Part& p0 = game::WorldCardLettering::part(2, false, 0);
  EXPECT_EQ(card.slices(false, 0), (std::vector<Slice>{{p0.x, p0.y, p0.width, p0.height}}));
  const Part& p1 = game::WorldCardLettering::part(2, false, 1);
  const int m = p1.x0 + (p1.x1 - p1.x0) / 32;  // a thirty-second of its rectangle
  EXPECT_EQ(card.slices(false, 1), (std::vector<Slice>{{p1.x, p1.y, m - p1.x, p1.height}}));
  EXPECT_TRUE(card.slices(false, 2).empty());
  EXPECT_TRUE(card.slices(true, 3).empty());
  const Part& h0 = game::WorldCardLettering::part(2, true, 0);
  EXPECT_EQ(card.slices(true, 0), (std::vector<Slice>{{h0.x, h0.y, h0.width, h0.height}}));

  // Mid-wave a part is as wide as its reveal rectangle makes it: card 2's run 29-69, 68-129,
  // 117-152 and 151-196 at scale 1, 230-550, 540-1025, 937-1213 and 1207-1571 at scale 8, and
  // each part stops where the next begins. A wave g (1-31) into part k is progress 48 + 32k + g.
  struct Wave {
    bool high;
    int k, g, width;
  };
  for (const Wave w : {Wave{false, 0, 25, 31}, Wave{false, 1, 25, 47}, Wave{false, 2, 25, 27},
                       Wave{false, 3, 26, 36}, Wave{true, 0, 25, 250}, Wave{true, 1, 22, 333},
                       Wave{true, 2, 25, 215}, Wave{true, 3, 25, 284}}) {
    progress_all(rig, 48 + 32 * w.k + w.g);
    const Part& p = game::WorldCardLettering::part(2, w.high, w.k);
    EXPECT_EQ(card.slices(w.high, w.k), (std::vector<Slice>{{p.x, p.y, w.width, p.height}}))
        << "high " << w.high << " part " << w.k << " wave " << w.g;
  }

  progress_all(rig, 48);
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(card.slices(false, k).empty()) << "part " << k;
  progress_all(rig, 176);
  for (int k = 0; k < 4; ++k) {
    const Part& p = game::WorldCardLettering::part(2, false, k);
    EXPECT_EQ(card.slices(false, k), (std::vector<Slice>{{p.x, p.y, p.width, p.height}})) << k;
  }

  // Rows of different progress split the slices: the card's lines above 48 share entry 0.
  progress_all(rig, 0);
  for (int line = p0.y; line < 60; ++line) rig.emit3(Event::intro_scene, 13, std::max(line - 48, 0), 100);
  const auto rows = card.slices(false, 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].rows, 60 - p0.y);

  rig.emit3(Event::intro_scene, 13, 32, 100);
  rig.emit3(Event::intro_scene, 13, -1, 100);
  rig.emit3(Event::intro_scene, 13, 5, 300);
  EXPECT_EQ(card.line_progress(5), 255);
  EXPECT_EQ(card.line_progress(31), 0);
  rig.emit3(Event::intro_scene, 10, 40, 0);
  EXPECT_EQ(card.level(), 15);

  rig.emit3(Event::intro_scene, 0, 0, 0);
  EXPECT_FALSE(card.active(*rig.wsc));
  EXPECT_EQ(card.line_progress(5), 0);
  rig.emit3(Event::intro_scene, 11, 3, 0);
  rig.session().new_generation();
  EXPECT_FALSE(card.active(*rig.wsc)) << "a new generation ends the card";
}

TEST(WorldCardLettering, CompositesOnlyInEnglish) {
  TitleRig rig;
  rig.emit3(Event::intro_scene, 11, 1, 0);
  rig.emit3(Event::intro_scene, 10, 15, 0);
  progress_all(rig, 200);
  auto composite = [&] {
    Picture picture(emu::kScreenPixels, kGround);
    rig.host.world_card.composite(*rig.wsc, picture, false);
    return picture;
  };
  rig.english(false);
  EXPECT_EQ(rig.host.world_card.opacity(*rig.wsc), 0.0f);
  EXPECT_EQ(drawn(composite(), 0, 224, 0, 144), 0);
  rig.english(true);
  EXPECT_EQ(rig.host.world_card.opacity(*rig.wsc), 1.0f);
  const Picture lettered = composite();
  EXPECT_GT(drawn(lettered, 37, 188, 50, 90), 0);
  EXPECT_EQ(drawn(lettered, 0, 224, 0, 40), 0) << "nothing outside the card's rows";
  // Blending follows the formula at a pixel of full alpha: the part's own colour.
  const Part& p = game::WorldCardLettering::part(1, false, 0);
  for (int i = 0; i < p.width * p.height; ++i) {
    const std::uint32_t s = p.pixels[static_cast<std::size_t>(i)];
    if (s >> 24 != 255) continue;
    const int x = p.x + i % p.width;
    const int y = p.y + i / p.width;
    EXPECT_EQ(lettered[static_cast<std::size_t>(y * 224 + x)], s & 0xFFFFFF);
    break;
  }
  rig.emit3(Event::intro_scene, 10, 0, 0);
  EXPECT_EQ(drawn(composite(), 0, 224, 0, 144), 0) << "level 0 draws nothing";
}

}  // namespace
}  // namespace tamrok::test
