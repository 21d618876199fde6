#pragma once

// stand-ins: members of the session that belong to other parts of the host. Each is the least
// the session needs (its type, its initial state, what a new generation empties) and is replaced
// by the full type when its subsystem arrives: `SaveSlots` by the game data (save store),
// `PlayerNames` by the game text, `EnemyHpBox` by the host battle screen.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tamrok::game {

// The save store as the save and load menus see it: three rows shown, none used yet.
struct SaveSlots {
  static constexpr int kSlotCount = 10;
  static constexpr int kAutosaveSlot = 9;
  static constexpr std::size_t kStateBytes = 1081;  // RAM 0xD000 on

  // One stored game state and the party's names at the time.
  struct Stored {
    std::vector<std::uint8_t> state;
    std::array<std::string, 4> names;
  };

  // Stores a game state into `slot` (0-9; 9 is the autosave) and marks the slot for the save
  // store's writer. The game's last used slot is left alone. A slot outside 0-9 is ignored.
  void store(int slot, std::span<const std::uint8_t> state,
             const std::array<std::string, 4>& names) {
    if (slot < 0 || slot >= kSlotCount) return;
    stored[static_cast<std::size_t>(slot)] = {{state.begin(), state.end()}, names};
    dirty_mask |= 1u << slot;
  }

  std::int32_t shown_count = 3;
  std::int32_t target_count = 3;
  std::int32_t scroll_top = 0;
  std::int32_t last_slot = -1;
  bool autosave_row = false;
  bool autosave_enabled = false;
  bool host_store = false;
  bool last_dirty = false;
  std::uint32_t dirty_mask = 0;
  std::uint32_t keep_mask = 0;
  std::array<Stored, kSlotCount> stored;
};

// The party members' host names and the name being entered.
struct PlayerNames {
  std::array<std::string, 4> names;
  std::string editing;

  void clear() {
    for (std::string& name : names) name.clear();
    editing.clear();
  }
};

// One enemy group's HP box of the host battle screen.
struct EnemyHpBox {
  std::string label;
};

}  // namespace tamrok::game
