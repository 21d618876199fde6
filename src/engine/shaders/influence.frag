#version 450
// One stamp of the light-influence field: the stamp's falloff (red) times the light's colour
// and intensity. Darkness (a negative alpha) goes to alpha instead, so that with the target's
// maximum blend RGB holds the brightest light and alpha the deepest darkness at each texel.
// An animated beam's stamp holds 16 phases stacked vertically, blended by the frame.

layout(location = 0) in vec4 v_color;
layout(location = 1) in vec2 v_uv;

layout(set = 2, binding = 0) uniform sampler2D stamp;

layout(std140, set = 3, binding = 0) uniform Params {
  vec4 position;  // x, y, radius, kind
  vec4 emission;  // r, g, b, intensity
  vec4 extent;    // z = 4 and w = 1 mark an animated stamp
  vec4 options;   // layer, beam style, frame, snap
  vec4 grid;
  vec4 camera;
  vec4 scroll;
} P;

layout(location = 0) out vec4 o_color;

const float kPhases = 16.0;

void main() {
  vec2 t = v_uv;
  float v;
  if (P.extent.z > 3.5 && P.extent.w > 0.5) {
    float f = fract(P.options.z / 960.0) * kPhases;
    float half_texel = 0.5 / float(textureSize(stamp, 0).x);
    t.y = clamp(t.y, half_texel, 1.0 - half_texel);
    float f0 = floor(f);
    float a = textureLod(stamp, vec2(t.x, (t.y + f0) / kPhases), 0.0).r;
    float b = textureLod(stamp, vec2(t.x, (t.y + mod(f0 + 1.0, kPhases)) / kPhases), 0.0).r;
    v = mix(a, b, fract(f));
  } else {
    v = textureLod(stamp, t, 0.0).r;
  }
  if (v_color.a < 0.0) {
    o_color = vec4(0.0, 0.0, 0.0, v * -v_color.a);
  } else {
    o_color = vec4(v_color.rgb * v * v_color.a, 0.0);
  }
}
