#pragma once

// The passes' fragment shaders in the form the GPU device takes, chosen in the order SPIR-V,
// DXIL, Metal (entry "main", "main0" for Metal). DXIL is not built here: its empty array is
// skipped.

#include <SDL3/SDL_gpu.h>

#include <cstdint>
#include <span>

struct SDL_Renderer;

namespace tamrok {

struct ShaderForms {
  std::span<const std::uint8_t> spirv;
  std::span<const std::uint8_t> dxil;
  std::span<const std::uint8_t> msl;
};

// The renderer's GPU device, or null (a legacy renderer).
SDL_GPUDevice* renderer_gpu_device(SDL_Renderer* renderer);

// Creates the fragment shader; null with SDL's error set (`unavailable` when the device takes
// none of the forms).
SDL_GPUShader* create_fragment_shader(SDL_GPUDevice* device, const ShaderForms& forms,
                                      std::uint32_t samplers, std::uint32_t uniform_buffers,
                                      const char* unavailable);

}  // namespace tamrok
