/*
 * Draws a picture through a shader that blurs a band along its edges, or plainly when the pass is
 * not ready. init builds the shader and render state and warms them up; draw derives the uniforms
 * from the rectangle, sets the state for a single draw and then restores what it changed.
 */
#include "present/enhanced/focus_pass.h"

#include <algorithm>

#include "core/cpu_scope.h"
#include "core/startup_timing.h"
#include "present/enhanced/gpu_shader.h"
#include "present/gpu_warmup.h"
#include "sdl_ext/render_states.h"
#include "shaders/embedded.h"

namespace tamrok {

FocusPass::Uniforms focus_uniforms(float strength, float size, float rect_w, float rect_h) {
  // The band in game pixels: 32 at size 0.5, 1.36 at size 1.
  const float band = std::max((92 - 90 * size) * 32 / 47, 0.5f);
  FocusPass::Uniforms u;
  // The same band in pixels is a different fraction on each axis: 32 pixels are 32/224 = 0.143
  // across and 32/144 = 0.222 down. A larger size gives a narrower band, with 0.5 pixels as the
  // floor.
  u.band = {band / 224, band / 144, 0, 0};
  // Strength 1 means a radius of 3 game pixels, 3/144 of the height. A rectangle without height
  // gets aspect 1 instead of a division by zero.
  u.control = {strength * 3 / 144, rect_h > 0 ? rect_w / rect_h : 1.0f, 0, 0};
  return u;
}

bool FocusPass::init(SDL_Renderer* renderer) {
  startup::Stage stage("Enhanced focus pass");
  shutdown();
  SDL_GPUDevice* device = renderer_gpu_device(renderer);
  if (device == nullptr) return SDL_SetError("Mode 7 focus requires SDL_GPU");
  renderer_ = renderer;
  shader_ = create_fragment_shader(device,
                                   {shaders::focus_spirv, shaders::focus_dxil, shaders::focus_msl},
                                   1, 1, "Mode 7 focus shader format unavailable");
  if (shader_ != nullptr) {
    SDL_GPURenderStateCreateInfo info{};
    info.fragment_shader = shader_;
    state_ = SDL_CreateGPURenderState(renderer, &info);
  }
  Uniforms warm;
  warm.band = {20.0f / 224, 20.0f / 144, 0, 0};
  warm.control = {3.0f / 144, 224.0f / 144, 0, 0};
  // A missing shader leaves state_ null, so this one check covers a failed shader, state or
  // warm-up.
  if (state_ == nullptr || !warm_gpu_state(renderer, state_, &warm, sizeof warm, false)) {
    shutdown();
    return false;
  }
  return true;
}

// The state is destroyed before its shader, and renderer_ is cleared last because the device is
// found through it.
void FocusPass::shutdown() {
  if (state_ != nullptr) SDL_DestroyGPURenderState(state_);
  state_ = nullptr;
  if (shader_ != nullptr) SDL_ReleaseGPUShader(renderer_gpu_device(renderer_), shader_);
  shader_ = nullptr;
  renderer_ = nullptr;
}

bool FocusPass::draw(SDL_Texture* texture, const SDL_FRect& rect, float strength, float size) {
  CpuScope scope("FocusPass::draw", 0);
  if (strength <= 0 || state_ == nullptr || rect.h <= 0) {
    // Uses the texture's own renderer, since renderer_ is null when init failed or never ran.
    return SDL_RenderTexture(SDL_GetRendererFromTexture(texture), texture, nullptr, &rect);
  }
  const Uniforms u = focus_uniforms(strength, size, rect.w, rect.h);
  // The blur samples between texels and so needs linear filtering. The texture belongs to the
  // caller, so its own scale mode is saved here and restored after the draw, even a failed one.
  SDL_ScaleMode scale = SDL_SCALEMODE_NEAREST;
  SDL_GetTextureScaleMode(texture, &scale);
  SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_LINEAR);
  bool ok = SDL_SetGPURenderStateFragmentUniforms(state_, 0, &u, sizeof u) &&
            SDL_SetGPURenderState(renderer_, state_);
  if (ok) ok = SDL_RenderTexture(renderer_, texture, nullptr, &rect);
  SDL_SetGPURenderState(renderer_, nullptr);
  SDL_SetTextureScaleMode(texture, scale);
  return ok;
}

}  // namespace tamrok
