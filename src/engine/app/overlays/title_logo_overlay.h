#pragma once

// The title screen's logo at eight times its resolution, over the logo area of the game
// rectangle at the Enhanced level. The overlay watches the title picture; once it has been
// steady for a few frames it builds the logo (game::TitleLogo) on a worker thread, uploads it in
// bands of 96 rows, one band a frame, and fades it in after a second of title. The logo is built
// once a run; the texture follows the renderer's life.

#include <SDL3/SDL_rect.h>

#include <cstdint>
#include <future>
#include <vector>

#include "core/png.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace tamrok::app {

class TitleLogoOverlay {
 public:
  static constexpr int kBandRows = 96;
  static constexpr int kSteadyFrames = 8;      // equal comparisons before the build starts
  static constexpr int kBrightEnough = 200;    // a dark title (fading in) is not the logo yet
  static constexpr float kSettleSeconds = 1.0f;
  static constexpr float kFadeInSeconds = 2.5f;
  static constexpr float kFadeOutPerSecond = 4.0f;

  TitleLogoOverlay() = default;
  ~TitleLogoOverlay();
  TitleLogoOverlay(const TitleLogoOverlay&) = delete;
  TitleLogoOverlay& operator=(const TitleLogoOverlay&) = delete;

  bool prepare(SDL_Renderer* renderer);
  bool reset_renderer(SDL_Renderer* renderer);
  // `picture`: the machine's 224×144 picture while the title shows (else anything); `now` in
  // nanoseconds; `synchronous` builds and shows at once (fixture runs).
  void observe(bool title_showing, const std::vector<std::uint32_t>& picture, std::uint64_t now,
               bool synchronous);
  void draw(SDL_Renderer* renderer, const SDL_FRect& rect, float opacity);
  void shutdown();

  // What the frame loop and the tests read.
  const RgbaImage& logo() const { return logo_; }
  bool building() const { return pending_.valid(); }
  int uploaded_rows() const { return uploaded_rows_; }
  int steady_count() const { return steady_count_; }
  float title_time() const { return title_time_; }
  float brightness_ratio() const { return brightness_ratio_; }
  float shown_alpha() const { return shown_alpha_; }
  bool visible() const { return visible_; }
  SDL_Texture* texture() const { return texture_; }

 private:
  bool upload_rows(int first, int count);
  void destroy_texture();

  RgbaImage logo_;
  std::future<RgbaImage> pending_;
  SDL_Texture* texture_ = nullptr;
  int uploaded_rows_ = 0;
  std::vector<std::uint32_t> snapshot_;
  int steady_count_ = 0;
  float title_time_ = 0.0f;
  int reference_pixel_ = 0;
  float reference_brightness_ = 0.0f;
  float brightness_ratio_ = 1.0f;
  float shown_alpha_ = 0.0f;
  bool visible_ = false;
  std::uint64_t last_time_ = 0;
  bool seen_time_ = false;
  bool title_valid_ = false;
  bool synchronous_ = false;
};

}  // namespace tamrok::app
