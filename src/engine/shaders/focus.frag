#version 450
// The world view's tilt-shift look: sharp in the middle, blurred in a band along the four
// edges. `a` rises from 0 one band width inside an edge to 1 at the edge and scales a
// twelve-tap disc around the unfiltered centre texel.

layout(location = 0) in vec4 v_color;
layout(location = 1) in vec2 v_uv;

layout(set = 2, binding = 0) uniform sampler2D picture;

layout(std140, set = 3, binding = 0) uniform Params {
  vec4 band;     // band width across and down, as fractions of the picture
  vec4 control;  // blur radius as a fraction of the height, aspect ratio
} P;

layout(location = 0) out vec4 o_color;

const vec2 kTaps[12] = vec2[](vec2(-0.326, -0.406), vec2(-0.840, -0.074), vec2(-0.696, 0.457),
                              vec2(-0.203, 0.621), vec2(0.962, -0.195), vec2(0.473, -0.480),
                              vec2(0.519, 0.767), vec2(0.185, -0.893), vec2(0.507, 0.064),
                              vec2(0.896, 0.412), vec2(-0.322, -0.933), vec2(-0.792, -0.598));

void main() {
  vec2 t = v_uv;
  vec2 e = min(t, 1.0 - t) / max(P.band.xy, vec2(0.00001));
  float a = clamp(1.0 - min(e.x, e.y), 0.0, 1.0);
  a *= a;
  ivec2 size = textureSize(picture, 0);
  ivec2 texel = clamp(ivec2(floor(t * vec2(size))), ivec2(0), size - 1);
  vec3 colour = texelFetch(picture, texel, 0).rgb;
  if (a > 0.001) {
    vec2 radius = vec2(P.control.x / P.control.y, P.control.x) * a;
    for (int k = 0; k < 12; ++k) colour += textureLod(picture, t + kTaps[k] * radius, 0.0).rgb;
    colour /= 13.0;
  }
  o_color = vec4(colour, 1.0) * v_color;
}
