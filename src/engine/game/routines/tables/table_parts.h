#pragma once

// The rows each part of the game contributes to the registry's tables. A part keeps its rows in
// its own folder (rows.cpp beside its routines), so routines of different parts land without
// touching one shared file; each bank table joins its parts' rows in ROM address order.
//
// A part's rows, in its rows.cpp, once the first one lands:
//   std::span<const Routine> library_shared() {
//     static constexpr Routine kRows[] = {
//         TAMROK_ROUTINE(random_byte, 0x3401BD, 1, 0, 0, 0, 0),
//         TAMROK_ROUTINE(random_range, 0x3401D7, 1, 0, 0, 0, 0),
//     };
//     return kRows;
//   }

#include <initializer_list>
#include <span>
#include <vector>

#include "game/runtime/routine.h"

namespace tamrok::game::rows {

// kRoutines: the shared system routines.
std::span<const Routine> library_shared();      // menus/library/: bank 0x34, the system library
std::span<const Routine> field_shared();        // field/: bank 0x35, sprite, bit-stream, map-cell
                                                // readers and NPC movement
std::span<const Routine> sound_shared();        // story/: bank 0x3D, the sound driver's entries
std::span<const Routine> text_digits_shared();  // menus/text_digits/: bank 0x34, text runs, digit
                                                // texts, BCD cells, play time
std::span<const Routine> game_state_shared();   // menus/game_state/: bank 0x34, state reset, flags
std::span<const Routine> cursors_shared();      // menus/cursors/: bank 0x34, selection cursors
std::span<const Routine> menu_gfx_shared();     // menus/menu_gfx/: bank 0x34, menu graphics
std::span<const Routine> item_rows_shared();    // menus/item_rows/: bank 0x34, item rows
// menus/menu_display/: bank 0x34, palettes, display hardware, menu-screen restore
std::span<const Routine> menu_display_shared();
// menus/menu_services/: bank 0x34, menu cursors, menu text, menu sounds, wave table
std::span<const Routine> menu_services_shared();
// menus/progress/: bank 0x34, event flags, progress counters and histories
std::span<const Routine> progress_shared();
// menus/progress_tab/: bank 0x34, the field menu's progress tab: monster history
std::span<const Routine> progress_tab_shared();
// menus/party/: bank 0x34, character lookups, formation, party panels, overview, monster history
std::span<const Routine> party_shared();
// menus/inventory/: bank 0x34, the inventory tab and item records
std::span<const Routine> inventory_shared();
// menus/field_items/: bank 0x34, the field-effect dispatchers and the stat-increase messages
std::span<const Routine> field_items_shared();
// menus/equipment/: bank 0x34, the equipment tab's transfer rules
std::span<const Routine> equipment_shared();
// field/field_map/: bank 0x35, the map decoder, its bit reader and the map cells
std::span<const Routine> field_map_shared();
// field/field_sprites/: bank 0x35, the player's sprite and the field frame's timers
std::span<const Routine> field_sprites_shared();
// field/field_people/: bank 0x35, the people on the map, parked vehicles and their movement
std::span<const Routine> field_people_shared();
// kBank34.
std::span<const Routine> library_bank34();  // menus/library/: the field menu and its tabs
std::span<const Routine> town_bank34();     // town/services/: town, creation, save and option menus
std::span<const Routine> shops_bank34();    // town/shops/: the shops' menus
// menus/field_menu/: the field menu's top level, tab drivers, crystal chooser and item use
std::span<const Routine> field_menu_bank34();
// town/options_screen/: the options screen, its sub-menus and setters
std::span<const Routine> options_screen_bank34();
// town/save_load/: writing save slots, the last slot used, the any-save test
std::span<const Routine> save_load_bank34();
// town/creation/: character creation, the name entry and the new game's set-up
std::span<const Routine> creation_bank34();
// town/party_review/: the party review screen of the member tabs
std::span<const Routine> party_review_bank34();
// menus/party_swap/: the formation tab's member swap and its animation
std::span<const Routine> party_swap_bank34();
// menus/equipment_transfer/: the equipment transfer panel
std::span<const Routine> equipment_transfer_bank34();
// menus/slot_actions/: the inventory's slot actions and the unusable-item box
std::span<const Routine> slot_actions_bank34();
// menus/item_use/: the refill, travel and target selectors and the use on a member
std::span<const Routine> item_use_bank34();
// menus/equipment_items/: the equipment item menu and the member's refill
std::span<const Routine> equipment_items_bank34();
// battle_screens/: the battle message word list and status popup
std::span<const Routine> battle_screens_bank34();
// kBank35.
std::span<const Routine> field_bank35();    // field/: maps, movement, the field's main loop
std::span<const Routine> scripts_bank35();  // scripts/: scripts, events, field animation
// field/story_state/: progress counters, treasure bits, item searches
std::span<const Routine> story_state_bank35();
// field/field_state/: field state reset, overlay clearing, line distortion
std::span<const Routine> field_state_bank35();
// field/field_loading/: map loading, the field's display set-up and fades
std::span<const Routine> field_loading_bank35();
// field/field_frame/: the field frame, the map effect dispatchers, the VBlank upload
std::span<const Routine> field_frame_bank35();
// field/field_effects/: the split wipe and split fade
std::span<const Routine> field_effects_bank35();
// field/field_walk/: the player's steps, the dash and the scroll
std::span<const Routine> field_walk_bank35();
// field/encounters/: the encounter roll and the battle entry
std::span<const Routine> encounters_bank35();
// field/field_item_effects/: healing, revival, status cures and stat growth used from the field
// menu
std::span<const Routine> field_item_effects_bank35();
// field/key_items/: the key items, the crystal destinations and the floor warp
std::span<const Routine> key_items_bank35();
// field/field_actions/: cell entry, the field's buttons, the field event dispatch
std::span<const Routine> field_actions_bank35();
// kBank36 and kBank36x.
std::span<const Routine> battle_bank36();           // battle/: the battle engine
std::span<const Routine> battle_screens_bank36();   // battle_screens/: battle messages
std::span<const Routine> battle_bank36x();          // battle/: action handlers
std::span<const Routine> battle_screens_bank36x();  // battle_screens/: screens, debug menus
std::span<const Routine> battle_frame_bank36x();    // battle_screens/: frame, fades, meter
// battle_screens/: the end bookkeeping, the transformation menu, the debug menus
std::span<const Routine> battle_close_bank36();
std::span<const Routine> battle_close_bank36x();
// kBank37.
std::span<const Routine> effects_bank37();  // effects/: framework, weapons, elements
// effects/spell_effects/: spells, abilities, status
std::span<const Routine> spell_effects_bank37();
// kBank3C and kSystem.
std::span<const Routine> story_bank3c();        // story/: opening, title, story scenes, ending
std::span<const Routine> story_system();        // story/: entry points and interrupt handlers
std::span<const Routine> field_frame_system();  // field/field_frame/: game_main, the field's loop

// The parts' rows in one table, by ROM address (stable: a row listed twice stays twice, for the
// registry's checks to find).
std::vector<Routine> join(std::initializer_list<std::span<const Routine>> parts);

}  // namespace tamrok::game::rows
