// The Enhanced level's scene shader: every pass of the enhanced compositor, chosen by the mode
// in control.x: bloom extraction (0) and blur (1 across, 4 down), the lit and water-tinted
// composite (2; in the world-view instance the additive layer, with 7 its multiply layer and 6
// their finish), the UI restore (3), the final draw with battle lighting (5) and the host-UI
// region restore (5.25). Positions are game pixels of the 224x144 picture; colours are RGB
// 0..1. The handheld's panel mixes its channels; `panel` is that mix and `unpanel` its inverse,
// so grading happens in the colours the player saw.
//
// enhanced.frag builds every mode into one shader. The compositor draws each pass with a form
// that holds only that pass's modes (ENHANCED_MODES, the bits below): a software rasteriser
// such as Mesa's recompiles the whole shader on every draw whose uniforms changed, so the
// size of the shader a pass carries is paid at every pass of every frame.
#define MODES_REGION_RESTORE 1  // 5.25
#define MODES_WORLD_FINISH 2    // 6
#define MODES_WORLD_LAYERS 4    // 2 and 7 in the world view
#define MODES_FINAL 8           // 3 and 5
#define MODES_BLOOM 16          // 0, 1 and 4
#define MODES_COMPOSITE 32      // 2 in the scene
#define MODES_BATTLE 64         // the final draw's battle lighting
#ifndef ENHANCED_MODES
#define ENHANCED_MODES 127
#endif

layout(location = 0) in vec4 v_color;
layout(location = 1) in vec2 v_uv;

layout(set = 2, binding = 0) uniform sampler2D picture;
layout(set = 2, binding = 1) uniform sampler2D ownership;
layout(set = 2, binding = 2) uniform sampler2D glow;
layout(set = 2, binding = 3) uniform sampler2D gb_picture;
layout(set = 2, binding = 4) uniform sampler2D original_picture;
layout(set = 2, binding = 5) uniform sampler2D water_map;
layout(set = 2, binding = 6) uniform sampler2D ambient_field;
layout(set = 2, binding = 7) uniform sampler2D spell_field;
layout(set = 2, binding = 8) uniform sampler2D spell_raw;
layout(set = 2, binding = 9) uniform sampler2D shadow_field;
layout(set = 2, binding = 10) uniform sampler2D water_pattern;
layout(set = 2, binding = 11) uniform sampler2D multiply_layer;

layout(std140, set = 3, binding = 0) uniform Params {
  vec4 control;       // mode, snap, warm grade, bloom
  vec4 scene;         // shadows, GB weight, actor count, brightness
  vec4 actors[20];    // read by the influence buffer only
  vec4 lighting;      // light count, strength, beam style, frame
  vec4 water;         // strength, frame, enhanced weight, darkness present
  vec4 metadata;      // world view, scene light present, spell light present
  vec4 dark_color;    // the first darkness light
  vec4 effect_grid;   // cells across, down, origin offset in cells
  vec4 battle;        // battle lighting, target weights
  vec4 battle_groups[3];
  vec4 palette_fade;
} P;

layout(location = 0) out vec4 o_color;

const vec2 kGame = vec2(224.0, 144.0);

vec3 sat(vec3 c) { return clamp(c, 0.0, 1.0); }
float sat(float c) { return clamp(c, 0.0, 1.0); }

vec4 at(sampler2D s, vec2 t) { return textureLod(s, t, 0.0); }

vec3 panel(vec3 c) {
  return vec3(13.0 * c.r + 2.0 * c.g + c.b, 12.0 * c.g + 4.0 * c.b, 3.0 * c.r + 2.0 * c.g + 11.0 * c.b);
}
vec3 plain(vec3 c) { return panel(c) / 17.0; }
vec3 unpanel(vec3 c) {
  return vec3(dot(vec3(1.3175, -0.2125, -0.0425), c), dot(vec3(0.1275, 1.4875, -0.5525), c),
              dot(vec3(-0.3825, -0.2125, 1.6575), c));
}

float brightness() { return P.scene.w; }

vec3 grade(vec3 c) {
  vec3 q = panel(c) * vec3(1.15, 1.045, 0.85) / 17.0;
  q = sat(q + (1.0 - q) * 0.045 * brightness() * vec3(1.0, 0.6, 0.0));
  q = sat(q + (q - 0.5) * 0.18 * (1.0 - abs(2.0 * q - 1.0)));
  return mix(plain(c), q, P.control.z);
}

vec3 screen(vec3 a, vec3 b) { return 1.0 - (1.0 - a) * (1.0 - b); }

bool world_view() { return P.metadata.x > 0.5; }

// Ownership at t: x host UI, y pixel class, z restore flag.
vec3 owner_code(vec2 t) {
  vec4 o = at(ownership, t);
  if (!world_view()) return o.rgb;
  int a = int(o.a * 255.0 + 0.5);
  return vec3((a & 1) != 0 ? 1.0 : 0.0, (a & 2) != 0 ? 64.0 / 255.0 : 0.0,
              (a & 4) != 0 ? 1.0 : ((a & 8) != 0 ? 1.0 / 255.0 : 0.0));
}

vec2 snapped(vec2 uv) {
  vec2 grid = P.effect_grid.xy;
  return P.control.y > 0.5 ? (floor(uv * grid) + 0.5) / grid : uv;
}

float contact_shadow(vec2 uvs, vec3 o) {
  if (P.scene.x > 0.5 && P.scene.z > 0.0 && (o.y < 0.1 || o.y > 0.5)) return at(shadow_field, uvs).r;
  return 0.0;
}

vec3 fade(vec3 orig, vec3 c) {
  float lo = P.palette_fade.x;
  float hi = P.palette_fade.y;
  return mix(orig, mix(orig, clamp(c, lo, hi), hi - lo), P.water.z);
}

vec3 gb_mix(vec3 c, vec2 uv) {
  vec2 q = (uv * P.effect_grid.xy + P.effect_grid.zw) / kGame;
  if (q.x >= 0.0 && q.y >= 0.0 && q.x < 1.0 && q.y < 1.0) {
    c = mix(c, at(gb_picture, q).rgb, P.scene.y);
  }
  return c;
}

vec3 water_step(vec3 c, vec2 uvs) {
  vec3 code = floor(at(water_map, uvs).rgb * 255.0 + 0.5);
  if (P.water.x <= 0.0 || code.b < 1.0) return c;
  float kind = floor(code.b / 16.0);
  float depth = mod(code.b, 16.0);
  float time = P.water.y * (kind == 3.0 ? 0.5 : 1.0);
  float phase = fract(time / 960.0) * 32.0;
  float f0 = floor(phase);
  float f1 = mod(f0 + 1.0, 32.0);
  vec2 t = (fract(code.rg / 256.0) * 64.0 + 1.5) / 66.0;
  vec2 w = mix(at(water_pattern, vec2(t.x, (t.y + f0) / 32.0)).rg,
               at(water_pattern, vec2(t.x, (t.y + f1) / 32.0)).rg, fract(phase));
  float b = world_view() ? brightness() : min(brightness(), sat(2.0 * max(c.r, max(c.g, c.b))));
  float s = min(P.water.x, 3.0) * b;
  vec3 c1 = mix(c, b * mix(vec3(0.10, 0.48, 0.76), vec3(0.055, 0.24, 0.50), sat(depth / 12.0)),
                sat(0.24 * s));
  if (depth <= 8.0) {
    float dx = (2.0 * w.g - 1.0) * 1.2;
    if (P.control.y > 0.5) dx = floor(dx + 0.5);
    vec2 q = uvs + vec2(dx, 1.0 - 2.0 * depth) / kGame;
    if (q.y >= 0.0 && q.x >= 0.0 && q.x < 1.0 && owner_code(q).x < 0.5) {
      c1 = mix(c1, panel(at(original_picture, q).rgb) * vec3(0.65, 0.82, 1.0) / 17.0,
               sat(0.12 * s * (1.0 - depth / 9.0)));
    }
  }
  return sat(c1 + vec3(0.19, 0.32, 0.38) * s * (kind == 3.0 ? 0.5 : 1.0) * 0.32 * w.r);
}

vec3 water(vec3 c, vec2 uvs) { return owner_code(uvs).x < 0.5 ? water_step(c, uvs) : c; }

// The enemy group owning game cell q, or -1.
int cell_owner(vec2 q) {
  vec3 o = owner_code((q + 0.5) / kGame);
  if (o.x > 0.5 || o.y <= 0.998) return -1;
  int best = -1;
  float best_d = 1e9;
  for (int k = 0; k < 3; ++k) {
    if (P.battle_groups[k].w <= 0.0) continue;
    float d = abs(P.battle_groups[k].x - (q.x + 0.5));
    if (d < best_d) {
      best_d = d;
      best = k;
    }
  }
  return best;
}

// The owners of the 7x7 game cells around the pixel's cell: the outline looks at the 3x3 block
// and at cells up to two further away. Each cell's owner is looked up once per pixel.
int near_owners[49];

int near_owner(int i, int j) { return near_owners[(j + 3) * 7 + i + 3]; }

bool enclosed(int i, int j, int k) {
  bool l = near_owner(i - 1, j) == k || near_owner(i - 2, j) == k;
  bool r = near_owner(i + 1, j) == k || near_owner(i + 2, j) == k;
  bool u = near_owner(i, j - 1) == k || near_owner(i, j - 2) == k;
  bool d = near_owner(i, j + 1) == k || near_owner(i, j + 2) == k;
  return (l && r) || (u && d);
}

vec3 target_outline(vec3 L, vec2 p) {
  bool near = false;
  for (int k = 0; k < 3; ++k) {
    vec4 g = P.battle_groups[k];
    if (P.battle[k + 1] > 0.0 && g.w > 0.0 && abs(p.x - g.x) <= 48.0 && abs(p.y - g.y) <= 56.0) {
      near = true;
    }
  }
  if (!near) return L;
  vec2 cell = floor(p);
  for (int n = 0; n < 49; ++n) near_owners[n] = cell_owner(cell + vec2(n % 7 - 3, n / 7 - 3));
  float outline = 0.0;
  for (int k = 0; k < 3; ++k) {
    float t = P.battle[k + 1];
    vec4 g = P.battle_groups[k];
    if (t <= 0.0 || g.w <= 0.0) continue;
    if (abs(p.x - g.x) > 48.0 || abs(p.y - g.y) > 56.0) continue;
    float ok = 0.0;
    for (int j = -1; j <= 1; ++j) {
      for (int i = -1; i <= 1; ++i) {
        if (near_owner(i, j) != -1 || enclosed(i, j, k)) continue;
        bool touches = false;
        for (int b = -1; b <= 1; ++b) {
          for (int a = -1; a <= 1; ++a) {
            if ((a != 0 || b != 0) && near_owner(i + a, j + b) == k) touches = true;
          }
        }
        if (!touches) continue;
        vec2 q = cell + vec2(i, j);
        float d = length(max(abs(p - (q + 0.5)) - 0.5, 0.0));
        ok = max(ok, d == 0.0 ? 1.0 : 0.55 * exp(-4.0 * d * d));
      }
    }
    outline = max(outline, ok * t * (0.7 + 0.3 * sat((g.w - 1.0) / (1.2 * t))));
  }
  return mix(L, vec3(1.0, 0.91, 0.784), outline);
}

vec3 battle_light(vec3 c, vec2 uv) {
  vec2 p = uv * kGame;
  vec3 o = owner_code(uv);
  if (P.battle.x <= 0.0 || p.y >= 80.0 || o.x > 0.5 || (o.y > 0.1 && o.y <= 0.998)) return c;
  vec3 L = c;
  if (o.y > 0.998) {
    for (int k = 0; k < 3; ++k) {
      vec4 g = P.battle_groups[k];
      if (g.w <= 0.0) continue;
      vec2 r = (p - g.xy) / vec2(40.0, 48.0);
      float a = 0.15 * (g.w - 1.0) * sat(1.6 * exp(-dot(r, r)));
      L = L * (1.0 + a) + vec3(0.12, 0.06, 0.0) * 0.25 * a * brightness();
    }
  } else {
    float m = 0.0;
    for (int k = 0; k < 3; ++k) {
      vec4 g = P.battle_groups[k];
      if (g.w <= 0.0) continue;
      vec2 r = (p - g.xy) / vec2(34.0, 40.0);
      m = max(m, exp(-dot(r, r)));
    }
    float edge = length((p - vec2(112.0, 40.0)) / vec2(112.0, 40.0));
    L = c * (1.0 - 0.12 * smoothstep(0.0, 1.0, sat((edge - 1.0) / 0.45))) * (1.0 - 0.18 * (1.0 - m));
    L = target_outline(L, p);
  }
  float lo = P.palette_fade.x;
  float hi = P.palette_fade.y;
  return mix(c, mix(c, clamp(sat(L), lo, hi), hi - lo), P.battle.x);
}

float luma(vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }

vec3 blur(vec2 uv, vec2 d1, vec2 d2) {
  return 0.227027 * at(glow, uv).rgb + 0.316216 * (at(glow, uv - d1).rgb + at(glow, uv + d1).rgb) +
         0.070270 * (at(glow, uv - d2).rgb + at(glow, uv + d2).rgb);
}

void main() {
  float mode = P.control.x;
  vec2 uv = v_uv;
  vec2 uvs = snapped(uv);
  float strength = P.lighting.y;

#if (ENHANCED_MODES & MODES_REGION_RESTORE) != 0
  if (mode > 5.1 && mode < 5.5) {  // host-UI region restore
    if (owner_code(uv).x <= 0.5) discard;
    o_color = vec4(at(original_picture, uv).rgb, 1.0) * v_color;
    return;
  }
#endif
#if (ENHANCED_MODES & MODES_WORLD_FINISH) != 0
  if (mode > 5.5 && mode < 6.5) {  // world-view finish
    vec3 c = at(picture, uv).rgb;
    vec3 r = grade(c) * at(multiply_layer, uv).rgb + at(glow, uv).rgb;
    vec3 u = sat(unpanel(r));
    o_color = vec4(gb_mix(fade(c, u), uv), 1.0) * v_color;
    return;
  }
#endif
#if (ENHANCED_MODES & MODES_WORLD_LAYERS) != 0
  if (world_view() && ((mode > 1.5 && mode < 2.5) || mode > 6.5)) {  // world-view layers
    vec3 g = vec3(0.0);
    if (P.control.w > 0.0 && brightness() > 0.0) g = sat(at(glow, uvs).rgb * 1.35 * P.control.w);
    vec3 a = vec3(0.0);
    if (P.metadata.y > 0.5 && strength > 0.0) {
      a = sat(at(ambient_field, uvs).rgb * strength * brightness());
    }
    vec3 add = screen(g, a);
    vec3 A = add;
    vec3 M = max(1.0 - add, 0.0);
    if (owner_code(uvs).x < 0.5) {
      A = water_step(add, uvs);
      M = max(water_step(vec3(1.0), uvs) - A, 0.0);
    }
    o_color = vec4(mode > 6.5 ? M : A, 1.0) * v_color;
    return;
  }
#endif
#if (ENHANCED_MODES & MODES_FINAL) != 0
  if ((mode > 2.5 && mode < 3.5) || mode > 4.5) {  // UI restore, final
    bool final_draw = mode > 4.5;
    float z = owner_code(uv).z;
    vec3 o = owner_code(uvs);
    if (o.x < 0.5 && o.y > 0.49 && o.y < 0.51) z = 0.0;
    vec3 c;
    if (z <= 0.5) {
      if (!final_draw) discard;
      c = at(picture, uv).rgb;
    } else {
      c = final_draw ? at(original_picture, uv).rgb : at(picture, uv).rgb;
    }
    if (z > 0.5 && strength > 0.0 && o.x < 0.5 && o.y > 0.998) {
      vec4 raw = at(spell_raw, uvs);
      vec3 c1 = screen(c, sat(raw.rgb * strength));
      vec3 d = c1;
      if (P.water.w > 0.5) d = c1 - max(c1 - P.dark_color.rgb, 0.0) * sat(raw.a * strength);
      c = mix(c1, d, P.water.z * (1.0 - P.scene.y));
    }
#if (ENHANCED_MODES & MODES_BATTLE) != 0
    if (final_draw && (z <= 0.5 || o.y > 0.998)) c = battle_light(c, uv);
#endif
    o_color = vec4(c, 1.0) * v_color;
    return;
  }
#endif
#if (ENHANCED_MODES & MODES_BLOOM) != 0
  if (mode < 0.5) {  // bloom extract
    vec3 o = owner_code(uvs);
    if (o.x > 0.5 || (o.y > 0.49 && o.y < 0.51)) {
      o_color = vec4(0.0, 0.0, 0.0, 1.0);
      return;
    }
    vec3 base = grade(at(picture, uvs).rgb * (1.0 - contact_shadow(uvs, o)));
    float l = luma(base);
    float sum = 0.0;
    for (int j = -1; j <= 1; j += 2) {
      for (int i = -1; i <= 1; i += 2) {
        vec2 n = uvs + vec2(i, j) * vec2(8.0 / 224.0, 8.0 / 144.0);
        sum += owner_code(n).x > 0.5 ? l : luma(grade(at(picture, n).rgb));
      }
    }
    o_color = vec4(base * sat((l - 0.595) / 0.405) * smoothstep(0.08, 0.22, l - sum / 4.0), 1.0);
    return;
  }
  if (mode < 1.5) {  // bloom across
    o_color = vec4(blur(uv, vec2(0.012362634, 0.0), vec2(0.028846152, 0.0)), 1.0);
    return;
  }
  if (mode > 3.5) {  // bloom down
    o_color = vec4(blur(uv, vec2(0.0, 0.019230762), vec2(0.0, 0.044871792)), 1.0);
    return;
  }
#endif

#if (ENHANCED_MODES & MODES_COMPOSITE) != 0
  // The scene instance's effect composite.
  vec3 g = vec3(0.0);
  if (P.control.w > 0.0 && brightness() > 0.0) g = at(glow, uvs).rgb;
  vec3 orig = at(original_picture, uv).rgb;
  vec3 c = at(picture, uvs).rgb;
  vec3 o = owner_code(uvs);
  vec3 base = o.x > 0.5 ? plain(c) : grade(c * (1.0 - contact_shadow(uvs, o)));
  vec3 k = (1.0 - base) * (1.0 - sat(g * 1.35 * P.control.w));
  vec3 lit = 1.0 - k;
  if (strength > 0.0 && P.lighting.x > 0.0) {
    vec3 field = P.metadata.y > 0.5 ? at(ambient_field, uvs).rgb : vec3(0.0);
    if (P.metadata.z > 0.5 && !(o.y > 0.2 && o.y < 0.3)) field = max(field, at(spell_field, uvs).rgb);
    lit = 1.0 - k * (1.0 - sat(field * strength * brightness()));
  }
  lit = water(lit, uvs);
  vec3 u = sat(unpanel(lit));
  vec3 o3 = owner_code(uv);
  if (strength > 0.0 && o3.x < 0.5 && o3.y < 0.1 && P.water.w > 0.5) {
    u = u - max(u - P.dark_color.rgb, 0.0) * sat(at(spell_raw, uvs).a * strength);
  }
  vec3 result = u;
  if (o3.y > 0.49 && o3.y < 0.51 && o3.x < 0.5) {
    result = c;
  } else if (o3.x > 0.5 || o3.y > 0.5) {
    result = orig;
  }
  o_color = vec4(gb_mix(fade(orig, result), uv), 1.0) * v_color;
#else
  o_color = vec4(0.0, 0.0, 0.0, 1.0);  // a mode this form does not carry
#endif
}
