#pragma once

// Helpers the field menu's files share and nothing else calls.

#include <cstdint>
#include <initializer_list>

#include "game/runtime/hooks.h"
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

// The tab drivers' frame functions: bytes cleared through DS; sprite table, a frame, palettes;
// the keys read (AX) with DX := last and SI := cursor; the cursor byte at SI moved within 0..DL;
// a scene closed on a normal exit (the scope then sends nothing).
void clear_bytes(Machine& m, std::initializer_list<std::uint16_t> addresses);
void tab_upload(Machine& m);
std::uint16_t tab_poll(Machine& m, std::uint8_t last, std::uint16_t cursor, bool through_ss);
void tab_move(Machine& m, bool down, bool through_ss);
void close_scene(Machine& m, UiSceneScope& scope, hooks::Event event);

// At the entry of a native that runs the menu's drawers directly: true when every text they
// show is available; otherwise the native declines and the cartridge's code runs the menu.
bool field_menu_texts_or_decline(Machine& m);
bool field_menu_texts_available(Machine& m);  // the same test, without declining

}  // namespace tamrok::game
