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

namespace tamrok::game {

// The member index byte at SS:SI moved on by `step` (modulo 4), up to four times, while the member
// there is absent or, with `skip`, fallen or stoned.
void advance_member_selection_core(Machine& m, int step, bool skip);

}  // namespace tamrok::game
