/*
 * Draws lights and shadows into half-float layers by stretching cached stamp textures over
 * rectangles. A layer runs as begin, any number of light and shadow calls, then end: begin clears
 * the target, the calls only append vertices to the stamp with their key, and end draws each
 * stamp's vertices as one batch. Batches share one set of uniforms, the last Parameters given, so
 * whatever differs between lights travels in the vertices or the stamp key. Stamps outlive the
 * layer and are reused until evicted, cleared or shut down.
 */
#include "present/enhanced/influence_buffer.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/cpu_scope.h"
#include "present/diagnostics/presentation_trace.h"
#include "present/enhanced/gpu_shader.h"
#include "present/gpu_warmup.h"
#include "present/presentation_switches.h"
#include "sdl_ext/render_states.h"
#include "shaders/embedded.h"

namespace tamrok {
namespace {

// Lights and shadows are placed in these 224x144 scene units; stamp_quad scales them to the
// layer's real size.
constexpr float kSceneW = 224;
constexpr float kSceneH = 144;
// The spell glows and darkness all share one stamp, stretched over each light's rectangle.
constexpr StampKey kSpellKey = {6, 16, 0, 0, 0, 0};
// The shadow stamp's unit ellipse lies at 1/sqrt(2.5) of its half side.
constexpr float kShadowSpan = 1.5811388f;

// Half floats keep values above 1 and below 0 that an 8-bit texture would clip, and the linear
// colour space keeps SDL from applying an sRGB curve to them. Returns null on failure; the caller
// owns the texture.
SDL_Texture* half_float_texture(SDL_Renderer* renderer, SDL_TextureAccess access, int w, int h) {
  const SDL_PropertiesID props = SDL_CreateProperties();
  SDL_SetNumberProperty(props, SDL_PROP_TEXTURE_CREATE_FORMAT_NUMBER, SDL_PIXELFORMAT_RGBA64_FLOAT);
  SDL_SetNumberProperty(props, SDL_PROP_TEXTURE_CREATE_ACCESS_NUMBER, access);
  SDL_SetNumberProperty(props, SDL_PROP_TEXTURE_CREATE_WIDTH_NUMBER, w);
  SDL_SetNumberProperty(props, SDL_PROP_TEXTURE_CREATE_HEIGHT_NUMBER, h);
  SDL_SetNumberProperty(props, SDL_PROP_TEXTURE_CREATE_COLORSPACE_NUMBER,
                        SDL_COLORSPACE_SRGB_LINEAR);
  SDL_Texture* t = SDL_CreateTextureWithProperties(renderer, props);
  SDL_DestroyProperties(props);
  if (t != nullptr) SDL_SetTextureScaleMode(t, SDL_SCALEMODE_LINEAR);
  return t;
}

}  // namespace

// Starts from shutdown, so it can be called again for another size or renderer. Each failure after
// that point releases whatever had been made and returns false.
bool InfluenceBuffer::init(SDL_Renderer* renderer, int width, int height, int layers) {
  shutdown();
  SDL_GPUDevice* device = renderer_gpu_device(renderer);
  if (device == nullptr) return SDL_SetError("The influence buffer requires the GPU renderer");
  renderer_ = renderer;
  width_ = width;
  height_ = height;
  shader_ = create_fragment_shader(
      device, {shaders::influence_spirv, shaders::influence_dxil, shaders::influence_msl}, 1, 1,
      "Influence shader format unavailable");
  if (shader_ == nullptr) {
    shutdown();
    return false;
  }
  SDL_GPURenderStateCreateInfo info{};
  info.fragment_shader = shader_;
  state_ = SDL_CreateGPURenderState(renderer, &info);
  // Keeps the larger of source and destination in each channel, so overlapping stamps do not add
  // up: 0.4 over 0.7 stays 0.7.
  maximum_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE,
                                        SDL_BLENDOPERATION_MAXIMUM, SDL_BLENDFACTOR_ONE,
                                        SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_MAXIMUM);
  if (state_ == nullptr) {
    shutdown();
    return false;
  }
  for (int i = 0; i < layers; ++i) {
    SDL_Texture* t = half_float_texture(renderer, SDL_TEXTUREACCESS_TARGET, width, height);
    if (t == nullptr) {
      shutdown();
      return false;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    layers_.push_back(t);
  }
  // An empty begin and end clears each layer, because a new target's contents are undefined and a
  // layer might be sampled before anything is drawn to it. It also shows early whether the target
  // can be bound.
  for (int i = 0; i < layers; ++i) {
    if (!begin(i) || !end()) {
      shutdown();
      return false;
    }
  }
  Parameters warm{};
  warm.grid = {kSceneW, kSceneH, 0, 0};
  warm.extent = {0, 0, 4, 0};
  if (!warm_gpu_state(renderer, state_, &warm, sizeof warm, true)) {
    shutdown();
    return false;
  }
  // Reset last, so that the clears done during setup are not counted.
  counters_ = {};
  return true;
}

// Unsets the render state before destroying it, as the renderer may still refer to it, and then
// frees the state before its shader. The device lookup needs renderer_, which is therefore cleared
// near the end.
void InfluenceBuffer::shutdown() {
  if (renderer_ != nullptr) SDL_SetGPURenderState(renderer_, nullptr);
  if (state_ != nullptr) SDL_DestroyGPURenderState(state_);
  state_ = nullptr;
  if (shader_ != nullptr) SDL_ReleaseGPUShader(renderer_gpu_device(renderer_), shader_);
  shader_ = nullptr;
  stamps_.clear([](SDL_Texture* t) {
    if (t != nullptr) SDL_DestroyTexture(t);
  });
  for (SDL_Texture* t : layers_) SDL_DestroyTexture(t);
  layers_.clear();
  renderer_ = nullptr;
  // A new render state has no uniforms yet, so end must send them even if they equal the last
  // ones.
  uniforms_set_ = false;
  current_layer_ = -1;
}

SDL_Texture* InfluenceBuffer::layer(int i) const {
  return i >= 0 && i < layers() ? layers_[static_cast<std::size_t>(i)] : nullptr;
}

// Opens one layer; it cannot be nested, since only one previous target is remembered. In the
// CPU-only mode it returns before touching the renderer, and end does the same.
bool InfluenceBuffer::begin(int layer) {
  if (renderer_ == nullptr || layer < 0 || layer >= layers()) {
    return SDL_SetError("Influence layer %d is not available", layer);
  }
  current_layer_ = layer;
  presentation_diagnostics::trace().influence_begin(this, layer);
  if (presentation_diagnostics::fresh()) {
    stamps_.clear([](SDL_Texture* t) {
      if (t != nullptr) SDL_DestroyTexture(t);
    });
  }
  // Drops only the vertices of the last layer. The stamps and their textures stay, so a light seen
  // before needs no new build.
  stamps_.clear_vertices();
  ++counters_.layers_begun;
  if (presentation_diagnostics::cpu_only()) return true;
  previous_target_ = SDL_GetRenderTarget(renderer_);
  SDL_SetGPURenderState(renderer_, nullptr);
  if (!SDL_SetRenderTarget(renderer_, layers_[static_cast<std::size_t>(layer)])) return false;
  // The draw colour is shared by all users of the renderer, so it is saved around the clear.
  // Clearing to zero gives the maximum blend its lowest starting value for ordinary, non-negative
  // stamps.
  Uint8 r, g, b, a;
  SDL_GetRenderDrawColor(renderer_, &r, &g, &b, &a);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  const bool cleared = SDL_RenderClear(renderer_);
  SDL_SetRenderDrawColor(renderer_, r, g, b, a);
  counters_.pixels_cleared += static_cast<std::uint64_t>(width_) * height_;
  return cleared;
}

// Queues one light as a quad of a shared stamp; nothing is drawn until end. Returns false only
// when the stamp cannot be had.
bool InfluenceBuffer::light(const PointLight& l, Parameters p, int layer) {
  const bool beam = l.kind == static_cast<std::int32_t>(LightKind::kBeam);
  const bool spell = l.kind >= static_cast<std::int32_t>(LightKind::kSpellGlow);
  p.position = {l.x, l.y, l.radius, static_cast<float>(l.kind)};
  p.emission = {l.r, l.g, l.b, l.intensity};
  p.extent = beam ? Vec4{l.dir_x, l.dir_y, l.beam_a, l.beam_b} : Vec4{l.half_x, l.half_y, 0, 0};
  p.options[0] = static_cast<float>(layer);
  // Lights other than spells reach at most 32 units. With x 100, half_x 8 and radius 48, r is 32
  // and the rectangle runs from 60 to 140.
  const float r = spell ? l.radius : std::min(l.radius, 32.0f);
  // tamrok: half extents come from files mods can edit; clamped to the picture so that a huge
  // extent never sizes an unbounded stamp.
  const float ex = beam ? 0.0f : std::clamp(l.half_x, 0.0f, kSceneW);
  const float ey = beam ? 0.0f : std::clamp(l.half_y, 0.0f, kSceneH);
  const SDL_FRect rect{l.x - ex - r, l.y - ey - r, 2 * (ex + r), 2 * (ey + r)};
  // A light wholly outside the picture, or only touching its edge, is a success with nothing to
  // draw, and no stamp is built for it.
  if (rect.x >= kSceneW || rect.y >= kSceneH || rect.x + rect.w <= 0 || rect.y + rect.h <= 0) {
    return true;
  }
  SDL_FColor colour{l.r, l.g, l.b, l.intensity};
  // Layers 0 and 1 take a mixed colour. The weights of each row sum to 16 of 17, so white (1, 1,
  // 1) becomes 0.941 in each channel and stays grey.
  if (layer <= 1) {
    colour.r = (13 * l.r + 2 * l.g + l.b) / 17;
    colour.g = (12 * l.g + 4 * l.b) / 17;
    colour.b = (3 * l.r + 2 * l.g + 11 * l.b) / 17;
  }
  // Darkness uses the same stamp as the glows and so lands in the same batch; the negative alpha
  // is what sets its vertices apart.
  if (l.kind == static_cast<std::int32_t>(LightKind::kDarkness)) colour.a = -colour.a;
  // Colour is left out of the key because the vertices carry it. The clamped radius is used, so
  // two otherwise equal lights of radius 40 and 50 both get 32 and share one stamp.
  const StampKey key =
      spell ? kSpellKey : StampKey{static_cast<float>(l.kind), r, ex, ey, p.options[1], 0};
  Stamp* s = stamp(key);
  if (s == nullptr) return false;
  current_ = p;
  // Marks where this light's vertices start, so that the turn below leaves earlier beams of the
  // same stamp alone. If stamp_quad adds nothing, the loop does not run.
  const std::size_t first = s->vertices.size();
  stamp_quad(*s, rect, colour);
  if (beam) {
    // The stamp's beam points toward -v; turn it to the light's direction.
    const float dx = l.dir_x;
    const float dy = l.dir_y;
    for (std::size_t i = first; i < s->vertices.size(); ++i) {
      SDL_FPoint& t = s->vertices[i].tex_coord;
      const float u = t.x - 0.5f;
      const float v = t.y - 0.5f;
      // Rotates about the stamp's centre. For direction (1, 0) the quad's right edge, u 0.5 and v
      // 0, reads (0.5, 0), the end the beam points to; direction (0, -1) changes nothing. The
      // direction must have unit length, or the stamp would be scaled as well.
      t = {0.5f + dx * v - dy * u, 0.5f - dy * v - dx * u};
    }
  }
  return true;
}

// Queues a shadow ellipse. The sign of position[3] selects one of two stamps, and the sizes are
// taken as absolute values. With camera[0] above 0 the centre and radii are first projected from
// world to picture; otherwise they are used as given.
bool InfluenceBuffer::shadow(const Parameters& p) {
  Stamp* s = stamp({kStampShadow, p.position[3] < 0 ? 1.0f : 0.0f, 0, 0, 0, 0});
  if (s == nullptr) return false;
  float bx = p.position[0];
  float by = p.position[1];
  float ex = std::abs(p.position[2]);
  float ey = std::abs(p.position[3]);
  if (p.camera[0] > 0) {
    bx -= p.scroll[0];
    by -= p.scroll[1];
    float mx, my, lx, ly, g;
    if (p.grid[2] > 0) {  // flat zoom
      mx = (bx - p.scroll[2]) * p.grid[2] / p.grid[0];
      my = (by - p.scroll[3]) * p.grid[2] / p.grid[1];
      lx = p.grid[2] / p.grid[0];
      ly = p.grid[2] / p.grid[1];
      g = p.grid[2];
    } else {  // perspective
      const float r = by - 79;
      // The projection pivots on column 112 and row 79, a point that stays in place. k is the
      // scale at this row: with camera {200, 0.5, 0.8, 1} and r 40 it is 200 / (200 - 20) = 1.11,
      // so rows further down appear larger.
      const float k = p.camera[0] / (p.camera[0] * p.camera[3] - r * p.camera[1]);
      mx = 112 + (bx - 112) * k;
      my = 79 + r * p.camera[2] * k;
      lx = k;
      ly = p.camera[2] * k;
      g = p.grid[0] * k;
    }
    // A whole grid[2], which includes 0, snaps the centre to the grid: with grid[0] 4, mx 10.3
    // becomes floor(41.7) / 4 = 10.25. A fractional one such as 4.5 leaves it unsnapped, and g is
    // then not rounded either.
    if (p.grid[2] == std::floor(p.grid[2])) {
      mx = std::floor(mx * p.grid[0] + 0.5f) / p.grid[0];
      my = std::floor(my * p.grid[1] + 0.5f) / p.grid[1];
      g = std::max(std::floor(g + 0.5f), 1.0f);
    }
    bx = mx;
    by = my + g * p.grid[3] / p.grid[1];
    ex *= lx;
    ey *= ly;
  }
  current_ = p;
  // The quad is wider than the shadow by kShadowSpan so that the stamp's inner ellipse gets radii
  // ex and ey: for ex 10 the quad is 31.6 wide.
  stamp_quad(
      *s,
      {bx - kShadowSpan * ex, by - kShadowSpan * ey, 2 * kShadowSpan * ex, 2 * kShadowSpan * ey},
      {1, 1, 1, 1});
  return true;
}

// Returns the cached stamp for the key, or builds and uploads it on first use. Null means the
// build or upload failed; nothing is cached then, so the next call tries again.
Stamp* InfluenceBuffer::stamp(const StampKey& key) {
  if (Stamp* found = stamps_.find(key)) return found;
  CpuScope scope("InfluenceBuffer::stamp", 0);
  const bool timed = CpuScope::enabled();
  const auto started = std::chrono::steady_clock::now();
  const StampImage image = build_influence_stamp(key);
  const auto built = std::chrono::steady_clock::now();
  if (image.side == 0) {
    SDL_SetError("Influence stamp could not be built");
    return nullptr;
  }
  SDL_Texture* texture = nullptr;
  if (!presentation_diagnostics::cpu_only()) {
    // The phases lie one below the other in a single texture, so its height is side x phases.
    texture = half_float_texture(renderer_, SDL_TEXTUREACCESS_STATIC, image.side,
                                 image.side * image.phases);
    if (texture == nullptr) return nullptr;
    // SDL takes the blend mode from the texture being drawn, so the maximum blend is set on the
    // stamp and not on the layer.
    SDL_SetTextureBlendMode(texture, maximum_);
    // One texel is four half floats, 8 bytes, hence a pitch of side x 8.
    if (!SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.side * 8)) {
      SDL_DestroyTexture(texture);
      return nullptr;
    }
  }
  if (texture != nullptr) presentation_diagnostics::trace().texture(texture, image.pixels);
  if (timed) {
    const auto uploaded = std::chrono::steady_clock::now();
    const auto ms = [](auto from, auto to) {
      return std::chrono::duration<double, std::milli>(to - from).count();
    };
    SDL_Log(
        "GPU stamp type=%.0f radius=%.3f extent=%.3f,%.3f style=%.0f side=%d phases=%d "
        "build=%.3f texture=%.3f ms",
        static_cast<double>(key[0]), static_cast<double>(key[1]), static_cast<double>(key[2]),
        static_cast<double>(key[3]), static_cast<double>(key[4]), image.side, image.phases,
        ms(started, built), ms(built, uploaded));
  }
  SDL_Texture* evicted = nullptr;
  Stamp* added = stamps_.add(key, texture, &evicted);
  // The cache only hands back the texture it dropped to make room; destroying it is left to this
  // code.
  if (evicted != nullptr) SDL_DestroyTexture(evicted);
  return added;
}

// Widens the rectangle to whole layer pixels and clips it to the layer. With a layer 448 wide, x
// 10.3 and width 20 cover pixels 20 to 61, and the texture coordinates run from -0.015 to 1.01, so
// the stamp itself does not shift with the snapping.
void InfluenceBuffer::stamp_quad(Stamp& s, const SDL_FRect& rect, const SDL_FColor& colour) {
  const float cw = static_cast<float>(width_);
  const float ch = static_cast<float>(height_);
  const float ax = std::max(std::floor(rect.x * cw / kSceneW), 0.0f);
  const float ay = std::max(std::floor(rect.y * ch / kSceneH), 0.0f);
  const float bx = std::min(std::ceil((rect.x + rect.w) * cw / kSceneW), cw);
  const float by = std::min(std::ceil((rect.y + rect.h) * ch / kSceneH), ch);
  // Written as a negation so that NaN coordinates are rejected too. It also has to come before the
  // divisions by rect.w and rect.h.
  if (!(ax < bx && ay < by) || rect.w <= 0 || rect.h <= 0) return;
  // Texture coordinates follow the unsnapped rectangle.
  const float tax = (ax * kSceneW / cw - rect.x) / rect.w;
  const float tay = (ay * kSceneH / ch - rect.y) / rect.h;
  const float tbx = (bx * kSceneW / cw - rect.x) / rect.w;
  const float tby = (by * kSceneH / ch - rect.y) / rect.h;
  const SDL_Vertex a{{ax, ay}, colour, {tax, tay}};
  const SDL_Vertex b{{bx, ay}, colour, {tbx, tay}};
  const SDL_Vertex c{{bx, by}, colour, {tbx, tby}};
  const SDL_Vertex d{{ax, by}, colour, {tax, tby}};
  s.vertices.insert(s.vertices.end(), {a, b, c, a, c, d});
  counters_.pixels_stamped += static_cast<std::uint64_t>((bx - ax) * (by - ay));
  ++counters_.quads;
}

void InfluenceBuffer::trace_layer() {
  presentation_diagnostics::Trace& trace = presentation_diagnostics::trace();
  if (!trace.open()) return;
  // The trace reads the vertices as plain floats, 8 each: position 2, colour 4, texture coordinate
  // 2. The batches only point into the stamps' vectors, which stay untouched until the trace has
  // them.
  static_assert(sizeof(StampVertex) == 8 * sizeof(float));
  std::vector<presentation_diagnostics::InfluenceBatch> batches;
  for (const Stamp& s : stamps_.stamps()) {
    if (s.vertices.empty()) continue;
    batches.push_back(
        {s.texture, {reinterpret_cast<const float*>(s.vertices.data()), s.vertices.size() * 8}});
  }
  trace.influence_end(this, batches);
}

// Draws one batch per stamp that has vertices, then gives the renderer back its previous target.
// Without any lights the layer stays as begin cleared it.
bool InfluenceBuffer::end() {
  CpuScope scope("InfluenceBuffer::end", 0);
  trace_layer();
  if (presentation_diagnostics::cpu_only()) return true;
  bool ok = true;
  for (Stamp& s : stamps_.stamps()) {
    if (s.vertices.empty()) continue;
    Parameters p = current_;
    // These two values belong to the stamp and not to the light, so they are set per batch on a
    // copy of the shared parameters.
    p.extent[2] = s.animated ? 4.0f : 0.0f;
    p.extent[3] = s.animated ? 1.0f : 0.0f;
    // Uniforms are sent only when they differ from the last set, so consecutive stamps with the
    // same animated flag need one upload.
    if (!uniforms_set_ || p != last_set_) {
      ok = ok && SDL_SetGPURenderStateFragmentUniforms(state_, 0, &p, sizeof p);
      last_set_ = p;
      uniforms_set_ = true;
    }
    ok = ok && SDL_SetGPURenderState(renderer_, state_);
    ok = ok && SDL_RenderGeometry(renderer_, s.texture, s.vertices.data(),
                                  static_cast<int>(s.vertices.size()), nullptr, 0);
    ++counters_.batches;
    if (!ok) break;
  }
  SDL_SetGPURenderState(renderer_, nullptr);
  // The target is restored first and `ok` tested after it; the other order would skip the restore
  // following a failed draw.
  ok = SDL_SetRenderTarget(renderer_, previous_target_) && ok;
  return ok;
}

}  // namespace tamrok
