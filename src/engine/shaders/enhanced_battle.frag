#version 450
#extension GL_GOOGLE_include_directive : require
// The Enhanced scene shader (enhanced.glsl) with the final draw and its battle lighting (mode 5).
#define ENHANCED_MODES (MODES_FINAL | MODES_BATTLE)
#include "enhanced.glsl"
