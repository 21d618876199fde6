#version 450
#extension GL_GOOGLE_include_directive : require
// The Enhanced scene shader (enhanced.glsl) with the UI restore, the final draw without battle
// lighting and the host-UI region restore (modes 3, 5 and 5.25).
#define ENHANCED_MODES (MODES_FINAL | MODES_REGION_RESTORE)
#include "enhanced.glsl"
