// The session's life, its generations and the parked fibers.

#include "game/runtime/session.h"

#include <utility>

namespace tamrok::game {

Session::Session() = default;

Session::~Session() {
  // The machine empties its slot before it destroys the session, yet the scope objects on the
  // fibers' stacks fire their closing hooks through that slot while they unwind. Lend it a
  // non-owning pointer for that long.
  const bool relink =
      owner_ != nullptr && owner_->session == nullptr && (held_fiber != nullptr || !parked.empty());
  if (relink) owner_->session = std::shared_ptr<Session>(std::shared_ptr<Session>(), this);
  held_fiber.reset();
  while (!parked.empty()) {
    std::unique_ptr<Fiber> fiber = std::move(parked.back().fiber);
    parked.pop_back();
    fiber.reset();
  }
  if (relink) owner_->session.reset();
}

Session& Session::of(emu::Wsc& wsc) {
  if (wsc.session != nullptr) return *wsc.session;
  wsc.session = std::make_shared<Session>();
  wsc.session->owner_ = &wsc;
  wsc.line0_callback = [](emu::Wsc& machine) {
    Session::of(machine).apply_scene_settings(machine);
  };
  return *wsc.session;
}

void Session::new_generation() {
  if (held_fiber != nullptr) {
    std::unique_ptr<Fiber> fiber = std::move(held_fiber);
    fiber->cancel();
  }
  if (held_machine != nullptr) {
    held_machine->held = false;
    held_machine = nullptr;
  }
  second_machine.reset();
  raster_world_words.clear();
  raster_world_words_taken.clear();
  raster_world_words_pending = false;
  field_menu_rebuild = 0;
  prompt_active = 0;
  esper_kept = 0;
  while (!parked.empty()) {
    std::unique_ptr<Fiber> fiber = std::move(parked.back().fiber);
    parked.pop_back();
    fiber->cancel();
  }
  // tamrok: a routine running now (a subscriber of a hook it fired asked for the new game) is
  // not parked, so the loop above cannot reach it. It unwinds at its next yield or hook return
  // instead of running on into the new game or being parked by it.
  Fiber::cancel_running();
  enemy_hp_boxes.clear();
  ++generation;
  player_names.clear();
}

int Session::continue_fiber(std::unique_ptr<Fiber> fiber, int cycles) {
  if (fiber->resume()) return cycles;
  if (prompt_active == 1) {
    held_fiber = std::move(fiber);
    return cycles;
  }
  const Machine::Callout& callout = Machine::pending_callout();
  parked.push_back(Suspended{std::move(fiber), callout.cs, callout.sp});
  return cycles;
}

std::unique_ptr<Fiber> Session::take_returned(std::uint16_t cs, std::uint16_t sp) {
  if (parked.empty() || parked.back().cs != cs || parked.back().sp != sp) return nullptr;
  std::unique_ptr<Fiber> fiber = std::move(parked.back().fiber);
  parked.pop_back();
  return fiber;
}

const std::u32string* Session::joined_battle_popup_text() const {
  return current_popup != nullptr ? &current_popup->text : nullptr;
}

JoinedBattlePopup::JoinedBattlePopup(Machine& m, std::string_view name)
    : machine(&m), saved_text_mode(m.text_mode) {
  if (name.empty()) return;
  routine = name;
  session = Session::find(*m.wsc);
  m.text_mode = 1;
  if (session != nullptr) {
    previous = session->current_popup;
    session->current_popup = this;
  }
}

JoinedBattlePopup::~JoinedBattlePopup() {
  machine->text_mode = saved_text_mode;
  if (session != nullptr) session->current_popup = previous;
}

}  // namespace tamrok::game
