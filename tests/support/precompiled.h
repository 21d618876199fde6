#pragma once

// Headers nearly every test translation unit includes, compiled once into a precompiled header
// that every test program reuses (tests/CMakeLists.txt): parsing Google Test and the standard
// library anew was most of the time a typical test unit took to compile. Only headers whose
// meaning no per-program macro changes belong here.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "emu/wsc.h"
#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/runtime/hooks.h"
#include "game/runtime/session.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"
