#pragma once

// Helpers the field menu's files share and nothing else calls.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

// AL := value, OUT port, AL.
void menu_port(Machine& m, std::uint8_t port, std::uint8_t value);
// The display set-up of every menu frame: ports 0x00, 0x01, 0x10-0x13 and 0x07.
void menu_display_ports(Machine& m);
// The sprite window: first sprite 0 (port 0x05), `count` sprites (port 0x06).
void menu_sprite_window(Machine& m, std::uint8_t count);
// AX := the pressed-or-repeating keys (0xC806) through SS or DS.
std::uint16_t menu_keys(Machine& m, bool through_ss);

// At the entry of a native that runs the menu's drawers directly: true when every text they
// show is available; otherwise the native declines and the cartridge's code runs the menu.
bool field_menu_texts_or_decline(Machine& m);

}  // namespace tamrok::game
