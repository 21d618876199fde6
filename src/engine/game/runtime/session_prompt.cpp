// The transformation prompt: a host yes/no question that holds the game while it is open.

#include <cassert>
#include <utility>

#include "game/runtime/session.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kKeyA = emu::Wsc::kKeyA;
constexpr std::uint16_t kKeyB = emu::Wsc::kKeyB;
constexpr std::uint16_t kDirectionKeys =
    emu::Wsc::kKeyX1 | emu::Wsc::kKeyX2 | emu::Wsc::kKeyX3 | emu::Wsc::kKeyX4;

}  // namespace

bool Session::allow_esper_change(Machine& m, int value_a, int value_b, int value_c) {
  if (prompt_source) {
    if (const int answer = prompt_source(); answer >= 0) {
      if (prompt_answered) prompt_answered(answer != 0);
      return answer != 0;
    }
  }
  if (confirm_esper_change != 1) return true;
  assert(Fiber::current() != nullptr && "the prompt holds a fiber-run routine");
  prompt_values = {value_a, value_b, value_c};
  prompt_choice = 1;
  prompt_active = 1;
  held_machine = m.wsc;
  // Every button counts as already held: only a fresh press answers.
  prompt_last_buttons = 0xFFFF;
  prompt_delay = kPromptDelay;
  m.wsc->held = true;
  // `continue_fiber` sees the prompt active and keeps this fiber as `held_fiber`.
  Fiber::yield();
  return (prompt_answer & 1) != 0;
}

void Session::esper_input(emu::Wsc& wsc, std::uint16_t buttons) {
  if (prompt_active != 1) return;
  if (prompt_delay > 0) {
    --prompt_delay;
    prompt_last_buttons = buttons;
    return;
  }
  const auto newly = static_cast<std::uint16_t>(buttons & ~prompt_last_buttons);
  prompt_last_buttons = buttons;
  if ((newly & kDirectionKeys) != 0) prompt_choice ^= 1;
  if ((newly & (kKeyA | kKeyB)) == 0) return;
  prompt_answer = (newly & kKeyB) != 0 ? 0 : prompt_choice;
  prompt_active = 0;
  if (prompt_answered) prompt_answered((prompt_answer & 1) != 0);
  wsc.held = false;
  held_machine = nullptr;
  if (std::unique_ptr<Fiber> fiber = std::move(held_fiber); fiber != nullptr) {
    continue_fiber(std::move(fiber), 0);
  }
}

}  // namespace tamrok::game
