#pragma once

// Switches of the presentation diagnostics, each read from the environment once per process.

#include <cstdint>

namespace tamrok::presentation_diagnostics {

// TAMROK_PRESENTATION_CPU_ONLY is exactly "1" and TAMROK_PRESENTATION_TRACE names a file: the
// presentation does its CPU work and skips its GPU drawing and uploads (cost measurements).
bool cpu_only();
// TAMROK_PRESENTATION_FRESH is exactly "1": nothing is skipped as unchanged (uploads, masks).
bool fresh();

}  // namespace tamrok::presentation_diagnostics
