#pragma once

// Helpers the town services' families share: the party panel at a column, a 16 x 16 cursor from
// a place table, text keys and windows on the screen maps, and sound effects as the services
// request them (AX = the effect).

#include <cstdint>

#include "game/runtime/machine.h"
#include "game/text/text_keys.h"

namespace tamrok::game::town {

inline constexpr std::uint16_t kBank34Segment = 0x4000;

// The compact pictures at column `column` and the member summaries two columns further, on rows
// 4, 6, 8 and 10 of screen map 1. All registers kept but FLAGS.
void draw_party_panel(Machine& m, std::uint8_t column);
// Sprite group 0 at the word CS:`places` + 2 x the byte at SS:`cursor`.
void draw_place_cursor(Machine& m, std::uint16_t cursor, std::uint16_t places);
void window(Machine& m, std::uint8_t screen, std::uint16_t at, std::uint16_t size);
// The key's text on screen map 1 at `at`.
void draw_key(Machine& m, TextKey key, std::uint16_t at);
void play_sound(Machine& m, std::uint8_t id);
// The menu error message `message` (text key 578 + message), through the ROM.
void show_menu_error(Machine& m, std::uint8_t message);
void set_carry(Machine& m, bool carry);
// The gold window over column 19, row 10 of screen map 1 with the gold in the text of `key`.
void gold_window(Machine& m, TextKey key);
// The cells of screen map 1 under a box put back from the copy saved with the field.
void restore_map1(Machine& m, std::uint16_t at, std::uint16_t size);

inline constexpr std::uint16_t kKeyA = 0x04;
inline constexpr std::uint16_t kKeyB = 0x08;
inline constexpr std::uint16_t kKeyUp = 0x10;
inline constexpr std::uint16_t kKeyDown = 0x40;

// One read of the keypad in a menu whose cursor is the byte `cursor` (SS) with rows 0 to
// `last_row`: the held keys (through Value 11 first when `filter`) in AX and returned, DL =
// `last_row` and SI = `cursor`, as the menus' key loops leave them for their handlers.
std::uint16_t read_menu_keys(Machine& m, std::uint16_t cursor, std::uint8_t last_row, bool filter);
// Up or Down on the cursor byte read with `read_menu_keys`: one row on, wrapping past row 0 to
// DL and past DL to row 0; the new row in AL and the byte.
void wrap_menu_cursor(Machine& m, std::uint16_t cursor, bool up);

// The party screen of recruitment and the temple: the title window `title_size` with `title`,
// the party panel, and, unless the panel left the bank, the message box with what `messages`
// draws in it. Every register kept but FLAGS and CS.
void draw_party_screen(Machine& m, std::uint16_t title_size, TextKey title,
                       void (*messages)(Machine&));

// A service's visit: the field frozen, the service's tiles, a cursor of `last_row` + 1 rows at
// the byte `cursor`, run frame by frame until B or until `press_a` reports that the visit is
// over. All registers kept.
struct ServiceVisit {
  int scene;                      // the Event 30 kind of the visit
  std::uint16_t cursor;           // the cursor's byte (SS)
  std::uint8_t last_row;          // DL of the key loop; the cursor wraps past it
  std::uint16_t entry_al = 0;     // when not 0, AL is stored here on entry
  bool filter_keys = false;       // the keys go through Value 11 first
  bool skip_absent = false;       // a move passes over empty places
  void (*draw_cursor)(Machine&);  // each may leave the bank, which ends the visit
  void (*draw_screen)(Machine&);
  bool (*press_a)(Machine&);  // true: the visit closes without a sound
};
void run_service_visit(Machine& m, const ServiceVisit& visit);

}  // namespace tamrok::game::town
