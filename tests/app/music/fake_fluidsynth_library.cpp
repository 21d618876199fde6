// A shared library named like FluidSynth that lacks one entry point, fluid_synth_write_float:
// the binding must count it as missing. The bodies are never called.

extern "C" {
// Exports bare symbols for a lookup by name to find. C linkage keeps each name unmangled and free
// of its signature, so one parameterless body can stand for every entry point, and default
// visibility keeps the symbols exported even if the build hides others.
#define TAMROK_FAKE_ENTRY(name)                       \
  __attribute__((visibility("default"))) int name() { \
    return -1;                                        \
  }
// An entry point newly added to the binding needs a line here too, or the library would lack two
// names instead of one.
TAMROK_FAKE_ENTRY(new_fluid_settings)
TAMROK_FAKE_ENTRY(delete_fluid_settings)
TAMROK_FAKE_ENTRY(fluid_settings_setnum)
TAMROK_FAKE_ENTRY(fluid_settings_setint)
TAMROK_FAKE_ENTRY(new_fluid_synth)
TAMROK_FAKE_ENTRY(delete_fluid_synth)
TAMROK_FAKE_ENTRY(fluid_synth_sfload)
TAMROK_FAKE_ENTRY(fluid_synth_get_sfont)
TAMROK_FAKE_ENTRY(fluid_synth_add_sfont)
TAMROK_FAKE_ENTRY(fluid_synth_set_polyphony)
TAMROK_FAKE_ENTRY(fluid_synth_set_interp_method)
TAMROK_FAKE_ENTRY(fluid_synth_reverb_on)
TAMROK_FAKE_ENTRY(fluid_synth_get_active_voice_count)
TAMROK_FAKE_ENTRY(fluid_synth_get_voicelist)
TAMROK_FAKE_ENTRY(fluid_voice_get_channel)
TAMROK_FAKE_ENTRY(fluid_voice_get_key)
TAMROK_FAKE_ENTRY(fluid_voice_is_on)
TAMROK_FAKE_ENTRY(fluid_synth_remove_sfont)
TAMROK_FAKE_ENTRY(fluid_synth_noteon)
TAMROK_FAKE_ENTRY(fluid_synth_noteoff)
TAMROK_FAKE_ENTRY(fluid_synth_cc)
TAMROK_FAKE_ENTRY(fluid_synth_program_change)
TAMROK_FAKE_ENTRY(fluid_synth_unset_program)
TAMROK_FAKE_ENTRY(fluid_synth_pitch_bend)
TAMROK_FAKE_ENTRY(fluid_synth_pitch_wheel_sens)
TAMROK_FAKE_ENTRY(fluid_synth_all_sounds_off)
}
