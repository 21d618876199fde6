#version 450
#extension GL_GOOGLE_include_directive : require
// The Enhanced scene shader (enhanced.glsl) with the scene's effect composite (mode 2).
#define ENHANCED_MODES MODES_COMPOSITE
#include "enhanced.glsl"
