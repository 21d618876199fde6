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

constexpr std::string_view kSaveMenu[] = {"SAVE", "CHOOSE A PLACE", "B: BACK"};
constexpr std::string_view kSaveConfirmation[] = {"SAVE HERE?", "YES", "NO", "SAVE HERE?",
                                                  "OVER THE OLD SAVE?"};
constexpr std::string_view kSaveDone[] = {"YOUR JOURNEY", "IS SAVED."};
constexpr std::string_view kSlotSummary[] = {"SAVE 1", "SAVE 2", "EMPTY", "FLOOR", "TOP",
                                             "HP",     "HEARTS", "TIME"};
constexpr std::string_view kLoadMenu[] = {"LOAD", "CHOOSE A SAVE", "B: BACK"};
constexpr std::string_view kLoadPrompt[] = {"THIS SAVE CANNOT", "BE READ.", "LOAD THIS SAVE?",
                                            "YES", "NO", "LOAD THIS SAVE?", "YES", "NO", "LOAD"};
constexpr RoutineTexts kRoutines[] = {
    {0x3461FF, kSaveMenu},          // draw_save_menu
    {0x34640A, kSaveConfirmation},  // draw_save_confirmation
    {0x3464B5, kSaveDone},          // wait_save_confirmation
    {0x3466C6, kSlotSummary},       // draw_save_slot_summary
    {0x3479F7, kLoadMenu},          // draw_load_menu_screen
    {0x347B09, kLoadPrompt},        // draw_load_slot_prompt
};

}  // namespace

void write_saves(std::span<std::uint8_t> rom) {
  put16(rom, kDirectHandlers + 2 * (7 - 1), kSaveTab);
  put16(rom, kDirectHandlers + 2 * (9 - 1), kLoadTab);
  for (std::size_t n = 0; n < std::size(kCategoryTabs); ++n) {
    put16(rom, kCategoryHandlers + 2 * n, kCategoryTabs[n]);
    const int y = 8 * (kFirstLabelRow + static_cast<int>(n)) - 4;
    put16(rom, kCategoryCursor + 2 * n, static_cast<std::uint16_t>(y << 8 | kCursorX));
  }
  TextArea area(rom, kSaveTextSpace.begin, kSaveTextSpace.end);
  for (const RoutineTexts& routine : kRoutines) {
    write_text_routine(rom, routine.entry, routine.texts, area);
  }
}

}  // namespace tamrok::cartgen
