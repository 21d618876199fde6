#include "app/game_options/autosave.h"

#include <array>

#include "core/debug_log.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"

namespace tamrok::game {

void Autosave::set(Session& session, bool on) {
  session.save_slots.autosave_enabled = on;
  if (on == enabled && (subscription.active() || !on)) return;
  enabled = on;
  subscription.reset();
  last_map = -1;
  if (on) {
    subscription = session.registry.subscribe(hooks::Event::field_action,
                                              [this](Machine& m, const hooks::Args&) { step(m); });
  }
}

void Autosave::step(Machine& m) {
  const int map = m.wsc->ram[kRamMapNumber];
  if (map == last_map) return;
  last_map = map;
  Session* session = Session::find(*m.wsc);
  if (session == nullptr || !session->save_slots.host_store) return;
  // Through the machine's read path, as the game's own save reads it.
  std::array<std::uint8_t, kSavePayloadBytes> state{};
  for (std::size_t i = 0; i < state.size(); ++i) {
    state[i] = m.rd8(0, static_cast<std::uint16_t>(kRamGameState + i));
  }
  SaveSlots& slots = session->save_slots;
  if (!slots.store(SaveSlots::kAutosaveSlot, state, session->player_names.names) &&
      (slots.keep_mask >> SaveSlots::kAutosaveSlot & 1) != 0 && !warned_kept) {
    // The autosave file failed to read at start and is kept for the player to repair.
    warned_kept = true;
    debug_log::warnf("save", "autosave skipped: the autosave file could not be read at start "
                             "and is kept unchanged this session");
  }
}

}  // namespace tamrok::game
