#pragma once

// The passes' fragment shaders in the form the GPU device takes, chosen in the order SPIR-V,
// DXIL, Metal (entry "main", "main0" for Metal). DXIL is not built here: its empty array is
// skipped.

#include <SDL3/SDL_gpu.h>

#include <cstdint>
#include <span>

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Texture;

namespace tamrok {

struct ShaderForms {
  std::span<const std::uint8_t> spirv;
  std::span<const std::uint8_t> dxil;
  std::span<const std::uint8_t> msl;
};

// SDL's GPU renderer on `window`, taking SPIR-V shaders (the tests' and benchmarks' Vulkan);
// null with SDL's error set.
SDL_Renderer* create_spirv_gpu_renderer(SDL_Window* window);

// The renderer's GPU device, or null (a legacy renderer).
SDL_GPUDevice* renderer_gpu_device(SDL_Renderer* renderer);

// The GPU texture behind a texture of the GPU renderer, or null (no texture, another renderer,
// or an SDL without the texture property).
SDL_GPUTexture* texture_gpu_texture(SDL_Texture* texture);

// Creates the fragment shader; null with SDL's error set (`unavailable` when the device takes
// none of the forms).
SDL_GPUShader* create_fragment_shader(SDL_GPUDevice* device, const ShaderForms& forms,
                                      std::uint32_t samplers, std::uint32_t uniform_buffers,
                                      const char* unavailable);

// A sampler with the given filter for the passes' textures: no mipmap blending, edges clamped.
// Null with SDL's error set.
SDL_GPUSampler* make_clamped_sampler(SDL_GPUDevice* device, SDL_GPUFilter filter);

}  // namespace tamrok
