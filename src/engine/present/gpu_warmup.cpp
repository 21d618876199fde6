/*
 * Draws tiny throwaway primitives so that pipelines exist before real frames need them. One entry
 * point sweeps SDL's built-in shaders over two target formats, the other does the same for a
 * single custom render state. Both remember the current render target, draw into a scratch target,
 * read it back and then restore the old target. Success is chained through the steps, so a failure
 * in an earlier format also makes the final answer false.
 */
#include "present/gpu_warmup.h"

#include <array>
#include <cstdint>
#include <span>

#include "sdl_ext/render_states.h"

namespace tamrok {
namespace {

constexpr int kSize = 2;
constexpr int kPitch = kSize * 4;

// Leaves the target's colour alone and sums the alphas: 0.25 in the target plus 0.5 from the
// source gives 0.75.
SDL_BlendMode keep_colour_add_alpha() {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                    SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                    SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
}

// Ordinary alpha blending for colour, while the target's alpha stays what it was.
SDL_BlendMode blend_colour_keep_alpha() {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                    SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                    SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
}

// Keeps the larger of source and target in each channel. The factors play no part in a maximum,
// but SDL's call still asks for them.
SDL_BlendMode maximum() {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE,
                                    SDL_BLENDOPERATION_MAXIMUM, SDL_BLENDFACTOR_ONE,
                                    SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_MAXIMUM);
}

// A static 2x2 texture of zeros; null when it cannot be made or filled.
SDL_Texture* zero_texture(SDL_Renderer* renderer, SDL_PixelFormat format) {
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, kSize, kSize);
  if (texture == nullptr) return nullptr;
  const std::array<std::uint32_t, kSize * kSize> zeros{};
  if (!SDL_UpdateTexture(texture, nullptr, zeros.data(), kPitch)) {
    SDL_DestroyTexture(texture);
    return nullptr;
  }
  return texture;
}

// The blend mode is set on the texture, because textured draws take it from there and not from the
// renderer's draw blend mode.
bool draw_zero_texture(SDL_Renderer* renderer, SDL_PixelFormat format, SDL_BlendMode mode) {
  SDL_Texture* texture = zero_texture(renderer, format);
  if (texture == nullptr) return false;
  const bool ok = SDL_SetTextureBlendMode(texture, mode) &&
                  SDL_RenderTexture(renderer, texture, nullptr, nullptr);
  SDL_DestroyTexture(texture);
  return ok;
}

// Reads the current target back, which forces the queued work through the GPU.
bool read_back(SDL_Renderer* renderer) {
  SDL_Surface* surface = SDL_RenderReadPixels(renderer, nullptr);
  if (surface == nullptr) return false;
  SDL_DestroySurface(surface);
  return true;
}

// One sweep of warm_gpu_defaults into a target of `format`.
bool sweep_defaults(SDL_Renderer* renderer, SDL_Texture* previous, SDL_PixelFormat format,
                    bool start, bool& read) {
  // Covers half of the 2x2 target. It is drawn without a texture, so the texture coordinates have
  // no effect.
  static const std::array<SDL_Vertex, 3> kTriangle = {{
      {{0, 0}, {1, 1, 1, 1}, {0, 0}},
      {{2, 0}, {1, 1, 1, 1}, {1, 0}},
      {{0, 2}, {1, 1, 1, 1}, {0, 1}},
  }};
  const std::array<SDL_BlendMode, 7> modes = {
      SDL_BLENDMODE_NONE,     SDL_BLENDMODE_BLEND, SDL_BLENDMODE_ADD,
      SDL_BLENDMODE_MOD,      SDL_BLENDMODE_MUL,   SDL_BLENDMODE_BLEND_PREMULTIPLIED,
      keep_colour_add_alpha()};
  read = false;
  SDL_Texture* target = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, kSize, kSize);
  // `start` carries the previous sweep's outcome: when it is false this sweep cannot succeed,
  // whatever its own calls return.
  bool ok = start && target != nullptr && SDL_SetRenderTarget(renderer, target);
  if (target != nullptr) {
    for (const SDL_BlendMode mode : modes) {
      // Each call stands to the left of `&& ok`, so one failure does not short-circuit the
      // combinations after it. A sweep makes 7 x 4 = 28 draws: a triangle, a line and two textured
      // quads for each mode.
      ok = SDL_SetRenderDrawBlendMode(renderer, mode) && ok;
      ok = SDL_RenderGeometry(renderer, nullptr, kTriangle.data(), 3, nullptr, 0) && ok;
      ok = SDL_RenderLine(renderer, 0, 0, 1, 1) && ok;
      ok = draw_zero_texture(renderer, SDL_PIXELFORMAT_XRGB8888, mode) && ok;
      ok = draw_zero_texture(renderer, SDL_PIXELFORMAT_ARGB8888, mode) && ok;
    }
    // The read-back happens only after a sweep without failures, so `read` being true means that
    // the drawing succeeded as well.
    if (ok) read = read_back(renderer);
  }
  // The old target comes back before the scratch one is destroyed, because SDL falls back to the
  // window when the current target is destroyed.
  SDL_SetRenderTarget(renderer, previous);
  if (target != nullptr) SDL_DestroyTexture(target);
  return ok;
}

}  // namespace

bool warm_gpu_defaults(SDL_Renderer* renderer) {
  if (SDL_GetGPURendererDevice(renderer) == nullptr) {
    // Asking a legacy renderer for its device leaves an SDL error behind; it is cleared because
    // this case counts as success.
    SDL_ClearError();
    return true;
  }
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  float r = 0, g = 0, b = 0, a = 0;
  SDL_GetRenderDrawColorFloat(renderer, &r, &g, &b, &a);
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  SDL_GetRenderDrawBlendMode(renderer, &blend);
  // A custom state left active would replace the built-in shaders that this sweep is meant to
  // exercise.
  SDL_SetGPURenderState(renderer, nullptr);

  bool first_read = false;
  // The first result can be ignored: a failure leaves first_read false, which makes the second
  // sweep fail too.
  sweep_defaults(renderer, previous, SDL_PIXELFORMAT_XRGB8888, true, first_read);
  bool second_read = false;
  const bool second =
      sweep_defaults(renderer, previous, SDL_PIXELFORMAT_ABGR8888, first_read, second_read);

  SDL_SetRenderDrawBlendMode(renderer, blend);
  SDL_SetRenderDrawColorFloat(renderer, r, g, b, a);
  return second && second_read;
}

bool warm_gpu_state(SDL_Renderer* renderer, SDL_GPURenderState* state, const void* uniforms,
                    std::size_t size, bool wide) {
  if (SDL_GetGPURendererDevice(renderer) == nullptr) {
    SDL_ClearError();
    return true;
  }
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  SDL_Texture* source = zero_texture(renderer, SDL_PIXELFORMAT_ARGB8888);
  bool result = source != nullptr;

  static constexpr std::array<SDL_PixelFormat, 1> kWideTargets = {SDL_PIXELFORMAT_RGBA64_FLOAT};
  static constexpr std::array<SDL_PixelFormat, 2> kTargets = {SDL_PIXELFORMAT_XRGB8888,
                                                              SDL_PIXELFORMAT_ABGR8888};
  const std::array<SDL_BlendMode, 1> wide_modes = {maximum()};
  const std::array<SDL_BlendMode, 4> modes = {SDL_BLENDMODE_NONE, SDL_BLENDMODE_BLEND,
                                              SDL_BLENDMODE_MOD, blend_colour_keep_alpha()};
  // Spans of one type let a single loop serve both cases: one draw in all for `wide` (1 format x 1
  // mode), otherwise eight (2 x 4).
  const std::span<const SDL_PixelFormat> targets =
      wide ? std::span<const SDL_PixelFormat>(kWideTargets) : kTargets;
  const std::span<const SDL_BlendMode> blends =
      wide ? std::span<const SDL_BlendMode>(wide_modes) : modes;

  for (const SDL_PixelFormat format : targets) {
    const SDL_PropertiesID props = SDL_CreateProperties();
    SDL_SetNumberProperty(props, SDL_PROP_TEXTURE_CREATE_FORMAT_NUMBER, format);
    SDL_SetNumberProperty(props, SDL_PROP_TEXTURE_CREATE_ACCESS_NUMBER, SDL_TEXTUREACCESS_TARGET);
    SDL_SetNumberProperty(props, SDL_PROP_TEXTURE_CREATE_WIDTH_NUMBER, kSize);
    SDL_SetNumberProperty(props, SDL_PROP_TEXTURE_CREATE_HEIGHT_NUMBER, kSize);
    // Named explicitly because SDL otherwise gives floating-point textures a linear colour space,
    // and a linear target changes how the renderer treats colour.
    SDL_SetNumberProperty(props, SDL_PROP_TEXTURE_CREATE_COLORSPACE_NUMBER, SDL_COLORSPACE_SRGB);
    SDL_Texture* target = SDL_CreateTextureWithProperties(renderer, props);
    SDL_DestroyProperties(props);
    // `result` takes part here, so after a missing source or a failed format the remaining formats
    // are created and destroyed without any drawing.
    bool ok = result && target != nullptr && SDL_SetRenderTarget(renderer, target);
    if (ok) {
      for (const SDL_BlendMode mode : blends) {
        ok = SDL_SetTextureBlendMode(source, mode) && ok;
        if (state != nullptr && size != 0) {
          ok = SDL_SetGPURenderStateFragmentUniforms(state, 0, uniforms,
                                                     static_cast<Uint32>(size)) &&
               ok;
        }
        ok = SDL_SetGPURenderState(renderer, state) && ok;
        ok = SDL_RenderTexture(renderer, source, nullptr, nullptr) && ok;
      }
    }
    // Detached even after a failed draw, so that later drawing by the caller does not run through
    // this state.
    SDL_SetGPURenderState(renderer, nullptr);
    result = ok && read_back(renderer);
    SDL_SetRenderTarget(renderer, previous);
    if (target != nullptr) SDL_DestroyTexture(target);
  }
  if (source != nullptr) SDL_DestroyTexture(source);
  return result;
}

}  // namespace tamrok
