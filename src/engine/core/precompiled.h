#pragma once

// The standard headers most engine files include, compiled once into a precompiled header that
// every layer reuses (src/engine/CMakeLists.txt): parsing them was most of the time a typical
// unit took to compile. Only the standard library belongs here: a project header would make its
// names visible to layers below it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
