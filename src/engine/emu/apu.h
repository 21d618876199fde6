#pragma once

// The handheld's components live in folders of their own; this name stays for code written
// before the split.
#include "emu/apu/apu.h"  // IWYU pragma: export
