/*
 * Brings up the SDL renderer for a window and looks after its GPU objects. init tries the "gpu"
 * renderer first and keeps it only if the identity shader (when wanted), a one pixel test drawing
 * and the warm-up all succeed; otherwise it shuts everything down and tries the other drivers one
 * by one. The identity state made on the way is switched on by begin_game and off by end_game.
 * init begins with shutdown, so it may be called again, and the destructor ends the same way.
 */
#include "present/presentation_renderer.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_dir.h"
#include "core/startup_timing.h"
#include "present/gpu_warmup.h"
#include "sdl_ext/gpu_diagnostics.h"
#include "sdl_ext/render_states.h"
#include "shaders/embedded.h"

namespace tamrok {
namespace {

// Its three colour bytes differ, so a readback with swapped channels does not compare equal.
constexpr std::uint32_t kProbePixel = 0x123456;

// SDL's error text, kept across the clean-up calls that may overwrite it.
class ErrorKeeper {
 public:
  // Copies the text, because SDL may reuse its buffer for the next error.
  void keep() { text_ = SDL_GetError(); }
  // Passed through "%s" so that a percent sign in the text is not taken for a format.
  void restore() const { SDL_SetError("%s", text_.c_str()); }

 private:
  std::string text_;
};

// Null for a renderer that carries no GPU device, so callers test the result.
SDL_GPUDevice* gpu_device(SDL_Renderer* renderer) {
  return static_cast<SDL_GPUDevice*>(SDL_GetPointerProperty(
      SDL_GetRendererProperties(renderer), SDL_PROP_RENDERER_GPU_DEVICE_POINTER, nullptr));
}

struct ShaderCode {
  SDL_GPUShaderFormat format;
  std::span<const std::uint8_t> code;
  const char* entry;
};

}  // namespace

PresentationRenderer::~PresentationRenderer() {
  shutdown();
}

void PresentationRenderer::shutdown() {
  if (renderer_ == nullptr) return;
  // Everything is undone in reverse: the state is unset before it is destroyed, the shader goes
  // after the state that uses it, and the renderer goes last because the device needed for the
  // release is reached through it.
  SDL_SetGPURenderState(renderer_, nullptr);
  if (identity_state_ != nullptr) SDL_DestroyGPURenderState(identity_state_);
  identity_state_ = nullptr;
  if (identity_shader_ != nullptr) {
    if (SDL_GPUDevice* device = gpu_device(renderer_)) {
      SDL_ReleaseGPUShader(device, identity_shader_);
    }
  }
  identity_shader_ = nullptr;
  SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
}

bool PresentationRenderer::is_gpu() const {
  if (renderer_ == nullptr) return false;
  const char* name = SDL_GetRendererName(renderer_);
  return name != nullptr && std::strcmp(name, "gpu") == 0;
}

bool PresentationRenderer::begin_game() {
  // Without an identity state there is nothing to switch, and both calls report success, so the
  // caller can bracket its drawing the same way on each renderer.
  if (identity_state_ == nullptr) return true;
  return SDL_SetGPURenderState(renderer_, identity_state_);
}

bool PresentationRenderer::end_game() {
  if (identity_state_ == nullptr) return true;
  return SDL_SetGPURenderState(renderer_, nullptr);
}

// The drivers to try, in order: first the names from the comma list, then those SDL offers. Empty
// names, repeats and "gpu" are dropped, so "gpu,opengl,,opengl" contributes just "opengl". A null
// list counts as empty.
std::vector<std::string> PresentationRenderer::legacy_drivers(const char* wished) {
  std::vector<std::string> names;
  for (std::string_view list = wished != nullptr ? wished : ""; !list.empty();) {
    // The last name has no comma after it, so the position is held to the list's length. For "a,b"
    // the first pass removes two characters and the second removes the one left, which ends the
    // loop.
    const std::size_t comma = std::min(list.find(','), list.size());
    const std::string_view name = list.substr(0, comma);
    if (!name.empty() && name != "gpu" &&
        std::find(names.begin(), names.end(), name) == names.end()) {
      names.emplace_back(name);
    }
    list.remove_prefix(std::min(comma + 1, list.size()));
  }
  const int count = SDL_GetNumRenderDrivers();
  for (int i = 0; i < count; ++i) {
    const char* name = SDL_GetRenderDriver(i);
    if (name == nullptr || std::strcmp(name, "gpu") == 0) continue;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
  }
  return names;
}

bool PresentationRenderer::init(SDL_Window* window, bool force_legacy, bool identity_shader) {
  startup::Stage stage("renderer/GPU init (shaders and pipelines)");
  shutdown();
  // A new renderer may save its pipeline cache once more.
  persisted_ = false;

  if (!force_legacy) {
    const char* video = SDL_GetCurrentVideoDriver();
    if (video != nullptr && std::strcmp(video, "offscreen") == 0) {
      // The hint has to be in place before the renderer is created, since the device is chosen
      // during creation.
      SDL_SetHint(SDL_HINT_RENDER_GPU_LOW_POWER, "1");
    }
    const SDL_PropertiesID props = SDL_CreateProperties();
    SDL_SetPointerProperty(props, SDL_PROP_RENDERER_CREATE_WINDOW_POINTER, window);
    SDL_SetStringProperty(props, SDL_PROP_RENDERER_CREATE_NAME_STRING, "gpu");
    SDL_SetBooleanProperty(props, SDL_PROP_RENDERER_CREATE_GPU_SHADERS_SPIRV_BOOLEAN, true);
    SDL_SetBooleanProperty(props, SDL_PROP_RENDERER_CREATE_GPU_SHADERS_DXIL_BOOLEAN, true);
    SDL_SetBooleanProperty(props, SDL_PROP_RENDERER_CREATE_GPU_SHADERS_MSL_BOOLEAN, true);
    renderer_ = SDL_CreateRendererWithProperties(props);
    SDL_DestroyProperties(props);
    if (renderer_ != nullptr) {
      SDL_GPUDevice* device = SDL_GetGPURendererDevice(renderer_);
      // A data folder that cannot be written keeps no pipeline cache either (the start said so).
      const bool keeps = data_dir_write_problem(data_dir()).empty();
      TamrokVulkanPipelineCacheSetPath(device, keeps ? data_dir().c_str() : "");
      const char* status = SDL_GetStringProperty(SDL_GetGPUDeviceProperties(device),
                                                 "tamrok.pipeline-cache-status", "unavailable");
      startup::mark((std::string("GPU pipeline cache ") + status).c_str());
    }
    // The order matters: the probe draws with the identity state if there is one, so that must
    // exist first, and the warm-up is spent only on a renderer that passed. The first failure
    // skips the rest.
    const bool accepted = renderer_ != nullptr && (!identity_shader || init_identity()) &&
                          probe() && warm_gpu_defaults(renderer_);
    if (!accepted) {
      // Logged before shutdown, whose SDL calls could replace the error text.
      SDL_Log("GPU presentation failed: %s; using legacy renderer", SDL_GetError());
      // Leaves renderer_ null, which leads into the branch below, and frees the window, as SDL
      // allows it only one renderer at a time.
      shutdown();
    }
  }

  if (renderer_ == nullptr) {
    // Each driver by its own name: given a comma list, SDL 3.2 keeps a failed driver's
    // functions in the renderer it hands to the next one (a failed Vulkan try leaves its
    // SetVSync, which then writes past the software renderer's data).
    const std::vector<std::string> drivers = legacy_drivers(SDL_GetHint(SDL_HINT_RENDER_DRIVER));
    if (drivers.empty()) {
      // Without this the caller would read whatever error an earlier call left behind.
      SDL_SetError("no render driver besides \"gpu\"");
      return false;
    }
    for (const std::string& name : drivers) {
      renderer_ = SDL_CreateRenderer(window, name.c_str());
      if (renderer_ != nullptr) break;
    }
    if (renderer_ == nullptr) return false;
  }

  const bool gpu = is_gpu();
  if (!gpu) startup::mark("GPU pipeline cache unavailable (legacy renderer)");
  const char* driver = "legacy";
  const char* device_name = "";
  if (gpu) {
    SDL_GPUDevice* device = gpu_device(renderer_);
    const char* name = device != nullptr ? SDL_GetGPUDeviceDriver(device) : nullptr;
    driver = name != nullptr ? name : "";
    if (device != nullptr) {
      device_name = SDL_GetStringProperty(SDL_GetGPUDeviceProperties(device),
                                          SDL_PROP_GPU_DEVICE_NAME_STRING, "");
    }
  }
  // Which renderer and device took the window is the log's business; the player's terminal
  // shows it only with --verbose.
  char line[512];
  // A legacy renderer has no device name, so the comma goes too: "Presentation renderer: software
  // (legacy), identity shader: off". Longer text is cut to the buffer.
  std::snprintf(line, sizeof line, "Presentation renderer: %s (%s%s%s), identity shader: %s",
                SDL_GetRendererName(renderer_), driver, device_name[0] != '\0' ? ", " : "",
                device_name, identity_state_ != nullptr ? "on" : "off");
  startup::note(line);
  return true;
}

// Builds the fragment shader and the render state around it. On failure, objects already made stay
// in their members, and init's shutdown frees them.
bool PresentationRenderer::init_identity() {
  SDL_GPUDevice* device = gpu_device(renderer_);
  // SDL_SetError returns false, so this both sets the reason and reports failure.
  if (device == nullptr) return SDL_SetError("No supported identity shader format");
  const SDL_GPUShaderFormat supported = SDL_GetGPUShaderFormats(device);
  // DXIL cannot be built here: its array is empty and is skipped.
  const ShaderCode choices[] = {
      {SDL_GPU_SHADERFORMAT_SPIRV, shaders::identity_spirv, "main"},
      {SDL_GPU_SHADERFORMAT_DXIL, shaders::identity_dxil, "main"},
      {SDL_GPU_SHADERFORMAT_MSL, shaders::identity_msl, "main0"},
  };
  const ShaderCode* chosen = nullptr;
  for (const ShaderCode& choice : choices) {
    // The first format that the device accepts and that has code wins.
    if ((supported & choice.format) != 0 && !choice.code.empty()) {
      chosen = &choice;
      break;
    }
  }
  if (chosen == nullptr) return SDL_SetError("No supported identity shader format");

  SDL_GPUShaderCreateInfo info{};
  info.code = chosen->code.data();
  info.code_size = chosen->code.size();
  info.entrypoint = chosen->entry;
  info.format = chosen->format;
  info.stage = SDL_GPU_SHADERSTAGE_FRAGMENT;
  info.num_samplers = 1;
  identity_shader_ = SDL_CreateGPUShader(device, &info);
  if (identity_shader_ == nullptr) return false;

  SDL_GPURenderStateCreateInfo state_info{};
  state_info.fragment_shader = identity_shader_;
  identity_state_ = SDL_CreateGPURenderState(renderer_, &state_info);
  if (identity_state_ == nullptr) return false;
  return warm_gpu_state(renderer_, identity_state_, nullptr, 0, false);
}

// Uploads one pixel, draws it into a target texture, through the identity state if there is one,
// and reads it back. This catches a renderer that starts without error but changes colours.
bool PresentationRenderer::probe() {
  SDL_Texture* source =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, 1, 1);
  SDL_Texture* target =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_TARGET, 1, 1);
  SDL_Texture* abgr =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, 1, 1);
  // The checks sit in a lambda so that each can return early and still reach the shared clean-up
  // below.
  const auto check = [&]() -> bool {
    if (source == nullptr || target == nullptr || abgr == nullptr) return false;
    // This texture is never drawn; it only shows whether the renderer accepts both blend modes.
    if (!SDL_SetTextureBlendMode(abgr, SDL_BLENDMODE_BLEND_PREMULTIPLIED)) return false;
    if (!SDL_SetTextureBlendMode(abgr, SDL_BLENDMODE_MOD)) return false;
    const std::uint32_t pixel = kProbePixel;
    if (!SDL_UpdateTexture(source, nullptr, &pixel, 4)) return false;
    if (!SDL_SetRenderTarget(renderer_, target)) return false;
    if (identity_state_ != nullptr && !SDL_SetGPURenderState(renderer_, identity_state_)) {
      return false;
    }
    if (!SDL_RenderTexture(renderer_, source, nullptr, nullptr)) return false;
    if (identity_state_ != nullptr && !SDL_SetGPURenderState(renderer_, nullptr)) return false;
    SDL_Surface* read = SDL_RenderReadPixels(renderer_, nullptr);
    if (read == nullptr) return false;
    // The readback may come in another pixel layout, so it is converted before its bytes are
    // compared. The top byte carries no colour and is masked off.
    SDL_Surface* xrgb = SDL_ConvertSurface(read, SDL_PIXELFORMAT_XRGB8888);
    SDL_DestroySurface(read);
    bool same = false;
    if (xrgb != nullptr) {
      std::uint32_t value = 0;
      std::memcpy(&value, xrgb->pixels, 4);
      same = (value & 0xFFFFFF) == kProbePixel;
      SDL_DestroySurface(xrgb);
    }
    if (!same) SDL_SetError("GPU XRGB identity readback failed");
    return same;
  };
  const bool passed = check();
  // The error is saved first because the clean-up may overwrite it. A check that stopped midway
  // can leave the state and the target set, so both are reset before the textures are destroyed.
  ErrorKeeper error;
  error.keep();
  if (identity_state_ != nullptr) SDL_SetGPURenderState(renderer_, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  if (source != nullptr) SDL_DestroyTexture(source);
  if (target != nullptr) SDL_DestroyTexture(target);
  if (abgr != nullptr) SDL_DestroyTexture(abgr);
  if (!passed) error.restore();
  return passed;
}

void PresentationRenderer::wait_idle() {
  if (!is_gpu()) return;
  if (SDL_GPUDevice* device = gpu_device(renderer_)) SDL_WaitForGPUIdle(device);
}

void PresentationRenderer::persist_startup_cache() {
  if (persisted_) return;
  // Set before the save, so later calls do nothing until the next init, whether or not the save
  // worked or the renderer had a cache.
  persisted_ = true;
  startup::Stage stage("GPU pipeline cache persist");
  if (is_gpu()) TamrokVulkanPipelineCacheSave(gpu_device(renderer_));
}

}  // namespace tamrok
