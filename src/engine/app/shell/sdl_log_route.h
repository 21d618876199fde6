#pragma once

// Where SDL's own log lines go. The SDL build carries start-up lines of its own ("startup: Vulkan
// pipeline cache hit (N bytes)"); they follow the rule of the start-up timings (in the session
// log, on the terminal only with --verbose). Whatever else SDL says goes where SDL sends it.

namespace tamrok::app {

// Installs the route for the rest of the process (idempotent).
void route_sdl_log();

}  // namespace tamrok::app
