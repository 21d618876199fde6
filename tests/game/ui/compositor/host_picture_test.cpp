// Ownership, retention and composition of the host picture on a running machine.

#include "game/ui/compositor/host_picture.h"

#include <gtest/gtest.h>

#include "game/gb/gb_intro.h"
#include "game/ui/chrome/chrome.h"
#include "game/ui/compositor/compositor_rig.h"

namespace tamrok::test {
namespace {

using game::HostPicture;
using game::hooks::Event;

TEST(HostPictureOwner, RanksTheScreensThatAreUp) {
  CompositorRig rig;
  // Screens order: battle, inventory, item dialog, party, creation, bestiary, dialogue,
  // service, save.
  struct Case {
    std::array<bool, 9> up;
    int owner;
  };
  const Case cases[] = {
      {{}, HostPicture::kNone},
      {{true, true, true, true, true, true, true, true, true}, HostPicture::kItemDialog},
      {{true, true, false, true, true, true, true, true, true}, HostPicture::kSave},
      {{true, true, false, true, true, true, true, true, false}, HostPicture::kService},
      {{true, true, false, true, true, true, true, false, false}, HostPicture::kDialogue},
      {{true, true, false, true, true, true, false, false, false}, HostPicture::kCreation},
      {{true, true, false, true, false, true, false, false, false}, HostPicture::kBestiary},
      {{true, true, false, true, false, false, false, false, false}, HostPicture::kParty},
      {{true, true, false, false, false, false, false, false, false}, HostPicture::kInventory},
      {{true, false, false, false, false, false, false, false, false}, HostPicture::kBattle},
  };
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < 9; ++i) rig.fakes[i].is_up = c.up[i];
    EXPECT_EQ(rig.host.owner(), c.owner);
  }

  // The dialogue owns only while the machine it was installed on has the line-compare
  // interrupt on.
  for (FakeScreen& fake : rig.fakes) fake.is_up = false;
  rig.dialogue().is_up = true;
  rig.inventory().is_up = true;
  rig.dialogue().installed_on = rig.wsc.get();
  rig.wsc->ports[0xB2] = 0x00;
  EXPECT_EQ(rig.host.owner(), HostPicture::kInventory);
  rig.wsc->ports[0xB2] = 0x10;
  EXPECT_EQ(rig.host.owner(), HostPicture::kDialogue);
}

TEST(HostPictureOwner, BattleScreenShowsInBattleWhileItHasWork) {
  struct Case {
    game::BattleShown battle;
    bool owns;
  };
  const Case cases[] = {
      {{true, true, true, false, false, 0}, true},
      {{true, true, false, false, false, 2}, true},
      {{true, true, false, true, true, 0}, true},
      {{true, true, false, true, false, 0}, false},   // a turn started while disabled
      {{false, true, true, false, false, 0}, false},  // not shown
      {{true, false, true, false, false, 1}, false},  // not in battle
  };
  for (const Case& c : cases) EXPECT_EQ(game::battle_screen_owns(c.battle), c.owns);
}

// Runs frames until the line renderer has stamped a whole frame with the caught-up serial.
void run_frames(CompositorRig& rig, int n) {
  for (int i = 0; i < n; ++i) rig.wsc->run_frame();
}

TEST(HostPictureRetention, InvalidationsAdvanceTheHostSerial) {
  CompositorRig rig;
  rig.emit(Event::inventory_tab, 1);
  EXPECT_EQ(rig.wsc->host_serial, 1u);
  EXPECT_TRUE(rig.host.armed());
  rig.emit(Event::inventory_tab, 1);
  EXPECT_EQ(rig.wsc->host_serial, 1u) << "the same state again";
  rig.emit(Event::inventory_tab, 1, 1);
  EXPECT_EQ(rig.wsc->host_serial, 2u) << "a second argument always counts";
  rig.emit(Event::inventory_tab, 2);
  EXPECT_EQ(rig.wsc->host_serial, 3u);
  for (Event always : {Event::battle_end, Event::battle_round_start}) {
    const std::uint64_t before = rig.wsc->host_serial;
    rig.emit(always, 4);
    rig.emit(always, 4);
    EXPECT_EQ(rig.wsc->host_serial, before + 2) << static_cast<int>(always);
  }
  const std::uint64_t before = rig.wsc->host_serial;
  rig.emit(Event::field_dialogue, 2);
  rig.emit(Event::party_menu_reselect, 7);  // not one of the screens' events
  EXPECT_EQ(rig.wsc->host_serial, before);
  rig.emit(Event::field_dialogue, 1);
  EXPECT_EQ(rig.wsc->host_serial, before + 1);
}

TEST(HostPictureRetention, RetainedPictureStaysUntilAWholeFrameAfterTheCatchUp) {
  CompositorRig rig;
  rig.inventory().is_up = true;
  const HostPicture::Picture before = rig.picture();
  ASSERT_EQ(before[0], kScreenInk) << "idle: composed at once";
  EXPECT_EQ(rig.mask[0], 255) << "the screen's records reach the machine's sinks";
  EXPECT_EQ(rig.text.pixels[0].colour, kScreenInk);
  ASSERT_EQ(rig.fill.windows.size(), 1u);

  rig.emit(Event::inventory_tab, 1);
  rig.inventory().is_up = false;  // the screen changed: the game redraws underneath
  run_frames(rig, 2);
  EXPECT_EQ(rig.picture(), before);
  EXPECT_TRUE(rig.host.showing_retained());
  EXPECT_EQ(rig.fill.windows.size(), 1u) << "the retained records come with it";

  rig.emit(Event::frame_wait, 1);
  EXPECT_EQ(rig.wsc->caught_up_serial, rig.wsc->host_serial);
  EXPECT_EQ(rig.picture(), before) << "no frame rendered since the catch-up";
  run_frames(rig, 1);
  EXPECT_EQ(rig.picture(), before) << "that frame's lines began before the frame serial";
  run_frames(rig, 1);
  const HostPicture::Picture after = rig.picture();
  EXPECT_FALSE(rig.host.showing_retained());
  EXPECT_NE(after[0], kScreenInk) << "composed with no owner";
  EXPECT_FALSE(rig.host.armed()) << "owner 0 disarms";
  EXPECT_EQ(rig.wsc->host_serial, 0u);
  EXPECT_EQ(rig.mask[0], 0);
}

TEST(HostPictureRetention, FieldFrameCatchUpHoldsAllButTheDialogue) {
  CompositorRig rig;
  rig.inventory().is_up = true;
  rig.picture();
  rig.emit(Event::inventory_tab, 1);
  const int pictures = rig.inventory().pictures;
  rig.emit(Event::frame_wait, 2);
  run_frames(rig, 2);
  rig.picture();
  EXPECT_TRUE(rig.host.showing_retained()) << "the inventory keeps its picture";
  EXPECT_EQ(rig.inventory().pictures, pictures);

  rig.dialogue().is_up = true;  // no machine recorded: owns
  rig.picture();
  EXPECT_FALSE(rig.host.showing_retained());
  EXPECT_EQ(rig.host.last_owner(), HostPicture::kDialogue);

  // A frame wait of another kind releases the hold.
  rig.dialogue().is_up = false;
  rig.emit(Event::inventory_tab, 2);
  rig.emit(Event::frame_wait, 1);
  run_frames(rig, 2);
  rig.picture();
  EXPECT_FALSE(rig.host.showing_retained());
  EXPECT_EQ(rig.host.last_owner(), HostPicture::kInventory);
}

TEST(HostPictureRetention, ComposesEachRowOncePerRecord) {
  CompositorRig rig;
  rig.inventory().is_up = true;
  HostPicture::RetainRecord record{};
  rig.host.picture_impl(*rig.wsc, emu::kColorPlain, false, false, &record);
  rig.host.picture_impl(*rig.wsc, emu::kColorPlain, false, false, &record);
  EXPECT_EQ(rig.inventory().pictures, 1);
  EXPECT_TRUE(record[0]);
  EXPECT_FALSE(record[2]);
  rig.host.picture_impl(*rig.wsc, emu::kColorCorrected, false, false, &record);
  EXPECT_EQ(rig.inventory().pictures, 2);
  EXPECT_TRUE(record[2]);
}

// The picture a screen takes empties the records it publishes the game's text into, but for what
// was drawn on them since they were emptied: a record the screen wrote before taking it without
// marking the records drawn on (a text pixel at no opacity) is emptied as before.
TEST(HostPictureRetention, RecordsWrittenBeforeThePictureIsTakenAreEmptiedByIt) {
  CompositorRig rig;
  rig.inventory().is_up = true;
  constexpr int kAt = 2 * kInkPixels;  // beyond the fake screen's own ink
  emu::UiText::Pixel written;
  rig.inventory().before_picture = [&](emu::Wsc& wsc, emu::ColorMode mode, bool gb) {
    game::Chrome::Picture blank(game::Chrome::kPixels, 0);
    game::Chrome c(wsc, blank, mode, gb);
    c.opacity = 0;
    c.text_pixel(kAt, 0, 0x123456, false, true);
    written = wsc.host_text->pixels[kAt];
  };
  rig.picture();
  EXPECT_EQ(written.kind, emu::UiText::kInk);
  EXPECT_EQ(rig.text.pixels[kAt], emu::UiText::Pixel{});
  EXPECT_EQ(rig.text.pixels[0].colour, kScreenInk);
}

// With `defer_second`, the Game Boy row that goes with a composed main picture is composed only
// if the second picture is asked for in the same machine frame, and then as it is without.
TEST(HostPictureRetention, DeferredGameBoyRowIsComposedOnlyWhenAskedFor) {
  const struct {
    const char* name;
    bool ask_second;
    int pictures;  // the screen's, with deferral
  } kCases[] = {
      {"only the main picture", false, 1},
      {"the second picture too", true, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CompositorRig now;
    CompositorRig deferred;
    deferred.host.defer_second = true;
    HostPicture::RetainRecord now_record{};
    HostPicture::RetainRecord deferred_record{};
    for (CompositorRig* rig : {&now, &deferred}) {
      rig->wsc->set_second(true);
      rig->inventory().is_up = true;
      run_frames(*rig, 2);
    }
    now.host.picture_impl(*now.wsc, emu::kColorPlain, false, false, &now_record);
    deferred.host.picture_impl(*deferred.wsc, emu::kColorPlain, false, false, &deferred_record);
    if (c.ask_second) {
      EXPECT_EQ(deferred.host.picture_impl(*deferred.wsc, emu::kColorPlain, true, false,
                                           &deferred_record),
                now.host.picture_impl(*now.wsc, emu::kColorPlain, true, false, &now_record));
      EXPECT_EQ(deferred.host.row(1).retained, now.host.row(1).retained);
      EXPECT_EQ(deferred.host.row(1).retain_frame, now.host.row(1).retain_frame);
    } else {
      EXPECT_EQ(deferred.host.row(1).retain_frame, 0u) << "the Game Boy row was composed";
    }
    EXPECT_EQ(deferred.inventory().pictures, c.pictures);
    EXPECT_EQ(deferred.host.row(0).retained, now.host.row(0).retained);
  }
}

TEST(HostPictureRetention, GameBoyRowsCatchUpWhenRetentionStarts) {
  CompositorRig rig;
  rig.wsc->set_second(true);
  run_frames(rig, 3);
  rig.picture();  // row 0 composed now, row 1 still from the install
  EXPECT_EQ(rig.host.row(0).retain_frame, rig.wsc->frame_counter);
  EXPECT_EQ(rig.host.row(1).retain_frame, 0u);
  rig.host.row(1).retained.assign(emu::kScreenPixels, 0x123456);
  rig.emit(Event::inventory_tab, 1);
  EXPECT_EQ(rig.host.row(1).retain_frame, rig.host.row(0).retain_frame);
  EXPECT_EQ(rig.host.row(1).retained,
            rig.wsc->framebuffer_rgb(emu::kColorPlain, true, false, false));
  EXPECT_EQ(rig.host.row(3).retain_frame, 0u) << "row 2 was never composed either";
}

// The Game Boy intro's caption page owns the Game Boy picture over any host screen, while the
// colour picture stays the screen's; once the intro lets the picture go, the screen has it back.
TEST(HostPictureOwner, TheGameBoyIntroPageOwnsTheGameBoyPicture) {
  CompositorRig rig;
  rig.wsc->set_second(true);
  game::GbIntro intro;
  intro.attach(*rig.wsc);
  rig.inventory().is_up = true;
  game::Machine m = game::Machine::of(*rig.wsc);
  game::Session::of(*rig.wsc).registry.emit(Event::intro_scene, m, {3, 1, 1});
  intro.frame(*rig.wsc, true);
  run_frames(rig, 2);
  const auto inked = [](const HostPicture::Picture& picture) {
    return picture.size() == emu::kScreenPixels && picture[0] == kScreenInk;
  };
  const HostPicture::Picture page = rig.picture(true);
  EXPECT_FALSE(inked(page)) << "the inventory drew over the intro's Game Boy page";
  EXPECT_EQ(page, rig.wsc->framebuffer_rgb(emu::kColorPlain, true, false, false));
  EXPECT_EQ(rig.host.row(1).retain_frame, rig.wsc->frame_counter) << "the page is retained";
  EXPECT_TRUE(inked(rig.picture(false))) << "the colour picture is the inventory's";

  intro.reset(*rig.wsc);
  EXPECT_TRUE(inked(rig.picture(true))) << "the page is gone: the inventory shows again";
}

TEST(HostPictureRetention, NewGenerationDropsEverythingAndClosesTheScreens) {
  CompositorRig rig;
  rig.inventory().is_up = true;
  rig.picture();
  rig.emit(Event::inventory_tab, 1);
  rig.emit(Event::frame_wait, 3);
  ASSERT_EQ(rig.host.fade_nesting(), 1);
  run_frames(rig, 2);
  for (FakeScreen& fake : rig.fakes) fake.frames = 0;

  game::Session::of(*rig.wsc).new_generation();
  rig.inventory().is_up = false;
  rig.host.frame(*rig.wsc);
  for (const FakeScreen& fake : rig.fakes) EXPECT_EQ(fake.frames, 1);
  EXPECT_FALSE(rig.host.armed());
  EXPECT_EQ(rig.host.fade_nesting(), 0);
  EXPECT_EQ(rig.host.last_owner(), 0);
  EXPECT_EQ(rig.wsc->host_serial, 0u);
  EXPECT_EQ(rig.wsc->line_serials[70], 0u);
  for (int r = 0; r < 4; ++r) {
    EXPECT_NE(rig.host.row(r).retained[0], kScreenInk) << r;
    EXPECT_EQ(rig.host.row(r).mask[0], 0) << r;
    EXPECT_TRUE(rig.host.row(r).fill.windows.empty()) << r;
  }
  rig.emit(Event::inventory_tab, 1);
  EXPECT_EQ(rig.wsc->host_serial, 1u) << "the last-argument table was forgotten";
}

TEST(HostPictureRetention, TransformationPromptDrawsTheBattleScreenAlone) {
  CompositorRig rig;
  rig.inventory().is_up = true;  // ranked above the battle, yet the prompt is the battle's
  rig.emit(Event::inventory_tab, 1);
  rig.wsc->held = true;
  game::Session::of(*rig.wsc).prompt_active = 1;
  const HostPicture::Picture shown = rig.picture();
  EXPECT_EQ(rig.battle().pictures, 1);
  EXPECT_EQ(rig.inventory().pictures, 0);
  EXPECT_EQ(shown[0], kScreenInk);
  EXPECT_EQ(rig.host.row(0).retained, shown);
  EXPECT_EQ(rig.mask[0], 255) << "its records reach the sinks";
  EXPECT_EQ(rig.wsc->host_mask, rig.mask.data()) << "the sinks are the machine's again";

  game::Session::of(*rig.wsc).prompt_active = 0;
  rig.picture();
  EXPECT_TRUE(rig.host.showing_retained()) << "retention goes on after the prompt";
}

// With `show_rows` the menu passes read a row's text and fill where the row holds them; what they
// read is what the copies into the sinks hold without it, whatever the compositor goes through
// (the screen's ink changes at every step, so a row shown stale would differ).
TEST(HostPictureRetention, ShownRowsReadAsTheCopiesWould) {
  CompositorRig copied(false);
  CompositorRig shown(true);
  const struct Step {
    const char* what;
    void (*act)(CompositorRig&);
    bool second;  // the Game Boy picture is asked for too, before the main one
  } kSteps[] = {
      {"composed", [](CompositorRig& rig) { rig.inventory().is_up = true; }, false},
      {"composed again", [](CompositorRig& rig) { run_frames(rig, 1); }, false},
      {"with the Game Boy row", [](CompositorRig& rig) { run_frames(rig, 1); }, true},
      {"held", [](CompositorRig& rig) { rig.emit(Event::inventory_tab, 1); }, false},
      {"held, the Game Boy row composed", [](CompositorRig& rig) { run_frames(rig, 1); }, true},
      {"a fade begins",
       [](CompositorRig& rig) {
         rig.emit(Event::frame_wait, 3);
         rig.palette_level(7);
       },
       false},
      {"faded again", [](CompositorRig& rig) { run_frames(rig, 1); }, false},
      {"the fade ends, the game catches up",
       [](CompositorRig& rig) {
         rig.emit(Event::frame_wait, 4);
         rig.palette_level(15);
         rig.emit(Event::frame_wait, 1);
         run_frames(rig, 2);
       },
       false},
      {"warped while held",
       [](CompositorRig& rig) {
         rig.emit(Event::inventory_tab, 2);
         rig.wsc->ram[0xDCFE] = 3;
         rig.emit(Event::destination_warp, 1);
       },
       false},
      {"the warp ends", [](CompositorRig& rig) { rig.emit(Event::destination_warp, 0); }, true},
      {"another screen",
       [](CompositorRig& rig) {
         rig.party().is_up = true;
         rig.emit(Event::frame_wait, 1);
         run_frames(rig, 2);
       },
       false},
      {"no screen",
       [](CompositorRig& rig) {
         rig.inventory().is_up = false;
         rig.party().is_up = false;
         run_frames(rig, 1);
       },
       false},
      {"a screen again", [](CompositorRig& rig) { rig.inventory().is_up = true; }, true},
  };
  std::uint32_t ink = kScreenInk;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    ink += 0x010203;
    for (CompositorRig* rig : {&copied, &shown}) {
      for (FakeScreen& fake : rig->fakes) fake.ink = ink;
      step.act(*rig);
      if (step.second) rig->picture(true);
    }
    EXPECT_EQ(shown.picture(), copied.picture());
    EXPECT_EQ(shown.host.showing_retained(), copied.host.showing_retained());
    const emu::UiText& text = *shown.host.shown_text(&shown.text);
    const emu::UiFill& fill = *shown.host.shown_fill(&shown.fill);
    EXPECT_TRUE(text.pixels == copied.text.pixels);
    EXPECT_EQ(text.touched, copied.text.touched);
    EXPECT_EQ(fill.windows, copied.fill.windows);
    EXPECT_EQ(fill.owner, copied.fill.owner);
    EXPECT_EQ(fill.colour, copied.fill.colour);
    EXPECT_EQ(shown.mask, copied.mask);
  }
}

}  // namespace
}  // namespace tamrok::test
