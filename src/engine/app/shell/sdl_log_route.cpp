/*
 * Sends SDL's low-priority application lines starting with "startup: " to the start-up notes and
 * everything else to SDL's default output.
 */
#include "app/shell/sdl_log_route.h"

#include <SDL3/SDL_log.h>

#include <string_view>

#include "core/startup_timing.h"

namespace tamrok::app {
namespace {

void route(void*, int category, SDL_LogPriority priority, const char* message) {
  // A warning or error keeps the default output even with that prefix.
  if (category == SDL_LOG_CATEGORY_APPLICATION && priority <= SDL_LOG_PRIORITY_INFO &&
      std::string_view(message).starts_with("startup: ")) {
    startup::note(message);
    return;
  }
  SDL_GetDefaultLogOutputFunction()(nullptr, category, priority, message);
}

}  // namespace

void route_sdl_log() {
  SDL_SetLogOutputFunction(route, nullptr);
}

}  // namespace tamrok::app
