// Opening FluidSynth and looking its entry points up by name.

#include "app/music/fluid_api.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <filesystem>
#include <mutex>
#include <string>

#include "core/debug_log.h"

namespace tamrok::app {

namespace {

// The program's own folder, from /proc (the library folder lies beside it in an install).
std::string program_folder() {
  std::array<char, PATH_MAX> buffer{};
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(length)))
      .parent_path()
      .string();
}

template <typename Fn>
bool find(void* library, const char* name, Fn& slot) {
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) return false;
  slot = reinterpret_cast<Fn>(symbol);
  return true;
}

// FluidSynth and the GLib beneath it print their own complaints (a soundfont that is no RIFF
// file, a CRITICAL from a failed assertion) straight to the terminal, unescaped, beside the
// program's one line about the soundfont. They go to the log instead, where a report of why the
// music fell back can show them.
constexpr int kFluidWarn = 2;  // FLUID_PANIC 0, FLUID_ERR 1, FLUID_WARN 2; then INFO and DBG
constexpr int kFluidLevels = 5;
using FluidLogFunction = void (*)(int level, const char* message, void* data);
using FluidSetLogFunction = FluidLogFunction (*)(int level, FluidLogFunction function, void* data);
constexpr unsigned kGlibQuietLevels = 1u << 6 | 1u << 7;  // G_LOG_LEVEL_INFO, G_LOG_LEVEL_DEBUG
using GlibLogFunction = void (*)(const char* domain, unsigned level, const char* message,
                                 void* data);
using GlibSetDefaultHandler = GlibLogFunction (*)(GlibLogFunction function, void* data);

void fluid_message(int level, const char* message, void*) {
  if (level > kFluidWarn || message == nullptr) return;
  debug_log::log_only(debug_log::Severity::Warning, "audio", std::string("FluidSynth: ") + message);
}

void glib_message(const char* domain, unsigned level, const char* message, void*) {
  if ((level & kGlibQuietLevels) != 0 || message == nullptr) return;
  debug_log::log_only(debug_log::Severity::Warning, "audio",
                      std::string(domain != nullptr ? domain : "GLib") + ": " + message);
}

// Both are looked up in the library and what it links; a build without GLib, or one old enough
// to lack the call, keeps printing as it did.
void route_library_messages(void* library) {
  FluidSetLogFunction set_fluid = nullptr;
  if (find(library, "fluid_set_log_function", set_fluid)) {
    for (int level = 0; level < kFluidLevels; ++level) set_fluid(level, fluid_message, nullptr);
  }
  GlibSetDefaultHandler set_glib = nullptr;
  if (find(library, "g_log_set_default_handler", set_glib)) set_glib(glib_message, nullptr);
}

}  // namespace

bool Fluid::load(const std::string& path) {
  if (loaded) return true;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle != nullptr && bind(handle);
}

bool Fluid::bind(void* handle) {
  const bool all =
      find(handle, "new_fluid_settings", new_fluid_settings) &&
      find(handle, "delete_fluid_settings", delete_fluid_settings) &&
      find(handle, "fluid_settings_setnum", fluid_settings_setnum) &&
      find(handle, "fluid_settings_setint", fluid_settings_setint) &&
      find(handle, "new_fluid_synth", new_fluid_synth) &&
      find(handle, "delete_fluid_synth", delete_fluid_synth) &&
      find(handle, "fluid_synth_sfload", fluid_synth_sfload) &&
      find(handle, "fluid_synth_get_sfont", fluid_synth_get_sfont) &&
      find(handle, "fluid_synth_add_sfont", fluid_synth_add_sfont) &&
      find(handle, "fluid_synth_set_polyphony", fluid_synth_set_polyphony) &&
      find(handle, "fluid_synth_set_interp_method", fluid_synth_set_interp_method) &&
      find(handle, "fluid_synth_reverb_on", fluid_synth_reverb_on) &&
      find(handle, "fluid_synth_get_active_voice_count", fluid_synth_get_active_voice_count) &&
      find(handle, "fluid_synth_get_voicelist", fluid_synth_get_voicelist) &&
      find(handle, "fluid_voice_get_channel", fluid_voice_get_channel) &&
      find(handle, "fluid_voice_get_key", fluid_voice_get_key) &&
      find(handle, "fluid_voice_is_on", fluid_voice_is_on) &&
      find(handle, "fluid_synth_remove_sfont", fluid_synth_remove_sfont) &&
      find(handle, "fluid_synth_noteon", fluid_synth_noteon) &&
      find(handle, "fluid_synth_noteoff", fluid_synth_noteoff) &&
      find(handle, "fluid_synth_cc", fluid_synth_cc) &&
      find(handle, "fluid_synth_program_change", fluid_synth_program_change) &&
      find(handle, "fluid_synth_unset_program", fluid_synth_unset_program) &&
      find(handle, "fluid_synth_pitch_bend", fluid_synth_pitch_bend) &&
      find(handle, "fluid_synth_pitch_wheel_sens", fluid_synth_pitch_wheel_sens) &&
      find(handle, "fluid_synth_all_sounds_off", fluid_synth_all_sounds_off) &&
      find(handle, "fluid_synth_write_float", fluid_synth_write_float);
  if (!all) {
    // tamrok: an incomplete library is closed again rather than left mapped for nothing.
    dlclose(handle);
    return false;
  }
  route_library_messages(handle);
  library = handle;
  loaded = true;
  return true;
}

Fluid::~Fluid() {
  if (library != nullptr) dlclose(library);
}

const Fluid& Fluid::get() {
  static Fluid* table = [] {
    auto* fluid = new Fluid;  // never destroyed: FluidSynth may be in use until exit
    // The program's own copy first; only when it cannot be opened, the system's. A library that
    // opens but lacks an entry point leaves the table unloaded.
    const std::string local = program_folder() + "/../lib/libfluidsynth.so.3";
    void* handle = dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) handle = dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) fluid->bind(handle);
    return fluid;
  }();
  return *table;
}

}  // namespace tamrok::app
