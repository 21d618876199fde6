#pragma once

// The menu-fill pass: redraws, at output resolution, the window backgrounds the host screens
// painted into the 224×144 picture. From the toolkit's fill records it builds one quad per
// horizontal run of pixels that still show their fill, with the window's vertical gradient
// evaluated at the quad's top and bottom edges, and draws them in one geometry call. It also
// paints the fill over text drop-shadow and bar-outline pixels that the HD text pass replaces,
// where the fill lies under them. The geometry is kept and rebuilt only when the inputs change.

#include <SDL3/SDL_render.h>

#include <cstdint>

#include "present/hd_menus/ui_record_view.h"
#include "present/ui_draw_cache.h"

namespace tamrok {

class MenuFill {
 public:
  MenuFill() = default;

  // False only when a renderer call fails; an empty or skipped frame answers true.
  bool draw(SDL_Renderer* renderer, const SDL_FRect& dst, const emu::UiFill& fill,
            std::span<const std::uint32_t> picture, float opacity, const emu::UiText* text,
            const UiDrawCache* shared);

  // Builds the geometry from the records (no renderer needed).
  void rebuild(const SDL_FRect& dst, const emu::UiFill& fill,
               std::span<const std::uint32_t> picture, float opacity, const emu::UiText* text);

  std::uint64_t last_ns = 0;
  std::uint64_t quads = 0;
  std::uint64_t rebuilds = 0;
  hd_menus::Vertices vertices;
  UiDrawCache cache;

 private:
  // Whether the kept geometry can be drawn as it is.
  bool unchanged(const SDL_FRect& dst, const emu::UiFill& fill,
                 std::span<const std::uint32_t> picture, float opacity, const emu::UiText* text,
                 const UiDrawCache* shared);
};

}  // namespace tamrok
