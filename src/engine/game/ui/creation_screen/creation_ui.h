#pragma once

// The host-drawn character creation of the Enhanced level, with the name entry that follows a
// choice. The game's creation routine keeps running its own loop; the creation and name-entry
// events tell this screen which of the two shows, and the screen mirrors it from game RAM and the
// game's data tables.
//
// Type choice: a seven-row list of the set's eight types, a preview of the type under the
// game's cursor, and a panel only the host has, opened with right, that lists the type's
// abilities or starting items with a sliding description. The creation key filter hides the
// panel's keys from the game: while it is open the game's cursor stays put and A still chooses.
//
// Name entry: host pages of characters (hiragana and katakana built from the game's own sheets
// in a Japanese session, a Latin page with small letters and punctuation in both languages). The
// host keeps its own cursor; A on a character makes the game pick, and the picked-value filter
// hands the game the host's byte with the host character above it, so that characters the game
// cannot show (small letters) reach the game as a substitute byte and stay whole in the session's
// name draft. Delete and Done become the game's B and Start.
//
// Game memory read: 0xD841 the type cursor, 0xD853 the type set, palette 15 at 0xFFE0 and the
// colours it fades towards at 0x9000:0000; the set grid at 0x4000:C703; type records through
// the pointers at 0x6000:D1FB; the name buffer at 0xD856 and its byte count at 0xD855.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/runtime/hooks.h"
#include "game/ui/compositor/host_picture.h"
#include "game/ui/detail_line.h"
#include "game/ui/readers/ui_readers.h"

namespace tamrok::game {

class CreationUi final : public HostScreen {
 public:
  enum Mode : int { kInactive = 0, kTypes = 1, kNaming = 2 };
  enum Kind : int { kLatin = 0, kHiragana = 1, kKatakana = 2 };
  enum Button : int { kSpace = 0, kDelete = 1, kDone = 2 };
  static constexpr std::array<int, 3> kButtonX = {17, 89, 165};

  struct Type {
    std::uint8_t id = 0;
    std::u32string name;
    int hp = 0;
    int hearts = 3;
    std::array<int, 4> stats{};
    bool all_abilities = false;
    bool first_four_abilities = false;
    int entry_count = 0;
    std::array<ItemRow, 8> entries;
    TypeSprite sprite;
  };

  struct TypesView {
    int column = 0;
    int first = 0;
    bool details_open = false;
    int entry = 0;
    ItemRow selected_entry;
    int fade = 0;
    std::array<Type, 8> types;
  };

  struct Key {
    char32_t shown = 0;
    std::uint8_t byte = 0;
    char32_t host = 0;
  };

  struct Page {
    int kind = kLatin;
    int number = 0;
    int count = 1;
    int columns = 13;
    std::vector<std::vector<Key>> rows;
  };

  struct NameView {
    int page = 0;
    int page_count = 0;
    int row = 0;
    int column = 0;
    int button = 0;
    bool on_buttons = false;
    std::u32string text;
    int length = 0;
  };

  CreationUi() = default;
  CreationUi(const CreationUi&) = delete;
  CreationUi& operator=(const CreationUi&) = delete;

  void install(emu::Wsc& wsc);
  void reset();
  void frame(emu::Wsc& wsc) override;
  TypesView types(emu::Wsc& wsc);
  std::uint16_t creation_keys(emu::Wsc& wsc, std::uint16_t keys);
  Picture picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) override;
  bool up() const override { return mode != kInactive; }
  void on_creation(emu::Wsc& wsc, int shown);

  // The name-entry half.
  void on_name_entry(emu::Wsc& wsc, int shown);
  void build_pages(emu::Wsc& wsc);
  const std::vector<Page>& pages(emu::Wsc& wsc);
  void clamp_cursor();
  const Key* key_at() const;
  std::uint16_t name_keys(emu::Wsc& wsc, std::uint16_t keys);
  int glyph(int value);
  NameView name(emu::Wsc& wsc);

  std::vector<hooks::Subscription> subscriptions;
  int mode = kInactive;
  bool creation_shown = false;
  bool name_entry_shown = false;
  bool details_open = false;
  bool name_entry_just_closed = false;
  // Whether the host pages are shown (the Enhanced level): only then do the key filters steer
  // the game, which otherwise shows its own creation and name entry and takes the keys as they are.
  bool steering = true;
  int first_row = 0;
  int detail_entry = 0;
  DetailLine line;
  std::uint64_t generation = 0;

  std::vector<Page> page_list;
  bool english = false;
  int blank_byte = 0xD9;
  int page = 0;
  int row = 0;
  int column = 0;
  int button = 0;
  int pending = -1;

 private:
  // A new session generation: everything back to the start; true when there was one.
  bool renew(emu::Wsc& wsc);
  void types_picture(Chrome& chrome, emu::Wsc& wsc, bool gb);
  void name_picture(Chrome& chrome, emu::Wsc& wsc);
};

// One type of the game's monster data as the creation screen shows it.
CreationUi::Type read_creation_type(emu::Wsc& wsc, std::uint8_t id);

}  // namespace tamrok::game
