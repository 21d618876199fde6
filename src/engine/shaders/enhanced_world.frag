#version 450
#extension GL_GOOGLE_include_directive : require
// The Enhanced scene shader (enhanced.glsl) with the world view's additive and multiply layers
// and their finish (modes 2, 7 and 6).
#define ENHANCED_MODES (MODES_WORLD_LAYERS | MODES_WORLD_FINISH)
#include "enhanced.glsl"
