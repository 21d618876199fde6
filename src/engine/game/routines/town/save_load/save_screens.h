#pragma once

// What the save and load screens' routines share (save_screens.cpp, save_panels.cpp): the loaded
// save's layout, the sprites of the summaries and the preview, and the drawing of a keyed text.

#include <cstdint>

#include "game/runtime/machine.h"
#include "game/text/text_keys.h"

namespace tamrok::game::save_screens {

// The slot's saved bytes are loaded here (SS), laid out as RAM 0xD000 is.
inline constexpr std::uint16_t kLoadedSave = 0xD8FE;
inline constexpr std::uint16_t kMemberBytes = 31;
inline constexpr std::uint16_t kSaveTowerCounter = 0xDA;
inline constexpr std::uint16_t kSaveFloor = 0xDB;
inline constexpr std::uint16_t kSavePlayTime = 0xDF;  // u32 frames
inline constexpr std::uint16_t kSaveLeader = 0xE3;
inline constexpr std::uint16_t kSaveEndingSeen = 0xE5;
inline constexpr std::uint8_t kNoMember = 0xFF;  // a member's status byte

inline constexpr std::uint16_t kSlotHoldsSave = 0xD843;
inline constexpr std::uint16_t kPreviewLeader = 0xD852;
inline constexpr std::uint16_t kSummaryHours = 0xD85E;
inline constexpr std::uint16_t kSummaryMinutes = 0xD85F;

inline constexpr std::uint16_t kBlankCell = 0x01FF;
// x = 224: a parked sprite is off the 224-pixel-wide screen.
inline constexpr std::uint16_t kParkedPosition = 0x00E0;
inline constexpr std::uint16_t kFirstPreviewPlace = 3;  // graphics places 3-5
inline constexpr std::uint16_t kLoadCursorSprite = 0x18;

// The pixel position of a 16x16 sprite over the cell at `cell` (BH row, BL column), as the game
// computes it: y = row x 8 + 4, x = (column + 1) x 8 with column + 1 kept to five bits.
std::uint16_t sprite_position(std::uint16_t cell);
// POPA: the eight general registers back from `saved`, the segments and FLAGS as they are.
void restore_general_registers(Machine& m, const emu::V30MZRegisters& saved);
// The sprite from entry `sprite` with tile word `tile`, parked off screen.
void park_sprite(Machine& m, std::uint16_t sprite, std::uint16_t tile);
// The 16x16 sprite of graphics place `place` (entries 4 x place, tiles place x 0x204 + 0x2000)
// over the cell at `cell`; leaves CX = place x 0x200 as the game does.
void show_member_sprite(Machine& m, std::uint16_t place, std::uint16_t cell);

// The load screen's opening, on the load tab and back from a declined load: its cursors and
// flags cleared, the row on the last slot saved, screen map 1 blanked, and the display ports.
void open_load_screen(Machine& m);

// Whether the texts each screen shows are there: a caller calls the body directly only then,
// and otherwise calls the routine's ROM address, where the cartridge's own code runs.
bool confirmation_texts_available(Machine& m);
bool panel_texts_available(Machine& m);
bool save_menu_texts_available(Machine& m);
bool load_screen_texts_available(Machine& m);

}  // namespace tamrok::game::save_screens
