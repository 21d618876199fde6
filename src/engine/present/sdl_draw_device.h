#pragma once

// The frame drawing's device on the program's renderer: the ordinary picture's native texture,
// sharp scaler and LCD grid, the options backdrop texture, the zoom backdrop and the battle
// wipe's snapshot.

#include <functional>
#include <utility>

#include "present/battle_wipe.h"
#include "present/frame_drawing.h"
#include "present/ordinary_picture.h"

namespace tamrok {

class PresentationRenderer;

class SdlDrawDevice final : public DrawDevice {
 public:
  // `upload_ordinary` moves a pending ordinary picture into the native texture.
  SdlDrawDevice(PresentationRenderer& presenter, app::OrdinaryPicture& picture,
                SDL_Texture* backdrop, std::function<void()> upload_ordinary)
      : presenter_(presenter),
        picture_(picture),
        backdrop_(backdrop),
        upload_(std::move(upload_ordinary)) {}

  // The battle wipe and the handheld's captured layers it redraws by; without them no wipe is
  // armed or drawn.
  void set_wipe(app::BattleWipe* wipe, const app::WipeLayers& layers) {
    wipe_ = wipe;
    layers_ = layers;
  }
  // The zoom backdrop; without it the options menu shows its own backdrop.
  void set_zoom(app::ZoomBackdrop* zoom) { zoom_ = zoom; }

  SDL_Renderer* renderer() const override;
  void clear(std::uint8_t r, std::uint8_t g, std::uint8_t b) override;
  void upload_ordinary() override;
  void ordinary(const SDL_FRect& rect, float scale, bool present) override;
  void backdrop(const SDL_FRect& cover) override;
  void lcd_grid(const SDL_FRect& rect, float strength) override;
  void lcd_wash(const SDL_FRect& rect) override;
  void begin_game() override;
  void end_game() override;
  bool wipe_holds(std::uint64_t generation, int map) const override;
  bool wipe_begin(int width, int height, std::uint64_t generation, int map,
                  const SDL_FRect& rect) override;
  void wipe_draw(const SDL_FRect& rect, float alpha) override;
  void wipe_finish() override;
  bool zoom_begin(int width, int height, float scale) override;
  void zoom_finish(const SDL_FRect& cover) override;
  void vignette(const SDL_FRect& rect, const SDL_FRect& zoomed, float zoom,
                std::uint32_t border) override;
  void set_clip(const SDL_FRect* clip) override;
  void plain_copy(const SDL_FRect& rect, float scale) override;

 private:
  PresentationRenderer& presenter_;
  app::OrdinaryPicture& picture_;
  SDL_Texture* backdrop_;
  std::function<void()> upload_;
  app::BattleWipe* wipe_ = nullptr;
  app::WipeLayers layers_;
  app::ZoomBackdrop* zoom_ = nullptr;
  SDL_Texture* zoom_previous_ = nullptr;  // the target before the zoom backdrop took the frame
};

}  // namespace tamrok
