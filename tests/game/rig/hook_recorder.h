#pragma once

// Records every hook a session fires: events, and (passing the value through unchanged) value
// filters and vetoes, with the frame each happened in. Subscribes on construction, unsubscribes
// when destroyed.

#include <cstdint>
#include <string>
#include <vector>

#include "game/runtime/hooks.h"
#include "game/runtime/session.h"

namespace tamrok::test {

class HookRecorder {
 public:
  enum class Kind : char { event = 'E', value = 'V', veto = 'B' };

  struct Record {
    std::uint64_t frame;  // the machine's frame counter when it fired
    Kind kind;
    int number;  // the hook's number in its enumeration
    game::hooks::Args args;
    int value;  // the value a filter or veto was given (0 for events)
  };

  explicit HookRecorder(game::Session& session, bool filters_and_vetoes = true);

  const std::vector<Record>& records() const { return records_; }
  std::vector<Record> events(game::hooks::Event event) const;
  int count(game::hooks::Event event) const;
  void clear() { records_.clear(); }
  // One line per record: "frame 2: event 32 frame_wait {1, 0, 0}".
  std::string describe() const;

 private:
  std::vector<game::hooks::Subscription> subscriptions_;
  std::vector<Record> records_;
};

// A hook as reports name it: its kind, number and name, "event 20 item_message".
std::string hook_title(HookRecorder::Kind kind, int number);

}  // namespace tamrok::test
