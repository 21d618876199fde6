// One frame of the world view: keeps the GPU copy of the ground current with as little upload
// and atlas work as the model's revisions allow, builds the ground table, stamps the ground
// shadows and draws the ground and the cards, once for colour and once for water.

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/cpu_scope.h"
#include "game/scene/world/mode7_camera.h"
#include "game/scene/world/mode7_world.h"
#include "present/diagnostics/gpu_pass_timer.h"
#include "present/presentation_switches.h"
#include "present/upload.h"
#include "present/world/mode7_renderer.h"
#include "present/world/mode7_trace.h"

namespace tamrok {
namespace {

constexpr std::size_t kWordCount = 160 * 160;
constexpr std::size_t kIndexCount = 128 * 64;
// Rows of 256 words, matching the 1024-byte pitch of its upload, so 1024 rows.
constexpr std::size_t kWaterCount = 256 * 1024;
// Sprites over water count towards this limit although they get no stamp.
constexpr int kShadowCandidates = 20;
// Checked after drawing, so one frame may hold more cards than this.
constexpr std::size_t kCardCacheLimit = 256;
constexpr float kPi = 3.1415927f;

// The atlas rectangle around a flat-zoom window: `margin` texels each side, `span` extra.
AtlasRect window_rect(float x, float y, float width, float height, float margin, float span) {
  // For x = 100, width 112, margin 16 and span 32 the rectangle runs from 84 to 228: span is twice
  // the margin, since it is added from the already shifted left edge.
  const float left = x - margin;
  const float top = y - margin;
  AtlasRect r;
  // 1248 is 1280 - 32. Together with the lower bound of 32 on the right edge this leaves a strip
  // 32 texels wide when the window lies wholly off the atlas, never an empty rectangle.
  r.x = left < 0 ? 0 : std::min(static_cast<int>(std::floor(left)), 1248);
  // The top edge clamps at 0 like the left one. The atlas rows 0-31 it may take in are never
  // shown (above the world the ground's edge repeat shows rows 32-63), so building them only
  // costs their few texels.
  r.y = top < 0 ? 0 : std::min(static_cast<int>(std::floor(top)), 1248);
  const float right_edge = std::ceil(left + width + span);
  const float bottom_edge = std::ceil(top + height + span);
  const int right = right_edge > 1280 ? 1280 : std::max(static_cast<int>(right_edge), 32);
  const int bottom = bottom_edge > 1280 ? 1280 : std::max(static_cast<int>(bottom_edge), 32);
  r.w = std::max(right - r.x, 0);
  r.h = std::max(bottom - r.y, 0);
  return r;
}

// An outer rectangle without area contains nothing, so an atlas with no built part cannot pass as
// covering the view.
bool inside(const AtlasRect& inner, const AtlasRect& outer) {
  return outer.w > 0 && outer.h > 0 && inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.w <= outer.x + outer.w && inner.y + inner.h <= outer.y + outer.h;
}

std::uint64_t elapsed(std::uint64_t since) {
  return SDL_GetTicksNS() - since;
}

}  // namespace

// Any failure returns before draw() remembers the revisions, so the next frame finds the same
// changes and tries again. The palette masks and usage prepared here are what keep_atlas needs for
// a palette-only redraw.
bool Mode7Renderer::upload_surface(const game::Mode7World& world, bool full, bool words_changed,
                                   bool indices_changed, bool palettes_changed) {
  const game::Mode7Surface& surface = world.surface;
  // tamrok: arrays of another size than the textures' are refused rather than read past.
  if (surface.words.size() != kWordCount ||
      (indices_changed && surface.indices.size() != kIndexCount) ||
      (full && surface.water.size() != kWaterCount)) {
    return SDL_SetError("Mode 7 surface arrays have the wrong size");
  }
  if (full) {
    // Emptied copies no longer match the picture's size, which makes upload_pixels send the index
    // and palette textures whole.
    indices_scratch_.clear();
    palette_copy_.clear();
    // The cache owns its textures, so they are destroyed before the map forgets them; card_texture
    // makes them afresh on demand.
    for (auto& [key, card] : cards_) SDL_DestroyTexture(card);
    cards_.clear();
    if (!SDL_UpdateTexture(water_, nullptr, surface.water.data(), 1024)) return false;
    draw_log.water = true;
    // A surface without any water lets draw_pass replace the water pass with one clear, which must
    // happen again for the new surface.
    no_water_ = std::all_of(surface.water.begin(), surface.water.end(),
                            [](std::uint32_t v) { return v == 0; });
    water_target_cleared_ = false;
    if (!SDL_UpdateTexture(words_, nullptr, surface.words.data(), 640)) return false;
    draw_log.words_whole = true;
  } else if (words_changed) {
    int x0 = kCells, y0 = kCells, x1 = -1, y1 = -1;
    for (int cell = 0; cell < kCells * kCells; ++cell) {
      // A cell whose stamp is newer than the last remembered words revision has changed since
      // then. If none has, x1 stays -1 and nothing is sent.
      if (surface.stamps[static_cast<std::size_t>(cell)] <= last_revisions_[0]) continue;
      const int cx = cell % kCells;
      const int cy = cell / kCells;
      x0 = std::min(x0, cx);
      x1 = std::max(x1, cx);
      y0 = std::min(y0, cy);
      y1 = std::max(y1, cy);
    }
    if (x1 >= 0) {
      // A cell is two words wide and high. Cells 3 to 5 on row 7 give {6, 14, 6, 2}, sent from
      // word 14 * 160 + 6 with the full row's pitch of 640 bytes.
      const SDL_Rect rect{2 * x0, 2 * y0, 2 * (x1 - x0) + 2, 2 * (y1 - y0) + 2};
      const std::uint32_t* from = surface.words.data() + rect.y * 160 + rect.x;
      if (!SDL_UpdateTexture(words_, &rect, from, 640)) return false;
      draw_log.words_rect = AtlasRect{rect.x, rect.y, rect.w, rect.h};
    }
  }

  // Must come before the palette upload below, which overwrites palette_copy_ with the new
  // colours. Entry 37 sets bit 5 of palette 2. After a full refresh the copy is empty and the
  // masks stay zero, but then the whole route is taken by words_changed.
  palette_masks_ = {};
  if (palettes_changed && palette_copy_.size() == 256) {
    for (std::size_t i = 0; i < 256; ++i) {
      if (surface.palettes[i] != palette_copy_[i]) {
        palette_masks_[i / 16] =
            static_cast<std::uint16_t>(palette_masks_[i / 16] | 1u << (i % 16));
      }
    }
  }
  // Usage depends on words and tile indices, not on colour values, so a palette change leaves it
  // valid.
  if (words_changed || indices_changed) cache_palette_usage(surface);
  if (indices_changed) {
    if (!upload_pixels(indices_, surface.indices, 128, 64, indices_scratch_)) return false;
    draw_log.indices = true;
  }
  if (palettes_changed) {
    if (!upload_pixels(palettes_, surface.palettes, 16, 16, palette_copy_)) return false;
    draw_log.palettes = true;
  }
  return true;
}

// Chooses the cheapest atlas work that is still right. A flat zoom of 2 or more needs a window of
// level 0; anything below needs the whole atlas with its smaller levels. Changed data redraws what
// the view needs, and unchanged data redraws only if the view has left the built part or the
// smaller levels are stale.
bool Mode7Renderer::keep_atlas(const game::Mode7World& world, const game::Mode7Camera& camera,
                               bool changed, bool words_or_indices, bool palettes_only) {
  const bool whole = camera.flat_zoom < 2 || presentation_diagnostics::fresh();  // perspective is 0
  std::optional<AtlasRect> build;
  bool covered = false;
  if (!whole) {
    const float x = camera.origin_x + world.motion[0] + 128;
    const float y = camera.origin_y + world.motion[1] + 128;
    const float w = static_cast<float>(output_width_) / camera.flat_zoom;
    const float h = static_cast<float>(output_height_) / camera.flat_zoom;
    // Built with 16 texels of margin but tested with 2, so the view can scroll about 14 texels
    // before a new window has to be drawn.
    build = window_rect(x, y, w, h, 16, 32);
    covered = inside(window_rect(x, y, w, h, 2, 4), atlas_rect_);
  }
  auto mips = [&](std::optional<AtlasRect> rect) {
    draw_log.atlas = rect ? AtlasWork::window : AtlasWork::whole;
    return draw_mips(rect);
  };
  if (changed) {
    if (!whole || words_or_indices) return mips(build);
    // Redrawing single cells is enough only when every level was right before; after a window
    // build the smaller levels are not.
    if (palettes_only && atlas_complete_) {
      draw_log.atlas = AtlasWork::palettes;
      return draw_palette_mips(palette_masks_);
    }
    return mips(std::nullopt);
  }
  if (!whole && !covered) return mips(build);
  // Coming back from a flat zoom that built a window, the smaller levels have to be made again
  // although no data changed.
  if (whole && !atlas_complete_) return mips(std::nullopt);
  return true;
}

// Fills the ground table for the perspective view from the camera values in `params_`, so draw()
// calls it after setting them and skips it when flat_zoom is not 0. The caller's target is
// restored even if the pass fails.
bool Mode7Renderer::draw_scanlines() {
  const GpuPassTimer timer(renderer_, "scanlines");
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  params_.control = {8, 0, 0, 0};
  bool ok = SDL_SetRenderTarget(renderer_, scanlines_) && set_uniforms(scanline_state_) &&
            SDL_SetGPURenderState(renderer_, scanline_state_) &&
            SDL_RenderTexture(renderer_, words_, nullptr, nullptr);
  ok = SDL_SetGPURenderState(renderer_, nullptr) && ok;
  ok = SDL_SetRenderTarget(renderer_, previous) && ok;
  pixel_counts[4] = 2ull * static_cast<std::uint64_t>(output_height_);
  return ok;
}

// Stamps a shadow for lying sprites on layer 0 that are not over water, in list order up to the
// candidate limit. It also settles screen_params[3], the shadow strength, so it has to run before
// the ground pass sends the uniforms.
bool Mode7Renderer::stamp_shadows(const game::Mode7World& world, const game::Mode7Camera& camera,
                                  bool snap, bool shadows, float shadow_strength,
                                  std::uint64_t start) {
  const GpuPassTimer timer(renderer_, "projected-shadows");
  influence_.reset_counters();
  auto candidate = [](const game::Mode7Sprite& s) { return !s.standing && s.layer == 0; };
  bool stamping = false;
  if (shadows) {
    for (const game::Mode7Sprite& s : world.sprites) {
      stamping = stamping || (candidate(s) && !world.water_at(s.x, s.y));
      if (stamping) break;
    }
  }
  bool ok = true;
  // If the last frame stamped shadows and this one has none, the buffer is still begun and ended
  // once without a stamp; after that idle frames skip it.
  if (stamping || shadows_drawn_) ok = influence_.begin(0);
  if (ok && stamping) {
    int candidates = 0;
    for (const game::Mode7Sprite& s : world.sprites) {
      if (!candidate(s)) continue;
      // The 21st candidate breaks the loop after raising the count to 21, hence the min() when the
      // count is logged.
      if (candidates++ == kShadowCandidates) break;
      if (world.water_at(s.x, s.y)) continue;
      InfluenceBuffer::Parameters p;
      p.position = {s.x, s.y, 6.6f, 2.2f};
      p.options = {0, 0, 0, camera.flat_zoom > 0 && snap ? 1.0f : 0.0f};
      p.grid = {params_.screen_params[0], params_.screen_params[1], camera.flat_zoom,
                s.shadow_offset()};
      p.camera = params_.camera;
      p.scroll = params_.scroll;
      ok = influence_.shadow(p);
      if (!ok) break;
      ++draw_log.shadows_stamped;
    }
    draw_log.shadow_candidates = std::min(candidates, kShadowCandidates);
  }
  if (ok && (stamping || shadows_drawn_)) ok = influence_.end();
  shadows_drawn_ = stamping;
  params_.screen_params[3] = stamping ? shadow_strength : 0.0f;
  const InfluenceBuffer::Counters& c = influence_.counters();
  protected_regions.statistics = {
      c.pixels_stamped, c.pixels_cleared, static_cast<std::uint32_t>(c.quads),
      static_cast<std::uint32_t>(c.layers_begun), static_cast<std::uint32_t>(c.batches)};
  // `start` was taken at the top of draw(), so this time includes the uploads, the atlas and the
  // ground table.
  if (timing) preparation_ns += elapsed(start);
  return ok;
}

// Returns the cached texture for the sprite's key, making it on first use. A cached key is not
// compared with its pixels again, so a changed picture needs a new key or a full refresh. The
// cache owns the result; callers must not destroy it.
SDL_Texture* Mode7Renderer::card_texture(const game::Mode7Sprite& sprite) {
  if (auto it = cards_.find(sprite.key); it != cards_.end()) return it->second;
  // Negative sizes become 0 before the conversion to size_t, where they would turn into huge
  // counts.
  const std::size_t texels =
      static_cast<std::size_t>(std::max(sprite.width, 0)) * std::max(sprite.height, 0);
  // tamrok: a sprite without the pixels its size promises is refused rather than read past.
  if (!sprite.pixels || texels == 0 || sprite.pixels->size() < texels) {
    SDL_SetError("Mode 7 card %llx has no pixels of its size",
                 static_cast<unsigned long long>(sprite.key));
    return nullptr;
  }
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     sprite.width, sprite.height);
  if (t == nullptr) return nullptr;
  if (!SDL_UpdateTexture(t, nullptr, sprite.pixels->data(), sprite.width * 4) ||
      !SDL_SetTextureScaleMode(t, SDL_SCALEMODE_NEAREST) ||
      !SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE)) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  cards_.emplace(sprite.key, t);
  return t;
}

// Projects one sprite to a rectangle in 224x144 picture units, then draws it through the main
// state. A sprite that cannot be seen returns true, since false would end the whole pass.
bool Mode7Renderer::draw_card(const game::Mode7Sprite& s, const game::Mode7Camera& camera, int mode,
                              bool grid, float grid_strength, float raster) {
  const float sx = params_.screen_params[0];
  const float sy = params_.screen_params[1];
  const float rx = s.x - params_.scroll[0];
  const float ry = s.y - params_.scroll[1];
  const game::PicturePoint foot = camera.project(rx, ry);
  const float k = foot.scale;

  const float r = std::max(raster, 1.0f);
  float size = k * sx;
  float px = foot.x;
  float py = foot.y;
  const float zoom = r * camera.flat_zoom;
  // Whole zooms, including 0 for perspective, snap size and foot to the raster. With r = 1, sx = 3
  // and k = 0.5 a texel's 1.5 pixels become 2, and foot.x = 10.4 goes to 31/3. The minimum of 1
  // keeps distant cards from vanishing.
  if (zoom == std::floor(zoom)) {
    size = std::max(std::floor(k * r * sx + 0.5f), 1.0f) / r;
    px = std::floor(foot.x * r * sx + 0.5f) / (r * sx);
    py = std::floor(foot.y * r * sy + 0.5f) / (r * sy);
  }

  float extension = 0;
  float shaft = static_cast<float>(s.shaft_rows);
  if (s.shaft_rows < 0) {
    // A negative row count means a shaft reaching past the top of the picture. For foot.y = 100
    // and k = 2 it gets 130 rows, 260 units up from the foot; the lower bound on k avoids dividing
    // by almost nothing.
    extension = shaft = std::max(16.0f, std::ceil((foot.y + 160) / std::max(k, 0.1f)));
  }
  const float height = extension + static_cast<float>(s.height);
  const float anchor = extension + static_cast<float>(s.anchor_row);
  const float t = s.standing ? camera.blend : 1.0f;
  // The shaft's length grows with the blend: at t = 0 it has none, at t = 1 its full rows.
  const float top = (anchor - shaft) + shaft * t;
  const float bottom = anchor - height;
  const float half = static_cast<float>(s.width) / 2;

  float xs[4];
  float ys[4];
  if (s.standing) {
    int n = 0;
    for (float h : {top, bottom}) {
      // A height is split between lying on the ground and rising from it. With h = 32 and t =
      // 0.25, 24 units move the ground point back before projection and the other 8 lift the
      // projected point.
      const float gy = ry - h * (1 - t);
      for (float gx : {rx - half, rx + half}) {
        const game::PicturePoint c = camera.project(gx, gy);
        if (gx == rx - half && c.scale <= 0) return true;  // behind the horizon
        xs[n] = c.x;
        ys[n] = c.y - t * h * c.scale;
        ++n;
      }
    }
  } else {
    if (k <= 0) return true;
    const float dx = size * half / sx;
    int n = 0;
    for (float h : {anchor, bottom}) {
      for (float x : {px - dx, px + dx}) {
        xs[n] = x;
        ys[n] = py - size * h / sy;
        ++n;
      }
    }
  }
  // One unit of padding leaves room for rounding at the edges, and the bounds are then cut to the
  // 224x144 picture.
  const float x0 = std::max(std::floor(*std::min_element(xs, xs + 4) - 1), 0.0f);
  const float x1 = std::min(std::ceil(*std::max_element(xs, xs + 4) + 1), 224.0f);
  const float y0 = std::max(std::floor(*std::min_element(ys, ys + 4) - 1), 0.0f);
  const float y1 = std::min(std::ceil(*std::max_element(ys, ys + 4) + 1), 144.0f);
  // Written as negated comparisons so that a bound that is not a number also counts as nothing to
  // draw.
  if (!(x0 < x1) || !(y0 < y1)) {
    ++draw_log.cards_skipped;
    return true;
  }

  // Fetched after the visibility test, so a sprite that stays out of view never gets a texture.
  SDL_Texture* card = card_texture(s);
  if (card == nullptr) return false;
  // Overwrites the ground's grid value; draw_pass sets it anew at its start. Cards take the grid
  // in flat zoom as well, the ground does not.
  params_.screen_params[2] = grid ? grid_strength : 0.0f;
  params_.control[1] = s.standing ? 2.0f : 1.0f;
  params_.card = {rx, ry, static_cast<float>(s.width), height};
  params_.shape = {anchor, shaft, static_cast<float>(s.rows_above_shaft),
                   s.over_cover ? 1.0f : 0.0f};
  params_.rectangle = {x0, y0, x1 - x0, y1 - y0};
  const float ox = static_cast<float>(output_width_) / 224;
  const float oy = static_cast<float>(output_height_) / 144;
  const SDL_FRect dst{x0 * ox, y0 * oy, (x1 - x0) * ox, (y1 - y0) * oy};
  const auto covered = [](float from, float span) {
    // Counts the pixel centres inside the span: from 1.2 over 2 units holds 1.5 and 2.5, and
    // ceil(2.7) - ceil(0.7) = 2.
    return static_cast<std::uint64_t>(std::ceil(from + span - 0.5f) - std::ceil(from - 0.5f));
  };
  pixel_counts[static_cast<std::size_t>(mode)] += covered(dst.x, dst.w) * covered(dst.y, dst.h);
  bool ok = set_uniforms(main_state_) && SDL_RenderTexture(renderer_, card, nullptr, &dst);
  if (ok && mode == 0 && s.translucent) {
    // The veiled part is blended over what lies below; the target's alpha, the flag byte, stays.
    params_.control[1] = 1.25f;
    const SDL_BlendMode over = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
        SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    ok = SDL_SetTextureBlendMode(card, over) && set_uniforms(main_state_) &&
         SDL_RenderTexture(renderer_, card, nullptr, &dst);
    // The texture stays in the cache and is drawn again by the water pass and later frames, so the
    // plain mode returns even after a failed draw.
    ok = SDL_SetTextureBlendMode(card, SDL_BLENDMODE_NONE) && ok;
  }
  if (ok) ++draw_log.cards_drawn;
  return ok;
}

// Draws the ground over the whole target and then the sprites in list order, for colour (mode 0)
// or water (mode 2). It leaves its target and render state bound; draw() resets both after the
// last pass.
bool Mode7Renderer::draw_pass(const game::Mode7World& world, const game::Mode7Camera& camera,
                              int mode, bool snap, bool grid, float grid_strength, float raster) {
  SDL_Texture* target = mode == 0 ? scene_target_ : water_target_;
  if (mode == 2 && no_water_) {
    // Black is the complete result for a surface without water, so the target keeps it until a
    // full refresh or a failed clear asks for another.
    if (water_target_cleared_) return true;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    bool ok = SDL_GetRenderDrawColor(renderer_, &r, &g, &b, &a) &&
              SDL_SetRenderTarget(renderer_, target) &&
              SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255) && SDL_RenderClear(renderer_);
    ok = SDL_SetRenderDrawColor(renderer_, r, g, b, a) && ok;
    ok = SDL_SetRenderTarget(renderer_, previous) && ok;
    water_target_cleared_ = ok;
    return ok;
  }
  const GpuPassTimer timer(renderer_, mode == 0 ? "ground-cards" : "water-metadata");
  const std::uint64_t start = timing ? SDL_GetTicksNS() : 0;
  params_.screen_params[2] = grid && camera.flat_zoom == 0 ? grid_strength : 0.0f;
  // The last value has two meanings: the snap flag in flat zoom, the blend between lying and
  // upright cards in perspective.
  params_.control = {static_cast<float>(mode), 0, camera.flat_zoom,
                     camera.flat_zoom > 0 ? (snap ? 1.0f : 0.0f) : camera.blend};
  params_.rectangle = {0, 0, 224, 144};
  bool ok = SDL_SetRenderTarget(renderer_, target) && set_uniforms(main_state_) &&
            SDL_SetGPURenderState(renderer_, main_state_) &&
            SDL_RenderTexture(renderer_, words_, nullptr, nullptr);
  if (ok) {
    pixel_counts[static_cast<std::size_t>(mode)] +=
        static_cast<std::uint64_t>(output_width_) * static_cast<std::uint64_t>(output_height_);
  }
  for (const game::Mode7Sprite& s : world.sprites) {
    if (!ok) break;
    ok = draw_card(s, camera, mode, grid, grid_strength, raster);
  }
  if (timing) pass_ns[static_cast<std::size_t>(mode)] += elapsed(start);
  return ok;
}

// Runs the frame in a fixed order: compare revisions, upload, bring the atlas up to date, set the
// uniforms, then table, shadows, colour and water. Each step uses what the earlier ones left in
// the textures or `params_`, and a failure skips the drawing steps after it.
bool Mode7Renderer::draw(const game::Mode7World& world, const game::Mode7Camera& camera, bool snap,
                         std::span<const std::uint32_t> ui, bool grid, bool shadows,
                         float grid_strength, float shadow_strength, float raster) {
  CpuScope scope("Mode7Renderer::draw", 0);
  full_refresh = false;
  pixel_counts = {};
  draw_log = {};
  const std::uint64_t start = timing ? SDL_GetTicksNS() : 0;
  const game::Mode7Surface& surface = world.surface;
  if (shader_ == nullptr || surface.words.empty()) {
    return SDL_SetError("Mode 7 draw without a shader or a surface");
  }
  // Without the table target the table pass would draw into the window.
  if (scanlines_ == nullptr || main_state_ == nullptr || scanline_state_ == nullptr) {
    return SDL_SetError("Mode 7 draw without its ground table or render states");
  }
  if (ui.size() != 224u * 144u) return SDL_SetError("Mode 7 UI mask is not 224x144");

  const bool tracing = mode7_trace::recording();
  if (tracing) {
    mode7_trace::inputs(world, camera, snap, ui, grid, shadows, grid_strength, shadow_strength);
  }
  // A words revision of 0 stands for nothing uploaded yet, and a new map or generation makes the
  // kept stamps and copies useless, so these cases resend everything.
  const bool full = presentation_diagnostics::fresh() || world.map != last_map_ ||
                    last_revisions_[0] == 0 || surface.generation != last_revisions_[1];
  const bool words_changed = full || surface.words_revision != last_revisions_[0];
  const bool indices_changed = full || surface.indices_revision != last_revisions_[2];
  const bool palettes_changed = full || surface.palettes_revision != last_revisions_[3];
  const auto remember = [&] {
    last_map_ = world.map;
    last_revisions_ = {surface.words_revision, surface.generation, surface.indices_revision,
                       surface.palettes_revision};
  };
  if (tracing) {
    mode7_trace::resident(this, surface, full, words_changed, indices_changed, palettes_changed,
                          last_revisions_[0]);
  }
  if (presentation_diagnostics::cpu_only()) {
    remember();
    return true;
  }
  if (!upload_surface(world, full, words_changed, indices_changed, palettes_changed)) return false;

  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  const bool changed = words_changed || indices_changed || palettes_changed;
  if (!keep_atlas(world, camera, changed, words_changed || indices_changed,
                  palettes_changed && !words_changed && !indices_changed)) {
    return false;
  }
  // Remembered only now that uploads and atlas have both succeeded; earlier, a failure would leave
  // stale textures looking current. The UI mask below needs no revision, as upload_pixels compares
  // it with ui_scratch_.
  remember();

  protected_regions.update(ui, false);
  ui_copy_.assign(ui.begin(), ui.end());
  for (std::uint32_t& v : ui_copy_) {
    // Any value in bits 16 to 23 fills the low byte: 0x00010000 becomes 0x000100FF. The change
    // goes into a copy because `ui` belongs to the caller.
    if ((v & 0xFF0000) != 0) v |= 0xFF;
  }
  if (!upload_pixels(ui_, ui_copy_, 224, 144, ui_scratch_)) return false;

  const float sx = static_cast<float>(output_width_) / 224;
  const float sy = static_cast<float>(output_height_) / 144;
  const float half_fov = camera.fov * kPi / 360;
  const float pitch = camera.pitch * kPi / 180;
  // The first value is the focal length in picture units: a field of view of 90 degrees has a half
  // angle of 45, whose tangent is 1, giving 112.
  params_.camera = {224 / (2 * std::tan(half_fov)), std::sin(pitch), std::cos(pitch),
                    camera.distance};
  params_.scroll = {world.motion[0], world.motion[1], camera.origin_x, camera.origin_y};
  grid_on_ = grid;
  grid_strength_ = grid_strength;
  params_.raster = {std::max(raster, 1.0f), 0, 0, 0};
  // The shadow strength starts at 0 and stamp_shadows fills it in.
  params_.screen_params = {sx, sy, grid && camera.flat_zoom == 0 ? grid_strength : 0.0f, 0};

  bool ok = camera.flat_zoom != 0 || draw_scanlines();
  ok = ok && stamp_shadows(world, camera, snap, shadows, shadow_strength, start);
  ok = ok && draw_pass(world, camera, 0, snap, grid, grid_strength, raster);
  ok = ok && draw_pass(world, camera, 2, snap, grid, grid_strength, raster);
  // These two calls run whatever happened above, so a failed pass does not leave the caller
  // drawing into a world target.
  ok = SDL_SetGPURenderState(renderer_, nullptr) && ok;
  ok = SDL_SetRenderTarget(renderer_, previous) && ok;

  // Trimming waits until both passes are done with the cards, and textures of sprites in the
  // current world are kept, so the cache may stay above the limit.
  if (cards_.size() > kCardCacheLimit) {
    std::set<std::uint64_t> keep;
    for (const game::Mode7Sprite& s : world.sprites) keep.insert(s.key);
    for (auto it = cards_.begin(); it != cards_.end();) {
      if (keep.count(it->first) != 0) {
        ++it;
        continue;
      }
      SDL_DestroyTexture(it->second);
      it = cards_.erase(it);
    }
  }
  full_refresh = full && ok;
  return ok;
}

}  // namespace tamrok
