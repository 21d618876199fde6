#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game_options/input_movie.h"
#include "app/game_options/ui_screens.h"
#include "app/shell/fidelity.h"
#include "app/shell/game_frame.h"
#include "app/shell/launch_args.h"
#include "app/shell/machine_glue.h"
#include "core/config.h"
#include "core/settings.h"
#include "emu/wsc/wsc.h"
#include "game/data/cartridge.h"
#include "game/gb/gfx_swap.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

namespace tamrok::app {
namespace {

// Where the demo cartridge keeps the white ball's position.
constexpr std::uint16_t kDemoPlayerX = 0x0103;

TEST(MessageSpeed, MapsTheSettingOntoTheGamesByte) {
  const std::pair<int, int> cases[] = {{-3, 0}, {0, 0}, {1, 0},  {5, 4},
                                       {8, 7},  {9, 7}, {10, 7}, {11, 10}};
  for (const auto& [setting, byte] : cases) {
    EXPECT_EQ(message_speed_byte(setting), byte) << "gameplay.message_speed " << setting;
  }
}

class GameFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    settings.register_all(config, false);
    std::vector<std::uint8_t> rom = test::load_cartridge("demo");
    ASSERT_FALSE(rom.empty());
    const std::uint64_t sram = game::cartridge_sram_size(rom);
    machine = std::make_unique<emu::Wsc>(std::move(rom), sram);
    game = std::make_unique<GameFrame>(GameFrame::Links{machine.get(), &settings, &fidelity,
                                                        [this] { return held; },
                                                        [this](EnhancedFrame frame) {
                                                          ++submissions;
                                                          submitted += frame.samples.size();
                                                          for (std::int16_t v : frame.samples)
                                                            loud += v != 0 ? 1 : 0;
                                                        }});
  }

  Config config;
  Settings settings;
  Fidelity fidelity{FidelityMode::kWsc, FidelityMode::kWsc};
  std::unique_ptr<emu::Wsc> machine;
  std::unique_ptr<GameFrame> game;
  std::uint16_t held = 0;
  int submissions = 0;
  std::size_t submitted = 0;
  std::size_t loud = 0;  // non-zero samples
};

TEST_F(GameFrameTest, TheBattleEntryWipeIsSeenByItsLineInterrupt) {
  // The wipe's handler at 5000:1310 on the line-compare vector, and the interrupt enabled.
  struct Case {
    const char* name;
    std::uint8_t enable;
    std::array<std::uint8_t, 4> vector;
    bool wipe;
  };
  const Case cases[] = {
      {"handler installed and enabled", 0x10, {0x10, 0x13, 0x00, 0x50}, true},
      {"other interrupts enabled too", 0xFF, {0x10, 0x13, 0x00, 0x50}, true},
      {"line interrupt off", 0xEF, {0x10, 0x13, 0x00, 0x50}, false},
      {"another handler", 0x10, {0x12, 0x13, 0x00, 0x50}, false},
      {"another segment", 0x10, {0x10, 0x13, 0x00, 0x40}, false},
  };
  for (const Case& c : cases) {
    machine->ports[0xB2] = c.enable;
    for (std::size_t i = 0; i < 4; ++i) machine->ram[0x0090 + i] = c.vector[i];
    EXPECT_EQ(presented_battle_entry_wipe(*machine), c.wipe) << c.name;
  }
}

TEST_F(GameFrameTest, WritesTheGamesOptionBytesEveryStep) {
  config.set(*settings.message_speed, 11);  // the fastest choice
  config.set(*settings.b_button, 1);
  config.set(*settings.auto_target, 1);
  config.set(*settings.meat_preview, 0);
  config.set(*settings.y1, 0);
  config.set(*settings.y2, 5);
  config.set(*settings.y4, 7);
  machine->ram[kRamOptions] = 0xA0;
  write_game_options(*machine, settings);
  EXPECT_EQ(machine->ram[kRamMessageSpeed], 10);
  EXPECT_EQ(machine->ram[kRamOptions], 0xA0 | 5 | 2) << "the high nibble is the game's";
  EXPECT_EQ(machine->ram[kRamYMenus + 0], 1) << "Item";
  EXPECT_EQ(machine->ram[kRamYMenus + 1], 7) << "Save";
  EXPECT_EQ(machine->ram[kRamYMenus + 3], 9) << "None";

  game->game_options_enabled = false;  // an input movie replays with the game's own bytes
  machine->ram[kRamMessageSpeed] = 0x33;
  game->run_game_frame(false);
  EXPECT_EQ(machine->ram[kRamMessageSpeed], 0x33);
}

TEST_F(GameFrameTest, RunsOneMachineFramePerStepAndHandsOnSoundOnlyWhenAsked) {
  for (int i = 0; i < 10; ++i) game->run_game_frame(i % 2 == 1);
  EXPECT_EQ(machine->frame_counter, 10u);
  EXPECT_EQ(game->game_frame, 10u);
  EXPECT_EQ(game->game_frames_per_second, 10);
  EXPECT_TRUE(machine->audio_enabled) << "the machine's own flag is restored";
  EXPECT_EQ(submissions, 5);
  EXPECT_GT(loud, submitted / 2) << "the demo plays a tone on every channel";
  // A step is 40,704 cycles, one stereo sample per 128: 318 samples. Steps without sound
  // produce none, so the five audio steps hand on about 5 x 636 values.
  EXPECT_GE(submitted, 5u * 630);
  EXPECT_LE(submitted, 5u * 640);
  EXPECT_EQ(game->frame_picture.size(), 224u * 144u);
}

TEST_F(GameFrameTest, ButtonsHeldAtTheSplashWaitUntilReleased) {
  for (int i = 0; i < 5; ++i) game->run_game_frame(false);  // the demo sets itself up
  const std::uint8_t start = machine->ram[kDemoPlayerX];
  held = emu::Wsc::kKeyX2;  // right
  game->held_after_splash = emu::Wsc::kKeyX2 | emu::Wsc::kKeyA;
  game->run_game_frame(false);
  game->run_game_frame(false);
  EXPECT_EQ(machine->keys, 0);
  EXPECT_EQ(machine->ram[kDemoPlayerX], start) << "X2 held since the splash moved the ball";
  held = 0;
  game->run_game_frame(false);
  EXPECT_EQ(game->held_after_splash, 0) << "released: no longer suppressed";
  held = emu::Wsc::kKeyX2;
  for (int i = 0; i < 3; ++i) game->run_game_frame(false);
  EXPECT_EQ(machine->keys, emu::Wsc::kKeyX2);
  EXPECT_GT(machine->ram[kDemoPlayerX], start) << "pressed again: X2 reaches the game";
}

// With Game Boy art loaded the swap is on and runs after every step, at the handheld's level
// too; owning nothing, its picture is the game's with the sprite palettes in the Game Boy greys.
TEST_F(GameFrameTest, TheGraphicsSwapRunsAfterEachStepWhileItHoldsArt) {
  game::GfxSwap swap;
  swap.corpse_loaded = true;
  ASSERT_TRUE(swap.holds_art());
  game->gfx_swap = &swap;
  swap.set_enabled(*machine, true);
  for (int i = 0; i < 5; ++i) game->run_game_frame(false);  // the demo sets itself up
  machine->hold_second_picture(true);
  game->run_game_frame(false);
  EXPECT_EQ(machine->held_second, nullptr) << "no battle animation holds the picture";
  game->run_game_frame(false);  // drawn again
  machine->refresh_second();    // at the WSC level on demand, as every reader asks for it

  const auto own = machine->framebuffer_rgb(emu::kColorPlain, false, false, false);
  const auto gb = machine->framebuffer_rgb(emu::kColorPlain, true, false, false);
  ASSERT_EQ(gb.size(), own.size());
  int greyed = 0;
  for (std::size_t i = 0; i < gb.size(); ++i) {
    if (gb[i] == own[i]) continue;
    const std::uint32_t r = gb[i] >> 16 & 0xFF, g = gb[i] >> 8 & 0xFF, b = gb[i] & 0xFF;
    ASSERT_TRUE(r == g && g == b) << "pixel " << i % 224 << "," << i / 224 << " shows " << std::hex
                                  << gb[i] << " for " << own[i];
    ++greyed;
  }
  EXPECT_GT(greyed, 0) << "the red balls are sprites";
}

// The second picture is drawn with every line only while a level shown or blended toward needs
// it; otherwise the step leaves it to whoever asks. Either way a reader sees the pictures of a
// machine that drew it live all along: a level change to GB, the blend away from it and the
// fixtures' Game Boy weight included.
TEST_F(GameFrameTest, TheSecondPictureIsDrawnLiveOnlyWhereALevelShowsIt) {
  constexpr std::uint64_t kSecond = 1'000'000'000;
  std::uint64_t now = 10 * kSecond;
  game->clock = [&now] { return now; };
  game::GfxSwap swap;
  swap.corpse_loaded = true;
  game->gfx_swap = &swap;
  swap.set_enabled(*machine, true);

  // The twin draws it live at every step: the pictures every reader must see.
  Fidelity gb_level(FidelityMode::kGb, FidelityMode::kWsc);
  std::vector<std::uint8_t> rom = test::load_cartridge("demo");
  const std::uint64_t sram = game::cartridge_sram_size(rom);
  emu::Wsc twin(std::move(rom), sram);
  GameFrame live({&twin, &settings, &gb_level, [this] { return held; }, [](EnhancedFrame) {}});
  live.clock = game->clock;
  game::GfxSwap twin_swap;
  twin_swap.corpse_loaded = true;
  live.gfx_swap = &twin_swap;
  twin_swap.set_enabled(twin, true);

  // Past the demo's set-up, which turns the display on in the middle of its first frame: drawn
  // on demand, a picture shows the state the frame ended with on every line.
  for (int i = 0; i < 5; ++i) {
    game->run_game_frame(false);
    live.run_game_frame(false);
  }

  struct Step {
    const char* what;
    std::function<void()> before;
    bool drawn_live;
  };
  const std::vector<Step> steps = {
      {"WSC", [] {}, false},
      {"WSC, the ball moving", [this] { held = emu::Wsc::kKeyX2; }, false},
      {"the step after the change to GB", [&] { fidelity.blend_to(0, 1, now); }, true},
      {"GB, settled", [&] { now += Fidelity::kBlendNs; }, true},
      {"back to WSC, blending", [&] { fidelity.blend_to(1, 1, now); }, true},
      {"half-way through the blend", [&] { now += Fidelity::kBlendNs / 2; }, true},
      {"the blend over", [&] { now += Fidelity::kBlendNs; }, false},
      {"a fixture's Game Boy weight", [this] { game->shot_gb_weight = 64; }, true},
      {"a zero weight", [this] { game->shot_gb_weight = 0; }, false},
      {"WSC blending to Enhanced", [&] { fidelity.blend_to(2, 1, now); }, false},
      {"Enhanced, settled", [&] { now += Fidelity::kBlendNs; }, false},
  };
  for (const Step& step : steps) {
    step.before();
    game->run_game_frame(false);
    live.run_game_frame(false);
    EXPECT_EQ(machine->second_live, step.drawn_live ? 1 : 0) << step.what;
    ASSERT_EQ(twin.second_live, 1) << step.what;
    // Every reader goes through the host picture, which brings the picture up to date first.
    std::vector<std::uint32_t> shown;
    std::vector<std::uint32_t> expected;
    game->host_picture->picture(1, shown);
    live.host_picture->picture(1, expected);
    ASSERT_EQ(shown.size(), expected.size()) << step.what;
    EXPECT_TRUE(shown == expected) << step.what << ": the Game Boy picture differs";
    EXPECT_TRUE(machine->underlay_picture[1] == twin.underlay_picture[1]) << step.what;
    EXPECT_TRUE(machine->no_screen2[1] == twin.no_screen2[1]) << step.what;
  }
}

// At the GB level the buttons pass the intro captions on their way to the game: a press shows
// the caption being typed whole, and the game still sees the press; at another level it does not
// touch the page.
TEST_F(GameFrameTest, AtTheGbLevelAPressShowsTheCaptionWholeAndStillReachesTheGame) {
  game::GfxSwap swap;
  swap.corpse_loaded = true;
  game->gfx_swap = &swap;
  swap.set_enabled(*machine, true);
  game::Session::of(*machine).text_table.host_texts["intro_caption_1"] = U"A tower rose.";
  for (const bool gb : {false, true}) {
    fidelity = gb ? Fidelity(FidelityMode::kGb, FidelityMode::kWsc)
                  : Fidelity(FidelityMode::kWsc, FidelityMode::kWsc);
    held = 0;
    game->run_game_frame(false);
    game::Machine m = game::Machine::of(*machine);
    game::hooks::emit(game::hooks::Event::intro_scene, m, {3, 1, 400});
    game->run_game_frame(false);
    ASSERT_TRUE(swap.intro.typing(*machine));
    held = emu::Wsc::kKeyA;
    game->run_game_frame(false);
    EXPECT_EQ(machine->keys, emu::Wsc::kKeyA) << "the game sees A";
    EXPECT_EQ(swap.intro.skipped, gb) << (gb ? "GB" : "WSC");
  }
}

TEST_F(GameFrameTest, TheLcdLookKeepsAGhostedPictureBelowTheEnhancedLevel) {
  config.set(*settings.screen_mode, 1);
  game->run_game_frame(false);
  ASSERT_EQ(game->persistence.size(), 224u * 144u);
  EXPECT_EQ(game->lcd_picture.size(), 224u * 144u);
  fidelity = Fidelity(FidelityMode::kEnhanced, FidelityMode::kWsc);
  game->run_game_frame(false);
  EXPECT_TRUE(game->persistence.empty()) << "at Enhanced the wash is drawn on the GPU instead";
  fidelity = Fidelity(FidelityMode::kWsc, FidelityMode::kWsc);
  config.set(*settings.screen_mode, 2);
  game->run_game_frame(false);
  EXPECT_TRUE(game->persistence.empty());
}

// --shot-gb-weight replaces the Game Boy layer's blend weight of the level blend, and with it
// the high-resolution menus' share.
TEST_F(GameFrameTest, TheShotGbWeightReplacesTheLevelBlendsWeight) {
  const struct {
    FidelityMode level;
    std::optional<int> shot;
    int blend_q;
    float hd_weight;
  } kCases[] = {
      {FidelityMode::kEnhanced, std::nullopt, 0, 1.0f},
      {FidelityMode::kEnhanced, 128, 128, 0.5f},
      {FidelityMode::kEnhanced, 256, 256, 0.0f},
      {FidelityMode::kGb, std::nullopt, 256, 0.0f},
      {FidelityMode::kGb, 64, 64, 0.0f},
      {FidelityMode::kWsc, 0, 0, 0.0f},
  };
  for (const auto& c : kCases) {
    fidelity = Fidelity(c.level, FidelityMode::kWsc);
    game->shot_gb_weight = c.shot;
    game->run_game_frame(false);
    const std::string label = std::string(level_name(static_cast<int>(c.level))) + " with " +
                              (c.shot ? std::to_string(*c.shot) : "no override");
    EXPECT_EQ(game->presentation.blend_q, c.blend_q) << label;
    EXPECT_FLOAT_EQ(game->presentation.hd_weight, c.hd_weight) << label;
  }
}

// A host picture that paints every pixel one colour and holds nothing.
class PaintedHostPicture final : public HostPicture {
 public:
  void picture(int, std::vector<std::uint32_t>& out) override { out.assign(224 * 144, 0x123456); }
  int owner_code() const override { return 3; }
};

// --shot-native-ui: the handheld's own picture in place of the host-drawn one; the host
// picture's other answers still count.
TEST_F(GameFrameTest, ANativeUiShotShowsTheHandheldsOwnPicture) {
  game->host_picture = std::make_unique<PaintedHostPicture>();
  game->run_game_frame(false);
  EXPECT_EQ(game->presentation.game_picture, std::vector<std::uint32_t>(224 * 144, 0x123456))
      << "without the option the host picture is shown";

  game->shot_native_ui = true;
  game->run_game_frame(false);
  const std::vector<std::uint32_t> own = latest_picture_rgb(*machine);
  ASSERT_EQ(own.size(), 224u * 144u);
  EXPECT_NE(own, std::vector<std::uint32_t>(224 * 144, 0x123456));
  EXPECT_EQ(game->presentation.game_picture, own) << "the shot shows the host picture";
  EXPECT_EQ(game->frame_picture, own);
  EXPECT_EQ(game->audit_sample(0).picture_owner, 3) << "the host picture's owner is lost";
}

// The host creation pages and dialogue box show only at the Enhanced level: below it the game's
// own screens take the keys as they are, and a full dialogue page does not hold the game for an
// acknowledgement nothing on screen asks for.
TEST_F(GameFrameTest, HostScreensSteerAndHoldTheGameOnlyAtTheEnhancedLevel) {
  UiScreens screens;
  screens.install(*machine);
  GameFrame::Links links{machine.get(), &settings, &fidelity, [this] { return held; }};
  links.screens = &screens;
  GameFrame frame(links);
  for (const int level : {2, 0, 1, 2}) {
    fidelity.graphics_level = level;
    frame.run_game_frame(false);
    EXPECT_EQ(screens.dialogue.box_shown, level == 2) << "graphics level " << level;
    EXPECT_EQ(screens.creation.steering, level == 2) << "graphics level " << level;
  }
}

TEST_F(GameFrameTest, AHeldMachineDoesNotRunButKeepsItsSound) {
  game->run_game_frame(false);
  machine->held = true;
  const std::uint64_t frames = machine->frame_counter;
  game->run_game_frame(true);
  EXPECT_EQ(machine->frame_counter, frames);
  EXPECT_EQ(game->game_frame, 1u);
  EXPECT_EQ(submissions, 1) << "the paused tick keeps the sound unit running";
}

// The Esper confirmation follows its setting every step, and a prompt that holds the machine
// takes the step's buttons: a fresh A answers it and lets the machine run again.
TEST_F(GameFrameTest, TheEsperPromptFollowsItsSettingAndTakesTheButtons) {
  game::Session& session = game::Session::of(*machine);
  for (const bool on : {false, true}) {
    config.set(*settings.confirm_esper_changes, on ? 1 : 0);
    game->run_game_frame(false);
    EXPECT_EQ(session.confirm_esper_change, on ? 1 : 0);
  }
  session.prompt_active = 1;
  session.prompt_delay = 0;
  session.prompt_choice = 0;
  session.prompt_last_buttons = 0;
  machine->held = true;
  game->run_game_frame(false);
  EXPECT_EQ(session.prompt_active, 1) << "no button: still open";
  held = emu::Wsc::kKeyA;
  game->run_game_frame(false);
  EXPECT_EQ(session.prompt_active, 0);
  EXPECT_EQ(session.prompt_answer, 0) << "the highlighted answer was no";
  EXPECT_FALSE(machine->held);
}

// The prompt holds the game while the player answers, so a movie keeps the answers themselves:
// its replay gives them back without holding, whether or not the confirmation is on then, and
// answers yes (the game's own way) to a prompt the recording never met.
TEST_F(GameFrameTest, AMovieKeepsTheEsperAnswersAndItsReplayGivesThemBack) {
  test::TempDir dir;
  LaunchArgs args;
  args.record = (dir / "run.movie").string();
  game::Session& session = game::Session::of(*machine);
  std::vector<int> answers;
  const auto open_prompt = [&] {
    session.continue_fiber(std::make_unique<game::Fiber>([&] {
                             game::Machine m = game::Machine::of(*machine);
                             answers.push_back(session.allow_esper_change(m, 0, 40, 41) ? 1 : 0);
                           }),
                           0);
  };
  const auto links = [&](InputMovie& movie) {
    return GameFrame::Links{machine.get(),           &settings, &fidelity,
                            [this] { return held; }, {},        &movie};
  };
  const auto run_to = [](GameFrame& frame, std::uint64_t step) {
    while (frame.game_frame < step) frame.run_game_frame(false);
  };
  {
    InputMovie movie;
    ASSERT_EQ(movie.open(args, true, "r"), 0);
    GameFrame recorder(links(movie));
    config.set(*settings.confirm_esper_changes, 1);
    for (const auto& [step, press] :
         {std::pair{3u, emu::Wsc::kKeyB}, std::pair{6u, emu::Wsc::kKeyA}}) {
      run_to(recorder, step);
      open_prompt();
      ASSERT_TRUE(machine->held);
      held = 0;
      for (int i = 0; i <= game::Session::kPromptDelay; ++i) recorder.run_game_frame(false);
      held = press;
      recorder.run_game_frame(false);
      ASSERT_FALSE(machine->held) << "the prompt of step " << step << " took no answer";
      held = 0;
    }
    movie.finish();
  }
  ASSERT_EQ(answers, (std::vector<int>{0, 1}));
  const std::string text = test::read_text(args.record);
  EXPECT_NE(text.find("\nesper 3 no\n"), std::string::npos) << text;

  args.inputs = args.record;
  args.record.clear();
  InputMovie replay;
  ASSERT_EQ(replay.open(args, true, "r"), 0);
  GameFrame player(links(replay));
  config.set(*settings.confirm_esper_changes, 0);
  held = emu::Wsc::kKeyA;  // live buttons never answer a replay
  for (const std::uint64_t step : {3u, 6u, 9u}) {
    run_to(player, step);
    open_prompt();
    EXPECT_FALSE(machine->held) << "step " << step;
  }
  EXPECT_EQ(answers, (std::vector<int>{0, 1, 0, 1, 1}));
}

TEST_F(GameFrameTest, HookEventsThatBreakThePicturesContinuityAreCounted) {
  using game::hooks::Event;
  struct Case {
    Event event;
    int a;
    bool counts;
  };
  const Case cases[] = {
      {Event::battle_start, 0, true},    {Event::battle_end, 7, true},
      {Event::field_dialogue, 0, true},  {Event::field_dialogue, 1, true},
      {Event::field_dialogue, 2, false}, {Event::frame_wait, 3, true},
      {Event::frame_wait, 4, true},      {Event::frame_wait, 2, false},
      {Event::frame_wait, 5, false},     {Event::field_step, 0, false},
  };
  game::Machine view = game::Machine::of(*machine);
  for (const Case& c : cases) {
    const std::uint64_t before = game->continuity_events;
    game::Session::of(*machine).registry.emit(c.event, view, {c.a, 0, 0});
    EXPECT_EQ(game->continuity_events - before, c.counts ? 1u : 0u)
        << "event " << static_cast<int>(c.event) << " with a = " << c.a;
  }
  // The count reaches the motion state of the next step.
  game->run_game_frame(false);
  EXPECT_EQ(game->presentation.motion_state.events, game->continuity_events);
  EXPECT_EQ(game->presentation.motion_state.frame, machine->frame_counter);
}

// While the options menu is open the presented frames show the last step as it stands: no
// in-between positions, however far into the next step the frame falls. (The demo's picture is
// never a perspective field, so the history is told to glide, as such a field's would.)
TEST_F(GameFrameTest, AnOpenOptionsMenuStopsThePresentedMotionGliding) {
  for (int i = 0; i < 3; ++i) game->run_game_frame(false);
  game->presentation.motion_history.snap = false;
  bool open = false;
  game->frozen_by_options = [&open] { return open; };
  game->sample_motion(0.5, true);
  ASSERT_FALSE(game->presentation.motion_sample.snap) << "a gliding history glides";
  EXPECT_FLOAT_EQ(game->presentation.motion_sample.t, 0.5f);
  open = true;
  game->sample_motion(0.5, true);
  EXPECT_TRUE(game->presentation.motion_sample.snap);
  EXPECT_FLOAT_EQ(game->presentation.motion_sample.t, 1.0f);
}

TEST_F(GameFrameTest, ThePartyMenusHostCategoryOpensTheOptionsOnTheNextStep) {
  game::Machine view = game::Machine::of(*machine);
  game::hooks::Registry& hooks = game::Session::of(*machine).registry;
  // The party menu widens its categories by two, whatever it offers.
  EXPECT_EQ(hooks.filter(game::hooks::Value::party_menu_extra_entries, view, 0, {}), 2);
  EXPECT_EQ(hooks.filter(game::hooks::Value::party_menu_extra_entries, view, 5, {}), 2);

  int opened = 0;
  game->open_options = [&opened] { ++opened; };
  // Another category taken asks for nothing.
  hooks.emit(game::hooks::Event::party_menu_reselect, view, {1, 0, 0});
  game->run_game_frame(false);
  EXPECT_EQ(opened, 0);
  // The host's category: the request waits for the next step, which serves it once.
  hooks.emit(game::hooks::Event::party_menu_reselect, view, {0, 0, 0});
  EXPECT_EQ(opened, 0) << "the overlay opened inside the game's own routine";
  game->run_game_frame(false);
  EXPECT_EQ(opened, 1);
  game->run_game_frame(false);
  EXPECT_EQ(opened, 1) << "one request opened the overlay twice";
}

}  // namespace
}  // namespace tamrok::app
