/*
 * Captures a frame in one of two offscreen targets and composites it with the fast-forward look
 * into the target that was set before. The targets swap roles after each frame, so the one just
 * drawn is the ghost source of the next. A frame runs as begin, the caller's drawing, then end,
 * which takes the shader path when a render state exists and otherwise reads the pixels back for
 * the CPU form. All resources belong to one renderer and size, and a change of either rebuilds
 * them and drops the history.
 */
#include "present/enhanced/fast_forward_vfx.h"

#include <algorithm>
#include <cstring>

#include "core/debug_log.h"
#include "present/enhanced/fast_forward_look.h"
#include "present/enhanced/gpu_shader.h"
#include "present/gpu_warmup.h"
#include "sdl_ext/render_states.h"
#include "shaders/embedded.h"

namespace tamrok {
namespace {

constexpr int kCodesW = 224;
constexpr int kCodesH = 144;

// Laid out as three four-float vectors, 48 bytes, the block that composite_gpu fills and hands to
// the shader as raw memory.
struct Uniforms {
  std::array<float, 4> game;
  std::array<float, 4> control;
  std::array<float, 4> output_size;
};
static_assert(sizeof(Uniforms) == 48);

}  // namespace

// Returns true as soon as both targets exist, even when no shader could be made; empty states_
// then send end down the software path. False means a target could not be created or the finished
// state failed its warm-up, and by then everything has been released.
bool FastForwardVfx::resources(SDL_Renderer* renderer, int width, int height) {
  if (renderer == renderer_ && width == width_ && height == height_ && targets_[0] && targets_[1]) {
    return true;
  }
  shutdown();
  renderer_ = renderer;
  width_ = width;
  height_ = height;
  for (SDL_Texture*& t : targets_) {
    t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_TARGET, width,
                          height);
    if (t == nullptr) {
      shutdown();
      return false;
    }
    SDL_SetTextureScaleMode(t, SDL_SCALEMODE_NEAREST);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  }
  const char* name = SDL_GetRendererName(renderer);
  SDL_GPUDevice* device = renderer_gpu_device(renderer);
  if (name == nullptr || std::strcmp(name, "gpu") != 0 || device == nullptr) return true;

  ownership_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kCodesW, kCodesH);
  // Three samplers: the texture being drawn comes first, followed by the two bindings each render
  // state adds below, the ghost and the ownership codes.
  shader_ = create_fragment_shader(
      device, {shaders::fast_forward_spirv, shaders::fast_forward_dxil, shaders::fast_forward_msl},
      3, 1, "Fast-Forward shader format unavailable");
  SDL_GPUSamplerCreateInfo info{};
  info.min_filter = info.mag_filter = SDL_GPU_FILTER_NEAREST;
  info.address_mode_u = info.address_mode_v = info.address_mode_w =
      SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
  sampler_ = SDL_CreateGPUSampler(device, &info);
  bool made = ownership_ != nullptr && shader_ != nullptr && sampler_ != nullptr;
  // State k is for frames captured in target k, so it binds target 1 - k as the ghost. Bindings
  // are fixed when a state is created, which is why there are two states instead of one that is
  // rebound per frame.
  for (int k = 0; k < 2 && made; ++k) {
    SDL_GPUTextureSamplerBinding bindings[2] = {
        {texture_gpu_texture(targets_[static_cast<std::size_t>(1 - k)]), sampler_},
        {texture_gpu_texture(ownership_), sampler_}};
    made = bindings[0].texture != nullptr && bindings[1].texture != nullptr;
    if (!made) break;
    SDL_GPURenderStateCreateInfo state{};
    state.fragment_shader = shader_;
    state.num_sampler_bindings = 2;
    state.sampler_bindings = bindings;
    states_[static_cast<std::size_t>(k)] = SDL_CreateGPURenderState(renderer, &state);
    made = states_[static_cast<std::size_t>(k)] != nullptr;
  }
  if (!made) {
    SDL_Log("Fast-Forward shader unavailable; using software tracking/persistence pass");
    // If only the first state was made it must go too: end chooses its path by states_[current_],
    // so a half-made pair would alternate between shader and software from frame to frame.
    for (SDL_GPURenderState*& s : states_) {
      if (s != nullptr) SDL_DestroyGPURenderState(s);
      s = nullptr;
    }
    return true;
  }
  const Uniforms warm{{0, 0, 2, 2}, {0.5f, 0, 0, 0}, {2, 2, 0, 0}};
  if (!warm_gpu_state(renderer, states_[0], &warm, sizeof warm, false)) {
    shutdown();
    return false;
  }
  return true;
}

// Can be called repeatedly, because each handle is nulled after release. The render states go
// before the shader and sampler they refer to, and renderer_ is cleared only after the device has
// been looked up through it. The renderer must therefore still exist when this runs, also from the
// destructor.
void FastForwardVfx::shutdown() {
  for (SDL_GPURenderState*& s : states_) {
    if (s != nullptr) SDL_DestroyGPURenderState(s);
    s = nullptr;
  }
  SDL_GPUDevice* device = renderer_gpu_device(renderer_);
  if (shader_ != nullptr) SDL_ReleaseGPUShader(device, shader_);
  if (sampler_ != nullptr) SDL_ReleaseGPUSampler(device, sampler_);
  shader_ = nullptr;
  sampler_ = nullptr;
  for (SDL_Texture** t : {&targets_[0], &targets_[1], &ownership_, &software_}) {
    if (*t != nullptr) SDL_DestroyTexture(*t);
    *t = nullptr;
  }
  renderer_ = nullptr;
  width_ = height_ = 0;
  history_ = false;
  previous_pixels_.clear();
  previous_codes_.clear();
}

// previous_codes_ may stay, since end merges it only while history_ is set and overwrites it with
// each frame.
void FastForwardVfx::forget_history() {
  history_ = false;
  previous_pixels_.clear();
}

bool FastForwardVfx::begin(SDL_Renderer* renderer, int width, int height) {
  if (!resources(renderer, width, height)) return false;
  // Remembered so that end can composite there; null stands for the renderer's default target. It
  // is read after resources() has succeeded and before the redirect, or the offscreen target
  // itself would be remembered.
  previous_target_ = SDL_GetRenderTarget(renderer);
  return SDL_SetRenderTarget(renderer, targets_[static_cast<std::size_t>(current_)]);
}

// Must follow a successful begin. Returns false when the composite failed, though the plain frame
// has then been drawn as a fallback and the targets still swap.
bool FastForwardVfx::end(const SDL_FRect& game_rect, std::span<const std::uint32_t> codes,
                         float amount, float persistence, float time_s) {
  SDL_Texture* frame = targets_[static_cast<std::size_t>(current_)];
  SDL_Texture* other = targets_[static_cast<std::size_t>(1 - current_)];
  if (!history_) {  // the first frame is its own previous frame
    SDL_SetRenderTarget(renderer_, other);
    SDL_RenderTexture(renderer_, frame, nullptr, nullptr);
  }
  // The ghost can still show host UI from the previous frame, so a pixel stays clean if either
  // frame marks it: 0x00010000 now OR 0 before is still marked, and so is the reverse.
  if (history_ && persistence > 0 && previous_codes_.size() == codes.size()) {
    merged_.resize(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) merged_[i] = codes[i] | previous_codes_[i];
  } else {
    merged_.assign(codes.begin(), codes.end());
  }
  // The unmerged codes are kept. Storing merged_ instead would pass marks on from frame to frame
  // and they would never fade.
  previous_codes_.assign(codes.begin(), codes.end());

  bool ok = true;
  if (amount > 0 && states_[static_cast<std::size_t>(current_)] != nullptr) {
    ok = composite_gpu(frame, game_rect, amount, persistence, time_s);
  } else if (amount > 0) {
    ok = composite_software(frame, game_rect, amount, persistence, time_s);
  } else {
    // The frame is not read back on this branch, so an older CPU copy would be a stale ghost
    // later. Once empty, its size no longer matches and the current pixel stands in.
    previous_pixels_.clear();
    ok = SDL_SetRenderTarget(renderer_, previous_target_) &&
         SDL_RenderTexture(renderer_, frame, nullptr, nullptr);
  }
  if (!ok) {
    debug_log::errorf("gpu", "Fast-Forward presentation failed: %s", SDL_GetError());
    // The failed composite may have stopped with the shader state or another target set, so both
    // are put back before the plain draw.
    SDL_SetGPURenderState(renderer_, nullptr);
    SDL_SetRenderTarget(renderer_, previous_target_);
    SDL_RenderTexture(renderer_, frame, nullptr, nullptr);
  }
  // The captured frame becomes the next ghost source. It holds the picture before the look, as the
  // look is only drawn to the other target, so the wear does not build up over frames.
  current_ = 1 - current_;
  history_ = true;
  return ok;
}

bool FastForwardVfx::composite_gpu(SDL_Texture* frame, const SDL_FRect& g, float amount,
                                   float persistence, float time_s) {
  // Switches away from the offscreen target first, because a texture cannot be sampled while it is
  // being rendered to.
  if (!SDL_SetRenderTarget(renderer_, previous_target_)) return false;
  if (merged_.size() == static_cast<std::size_t>(kCodesW) * kCodesH &&
      !SDL_UpdateTexture(ownership_, nullptr, merged_.data(), kCodesW * 4)) {
    return false;
  }
  const Uniforms u{{g.x, g.y, g.w, g.h},
                   {amount, persistence, time_s, 0},
                   {static_cast<float>(width_), static_cast<float>(height_), 0, 0}};
  SDL_GPURenderState* state = states_[static_cast<std::size_t>(current_)];
  const bool ok = SDL_SetGPURenderStateFragmentUniforms(state, 0, &u, sizeof u) &&
                  SDL_SetGPURenderState(renderer_, state) &&
                  SDL_RenderTexture(renderer_, frame, nullptr, nullptr);
  // Cleared whether or not the draw worked; otherwise the caller's later draws would also run
  // through this shader.
  SDL_SetGPURenderState(renderer_, nullptr);
  return ok;
}

// Reads the captured frame back, wears a copy of it and uploads that through a streaming texture.
// A false return at any step leaves the recovery to end.
bool FastForwardVfx::composite_software(SDL_Texture* frame, const SDL_FRect& g, float amount,
                                        float persistence, float time_s) {
  // SDL reads pixels from the current target, so the captured frame has to be bound for the
  // readback.
  if (!SDL_SetRenderTarget(renderer_, frame)) return false;
  SDL_Surface* read = SDL_RenderReadPixels(renderer_, nullptr);
  if (read == nullptr) return false;
  SDL_Surface* xrgb = SDL_ConvertSurface(read, SDL_PIXELFORMAT_XRGB8888);
  SDL_DestroySurface(read);
  if (xrgb == nullptr) return false;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) * height_);
  // Copies row by row because the surface's pitch can be larger than width x 4. The min calls keep
  // the copy inside both buffers, and pixels the surface lacks stay 0.
  for (int y = 0; y < std::min(height_, xrgb->h); ++y) {
    std::memcpy(pixels.data() + static_cast<std::size_t>(y) * width_,
                static_cast<std::uint8_t*>(xrgb->pixels) + y * xrgb->pitch,
                static_cast<std::size_t>(std::min(width_, xrgb->w)) * 4);
  }
  SDL_DestroySurface(xrgb);
  // The look works in place, so it gets a copy; the untouched pixels are kept as the next frame's
  // ghost, and only after this call has read the old ones.
  std::vector<std::uint32_t> worn = pixels;
  fast_forward_pixels(worn, previous_pixels_, width_, height_, g, merged_, amount, persistence,
                      time_s);
  previous_pixels_ = std::move(pixels);
  // Made on first use. A size change goes through shutdown, which destroys it, so an existing
  // texture has the current size.
  if (software_ == nullptr) {
    software_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  width_, height_);
    if (software_ == nullptr) return false;
    SDL_SetTextureBlendMode(software_, SDL_BLENDMODE_NONE);
  }
  return SDL_UpdateTexture(software_, nullptr, worn.data(), width_ * 4) &&
         SDL_SetRenderTarget(renderer_, previous_target_) &&
         SDL_RenderTexture(renderer_, software_, nullptr, nullptr);
}

void draw_fast_forward_indicator(SDL_Renderer* renderer, const SDL_FRect& rect, float s,
                                 bool gb_style) {
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  if (gb_style) {
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
  } else {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 160);
  }
  SDL_RenderFillRect(renderer, &rect);
  const Uint8 ink = gb_style ? 0 : 255;
  SDL_SetRenderDrawColor(renderer, ink, ink, ink, 255);
  // Cells per row of one right-pointing triangle, 7 rows high and 4 cells wide at its tip. Drawn
  // from columns 3 and 9 and from row 3, the pair covers columns 3-6 and 9-12 of rows 3-9. At s =
  // 2 the middle row is a bar 8 wide and 2 high.
  constexpr int kWidths[7] = {1, 2, 3, 4, 3, 2, 1};
  for (int column : {3, 9}) {
    for (int row = 0; row < 7; ++row) {
      const SDL_FRect cells{rect.x + column * s, rect.y + (row + 3) * s, kWidths[row] * s, s};
      SDL_RenderFillRect(renderer, &cells);
    }
  }
}

}  // namespace tamrok
