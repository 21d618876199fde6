#version 450
#extension GL_GOOGLE_include_directive : require
// The Enhanced scene shader (enhanced.glsl) with the world view's multiply layer and finish
// (modes 7 and 6).
#define ENHANCED_MODES (MODES_WORLD_LAYERS | MODES_WORLD_FINISH)
#include "enhanced.glsl"
