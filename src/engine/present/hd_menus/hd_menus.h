#pragma once

// The high-resolution pass for what host screens wrote into the 224×144 picture as text and
// decoration. From the toolkit's per-pixel text records it rebuilds, over the scaled picture:
// erase quads that paint live drop-shadow pixels with the colour they replaced (where the
// menu-fill pass does not), one blurred shadow mask per shadow colour accumulated from every ink
// pixel that casts one, the ink itself on whole output pixels, rounded tab corners and bar
// shadows. Geometry is kept and rebuilt only when the inputs change; masks are pooled.

#include <SDL3/SDL_render.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "present/hd_menus/ui_record_view.h"
#include "present/ui_draw_cache.h"

namespace tamrok {

class HdMenus {
 public:
  struct BarShadow {
    SDL_Texture* texture = nullptr;
    hd_menus::Vertices quads;
  };
  // (output width, output height, sx, sy) of a bar, ordered lexicographically.
  using BarKey = std::array<float, 4>;

  HdMenus() = default;
  ~HdMenus();
  HdMenus(const HdMenus&) = delete;
  HdMenus& operator=(const HdMenus&) = delete;

  // Records the render output size and pools two masks; a new size starts over.
  void prepare(SDL_Renderer* renderer);
  SDL_Texture* new_mask(SDL_Renderer* renderer);
  // Leaves no GPU object behind and forces a full rebuild.
  void shutdown();

  // True: drawn, or nothing to draw. False with SDL's error set when a renderer call failed.
  bool draw(SDL_Renderer* renderer, const SDL_FRect& dst, const emu::UiText& text,
            const emu::UiFill* fill, std::span<const std::uint32_t> picture, float opacity,
            std::span<const std::uint32_t> second, const UiDrawCache* shared);

  std::uint64_t last_ns = 0;
  std::uint64_t strokes = 0;
  std::uint32_t batches = 0;
  std::uint64_t rebuilds = 0;
  SDL_Texture* kernel_texture = nullptr;
  std::map<std::uint32_t, SDL_Texture*> masks;
  std::vector<SDL_Texture*> mask_pool;
  std::map<BarKey, BarShadow> bar_shadows;
  UiDrawCache cache;
  std::uint64_t saved_strokes = 0;
  std::int32_t output_w = 0;
  std::int32_t output_h = 0;
  bool software = false;
  std::map<std::uint32_t, hd_menus::Vertices> shadow_groups;
  hd_menus::Vertices erase;
  hd_menus::Vertices ink;
  hd_menus::Vertices corner_quads;
  std::vector<float> accum;
  std::vector<std::uint32_t> mask_pixels;

 private:
  bool changed(const SDL_FRect& dst, const emu::UiText& text, const emu::UiFill* fill,
               std::span<const std::uint32_t> picture, float a,
               std::span<const std::uint32_t> second, const UiDrawCache* shared);
  // False when a bar-shadow texture cannot be made.
  bool rebuild(SDL_Renderer* renderer, const SDL_FRect& dst, const emu::UiText& text,
               const emu::UiFill* fill, std::span<const std::uint32_t> picture, float a,
               std::span<const std::uint32_t> second);
  bool build_bar_shadows(SDL_Renderer* renderer, const SDL_FRect& dst, const emu::UiText& text,
                         const emu::UiFill* fill, std::span<const std::uint32_t> picture, float a);
  void clean_up();
  bool draw_phase(SDL_Renderer* renderer, const SDL_FRect& dst, float a, bool rebuilt);
  // False only when the kernel texture cannot be created.
  bool render_mask(SDL_Renderer* renderer, SDL_Texture* mask, std::uint32_t colour,
                   const hd_menus::Vertices& quads, float sx, float sy);
  bool make_kernel(SDL_Renderer* renderer);
  SDL_Texture* create_mask(SDL_Renderer* renderer);
  void give_back(SDL_Texture* mask);
  void invalidate();

  std::uint64_t draws_ = 0;
};

}  // namespace tamrok
