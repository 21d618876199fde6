/*
 * Reads two environment switches into function-local statics, so the first call of each fixes its
 * answer until the process ends.
 */
#include "present/presentation_switches.h"

#include <cstdlib>
#include <cstring>

namespace tamrok::presentation_diagnostics {
namespace {

// An unset variable and values such as "true" or "01" count as off.
bool exactly_one(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

bool cpu_only() {
  static const bool on = [] {
    const char* trace = std::getenv("TAMROK_PRESENTATION_TRACE");
    return exactly_one("TAMROK_PRESENTATION_CPU_ONLY") && trace != nullptr && trace[0] != '\0';
  }();
  return on;
}

bool fresh() {
  static const bool on = exactly_one("TAMROK_PRESENTATION_FRESH");
  return on;
}

}  // namespace tamrok::presentation_diagnostics
