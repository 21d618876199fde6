// Hand-over points between the machine core and the parts that draw and log. The display's
// (`display_vblank_save`, `display_vblank_latch`, `display_reset`) are `Display`'s, in
// display_state.cpp and display_second.cpp; `display_end_line` and `display_ram_written` are
// inline in wsc.h; what remains here is the per-frame raster-hash log.

#include <cstdio>
#include <cstdlib>

#include "emu/wsc/wsc.h"

namespace tamrok::emu {

namespace {

// The log file named by TAMROK_RASTER_HASH, opened (truncated) when the first logged frame
// completes and kept open for the rest of the process; null when unset or unopenable.
std::FILE* raster_hash_file() {
  static std::FILE* const file = []() -> std::FILE* {
    const char* path = std::getenv("TAMROK_RASTER_HASH");
    if (path == nullptr || *path == '\0') return nullptr;
    return std::fopen(path, "w");
  }();
  return file;
}

}  // namespace

// Step 6 of `run_frame`: one line of the frame number and the raster hash per completed frame,
// flushed at once so that a run that crashes still leaves every frame it finished.
void Wsc::log_frame_diagnostics() {
  if (!raster_hash_log) return;
  std::FILE* file = raster_hash_file();
  if (file == nullptr) return;
  std::fprintf(file, "%llu %016llx\n", static_cast<unsigned long long>(frame_counter),
               static_cast<unsigned long long>(raster_hash()));
  std::fflush(file);
}

}  // namespace tamrok::emu
