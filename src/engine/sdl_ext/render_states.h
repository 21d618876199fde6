#pragma once

// SDL's custom GPU render states, device properties and renderer shader-format properties.
// SDL 3.4 declares them; the SDL 3.2 that tools/setup.sh builds gets them from the patches in
// sdl_ext/patches. Against an SDL 3.2 without those patches this header supplies stand-ins that
// refuse (no render state can be made, the device has no properties), so the program still
// builds and presents through its fallbacks for a renderer without them: the legacy renderer or
// the plain GPU draw.

#include <SDL3/SDL.h>

#ifndef SDL_PROP_RENDERER_CREATE_GPU_SHADERS_SPIRV_BOOLEAN
#define TAMROK_SDL_RENDER_STATES 0

#define SDL_PROP_RENDERER_CREATE_GPU_SHADERS_SPIRV_BOOLEAN "SDL.renderer.create.gpu.shaders_spirv"
#define SDL_PROP_RENDERER_CREATE_GPU_SHADERS_DXIL_BOOLEAN "SDL.renderer.create.gpu.shaders_dxil"
#define SDL_PROP_RENDERER_CREATE_GPU_SHADERS_MSL_BOOLEAN "SDL.renderer.create.gpu.shaders_msl"
#define SDL_PROP_GPU_DEVICE_NAME_STRING "SDL.gpu.device.name"

struct SDL_GPURenderState;
struct SDL_GPURenderStateCreateInfo {
  SDL_GPUShader* fragment_shader;
  Sint32 num_sampler_bindings;
  const SDL_GPUTextureSamplerBinding* sampler_bindings;
  Sint32 num_storage_textures;
  SDL_GPUTexture* const* storage_textures;
  Sint32 num_storage_buffers;
  SDL_GPUBuffer* const* storage_buffers;
  SDL_PropertiesID props;
};

inline SDL_GPUDevice* SDL_GetGPURendererDevice(SDL_Renderer* renderer) {
  return static_cast<SDL_GPUDevice*>(SDL_GetPointerProperty(
      SDL_GetRendererProperties(renderer), SDL_PROP_RENDERER_GPU_DEVICE_POINTER, nullptr));
}
inline SDL_GPURenderState* SDL_CreateGPURenderState(SDL_Renderer*,
                                                    const SDL_GPURenderStateCreateInfo*) {
  SDL_SetError("This SDL has no custom GPU render states");
  return nullptr;
}
inline bool SDL_SetGPURenderStateFragmentUniforms(SDL_GPURenderState*, Uint32, const void*,
                                                  Uint32) {
  return SDL_SetError("This SDL has no custom GPU render states");
}
inline bool SDL_SetGPURenderState(SDL_Renderer*, SDL_GPURenderState* state) {
  return state == nullptr || SDL_SetError("This SDL has no custom GPU render states");
}
inline void SDL_DestroyGPURenderState(SDL_GPURenderState*) {}
inline SDL_PropertiesID SDL_GetGPUDeviceProperties(SDL_GPUDevice*) {
  return 0;
}
#else
#define TAMROK_SDL_RENDER_STATES 1
#endif

// The SDL_GPUTexture behind a "gpu" renderer texture (SDL 3.4's name; added to SDL 3.2 by
// sdl_ext/patches/0002). An SDL without it leaves the property unset, and the passes that bind
// extra textures refuse to start.
#ifndef SDL_PROP_TEXTURE_GPU_TEXTURE_POINTER
#define SDL_PROP_TEXTURE_GPU_TEXTURE_POINTER "SDL.texture.gpu.texture"
#endif
