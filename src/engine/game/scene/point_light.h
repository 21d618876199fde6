#pragma once

// One point light of the presented scene, as the scene observer describes it from the light
// tags of the tileset and from the battle animations, and as the enhanced compositor and the
// world view read it. The record is 60 bytes of 32-bit fields in this order; the presentation
// trace hashes it as it lies in memory, so the layout is part of the trace's meaning.

#include <cstdint>

namespace tamrok {

// Light kinds: 0 to 5 the tile light types "flame", "soft_glow", "harsh_electric", "pulse",
// "beam" and "beacon" (a tag of any unknown type word lights as a beacon), 6 a battle-animation
// glow, 7 a battle-animation shade, which darkens: its readers apply its intensity negated.
enum class LightKind : std::int32_t {
  kFlame = 0,
  kSoftGlow = 1,
  kHarshElectric = 2,
  kPulse = 3,
  kBeam = 4,
  kOtherTile = 5,  // the beacon
  kSpellGlow = 6,
  kDarkness = 7,
};

struct PointLight {
  float x = 0;  // centre, game pixels of the 224x144 picture
  float y = 0;
  float radius = 0;  // game pixels
  float harsh = 0;   // 1 for a harsh light ("harsh_electric" tile lights)
  float r = 0;       // colour, 0..1
  float g = 0;
  float b = 0;
  float intensity = 0;
  float dir_x = 0;  // unit direction of a directed light; both 0 when undirected
  float dir_y = 0;
  float beam_a = 0;  // 1 for a beam, else 0
  float beam_b = 0;  // what the light stands for: metatile cells of a tag light, sampled sprite
                     // pixels of a battle-animation light
  std::int32_t kind = 0;  // LightKind
  float half_x = 0;       // half length of a strip light beyond its centre; 0 for a point
  float half_y = 0;

  bool operator==(const PointLight&) const = default;
};

static_assert(sizeof(PointLight) == 60, "the scene's light record is 60 bytes");

}  // namespace tamrok
