// The fake FluidSynth entry points: each synthesizer and settings object is a heap cell, so a
// double free or a leak shows in the sanitizer builds as well as in the counts.

#include "fake_fluid.h"

namespace tamrok::test {
namespace {

FakeFluidLog* g_log = nullptr;
char g_sfont_cell;  // the one soundfont the fake ever loads

app::fluid_settings_t* new_settings() {
  ++g_log->settings_made;
  return reinterpret_cast<app::fluid_settings_t*>(new char);
}
void delete_settings(app::fluid_settings_t* s) {
  ++g_log->settings_deleted;
  delete reinterpret_cast<char*>(s);
}
int setnum(app::fluid_settings_t*, const char*, double) {
  return 0;
}
int setint(app::fluid_settings_t*, const char*, int) {
  return 0;
}
app::fluid_synth_t* new_synth(app::fluid_settings_t*) {
  if (g_log->fail_synth) return nullptr;
  ++g_log->synths_made;
  auto* synth = reinterpret_cast<app::fluid_synth_t*>(new char);
  std::lock_guard guard(g_log->mutex);
  g_log->made_order.push_back(synth);
  return synth;
}
void delete_synth(app::fluid_synth_t* s) {
  ++g_log->synths_deleted;
  {
    std::lock_guard guard(g_log->mutex);
    g_log->deleted_order.push_back(s);
    g_log->deleted_on.push_back(std::this_thread::get_id());
  }
  delete reinterpret_cast<char*>(s);
}
int sfload(app::fluid_synth_t*, const char*, int) {
  ++g_log->sfloads;
  return g_log->fail_sfload ? -1 : 1;
}
app::fluid_sfont_t* get_sfont(app::fluid_synth_t*, unsigned int) {
  return reinterpret_cast<app::fluid_sfont_t*>(&g_sfont_cell);
}
int add_sfont(app::fluid_synth_t*, app::fluid_sfont_t*) {
  if (--g_log->adds_allowed < 0) return -1;
  ++g_log->adds;
  return 2;
}
int set_polyphony(app::fluid_synth_t*, int voices) {
  g_log->polyphony = voices;
  return 0;
}
int set_interp(app::fluid_synth_t*, int channel, int method) {
  ++g_log->interp_calls;
  g_log->last_interp_channel = channel;
  g_log->last_interp_method = method;
  return 0;
}
int reverb_on(app::fluid_synth_t*, int group, int on) {
  ++g_log->reverb_calls;
  g_log->last_reverb_group = group;
  g_log->last_reverb_on = on;
  return 0;
}
int remove_sfont(app::fluid_synth_t*, app::fluid_sfont_t*) {
  ++g_log->removes;
  return 0;
}
int unset_program(app::fluid_synth_t*, int) {
  ++g_log->unsets;
  return 0;
}

}  // namespace

void install_fake_fluid(app::Fluid& fluid, FakeFluidLog& log) {
  g_log = &log;
  fluid.new_fluid_settings = new_settings;
  fluid.delete_fluid_settings = delete_settings;
  fluid.fluid_settings_setnum = setnum;
  fluid.fluid_settings_setint = setint;
  fluid.new_fluid_synth = new_synth;
  fluid.delete_fluid_synth = delete_synth;
  fluid.fluid_synth_sfload = sfload;
  fluid.fluid_synth_get_sfont = get_sfont;
  fluid.fluid_synth_add_sfont = add_sfont;
  fluid.fluid_synth_set_polyphony = set_polyphony;
  fluid.fluid_synth_set_interp_method = set_interp;
  fluid.fluid_synth_reverb_on = reverb_on;
  fluid.fluid_synth_remove_sfont = remove_sfont;
  fluid.fluid_synth_unset_program = unset_program;
  fluid.loaded = true;
}

}  // namespace tamrok::test
