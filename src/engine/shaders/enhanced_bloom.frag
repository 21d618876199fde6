#version 450
#extension GL_GOOGLE_include_directive : require
// The Enhanced scene shader (enhanced.glsl) with the bloom passes (modes 0, 1 and 4).
#define ENHANCED_MODES MODES_BLOOM
#include "enhanced.glsl"
