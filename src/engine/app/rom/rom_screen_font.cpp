// The ROM screen's text: UTF-8 to code points, and the pixel font's measuring and drawing.
#include "app/rom/pixel_font.h"
#include "app/rom/rom_screen_picture.h"

namespace tamrok::app {

std::vector<std::uint32_t> rom_screen_code_points(std::string_view text) {
  std::vector<std::uint32_t> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    // Continuation bytes are not checked: the screen's texts are its own, and a cut-off error
    // detail must still draw something rather than nothing.
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    std::uint32_t cp = b >= 0xF0 ? (b & 0x07u) : b >= 0xE0 ? (b & 0x0Fu) : (b & 0x1Fu);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      cp = (cp << 6) | (static_cast<std::uint8_t>(text[i + k]) & 0x3Fu);
    }
    out.push_back(cp);
    i += length;
  }
  return out;
}

int silver_width(std::string_view text) {
  int width = 0;
  for (std::uint32_t cp : rom_screen_code_points(text)) {
    if (const auto* g = pixel_font::find(cp)) width += g->advance;
  }
  return width;
}

void silver_draw(std::vector<std::uint32_t>& pixels, int w, int h, int x, int y,
                 std::string_view text, std::uint32_t colour) {
  const auto rows = pixel_font::rows();
  int pen = x;
  for (std::uint32_t cp : rom_screen_code_points(text)) {
    const auto* g = pixel_font::find(cp);
    if (g == nullptr) continue;
    for (int r = 0; r < g->height && g->width > 0; ++r) {
      const std::uint32_t mask = rows[static_cast<std::size_t>(g->first_row + r)];
      const int py = y + r + g->y_offset;
      if (py < 0 || py >= h) continue;
      for (int c = 0; c < g->width; ++c) {
        if (((mask >> (31 - c)) & 1u) == 0) continue;
        const int px = pen + c + g->x_offset;
        if (px >= 0 && px < w) pixels[static_cast<std::size_t>(py) * w + px] = colour;
      }
    }
    pen += g->advance;
  }
}

}  // namespace tamrok::app
