/*
 * Turns the game's picture and its per-cell codes into an enhanced picture with a chain of
 * full-screen GPU passes run through SDL's renderer. init() builds the textures, samplers, shader
 * forms and render states; upload() then stores a frame's parameters and pixels and sets a dirty
 * flag when they changed. render() reads that flag, redraws the influence layers whose inputs
 * changed, runs bloom and composite, and returns a texture for present() to draw to the screen
 * with the interface cells handled by code. When init() is given three outside textures, the world
 * view's mode, the input pixels belong to the caller, render() ends with two further passes, and
 * present() refuses to draw.
 */
#include "present/enhanced/enhanced_graphics.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/cpu_scope.h"
#include "core/startup_timing.h"
#include "present/diagnostics/gpu_pass_timer.h"
#include "present/diagnostics/presentation_trace.h"
#include "present/enhanced/gpu_shader.h"
#include "present/enhanced/water_pattern.h"
#include "present/gpu_warmup.h"
#include "present/presentation_switches.h"
#include "present/upload.h"
#include "sdl_ext/render_states.h"
#include "shaders/embedded.h"

namespace tamrok {

// The `enhanced` shader in the forms the passes draw with, each holding only its passes' modes
// (a software rasteriser recompiles a shader on every draw, at a cost that grows with the
// shader): bloom for states 0-2, the composite for state 3 (in the world view its layers), the
// final draw for states 4 and 5 (state 8 is state 5 with the battle lighting), the world view's
// layers and finish for states 6 and 7.
struct EnhancedGraphics::Shader {
  // The values index both `forms` and the `sources` table in create(), so the two orders must stay
  // the same; kForms is the count.
  enum Form { kBloom, kComposite, kFinal, kBattle, kWorld, kForms };
  SDL_GPUDevice* device = nullptr;
  std::array<SDL_GPUShader*, kForms> forms{};

  // The tests run in ascending order and rely on the earlier ones: slot 7 passes the first three
  // and is not 8, so it gets kWorld. Slot 3 is the one slot whose shader depends on the view.
  static Form form_of_state(int slot, bool world_view) {
    if (slot <= 2) return kBloom;
    if (slot == 3) return world_view ? kWorld : kComposite;
    if (slot <= 5) return kFinal;
    return slot == 8 ? kBattle : kWorld;
  }
  // The device is stored first because the destructor releases with it. If a form fails, the ones
  // already made stay in `forms` and go with the object. The 12 matches the eleven bindings of
  // create_state() plus the drawn texture.
  bool create(SDL_GPUDevice* d) {
    device = d;
    const ShaderForms sources[kForms] = {
        {shaders::enhanced_bloom_spirv, shaders::enhanced_bloom_dxil, shaders::enhanced_bloom_msl},
        {shaders::enhanced_composite_spirv, shaders::enhanced_composite_dxil,
         shaders::enhanced_composite_msl},
        {shaders::enhanced_final_spirv, shaders::enhanced_final_dxil, shaders::enhanced_final_msl},
        {shaders::enhanced_battle_spirv, shaders::enhanced_battle_dxil,
         shaders::enhanced_battle_msl},
        {shaders::enhanced_world_spirv, shaders::enhanced_world_dxil, shaders::enhanced_world_msl}};
    for (int i = 0; i < kForms; ++i) {
      forms[static_cast<std::size_t>(i)] =
          create_fragment_shader(device, sources[i], 12, 1, "Enhanced shader format unavailable");
      if (forms[static_cast<std::size_t>(i)] == nullptr) return false;
    }
    return true;
  }
  // Two EnhancedGraphics can share one Shader, so this runs when the last of them lets go, and the
  // device must still exist then. Null entries are left by a create() that stopped midway.
  ~Shader() {
    for (SDL_GPUShader* f : forms) {
      if (f != nullptr) SDL_ReleaseGPUShader(device, f);
    }
  }
};

namespace {

// Measured against the 224x144 picture, the scene target is three times as large (3 * 224 = 672),
// the world view's target twice, and the bloom textures a quarter (224 / 4 = 56).
constexpr int kSceneOutW = 672;
constexpr int kSceneOutH = 432;
constexpr int kWorldSceneW = 448;
constexpr int kWorldSceneH = 288;
constexpr int kBloomW = 56;
constexpr int kBloomH = 36;
constexpr int kInfluenceLayers = 4;
constexpr int kMaxInfluenceLights = 256;

// Blending is off so that a pass replaces what its target held instead of mixing with it. A null
// result is passed on, and init() checks for it.
SDL_Texture* make_texture(SDL_Renderer* r, SDL_TextureAccess access, int w, int h,
                          SDL_ScaleMode scale) {
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_XRGB8888, access, w, h);
  if (t != nullptr) {
    SDL_SetTextureScaleMode(t, scale);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  }
  return t;
}

// Takes the pointer by reference and clears it, so that shutdown() can run again over the same
// members.
void destroy(SDL_Texture*& t) {
  if (t != nullptr) SDL_DestroyTexture(t);
  t = nullptr;
}

// A non-zero byte in bits 16 to 23 marks a cell in either case. The class in bits 8 to 15 counts
// only on request: 0x00010000 is marked both ways, 0x0000FE00 (class 254) only with
// `with_restored`.
bool marked(std::uint32_t code, bool with_restored) {
  if ((code & 0xFF0000u) != 0) return true;
  const std::uint32_t cls = (code >> 8) & 0xFFu;
  return with_restored && (cls == 254 || cls == 255);
}

// The upload's rows of the presentation trace, prefixed "Enhanced." or "Mode7.".
void trace_inputs(bool world_view, const std::vector<std::uint32_t>& picture,
                  const std::vector<std::uint32_t>& gb, const std::vector<std::uint32_t>& codes,
                  const EnhancedParameters& p) {
  namespace diag = presentation_diagnostics;
  diag::Trace& trace = diag::trace();
  // Leaves before any hashing, so a closed trace does not cost a walk over the pictures.
  if (!trace.open()) return;
  const std::string prefix = world_view ? "Mode7." : "Enhanced.";
  const auto row = [&](const char* name, const diag::Hash& hash) {
    trace.write((prefix + name).c_str(), hash);
  };
  row("picture", diag::hash_range(picture));
  row("gb", diag::hash_range(gb));
  row("mask", diag::hash_range(codes));
  row("water", diag::hash_range(p.water_map));
  row("background", diag::hash_range(p.background));
  row("actors", diag::hash_range(p.actors));
  row("lights", diag::hash_range(p.lights));
}

void trace_uniforms(bool world_view, const EnhancedUniforms& u) {
  namespace diag = presentation_diagnostics;
  diag::Trace& trace = diag::trace();
  if (!trace.open()) return;
  diag::Hash h;
  h.add(u);
  trace.write(world_view ? "Mode7.uniforms" : "Enhanced.uniforms", h);
}

}  // namespace

// Covers the marked cells with rectangles that do not overlap, by finding the runs of each row and
// growing them downwards. Cells 2 to 4 marked on rows 5 and 6 alone give the one rectangle {2, 5,
// 3, 2}. Codes of the wrong size give an empty list.
std::vector<SceneRegion> marked_regions(std::span<const std::uint32_t> codes, bool with_restored) {
  std::vector<SceneRegion> out;
  if (codes.size() != kScenePixels) return out;
  std::vector<std::pair<int, int>> previous;
  std::vector<std::size_t> open;  // out index of each previous run
  for (int y = 0; y < kSceneHeight; ++y) {
    std::vector<std::pair<int, int>> runs;
    const std::uint32_t* row = codes.data() + static_cast<std::size_t>(y) * kSceneWidth;
    for (int x = 0; x < kSceneWidth;) {
      if (!marked(row[x], with_restored)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < kSceneWidth && marked(row[x], with_restored)) ++x;
      runs.emplace_back(start, x - start);
    }
    // Rows with the same runs extend the same rectangles.
    if (runs == previous) {
      // Blank rows at the top come here as well: `previous` starts out empty, equals their empty
      // runs, and there is nothing open to extend.
      for (std::size_t i : open) ++out[i].h;
      continue;
    }
    // One differing run ends the growth of the whole row's rectangles, including those of
    // unchanged runs. The run (2,3) followed by a row with (2,3) and (9,1) gives three rectangles,
    // not two.
    open.clear();
    for (const auto& [x, w] : runs) {
      open.push_back(out.size());
      out.push_back({x, y, w, 1});
    }
    previous = std::move(runs);
  }
  return out;
}

// Starts from shutdown(), so it can be called again on a live object, and a failure later on
// undoes what was built. `other` lends its shader when it is ready on the same renderer. The three
// textures are borrowed and must outlive the states made from them.
bool EnhancedGraphics::init(SDL_Renderer* renderer, SDL_Texture* picture, SDL_Texture* ownership,
                            SDL_Texture* water, EnhancedGraphics* other) {
  CpuScope scope("EnhancedGraphics::init", 0);
  startup::Stage stage("Enhanced scene passes");
  shutdown();
  SDL_GPUDevice* device = renderer_gpu_device(renderer);
  if (device == nullptr) return SDL_SetError("Enhanced graphics requires the GPU renderer");
  // The passes bind render targets as samplers: an SDL that does not expose its GPU textures
  // cannot run them, and is turned away before anything is built.
  SDL_Texture* probe =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
  const bool exposed = texture_gpu_texture(probe) != nullptr;
  if (probe != nullptr) SDL_DestroyTexture(probe);
  if (!exposed) return SDL_SetError("Enhanced graphics: this SDL does not expose its GPU textures");
  renderer_ = renderer;
  // The shader forms belong to a device, so they are shared only between objects on one renderer;
  // the shared pointer keeps them until both have shut down.
  if (other != nullptr && other != this && other->renderer_ == renderer && other->shader_) {
    shader_ = other->shader_;
    startup::mark("Enhanced shader/pipeline reuse");
  } else {
    auto made = std::make_shared<Shader>();
    if (!made->create(device)) {
      shutdown();
      return false;
    }
    shader_ = std::move(made);
  }
  nearest_ = make_clamped_sampler(device, SDL_GPU_FILTER_NEAREST);
  linear_ = make_clamped_sampler(device, SDL_GPU_FILTER_LINEAR);
  // With one of the three missing, the object makes its own inputs. shutdown() reads this flag to
  // tell borrowed textures from its own.
  external_ = picture != nullptr && ownership != nullptr && water != nullptr;
  // The influence layers must exist before create_state(), which binds their textures.
  if (!influence_.init(renderer, kSceneWidth, kSceneHeight, kInfluenceLayers)) {
    shutdown();
    return false;
  }

  const std::vector<std::uint32_t> pattern = build_water_pattern();
  water_pattern_ = make_texture(renderer, SDL_TEXTUREACCESS_STATIC, kWaterPatternWidth,
                                kWaterPatternHeight, SDL_SCALEMODE_NEAREST);
  if (water_pattern_ == nullptr ||
      !SDL_UpdateTexture(water_pattern_, nullptr, pattern.data(), kWaterPatternWidth * 4)) {
    shutdown();
    return false;
  }
  SDL_SetTextureScaleMode(water_pattern_, SDL_SCALEMODE_LINEAR);

  const auto streaming = [&] {
    return make_texture(renderer, SDL_TEXTUREACCESS_STREAMING, kSceneWidth, kSceneHeight,
                        SDL_SCALEMODE_NEAREST);
  };
  if (external_) {
    // The caller's picture serves both as the input of the passes and as the unaltered picture; in
    // the other mode these are separate textures, because a background may replace the input.
    scene_input_ = picture;
    unaltered_ = picture;
    mask_ = ownership;
    water_ = water;
    out_w_ = picture->w;
    out_h_ = picture->h;
    scene_target_ = make_texture(renderer, SDL_TEXTUREACCESS_TARGET, kWorldSceneW, kWorldSceneH,
                                 SDL_SCALEMODE_LINEAR);
    finish_ =
        make_texture(renderer, SDL_TEXTUREACCESS_TARGET, out_w_, out_h_, SDL_SCALEMODE_LINEAR);
  } else {
    scene_input_ = streaming();
    unaltered_ = streaming();
    mask_ = streaming();
    water_ = streaming();
    out_w_ = kSceneOutW;
    out_h_ = kSceneOutH;
    scene_target_ = make_texture(renderer, SDL_TEXTUREACCESS_TARGET, kSceneOutW, kSceneOutH,
                                 SDL_SCALEMODE_NEAREST);
  }
  gb_ = streaming();
  for (SDL_Texture*& b : bloom_) {
    b = make_texture(renderer, SDL_TEXTUREACCESS_TARGET, kBloomW, kBloomH, SDL_SCALEMODE_NEAREST);
  }
  // Needed outside the world view too: state 6 is created in both modes and binds it.
  multiply_ = make_texture(renderer, SDL_TEXTUREACCESS_TARGET, kWorldSceneW, kWorldSceneH,
                           SDL_SCALEMODE_LINEAR);
  const bool all = shader_ && nearest_ && linear_ && scene_input_ && unaltered_ && mask_ &&
                   water_ && gb_ && bloom_[0] && bloom_[1] && bloom_[2] && scene_target_ &&
                   multiply_ && (!external_ || finish_);
  if (!all) {
    shutdown();
    return false;
  }
  // Indexed by slot: what the pass reads as its glow input. The entries chain the passes (slot 1
  // reads bloom_[0], slot 2 bloom_[1], slot 3 bloom_[2]) and keep a pass from sampling the texture
  // it renders to. Slot 7 draws into multiply_, so the last binding holds multiply_ for slot 6
  // alone and gb_ elsewhere.
  SDL_Texture* glow[8] = {gb_, bloom_[0], bloom_[1], bloom_[2], gb_, gb_, scene_target_, bloom_[2]};
  // Slot 5 and the battle's final state are left out because they bind the ordinary picture, which
  // is first known in present().
  for (int slot : {0, 1, 2, 3, 4, 6, 7}) {
    if (!create_state(slot, glow[slot], unaltered_, nearest_, slot == 6 ? multiply_ : gb_)) {
      shutdown();
      return false;
    }
  }
  uniforms_ = {};
  if (!warm_gpu_state(renderer, state_[0], &uniforms_, sizeof uniforms_, false)) {
    shutdown();
    return false;
  }
  dirty_ = true;
  char line[96];
  std::snprintf(line, sizeof line, "Enhanced graphics: %dx%d GPU scene passes ready", out_w_,
                out_h_);
  startup::note(line);
  return true;
}

// Builds the render state of one slot, replacing an earlier one. The textures are fixed in the
// state at creation, so another texture needs another call. On failure to create it the slot is
// left null.
bool EnhancedGraphics::create_state(int slot, SDL_Texture* glow, SDL_Texture* original,
                                    SDL_GPUSampler* original_sampler, SDL_Texture* multiply) {
  const struct {
    SDL_Texture* texture;
    SDL_GPUSampler* sampler;
  } slots[11] = {{mask_, nearest_},
                 {glow, linear_},
                 {gb_, nearest_},
                 {original, original_sampler},
                 {water_, nearest_},
                 {influence_.layer(0), linear_},
                 {influence_.layer(1), linear_},
                 {influence_.layer(2), linear_},
                 {influence_.layer(3), linear_},
                 {water_pattern_, linear_},
                 {multiply, linear_}};
  // Entry i is the shader's texture i + 1, since the renderer puts the drawn texture in place 0;
  // the order of `slots` must therefore match the shader's declarations. The error message below
  // counts the same way.
  SDL_GPUTextureSamplerBinding bindings[11];
  for (int i = 0; i < 11; ++i) {
    bindings[i].texture = texture_gpu_texture(slots[i].texture);
    bindings[i].sampler = slots[i].sampler;
    if (bindings[i].texture == nullptr) {
      return SDL_SetError("Enhanced graphics: texture %d of render state %d has no GPU texture",
                          i + 1, slot);
    }
  }
  SDL_GPURenderStateCreateInfo info{};
  info.fragment_shader = shader_->forms[Shader::form_of_state(slot, external_)];
  info.num_sampler_bindings = 11;
  info.sampler_bindings = bindings;
  if (state_[static_cast<std::size_t>(slot)] != nullptr) {
    SDL_DestroyGPURenderState(state_[static_cast<std::size_t>(slot)]);
  }
  state_[static_cast<std::size_t>(slot)] = SDL_CreateGPURenderState(renderer_, &info);
  return state_[static_cast<std::size_t>(slot)] != nullptr;
}

// Works on a half-built object as well, which init() relies on for its failure paths. The
// renderer's current state is unset first, so that it does not point at a destroyed one.
void EnhancedGraphics::shutdown() {
  if (renderer_ != nullptr) SDL_SetGPURenderState(renderer_, nullptr);
  for (SDL_GPURenderState*& s : state_) {
    if (s != nullptr) SDL_DestroyGPURenderState(s);
    s = nullptr;
  }
  state5_ordinary_ = nullptr;
  influence_.shutdown();
  // Borrowed textures are merely forgotten; destroying them would take them from their owner.
  if (!external_) {
    destroy(scene_input_);
    destroy(unaltered_);
    destroy(mask_);
    destroy(water_);
  }
  scene_input_ = unaltered_ = mask_ = water_ = nullptr;
  destroy(gb_);
  for (SDL_Texture*& b : bloom_) destroy(b);
  destroy(scene_target_);
  destroy(multiply_);
  destroy(finish_);
  destroy(water_pattern_);
  // Fetched while renderer_ is still set, as the samplers can only be released on their device.
  SDL_GPUDevice* device = renderer_gpu_device(renderer_);
  if (nearest_ != nullptr) SDL_ReleaseGPUSampler(device, nearest_);
  if (linear_ != nullptr) SDL_ReleaseGPUSampler(device, linear_);
  nearest_ = linear_ = nullptr;
  shader_.reset();
  renderer_ = nullptr;
  external_ = false;
  dirty_ = true;
  gb_uploaded_ = false;
  // These copies describe textures that are now gone. Left in place, they could make new, unfilled
  // textures look up to date.
  for (auto* v : {&prev_input_, &prev_unaltered_, &prev_gb_, &prev_water_, &prev_mask_}) v->clear();
  layer_inputs_ = {};
}

// Rejects pictures of the wrong size before anything is changed; the background and the water map
// may instead be empty. The packed uniforms and lights are kept for render() and present(), so
// this must come before them in a frame.
bool EnhancedGraphics::upload(const std::vector<std::uint32_t>& picture,
                              const std::vector<std::uint32_t>& gb_picture,
                              const std::vector<std::uint32_t>& codes,
                              const EnhancedParameters& p) {
  if (!shader_ || picture.size() != kScenePixels || gb_picture.size() != kScenePixels ||
      codes.size() != kScenePixels ||
      (!p.background.empty() && p.background.size() != kScenePixels) ||
      (!p.water_map.empty() && p.water_map.size() != kScenePixels)) {
    return false;
  }
  trace_inputs(external_, picture, gb_picture, codes, p);
  // Classes 254 and 255 count as interface here except in the world view. host_regions_ leaves
  // them out and serves the region draw of present().
  ui_regions_ = marked_regions(codes, !external_);
  if (!external_) host_regions_ = marked_regions(codes, false);
  params_ = p;
  lights_ = select_lights(p.lights);
  // A background takes the picture's place as the input of the effects, while the picture itself
  // still goes to unaltered_ below.
  const std::vector<std::uint32_t>& input = p.background.empty() ? picture : p.background;
  uniforms_ = pack_uniforms(p, lights_, scene_brightness(input, codes), external_);
  arrays_ = pack_light_arrays(lights_);
  trace_uniforms(external_, uniforms_);

  // gb_ is bound to the render states even at weight 0, so it is filled once in any case. After
  // that, a changed Game Boy picture is ignored until its weight rises above 0.
  const bool need_gb = p.gb_weight > 0 || !gb_uploaded_;
  if (external_) {
    if (need_gb) {
      if (!upload_pixels(gb_, gb_picture, kSceneWidth, kSceneHeight, prev_gb_)) return false;
      gb_uploaded_ = true;
    }
    return true;
  }
  build_ownership_mask(codes, mask_pixels_);
  // Both branches name an existing vector, so the reference is bound without a copy; resize()
  // fills new cells with zero, which stands for a frame with no water map.
  const std::vector<std::uint32_t>& water =
      p.water_map.empty() ? (zeros_.resize(kScenePixels), zeros_) : p.water_map;
  // A match leaves dirty_ false, and render() can then hand back its last picture. While dirty_ is
  // set nothing is skipped, so inputs not yet rendered do not pass for drawn ones.
  const bool same = !presentation_diagnostics::fresh() && !dirty_ &&
                    uniforms_ == uploaded_uniforms_ && arrays_ == uploaded_arrays_ &&
                    input == prev_input_ && mask_pixels_ == prev_mask_ && water == prev_water_ &&
                    picture == prev_unaltered_ && (!need_gb || gb_picture == prev_gb_);
  if (same) return true;
  // Set before the uploads: if one of them fails halfway, the next call cannot mistake the partly
  // updated textures for an unchanged frame.
  dirty_ = true;
  uploaded_uniforms_ = uniforms_;
  uploaded_arrays_ = arrays_;
  if (presentation_diagnostics::fresh()) {
    for (auto* v : {&prev_input_, &prev_unaltered_, &prev_gb_, &prev_water_, &prev_mask_})
      v->clear();
  }
  if (!upload_pixels(scene_input_, input, kSceneWidth, kSceneHeight, prev_input_)) return false;
  if (!upload_pixels(unaltered_, picture, kSceneWidth, kSceneHeight, prev_unaltered_)) return false;
  if (need_gb) {
    if (!upload_pixels(gb_, gb_picture, kSceneWidth, kSceneHeight, prev_gb_)) return false;
    gb_uploaded_ = true;
  }
  if (!upload_pixels(water_, water, kSceneWidth, kSceneHeight, prev_water_)) return false;
  return upload_pixels(mask_, mask_pixels_, kSceneWidth, kSceneHeight, prev_mask_);
}

// Redraws the influence layers whose inputs differ from those last drawn. Layers 0 to 2 take
// lights by kind, layer 3 the contact shadows.
bool EnhancedGraphics::build_influences() {
  CpuScope scope("EnhancedGraphics::build_influences", params_.frame);
  const bool lit = params_.light_strength > 0;
  const bool shadows = params_.contact_shadows && uniforms_.scene[2] > 0;
  bool animated_beam = false;
  for (const PointLight& l : lights_) {
    animated_beam = animated_beam || l.kind == static_cast<std::int32_t>(LightKind::kBeam);
  }
  // Only beam styles above 1 depend on the frame number, and only when a beam is among the lights.
  animated_beam = animated_beam && params_.beam_style > 1;
  InfluenceBuffer::Parameters base{};
  base.options = {0, static_cast<float>(params_.beam_style),
                  static_cast<float>(params_.frame % kAnimationPeriod),
                  params_.snap_to_grid ? 1.0f : 0.0f};
  base.grid = params_.effect_grid;
  // `base` keeps the frame number for drawing, `compared` is what decides on a redraw. Without an
  // animated beam, frames 10 and 11 compare equal. With one, every layer that has something to
  // draw is redrawn as the number changes, shadows included.
  InfluenceBuffer::Parameters compared = base;
  if (!animated_beam) compared.options[2] = 0;  // still scenes are not redrawn every frame

  for (int layer = 0; layer < kInfluenceLayers; ++layer) {
    std::vector<PointLight> inputs;
    if (lit && layer < 3) {
      // The limit applies before the choice by kind: of 300 lights, the last 44 are passed over
      // even for a layer that takes few of the others.
      const int limit = std::min<int>(static_cast<int>(lights_.size()), kMaxInfluenceLights);
      for (int i = 0; i < limit; ++i) {
        const PointLight& l = lights_[static_cast<std::size_t>(i)];
        // Kind 6 goes into both layer 1 and layer 2, kind 7 into layer 2 alone, and the kinds
        // below 6 share layer 0.
        const bool wanted = layer == 0   ? l.kind < 6
                            : layer == 1 ? l.kind == 6
                                         : (l.kind == 6 || l.kind == 7);
        if (wanted) inputs.push_back(l);
      }
    }
    std::vector<std::array<float, 4>> actors;
    if (layer == 3 && shadows) {
      // The packed count decides how many actors cast shadows, taken from the front of the list;
      // it must not exceed the list's length.
      const auto n = static_cast<std::size_t>(uniforms_.scene[2]);
      actors.assign(params_.actors.begin(),
                    params_.actors.begin() + static_cast<std::ptrdiff_t>(n));
    }
    LayerInputs& seen = layer_inputs_[static_cast<std::size_t>(layer)];
    const bool empty = inputs.empty() && actors.empty();
    // A layer that was already emptied needs no more work, even when fresh() asks for redraws. One
    // that has just lost its last light goes on, and is begun and ended once with nothing in it.
    if (empty && !seen.drawn_something && seen.valid) continue;
    if (!presentation_diagnostics::fresh() && seen.valid && seen.lights == inputs &&
        seen.actors == actors && seen.parameters == compared) {
      continue;
    }
    if (!influence_.begin(layer)) return false;
    for (const PointLight& l : inputs) {
      if (!influence_.light(l, base, layer)) return false;
    }
    for (const auto& a : actors) {
      InfluenceBuffer::Parameters sp = base;
      sp.position = a;
      if (!influence_.shadow(sp)) return false;
    }
    if (!influence_.end()) return false;
    // Recorded only after end() has succeeded, so a layer that failed is tried again when the same
    // inputs return next frame.
    seen.valid = true;
    seen.drawn_something = !empty;
    seen.lights = std::move(inputs);
    seen.actors = std::move(actors);
    seen.parameters = compared;
  }
  return true;
}

// Fills `target` by drawing scene_input_ across it with the state's shader; the mode goes into a
// copy, so uniforms_ stays as upload() packed it. The target and state stay set on the renderer
// for render() to put back, and a failed draw is not counted.
bool EnhancedGraphics::draw_pass(const char* name, float mode, int state, SDL_Texture* target) {
  const GpuPassTimer timer(renderer_, name);
  EnhancedUniforms u = uniforms_;
  u.control[0] = mode;
  SDL_GPURenderState* s = state_[static_cast<std::size_t>(state)];
  if (!SDL_SetRenderTarget(renderer_, target)) return false;
  if (!SDL_SetGPURenderStateFragmentUniforms(s, 0, &u, sizeof u)) return false;
  if (!SDL_SetGPURenderState(renderer_, s)) return false;
  if (!SDL_RenderTexture(renderer_, scene_input_, nullptr, nullptr)) return false;
  const std::uint64_t pixels = static_cast<std::uint64_t>(target->w) * target->h;
  counters_.pass_pixels += pixels;
  if (mode == kModeBloomExtract || mode == kModeBloomX || mode == kModeBloomY) {
    counters_.bloom_pixels += pixels;
  }
  ++counters_.passes;
  pass_log_.push_back(name);
  return true;
}

// Returns the finished texture, which stays owned by this object, or null on failure. `force`
// redraws the passes even when nothing changed, though unchanged influence layers are still kept.
SDL_Texture* EnhancedGraphics::render(bool force) {
  CpuScope scope("EnhancedGraphics::render", params_.frame);
  if (!shader_) return nullptr;
  // Reset ahead of the early return, so that a frame served from the last picture reports zero
  // passes.
  counters_.pass_pixels = counters_.bloom_pixels = counters_.passes = 0;
  pass_log_.clear();
  // The world view is redrawn on each call, since its owner can change the borrowed textures
  // without upload() noticing.
  if (!presentation_diagnostics::fresh() && !force && !external_ && !dirty_) return scene_target_;
  {
    const GpuPassTimer timer(renderer_, "influence");
    if (!build_influences()) return nullptr;
  }
  if (presentation_diagnostics::cpu_only()) {
    dirty_ = false;
    return scene_target_;
  }
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  // Without bloom the three passes are skipped and bloom_[2] keeps its earlier pixels, though the
  // composite still has it bound.
  const bool bloom = uniforms_.control[3] > 0 && uniforms_.scene[3] > 0;
  bool ok = true;
  if (bloom) {
    ok = draw_pass("bloom-extract", kModeBloomExtract, 0, bloom_[0]) &&
         draw_pass("bloom-x", kModeBloomX, 1, bloom_[1]) &&
         draw_pass("bloom-y", kModeBloomY, 2, bloom_[2]);
  }
  ok = ok && draw_pass("effect-composite", kModeComposite, 3, scene_target_);
  if (ok && external_) {
    // The multiply layer has to come before the finish, which reads both it and the composite.
    ok = draw_pass("effect-multiply-layer", kModeWorldMultiply, 7, multiply_) &&
         draw_pass("effect-layer-finish", kModeWorldFinish, 6, finish_);
  }
  // Done after a failed pass too, so that the caller's later draws do not land in a pass target or
  // run through this shader. dirty_ then stays set and the next call tries again.
  SDL_SetGPURenderState(renderer_, nullptr);
  SDL_SetRenderTarget(renderer_, previous);
  if (!ok) return nullptr;
  dirty_ = false;
  return external_ ? finish_ : scene_target_;
}

// Draws the whole texture once per region with the clip cut to that region, so the texture
// coordinates are those of a full draw and the pieces line up with it.
void EnhancedGraphics::draw_clipped(SDL_Texture* texture, const SDL_FRect& rect,
                                    const std::vector<SceneRegion>& regions) {
  SDL_Rect previous{};
  const bool had_clip = SDL_RenderClipEnabled(renderer_);
  if (had_clip) SDL_GetRenderClipRect(renderer_, &previous);
  for (const SceneRegion& g : regions) {
    // Widths come from the difference of two rounded grid lines, so neighbouring regions meet
    // without gap or overlap. With 224 cells over 560 pixels from x = 10, cells 1 and 2 run from
    // floor(12.5) = 12 to floor(17.5) = 17, where cell 3 begins.
    const auto edge = [](float origin, float size, int v, int total) {
      return static_cast<int>(
          std::floor(origin + size * static_cast<float>(v) / static_cast<float>(total)));
    };
    SDL_Rect clip{edge(rect.x, rect.w, g.x, kSceneWidth), edge(rect.y, rect.h, g.y, kSceneHeight),
                  0, 0};
    clip.w = edge(rect.x, rect.w, g.x + g.w, kSceneWidth) - clip.x;
    clip.h = edge(rect.y, rect.h, g.y + g.h, kSceneHeight) - clip.y;
    // A clip set by the caller still holds: the region is narrowed to it, and dropped when the two
    // do not meet.
    if (had_clip && !SDL_GetRectIntersection(&clip, &previous, &clip)) continue;
    if (clip.w <= 0 || clip.h <= 0) continue;
    SDL_SetRenderClipRect(renderer_, &clip);
    SDL_RenderTexture(renderer_, texture, nullptr, &rect);
    counters_.present_pixels += static_cast<std::uint64_t>(clip.w) * clip.h;
    ++counters_.present_draws;
  }
  SDL_SetRenderClipRect(renderer_, had_clip ? &previous : nullptr);
}

// Succeeds at once when no cell is marked, even before init(). The texture is blended for this
// draw and left with blending off afterwards, whatever its mode was before.
bool EnhancedGraphics::restore_ui(SDL_Texture* texture, const SDL_FRect& rect) {
  if (ui_regions_.empty()) return true;
  if (!shader_ || texture == nullptr) return SDL_SetError("Enhanced UI restore is not ready");
  const GpuPassTimer timer(renderer_, "ui-restore");
  EnhancedUniforms u = uniforms_;
  u.control[0] = kModeUiRestore;
  SDL_GPURenderState* s = state_[4];
  if (!SDL_SetGPURenderStateFragmentUniforms(s, 0, &u, sizeof u) ||
      !SDL_SetGPURenderState(renderer_, s)) {
    return false;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  draw_clipped(texture, rect, ui_regions_);
  SDL_SetGPURenderState(renderer_, nullptr);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  return true;
}

// Draws the scene over `rect`, or with `regions_only` just the cells in host_regions_. The
// ordinary picture is bound as the original, so both textures must be given.
bool EnhancedGraphics::present(SDL_Texture* scene, SDL_Texture* ordinary, const SDL_FRect& rect,
                               bool regions_only) {
  CpuScope scope("EnhancedGraphics::present", params_.frame);
  if (!shader_ || scene == nullptr || ordinary == nullptr || external_) {
    return SDL_SetError("Enhanced final draw is not available");
  }
  const GpuPassTimer timer(renderer_,
                           uniforms_.battle[0] > 0 ? "battle-lighting-final" : "final-scene-ui");
  const int w = static_cast<int>(rect.w);
  const int h = static_cast<int>(rect.h);
  // The final states hold the ordinary texture and a sampler chosen by its scale mode, which is
  // read only here. A new texture or size rebuilds both states; sizes are compared as whole
  // pixels, so 671.2 and 671.9 count as the same.
  if (state_[5] == nullptr || state5_ordinary_ != ordinary || state5_w_ != w || state5_h_ != h) {
    SDL_ScaleMode scale = SDL_SCALEMODE_NEAREST;
    SDL_GetTextureScaleMode(ordinary, &scale);
    SDL_GPUSampler* sampler = scale == SDL_SCALEMODE_LINEAR ? linear_ : nearest_;
    if (!create_state(5, gb_, ordinary, sampler, gb_) ||
        !create_state(kBattleFinalState, gb_, ordinary, sampler, gb_)) {
      return false;
    }
    state5_ordinary_ = ordinary;
    state5_w_ = w;
    state5_h_ = h;
  }
  EnhancedUniforms u = uniforms_;
  u.control[0] = regions_only ? kModeRegionRestore : kModeFinal;
  // A region draw uses state 5 in battle as well, so the battle form applies to the full picture
  // alone.
  SDL_GPURenderState* state =
      !regions_only && uniforms_.battle[0] > 0 ? state_[kBattleFinalState] : state_[5];
  if (!SDL_SetGPURenderStateFragmentUniforms(state, 0, &u, sizeof u) ||
      !SDL_SetGPURenderState(renderer_, state)) {
    return false;
  }
  bool ok = true;
  if (regions_only) {
    draw_clipped(scene, rect, host_regions_);
  } else {
    // The full draw starts the present counters afresh, and later region draws and restore_ui()
    // add to them.
    counters_.present_pixels = 0;
    counters_.present_draws = 0;
    ok = SDL_RenderTexture(renderer_, scene, nullptr, &rect);
    counters_.present_pixels += static_cast<std::uint64_t>(rect.w * rect.h);
    ++counters_.present_draws;
  }
  SDL_SetGPURenderState(renderer_, nullptr);
  return ok;
}

}  // namespace tamrok
