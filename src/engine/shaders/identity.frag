#version 450
// The game picture as it is, its alpha forced to 1: samples the drawn texture and multiplies by
// the vertex colour, so the picture's unused top byte never leaks into blending.

layout(location = 0) in vec4 v_color;
layout(location = 1) in vec2 v_uv;

layout(set = 2, binding = 0) uniform sampler2D u_texture;

layout(location = 0) out vec4 o_color;

void main() {
  o_color = vec4(texture(u_texture, v_uv).rgb, 1.0) * v_color;
}
