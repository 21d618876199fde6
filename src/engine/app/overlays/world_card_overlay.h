#pragma once

// The world cards' lettering on the GPU over the game rectangle: both resolutions of the host's
// art, revealed as the game's wave passes (game::WorldCardLettering), blended by the weights of
// the WSC and Enhanced graphics levels. The art is decoded once, in the background; textures are
// made per card when it first shows and live until shutdown.

#include <SDL3/SDL_rect.h>

#include <array>
#include <future>

struct SDL_Renderer;
struct SDL_Texture;

namespace tamrok::emu {
class Wsc;
}
namespace tamrok::game {
class WorldCardLettering;
}

namespace tamrok::app {

class WorldCardOverlay {
 public:
  static constexpr int kSlots = 32;

  WorldCardOverlay() = default;
  ~WorldCardOverlay();
  WorldCardOverlay(const WorldCardOverlay&) = delete;
  WorldCardOverlay& operator=(const WorldCardOverlay&) = delete;

  void preload();
  bool decoded() const;
  void wait_for_decode();
  bool prepare(SDL_Renderer* renderer, int card);
  // `weights`: the GB, WSC and Enhanced level weights of this frame.
  void draw(SDL_Renderer* renderer, const game::WorldCardLettering& lettering, emu::Wsc& wsc,
            const SDL_FRect& rect, const std::array<float, 3>& weights);
  void shutdown();

  SDL_Texture* texture(int card, bool high_resolution, int part) const {
    return textures_[slot(card, high_resolution, part)];
  }

 private:
  static std::size_t slot(int card, bool high_resolution, int part) {
    return static_cast<std::size_t>(((card - 1) * 2 + (high_resolution ? 1 : 0)) * 4 + part);
  }
  bool make_texture(SDL_Renderer* renderer, int card, bool high_resolution, int part);
  void draw_pass(SDL_Renderer* renderer, const game::WorldCardLettering& lettering,
                 const SDL_FRect& rect, bool high_resolution, float alpha);

  std::shared_future<void> decode_;
  std::array<SDL_Texture*, kSlots> textures_{};
};

}  // namespace tamrok::app
