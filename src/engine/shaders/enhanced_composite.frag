#version 450
#extension GL_GOOGLE_include_directive : require
// The Enhanced scene shader (enhanced.glsl) with the effect composite and the world view's
// additive layer (mode 2).
#define ENHANCED_MODES (MODES_COMPOSITE | MODES_WORLD_LAYERS)
#include "enhanced.glsl"
