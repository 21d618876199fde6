#pragma once

// FluidSynth, opened at run time: the library is never linked, so a machine without it still
// runs (with the handheld's own music). Its handle and the 27 entry points the music uses are
// looked up by name; the opaque FluidSynth types are declared here, never included.

#include <string>

extern "C" {
struct _fluid_hashtable_t;  // FluidSynth's settings object is a hash table
struct _fluid_synth_t;
struct _fluid_sfont_t;
struct _fluid_voice_t;
}

namespace tamrok::app {

using fluid_settings_t = ::_fluid_hashtable_t;
using fluid_synth_t = ::_fluid_synth_t;
using fluid_sfont_t = ::_fluid_sfont_t;
using fluid_voice_t = ::_fluid_voice_t;

// FluidSynth's interpolation method 4: fourth-order, on every channel.
inline constexpr int kFluidInterp4th = 4;

struct Fluid {
  bool loaded = false;
  void* library = nullptr;

  fluid_settings_t* (*new_fluid_settings)() = nullptr;
  void (*delete_fluid_settings)(fluid_settings_t*) = nullptr;
  int (*fluid_settings_setnum)(fluid_settings_t*, const char*, double) = nullptr;
  int (*fluid_settings_setint)(fluid_settings_t*, const char*, int) = nullptr;
  fluid_synth_t* (*new_fluid_synth)(fluid_settings_t*) = nullptr;
  void (*delete_fluid_synth)(fluid_synth_t*) = nullptr;
  int (*fluid_synth_sfload)(fluid_synth_t*, const char*, int) = nullptr;
  fluid_sfont_t* (*fluid_synth_get_sfont)(fluid_synth_t*, unsigned int) = nullptr;
  int (*fluid_synth_add_sfont)(fluid_synth_t*, fluid_sfont_t*) = nullptr;
  int (*fluid_synth_set_polyphony)(fluid_synth_t*, int) = nullptr;
  int (*fluid_synth_set_interp_method)(fluid_synth_t*, int, int) = nullptr;
  int (*fluid_synth_reverb_on)(fluid_synth_t*, int, int) = nullptr;
  int (*fluid_synth_get_active_voice_count)(fluid_synth_t*) = nullptr;
  void (*fluid_synth_get_voicelist)(fluid_synth_t*, fluid_voice_t**, int, int) = nullptr;
  int (*fluid_voice_get_channel)(const fluid_voice_t*) = nullptr;
  int (*fluid_voice_get_key)(const fluid_voice_t*) = nullptr;
  int (*fluid_voice_is_on)(const fluid_voice_t*) = nullptr;
  int (*fluid_synth_remove_sfont)(fluid_synth_t*, fluid_sfont_t*) = nullptr;
  int (*fluid_synth_noteon)(fluid_synth_t*, int, int, int) = nullptr;
  int (*fluid_synth_noteoff)(fluid_synth_t*, int, int) = nullptr;
  int (*fluid_synth_cc)(fluid_synth_t*, int, int, int) = nullptr;
  int (*fluid_synth_program_change)(fluid_synth_t*, int, int) = nullptr;
  int (*fluid_synth_unset_program)(fluid_synth_t*, int) = nullptr;
  int (*fluid_synth_pitch_bend)(fluid_synth_t*, int, int) = nullptr;
  int (*fluid_synth_pitch_wheel_sens)(fluid_synth_t*, int, int) = nullptr;
  int (*fluid_synth_all_sounds_off)(fluid_synth_t*, int) = nullptr;
  int (*fluid_synth_write_float)(fluid_synth_t*, int, void*, int, int, void*, int, int) = nullptr;

  // Opens the library at `path` (immediate binding, local symbols) and looks the entry points
  // up in order, stopping at the first one missing. True when all were found; a table that
  // fails does not keep the library open.
  bool load(const std::string& path);
  // The process-wide table: "<program folder>/../lib/libfluidsynth.so.3", else the system's
  // "libfluidsynth.so.3". Loaded by the first call; a failed load is not retried.
  static const Fluid& get();

  Fluid() = default;
  Fluid(const Fluid&) = delete;
  Fluid& operator=(const Fluid&) = delete;
  ~Fluid();

 private:
  bool bind(void* handle);  // takes the handle; closes it when an entry point is missing
};

inline const Fluid& fluid_api() {
  return Fluid::get();
}

}  // namespace tamrok::app
