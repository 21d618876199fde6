#pragma once

// Light and shadow influence fields in small half-float render targets that the enhanced
// scene shader samples. Each light or shadow is a quad textured with a stamp (a falloff
// computed on the CPU once per distinct shape and cached on the GPU), combined with a
// per-channel maximum so overlapping lights never saturate. The compositor owns one buffer of
// 224x144 with four layers; the world view uses the same class with its camera for shadows.

#include <SDL3/SDL_render.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/scene/point_light.h"
#include "present/enhanced/stamp_cache.h"

struct SDL_GPUShader;
struct SDL_GPURenderState;

namespace tamrok {

class InfluenceBuffer {
 public:
  using Vec4 = std::array<float, 4>;
  // The `influence` shader's uniform block.
  struct Parameters {
    Vec4 position{};  // x, y, radius, kind
    Vec4 emission{};  // r, g, b, intensity
    Vec4 extent{};    // x, y, z, w
    Vec4 options{};   // layer, beam style, frame, snap
    Vec4 grid{};
    Vec4 camera{};
    Vec4 scroll{};
    bool operator==(const Parameters&) const = default;
  };
  static_assert(sizeof(Parameters) == 112);

  struct Counters {
    std::uint64_t pixels_cleared = 0;
    std::uint64_t layers_begun = 0;
    std::uint64_t pixels_stamped = 0;
    std::uint64_t quads = 0;
    std::uint64_t batches = 0;
  };

  InfluenceBuffer() = default;
  InfluenceBuffer(const InfluenceBuffer&) = delete;
  InfluenceBuffer& operator=(const InfluenceBuffer&) = delete;
  ~InfluenceBuffer() { shutdown(); }

  bool init(SDL_Renderer* renderer, int width, int height, int layers);
  void shutdown();

  bool begin(int layer);
  bool light(const PointLight& light, Parameters parameters, int layer);
  // One shadow whose centre and half size are position x, y and |z|, |w|.
  bool shadow(const Parameters& parameters);
  bool end();

  // The stamp of `key`, built and uploaded on first use; null on failure.
  Stamp* stamp(const StampKey& key);
  // Queues `rect` (game pixels) textured with the stamp.
  void stamp_quad(Stamp& stamp, const SDL_FRect& rect, const SDL_FColor& colour);

  SDL_Texture* layer(int i) const;
  int layers() const { return static_cast<int>(layers_.size()); }
  const StampCache& stamps() const { return stamps_; }
  const Counters& counters() const { return counters_; }
  void reset_counters() { counters_ = {}; }

 private:
  // Hands the layer's queued batches to the presentation trace.
  void trace_layer();

  SDL_Renderer* renderer_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  SDL_GPUShader* shader_ = nullptr;
  SDL_GPURenderState* state_ = nullptr;
  SDL_BlendMode maximum_ = SDL_BLENDMODE_INVALID;
  std::vector<SDL_Texture*> layers_;
  StampCache stamps_;
  SDL_Texture* previous_target_ = nullptr;
  int current_layer_ = -1;
  Parameters current_{};
  Parameters last_set_{};
  bool uniforms_set_ = false;
  Counters counters_;
};

}  // namespace tamrok
