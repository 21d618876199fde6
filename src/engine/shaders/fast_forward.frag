#version 450
// The fast-forward look over the captured frame: scrolling tracking lines that shift the
// picture sideways, colour fringes, grain, a darker rolling band and a ghost of the previous
// frame. Pixels outside the game picture and host-drawn UI pixels are left as they are.
// The software form in fast_forward_look.cpp computes the same but for the grain's noise.

layout(location = 0) in vec4 v_color;
layout(location = 1) in vec2 v_uv;

layout(set = 2, binding = 0) uniform sampler2D picture;
layout(set = 2, binding = 1) uniform sampler2D previous;
layout(set = 2, binding = 2) uniform sampler2D ownership;

layout(std140, set = 3, binding = 0) uniform Params {
  vec4 game;         // the game picture's rectangle in output pixels
  vec4 control;      // amount, persistence, time in seconds
  vec4 output_size;  // target width and height
} P;

layout(location = 0) out vec4 o_color;

const vec2 kGame = vec2(224.0, 144.0);

vec3 pixel(sampler2D s, int x, int y) {
  ivec2 size = textureSize(s, 0);
  return texelFetch(s, clamp(ivec2(x, y), ivec2(0), size - 1), 0).rgb;
}

void main() {
  ivec2 px = ivec2(floor(gl_FragCoord.xy));
  vec3 current = pixel(picture, px.x, px.y);
  vec2 g = (vec2(px) + 0.5 - P.game.xy) * kGame / P.game.zw;
  if (g.x < 0.0 || g.y < 0.0 || g.x >= kGame.x || g.y >= kGame.y ||
      texelFetch(ownership, ivec2(g), 0).r > 0.0) {
    o_color = vec4(current, 1.0) * v_color;
    return;
  }
  float amount = P.control.x;
  float time = P.control.z;
  float yt = g.y + 24.0 * time;
  float band = 0.0;
  band += max(0.0, 1.0 - mod(yt, 144.0) * 0.5);
  band += max(0.0, 1.0 - mod(yt + 47.0, 144.0) * 0.5);
  band += max(0.0, 1.0 - mod(yt + 99.0, 144.0) * 0.5);
  float dx = floor(band * sin(21.0 * time) * amount * P.game.z / 224.0 + 0.5);
  float lo = max(0.0, P.game.x);
  float hi = min(P.output_size.x - 1.0, ceil(P.game.x + P.game.z) - 1.0);
  int xs = int(clamp(float(px.x) + dx, lo, hi));
  vec3 s = pixel(picture, xs, px.y);
  int d = int(floor(P.game.z / 112.0 + 0.5));
  s.r = mix(s.r, pixel(picture, xs - d, px.y).r, 0.16 * amount);
  s.b = mix(s.b, pixel(picture, xs + d, px.y).b, 0.16 * amount);
  uint h = uint(px.x) * 1664525u + uint(px.y) * 1013904223u + uint(floor(time * 30.0)) * 374761393u;
  float n = float(h & 65535u) / 65535.0 - 0.5;
  float grain = band * (25.0 * n + 5.0) * amount / 255.0;
  vec3 ghost = mix(current, pixel(previous, px.x, px.y), 0.19 * amount) *
               (1.0 - 0.05 * amount * max(0.0, 1.0 - mod(g.y + 28.0 * time, 144.0) / 7.0));
  o_color = vec4(clamp(mix(s + grain, ghost, P.control.y), 0.0, 1.0), 1.0) * v_color;
}
