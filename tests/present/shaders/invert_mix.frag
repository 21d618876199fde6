#version 450
// Test shader: the texture's colour mixed towards its inverse by `amount` (fragment uniform
// slot 0), times the vertex colour, alpha 1.

layout(location = 0) in vec4 v_color;
layout(location = 1) in vec2 v_uv;

layout(set = 2, binding = 0) uniform sampler2D u_texture;
layout(set = 3, binding = 0) uniform Mix {
  float amount;
} u_mix;

layout(location = 0) out vec4 o_color;

void main() {
  vec3 c = texture(u_texture, v_uv).rgb;
  o_color = vec4(mix(c, vec3(1.0) - c, u_mix.amount), 1.0) * v_color;
}
