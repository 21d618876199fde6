#version 450
// The world view's one fragment program. control.x picks what it draws:
//   0 ground and cards in colour (flag byte in alpha), 2 the same as water metadata,
//   3 the ground atlas from the tile words, 4 one 2x2 reduction of the atlas,
//   5 the UI grid, 6 the field grid, 8 the per-row ground table, 9 the minimap's grade.
// Positions are picture pixels of the 224x144 picture unless named otherwise; atlas texels are
// world pixels + 128. Floats cross 8-bit targets as their bit patterns (the ground table).

layout(location = 0) in vec4 v_color;
layout(location = 1) in vec2 v_uv;

layout(set = 2, binding = 0) uniform sampler2D art;
layout(set = 2, binding = 1) uniform sampler2D words;
layout(set = 2, binding = 2) uniform sampler2D indices;
layout(set = 2, binding = 3) uniform sampler2D palettes;
layout(set = 2, binding = 4) uniform sampler2D water;
layout(set = 2, binding = 5) uniform sampler2D ui;
layout(set = 2, binding = 6) uniform sampler2D mip0;
layout(set = 2, binding = 7) uniform sampler2D mip1;
layout(set = 2, binding = 8) uniform sampler2D mip2;
layout(set = 2, binding = 9) uniform sampler2D mip3;
layout(set = 2, binding = 10) uniform sampler2D mip4;
layout(set = 2, binding = 11) uniform sampler2D shadow_field;
layout(set = 2, binding = 12) uniform sampler2D scanlines;

layout(std140, set = 3, binding = 0) uniform Params {
  vec4 control;        // mode, card kind, flat zoom, stand factor (mode 9: -, brightness, saturation, alpha)
  vec4 camera;         // focal length, sin pitch, cos pitch, distance
  vec4 scroll;         // motion x, y, view origin x, y (mode 4: z = source size)
  vec4 card;           // foot x, y (ground coordinates), width, height (texels)
  vec4 shape;          // anchor row, shaft rows, rows above the shaft, over-cover
  vec4 rectangle;      // drawn rectangle in picture pixels
  vec4 screen_params;  // output / picture scale x, y, grid strength, shadow strength
  vec4 raster;         // output pixels per target pixel
  vec4 actors[20];     // not read here
} P;

layout(location = 0) out vec4 o_color;

const vec2 kPicture = vec2(224.0, 144.0);
const float kAtlas = 1280.0;

vec4 at(sampler2D s, vec2 t) { return textureLod(s, t, 0.0); }

uint byte_of(float channel) { return uint(floor(channel * 255.0 + 0.5)); }

// The ground table's texel back to the float whose bits it holds (ARGB = the float's bits).
float table_value(float column, float y) {
  vec4 t = at(scanlines, vec2(column, y / 144.0));
  uint bits = (byte_of(t.a) << 24) | (byte_of(t.r) << 16) | (byte_of(t.g) << 8) | byte_of(t.b);
  return uintBitsToFloat(bits);
}

// Ground coordinates of picture point p: flat zoom, the per-row table (full-screen ground
// draws), or the perspective division per pixel (cards).
vec2 ground_of(vec2 p) {
  vec4 c = P.camera;
  if (P.control.z > 0.0) return P.scroll.zw + p * P.screen_params.xy / P.control.z;
  if (P.control.y < 0.5) {
    float d = table_value(0.25, p.y);
    float s = table_value(0.75, p.y);
    return vec2(112.0 + (p.x - 112.0) * s, 79.0 + d);
  }
  float e = p.y - 79.0;
  float d = e * c.x * c.w / (c.x * c.z + e * c.y);
  float s = (c.x * c.w - d * c.y) / c.x;
  return vec2(112.0 + (p.x - 112.0) * s, 79.0 + d);
}

// Outside the atlas the outermost 32-texel band repeats; at the top that band is rows 32-63,
// so the atlas's own rows 0-31 never show.
vec2 edge_repeat(vec2 a) {
  vec2 r = a;
  if (a.x < 0.0) r.x = mod(a.x, 32.0);
  else if (a.x >= kAtlas) r.x = 1248.0 + mod(a.x - 1248.0, 32.0);
  if (a.y < 32.0) r.y = 32.0 + mod(a.y - 32.0, 32.0);
  else if (a.y >= kAtlas) r.y = 1248.0 + mod(a.y - 1248.0, 32.0);
  return r;
}

struct Tile {
  uint word;
  uint tile;
  uint palette;
  uvec2 pixel;  // inside the tile, after the flips
  float cover;  // the words texel's blue
};

Tile tile_at(ivec2 x) {
  x = clamp(x, ivec2(0), ivec2(1279));
  vec4 w = at(words, (vec2(x / 8) + 0.5) / 160.0);
  Tile t;
  t.word = byte_of(w.r) + 256u * byte_of(w.g);
  t.tile = (t.word & 511u) + (((t.word >> 13) & 1u) != 0u ? 512u : 0u);
  t.palette = (t.word >> 9) & 15u;
  t.pixel = uvec2(x & 7);
  if ((t.word & 0x4000u) != 0u) t.pixel.x = 7u - t.pixel.x;
  if ((t.word & 0x8000u) != 0u) t.pixel.y = 7u - t.pixel.y;
  t.cover = w.b;
  return t;
}

vec3 tile_colour(Tile t) {
  uint r = t.tile * 8u + t.pixel.y;
  vec4 row = at(indices, vec2(float(r % 128u) + 0.5, float(r / 128u) + 0.5) / vec2(128.0, 64.0));
  uint px = t.pixel.x;
  float channel = px < 2u ? row.b : (px < 4u ? row.g : (px < 6u ? row.r : row.a));
  uint b = byte_of(channel);
  uint i = (px & 1u) == 0u ? (b >> 4) : (b & 15u);
  return at(palettes, vec2((float(i) + 0.5) / 16.0, (float(t.palette) + 0.5) / 16.0)).rgb;
}

// One axis of the pixel grid: a dark line one screen pixel wide at every integer of q,
// fading in while one unit grows from 1.5 to 2.5 screen pixels.
float grid_axis(float q, float f, float k) {
  float a = max(f, 0.00001);
  float w = min(1.0, f);
  float hi = q + f * 0.5;
  float lo = q - f * 0.5;
  float l_hi = floor(hi) * w + max(0.0, fract(hi) - (1.0 - w));
  float l_lo = floor(lo) * w + max(0.0, fract(lo) - (1.0 - w));
  float coverage = clamp((l_hi - l_lo) / a, 0.0, 1.0);
  return 1.0 - coverage * 0.3006536 * smoothstep(1.5, 2.5, 1.0 / a) * k;
}

// The grid factor of q with its screen-space footprint f (per axis).
float grid_factor(vec2 q, vec2 f, float k) {
  if (k <= 0.0) return 1.0;
  return grid_axis(q.x, f.x, k) * grid_axis(q.y, f.y, k);
}

vec2 footprint(vec2 q) { return max(abs(dFdx(q)), abs(dFdy(q))); }

vec4 atlas_level(int i, vec2 t) {
  if (i <= 0) return at(mip0, t);
  if (i == 1) return at(mip1, t);
  if (i == 2) return at(mip2, t);
  if (i == 3) return at(mip3, t);
  return at(mip4, t);
}

vec4 colour_grade() {
  vec3 rgb = at(art, v_uv).rgb;
  float grey = dot(rgb, vec3(0.299, 0.587, 0.114));
  return vec4(mix(vec3(grey), rgb, P.control.z) * P.control.y, P.control.w);
}

vec4 scanline_table() {
  vec4 c = P.camera;
  float e = v_uv.y * 144.0 - 79.0;
  float d = e * c.x * c.w / (c.x * c.z + e * c.y);
  float value = v_uv.x < 0.5 ? d : (c.x * c.w - d * c.y) / c.x;
  uint bits = floatBitsToUint(value);
  return vec4(float((bits >> 16) & 255u), float((bits >> 8) & 255u), float(bits & 255u),
              float(bits >> 24)) / 255.0;
}

vec4 field_grid() {
  vec2 p = v_uv * kPicture;
  vec2 a = ground_of(p) + P.scroll.xy + 128.0;
  vec2 f = footprint(a);
  bool keep = at(ui, v_uv).r > 0.5 || (byte_of(at(art, v_uv).a) & 8u) != 0u;
  if (keep) return vec4(1.0);
  float g = grid_factor(a, f, P.screen_params.z);
  return vec4(g, g, g, 1.0);
}

vec4 ui_grid() {
  vec2 p = v_uv * kPicture;
  vec2 p0 = (floor(p - 0.0001) + 0.5) / kPicture;
  vec2 p1 = (floor(p + 0.0001) + 0.5) / kPicture;
  float blue = max(max(at(ui, p0).b, at(ui, p1).b),
                   max(at(ui, vec2(p0.x, p1.y)).b, at(ui, vec2(p1.x, p0.y)).b));
  if (blue <= 0.5) return vec4(1.0);
  vec4 t = at(art, v_uv);
  float k = P.screen_params.z;
  return vec4((1.0 - (1.0 - t.rgb) * k) * (1.0 - k * (1.0 - t.a)), 1.0);
}

vec4 reduction() {
  float o = 0.5 / P.scroll.z;
  return (at(art, v_uv + vec2(-o, -o)) + at(art, v_uv + vec2(o, -o)) +
          at(art, v_uv + vec2(-o, o)) + at(art, v_uv + vec2(o, o))) * 0.25;
}

vec4 atlas_build() {
  vec2 x = edge_repeat(v_uv * kAtlas);
  Tile t = tile_at(ivec2(clamp(floor(x), 0.0, 1279.0)));
  return vec4(tile_colour(t), t.cover);
}

vec4 water_metadata(vec4 m, vec2 e) {
  if (m.r > 0.5) return vec4(0.0, 0.0, 0.0, 1.0);
  ivec2 x = ivec2(floor(clamp(e, 0.0, 1279.0)));
  Tile t = tile_at(x);
  uint f = t.word >> 14;
  vec2 texel = vec2(float((t.tile % 32u) * 8u + t.pixel.x),
                    float((t.tile / 32u) * 8u + t.pixel.y + 256u * f));
  float w = at(water, (texel + 0.5) / vec2(256.0, 1024.0)).r;
  if (w <= 0.0) return vec4(0.0, 0.0, 0.0, 1.0);
  return vec4(float((x.x - 128) & 255) / 255.0, float((x.y - 128) & 255) / 255.0, w, 1.0);
}

vec4 ground(bool water_pass) {
  vec2 p = P.rectangle.xy + v_uv * P.rectangle.zw;
  vec4 m = at(ui, p / kPicture);
  vec2 a = ground_of(p) + P.scroll.xy + 128.0;
  vec2 dx = dFdx(a);
  vec2 dy = dFdy(a);
  vec2 f = max(abs(dx), abs(dy));
  vec2 e = edge_repeat(a);
  vec4 base = at(mip0, (floor(clamp(e, 0.0, 1279.0)) + 0.5) / kAtlas);
  if (water_pass) return water_metadata(m, e);
  float n = max(length(dx), length(dy));
  vec3 colour = base.rgb;
  if (n > 1.0) {
    float level = clamp(log2(max(1.0, n)), 0.0, 4.0);
    int i = int(floor(level));
    vec3 c1 = atlas_level(i, e / kAtlas).rgb;
    if (i < 4 && fract(level) > 0.0) c1 = mix(c1, atlas_level(i + 1, e / kAtlas).rgb, fract(level));
    colour = mix(base.rgb, c1, clamp((n - 1.0) * 2.0, 0.0, 1.0));
  }
  float b = base.a;
  float s = 0.0;
  if (P.screen_params.w > 0.0 && m.r < 0.5 && b < 0.1) {
    s = at(shadow_field, p / kPicture).r * P.screen_params.w;
  }
  float grid = m.r > 0.5 ? 1.0 : grid_factor(a, f, P.screen_params.z);
  float flags = (m.r > 0.5 ? 1.0 : 0.0) + (b > 0.1 ? 2.0 : 0.0) + (m.b > 0.5 ? 4.0 : 0.0) +
                ((m.b > 0.0 && m.b < 0.01) ? 8.0 : 0.0);
  return vec4(colour * (1.0 - s) * grid, flags / 255.0) * v_color;
}

vec4 card_draw(bool water_pass) {
  vec4 c = P.camera;
  vec2 p = P.rectangle.xy + v_uv * P.rectangle.zw;
  vec4 m = at(ui, p / kPicture);
  vec2 a = ground_of(p) + P.scroll.xy + 128.0;
  vec2 e = edge_repeat(a);
  float b = at(mip0, (floor(clamp(e, 0.0, 1279.0)) + 0.5) / kAtlas).a;
  vec2 size = vec2(textureSize(art, 0));

  // Everything below is computed before any discard so the grid's derivatives stay defined.
  float t = P.control.y > 1.5 ? P.control.w : 1.0;
  float d = P.card.y - 79.0;
  float K = c.x * c.w;
  float D = K - d * c.y;
  float s0 = c.x / D;
  vec2 anchor;
  float k;
  if (P.control.z > 0.0) {
    anchor = (P.card.xy - P.scroll.zw) * P.control.z / P.screen_params.xy;
    k = P.control.z / P.screen_params.x;
  } else {
    anchor = vec2(112.0 + (P.card.x - 112.0) * s0, 79.0 + d * c.z * s0);
    k = s0;
  }
  float ey = p.y - 79.0;
  float h = (d * c.x * c.z - ey * D) / (c.x * ((1.0 - t) * c.z + t) + ey * (1.0 - t) * c.y);
  float q = c.x / (K - (d - h * (1.0 - t)) * c.y);
  float h2 = h;
  if (P.shape.y > 0.0) {
    float base_row = P.card.w - P.shape.y - P.shape.z;
    if (h >= base_row + P.shape.y * t) h2 = h + P.shape.y * (1.0 - t);
    else if (h > base_row && t > 0.0) h2 = base_row + (h - base_row) / t;
  }
  float u;
  float v;
  if (P.control.y < 1.5) {
    float r = max(1.0, P.raster.x);
    vec2 S = P.screen_params.xy * r;
    float k2;
    vec2 pos;
    if (P.control.z > 0.0 && fract(P.control.z * r) != 0.0) {
      k2 = k * P.screen_params.x;
      pos = anchor * P.screen_params.xy;
    } else {
      k2 = max(1.0, floor(k * S.x + 0.5)) / r;
      pos = floor(anchor * S + 0.5) / r;
    }
    vec2 local = (p * P.screen_params.xy - pos) / k2;
    v = P.shape.x + local.y;
    u = local.x + P.card.z * 0.5;
  } else {
    v = P.shape.x - h2;
    u = ((p.x - 112.0) / q + 112.0) - P.card.x + P.card.z * 0.5;
  }
  vec2 U = vec2(u, v) * size / P.card.zw;
  float g = grid_factor(U, footprint(U), P.screen_params.z);

  if (m.r > 0.5 || (P.shape.w < 0.5 && b > 0.1)) discard;
  if (q <= 0.0 || u < 0.0 || u >= P.card.z || v < 0.0 || v >= P.card.w) discard;
  vec4 texel = at(art, (floor(floor(vec2(u, v)) * size / P.card.zw) + 0.5) / size);
  bool translucent = P.control.y > 1.1 && P.control.y < 1.4;
  if (translucent) {
    if (!(texel.a > 0.25 && texel.a < 0.75)) discard;
    return vec4(texel.rgb * g, 0.5) * v_color;
  }
  if (texel.a < 0.75) discard;
  if (water_pass) return vec4(0.0, 0.0, 0.0, 1.0);
  float z = max(m.b, P.control.y < 1.5 ? 1.0 / 255.0 : 0.0);
  float flags = 2.0 + (z > 0.5 ? 4.0 : 0.0) + ((z > 0.0 && z < 0.01) ? 8.0 : 0.0);
  return vec4(texel.rgb * g, flags / 255.0) * v_color;
}

void main() {
  float mode = P.control.x;
  if (mode > 8.5) o_color = colour_grade();
  else if (mode > 6.5) o_color = scanline_table();
  else if (mode > 5.5) o_color = field_grid();
  else if (mode > 4.5) o_color = ui_grid();
  else if (mode > 3.5) o_color = reduction();
  else if (mode > 2.5) o_color = atlas_build();
  else if (P.control.y < 0.5) o_color = ground(mode > 1.5);
  else o_color = card_draw(mode > 1.5);
}
