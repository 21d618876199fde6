// The fake FluidSynth entry points: each synthesizer and settings object is a heap cell, so a
// double free or a leak shows in the sanitizer builds as well as in the counts.

#include "fake_fluid.h"

namespace tamrok::test {
namespace {

// Stands in for the synthesizer library with plain functions that can carry no state of their own,
// so they all reach the test's log through g_log. install_fake_fluid sets that pointer before it
// fills the table, and the entry points that use it do so without a null check, so the log must
// outlive the last call. Counters and switches are atomics touched without a lock, while the lists
// and the map of sounding notes are touched under the log's mutex. Note-ons and note-offs edit
// that map, and the voice count is read back from it.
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
  // A refused creation returns before the count, so synths_made counts successes only.
  if (g_log->fail_synth) return nullptr;
  ++g_log->synths_made;
  auto* synth = reinterpret_cast<app::fluid_synth_t*>(new char);
  std::lock_guard guard(g_log->mutex);
  g_log->made_order.push_back(synth);
  return synth;
}
// The pointer and the thread id are pushed under one lock, so entry i of deleted_order and entry i
// of deleted_on describe the same destruction even when several threads delete at once.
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
  // The attempt is counted before the result is chosen, so sfloads includes failed loads; -1 is
  // FluidSynth's failure value and 1 serves as a soundfont id.
  return g_log->fail_sfload ? -1 : 1;
}
app::fluid_sfont_t* get_sfont(app::fluid_synth_t*, unsigned int) {
  return reinterpret_cast<app::fluid_sfont_t*>(&g_sfont_cell);
}
int add_sfont(app::fluid_synth_t*, app::fluid_sfont_t*) {
  // Each attempt uses up one permit, failed ones too. With adds_allowed at 2 the counter goes to 1
  // and 0, which succeed, then to -1, which fails, as do later attempts until a test raises it.
  if (--g_log->adds_allowed < 0) return -1;
  ++g_log->adds;
  return 2;
}
void record(app::fluid_synth_t* synth, const char* op, int channel, int a = 0, int b = 0) {
  // Takes the mutex itself, and std::mutex is not recursive, so a caller must not hold it yet;
  // noteon, noteoff and all_sounds_off therefore record first and lock afterwards.
  std::lock_guard guard(g_log->mutex);
  g_log->calls.push_back({synth, op, channel, a, b});
}
int set_polyphony(app::fluid_synth_t* synth, int voices) {
  g_log->polyphony = voices;
  record(synth, "poly", 0, voices);
  return 0;
}
int set_interp(app::fluid_synth_t* synth, int channel, int method) {
  record(synth, "interp", channel, method);
  ++g_log->interp_calls;
  g_log->last_interp_channel = channel;
  g_log->last_interp_method = method;
  return 0;
}
int reverb_on(app::fluid_synth_t* synth, int group, int on) {
  record(synth, "reverb", group, on);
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

int noteon(app::fluid_synth_t* synth, int channel, int key, int velocity) {
  record(synth, "noteon", channel, key, velocity);
  std::lock_guard guard(g_log->mutex);
  // A key struck twice is stored twice and counts as two voices.
  g_log->sounding[synth].emplace_back(channel, key);
  return g_log->noteon_result;
}
int noteoff(app::fluid_synth_t* synth, int channel, int key) {
  record(synth, "noteoff", channel, key);
  std::lock_guard guard(g_log->mutex);
  auto& notes = g_log->sounding[synth];
  // Removes every equal pair, so one note-off ends a key struck twice; a key that is not sounding
  // changes nothing.
  std::erase(notes, std::pair(channel, key));
  return 0;
}
int cc(app::fluid_synth_t* synth, int channel, int controller, int value) {
  record(synth, "cc", channel, controller, value);
  return 0;
}
int program_change(app::fluid_synth_t* synth, int channel, int program) {
  record(synth, "program", channel, program);
  return 0;
}
int pitch_bend(app::fluid_synth_t* synth, int channel, int value) {
  record(synth, "bend", channel, value);
  return 0;
}
int wheel_sens(app::fluid_synth_t* synth, int channel, int semitones) {
  record(synth, "sens", channel, semitones);
  return 0;
}
int all_sounds_off(app::fluid_synth_t* synth, int channel) {
  record(synth, "off", channel);
  std::lock_guard guard(g_log->mutex);
  std::erase_if(g_log->sounding[synth], [channel](const auto& n) { return n.first == channel; });
  return 0;
}
int active_voices(app::fluid_synth_t* synth) {
  std::lock_guard guard(g_log->mutex);
  // Indexing the map inserts an empty list for a synthesizer without notes, giving 0; this read
  // can therefore modify the map and needs the lock.
  return static_cast<int>(g_log->sounding[synth].size());
}
void voicelist(app::fluid_synth_t*, app::fluid_voice_t** list, int size, int) {
  // A null first entry ends the list early, and a size of 0 leaves no room even for that.
  if (size > 0) list[0] = nullptr;  // the fake keeps no voices to list
}
int write_float(app::fluid_synth_t* synth, int pairs, void* left, int left_offset, int left_step,
                void* right, int right_offset, int right_step) {
  record(synth, "write", 0, pairs);
  // Read once, so a test changing the value during a render cannot split one block.
  const float value = g_log->write_value;
  for (int i = 0; i < pairs; ++i) {
    // Offset and step allow interleaved output: with both pointers on one buffer, offsets 0 and 1
    // and step 2, pair 1 lands in samples 2 and 3.
    static_cast<float*>(left)[left_offset + i * left_step] = value;
    static_cast<float*>(right)[right_offset + i * right_step] = value;
  }
  return 0;
}

}  // namespace

std::vector<FakeCall> FakeFluidLog::of(const std::string& op, app::fluid_synth_t* synth) {
  std::lock_guard guard(mutex);
  std::vector<FakeCall> out;
  for (const FakeCall& c : calls) {
    // Matches are copied out under the lock, so the caller can inspect them while other threads go
    // on recording.
    if ((op.empty() || c.op == op) && (synth == nullptr || c.synth == synth)) out.push_back(c);
  }
  return out;
}

void FakeFluidLog::clear_calls() {
  std::lock_guard guard(mutex);
  // Only the call list is emptied; counters and sounding notes carry on.
  calls.clear();
}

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
  fluid.fluid_synth_noteon = noteon;
  fluid.fluid_synth_noteoff = noteoff;
  fluid.fluid_synth_cc = cc;
  fluid.fluid_synth_program_change = program_change;
  fluid.fluid_synth_pitch_bend = pitch_bend;
  fluid.fluid_synth_pitch_wheel_sens = wheel_sens;
  fluid.fluid_synth_all_sounds_off = all_sounds_off;
  fluid.fluid_synth_get_active_voice_count = active_voices;
  fluid.fluid_synth_get_voicelist = voicelist;
  fluid.fluid_synth_write_float = write_float;
  // Set by hand, since no library is opened here.
  fluid.loaded = true;
}

}  // namespace tamrok::test
