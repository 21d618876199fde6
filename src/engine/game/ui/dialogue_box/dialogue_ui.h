#pragma once

// The field dialogue in a host box across the bottom of the screen: up to three lines of
// host-font text (four with the game's own glyphs) and, when the text opens with a speaker's
// name, a tab above the box that shows the name. The game's dialogue interpreter still decides
// what is said and when; it reports every character it types, line feed, page clear, key wait
// and inserted member name (the field dialogue event), and the box mirrors them as a typewriter.
// With host-font text the box wraps words itself, and when all its lines are full it makes the
// game wait for the player's acknowledgement before it scrolls, by calling the game's own wait
// routine from the dialogue's fiber.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/runtime/hooks.h"
#include "game/runtime/machine.h"
#include "game/ui/compositor/host_picture.h"

namespace tamrok::game {

class DialogueUi final : public HostScreen {
 public:
  // The game's wait for the acknowledgement of a full box.
  static constexpr std::uint16_t kWaitSegment = 0x5000;
  static constexpr std::uint16_t kWaitOffset = 0x49B1;
  static constexpr int kWrapWidth = 214;

  DialogueUi() = default;
  DialogueUi(const DialogueUi&) = delete;
  DialogueUi& operator=(const DialogueUi&) = delete;

  void install(emu::Wsc& wsc);
  void clear();
  void frame(emu::Wsc& wsc) override;
  Picture picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) override;
  bool up() const override { return active; }
  const emu::Wsc* machine() const override { return wsc_; }

  // The typewriter's steps.
  void glyph(char32_t c, bool speaker_end);
  void next_line(Machine& m);
  void typed(Machine& m, char32_t c, std::u32string_view upcoming);
  void predict_speaker(emu::Wsc& wsc);
  // The field dialogue event's handler, open to the tests.
  void on_event(Machine& m, const hooks::Args& args);

  std::vector<hooks::Subscription> subscriptions;
  std::vector<std::u32string> lines{std::u32string()};
  std::u32string speaker;
  std::u32string line_text;
  std::u32string name_remainder;
  bool active = false;
  bool waiting = false;
  bool paging = false;
  bool skip_next = false;
  bool speaker_decided = false;
  std::uint64_t generation = 0;
  std::uint32_t line_count = 4;
  // Whether the box is shown (the Enhanced level). Only then does a full box hold the game for
  // the player's acknowledgement: at the other levels the game's own window shows the dialogue
  // and pages it itself, and a wait there would ask for a press with nothing on screen asking.
  bool box_shown = true;
  std::int32_t indent = -1;
  std::uint32_t run_base = 0;

 private:
  bool follow_generation(emu::Wsc& wsc);
  emu::Wsc* wsc_ = nullptr;
};

}  // namespace tamrok::game
