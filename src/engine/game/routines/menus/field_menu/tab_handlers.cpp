// The handlers the field menu's categories and tabs reach by their bank-0x34 offsets: the ones
// with a body run it directly, any other offset goes through the computed handlers. A body whose
// native declines without its texts runs only when they are known; otherwise the cartridge's code
// at the offset runs, with the cartridge's own texts.

#include <algorithm>

#include "game/routines/menus/cursors/routines.h"
#include "game/routines/menus/equipment_items/routines.h"
#include "game/routines/menus/equipment_transfer/routines.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/progress_tab/routines.h"
#include "game/routines/menus/slot_actions/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/registry.h"
#include "game/routines/town/party_review/routines.h"

namespace tamrok::game {

namespace {

// The body when `texts` holds, else the cartridge's code at `offset`.
template <std::uint16_t offset, bool (*texts)(Machine&), NativeFunction body>
void body_or_rom(Machine& m) {
  if (texts(m)) {
    body(m);
  } else {
    dispatch_computed_handler_core(m, offset);
  }
}

// By offset; a null body is still the cartridge's.
constexpr TabHandler kTabHandlers[] = {
    {0x14C1, "prepare_party_menu", prepare_party_menu_entry_core},
    {0x1A9F, "draw_party_overview", draw_party_overview_core},
    {0x1F5A, "draw_play_time", draw_play_time_core},
    {0x1FB7, "run_inventory_tab", run_inventory_tab_core},
    {0x20E7, "select_class_action",
     body_or_rom<0x20E7, item_menu_texts_available, select_class_action_core>},
    {0x28E4, "draw_class_or_gender_cursor", draw_class_or_gender_cursor_core},
    {0x2B08, "draw_inventory_screen", draw_inventory_screen_core},
    {0x2D43, "run_equipment_tab", run_equipment_tab_core},
    {0x2E5B, "run_equipment_item_menu",
     body_or_rom<0x2E5B, item_menu_texts_available, run_equipment_item_menu_core>},
    {0x3B45, "select_next_equipment_member", nullptr},
    {0x3B76, "select_previous_equipment_member", nullptr},
    {0x3BA7, "run_transfer_tab", run_transfer_tab_core},
    {0x3CBE, "run_equipment_transfer_menu",
     body_or_rom<0x3CBE, equipment_transfer_texts_available, run_equipment_transfer_menu_core>},
    {0x453B, "draw_creation_step_cursor", draw_creation_step_cursor_core},
    {0x4706, "select_next_party_member", nullptr},
    {0x472F, "select_previous_party_member", nullptr},
    {0x4AB1, "run_formation_tab", run_formation_tab_core},
    {0x4BB9, "select_party_swap_destination", nullptr},
    {0x4F15, "draw_class_menu_cursor", draw_class_menu_cursor_core},
    {0x4F46, "draw_review_screen",
     body_or_rom<0x4F46, review_texts_available, draw_review_screen_core>},
    {0x5139, "run_progress_tab", run_progress_tab_core},
    {0x54F0, "draw_class_review_cursor", draw_class_review_cursor_core},
    {0x5577, "draw_race_selection_screen",
     body_or_rom<0x5577, creation_browser_texts_available, draw_race_selection_screen_core>},
    {0x5CA5, "draw_creation_races", draw_creation_races_core},
    {0x5FFD, "run_save_tab", run_save_tab_core},
    {0x6102, "confirm_save_slot", nullptr},
    {0x61C1, "draw_class_select_cursor", draw_class_select_cursor_core},
    {0x61FF, "draw_save_menu", nullptr},
    {0x653B, "draw_selected_save_party", nullptr},
    {0x6B04, "read_last_save_slot", nullptr},
    {0x6B29, "run_options_tab", run_options_tab_core},
    {0x7204, "draw_field_menu_cursor", draw_field_menu_cursor_core},
    {0x7261, "draw_field_menu_label", draw_field_menu_label_core},
    {0x728D, "draw_options_screen", nullptr},
    {0x8262, "draw_menu_selection_description", draw_menu_selection_description_core},
};

}  // namespace

std::span<const TabHandler> tab_handlers() {
  return kTabHandlers;
}

void tab_call(Machine& m, std::uint16_t offset) {
  const auto* found =
      std::lower_bound(std::begin(kTabHandlers), std::end(kTabHandlers), offset,
                       [](const TabHandler& h, std::uint16_t o) { return h.offset < o; });
  if (found != std::end(kTabHandlers) && found->offset == offset && found->core != nullptr) {
    found->core(m);
    return;
  }
  dispatch_computed_handler_core(m, offset);
}

}  // namespace tamrok::game
