#pragma once

// The perspective world view on SDL's GPU renderer: one fragment program (`mode7`) attached
// through custom render states draws the ground atlas from the surface's tile words, its four
// reductions, the per-row ground table, the ground and cards into a scene target (colour, flag
// byte in alpha) and a water target, and the overlays (field grid, UI grid, minimap).
//
// Lifecycle: init, resize to the output size, warmup once; per frame draw, then the overlays;
// resize when the output changes; after a device reset init and resize again (init begins with
// shutdown); shutdown before the SDL renderer goes. Every operation reports by its result and
// leaves the reason in SDL's error text.

#include <SDL3/SDL_gpu.h>
#include <SDL3/SDL_rect.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "present/enhanced/influence_buffer.h"
#include "present/world/protected_regions.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_GPURenderState;

namespace tamrok::game {
struct Mode7Sprite;
struct Mode7Surface;
struct Mode7Camera;
class Mode7World;
}  // namespace tamrok::game

namespace tamrok {

// The shader's uniform block: 28 vectors of four floats.
struct Mode7Params {
  using Vec4 = std::array<float, 4>;
  Vec4 control{};        // mode, card kind, flat zoom, stand factor
  Vec4 camera{};         // focal length, sin pitch, cos pitch, distance
  Vec4 scroll{};         // motion x, y, view origin x, y (reductions: source size in z)
  Vec4 card{};           // foot x, y, width, height
  Vec4 shape{};          // anchor row, shaft rows, rows above the shaft, over-cover
  Vec4 rectangle{};      // drawn rectangle, picture pixels
  Vec4 screen_params{};  // output width / 224, height / 144, grid strength, shadow strength
  Vec4 raster{1, 0, 0, 0};
  std::array<Vec4, 20> actors{};  // written as zero; the shader does not read them
};
static_assert(sizeof(Mode7Params) == 448);

// Which of the shader's forms a device gets: SPIR-V when offered, else DXIL, else Metal. A form
// this build lacks (DXIL) is skipped; `code` is empty when nothing fits.
struct Mode7ShaderChoice {
  SDL_GPUShaderFormat format = SDL_GPU_SHADERFORMAT_INVALID;
  std::span<const std::uint8_t> code;
  const char* entry = nullptr;
};
Mode7ShaderChoice choose_mode7_shader(SDL_GPUShaderFormat offered);

// An integer rectangle in atlas texels.
struct AtlasRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const AtlasRect&) const = default;
};

// Per 16x16-texel atlas cell, per palette: the colour indices the cell's tiles use.
using PaletteUsage = std::array<std::uint16_t, 16>;

class Mode7Renderer {
 public:
  static constexpr int kAtlasSize = 1280;
  static constexpr int kLevels = 5;
  static constexpr int kCells = 80;  // atlas cells per side

  Mode7Renderer() = default;
  Mode7Renderer(const Mode7Renderer&) = delete;
  Mode7Renderer& operator=(const Mode7Renderer&) = delete;
  ~Mode7Renderer();

  bool init(SDL_Renderer* renderer);
  bool bind_scene();
  bool resize(int width, int height);
  bool warmup();
  void shutdown();

  // One frame of the world view into the scene and water targets (mode7_draw.cpp): uploads
  // what changed since the last frame, keeps the atlas current, builds the ground table, stamps
  // the ground shadows and draws the ground and every card, once for colour and once for water.
  // `ui` is the 224x144 UI mask; the camera's zoom and scales are in target pixels; `raster` is
  // output pixels per target pixel as finally shown. False when any step failed.
  bool draw(const game::Mode7World& world, const game::Mode7Camera& camera, bool snap,
            std::span<const std::uint32_t> ui, bool grid, bool shadows, float grid_strength,
            float shadow_strength, float raster);

  // The ground atlas (mode7_atlas.cpp): level 0 over `rect`, or all five levels.
  bool draw_mips(std::optional<AtlasRect> rect);
  // All five levels over the cells that use a colour set in `masks` (one mask per palette).
  bool draw_palette_mips(const std::array<std::uint16_t, 16>& masks);
  void cache_palette_usage(const game::Mode7Surface& surface);

  // Overlays over the caller's target (mode7_overlays.cpp); `dst` is where the 224x144 picture
  // is shown. Each answers true when there is nothing to draw.
  bool draw_field_grid(const SDL_FRect& dst);
  bool draw_ui_grid(const SDL_FRect& dst);
  bool draw_minimap(const SDL_FRect& dst, int cell, int crop_y, int crop_x, int marker,
                    std::array<int, 2> position, float alpha, float brightness, float marker_grey,
                    float marker_alpha);

  // Statistics a frame leaves behind.
  bool full_refresh = false;
  bool timing = false;
  std::uint64_t preparation_ns = 0;
  std::array<std::uint64_t, 5> pixel_counts{};  // ground-cards, -, water, atlas-mips, scanlines
  ProtectedRegions protected_regions;
  std::array<std::uint64_t, 3> pass_ns{};

  // What the last `draw` sent and rebuilt, for the frame log and the tests.
  enum class AtlasWork { none, whole, window, palettes };
  struct DrawLog {
    bool words_whole = false;
    std::optional<AtlasRect> words_rect;  // in words (tiles)
    bool indices = false;
    bool palettes = false;
    bool water = false;
    AtlasWork atlas = AtlasWork::none;
    int shadow_candidates = 0;
    int shadows_stamped = 0;
    int cards_drawn = 0;
    int cards_skipped = 0;
  };
  DrawLog draw_log;
  std::size_t cached_cards() const { return cards_.size(); }
  bool water_target_cleared() const { return water_target_cleared_; }

  // What the frame passes and the tests reach.
  Mode7Params& params() { return params_; }
  SDL_GPUShaderFormat shader_format() const { return shader_format_; }
  SDL_Texture* words() const { return words_; }
  SDL_Texture* indices() const { return indices_; }
  SDL_Texture* palettes() const { return palettes_; }
  SDL_Texture* water() const { return water_; }
  SDL_Texture* ui() const { return ui_; }
  SDL_Texture* mip(int level) const { return mips_[static_cast<std::size_t>(level)]; }
  SDL_Texture* scene_target() const { return scene_target_; }
  SDL_Texture* water_target() const { return water_target_; }
  SDL_Texture* scanlines() const { return scanlines_; }
  SDL_GPURenderState* main_state() const { return main_state_; }
  SDL_GPURenderState* scanline_state() const { return scanline_state_; }
  SDL_GPURenderState* level_state(int level) const {
    return level_states_[static_cast<std::size_t>(level)];
  }
  InfluenceBuffer& influence() { return influence_; }
  int output_width() const { return output_width_; }
  int output_height() const { return output_height_; }
  AtlasRect atlas_rect() const { return atlas_rect_; }
  bool atlas_complete() const { return atlas_complete_; }
  const std::vector<PaletteUsage>& palette_usage() const { return palette_usage_; }
  int last_map() const { return last_map_; }
  bool grid_on() const { return grid_on_; }
  float grid_strength() const { return grid_strength_; }
  void set_grid(bool on, float strength) {
    grid_on_ = on;
    grid_strength_ = strength;
  }

  // Sends the uniform block to `state`.
  bool set_uniforms(SDL_GPURenderState* state);

  // Test seams: device failures on request, as a driver out of memory would give them (no
  // `scanlines` texture can be made; the atlas draws are refused).
  struct Faults {
    bool scanlines = false;
    bool atlas = false;
  };
  Faults faults;

 private:
  SDL_Texture* make_texture(SDL_PixelFormat format, SDL_TextureAccess access, int w, int h);
  SDL_Texture* make_scanlines(int height);
  SDL_GPURenderState* make_state(const std::array<SDL_Texture*, 12>& slots,
                                 const std::array<SDL_GPUSampler*, 12>& samplers);
  std::array<SDL_Texture*, 12> main_slots() const;
  std::array<SDL_GPUSampler*, 12> main_samplers() const;
  void reset_params();
  bool upload_surface(const game::Mode7World& world, bool full, bool words_changed,
                      bool indices_changed, bool palettes_changed);
  bool keep_atlas(const game::Mode7World& world, const game::Mode7Camera& camera, bool changed,
                  bool words_or_indices, bool palettes_only);
  bool draw_scanlines();
  bool stamp_shadows(const game::Mode7World& world, const game::Mode7Camera& camera, bool snap,
                     bool shadows, float shadow_strength, std::uint64_t start);
  bool draw_pass(const game::Mode7World& world, const game::Mode7Camera& camera, int mode,
                 bool snap, bool grid, float grid_strength, float raster);
  bool draw_card(const game::Mode7Sprite& sprite, const game::Mode7Camera& camera, int mode,
                 bool grid, float grid_strength, float raster);
  SDL_Texture* card_texture(const game::Mode7Sprite& sprite);

  SDL_Renderer* renderer_ = nullptr;
  InfluenceBuffer influence_;
  bool shadows_drawn_ = false;
  bool no_water_ = false;
  bool water_target_cleared_ = false;
  std::vector<PaletteUsage> palette_usage_;
  AtlasRect atlas_rect_;
  bool atlas_complete_ = false;
  SDL_GPUShader* shader_ = nullptr;
  SDL_GPUShaderFormat shader_format_ = SDL_GPU_SHADERFORMAT_INVALID;
  SDL_GPUSampler* nearest_ = nullptr;
  SDL_GPUSampler* linear_ = nullptr;
  SDL_GPURenderState* main_state_ = nullptr;
  SDL_Texture* words_ = nullptr;
  SDL_Texture* indices_ = nullptr;
  SDL_Texture* palettes_ = nullptr;
  SDL_Texture* water_ = nullptr;
  SDL_Texture* scene_target_ = nullptr;
  SDL_Texture* water_target_ = nullptr;
  std::array<SDL_Texture*, kLevels> mips_{};
  std::array<SDL_GPURenderState*, kLevels> level_states_{};
  int output_width_ = 224;
  int output_height_ = 144;
  std::vector<std::uint32_t> ui_scratch_;
  std::vector<std::uint32_t> ui_copy_;
  std::vector<std::uint32_t> indices_scratch_;
  std::vector<std::uint32_t> palette_copy_;
  SDL_Texture* ui_ = nullptr;
  SDL_Texture* ui_grid_mask_ = nullptr;
  SDL_Texture* scanlines_ = nullptr;
  SDL_GPURenderState* scanline_state_ = nullptr;
  bool grid_on_ = false;
  float grid_strength_ = 1.0f;
  std::map<std::uint64_t, SDL_Texture*> cards_;
  int last_map_ = -1;
  std::array<std::uint64_t, 4> last_revisions_{};  // words, generation, indices, palettes
  std::array<std::uint16_t, 16> palette_masks_{};
  Mode7Params params_;
};

}  // namespace tamrok
