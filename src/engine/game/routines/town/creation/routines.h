#pragma once

// Character creation, bank 0x34: the screen that makes one party member (a page of eight creation
// types with a preview of the type under the cursor), the creation template built from the
// type's monster record, the name entry with its three character sheets, and the member's
// commit into the party with its progress entry.
//
// Work bytes (segment SS): 0xD852 the member slot being made, 0xD853 the page of types, 0xD841
// the cursor on the page; the name entry's 0xD854 sheet, 0xD855 count, 0xD842/0xD843 grid column
// and row, 0xD856-0xD859 name field and 0xD85A its caret character; the template 0xD8FE-0xD91C.

#include <cstdint>

#include "game/runtime/hooks.h"
#include "game/runtime/machine.h"

namespace tamrok::game {

inline constexpr std::uint16_t kCreationSlot = 0xD852;
inline constexpr std::uint16_t kCreationPage = 0xD853;
inline constexpr std::uint16_t kCreationCursor = 0xD841;
inline constexpr std::uint16_t kCreationTemplate = 0xD8FE;
inline constexpr std::uint16_t kNameSheet = 0xD854;
inline constexpr std::uint16_t kNameCount = 0xD855;
inline constexpr std::uint16_t kNameColumn = 0xD842;
inline constexpr std::uint16_t kNameRow = 0xD843;
inline constexpr std::uint16_t kNameField = 0xD856;
inline constexpr std::uint16_t kNameCaret = 0xD85A;

// Closes the creation screens' scene (Event 26 or 27 with {0, 0, 0}) when a cancelled fiber
// unwinds them; the routines dismiss it on their own exits, where they emit the closing
// themselves.
struct LeaveScope {
  Machine* machine;
  hooks::Event event;
  void dismiss() { machine = nullptr; }
  ~LeaveScope() {
    if (machine != nullptr) hooks::emit_closing(event, *machine, {});
  }
  LeaveScope(Machine* m, hooks::Event e) : machine(m), event(e) {}
  LeaveScope(const LeaveScope&) = delete;
  LeaveScope& operator=(const LeaveScope&) = delete;
};

// --- The creation type screen and template (creation_screen.cpp) ---
// The frame, its captions and the page's eight type names; every register but FLAGS kept.
void draw_creation_type_screen_core(Machine& m);
void draw_creation_type_screen(Machine& m);
// The page's eight type names. CX := 0, SI past the page's types, BP past the position table.
void creation_names_core(Machine& m);
void draw_creation_type_names(Machine& m);
// The preview of the type under the cursor; rebuilds the template. DS := 0.
void draw_creation_type_preview_core(Machine& m);
void draw_creation_type_preview(Machine& m);
// AL = type, DI = destination in SS: the type's 31-byte member record. DS := 0x6000,
// ES := 0x9000, CX := 0, DI past the last equipment pair.
void creation_template_core(Machine& m);
void initialize_creation_template(Machine& m);
// AL = screen, BX = position, DX = icon n: the 2 x 2 icon map n. AX, CX, DX, BX, DS kept.
void draw_creation_icon_core(Machine& m);
void draw_creation_icon(Machine& m);

// --- The name entry screen (name_entry_screen.cpp) ---
// Frame, captions, the chosen type's name and icon, and the two marks; registers kept.
void draw_name_entry_screen_core(Machine& m);
void draw_name_entry_screen(Machine& m);
// The current sheet's header and its 90 characters. CX := 0, BP := 0xB730, BX kept.
void draw_name_entry_alphabet_core(Machine& m);
void draw_name_entry_alphabet(Machine& m);
// The name field and its caret (or the host's name editor while host names are in use).
void draw_name_entry_caret_core(Machine& m);
void draw_name_entry_caret(Machine& m);
// The chosen type's name and icon at the top of the name entry.
void creation_name_core(Machine& m);
void draw_creation_name(Machine& m);

// --- New game set-up (new_game_setup.cpp) ---
// AL = member slot, BL = first page: makes one member, or none when B leaves. Registers kept.
void new_game_setup_core(Machine& m);
void new_game_setup(Machine& m);

// --- Creation name editing (name_editing.cpp) ---
// The name entry: CF = 0 with the name in the template, CF = 1 when cancelled. Registers kept.
void edit_creation_name_core(Machine& m);
void edit_creation_name(Machine& m);

}  // namespace tamrok::game
