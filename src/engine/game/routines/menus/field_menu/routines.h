#pragma once

// The field menu, bank 0x34: how it opens (Start or a Y key the player assigned), its category
// list, the tab drivers its categories run, the crystal chooser of the items list, the frame
// functions its sub-menus share, the use of an item from the inventory and the town menus'
// refusal messages.
//
// Menu work bytes (segment 0): 0xD83F the category being run, 0xD840-0xD844 the cursors of the
// open screen, 0xD84A the exit flag (a tab sets it to close the whole menu), 0xD84B the load
// cancelled flag; `party_order` (0xD0E8-0xD0EB) holds the category of each Y key as entry + 1.

#include <cstdint>
#include <span>

#include "game/routines/town/options_screen/routines.h"  // kPartyOrder, the Y keys' categories
#include "game/runtime/machine.h"
#include "game/runtime/routine.h"

namespace tamrok::game {

inline constexpr std::uint16_t kMenuCategory = 0xD83F;
inline constexpr std::uint16_t kFirstChoice = 0xD840;
inline constexpr std::uint16_t kCategoryCursor = 0xD841;
inline constexpr std::uint16_t kRowCursor = 0xD842;
inline constexpr std::uint16_t kSecondCursor = 0xD843;
inline constexpr std::uint16_t kThirdCursor = 0xD844;
inline constexpr std::uint16_t kMenuExit = 0xD84A;
inline constexpr std::uint16_t kLoadCancelled = 0xD84B;

// Menu sounds.
inline constexpr std::uint8_t kSoundMove = 146;
inline constexpr std::uint8_t kSoundAccept = 147;
inline constexpr std::uint8_t kSoundCancel = 148;
inline constexpr std::uint8_t kSoundRefused = 42;

// --- Frame functions of the menu loops (menu_frames.cpp) ---
// AX := id and the effect played (every other register kept).
void menu_sound(Machine& m, std::uint8_t id);
// The far calls of the system's frame wait and keypad read (on a fiber).
void far_wait_vblank(Machine& m);
void far_read_keypad(Machine& m);
// The cursor byte at segment:SI (segment < 0: DS): up makes 0 into `last`, else one less; down
// adds one (in 8 bits) and makes a value above `last` into 0. Left in AL, AH kept.
void menu_move(Machine& m, bool up, std::uint8_t last, int segment);
// Sprite table and palettes sent, then one frame.
void menu_present(Machine& m);
// One frame of the crystal chooser or a list: ports, the cursor drawer (0x22C2 or 0x28E4; any
// other value draws none), sprite table, frame, palettes, the display ports.
void menu_cursor_display(Machine& m, std::uint16_t drawer);
// One frame of an item or equipment sub-menu with `sprites` sprites and the cursor of `drawer`
// (one of the sub-menus' cursor offsets, or 0 for none); the keys read after it: AX := 0xC806.
void item_menu_frame(Machine& m, std::uint16_t drawer, std::uint8_t sprites);
// One frame at a time until some key is newly pressed: AX := 0xC804, flags of TEST AX, AX.
void wait_menu_key(Machine& m);

// --- Crystal chooser (crystal_chooser.cpp) ---
void select_direction_destination_core(Machine& m);  // AX := the last sound
void select_direction_destination(Machine& m);
void accept_direction_choice_core(Machine& m);  // cursor 0xD840; CF = 1 refused
void accept_direction_choice(Machine& m);

// --- Item use, refusal messages, key assignment (item_effects.cpp) ---
void apply_selected_item_effect_core(Machine& m);  // SS:SI the slot; CF = 1 refused
void apply_selected_item_effect(Machine& m);
void wait_menu_error_message_core(Machine& m);  // AL message number
// Whether message `number`'s text and the line drawn over it afterwards are at hand; without them
// the cartridge's routine shows the message from its own table.
bool menu_error_texts_available(Machine& m, std::uint8_t number);
void wait_menu_error_message(Machine& m);
void select_field_menu_assignment_core(Machine& m);  // 0xD843 the Y key's row
void select_field_menu_assignment(Machine& m);
void restore_field_menu_display_core(Machine& m);  // AX := 8
void restore_field_menu_display(Machine& m);

// --- The field menu's top level (field_menu.cpp) ---
// A handler a category or a tab reaches by its bank-0x34 offset.
struct TabHandler {
  std::uint16_t offset;
  const char* name;     // the registered routine's name
  NativeFunction core;  // its body, or null while the ROM has it
};
// The handlers `tab_call` runs directly, by offset.
std::span<const TabHandler> tab_handlers();
// Runs the handler at bank-0x34 offset `offset` with the registers as they are: its body when it
// has one, otherwise through the computed handlers (a translated target or the ROM code).
void tab_call(Machine& m, std::uint16_t offset);
void fade_menu_palettes(Machine& m);    // 16 steps darker, two frames each; registers kept
void open_party_menu_core(Machine& m);  // AX keys, or 0 and BL a category: AX := 0xD84B
void open_party_menu(Machine& m);
void select_party_menu_category_core(Machine& m);
void select_party_menu_category(Machine& m);

// --- Tab drivers (tab_drivers.cpp); none takes register input ---
void run_inventory_tab_core(Machine& m);
void run_inventory_tab(Machine& m);
void run_equipment_tab_core(Machine& m);
void run_equipment_tab(Machine& m);
void run_transfer_tab_core(Machine& m);
void run_transfer_tab(Machine& m);
void run_formation_tab_core(Machine& m);
void run_formation_tab(Machine& m);
void run_progress_tab_core(Machine& m);  // CF as its last row's handler left it
void run_progress_tab(Machine& m);
void run_save_tab_core(Machine& m);
void run_save_tab(Machine& m);
void run_options_tab_core(Machine& m);
void run_options_tab(Machine& m);

}  // namespace tamrok::game
