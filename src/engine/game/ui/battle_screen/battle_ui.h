#pragma once

// The host-drawn battle screen of the Enhanced level. The game runs its own battle routines
// unchanged; this screen only listens to their hooks (battle_ui.cpp), follows the actors' hit
// points in battle RAM once per game step, and draws from that state over the scene the game's
// windows leave out: the command window, target plate, action preview, battle log, party cards
// and rising HP figures (battle_picture.cpp), and the esper-change prompt, the auto-target menu
// and the meat menu with its monster preview (battle_prompts.cpp).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/runtime/hooks.h"
#include "game/text/text_table.h"
#include "game/ui/compositor/host_picture.h"

namespace tamrok::game {

class Chrome;

// One HP change seen in battle: hit points lost (negative: gained) and the frame it was seen.
struct HpChange {
  std::int32_t actor = 0;
  std::int32_t amount = 0;
  std::uint64_t frame = 0;
};

// What the command window previews while a target is being chosen.
struct BattleActionPreview {
  int item = 0;
  std::u32string item_name;
  std::u32string uses;
  std::u32string actor;
  std::u32string target;
  std::u32string details;
};

// Battle RAM the screen reads (the handheld's RAM).
namespace battle_ram {
inline constexpr std::uint16_t kActors = 0xD71A;  // 31 records of 32 bytes
inline constexpr int kActorSize = 32;
inline constexpr int kActorCount = 31;
inline constexpr int kActorStatus = 2;
inline constexpr int kActorHp = 3;
inline constexpr int kActorMaxHp = 5;
inline constexpr int kActorItems = 14;
inline constexpr int kActorMonster = 31;
inline constexpr std::uint8_t kEmptyActor = 0xFF;
inline constexpr std::uint16_t kParty = 0xD000;  // 4 records of 31 bytes
inline constexpr int kPartySize = 31;
inline constexpr std::uint16_t kGroups = 0xD6D4;  // count, then {monster, count} per group
inline constexpr std::uint16_t kMember = 0xD6E1;
inline constexpr std::uint16_t kMenuState = 0xD6E2;
inline constexpr std::uint16_t kCommandCursor = 0xDC61;
inline constexpr std::uint16_t kItemCursor = 0xDC62;
inline constexpr std::uint16_t kTargetCursor = 0xDC66;
inline constexpr std::uint16_t kItemTop = 0xDC6E;
inline constexpr std::uint16_t kEater = 0xD713;
inline constexpr std::uint16_t kBattleOver = 0xD70E;
inline constexpr std::uint16_t kEndMarks = 0xDCC2;
inline constexpr std::uint16_t kPopupCount = 0xD60E;

inline std::uint16_t actor(int slot, int field) {
  return static_cast<std::uint16_t>(kActors + kActorSize * slot + field);
}
inline int group_count(const emu::Wsc& wsc) {
  return wsc.ram[kGroups];
}
inline int group_monster(const emu::Wsc& wsc, int g) {
  return wsc.ram[kGroups + 1 + 2 * g];
}
inline int group_size(const emu::Wsc& wsc, int g) {
  return wsc.ram[kGroups + 2 + 2 * g];
}
inline int ram16(const emu::Wsc& wsc, int address) {
  return wsc.ram[address & 0xFFFF] | wsc.ram[(address + 1) & 0xFFFF] << 8;
}
}  // namespace battle_ram

class BattleUi final : public HostScreen {
 public:
  using PictureSet = std::array<Picture, 4>;

  static constexpr int kHistoryFrames = 45;

  BattleUi() = default;
  ~BattleUi() override = default;
  BattleUi(const BattleUi&) = delete;
  BattleUi& operator=(const BattleUi&) = delete;

  void install(emu::Wsc& wsc);
  void frame(emu::Wsc& wsc) override;
  Picture picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) override;
  bool up() const override { return shown(); }
  bool live_palette(const emu::Wsc& wsc) const override;

  std::optional<BattleActionPreview> action_preview(emu::Wsc& wsc) const;
  int enemy_target(const emu::Wsc& wsc) const;
  std::u32string party_name(emu::Wsc& wsc, int slot) const;
  void set_enabled(bool on);
  void set_party_name(unsigned slot, std::u32string name);
  void set_transparency(int percent) { transparency = std::clamp(percent, 0, 100); }

  bool shown() const {
    return in_battle && (commanding || transform_stage != 0 || (turn_started && enabled));
  }
  // What the compositor's rule for holding the picture reads.
  BattleShown shown_state() const {
    return {shown(), in_battle, commanding, turn_started, enabled, transform_stage};
  }

  // The state, in its order (read by tests and the shell).
  std::vector<hooks::Subscription> subscriptions;
  std::vector<HpChange> hp_changes;
  std::array<std::int32_t, battle_ram::kActorCount> last_hp = filled(-1);
  std::array<bool, battle_ram::kActorCount> meter_noted{};
  std::array<std::u32string, 4> party_names;
  std::u32string popup_text;
  std::u32string previous_popup_text;
  std::uint64_t popup_frame = 0;
  bool in_battle = false;
  bool commanding = false;
  bool round_running = false;
  bool turn_started = false;
  bool enabled = true;
  bool strategy_open = false;
  PictureSet strategy_backdrop;
  std::int32_t transform_stage = 0;
  std::int32_t refused_slot = -1;
  std::optional<std::array<std::uint8_t, 64>> arrow_glyph;
  PictureSet transform_backdrop;
  std::uint64_t generation = 0;
  std::int32_t transparency = 30;
  float enhanced_share = 0;

 private:
  static std::array<std::int32_t, battle_ram::kActorCount> filled(std::int32_t v) {
    std::array<std::int32_t, battle_ram::kActorCount> out{};
    out.fill(v);
    return out;
  }
  void on_battle_start(emu::Wsc& wsc);
  void on_popup(emu::Wsc& wsc, const hooks::Args& args);
  void on_transformation(emu::Wsc& wsc, std::int32_t stage);
  void end_battle(emu::Wsc& wsc);
  void capture(emu::Wsc& wsc, PictureSet& set, bool all_four);
  std::u32string popup_words(emu::Wsc& wsc, std::uint16_t segment, std::uint16_t offset) const;

  // Layouts (battle_picture.cpp, battle_prompts.cpp).
  friend struct BattleLayout;
};

// The screen's own character conversion: a game character byte as host text.
std::u32string battle_decode(std::uint8_t byte);
// The text of a host word (bit 15 clear here: its low 15 bits), empty when it has none.
std::u32string battle_host_word(emu::Wsc& wsc, std::uint16_t h);
// An item or monster name as the battle screen shows it.
std::u32string battle_name(emu::Wsc& wsc, NameTable table, int id);
// The battle log's three rows: a long message scrolls a line every 30 frames of `age` units.
std::vector<std::u32string> battle_log_rows(std::u32string_view current,
                                            std::u32string_view previous, unsigned age,
                                            bool english);
// The prompts' line breaker: Latin text through `wrap_text`, Japanese packed at its spaces.
std::vector<std::u32string> prompt_lines(std::u32string_view text);

}  // namespace tamrok::game
