/*
 * Checks the start-up splash, from its layout arithmetic and embedded images to whole runs of its
 * timeline. Most runs draw with a software renderer into a surface in memory, on a clock that the
 * test moves itself. The callback that supplies the game rectangle doubles as the frame hook: it
 * calls the test's on_frame, counts the frame and advances the clock, so a frame's number times
 * the step is its time on the timeline. To look at one moment, a test queues a quit one frame
 * earlier and reads the surface once the run has returned. The last test uses a real window and a
 * virtual gamepad instead, and needs a display.
 */
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/rom/rom_screen_picture.h"
#include "app/shell/splash.h"
#include "app/shell/splash_logo_data.h"
#include "core/png.h"
#include "present/ordinary_picture.h"
#include "support/temp_home.h"
#include "support/virtual_pad.h"
#include "ui/fake_devices.h"
#include "ui/input_map.h"
#include "ui/input_state.h"

namespace tamrok::app {
namespace {

// Nanoseconds in a millisecond; the splash clock counts nanoseconds.
constexpr std::uint64_t kMs = 1'000'000;

// The logo may fill 70% of 224 by 144, that is 156.8 by 100.8. For 1848 by 706 the width binds:
// the scale 156.8 / 1848 gives 156.8 by 59.9, rounded to 157 by 60, and centring puts it at (33.6,
// 42.05), rounded to (34, 42).
TEST(SplashLayout, PixelRectPlacesTheLogoInside70PercentOfThePicture) {
  const SDL_Rect r = splash_pixel_rect(1848, 706);
  EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}), (std::vector<int>{34, 42, 157, 60}));
  const SDL_Rect tall = splash_pixel_rect(100, 200);  // height-bound: s = 100.8 / 200
  EXPECT_EQ((std::vector<int>{tall.x, tall.y, tall.w, tall.h}),
            (std::vector<int>{87, 22, 50, 101}));
  // A zero or negative side gives an all-zero rectangle, so no scale is taken from a size that has
  // none.
  for (const SDL_Rect& zero : {splash_pixel_rect(0, 706), splash_pixel_rect(1848, -1)}) {
    EXPECT_EQ((std::vector<int>{zero.x, zero.y, zero.w, zero.h}), (std::vector<int>{0, 0, 0, 0}));
  }
}

// The output size comes first, then the logo's. Here the scale is 0.7 × 1000 / 100 = 7, which
// gives 700 by 350, centred and left unrounded.
TEST(SplashLayout, LogoRectIsScaledTo70PercentAndCentred) {
  const SDL_FRect r = splash_logo_rect(1000, 500, 100, 50);
  EXPECT_EQ((std::vector<float>{r.x, r.y, r.w, r.h}), (std::vector<float>{150, 75, 700, 350}));
  const SDL_FRect wide = splash_logo_rect(1000, 200, 100, 50);  // height-bound: scale 2.8
  EXPECT_FLOAT_EQ(wide.w, 280);
  EXPECT_FLOAT_EQ(wide.x, 360);
  const SDL_FRect none = splash_logo_rect(1000, 0, 100, 50);
  EXPECT_EQ((std::vector<float>{none.x, none.y, none.w, none.h}), (std::vector<float>(4, 0)));
}

TEST(SplashLayout, MosaicWidthStepsFromOutputToPictureResolution) {
  struct Case {
    int w;
    float progress;
    float scale;
    int expected;
  };
  // The widths follow w × scale^(1 − step / 12), where step is progress × 12 rounded down.
  // Progress 0.08 is still step 0 and gives 400; 0.09 is step 1 and gives 400 / 4^(1/12) = 356;
  // 0.99 is step 11 and gives 112. Progress below 0 counts as 0, and a scale below 1 counts as 1.
  const Case cases[] = {
      {100, 0.0f, 4.0f, 400},  {100, 0.5f, 4.0f, 200},  {100, 1.0f, 4.0f, 100},
      {100, 0.2f, 1.0f, 100},  {100, 0.2f, 0.5f, 100},  {100, -3.0f, 4.0f, 400},
      {100, 0.08f, 4.0f, 400}, {100, 0.09f, 4.0f, 356}, {100, 0.99f, 4.0f, 112},
      {157, 0.25f, 2.0f, 264},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(splash_mosaic_width(c.w, c.progress, c.scale), c.expected)
        << "w " << c.w << ", progress " << c.progress << ", scale " << c.scale;
  }
}

TEST(SplashLayout, PixelsCompositeTheLogoOverWhite) {
  const int w = 1848, h = 706;
  const std::vector<std::uint32_t> black(static_cast<std::size_t>(w) * h, 0xFF000000);
  const std::vector<std::uint32_t> pixels = splash_pixels(black, w, h);
  ASSERT_EQ(pixels.size(), 224u * 144u);
  EXPECT_EQ(pixels[0], 0x00FFFFFFu) << "white outside the logo, top byte 0";
  EXPECT_EQ(pixels[42 * 224 + 34], 0u) << "the logo's first pixel at (34, 42)";
  EXPECT_EQ(pixels[101 * 224 + 190], 0u) << "its last at (190, 101)";
  // One pixel left of the first column and one below the last row are white again, which pins the
  // edges: columns 34 to 190 are 157 wide, rows 42 to 101 are 60 high.
  EXPECT_EQ(pixels[42 * 224 + 33], 0x00FFFFFFu);
  EXPECT_EQ(pixels[102 * 224 + 190], 0x00FFFFFFu);

  // A logo of a single colour stays that colour when scaled down, so the result can be checked
  // exactly: 0 from the black plus 255 − 128 = 127, or 0x7F, in each channel.
  const std::vector<std::uint32_t> half(static_cast<std::size_t>(w) * h, 0x80000000);
  EXPECT_EQ(splash_pixels(half, w, h)[60 * 224 + 100], 0x007F7F7Fu)
      << "alpha 128 of black lets 127 of the white through";
}

TEST(SplashLogo, EmbeddedLogosDecode) {
  for (const Logo logo : {Logo::OnBlack, Logo::OnWhite}) {
    // Starting from -1 shows that load_logo itself wrote both sizes.
    int width = -1, height = -1;
    const std::vector<std::uint32_t> pixels = load_logo(logo, &width, &height);
    EXPECT_EQ(width, 1848);
    EXPECT_EQ(height, 706);
    ASSERT_EQ(pixels.size(), 1848u * 706u);
    int clear = 0, opaque = 0;
    for (std::uint32_t p : pixels) {
      clear += (p >> 24) == 0;
      opaque += (p >> 24) == 0xFF;
    }
    EXPECT_GT(clear, 100000) << "a transparent background";
    EXPECT_GT(opaque, 100000) << "and a solid picture";
  }
  // The size pointers may be null. The comparison also catches both names leading to the same
  // image.
  EXPECT_NE(load_logo(Logo::OnBlack, nullptr, nullptr), load_logo(Logo::OnWhite, nullptr, nullptr));
}

TEST(SplashLogo, TheWindowIconIsTheOpaqueTileWithClearCorners) {
  RgbaImage icon;
  std::string error;
  ASSERT_TRUE(decode_rgba_png(std::span<const std::uint8_t>(kWindowIconPng, kWindowIconPngSize),
                              &icon, 128 * 128, &error))
      << error;
  ASSERT_EQ(icon.width, 128);
  ASSERT_EQ(icon.height, 128);
  // Pixels are stored row by row with alpha in the top byte.
  const auto alpha = [&](int x, int y) { return icon.pixels[y * 128 + x] >> 24; };
  for (const auto& [x, y] : {std::pair{0, 0}, {127, 0}, {0, 127}, {127, 127}}) {
    EXPECT_EQ(alpha(x, y), 0u) << "the rounded corner at (" << x << ", " << y << ")";
  }
  EXPECT_EQ(alpha(64, 64), 0xFFu) << "the middle of the tile";
  EXPECT_EQ(alpha(4, 64), 0xFFu) << "the left edge of the tile";

  // Stands before the display check, as do the decoding checks, so that these also run on a
  // machine without a display.
  EXPECT_FALSE(set_window_icon(nullptr));
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    GTEST_SKIP() << "no display (run under xvfb-run) to give a window the icon";
  }
  // Video is left initialised for the rest of the process, as in SplashWindow below.
  static const bool initialised = SDL_InitSubSystem(SDL_INIT_VIDEO);
  ASSERT_TRUE(initialised) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("icon test", 64, 64, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  EXPECT_TRUE(set_window_icon(window)) << SDL_GetError();
  SDL_DestroyWindow(window);
}

// The splash on a software renderer drawing into a 448×288 surface, with a clock the test moves:
// every frame asks game_rect once, which advances the clock by `step`.
class SplashRun : public ::testing::Test {
 protected:
  // Only SDL's event subsystem is started; the software renderer draws into memory and needs no
  // window. If an assertion fails here, GoogleTest skips the test body but still calls TearDown,
  // which is why TearDown tests its pointers for null.
  void SetUp() override {
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_EVENTS)) << SDL_GetError();
    surface_ = SDL_CreateSurface(448, 288, SDL_PIXELFORMAT_XRGB8888);
    ASSERT_NE(surface_, nullptr) << SDL_GetError();
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    // The input owns its FakeDevices, but the key states are in the shared devices_, so a test can
    // press and release keys while the splash runs.
    input_ = std::make_unique<ui::Input>(0, std::make_unique<test::FakeDevices>(devices_));
    splash_.game_rect = [this](int width, int height) {
      EXPECT_EQ(width, 448);
      EXPECT_EQ(height, 288);
      // The hook sees the number of the current frame, counted from 0, before the count and the
      // clock move on.
      if (on_frame) on_frame(frames_);
      ++frames_;
      now_ += step;
      return SDL_FRect{0, 0, 448, 288};  // the picture at scale 2
    };
  }
  void TearDown() override {
    input_.reset();
    // The renderer draws into the surface, so it has to go first.
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_DestroySurface(surface_);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }

  // The clock only reads now_, so time passes solely where a test or the frame hook adds to it,
  // and the results do not depend on the speed of the machine.
  bool run() {
    return run_splash(renderer_, *input_, map_, splash_, [this] { return now_; });
  }

  std::uint32_t pixel(int x, int y) const {
    // The pitch is in bytes and may exceed the width of a row, so the row is found by bytes before
    // the cast to 32-bit pixels. The mask drops the unused top byte of XRGB8888.
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
  }

  // A quit queued during frame n is read by frame n + 1, which is still drawn and is the last.
  // Tests that want to see frame 5 therefore call this in frame 4.
  static void push_quit() {
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    SDL_PushEvent(&quit);
  }

  std::vector<std::uint32_t> picture() const {
    int w = 0, h = 0;
    const std::vector<std::uint32_t> logo = load_logo(Logo::OnWhite, &w, &h);
    return splash_pixels(logo, w, h);
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::shared_ptr<test::FakeDevices::Shared> devices_ =
      std::make_shared<test::FakeDevices::Shared>();
  std::unique_ptr<ui::Input> input_;
  const ui::InputMap map_ = ui::InputMap::defaults();
  SplashScreen splash_;
  std::function<void(int frame)> on_frame;
  // Not zero, so the splash has to measure from its first reading; taking the clock itself as
  // elapsed time would end the run ten frames early at the default step.
  std::uint64_t now_ = 1000 * kMs;
  std::uint64_t step = 100 * kMs;
  int frames_ = 0;
};

TEST_F(SplashRun, LastsFivePointThreeSecondsWithoutWarmUp) {
  EXPECT_TRUE(run());
  // At 100 ms a frame, frame 53 would fall at 5.3 s, where the splash is over, so frames 0 to 52
  // are drawn.
  EXPECT_EQ(frames_, 53) << "frames at t = 0.0, 0.1, ... 5.2 s";
  EXPECT_EQ(now_, 1000 * kMs + 5300 * kMs);
}

TEST_F(SplashRun, WarmUpStretchesOnlyTheStillPhases) {
  std::vector<int> warm_frames;
  splash_.warm_up = [this, &warm_frames] {
    // The frame hook has already counted this frame when the warm-up is called, hence the minus
    // one.
    warm_frames.push_back(frames_ - 1);
    now_ += 50 * kMs;
    return true;
  };
  EXPECT_TRUE(run());
  EXPECT_EQ(frames_, 53) << "the timeline itself is unchanged";
  // Frames 3 to 11 make 9 calls and frames 20 to 29 make 10. Entries 8 and 9 are checked because
  // they lie on either side of the gap.
  ASSERT_EQ(warm_frames.size(), 19u) << "frames at 0.3-1.1 s and 2.0-2.9 s";
  EXPECT_EQ(warm_frames.front(), 3);
  EXPECT_EQ(warm_frames[8], 11);
  EXPECT_EQ(warm_frames[9], 20);
  EXPECT_EQ(warm_frames.back(), 29);
  // The 19 calls add 950 ms to the clock, yet the frame count stays at 53, so the splash leaves
  // warm-up time out of its timeline.
  EXPECT_EQ(now_ - 1000 * kMs, 5300 * kMs + 19 * 50 * kMs);
}

TEST_F(SplashRun, WarmUpStopsBeingCalledOnceItReturnsFalse) {
  int calls = 0;
  // The third call returns false, and no more may follow although the still phases have room for
  // 19.
  splash_.warm_up = [&calls] { return ++calls < 3; };
  EXPECT_TRUE(run());
  EXPECT_EQ(calls, 3);
}

TEST_F(SplashRun, AQuitEndsTheSplashAfterThatFrame) {
  splash_.warm_up = [] {
    push_quit();
    return false;
  };
  EXPECT_FALSE(run());
  EXPECT_EQ(frames_, 5) << "the warm-up of frame 3 queued the quit, frame 4 was the last";
}

TEST_F(SplashRun, AHeldAtTheStartDoesNotSkipButAFreshPressDoes) {
  constexpr int x_key = SDL_SCANCODE_X;  // the A button's default key
  devices_->keys[x_key] = true;
  // The key counts as held until its release in frame 2, so only the press in frame 5 is new.
  // Unlike a quit, the skip ends the run before the next frame is drawn, which leaves the count at
  // 6.
  on_frame = [this](int frame) {
    if (frame == 2) devices_->keys[x_key] = false;
    if (frame == 5) devices_->keys[x_key] = true;
  };
  EXPECT_TRUE(run()) << "a skip is no quit";
  EXPECT_EQ(frames_, 6) << "the press seen at the start of frame 6 ends the splash";
}

TEST_F(SplashRun, StartsBehindABlackVeil) {
  // Queued before the run, the quit lets just the frame at 0.0 s through, when the veil is still
  // fully black.
  push_quit();
  EXPECT_FALSE(run());
  EXPECT_EQ(frames_, 1);
  for (auto [x, y] : {std::pair{0, 0}, {224, 144}, {447, 287}}) EXPECT_EQ(pixel(x, y), 0u);
}

TEST_F(SplashRun, FullLogoAfterTheVeilLifts) {
  step = 600 * kMs;  // frames at 0.0 and 0.6 s
  on_frame = [](int frame) {
    if (frame == 0) push_quit();
  };
  EXPECT_FALSE(run());
  // The logo at 2 × 157 by 2 × 60 output pixels, drawn 1:1 at (68, 84), over white.
  int w = 0, h = 0;
  const std::vector<std::uint32_t> logo = load_logo(Logo::OnWhite, &w, &h);
  // The expected logo is scaled straight to output size, not to 157 by 60 and then doubled, so a
  // splash that enlarged the small picture would differ from it.
  const std::vector<std::uint32_t> scaled = scale_rom_screen_logo(logo, w, h, 314, 120);
  int worst = 0;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 314; ++x) {
      const std::uint32_t p = scaled[static_cast<std::size_t>(y) * 314 + x];
      // The logo's colours are already multiplied by alpha, so white adds just 255 − alpha to each
      // channel.
      const int white = 255 - static_cast<int>(p >> 24);
      const std::uint32_t got = pixel(68 + x, 84 + y);
      for (int shift : {0, 8, 16}) {
        const int expected = static_cast<int>((p >> shift) & 0xFF) + white;
        worst = std::max(worst, std::abs(expected - static_cast<int>((got >> shift) & 0xFF)));
      }
    }
  }
  EXPECT_LE(worst, 3) << "largest channel difference from the logo composited over white";
  EXPECT_EQ(pixel(67, 150), 0xFFFFFFu) << "white around it";
}

TEST_F(SplashRun, PlainPictureThenTheScreenLook) {
  const std::vector<std::uint32_t> expected = picture();
  step = 500 * kMs;  // frames at 0.0, 0.5, ... : 2.5 s shows the plain picture
  on_frame = [](int frame) {
    if (frame == 4) push_quit();
  };
  EXPECT_FALSE(run());
  int wrong = 0;
  for (int y = 0; y < 144; ++y) {
    for (int x = 0; x < 224; ++x) {
      const std::uint32_t want = expected[static_cast<std::size_t>(y) * 224 + x] & 0xFFFFFF;
      // Compares two opposite corners of each 2 by 2 output block with the same picture pixel;
      // smoothing between neighbours would make them differ.
      wrong += pixel(2 * x, 2 * y) != want || pixel(2 * x + 1, 2 * y + 1) != want;
    }
  }
  EXPECT_EQ(wrong, 0) << "the 224×144 picture at scale 2, nearest-neighbour";

  // At 3.5 s: the filtered picture, then the overlay over the game rectangle.
  splash_.screen_filter = [](std::vector<std::uint32_t>& pixels) {
    for (std::uint32_t& p : pixels) p = ~p & 0xFFFFFF;
  };
  SDL_FRect overlay_rect{};
  int overlays = 0;
  splash_.screen_overlay = [&](const SDL_FRect& rect) {
    overlay_rect = rect;
    ++overlays;
  };
  // The fixture is used for a second run, so the frame count and clock go back to their starting
  // values; otherwise the frame numbers in the hook would no longer match.
  frames_ = 0;
  now_ = 1000 * kMs;
  on_frame = [](int frame) {
    if (frame == 6) push_quit();
  };
  EXPECT_FALSE(run());
  EXPECT_EQ(overlays, 2) << "the frames at 3.0 and 3.5 s";
  EXPECT_EQ((std::vector<float>{overlay_rect.x, overlay_rect.y, overlay_rect.w, overlay_rect.h}),
            (std::vector<float>{0, 0, 448, 288}));
  EXPECT_EQ(pixel(0, 0), ~expected[0] & 0xFFFFFF);
  EXPECT_EQ(pixel(2 * 100 + 1, 2 * 70 + 1), ~expected[70 * 224 + 100] & 0xFFFFFF);

  // At 3.2 s the plain picture still lies over it at half strength: white over black is grey.
  step = 400 * kMs;
  frames_ = 0;
  now_ = 1000 * kMs;
  on_frame = [](int frame) {
    if (frame == 7) push_quit();
  };
  EXPECT_FALSE(run());
  const std::uint32_t grey = pixel(0, 0);
  EXPECT_NEAR(static_cast<int>(grey & 0xFF), 128, 2) << std::hex << grey;
}

// The effective screen look picks the splash's: "ips" multiplies the pixel grid over the game
// rectangle (at scale 2 each picture pixel's second column and second row come out darker),
// "lcd" washes the picture's colours, "off" leaves it plain.
TEST_F(SplashRun, TheScreenLookLaysTheIpsGridOrWashesTheColours) {
  const std::vector<std::uint32_t> expected = picture();
  ASSERT_EQ(expected[0] & 0xFFFFFF, 0xFFFFFFu) << "the corner is white";
  step = 500 * kMs;
  const auto run_to_the_look = [this] {
    frames_ = 0;
    now_ = 1000 * kMs;
    on_frame = [](int frame) {
      if (frame == 6) push_quit();  // the last frame drawn shows the look in full
    };
    EXPECT_FALSE(run());
  };

  // Outlives the runs that draw with it; its build counter is read after a run with many frames to
  // show that the grid was kept.
  LcdGrid grid;
  add_screen_look(splash_, kScreenIps, renderer_, grid);
  // Each call sets the look anew: a callback that the chosen look does not use ends up empty, even
  // if the look before had set it.
  EXPECT_FALSE(splash_.screen_filter);
  run_to_the_look();
  EXPECT_EQ(grid.builds(), 1) << "built once for the rectangle, then reused";
  const std::uint32_t first = pixel(0, 0);
  // At scale 2 the odd columns and rows are the second of each picture pixel. All three points lie
  // above the logo, over white, so only the grid can darken them.
  for (const auto& [x, y] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{201, 0}}) {
    const std::uint32_t darker = pixel(x, y);
    EXPECT_LT(darker & 0xFF, first & 0xFF) << x << "," << y << ": " << std::hex << darker;
    EXPECT_LT((darker >> 8) & 0xFF, (first >> 8) & 0xFF) << x << "," << y;
  }
  EXPECT_EQ(pixel(2, 2), first) << "every picture pixel has the same grid";

  add_screen_look(splash_, kScreenLcd, renderer_, grid);
  EXPECT_FALSE(splash_.screen_overlay);
  run_to_the_look();
  // The wash is worked out for the corner pixel alone, because its result does not depend on the
  // neighbours.
  std::vector<std::uint32_t> washed = {expected[0]};
  fstn_color(washed, kFstnAmount);
  EXPECT_EQ(pixel(0, 0), washed[0] & 0xFFFFFF);
  EXPECT_EQ(pixel(1, 1), washed[0] & 0xFFFFFF) << "no grid";

  add_screen_look(splash_, kScreenOff, renderer_, grid);
  EXPECT_FALSE(splash_.screen_filter);
  EXPECT_FALSE(splash_.screen_overlay);
  run_to_the_look();
  EXPECT_EQ(pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(pixel(1, 1), 0xFFFFFFu);
}

// The real thing: a window under the display (Xvfb in CI), SDL's dummy audio, the default
// renderer, a virtual gamepad whose South button (the A button) skips the splash.
TEST(SplashWindow, SkippedByTheAButtonOfAGamepad) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    GTEST_SKIP() << "no display (run under xvfb-run)";
  }
  // Set before the audio subsystem starts, since SDL picks its driver at that point.
  test::ScopedEnv audio("SDL_AUDIO_DRIVER", "dummy");
  // Left initialised for the rest of the process: shutting video down unloads X11 and Mesa,
  // whose own allocations LeakSanitizer could then no longer attribute (or suppress).
  static const bool initialised =
      SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_GAMEPAD);
  ASSERT_TRUE(initialised) << SDL_GetError();
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  ASSERT_TRUE(SDL_CreateWindowAndRenderer("splash test", 448, 288, 0, &window, &renderer))
      << SDL_GetError();
  SDL_SetRenderVSync(renderer, 1);

  const SDL_JoystickID id = test::attach_virtual_gamepad("tamrok splash pad");
  ASSERT_NE(id, 0u) << SDL_GetError();
  SDL_Joystick* joystick = SDL_OpenJoystick(id);
  ASSERT_NE(joystick, nullptr) << SDL_GetError();

  {
    // The block ends the life of the input before the joystick is closed and detached below.
    ui::Input input(0);
    const ui::InputMap map = ui::InputMap::defaults();
    SplashScreen splash;
    splash.game_rect = [](int width, int height) {
      const float scale = std::min(width / 224.0f, height / 144.0f);
      return SDL_FRect{(width - 224 * scale) / 2, (height - 144 * scale) / 2, 224 * scale,
                       144 * scale};
    };
    int warm_ups = 0;
    splash.warm_up = [&] {
      // Pressed from the first warm-up and not before the run, because a button already down at
      // the start does not skip the splash.
      if (++warm_ups == 1) SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_SOUTH, true);
      return true;
    };
    // The splash's own clock moves 4 ms at every look, so a slow (loaded, sanitized, software
    // rendered) machine cannot stretch the timeline past the point the test measures.
    std::uint64_t clock_ns = 0;
    // Time here depends on how often the splash reads the clock, 250 readings making one second.
    const auto clock = [&clock_ns] { return clock_ns += 4'000'000; };
    EXPECT_TRUE(run_splash(renderer, input, map, splash, clock));
    const double seconds = static_cast<double>(clock_ns) / 1e9;
    // Without a warm-up call the button would never have been pressed, and the time limit below
    // would say nothing about the skip.
    EXPECT_GE(warm_ups, 1);
    EXPECT_LT(seconds, 4.0) << "the press at the start should have ended the 5.3 s splash";
  }
  SDL_CloseJoystick(joystick);
  SDL_DetachVirtualJoystick(id);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
}

}  // namespace
}  // namespace tamrok::app
