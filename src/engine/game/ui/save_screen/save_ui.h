#pragma once

// The host-drawn save and load tabs: three rows of slots, each summarising one party member
// (sprite, name, HP, hearts), the current and highest floor, the play time and the gold, with the
// one-line boxes of the confirmations and messages the game shows over the list. The game's
// save and load routines keep running and announce each of their states (the save menu event);
// the screen reads the list's position from the session's save slots and game RAM, and each
// slot's contents afresh from the host store or the cartridge's battery RAM. Its one influence
// on the game: B closes the save-written message as A does, at every graphics level.
//
// Game RAM read: 0xD842 the list's cursor row (0-2), 0xD843 the yes/no choice (0 the first).

#include <cstdint>
#include <vector>

#include "game/runtime/hooks.h"
#include "game/ui/compositor/host_picture.h"

namespace tamrok::game {

class SaveUi final : public HostScreen {
 public:
  // Screen states as the game announces them.
  enum State : int {
    kNothing = 0,
    kLoadList = 1,
    kSaveList = 2,
    kLoadConfirm = 3,
    kSaveConfirm = 4,
    kSaved = 5,
    kLoadPrompt = 6,
    kUnreadable = 7,
  };

  SaveUi() = default;
  SaveUi(const SaveUi&) = delete;
  SaveUi& operator=(const SaveUi&) = delete;

  void install(emu::Wsc& wsc);
  void frame(emu::Wsc& wsc) override;
  bool up() const override { return !creating && !naming && !modes.empty() && modes.back() != 0; }
  Picture picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) override;

  // The hook handlers, open to the tests.
  void on_state(emu::Wsc& wsc, const hooks::Args& args);
  static int keys(int v) { return (v & 0x0008) != 0 ? 0x0004 : v; }

  // A slot's 1,081 payload bytes from the host store or the battery RAM; empty when the slot
  // holds no valid record.
  static std::vector<std::uint8_t> payload(emu::Wsc& wsc, int slot);
  // The slot shown on list row `row` (0-2).
  static int slot_of_row(emu::Wsc& wsc, int row);
  // Play time as "h:mm" of a count of game frames, capped at 99:59.
  static std::u32string play_time(std::uint32_t frames);

  std::vector<hooks::Subscription> subscriptions;
  std::vector<int> modes;
  std::uint64_t generation = 0;
  bool creating = false;
  bool naming = false;

 private:
  bool saving() const;
};

}  // namespace tamrok::game
