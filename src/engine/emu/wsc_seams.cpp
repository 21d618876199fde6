// Hand-over points between the machine core and the parts that draw and log. The display's
// (`display_end_line`, `display_vblank_save`, `display_vblank_latch`, `display_reset` and the
// inline `display_ram_written`) live with the display in display_state.cpp and
// display_second.cpp; what remains here is the per-frame raster-hash log.

#include "emu/wsc.h"

namespace tamrok::emu {

// seam: step 6 of `run_frame`: with TAMROK_RASTER_HASH naming a file, one line
// "%llu %016llx\n" of `frame_counter` and the raster hash per completed frame.
void Wsc::log_frame_diagnostics() {}

}  // namespace tamrok::emu
