#include "saves.h"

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
  TextArea area(rom, kSaveTextSpace.begin, kSaveTextSpace.end);
  for (const RoutineTexts& routine : kRoutines) {
    write_text_routine(rom, routine.entry, routine.texts, area);
  }
}

}  // namespace tamrok::cartgen
