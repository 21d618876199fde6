// The splash's timeline and drawing.
#include "app/shell/splash.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "app/rom/rom_screen_picture.h"
#include "present/ordinary_picture.h"
#include "ui/input_state.h"

namespace tamrok::app {
namespace {

// The timeline, in nanoseconds of splash time (wall time minus the time lent to warm_up).
constexpr std::int64_t kVeilEnd = 300'000'000;         // black veil lifts from the full logo
// Each boundary must lie above the one before: draw tests them in ascending order and measures a
// phase's progress from its own start.
constexpr std::int64_t kMosaicStart = 1'200'000'000;   // the logo coarsens into the grid
constexpr std::int64_t kPictureStart = 2'000'000'000;  // the plain 224×144 picture
constexpr std::int64_t kScreenStart = 3'000'000'000;   // the handheld screen's look fades in
constexpr std::int64_t kScreenFade = 400'000'000;
constexpr std::int64_t kFadeOutStart = 4'800'000'000;  // fade to black
constexpr std::int64_t kFadeOut = 500'000'000;
constexpr std::int64_t kEnd = 5'300'000'000;

// A double holds these nanosecond counts exactly; 5.3 seconds is already more than a 32-bit
// integer can count.
constexpr double seconds(std::int64_t ns) {
  return static_cast<double>(ns) / 1e9;
}

// The picture stands still in these two phases, so warm-up work goes there.
bool lends_time(std::int64_t t) {
  // Half-open ranges, 0.3 to 1.2 s and 2.0 to 3.0 s. A slow warm-up step holds the last frame on
  // screen, which would show as a stutter during the veil, the mosaic or the fades.
  return (t >= kVeilEnd && t < kMosaicStart) || (t >= kPictureStart && t < kScreenStart);
}

// The splash's textures, released when it ends.
class Splash {
 public:
  // The renderer is borrowed and must outlive this object, since the destructor hands its textures
  // back to SDL.
  Splash(SDL_Renderer* renderer, std::vector<std::uint32_t> logo, int width, int height)
      : renderer_(renderer), logo_(std::move(logo)), width_(width), height_(height) {}

  ~Splash() {
    for (auto& [key, texture] : logo_textures_) SDL_DestroyTexture(texture);
    if (screen_ != nullptr) SDL_DestroyTexture(screen_);
    if (plain_ != nullptr) SDL_DestroyTexture(plain_);
  }
  // A copy would hold the same raw texture pointers and destroy them a second time.
  Splash(const Splash&) = delete;
  Splash& operator=(const Splash&) = delete;

  // Called once, before the first draw. The plain texture is uploaded first because the filter
  // rewrites the pixels in place, and the cross-fade at 3.0 s needs both versions.
  void make_pictures(const SplashScreen& splash) {
    std::vector<std::uint32_t> pixels = splash_pixels(logo_, width_, height_);
    plain_ = picture_texture(pixels);
    if (splash.screen_filter) splash.screen_filter(pixels);
    screen_ = picture_texture(pixels);
  }

  // One frame at splash time t. `game` is the picture's rectangle in the output, k its scale,
  // `logo` the logo's rectangle in the output, `place` its place in the picture.
  void draw(std::int64_t t, const SplashScreen& splash, const SDL_FRect& game, float k,
            const SDL_FRect& logo, const SDL_Rect& place, int output_width, int output_height) {
    if (t < kMosaicStart) {
      // Resamples to the size the logo has on the output, but never above its source size; beyond
      // that the renderer stretches the texture. With k = 4 and a place 157 wide the texture is
      // 628 wide.
      const int w = std::min(width_, static_cast<int>(std::floor(k * place.w + 0.5f)));
      const int h = std::min(height_, static_cast<int>(std::floor(k * place.h + 0.5f)));
      if (w >= 1 && h >= 1) draw_texture(logo_texture(w, h, false), logo);
      if (t < kVeilEnd) veil(1.0 - seconds(t) / seconds(kVeilEnd), output_width, output_height);
    } else if (t < kPictureStart) {
      // Progress through the mosaic, 0 at 1.2 s and 1 at 2.0 s. At 1.6 s it is 0.5, so with k = 4
      // and a 157×60 place the texture is 314×120, stretched over the same rectangle as before.
      const float m =
          static_cast<float>(seconds(t - kMosaicStart) / seconds(kPictureStart - kMosaicStart));
      const int n = splash_mosaic_width(place.w, m, k);
      const int h =
          std::max(1, static_cast<int>(std::lround(static_cast<double>(n) * place.h / place.w)));
      draw_texture(logo_texture(n, h, true), logo);
    } else if (t < kScreenStart) {
      draw_texture(plain_, game);
    } else {
      draw_texture(screen_, game);
      if (splash.screen_overlay) splash.screen_overlay(game);
      const double f = seconds(t - kScreenStart) / seconds(kScreenFade);
      // The plain picture goes on top of the screen look and its overlay, opaque at 3.0 s, at 0.75
      // at 3.1 s and gone from 3.4 s, so both appear together. The alpha is a lasting property of
      // the texture, hence the reset afterwards.
      if (f < 1.0 && plain_ != nullptr) {
        SDL_SetTextureAlphaModFloat(plain_, static_cast<float>(1.0 - f));
        draw_texture(plain_, game);
        SDL_SetTextureAlphaModFloat(plain_, 1.0f);
      }
      // A frame can be drawn slightly after kEnd, because the loop checks the end before it reads
      // the next frame's time; the cap keeps the veil at full black then.
      if (t > kFadeOutStart) {
        veil(std::min(1.0, seconds(t - kFadeOutStart) / seconds(kFadeOut)), output_width,
             output_height);
      }
    }
  }

 private:
  SDL_Texture* picture_texture(const std::vector<std::uint32_t>& pixels) {
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888,
                                             SDL_TEXTUREACCESS_STATIC, kSplashWidth, kSplashHeight);
    if (texture == nullptr) return nullptr;
    // The pitch is in bytes, four a pixel. The vector must still hold 224×144 words here, so a
    // screen filter may change values but not the length.
    SDL_UpdateTexture(texture, nullptr, pixels.data(), kSplashWidth * 4);
    // Pixel-art sampling (SDL_SCALEMODE_PIXELART) only arrives with SDL 3.4; nearest-neighbour
    // keeps the handheld's pixels square at the integer scales the game rectangle uses.
    SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_NEAREST);
    // Without blending, the alpha set during the cross-fade would have no effect.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
  }

  // The logo resampled from its full size, made on first use and kept for the splash. The
  // resampler's premultiplied result goes back to straight alpha for plain blending.
  SDL_Texture* logo_texture(int w, int h, bool pixelated) {
    // The sampling mode is part of the key because it is set on the texture itself: the same size
    // may be needed both smooth and blocky.
    const auto key = std::make_tuple(w, h, pixelated);
    if (auto it = logo_textures_.find(key); it != logo_textures_.end()) return it->second;
    std::vector<std::uint32_t> pixels = scale_rom_screen_logo(logo_, width_, height_, w, h);
    for (std::uint32_t& p : pixels) {
      const std::uint32_t a = p >> 24;
      // A fully transparent pixel has no colour to recover, and the division below needs a nonzero
      // alpha.
      if (a == 0) {
        p = 0;
        continue;
      }
      // Divides by alpha, rounding to nearest: c = 64 at a = 128 gives (16320 + 64) / 128 = 128.
      // The cap keeps a channel larger than its alpha from spilling into the neighbouring byte.
      auto straight = [a](std::uint32_t c) {
        return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
      };
      p = a << 24 | straight((p >> 16) & 0xFF) << 16 | straight((p >> 8) & 0xFF) << 8 |
          straight(p & 0xFF);
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (texture == nullptr) return nullptr;  // tried again at the next use
    SDL_UpdateTexture(texture, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Nearest sampling gives the mosaic hard-edged blocks; linear smooths the full logo where it
    // is stretched.
    SDL_SetTextureScaleMode(texture, pixelated ? SDL_SCALEMODE_NEAREST : SDL_SCALEMODE_LINEAR);
    logo_textures_.emplace(key, texture);
    return texture;
  }

  // A texture that could not be made is skipped, and the timeline runs on without it.
  void draw_texture(SDL_Texture* texture, const SDL_FRect& target) {
    if (texture != nullptr) SDL_RenderTexture(renderer_, texture, nullptr, &target);
  }

  // Black over the whole output, at alpha 0 (clear) to 1 (opaque). It relies on the blend draw
  // mode run_splash sets each frame; otherwise the fill would be solid black.
  void veil(double alpha, int output_width, int output_height) {
    const long a = std::lround(alpha * 255.0);
    if (a <= 0) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, static_cast<Uint8>(std::min(a, 255L)));
    const SDL_FRect all{0, 0, static_cast<float>(output_width), static_cast<float>(output_height)};
    SDL_RenderFillRect(renderer_, &all);
  }

  SDL_Renderer* renderer_;
  std::vector<std::uint32_t> logo_;
  int width_;
  int height_;
  SDL_Texture* plain_ = nullptr;
  SDL_Texture* screen_ = nullptr;
  std::map<std::tuple<int, int, bool>, SDL_Texture*> logo_textures_;
};

}  // namespace

SDL_FRect splash_logo_rect(int output_width, int output_height, int logo_width, int logo_height) {
  if (output_width <= 0 || output_height <= 0 || logo_width <= 0 || logo_height <= 0) return {};
  // The tighter side decides. A 1848×706 logo in 1920×1080 gets min(1.071, 0.727), so it is 1344
  // wide, about 513 high, and starts at x = 288.
  const float scale =
      std::min(0.7f * static_cast<float>(output_height) / static_cast<float>(logo_height),
               0.7f * static_cast<float>(output_width) / static_cast<float>(logo_width));
  const float w = static_cast<float>(logo_width) * scale;
  const float h = static_cast<float>(logo_height) * scale;
  return {(static_cast<float>(output_width) - w) / 2, (static_cast<float>(output_height) - h) / 2,
          w, h};
}

SDL_Rect splash_pixel_rect(int logo_width, int logo_height) {
  if (logo_width <= 0 || logo_height <= 0) return {};
  const float lw = static_cast<float>(logo_width);
  const float lh = static_cast<float>(logo_height);
  // 100.8 and 156.8 are 70 % of 144 and 224. For a 1848×706 logo the width limits, s is about
  // 0.0848, and the result is 157×60 at (34, 42).
  const float s = std::min(100.8f / lh, 156.8f / lw);
  return {static_cast<int>(std::lround((kSplashWidth - s * lw) / 2)),
          static_cast<int>(std::lround((kSplashHeight - s * lh) / 2)),
          static_cast<int>(std::lround(s * lw)), static_cast<int>(std::lround(s * lh))};
}

int splash_mosaic_width(int w, float progress, float scale) {
  if (progress >= 1.0f || scale <= 1.0f) return w;
  const double p = progress > 0.0f ? progress : 0.0;  // also for a progress that is not a number
  // Progress is cut to twelfths, so the width falls by a constant ratio each step. For w = 157 and
  // scale 4: 628 at progress 0, 314 at 0.5 and 176 at 0.95.
  const double exponent = 1.0 - std::floor(12.0 * p) / 12.0;
  return std::max(
      w, static_cast<int>(std::lround(std::pow(static_cast<double>(scale), exponent) * w)));
}

std::vector<std::uint32_t> splash_pixels(const std::vector<std::uint32_t>& logo, int width,
                                         int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kSplashWidth) * kSplashHeight,
                                    0x00FFFFFF);
  const SDL_Rect place = splash_pixel_rect(width, height);
  const std::vector<std::uint32_t> scaled =
      scale_rom_screen_logo(logo, width, height, place.w, place.h);
  // With nothing to lay down the picture stays plain white.
  if (scaled.empty()) return pixels;
  for (int row = 0; row < place.h; ++row) {
    for (int column = 0; column < place.w; ++column) {
      const int x = place.x + column;
      const int y = place.y + row;
      if (x < 0 || x >= kSplashWidth || y < 0 || y >= kSplashHeight) continue;
      // Premultiplied over white: each channel plus the white that shows through.
      const std::uint32_t p = scaled[static_cast<std::size_t>(row) * place.w + column];
      // A premultiplied channel is at most its alpha, so the sum stays within 255 and cannot carry
      // into the next channel. Alpha 128 with channel 64 gives 64 + 127 = 191.
      const std::uint32_t white = 255 - (p >> 24);
      pixels[static_cast<std::size_t>(y) * kSplashWidth + x] = (((p >> 16) & 0xFF) + white) << 16 |
                                                               (((p >> 8) & 0xFF) + white) << 8 |
                                                               ((p & 0xFF) + white);
    }
  }
  return pixels;
}

bool run_splash(SDL_Renderer* renderer, ui::Input& input, const ui::InputMap& map,
                const SplashScreen& splash, const std::function<std::uint64_t()>& now_ns) {
  // A splash that cannot play returns true, as a finished one does; false is kept for a quit.
  if (!splash.game_rect) {
    SDL_Log("splash: no game rectangle given");
    return true;
  }
  int logo_width = 0;
  int logo_height = 0;
  std::vector<std::uint32_t> logo = load_logo(Logo::OnWhite, &logo_width, &logo_height);
  if (logo.empty()) return true;
  const SDL_Rect place = splash_pixel_rect(logo_width, logo_height);
  Splash player(renderer, std::move(logo), logo_width, logo_height);
  player.make_pictures(splash);

  // A button already down at the start does not skip; it has to be released and pressed again.
  bool a_was_held = input.button_held(map, ui::WscButton::a);
  // Read after the textures are made, so that work takes nothing from the timeline.
  std::uint64_t start = now_ns();
  bool warming = static_cast<bool>(splash.warm_up);
  bool quit = false;
  for (;;) {
    // Only this round's events count. A quit that arrives together with the skipping press still
    // makes the result false.
    quit = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      input.handle_event(event);
      if (event.type == SDL_EVENT_QUIT) quit = true;
    }
    input.take_menu_actions(static_cast<double>(now_ns()) / 1e9);
    const bool a_held = input.button_held(map, ui::WscButton::a);
    if (a_held && !a_was_held) break;  // skipped
    a_was_held = a_held;

    const auto t = static_cast<std::int64_t>(now_ns() - start);
    int output_width = 1;
    int output_height = 1;
    SDL_GetCurrentRenderOutputSize(renderer, &output_width, &output_height);
    const SDL_FRect game = splash.game_rect(output_width, output_height);
    const float k = game.w / kSplashWidth;
    // Maps the logo's place from picture pixels to the output, so the logo and the mosaic lie
    // where the 224×144 picture shows them.
    const SDL_FRect logo_rect{game.x + k * static_cast<float>(place.x),
                              game.y + k * static_cast<float>(place.y),
                              k * static_cast<float>(place.w), k * static_cast<float>(place.h)};
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderClear(renderer);
    player.draw(t, splash, game, k, logo_rect, place, output_width, output_height);
    SDL_RenderPresent(renderer);

    // Runs after the present, so the still frame is already visible while the step works. Once
    // warm_up returns false it is not called again.
    if (warming && lends_time(t)) {
      const std::uint64_t before = now_ns();
      warming = splash.warm_up();
      // A 40 ms step moves the start 40 ms later, so the next frame continues at nearly the same
      // splash time.
      start += now_ns() - before;  // the warm-up's time does not count against the timeline
    }
    if (static_cast<std::int64_t>(now_ns() - start) >= kEnd || quit) break;
  }
  return !quit;
}

// Clears both hooks first, so no earlier look lingers; other values leave them empty. Call it
// before run_splash, which applies the filter once while making the textures and the overlay on
// every frame from 3.0 s.
void add_screen_look(SplashScreen& splash, int screen_look, SDL_Renderer* renderer, LcdGrid& grid) {
  splash.screen_filter = nullptr;
  splash.screen_overlay = nullptr;
  if (screen_look == kScreenLcd) {
    splash.screen_filter = [](std::vector<std::uint32_t>& pixels) {
      fstn_color(pixels, kFstnAmount);
    };
  } else if (screen_look == kScreenIps) {
    splash.screen_overlay = [renderer, &grid](const SDL_FRect& rect) {
      grid.draw(renderer, rect, 1.0f);
    };
  }
}

bool run_splash(SDL_Renderer* renderer, ui::Input& input, const ui::InputMap& map,
                const SplashScreen& splash) {
  return run_splash(renderer, input, map, splash, [] { return SDL_GetTicksNS(); });
}

}  // namespace tamrok::app
