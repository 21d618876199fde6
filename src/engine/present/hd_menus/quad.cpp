/*
 * Appends a rectangle to a triangle list as six vertices, without an index buffer.
 */
#include "present/hd_menus/ui_record_view.h"

namespace tamrok::hd_menus {

void quad(Vertices& out, float x0, float y0, float x1, float y1, SDL_FColor colour, bool textured) {
  // Empty or inverted rectangles add nothing, as when rounding makes edges meet.
  if (x0 >= x1 || y1 <= y0) return;
  const float u1 = textured ? 1.0f : 0.0f;
  const SDL_Vertex tl{{x0, y0}, colour, {0, 0}};
  const SDL_Vertex tr{{x1, y0}, colour, {u1, 0}};
  const SDL_Vertex bl{{x0, y1}, colour, {0, u1}};
  const SDL_Vertex br{{x1, y1}, colour, {u1, u1}};
  out.insert(out.end(), {tl, tr, bl, tr, br, bl});
}

}  // namespace tamrok::hd_menus
