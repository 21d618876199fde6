/*
 * Watches the emulated title picture and, once its logo area holds still, builds a replacement
 * logo from it that fades in over the original. observe runs the state: it compares frames, starts
 * the build on another thread, collects the result and moves the fade. draw uploads the finished
 * pixels a band at a time and renders them with the alpha and brightness observe left. The two
 * depend on each other: outside synchronous mode, observe raises the alpha only when all rows are
 * uploaded, so draw must be called while the logo is still invisible. A built logo is kept when
 * the title goes away and reused when it returns.
 */
#include "app/overlays/title_logo_overlay.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "core/cpu_scope.h"
#include "core/debug_log.h"
#include "core/startup_timing.h"
#include "game/ui/compositor/title_logo.h"

namespace tamrok::app {
namespace {

using game::TitleLogo;

constexpr int kPictureWidth = 224;
constexpr int kPictureHeight = 144;

int largest_channel(std::uint32_t p) {
  return std::max({static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                   static_cast<int>(p & 0xFF)});
}

bool fresh_presentation() {
  const char* value = std::getenv("TAMROK_PRESENTATION_FRESH");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

TitleLogoOverlay::~TitleLogoOverlay() {
  destroy_texture();
  // A running build is waited for: its thread reads nothing of ours, but must not outlive the
  // program's teardown.
  if (pending_.valid()) pending_.wait();
}

// The row count is reset with the texture because a new one holds none of the logo. The pixels
// stay in `logo_`, ready to be uploaded again.
void TitleLogoOverlay::destroy_texture() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  uploaded_rows_ = 0;
}

bool TitleLogoOverlay::prepare(SDL_Renderer* renderer) {
  startup::Stage stage("title overlay preparation");
  if (texture_ != nullptr) return true;
  texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                               TitleLogo::kWidth, TitleLogo::kHeight);
  uploaded_rows_ = 0;
  if (texture_ == nullptr) return false;
  return SDL_SetTextureScaleMode(texture_, SDL_SCALEMODE_LINEAR) &&
         SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
}

bool TitleLogoOverlay::reset_renderer(SDL_Renderer* renderer) {
  destroy_texture();
  if (!prepare(renderer)) return false;
  // Uploads the whole logo at once. If that fails, the row count stays 0 and draw starts again
  // band by band.
  if (logo_.height > 0 && upload_rows(0, logo_.height)) uploaded_rows_ = logo_.height;
  return true;
}

void TitleLogoOverlay::shutdown() { destroy_texture(); }

// The band starts `first` rows into both the texture and the pixels; the last argument is the row
// pitch in bytes, four per pixel.
bool TitleLogoOverlay::upload_rows(int first, int count) {
  if (texture_ == nullptr || count <= 0) return false;
  const SDL_Rect band{0, first, logo_.width, count};
  return SDL_UpdateTexture(texture_, &band,
                           logo_.pixels.data() + static_cast<std::size_t>(first) * logo_.width,
                           logo_.width * 4);
}

void TitleLogoOverlay::observe(bool title_showing, const std::vector<std::uint32_t>& picture,
                               std::uint64_t now, bool synchronous) {
  CpuScope scope("TitleLogoOverlay::observe", 0);
  // Synchronous mode blocks until the build ends; otherwise the zero timeout only polls. get()
  // leaves the future invalid, so a result is collected once.
  if (pending_.valid() &&
      (synchronous || pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
    logo_ = pending_.get();
  }
  synchronous_ = synchronous;
  // The first call has no earlier time to subtract and counts as zero seconds.
  const float dt = seen_time_ ? static_cast<float>(static_cast<double>(now - last_time_) / 1e9) : 0.0f;
  seen_time_ = true;
  last_time_ = now;

  float target = 0.0f;
  if (title_showing &&
      picture.size() == static_cast<std::size_t>(kPictureWidth * kPictureHeight)) {
    title_valid_ = true;
    title_time_ += dt;
    // Compared in place and copied only when it changed: a steady title costs one pass.
    constexpr std::size_t kAreaPixels =
        static_cast<std::size_t>(TitleLogo::kAreaWidth) * TitleLogo::kAreaHeight;
    // The size test also guards the comparison below: after the title has gone the snapshot is
    // empty and must not be read.
    bool same = snapshot_.size() == kAreaPixels;
    for (int y = 0; y < TitleLogo::kAreaHeight && same; ++y) {
      same = std::equal(picture.begin() + y * kPictureWidth + TitleLogo::kAreaX,
                        picture.begin() + y * kPictureWidth + TitleLogo::kAreaX + TitleLogo::kAreaWidth,
                        snapshot_.begin() + y * TitleLogo::kAreaWidth);
    }
    if (!same) {
      snapshot_.resize(kAreaPixels);
      for (int y = 0; y < TitleLogo::kAreaHeight; ++y) {
        std::copy_n(picture.begin() + y * kPictureWidth + TitleLogo::kAreaX, TitleLogo::kAreaWidth,
                    snapshot_.begin() + y * TitleLogo::kAreaWidth);
      }
    }
    // Counts consecutive unchanged frames; one changed pixel in the area starts the count again.
    steady_count_ = same ? steady_count_ + 1 : 0;

    if (logo_.pixels.empty() && !pending_.valid() &&
        (steady_count_ >= kSteadyFrames || synchronous)) {
      int brightest = 0;
      // Starting at -1 lets even a black area select a pixel, and the strict comparison keeps the
      // first of equally bright ones.
      int best = -1;
      for (std::size_t i = 0; i < snapshot_.size(); ++i) {
        const int v = largest_channel(snapshot_[i]);
        if (v > best) {
          best = v;
          brightest = static_cast<int>(i);
        }
      }
      // A steady but dark area, such as a title not yet faded in, starts no build; the test is
      // repeated on the following frames.
      if (best >= kBrightEnough) {
        if (synchronous) {
          logo_ = TitleLogo::build(picture);
        } else {
          // The thread works on its own copy, because the caller's picture may change while the
          // build runs.
          pending_ = std::async(std::launch::async,
                                [copy = picture] { return TitleLogo::build(copy); });
        }
        reference_pixel_ = brightest;
        reference_brightness_ = static_cast<float>(best);
      }
    }
    if (reference_brightness_ > 0.0f) {
      // Makes the logo follow the title's own fades: if the reference pixel was 240 at build time
      // and is now 120, the ratio is 0.5. The cap keeps a brighter pixel from exceeding full
      // brightness.
      brightness_ratio_ = std::min(
          static_cast<float>(largest_channel(snapshot_[static_cast<std::size_t>(reference_pixel_)])) /
              reference_brightness_,
          1.0f);
    }
    if (logo_.pixels.empty()) {
      visible_ = false;
    } else if (synchronous) {
      visible_ = true;
      target = 1.0f;
    } else if (title_time_ >= kSettleSeconds) {
      // The logo stays hidden until draw has uploaded its last row, so the fade does not begin on
      // a partial picture.
      visible_ = uploaded_rows_ == logo_.height;
      target = visible_ ? 1.0f : 0.0f;
    } else {
      visible_ = false;
    }
  } else {
    // Leaving the title clears the timing and the snapshot, so a return has to settle again, but
    // the built logo remains.
    title_valid_ = false;
    steady_count_ = 0;
    title_time_ = 0.0f;
    snapshot_.clear();
    visible_ = false;
  }

  if (synchronous) {
    shown_alpha_ = target;
  } else if (target > shown_alpha_) {
    // Both directions stop exactly at the target. Fading in takes kFadeInSeconds from 0 to 1, and
    // a frame with dt 0 changes nothing.
    shown_alpha_ = std::min(shown_alpha_ + dt / kFadeInSeconds, target);
  } else {
    shown_alpha_ = std::max(shown_alpha_ - kFadeOutPerSecond * dt, target);
  }
}

void TitleLogoOverlay::draw(SDL_Renderer* renderer, const SDL_FRect& rect, float opacity) {
  CpuScope scope("TitleLogoOverlay::draw", 0);
  if (logo_.pixels.empty()) return;
  if (texture_ != nullptr) {
    float w = 0.0f;
    float h = 0.0f;
    // A texture whose size differs from the logo's cannot take its rows, so it is dropped, which
    // also restarts the upload.
    if (!SDL_GetTextureSize(texture_, &w, &h) || static_cast<int>(w) != logo_.width ||
        static_cast<int>(h) != logo_.height) {
      destroy_texture();
    }
  }
  if (texture_ == nullptr && !prepare(renderer)) return;

  // One band a frame keeps the upload's cost off any single frame.
  if (uploaded_rows_ < logo_.height) {
    const int rest = logo_.height - uploaded_rows_;
    const int band = synchronous_ || rest < kBandRows ? rest : kBandRows;
    if (!upload_rows(uploaded_rows_, band)) {
      debug_log::errorf("gpu", "Title logo upload failed: %s", SDL_GetError());
      return;
    }
    uploaded_rows_ += band;
    // Nothing is rendered until the last band is in, since the remaining rows have no logo pixels
    // yet.
    if (uploaded_rows_ < logo_.height) return;
  }

  const float s = shown_alpha_;
  // Eases the linear fade at both ends: 0.25 becomes about 0.16, 0.5 stays 0.5, and 0 and 1 are
  // unchanged.
  const float a = s * s * (3.0f - 2.0f * s) * opacity;
  if (fresh_presentation() && !upload_rows(0, logo_.height)) return;
  if (a <= 0.0f) return;
  // Maps the logo area from picture pixels to the rectangle on screen. With a rectangle 448 wide,
  // one picture pixel covers two units. The area begins at the picture's top row, so y needs no
  // offset.
  const SDL_FRect destination{rect.x + rect.w * TitleLogo::kAreaX / kPictureWidth, rect.y,
                              rect.w * TitleLogo::kAreaWidth / kPictureWidth,
                              rect.h * TitleLogo::kAreaHeight / kPictureHeight};
  SDL_SetTextureAlphaModFloat(texture_, a);
  // Scaling the three channels equally dims the logo with the title without shifting its colours.
  SDL_SetTextureColorModFloat(texture_, brightness_ratio_, brightness_ratio_, brightness_ratio_);
  if (!SDL_RenderTexture(renderer, texture_, nullptr, &destination)) {
    debug_log::errorf("gpu", "Title logo draw failed: %s", SDL_GetError());
  }
}

}  // namespace tamrok::app
