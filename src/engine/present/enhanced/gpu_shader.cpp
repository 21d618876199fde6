/*
 * Wraps the SDL calls the shader passes share: finding the GPU objects behind a renderer or
 * texture, and creating shaders and samplers on that device. Lookups go through SDL properties and
 * give null when the renderer is not GPU-based, which callers use to choose a fallback. Created
 * objects belong to the caller, who releases them on the same device.
 */
#include "present/enhanced/gpu_shader.h"

#include "sdl_ext/render_states.h"

namespace tamrok {

SDL_Renderer* create_spirv_gpu_renderer(SDL_Window* window) {
  const SDL_PropertiesID props = SDL_CreateProperties();
  SDL_SetPointerProperty(props, SDL_PROP_RENDERER_CREATE_WINDOW_POINTER, window);
  SDL_SetStringProperty(props, SDL_PROP_RENDERER_CREATE_NAME_STRING, "gpu");
  // Declares that the application supplies SPIR-V, so SDL picks a device that accepts it.
  SDL_SetBooleanProperty(props, SDL_PROP_RENDERER_CREATE_GPU_SHADERS_SPIRV_BOOLEAN, true);
  SDL_Renderer* renderer = SDL_CreateRendererWithProperties(props);
  SDL_DestroyProperties(props);
  return renderer;
}

SDL_GPUDevice* renderer_gpu_device(SDL_Renderer* renderer) {
  if (renderer == nullptr) return nullptr;
  return static_cast<SDL_GPUDevice*>(SDL_GetPointerProperty(
      SDL_GetRendererProperties(renderer), SDL_PROP_RENDERER_GPU_DEVICE_POINTER, nullptr));
}

// Takes the first form that the device supports and that has code. If creating that one fails, the
// null is returned as it is and no later form is tried.
SDL_GPUShader* create_fragment_shader(SDL_GPUDevice* device, const ShaderForms& forms,
                                      std::uint32_t samplers, std::uint32_t uniform_buffers,
                                      const char* unavailable) {
  if (device == nullptr) {
    SDL_SetError("%s", unavailable);
    return nullptr;
  }
  struct Choice {
    SDL_GPUShaderFormat format;
    std::span<const std::uint8_t> code;
    const char* entry;
  };
  // Order is priority. Metal's entry differs because `main` is not allowed as a shader function
  // name there.
  const Choice choices[] = {{SDL_GPU_SHADERFORMAT_SPIRV, forms.spirv, "main"},
                            {SDL_GPU_SHADERFORMAT_DXIL, forms.dxil, "main"},
                            {SDL_GPU_SHADERFORMAT_MSL, forms.msl, "main0"}};
  const SDL_GPUShaderFormat supported = SDL_GetGPUShaderFormats(device);
  for (const Choice& c : choices) {
    // A device that takes only DXIL matches the second entry, but an empty array skips it, so the
    // loop ends and the caller's message is set.
    if ((supported & c.format) == 0 || c.code.empty()) continue;
    SDL_GPUShaderCreateInfo info{};
    info.code = c.code.data();
    info.code_size = c.code.size();
    info.entrypoint = c.entry;
    info.format = c.format;
    info.stage = SDL_GPU_SHADERSTAGE_FRAGMENT;
    // Both counts must match what the shader declares, since SDL lays out the bindings from them.
    info.num_samplers = samplers;
    info.num_uniform_buffers = uniform_buffers;
    return SDL_CreateGPUShader(device, &info);
  }
  SDL_SetError("%s", unavailable);
  return nullptr;
}

// Clamping makes a sample beyond the border repeat the edge texel instead of wrapping round to the
// opposite side.
SDL_GPUSampler* make_clamped_sampler(SDL_GPUDevice* device, SDL_GPUFilter filter) {
  SDL_GPUSamplerCreateInfo info{};
  info.min_filter = filter;
  info.mag_filter = filter;
  info.mipmap_mode = SDL_GPU_SAMPLERMIPMAPMODE_NEAREST;
  info.address_mode_u = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
  info.address_mode_v = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
  info.address_mode_w = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
  return SDL_CreateGPUSampler(device, &info);
}

// The handle still belongs to the SDL texture, so it must not be released and is invalid once that
// texture is destroyed.
SDL_GPUTexture* texture_gpu_texture(SDL_Texture* texture) {
  if (texture == nullptr) return nullptr;
  return static_cast<SDL_GPUTexture*>(SDL_GetPointerProperty(
      SDL_GetTextureProperties(texture), SDL_PROP_TEXTURE_GPU_TEXTURE_POINTER, nullptr));
}

}  // namespace tamrok
