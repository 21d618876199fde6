/*
 * Owns the GPU side of the Mode 7 renderer: one fragment shader, two samplers, the textures and
 * the render states that tie them together. init builds everything at 224x144, resize replaces
 * what depends on the output size, warmup runs trial draws, and shutdown frees it all and restores
 * the starting values. A render state refers to particular textures, so replacing one that
 * main_slots returns means calling bind_scene afterwards. The passes share params_, which reaches
 * a state through set_uniforms.
 */
#include "present/world/mode7_renderer.h"

#include <SDL3/SDL.h>

#include <cstring>
#include <string>

#include "core/cpu_scope.h"
#include "core/startup_timing.h"
#include "present/enhanced/gpu_shader.h"
#include "present/gpu_warmup.h"
#include "sdl_ext/render_states.h"
#include "shaders/embedded.h"

namespace tamrok {
namespace {

// Must stay one above the 12 bindings that make_state supplies.
constexpr int kSamplerSlots = 13;  // slot 0 is the texture being drawn

// Takes the pointer by reference and nulls it, so destroying twice does no harm and later null
// checks hold.
void destroy(SDL_Texture*& t) {
  if (t != nullptr) SDL_DestroyTexture(t);
  t = nullptr;
}

void destroy(SDL_GPURenderState*& s) {
  if (s != nullptr) SDL_DestroyGPURenderState(s);
  s = nullptr;
}

}  // namespace

// Returns the first format in table order that the device offers and that has embedded code. If
// DXIL and MSL are offered but the DXIL code is empty, the result is MSL with entry main0. With no
// match the returned code is empty, which is what init tests for.
Mode7ShaderChoice choose_mode7_shader(SDL_GPUShaderFormat offered) {
  const Mode7ShaderChoice choices[] = {{SDL_GPU_SHADERFORMAT_SPIRV, shaders::mode7_spirv, "main"},
                                       {SDL_GPU_SHADERFORMAT_DXIL, shaders::mode7_dxil, "main"},
                                       {SDL_GPU_SHADERFORMAT_MSL, shaders::mode7_msl, "main0"}};
  for (const Mode7ShaderChoice& c : choices) {
    if ((offered & c.format) != 0 && !c.code.empty()) return c;
  }
  return {};
}

// The SDL renderer must still be alive here unless shutdown has already run.
Mode7Renderer::~Mode7Renderer() {
  shutdown();
}

// Nearest scaling and no blending make a draw of the texture a plain copy, with alpha carried over
// as data. A texture that cannot be set up is destroyed, so the caller gets a finished one or
// null.
SDL_Texture* Mode7Renderer::make_texture(SDL_PixelFormat format, SDL_TextureAccess access, int w,
                                         int h) {
  SDL_Texture* t = SDL_CreateTexture(renderer_, format, access, w, h);
  if (t == nullptr) return nullptr;
  if (!SDL_SetTextureScaleMode(t, SDL_SCALEMODE_NEAREST) ||
      !SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE)) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  return t;
}

// Makes a table 2 texels wide with one row per output line. The fault switch reports a failure
// before anything is allocated, which exercises the callers' error paths.
SDL_Texture* Mode7Renderer::make_scanlines(int height) {
  if (faults.scanlines) {
    SDL_SetError("Mode 7 scanline table: out of device memory");
    return nullptr;
  }
  // Only the blend mode is set: the table is read at texel centres.
  SDL_Texture* t =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 2, height);
  if (t != nullptr && !SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE)) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  return t;
}

// Entry i belongs to shader slot i + 1, because slot 0 is the drawn texture. The pointers are
// those of this moment, so the list must be fetched again after a texture is replaced. Without an
// influence layer the entry is null and make_state fails.
std::array<SDL_Texture*, 12> Mode7Renderer::main_slots() const {
  return {words_,
          indices_,
          palettes_,
          water_,
          ui_,
          mips_[0],
          mips_[1],
          mips_[2],
          mips_[3],
          mips_[4],
          influence_.layers() > 0 ? influence_.layer(0) : nullptr,
          scanlines_};
}

// Matches main_slots entry by entry: atlas levels 1 to 4 are filtered linearly, while level 0 and
// the data textures are read texel by texel.
std::array<SDL_GPUSampler*, 12> Mode7Renderer::main_samplers() const {
  return {nearest_, nearest_, nearest_, nearest_, nearest_, nearest_,
          linear_,  linear_,  linear_,  linear_,  nearest_, nearest_};
}

// Refuses a null texture or sampler up front and names the shader slot in the error, so entry 11
// is reported as slot 12.
SDL_GPURenderState* Mode7Renderer::make_state(const std::array<SDL_Texture*, 12>& slots,
                                              const std::array<SDL_GPUSampler*, 12>& samplers) {
  SDL_GPUTextureSamplerBinding bindings[12];
  for (std::size_t i = 0; i < 12; ++i) {
    bindings[i].texture = texture_gpu_texture(slots[i]);
    bindings[i].sampler = samplers[i];
    if (bindings[i].texture == nullptr || bindings[i].sampler == nullptr) {
      SDL_SetError("Mode 7 render state: slot %d has no GPU texture or sampler",
                   static_cast<int>(i) + 1);
      return nullptr;
    }
  }
  SDL_GPURenderStateCreateInfo info{};
  info.fragment_shader = shader_;
  info.num_sampler_bindings = 12;
  info.sampler_bindings = bindings;
  return SDL_CreateGPURenderState(renderer_, &info);
}

// SDL copies the block, so a later change to params_ has no effect on the state until this is
// called again.
bool Mode7Renderer::set_uniforms(SDL_GPURenderState* state) {
  return SDL_SetGPURenderStateFragmentUniforms(state, 0, &params_, sizeof params_);
}

void Mode7Renderer::reset_params() {
  params_ = {};
  params_.raster = {1, 0, 0, 0};
}

// Starts with shutdown, so it can be called again on a live object or with another renderer.
bool Mode7Renderer::init(SDL_Renderer* renderer) {
  startup::Stage stage("Enhanced world scene passes");
  shutdown();
  SDL_GPUDevice* device = renderer != nullptr ? SDL_GetGPURendererDevice(renderer) : nullptr;
  if (device == nullptr) return SDL_SetError("Mode 7 requires SDL_GPU");
  renderer_ = renderer;
  // One layer is needed before any state is made, since main_slots binds layer 0.
  if (!influence_.init(renderer, 224, 144, 1)) return false;

  const Mode7ShaderChoice choice = choose_mode7_shader(SDL_GetGPUShaderFormats(device));
  if (choice.code.empty()) {
    shutdown();
    return SDL_SetError("Mode 7 shader format unavailable");
  }
  SDL_GPUShaderCreateInfo info{};
  info.code = choice.code.data();
  info.code_size = choice.code.size();
  info.entrypoint = choice.entry;
  info.format = choice.format;
  info.stage = SDL_GPU_SHADERSTAGE_FRAGMENT;
  info.num_samplers = kSamplerSlots;
  info.num_uniform_buffers = 1;
  shader_ = SDL_CreateGPUShader(device, &info);
  if (shader_ != nullptr) shader_format_ = choice.format;

  nearest_ = make_clamped_sampler(device, SDL_GPU_FILTER_NEAREST);
  linear_ = make_clamped_sampler(device, SDL_GPU_FILTER_LINEAR);

  constexpr auto kStreaming = SDL_TEXTUREACCESS_STREAMING;
  constexpr auto kTarget = SDL_TEXTUREACCESS_TARGET;
  words_ = make_texture(SDL_PIXELFORMAT_XRGB8888, kStreaming, 160, 160);
  indices_ = make_texture(SDL_PIXELFORMAT_ARGB8888, kStreaming, 128, 64);
  palettes_ = make_texture(SDL_PIXELFORMAT_XRGB8888, kStreaming, 16, 16);
  water_ = make_texture(SDL_PIXELFORMAT_XRGB8888, kStreaming, 256, 1024);
  // Each level has half the side of the one before, and all are render targets because the atlas
  // is drawn on the GPU.
  for (int level = 0; level < kLevels; ++level) {
    const int size = kAtlasSize >> level;
    mips_[static_cast<std::size_t>(level)] =
        make_texture(SDL_PIXELFORMAT_ARGB8888, kTarget, size, size);
  }
  scene_target_ = make_texture(SDL_PIXELFORMAT_ARGB8888, kTarget, 224, 144);
  water_target_ = make_texture(SDL_PIXELFORMAT_XRGB8888, kTarget, 224, 144);
  ui_ = make_texture(SDL_PIXELFORMAT_XRGB8888, kStreaming, 224, 144);
  scanlines_ = make_scanlines(144);
  if (scanlines_ == nullptr) return false;

  // The linear sampler is checked with the rest: slots 7-10 of every state bind it.
  bool missing = shader_ == nullptr || nearest_ == nullptr || linear_ == nullptr ||
                 ui_ == nullptr || words_ == nullptr || indices_ == nullptr ||
                 palettes_ == nullptr || water_ == nullptr || scene_target_ == nullptr ||
                 water_target_ == nullptr;
  for (SDL_Texture* mip : mips_) missing = missing || mip == nullptr;
  if (missing) {
    // The message is copied first because the SDL calls in shutdown may overwrite it.
    const std::string reason = SDL_GetError();
    shutdown();
    return SDL_SetError("Mode 7 resources: %s", reason.c_str());
  }

  main_state_ = make_state(main_slots(), main_samplers());
  for (int level = 0; level < kLevels && main_state_ != nullptr; ++level) {
    std::array<SDL_Texture*, 12> slots = main_slots();
    // The atlas levels, the influence layer and the scanline table are replaced by words_ as a
    // filler. A level state therefore never samples an atlas level that is being drawn into, and
    // it survives a resize, which replaces none of the textures left in it.
    for (std::size_t i = 5; i < 12; ++i) slots[i] = words_;
    SDL_GPURenderState*& state = level_states_[static_cast<std::size_t>(level)];
    state = make_state(slots, main_samplers());
    if (state == nullptr) break;
  }
  bool states = main_state_ != nullptr;
  for (SDL_GPURenderState* s : level_states_) states = states && s != nullptr;
  if (!states) {
    const std::string reason = SDL_GetError();
    shutdown();
    return SDL_SetError("Mode 7 render states: %s", reason.c_str());
  }
  if (!bind_scene()) return false;

  params_ = {};
  params_.control = {4, 0, 0, 0};
  params_.scroll[2] = 160;
  const bool warmed = warm_gpu_state(renderer_, main_state_, &params_, sizeof params_, false);
  // Runs before the result is checked, so the warm-up values do not linger in params_ either way.
  reset_params();
  if (!warmed) {
    const std::string reason = SDL_GetError();
    shutdown();
    return SDL_SetError("Mode 7 pre-warm: %s", reason.c_str());
  }
  return true;
}

// Remakes the two states that depend on the current textures. If the main state fails,
// scanline_state_ stays null too, and resize sees from this that it cannot take its shortcut.
bool Mode7Renderer::bind_scene() {
  destroy(main_state_);
  main_state_ = make_state(main_slots(), main_samplers());
  std::array<SDL_Texture*, 12> slots = main_slots();
  // The scanline table is left out of its own state so that it can be the render target while that
  // state is bound.
  slots[11] = words_;
  std::array<SDL_GPUSampler*, 12> samplers = main_samplers();
  samplers[11] = nearest_;
  destroy(scanline_state_);
  if (main_state_ != nullptr) scanline_state_ = make_state(slots, samplers);
  return main_state_ != nullptr && scanline_state_ != nullptr;
}

bool Mode7Renderer::resize(int width, int height) {
  startup::Stage stage("Enhanced world scene resize");
  CpuScope scope("Mode7Renderer::resize", 0);
  // The shortcut holds only while the size's table and both states exist: after a failed
  // table a same-size call must make it again rather than report success without one.
  const bool whole = scanlines_ != nullptr && main_state_ != nullptr && scanline_state_ != nullptr;
  if (width == output_width_ && height == output_height_ && whole) return true;
  if (renderer_ == nullptr || width <= 0 || height <= 0) {
    return SDL_SetError("Mode 7 resize to %dx%d without a renderer or with no area", width, height);
  }
  // Both new targets are made before the old ones are released, so a failure here leaves the
  // previous size usable.
  SDL_Texture* scene =
      make_texture(SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  SDL_Texture* water =
      make_texture(SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (scene == nullptr || water == nullptr) {
    const std::string reason = SDL_GetError();
    destroy(scene);
    destroy(water);
    return SDL_SetError("Mode 7 targets %dx%d: %s", width, height, reason.c_str());
  }
  destroy(scene_target_);
  destroy(water_target_);
  scene_target_ = scene;
  water_target_ = water;
  water_target_cleared_ = false;
  // The mask was built for the old size; draw_ui_grid makes a new one when it next needs it.
  destroy(ui_grid_mask_);
  output_width_ = width;
  output_height_ = height;
  destroy(scanline_state_);
  destroy(scanlines_);
  scanlines_ = make_scanlines(height);
  if (scanlines_ == nullptr) return false;
  shadows_drawn_ = false;
  return bind_scene();
}

// Fills the input textures with zeros and runs the main passes once, so that first-use costs fall
// here and not in a visible frame. Each step puts its own call before ok, so one failure does not
// skip the rest. The caller's render target is restored and params_ ends at its defaults.
bool Mode7Renderer::warmup() {
  CpuScope scope("Mode7Renderer::warmup", 0);
  ui_scratch_.clear();
  if (shader_ == nullptr || main_state_ == nullptr) {
    return SDL_SetError("Mode 7 warm-up without a shader or render state");
  }
  // Exactly the size of the largest upload, water_: 256 * 1024 texels * 4 bytes = 1048576. A
  // larger texture in the loop below would read past the end.
  static const std::vector<std::uint8_t> zeros(1u << 20, 0);
  bool ok = true;
  for (SDL_Texture* t : {words_, indices_, palettes_, water_}) {
    ok = SDL_UpdateTexture(t, nullptr, zeros.data(), static_cast<int>(t->w) * 4) && ok;
  }
  // 896 is the row pitch: 224 texels of 4 bytes.
  ok = SDL_UpdateTexture(ui_, nullptr, zeros.data(), 896) && ok;
  ok = draw_mips(std::nullopt) && ok;

  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  params_ = {};
  params_.control = {0, 0, 3, 1};
  params_.camera = {500, 0, 1, 1};
  params_.rectangle = {0, 0, 224, 144};
  // Output pixels per source pixel, so a 448x288 output gives 2 and 2.
  params_.screen_params = {output_width_ / 224.0f, output_height_ / 144.0f, 0, 0};
  params_.raster = {1, 0, 0, 0};
  ok = SDL_SetRenderTarget(renderer_, scene_target_) && set_uniforms(main_state_) &&
       SDL_SetGPURenderState(renderer_, main_state_) &&
       SDL_RenderTexture(renderer_, words_, nullptr, nullptr) && ok;
  // The second pass changes just the mode and the target, which has a different pixel format from
  // the scene's.
  params_.control = {2, 0, 3, 1};
  ok = SDL_SetRenderTarget(renderer_, water_target_) && set_uniforms(main_state_) &&
       SDL_SetGPURenderState(renderer_, main_state_) &&
       SDL_RenderTexture(renderer_, words_, nullptr, nullptr) && ok;
  ok = SDL_SetGPURenderState(renderer_, nullptr) && ok;
  ok = SDL_SetRenderTarget(renderer_, previous) && ok;

  // draw_field_grid returns without drawing unless this is set and control[2] is above zero; the 3
  // set above takes care of the latter.
  grid_on_ = true;
  const SDL_FRect whole{0, 0, static_cast<float>(output_width_),
                        static_cast<float>(output_height_)};
  ok = draw_field_grid(whole) && ok;
  grid_on_ = false;
  reset_params();
  return ok;
}

// May be called repeatedly: renderer_ is nulled near the end, and a null renderer_ means there is
// nothing left to free.
void Mode7Renderer::shutdown() {
  ui_scratch_.clear();
  if (renderer_ == nullptr) return;
  // Unbinds first, so the renderer does not keep hold of a state that is about to be destroyed.
  SDL_SetGPURenderState(renderer_, nullptr);
  destroy(main_state_);
  for (SDL_GPURenderState*& s : level_states_) destroy(s);
  if (SDL_GPUDevice* device = SDL_GetGPURendererDevice(renderer_)) {
    if (shader_ != nullptr) SDL_ReleaseGPUShader(device, shader_);
    if (nearest_ != nullptr) SDL_ReleaseGPUSampler(device, nearest_);
    if (linear_ != nullptr) SDL_ReleaseGPUSampler(device, linear_);
  }
  shader_ = nullptr;
  shader_format_ = SDL_GPU_SHADERFORMAT_INVALID;
  nearest_ = nullptr;
  linear_ = nullptr;
  for (SDL_Texture** t : {&words_, &indices_, &palettes_, &water_}) destroy(*t);
  for (SDL_Texture*& t : mips_) destroy(t);
  destroy(scene_target_);
  destroy(water_target_);
  // The map owns its textures; its entries dangle from here until the clear below.
  for (auto& [key, card] : cards_) SDL_DestroyTexture(card);
  destroy(scanline_state_);
  destroy(scanlines_);
  influence_.shutdown();
  shadows_drawn_ = false;
  destroy(ui_);
  destroy(ui_grid_mask_);
  // Back to the size init builds at, so that a resize to 224x144 right after init finds nothing to
  // do.
  output_width_ = 224;
  output_height_ = 144;
  cards_.clear();
  indices_scratch_.clear();
  palette_copy_.clear();
  palette_usage_.clear();
  renderer_ = nullptr;
  last_map_ = -1;
  atlas_rect_ = {};
  atlas_complete_ = false;
  last_revisions_ = {};
}

}  // namespace tamrok
