// The high-resolution menu passes for a full menu screen (a window over the whole picture, a
// dozen lines of text with shadows in two colours, tab corners and bars) at 1080p and 4K on SDL's
// software renderer: the menu-fill rebuild, the HD text rebuild with its software shadow masks,
// and an unchanged frame (one cache comparison, the kept geometry drawn).

#include <benchmark/benchmark.h>

#include <SDL3/SDL.h>

#include <vector>

#include "present/hd_menus/hd_menus.h"
#include "present/hd_menus/menu_fill.h"

namespace {

using tamrok::emu::UiFill;
using tamrok::emu::UiText;

constexpr int kW = 224;
constexpr int kH = 144;

struct Menu {
  std::vector<std::uint32_t> picture = std::vector<std::uint32_t>(kW * kH, 0x304050);
  UiText text;
  UiFill fill;

  Menu() {
    fill.windows.push_back({0, kH, 0xE8E0D0, 0x403828, 100});
    for (std::size_t p = 0; p < picture.size(); ++p) {
      fill.owner[p] = 1;
      fill.colour[p] = 0xE8E0D0;
      fill.backing[p] = picture[p];
      picture[p] = 0xE8E0D0;
    }
    // Twelve lines of 36 glyphs, about half of each 5x7 cell inked.
    for (int line = 0; line < 12; ++line) {
      for (int x = 8; x < 8 + 36 * 6; ++x) {
        for (int y = 0; y < 7; ++y) {
          if (((x * 7 + y * 3 + line) % 5) < 2) continue;
          ink(x % kW, 10 + line * 11 + y, line < 8 ? 0x111111 : 0x602010);
        }
      }
    }
    for (int i = 0; i < 4; ++i) corner(8 + i * 50, 2, i % 2 == 1);
    for (int i = 0; i < 6; ++i) bar(150, 20 + i * 18, 60, 4);
  }
  void ink(int x, int y, std::uint32_t shadow) {
    const std::size_t p = static_cast<std::size_t>(y) * kW + x;
    if (text.pixels[p].kind == 1) return;
    text.pixels[p] = {.colour = 0x101010,
                      .under = picture[p],
                      .shadow_colour = shadow,
                      .corner = 0,
                      .kind = 1,
                      .shadow = 1,
                      .corner_under = 0};
    picture[p] = 0x101010;
    fill.owner[p] = 0;
    if (x + 1 < kW && y + 1 < kH && text.pixels[p + kW + 1].kind == 0) {
      text.pixels[p + kW + 1] = {.colour = 0x000000,
                                 .under = picture[p + kW + 1],
                                 .shadow_colour = shadow,
                                 .corner = 0,
                                 .kind = 2,
                                 .shadow = 1,
                                 .corner_under = 0};
      picture[p + kW + 1] = 0x000000;
    }
  }
  void corner(int cx, int cy, bool mirrored) {
    text.corners.push_back({cx, cy, mirrored, 0, kH, 0xE8E0D0, 0x403828,
                            0x202020, 0x808080, 0xA0A0A0});
    for (int y = cy; y < cy + 8; ++y) {
      for (int x = cx; x < cx + 8; ++x) {
        text.pixels[static_cast<std::size_t>(y) * kW + x] = {
            .colour = 0x777777,
            .under = 0,
            .shadow_colour = 0x111111,
            .corner = static_cast<std::uint32_t>(text.corners.size()),
            .kind = 3,
            .shadow = true,
            .corner_under = false};
        picture[static_cast<std::size_t>(y) * kW + x] = 0x777777;
      }
    }
  }
  void bar(int x, int y, int w, int h) {
    text.bars.rects.push_back({x, y, w, h, 1.0f});
    const auto n = static_cast<std::uint32_t>(text.bars.rects.size());
    for (int yy = y - 3; yy < y + h + 3; ++yy) {
      for (int xx = x - 3; xx < x + w + 3; ++xx) {
        const std::size_t p = static_cast<std::size_t>(yy) * kW + xx;
        const bool body = xx >= x && xx < x + w && yy >= y && yy < y + h;
        const bool edge =
            !body && (xx == x + w || yy == y + h) && xx <= x + w && yy <= y + h && xx > x && yy > y;
        const std::uint32_t before = picture[p];
        if (body) picture[p] = 0xC02020;
        if (edge) picture[p] = 0x000000;
        text.bars.pixels[p] = {n, picture[p], edge ? before : picture[p],
                               edge};
      }
    }
  }
};

// Arg 1: a 1920x1080 output, 2: 3840x2160.
struct Canvas {
  explicit Canvas(const benchmark::State& state)
      : surface(SDL_CreateSurface(1920 * static_cast<int>(state.range(0)),
                                  1080 * static_cast<int>(state.range(0)),
                                  SDL_PIXELFORMAT_XRGB8888)),
        renderer(SDL_CreateSoftwareRenderer(surface)) {}
  ~Canvas() {
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
  }
  SDL_Surface* surface;
  SDL_Renderer* renderer;
};

// The game rectangle of that output: 7.5 or 15 output pixels per picture pixel, centred.
SDL_FRect rect(const benchmark::State& state) {
  const float s = 7.5f * static_cast<float>(state.range(0));
  return {(1920 * static_cast<float>(state.range(0)) - kW * s) / 2, 0, kW * s, kH * s};
}

void BM_MenuFillRebuild(benchmark::State& state) {
  const Menu menu;
  tamrok::MenuFill pass;
  const SDL_FRect dst = rect(state);
  for (auto _ : state) {
    pass.rebuild(dst, menu.fill, menu.picture, 1.0f, &menu.text);
    benchmark::DoNotOptimize(pass.vertices.data());
  }
  state.counters["quads"] = static_cast<double>(pass.vertices.size() / 6);
}
BENCHMARK(BM_MenuFillRebuild)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Every frame a new shared generation: the geometry, the corners, the bar pieces and both
// shadow masks are rebuilt (the masks by the CPU convolution), then drawn.
void BM_HdMenusRebuild(benchmark::State& state) {
  const Menu menu;
  const SDL_FRect dst = rect(state);
  Canvas canvas(state);
  tamrok::HdMenus pass;
  tamrok::UiDrawCache shared;
  pass.prepare(canvas.renderer);  // the masks of this output size exist before the first frame
  for (auto _ : state) {
    ++shared.generation;
    benchmark::DoNotOptimize(
        pass.draw(canvas.renderer, dst, menu.text, &menu.fill, menu.picture, 1.0f, {}, &shared));
  }
  state.counters["strokes"] = static_cast<double>(pass.strokes);
  state.counters["batches"] = pass.batches;
}
BENCHMARK(BM_HdMenusRebuild)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// An unchanged menu: the shared cache compares once, both passes draw what they kept.
void BM_HdMenusUnchanged(benchmark::State& state) {
  const Menu menu;
  const SDL_FRect dst = rect(state);
  Canvas canvas(state);
  tamrok::MenuFill fill;
  tamrok::HdMenus pass;
  tamrok::UiDrawCache shared;
  const tamrok::UiDrawRect r{dst.x, dst.y, dst.w, dst.h};
  // The first frame builds everything; the ones measured find it unchanged.
  shared.update(r, &menu.fill, &menu.text, menu.picture, 1.0f, {});
  fill.draw(canvas.renderer, dst, menu.fill, menu.picture, 1.0f, &menu.text, &shared);
  pass.draw(canvas.renderer, dst, menu.text, &menu.fill, menu.picture, 1.0f, {}, &shared);
  for (auto _ : state) {
    shared.update(r, &menu.fill, &menu.text, menu.picture, 1.0f, {});
    fill.draw(canvas.renderer, dst, menu.fill, menu.picture, 1.0f, &menu.text, &shared);
    benchmark::DoNotOptimize(
        pass.draw(canvas.renderer, dst, menu.text, &menu.fill, menu.picture, 1.0f, {}, &shared));
  }
  state.counters["rebuilds"] = static_cast<double>(pass.rebuilds + fill.rebuilds);
  state.counters["batches"] = pass.batches;
}
BENCHMARK(BM_HdMenusUnchanged)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The unchanged frame's comparison alone: the shared cache against the last redraw's copies.
void BM_HdMenusUnchangedCompare(benchmark::State& state) {
  const Menu menu;
  const SDL_FRect dst = rect(state);
  tamrok::UiDrawCache shared;
  const tamrok::UiDrawRect r{dst.x, dst.y, dst.w, dst.h};
  for (auto _ : state) {
    benchmark::DoNotOptimize(shared.update(r, &menu.fill, &menu.text, menu.picture, 1.0f, {}));
  }
}
BENCHMARK(BM_HdMenusUnchangedCompare)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
