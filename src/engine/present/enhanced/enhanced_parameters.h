#pragma once

// What the enhanced compositor is given each frame and the pure steps of its upload: which of
// the scene's lights it keeps, the 512-byte uniform block of the `enhanced` shader, the scene's
// brightness and the ownership mask. Kept apart from the GPU objects so that each step can be
// checked on its own.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "game/scene/point_light.h"

namespace tamrok {

inline constexpr int kSceneWidth = 224;
inline constexpr int kSceneHeight = 144;
inline constexpr std::size_t kScenePixels = kSceneWidth * kSceneHeight;

// Filled by the caller once per frame.
struct EnhancedParameters {
  bool snap_to_grid = false;     // effects per game pixel
  bool contact_shadows = false;  // actors cast contact shadows
  float warm_grade = 0;          // 0..3
  float bloom = 0;               // bloom gain
  float gb_weight = 0;           // the Game Boy art picture's weight in a level blend
  float enhanced_weight = 1;     // the enhanced result against the ordinary picture
  float light_strength = 0;      // enhanced.lights x 1.5 / 100
  float water_strength = 0;      // enhanced.water / 100
  // Per enemy group: centre x, centre y, an unread value, emphasis (0: the group is absent).
  std::array<std::array<float, 4>, 3> battle_groups{};
  std::array<float, 3> target_weight{};
  float battle_lighting = 0;
  std::int32_t beam_style = 0;  // 0, 1 or 2
  std::uint64_t frame = 0;
  // x, y: game-pixel cells across the output texture; z, w: the texture origin in cells.
  std::array<float, 4> effect_grid = {224, 144, 0, 0};
  std::array<float, 2> palette_fade = {0, 1};  // low and high bound of the game's fade
  std::vector<std::uint32_t> water_map;        // empty, or 224x144 water codes
  // Shadow casters: centre x, centre y, half width, half height (negative: the hard shape).
  std::vector<std::array<float, 4>> actors;
  std::vector<std::uint32_t> background;  // empty, or 224x144 XRGB without the sprites
  std::vector<PointLight> lights;
};

inline constexpr int kMaxActors = 20;
inline constexpr int kMaxSceneLights = 32;  // kinds below 6
inline constexpr int kMaxSpellLights = 8;   // kinds 6 and 7
inline constexpr int kMaxLights = kMaxSceneLights + kMaxSpellLights;
inline constexpr std::uint64_t kAnimationPeriod = 30720;

// Shader modes (control.x).
inline constexpr float kModeBloomExtract = 0;
inline constexpr float kModeBloomX = 1;
inline constexpr float kModeComposite = 2;
inline constexpr float kModeUiRestore = 3;
inline constexpr float kModeBloomY = 4;
inline constexpr float kModeFinal = 5;
inline constexpr float kModeRegionRestore = 5.25f;
inline constexpr float kModeWorldFinish = 6;
inline constexpr float kModeWorldMultiply = 7;

// The `enhanced` shader's uniform block `Params`, byte for byte.
struct EnhancedUniforms {
  using Vec4 = std::array<float, 4>;
  Vec4 control{};  // mode, snap, warm grade, bloom
  Vec4 scene{};    // shadows, GB weight, actor count, brightness
  std::array<Vec4, kMaxActors> actors{};
  Vec4 lighting{};    // light count, strength, beam style, frame mod 30720
  Vec4 water{};       // water strength, frame mod 30720, enhanced weight, darkness present
  Vec4 metadata{};    // world-view instance, scene light present, spell light present, 0
  Vec4 dark_color{};  // the first darkness light's colour and intensity
  Vec4 effect_grid{};
  Vec4 battle{};  // battle lighting, the three target weights
  std::array<Vec4, 3> battle_groups{};
  Vec4 palette_fade{};

  bool operator==(const EnhancedUniforms&) const = default;
};
static_assert(sizeof(EnhancedUniforms) == 512, "the shader's uniform block is 512 bytes");

// The per-light arrays that go with the block: position and kind, colour and intensity, and
// direction (beams) or half extent with the two beam values.
struct LightArrays {
  std::array<std::array<float, 4>, kMaxLights> position{};
  std::array<std::array<float, 4>, kMaxLights> colour{};
  std::array<std::array<float, 4>, kMaxLights> shape{};
  bool operator==(const LightArrays&) const = default;
};

// A light that a mod's tag file may have broken: a non-finite field, a negative radius or a
// kind outside 0..7. The compositor never draws one.
bool malformed_light(const PointLight& light);

// The lights the compositor keeps, in drawing order: malformed lights and those whose box
// (centre +/- (radius + half extent)) lies wholly outside the picture are dropped; past 32
// lights the rest are ordered by descending priority (brighter and nearer the centre first,
// stable); then at most 32 scene lights (kinds below 6) and 8 spell lights (6 and 7) are kept.
std::vector<PointLight> select_lights(std::span<const PointLight> lights);

// intensity / (1 + squared distance from (112, 72) / 12544).
float light_priority(const PointLight& light);

// The largest colour channel of the pixels outside host UI (ownership byte 2 zero), / 191.25,
// at most 1. `picture` and `codes` are 224x144.
float scene_brightness(std::span<const std::uint32_t> picture,
                       std::span<const std::uint32_t> codes);

// The uniform block for `kept` lights (already selected), before each pass sets its mode.
EnhancedUniforms pack_uniforms(const EnhancedParameters& p, std::span<const PointLight> kept,
                               float brightness, bool world_view);
LightArrays pack_light_arrays(std::span<const PointLight> kept);

// Ownership codes as the shader reads them: each code as it is, its low byte 255 where the
// pixel is restored from the ordinary picture (host UI, or pixel class 254 or 255).
void build_ownership_mask(std::span<const std::uint32_t> codes, std::vector<std::uint32_t>& out);

}  // namespace tamrok
