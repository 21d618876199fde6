#pragma once

// The handheld's components live in folders of their own; this name stays for code written
// before the split.
#include "emu/v30mz/v30mz.h"  // IWYU pragma: export
