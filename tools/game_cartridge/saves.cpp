#include "saves.h"

#include <iterator>
#include <string_view>

#include "image.h"
#include "layout.h"
#include "text_sites.h"

namespace tamrok::cartgen {
namespace {

// The field menu's handler of a directly opened category n, a bank-0x34 offset at
// 0x3414AF + 2(n - 1): the title's Continue opens category 9, here the load tab (the release's
// own handler of category 9 is not known to us; the load tab is what Continue asks for), and the
// ending opens category 7, the save tab.
constexpr std::uint32_t kDirectHandlers = 0x3414AF;
constexpr std::uint16_t kLoadTab = 0x7747;  // run_load_tab
constexpr std::uint16_t kSaveTab = 0x5FFD;  // run_save_tab

// The field menu's category list: the handler of category n (1-7) at 0x341A63 + 2(n - 1), and the
// cursor's sprite position (y in the high byte, x in the low) of each of its seven native rows at
// 0x341A71. The labels stand on screen 0 from row 3 at column 21 (the screen scrolled 8 pixels
// left); the hand points at them from the two cells before. Only the save row is played; the
// release's handlers of the other rows are not known to us, so each opens the tab of its kind.
constexpr std::uint32_t kCategoryHandlers = 0x341A63;
constexpr std::uint16_t kCategoryTabs[] = {
    0x1FB7,  // items: run_inventory_tab
    0x3BA7,  // status: run_transfer_tab
    0x2D43,  // equipment: run_equipment_tab
    0x4AB1,  // formation: run_formation_tab
    0x5139,  // history: run_progress_tab
    0x6B29,  // the game's configuration: run_options_tab
    kSaveTab,
};
constexpr std::uint32_t kCategoryCursor = 0x341A71;
constexpr int kFirstLabelRow = 3;
constexpr int kCursorX = 21 * 8 - 8 - 16;

// The texts stand where the game's routines draw them (cells on screen 1, the column given):
// the screens' titles in their two boxes (the second on the box's top edge at column 9, the
// third inside it at column 16); the question bar's yes at column 19 and no at 23 of its inner
// row (two cells each, so that the hand left of the no stays clear of the yes), its message on
// the bar's top edge and a second line (a slot that holds a save) from column 2 of the inner row,
// up to the yes. That second line is a plain question: the host's save list at the Enhanced level
// asks it over an empty slot (and words its own question for a slot that holds a save).
constexpr std::string_view kSaveMenu[] = {"SAVE", "WHERE TO SAVE?", "B: BACK"};
constexpr std::string_view kSaveConfirmation[] = {"OK", "NO", "SAVE HERE?", "SAVE THE GAME?",
                                                  "THIS PLACE HOLDS A SAVE."};
constexpr std::string_view kSaveDone[] = {"YOUR JOURNEY", "IS SAVED."};
// A panel from its cell G (row r, column 3): the row's number at G, the leader's picture right of
// it; the floor's word at column 16 with its number ending at column 24, the highest floor's
// number at columns 16-17 over the first two cells of its text; on row r + 3 the leader's name
// from column 5, "HP" at 10 with the number ending at 14, the hearts' two cells at 16 with their
// count at 18, and the play time's eight cells from column 20 with the hours ending at 24 and the
// minutes at 27. An empty slot's word two rows down at column 13.
constexpr std::string_view kSlotSummary[] = {"1",  "2",  "EMPTY", "FLOOR", "  F REACHED",
                                             "HP", "HT", "     :"};
constexpr std::string_view kLoadMenu[] = {"LOAD", "WHICH SAVE?", "B: BACK"};
// A save that cannot be read: a blank line, then the message in the same place. A save made after
// the ending has a question of two lines.
constexpr std::string_view kLoadPrompt[] = {"                   ", "IT CANNOT BE READ.", "OK", "NO",
                                            "LOAD THIS SAVE?", "OK", "NO",
                                            "THIS JOURNEY WAS WON.", "LOAD IT?"};
constexpr RoutineTexts kRoutines[] = {
    {0x3461FF, kSaveMenu},          // draw_save_menu
    {0x34640A, kSaveConfirmation},  // draw_save_confirmation
    {0x3464B5, kSaveDone},          // wait_save_confirmation
    {0x3466C6, kSlotSummary},       // draw_save_slot_summary
    {0x3479F7, kLoadMenu},          // draw_load_menu_screen
    {0x347B09, kLoadPrompt},        // draw_load_slot_prompt
};

// The hands' places (y in the high byte, x in the low) in tables of the save tab, its question,
// the load tab and its question: left of each panel's number (column 3 of rows 3, 8 and 13) and
// left of the questions' yes and no (columns 19 and 23 of row 1). The screens stand 8 pixels
// left: column c shows from x = 8(c - 1).
constexpr std::uint32_t kSaveRowHand = 0x3460FC;
constexpr std::uint32_t kSaveChoiceHand = 0x3461BD;
constexpr std::uint32_t kLoadRowHand = 0x34784E;
constexpr std::uint32_t kLoadChoiceHand = 0x3479B5;
constexpr int kPanelRows[] = {3, 8, 13};
constexpr int kChoiceColumns[] = {19, 23};

std::uint16_t hand_before(int row, int column) {
  return static_cast<std::uint16_t>((8 * row - 4) << 8 | (8 * (column - 1) - 16));
}

}  // namespace

void write_saves(std::span<std::uint8_t> rom) {
  put16(rom, kDirectHandlers + 2 * (7 - 1), kSaveTab);
  put16(rom, kDirectHandlers + 2 * (9 - 1), kLoadTab);
  for (std::size_t n = 0; n < std::size(kCategoryTabs); ++n) {
    put16(rom, kCategoryHandlers + 2 * n, kCategoryTabs[n]);
    const int y = 8 * (kFirstLabelRow + static_cast<int>(n)) - 4;
    put16(rom, kCategoryCursor + 2 * n, static_cast<std::uint16_t>(y << 8 | kCursorX));
  }
  for (std::uint32_t row = 0; row < std::size(kPanelRows); ++row) {
    for (const std::uint32_t table : {kSaveRowHand, kLoadRowHand}) {
      put16(rom, table + 2 * row, hand_before(kPanelRows[row], 3));
    }
  }
  for (std::uint32_t choice = 0; choice < std::size(kChoiceColumns); ++choice) {
    for (const std::uint32_t table : {kSaveChoiceHand, kLoadChoiceHand}) {
      put16(rom, table + 2 * choice, hand_before(1, kChoiceColumns[choice]));
    }
  }
  TextArea area(rom, kSaveTextSpace.begin, kSaveTextSpace.end);
  for (const RoutineTexts& routine : kRoutines) {
    write_text_routine(rom, routine.entry, routine.texts, area);
  }
}

}  // namespace tamrok::cartgen
