#pragma once

// A 224×144 host-UI frame built in code: the picture the host screens drew, with the toolkit's
// text, fill and bar records written the way the toolkit writes them, and the formula model
// (hd_oracle.py) run through python3.

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "emu/display/ui_records.h"
#include "support/python_oracle.h"

namespace tamrok::test {

struct MenuFrame {
  std::vector<std::uint32_t> picture = std::vector<std::uint32_t>(224 * 144, 0x204060);
  emu::UiText text;
  emu::UiFill fill;

  static std::size_t at(int x, int y) { return static_cast<std::size_t>(y) * 224 + x; }

  // A window fill over [x0, x1) × [y0, y1) with its gradient over the same rows.
  std::uint32_t window(int x0, int y0, int x1, int y1, std::uint32_t light, std::uint32_t dark,
                       int percent = 100) {
    fill.windows.push_back({y0, y1, light, dark, percent});
    const auto number = static_cast<std::uint32_t>(fill.windows.size());
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        fill.owner[at(x, y)] = number;
        fill.colour[at(x, y)] = light;
        fill.backing[at(x, y)] = picture[at(x, y)];
        picture[at(x, y)] = light;
      }
    }
    return number;
  }
  // An ink pixel at (x, y) with its drop shadow below-right; the toolkit clears the fill owner
  // under ink and keeps it under the shadow.
  void ink(int x, int y, std::uint32_t colour, bool shadow = true,
           std::uint32_t shadow_colour = 0x111111, std::uint32_t drop = 0x000000) {
    auto& t = text.pixels[at(x, y)];
    t = {.colour = colour,
         .under = picture[at(x, y)],
         .shadow_colour = shadow_colour,
         .corner = 0,
         .kind = 1,
         .shadow = shadow,
         .corner_under = false};
    picture[at(x, y)] = colour;
    fill.owner[at(x, y)] = 0;
    auto& s = text.pixels[at(x + 1, y + 1)];
    if (s.kind == 0) {
      s = {.colour = drop,
           .under = picture[at(x + 1, y + 1)],
           .shadow_colour = 0x111111,
           .corner = 0,
           .kind = 2,
           .shadow = true,
           .corner_under = false};
      picture[at(x + 1, y + 1)] = drop;
    }
  }
  // A curved-corner cell recorded as the toolkit records one: the cell, then its 8×8 pixels in
  // the corner's grey (`under`: what the curve's inside shows where `flat`).
  void corner(const emu::UiText::Corner& cell, std::uint32_t under = 0, bool flat = false) {
    text.corners.push_back(cell);
    const auto number = static_cast<std::uint32_t>(text.corners.size());
    for (int y = cell.y; y < cell.y + 8; ++y) {
      for (int x = cell.x; x < cell.x + 8; ++x) {
        text.pixels[at(x, y)] = {.colour = 0x777777,
                                 .under = under,
                                 .shadow_colour = 0x111111,
                                 .corner = number,
                                 .kind = 3,
                                 .shadow = true,
                                 .corner_under = flat};
        picture[at(x, y)] = 0x777777;
      }
    }
  }
  // A bar body [x, x + w) × [y, y + h) in `colour` with a one-pixel outline below and right in
  // `outline`; every pixel within 3 around the body is recorded.
  void bar(int x, int y, int w, int h, std::uint32_t colour, std::uint32_t outline,
           float brightness = 1.0f) {
    text.bars.rects.push_back({x, y, w, h, brightness});
    const auto number = static_cast<std::uint32_t>(text.bars.rects.size());
    for (int yy = std::max(y - 3, 0); yy < std::min(y + h + 3, 144); ++yy) {
      for (int xx = std::max(x - 3, 0); xx < std::min(x + w + 3, 224); ++xx) {
        const bool body = xx >= x && xx < x + w && yy >= y && yy < y + h;
        const bool edge = !body && (xx == x + w || yy == y + h) && xx <= x + w && yy <= y + h &&
                          xx >= x + 1 && yy >= y + 1;
        const std::uint32_t before = picture[at(xx, yy)];
        if (body) picture[at(xx, yy)] = colour;
        if (edge) picture[at(xx, yy)] = outline;
        text.bars.pixels[at(xx, yy)] = {number, picture[at(xx, yy)],
                                        edge ? before : picture[at(xx, yy)],
                                        edge};
      }
    }
  }
};

// The model's answers to `commands` (one hd_oracle.py command each), in order, each a list of
// lines; one python3 run for all of them. Empty when python3 cannot run.
inline std::vector<std::vector<std::string>> oracle(const std::vector<std::string>& commands) {
  return test::python_oracle("tests/present/hd_menus/hd_oracle.py -", commands);
}

// The renderer's output read back as 0x00RRGGBB, row-major; empty when it cannot be read.
inline std::vector<std::uint32_t> read_back(SDL_Renderer* r) {
  SDL_Surface* shot = SDL_RenderReadPixels(r, nullptr);
  if (shot == nullptr) return {};
  SDL_Surface* xrgb = SDL_ConvertSurface(shot, SDL_PIXELFORMAT_XRGB8888);
  SDL_DestroySurface(shot);
  if (xrgb == nullptr) return {};
  std::vector<std::uint32_t> out(static_cast<std::size_t>(xrgb->w) * xrgb->h);
  for (int y = 0; y < xrgb->h; ++y) {
    std::memcpy(out.data() + static_cast<std::size_t>(y) * xrgb->w,
                static_cast<const std::uint8_t*>(xrgb->pixels) + y * xrgb->pitch,
                static_cast<std::size_t>(xrgb->w) * 4);
  }
  SDL_DestroySurface(xrgb);
  for (std::uint32_t& p : out) p &= 0xFFFFFF;
  return out;
}

inline std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> out;
  double v = 0;
  while (in >> v) out.push_back(v);
  return out;
}

}  // namespace tamrok::test
