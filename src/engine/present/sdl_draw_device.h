#pragma once

// The frame drawing's device on the program's renderer: the ordinary picture's native texture,
// sharp scaler and LCD grid, and the options backdrop texture.

#include <functional>
#include <utility>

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

  SDL_Renderer* renderer() const override;
  void clear(std::uint8_t r, std::uint8_t g, std::uint8_t b) override;
  void upload_ordinary() override;
  void ordinary(const SDL_FRect& rect, float scale, bool present) override;
  void backdrop(const SDL_FRect& cover) override;
  void lcd_grid(const SDL_FRect& rect, float strength) override;
  void lcd_wash(const SDL_FRect& rect) override;
  void begin_game() override;
  void end_game() override;

 private:
  PresentationRenderer& presenter_;
  app::OrdinaryPicture& picture_;
  SDL_Texture* backdrop_;
  std::function<void()> upload_;
};

}  // namespace tamrok
