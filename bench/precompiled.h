#pragma once

// Headers nearly every benchmark includes, compiled once into a precompiled header that every
// benchmark program reuses (bench/CMakeLists.txt): parsing Google Benchmark, the standard library
// and the machine and session was two thirds of the time a benchmark unit took to compile. Only
// headers whose meaning no per-program macro changes belong here.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "emu/wsc.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"
