#pragma once

// A captured frame painted in code: metatile cells of the first background layer placed on the
// layer's map, seen through the scroll that ports 0x10 and 0x11 hold on every line.

#include <cstdint>
#include <memory>
#include <vector>

#include "emu/display/frame_layers.h"

namespace tamrok::game {

struct PaintedFrame {
  std::unique_ptr<emu::FrameLayers> layers = std::make_unique<emu::FrameLayers>();
  std::vector<std::uint32_t> ownership = std::vector<std::uint32_t>(emu::kScreenPixels, 0);
  int sx = 0;
  int sy = 0;

  explicit PaintedFrame(int scroll_x = 0, int scroll_y = 0) : sx(scroll_x), sy(scroll_y) {
    for (int y = 0; y < emu::kScreenHeight; ++y) {
      layers->line_flags[y] = 1;
      layers->line_ports[y][0x10] = static_cast<std::uint8_t>(sx);
      layers->line_ports[y][0x11] = static_cast<std::uint8_t>(sy);
    }
  }

  // Metatile m placed with mirror code r at map pixel (map_x, map_y); `colour(u, v)` gives the
  // colour of the cell's on-screen pixel (u, v).
  template <class Colour>
  void cell(int map_x, int map_y, int m, int r, Colour colour) {
    for (int v = 0; v < 16; ++v) {
      for (int u = 0; u < 16; ++u) {
        const int x = map_x + u - sx;
        const int y = map_y + v - sy;
        if (x < 0 || x >= emu::kScreenWidth || y < 0 || y >= emu::kScreenHeight) continue;
        const int on_screen = (u >= 8 ? 1 : 0) | (v >= 8 ? 2 : 0);
        emu::LayerPixel& p = layers->row(emu::kPlaneScreen1, y)[x];
        p.tile = static_cast<std::uint16_t>(512 + 4 * m + (on_screen ^ r));
        p.flags = static_cast<std::uint8_t>(emu::LayerPixel::kPresent | r << 2);
        p.palette = 0;
        p.colour = colour(u, v);
      }
    }
  }
  void cell(int map_x, int map_y, int m, int r, std::uint16_t colour) {
    cell(map_x, map_y, m, r, [colour](int, int) { return colour; });
  }
};

}  // namespace tamrok::game
