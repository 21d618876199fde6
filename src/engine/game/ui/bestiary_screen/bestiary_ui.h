#pragma once

// The host-drawn monster catalogue and transformation history of the Enhanced level. The game's
// progress-tab routines keep running these menus and their input; through the progress-menu
// event they say which of their screens shows, and the screen draws it from game RAM and the
// monsters table: a member's history (the forms taken, newest first, with their generation
// numbers), the game's notice when nobody has one, the catalogue of five families of six forms
// per page with the chosen form's picture and statistics, and a form's detail page with its
// abilities. It answers two questions of the game: whether the history may open (only when a
// member has one), and the history list's keys (the cursor stops at the last entry).
//
// Game RAM read: the member records at 0xD000, the seen flags at 0xD0EC, the catalogue choice,
// column, row and ability cursor at 0xD842-0xD845, the history member and cursor at 0xD846/0xD847,
// the catalogue page at 0xD852, the history list's first row at 0xD853; through the bus the
// history records' addresses at 0x4000:B92D and the catalogue rows' sprite words at 0x4000:5DD5.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/runtime/hooks.h"
#include "game/ui/compositor/host_picture.h"
#include "game/ui/detail_line.h"
#include "game/ui/readers/ui_readers.h"

namespace tamrok::game {

class BestiaryUi final : public HostScreen {
 public:
  enum State : int {
    kClosed = 0,
    kHistoryMembers = 1,
    kHistoryList = 2,
    kNoHistory = 3,
    kCatalogueTop = 4,
    kCatalogue = 5,
    kDetail = 6,
  };
  static constexpr int kForms = 150;
  static constexpr int kHistoryRows = 7;
  static constexpr int kRingSize = 100;

  struct Row {
    std::u32string name;
    int number = -1;  // -1: no entry on this row
  };

  struct View {
    std::uint32_t member = 0;
    int total = 0;
    int selected = -1;
    int top = 0;
    int count = 0;
    std::u32string name;
    std::u32string type_name;
    TypeSprite sprite;
    std::array<Row, kHistoryRows> rows;
  };

  struct CatalogView {
    int page = 0;
    int row = 0;
    int column = 0;
    bool history = false;
    int ability_cursor = 0;
    int form = 0;
    bool seen = false;
    std::u32string name;
    std::u32string family_name;
    int hp = 0;
    std::array<int, 4> stats{};
    std::array<ItemRow, 8> abilities;
    int ability_count = 0;
  };

  struct GridLayout {
    std::array<int, 5> label_y{};
    std::array<int, 5> row_y{};
    int panel_width = 111;  // W
    int spacing = 3;        // C
  };

  BestiaryUi() = default;
  BestiaryUi(const BestiaryUi&) = delete;
  BestiaryUi& operator=(const BestiaryUi&) = delete;

  void install(emu::Wsc& wsc);
  void frame(emu::Wsc& wsc) override;
  std::uint16_t keys(emu::Wsc& wsc, std::uint16_t word);
  View view(emu::Wsc& wsc);
  CatalogView catalog_view(emu::Wsc& wsc);
  GridLayout grid_layout(emu::Wsc& wsc, int page);
  Picture picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) override;
  bool up() const override { return state != kClosed; }
  void on_event(emu::Wsc& wsc, int a);
  // The history may open only when some member has one.
  static bool history_allowed(emu::Wsc& wsc);

  std::vector<hooks::Subscription> subscriptions;
  int state = kClosed;
  int top = 0;
  std::uint64_t generation = 0;
  DetailLine line;

 private:
  void renew(emu::Wsc& wsc);
  void history_picture(Chrome& chrome, emu::Wsc& wsc, bool gb);
  void catalogue_picture(Chrome& chrome, emu::Wsc& wsc, bool gb);
  void detail_picture(Chrome& chrome, emu::Wsc& wsc, bool gb);
};

}  // namespace tamrok::game
