#include "game/rig/hook_recorder.h"

#include <cstdio>

#include "game/runtime/machine.h"

namespace tamrok::test {

using game::Machine;
namespace hooks = game::hooks;

HookRecorder::HookRecorder(game::Session& session, bool filters_and_vetoes) {
  for (int e = 0; e < hooks::kEventCount; ++e) {
    subscriptions_.push_back(session.registry.subscribe(
        static_cast<hooks::Event>(e), [this, e](Machine& m, const hooks::Args& args) {
          records_.push_back({m.wsc->frame_counter, Kind::event, e, args, 0});
        }));
  }
  if (!filters_and_vetoes) return;
  for (int v = 0; v < hooks::kValueCount; ++v) {
    subscriptions_.push_back(session.registry.subscribe(
        static_cast<hooks::Value>(v), [this, v](Machine& m, int value, const hooks::Args& args) {
          records_.push_back({m.wsc->frame_counter, Kind::value, v, args, value});
          return value;
        }));
  }
  for (int b = 0; b < hooks::kVetoCount; ++b) {
    subscriptions_.push_back(session.registry.subscribe(
        static_cast<hooks::VB>(b), [this, b](Machine& m, bool value, const hooks::Args& args) {
          records_.push_back({m.wsc->frame_counter, Kind::veto, b, args, value ? 1 : 0});
          return value;
        }));
  }
}

std::vector<HookRecorder::Record> HookRecorder::events(hooks::Event event) const {
  std::vector<Record> found;
  for (const Record& record : records_) {
    if (record.kind == Kind::event && record.number == static_cast<int>(event)) {
      found.push_back(record);
    }
  }
  return found;
}

int HookRecorder::count(hooks::Event event) const {
  return static_cast<int>(events(event).size());
}

std::string HookRecorder::describe() const {
  static constexpr const char* kKindNames[] = {"event", "value", "veto"};
  std::string text;
  char line[96];
  for (const Record& record : records_) {
    const int kind = record.kind == Kind::event ? 0 : record.kind == Kind::value ? 1 : 2;
    std::snprintf(line, sizeof line, "frame %llu: %s %d {%d, %d, %d}",
                  static_cast<unsigned long long>(record.frame), kKindNames[kind], record.number,
                  record.args.a, record.args.b, record.args.c);
    text += line;
    if (record.kind != Kind::event) text += " value " + std::to_string(record.value);
    text += "\n";
  }
  return text.empty() ? "no hooks fired\n" : text;
}

}  // namespace tamrok::test
