/*
 * Builds the ground atlas and its smaller levels on the GPU, and works out how little of it a
 * palette change must redraw. palette_usage_of records which colours each cell uses, palette_rects
 * turns changed colours into a few rectangles, and draw_palette_mips redraws those on each level.
 * draw_mips instead draws the whole atlas, or a window of the first level alone. Both draws
 * overwrite parts of `params_`, restore the target and clip they found, and keep `atlas_complete_`
 * in step with what the textures hold.
 */
#include "present/world/mode7_atlas.h"

#include <SDL3/SDL.h>

#include <cassert>

#include "game/scene/world/mode7_world.h"
#include "present/diagnostics/gpu_pass_timer.h"
#include "sdl_ext/render_states.h"

namespace tamrok {
namespace {

constexpr int kWordsSide = 160;
constexpr int kTiles = 1024;

// The render target and clip rectangle a pass found, put back when it ends.
class KeptTarget {
 public:
  // The clip is read when enabled; otherwise restore() passes null, which switches clipping off.
  // Restoring is an explicit call and not a destructor's work, so that its failure can reach the
  // pass's result.
  explicit KeptTarget(SDL_Renderer* renderer)
      : renderer_(renderer), target_(SDL_GetRenderTarget(renderer)) {
    clipped_ = SDL_RenderClipEnabled(renderer);
    if (clipped_) SDL_GetRenderClipRect(renderer, &clip_);
  }
  // The target first: a clip rectangle belongs to the target it was set on.
  bool restore() {
    const bool target = SDL_SetRenderTarget(renderer_, target_);
    const bool clip = SDL_SetRenderClipRect(renderer_, clipped_ ? &clip_ : nullptr);
    return target && clip;
  }

 private:
  SDL_Renderer* renderer_;
  SDL_Texture* target_;
  bool clipped_ = false;
  SDL_Rect clip_{};
};

}  // namespace

std::vector<PaletteUsage> palette_usage_of(std::span<const std::uint32_t> words,
                                           std::span<const std::uint32_t> indices) {
  constexpr int kCells = Mode7Renderer::kCells;
  std::vector<PaletteUsage> usage(static_cast<std::size_t>(kCells * kCells));
  if (words.size() < static_cast<std::size_t>(kWordsSide * kWordsSide)) return usage;
  std::array<std::uint16_t, kTiles> colours{};
  const std::size_t rows = std::min<std::size_t>(indices.size(), kTiles * 8);
  // Eight index words make one tile, a word per row holding eight 4-bit colours. A row 0x00000031
  // sets bits 0, 1 and 3, and the tile's mask is the union over its rows.
  for (std::size_t r = 0; r < rows; ++r) {
    std::uint32_t row = indices[r];
    std::uint16_t mask = 0;
    for (int n = 0; n < 8; ++n, row >>= 4) mask |= static_cast<std::uint16_t>(1u << (row & 15));
    colours[r / 8] |= mask;
  }
  for (int r = 0; r < kWordsSide; ++r) {
    const int source_row = r < 4 ? r + 4 : r;
    for (int c = 0; c < kWordsSide; ++c) {
      const std::uint32_t v = words[static_cast<std::size_t>(source_row * kWordsSide + c)];
      // The tile number is spread over three fields and cannot exceed 255 + 256 + 512 = 1023,
      // which keeps colours[tile] in range. For v = 0x00052300 it is 5 + 256 + 512 = 773, with
      // palette 1.
      const std::uint32_t tile =
          ((v >> 16) & 255) + ((v & 0x100) != 0 ? 256 : 0) + ((v & 0x2000) != 0 ? 512 : 0);
      const std::uint32_t palette = (v >> 9) & 15;
      // Two by two words share a cell, so their masks are merged; a cell may use several palettes.
      usage[static_cast<std::size_t>((r / 2) * kCells + c / 2)][palette] |= colours[tile];
    }
  }
  return usage;
}

std::vector<AtlasRect> palette_rects(const std::vector<PaletteUsage>& usage,
                                     const std::array<std::uint16_t, 16>& masks) {
  constexpr int kCells = Mode7Renderer::kCells;
  std::vector<AtlasRect> rects;
  if (usage.size() < static_cast<std::size_t>(kCells * kCells)) return rects;
  auto dirty = [&](int b, int i) {
    const PaletteUsage& u = usage[static_cast<std::size_t>(b * kCells + i)];
    for (std::size_t p = 0; p < 16; ++p) {
      if ((u[p] & masks[p]) != 0) return true;
    }
    return false;
  };
  std::vector<std::size_t> previous_row;  // rectangles the previous cell row produced
  std::vector<std::size_t> this_row;
  for (int b = 0; b < kCells; ++b) {
    this_row.clear();
    for (int i = 0; i < kCells;) {
      if (!dirty(b, i)) {
        ++i;
        continue;
      }
      int j = i;
      while (j < kCells && dirty(b, j)) ++j;
      // Cells 3 to 5 dirty on row 2 give {48, 32, 48, 16}. The same cells dirty on row 3 raise h
      // to 32 instead of adding a rectangle, and the carried index lets row 4 grow it again.
      const AtlasRect run{16 * i, 16 * b, 16 * (j - i), 16};
      bool grown = false;
      for (std::size_t k : previous_row) {
        if (rects[k].x == run.x && rects[k].w == run.w) {
          rects[k].h += 16;
          this_row.push_back(k);
          grown = true;
          break;
        }
      }
      if (!grown) {
        this_row.push_back(rects.size());
        rects.push_back(run);
      }
      i = j;
    }
    // Only rectangles touching this row may grow on the next one; an older one would otherwise
    // stretch across a gap.
    previous_row.swap(this_row);
  }
  return rects;
}

void Mode7Renderer::cache_palette_usage(const game::Mode7Surface& surface) {
  palette_usage_ = palette_usage_of(surface.words, surface.indices);
}

// Without a rectangle it draws level 0 from the words and then each further level from the one
// before. With one it draws that part of level 0 and stops, leaving the smaller levels stale,
// which `atlas_complete_` = false records.
bool Mode7Renderer::draw_mips(std::optional<AtlasRect> rect) {
  if (renderer_ == nullptr || level_states_[0] == nullptr) {
    return SDL_SetError("Mode 7 atlas without its render states");
  }
  GpuPassTimer timer(renderer_, "atlas-mips");
  KeptTarget kept(renderer_);
  // control[0] selects the step, 3 from the words and 4 from the previous level, and scroll[2]
  // carries the source side. draw() fills `params_.scroll` again after the atlas work.
  params_.control = {3, 0, 0, 0};
  params_.scroll[2] = kAtlasSize;
  pixel_counts[3] += rect ? static_cast<std::uint64_t>(rect->w) * rect->h
                          : static_cast<std::uint64_t>(kAtlasSize) * kAtlasSize;
  const SDL_Rect clip = rect ? SDL_Rect{rect->x, rect->y, rect->w, rect->h} : SDL_Rect{};
  bool ok = SDL_SetRenderTarget(renderer_, mips_[0]) &&
            SDL_SetRenderClipRect(renderer_, rect ? &clip : nullptr) &&
            set_uniforms(level_states_[0]) && SDL_SetGPURenderState(renderer_, level_states_[0]) &&
            SDL_RenderTexture(renderer_, words_, nullptr, nullptr) &&
            (!faults.atlas || SDL_SetError("Mode 7 atlas draw refused"));
  for (int level = 1; ok && !rect && level < kLevels; ++level) {
    const int size = kAtlasSize >> level;
    params_.control = {4, 0, 0, 0};
    params_.scroll[2] = static_cast<float>(kAtlasSize >> (level - 1));
    pixel_counts[3] += static_cast<std::uint64_t>(size) * size;
    SDL_GPURenderState* state = level_states_[static_cast<std::size_t>(level)];
    ok = SDL_SetRenderTarget(renderer_, mips_[static_cast<std::size_t>(level)]) &&
         SDL_SetRenderClipRect(renderer_, nullptr) && set_uniforms(state) &&
         SDL_SetGPURenderState(renderer_, state) &&
         SDL_RenderTexture(renderer_, mips_[static_cast<std::size_t>(level - 1)], nullptr, nullptr);
  }
  // The call stands left of `&& ok` so that it runs after a failed pass too; otherwise the atlas
  // state would stay bound for later drawing.
  ok = SDL_SetGPURenderState(renderer_, nullptr) && ok;
  ok = kept.restore() && ok;
  if (ok) {
    atlas_rect_ = rect.value_or(AtlasRect{0, 0, kAtlasSize, kAtlasSize});
    atlas_complete_ = !rect;
  }
  return ok;
}

bool Mode7Renderer::draw_palette_mips(const std::array<std::uint16_t, 16>& masks) {
  const std::vector<AtlasRect> rects = palette_rects(palette_usage_, masks);
  // No cell uses a changed colour, so the atlas is already right and needs no pass.
  if (rects.empty()) return true;
  if (renderer_ == nullptr || level_states_[0] == nullptr) {
    atlas_complete_ = false;
    return SDL_SetError("Mode 7 atlas without its render states");
  }
  GpuPassTimer timer(renderer_, "atlas-mips");
  KeptTarget kept(renderer_);
  std::vector<SDL_Vertex> vertices;
  // Two triangles of three vertices per rectangle, without an index list, so one geometry call
  // covers all rectangles of a level.
  vertices.reserve(rects.size() * 6);
  bool ok = true;
  for (int d = 0; ok && d < kLevels; ++d) {
    const float side = static_cast<float>(kAtlasSize >> d);
    vertices.clear();
    for (const AtlasRect& r : rects) {
      const float x0 = static_cast<float>(r.x >> d);
      const float x1 = static_cast<float>((r.x + r.w) >> d);
      const float y0 = static_cast<float>(r.y >> d);
      const float y1 = static_cast<float>((r.y + r.h) >> d);
      auto corner = [&](float x, float y) {
        // Texture coordinates are fractions of the side, so they fit a source of any size: x = 48
        // is 48/1280 on level 0 and 24/640 on level 1, the same 0.0375.
        return SDL_Vertex{{x, y}, {1, 1, 1, 1}, {x / side, y / side}};
      };
      vertices.insert(vertices.end(), {corner(x0, y0), corner(x1, y0), corner(x1, y1),
                                       corner(x0, y0), corner(x1, y1), corner(x0, y1)});
      pixel_counts[3] +=
          static_cast<std::uint64_t>(r.h >> d) * static_cast<std::uint64_t>(r.w >> d);
    }
    params_.control = {d == 0 ? 3.0f : 4.0f, 0, 0, 0};
    params_.scroll[2] = d == 0 ? kAtlasSize : static_cast<float>(kAtlasSize >> (d - 1));
    SDL_GPURenderState* state = level_states_[static_cast<std::size_t>(d)];
    SDL_Texture* source = d == 0 ? words_ : mips_[static_cast<std::size_t>(d - 1)];
    ok = SDL_SetRenderTarget(renderer_, mips_[static_cast<std::size_t>(d)]) &&
         SDL_SetRenderClipRect(renderer_, nullptr) && set_uniforms(state) &&
         SDL_SetGPURenderState(renderer_, state) &&
         SDL_RenderGeometry(renderer_, source, vertices.data(), static_cast<int>(vertices.size()),
                            nullptr, 0) &&
         (!faults.atlas || SDL_SetError("Mode 7 atlas draw refused"));
  }
  ok = SDL_SetGPURenderState(renderer_, nullptr) && ok;
  ok = kept.restore() && ok;
  // The palette copy was already updated by the upload, so the next frame's masks would come out
  // empty and skip the repair. Marking the atlas incomplete makes keep_atlas rebuild it whole.
  if (!ok) atlas_complete_ = false;
  return ok;
}

}  // namespace tamrok
