// Story scenes' choreography, bank 0x3C (0x3C11A4-0x3C1989): NPC records and the player moved
// by script, the NPCs' departure scene played from the frame table at 0x3C13E6 over a palette
// fade and a white flash, the player's departure strip with the flicker of progress counter 5,
// and the side strips at two map positions with their backdrop flashes.

#include "game/routines/story/scene_commands.h"
#include "game/routines/story/scene_effect_steps.h"
#include "game/routines/story/scene_internal.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

using namespace scene;

namespace {

constexpr std::uint16_t kFacing = 0xC810;
constexpr std::uint16_t kWalkAnimation = 0xC811;
constexpr std::uint16_t kPlayerPose = 0xD521;
constexpr std::uint8_t kFacingUp = 1;
constexpr std::uint8_t kStandingUp = 2;

constexpr std::uint8_t kWalkingDown = 0xC0;
constexpr std::uint8_t kWalkingUp = 0xC2;
constexpr std::uint8_t kWalkingLeft = 0xC4;
constexpr std::uint8_t kWalkingRight = 0xC6;
constexpr std::uint16_t kBack = 0xFFFF;
constexpr std::uint16_t kOn = 0x0001;

constexpr std::uint8_t kDepartureBank = 0xEF;
constexpr std::uint16_t kDepartureTable = 0x13E6;
constexpr std::uint16_t kDepartureFrames = 0x521A;
constexpr std::uint16_t kStripTileWord = 0x1C80;
constexpr std::uint8_t kStripSound = 39;

// The player walks rows first to (column, row), then stands facing up.
bool walk_player_to(Machine& m, std::uint8_t column, std::uint8_t row) {
  m.set_bl(column);
  m.set_bh(row);
  if (!scene_far(m, move_intro_player_vertical_first_core)) return false;
  m.wr8(m.regs->ss, kFacing, kFacingUp);
  m.wr8(m.regs->ss, kPlayerPose, kStandingUp);
  return true;
}

// One frame of the departure table's record at BP, for the record's count of field frames (its
// low byte; 0 counts 256), the grid standing at BX throughout.
bool play_departure_record(Machine& m) {
  const std::uint16_t cs = m.regs->cs;
  m.set_cl(m.rd8(cs, m.regs->bp));
  do {
    computed::push(m, m.regs->cx);
    computed::push(m, m.regs->bx);
    computed::push(m, m.regs->bp);
    map_graphics(m, kDepartureBank);
    m.regs->ax = 0;
    m.regs->cx = 0x0A0A;
    m.regs->si = static_cast<std::uint16_t>(kDepartureFrames +
                                            m.rd16(cs, static_cast<std::uint16_t>(m.regs->bp + 2)));
    if (!scene_far(m, append_intro_sprite_grid_core)) return false;
    if (!field_frame(m)) return false;
    m.regs->bp = computed::pop(m);
    m.regs->bx = computed::pop(m);
    m.regs->cx = computed::pop(m);
    m.set_cl(static_cast<std::uint8_t>(m.cl() - 1));
  } while (m.cl() != 0);
  return true;
}

// A flicker pass: `frames` field frames with progress counter 5 at `value` and the NPCs rebuilt
// in each.
bool flicker(Machine& m, std::uint16_t frames, std::uint8_t value) {
  m.regs->cx = frames;
  do {
    computed::push(m, m.regs->cx);
    if (!write_progress(m, 5, value) || !rebuild_npcs(m) || !field_frame(m)) return false;
    m.regs->cx = computed::pop(m);
  } while (--m.regs->cx != 0);  // LOOP: no flags
  return true;
}

// A 6 x 9 frame of the side strip from `tiles` at BX; a field frame and 7 frames' wait.
bool strip_frame(Machine& m, std::uint16_t tiles) {
  if (!grid_with_offset(m, 6, 9, tiles, kStripTileWord)) return false;
  if (!field_frame(m)) return false;
  return wait_frames(m, 7);
}

// Display control (port 0x00) and backdrop colour (port 0x01), port 0x00 first.
void display(Machine& m, std::uint8_t control, std::uint8_t backdrop) {
  m.set_al(control);
  m.out8(0x00, m.al());
  m.set_al(backdrop);
  m.out8(0x01, m.al());
}

// The side strip standing over map pixel (x, y).
void side_strip(Machine& m, std::uint16_t x, std::uint16_t y) {
  if (!load_graphics(m, 0x2820, 0x80, 0x7A, 0x2620, 0x0E)) return;
  m.set_al(kGraphicsBank);
  m.out8(0xC2, m.al());
  m.regs->cx = 8;
  do {
    computed::push(m, m.regs->cx);
    if (!sound_effect(m, 32)) return;
    for (const std::uint16_t tiles : {0x3760, 0x37CC}) {
      m.set_bl(on_screen(m, x, kViewX));
      m.set_bh(on_screen(m, y, kViewY));
      if (!strip_frame(m, tiles)) return;
    }
    m.regs->cx = computed::pop(m);
  } while (--m.regs->cx != 0);  // LOOP: no flags
  // Three flashes of the backdrop alone; the display comes back as it was.
  m.set_al(m.in8(0x00));
  m.set_dl(m.al());
  m.set_al(m.in8(0x01));
  m.set_dh(m.al());
  display(m, m.dl(), 0xF2);
  m.regs->cx = 3;
  do {
    computed::push(m, m.regs->cx);
    computed::push(m, m.regs->dx);
    if (!sound_effect(m, 59) || !wait_frames(m, 8)) return;
    display(m, 0, 0xF2);
    if (!wait_frames(m, 8)) return;
    m.regs->dx = computed::pop(m);
    display(m, m.dl(), 0xF2);
    m.regs->cx = computed::pop(m);
  } while (--m.regs->cx != 0);  // LOOP: no flags
  display(m, m.dl(), m.dh());
  if (!rebuild_npcs(m) || !sound_effect(m, 144)) return;
  m.set_bl(on_screen(m, x, kViewX));
  m.set_bh(on_screen(m, y, kViewY));
  m.regs->si = 0x3760;
  m.regs->cx = 5;
  do {
    computed::push(m, m.regs->cx);
    computed::push(m, m.regs->si);
    computed::push(m, m.regs->bx);
    if (!strip_frame(m, m.regs->si)) return;
    m.regs->bx = computed::pop(m);
    m.regs->si = computed::pop(m);
    m.regs->cx = computed::pop(m);
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 108);
  } while (--m.regs->cx != 0);  // LOOP: no flags
}

}  // namespace

// Record 0 is moved whether it is in use or not (the cartridge's, kept).
void move_intro_first_npc_up_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t record = npc_at(0);
  m.wr8(ss, kWalkAnimation, 1);
  m.wr8(ss, record, static_cast<std::uint8_t>(m.rd8(ss, record) | 0x80));
  m.wr16(ss, static_cast<std::uint16_t>(record + 12), kBack);
  m.wr8(ss, static_cast<std::uint16_t>(record + 14), 1);
  if (!wait_npc_moves(m)) return;
  m.wr8(ss, kWalkAnimation, 0);
}

void move_intro_first_npc_up(Machine& m) {
  move_intro_first_npc_up_core(m);
  near_return_in_scene_bank(m);
}

void move_intro_player_to_center_core(Machine& m) {
  (void)walk_player_to(m, 12, 12);
}

void move_intro_player_to_center(Machine& m) {
  if (!walk_player_to(m, 12, 12)) return;
  near_return_in_scene_bank(m);
}

void move_intro_three_npcs_away_core(Machine& m) {
  start_npc_move(m, 4, false, kBack, kWalkingLeft);
  start_npc_move(m, 5, false, kOn, kWalkingRight);
  start_npc_move(m, 6, true, kOn, kWalkingDown);
  if (!wait_npc_moves(m)) return;
  for (int n = 4; n <= 6; ++n) {
    if (m.rd8(m.regs->ss, npc_at(n)) != kEmptyNpc) m.wr8(m.regs->ss, npc_at(n), kStandingUp);
  }
}

void move_intro_three_npcs_away(Machine& m) {
  move_intro_three_npcs_away_core(m);
  near_return_in_scene_bank(m);
}

void animate_intro_npc_departure_scene_core(Machine& m) {
  hooks::emit(hooks::Event::frame_wait, m, {2, 0, 0});
  map_graphics(m, kDepartureBank);
  if (!copy_graphics(m, 0x361A, 0x80, 0xE0, 0x35FA, 0x0E)) return;
  if (!palette_steps(m, darken_palette_step_core, 0x0D, 1, 16, Beat::vblank)) return;
  if (!write_progress(m, 0, 1) || !rebuild_npcs(m)) return;
  m.set_bl(on_screen(m, 0xA8, kViewX));
  m.set_bh(on_screen(m, 0x80, kViewY));
  const std::uint16_t cs = m.regs->cs;
  m.regs->bp = kDepartureTable;
  for (;;) {
    m.regs->cx = m.rd16(cs, m.regs->bp);
    if (m.regs->cx == 0) break;
    m.regs->ax = m.rd16(cs, static_cast<std::uint16_t>(m.regs->bp + 4));
    if (m.regs->ax != 0 && !sound_effect(m, m.al())) return;
    if (!play_departure_record(m)) return;
    m.regs->bp = static_cast<std::uint16_t>(m.regs->bp + 6);
  }
  if (!sound_effect(m, kStripSound)) return;
  if (!palette_steps(m, brighten_palette_step_core, 0, 16, 16, Beat::vblank)) return;
  if (!write_progress(m, 0, 1) || !rebuild_npcs(m) || !field_frame(m)) return;
  if (!wait_frames(m, 50)) return;
  if (!palette_steps(m, palette_step_toward_core, 0, 16, 16, Beat::vblank, 4)) return;
  start_npc_move(m, 4, false, kOn, kWalkingRight);
  start_npc_move(m, 5, false, kBack, kWalkingLeft);
  start_npc_move(m, 6, true, kBack, kWalkingUp);
  if (!wait_npc_moves(m)) return;
  (void)restore_text_tiles(m);
}

void animate_intro_npc_departure_scene(Machine& m) {
  animate_intro_npc_departure_scene_core(m);
  near_return_in_scene_bank(m);
}

// Each of the 18 strip frames stands for a field frame and two VBlanks; the view is read again
// for each. The flicker's passes run 8, 7, ..., 1 frames at 0, each followed by 8 at 1.
void animate_intro_player_departure_strip_core(Machine& m) {
  if (!walk_player_to(m, 17, 17)) return;
  if (!load_graphics(m, 0x4C5C, 0x80, 0x8C, 0x4C3C, 0x0E)) return;
  map_graphics(m);
  m.set_al(kStripSound);
  if (!scene_near(m, play_intro_sound_if_enabled_core)) return;
  m.regs->si = 0x5DDC;
  m.regs->cx = 18;
  do {
    computed::push(m, m.regs->cx);
    computed::push(m, m.regs->si);
    m.set_bl(on_screen(m, 0x108, kViewX));
    m.set_bh(on_screen(m, 0xC8, kViewY));
    if (!grid_with_offset(m, 4, 9, m.regs->si, kStripTileWord)) return;
    if (!field_frame(m) || !scene::wait_vblank(m) || !scene::wait_vblank(m)) return;
    m.regs->si = computed::pop(m);
    m.regs->cx = computed::pop(m);
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 72);
  } while (--m.regs->cx != 0);  // LOOP: no flags
  m.regs->cx = 8;
  do {
    computed::push(m, m.regs->cx);
    if (!flicker(m, m.regs->cx, 0) || !flicker(m, 8, 1)) return;
    m.regs->cx = computed::pop(m);
  } while (--m.regs->cx != 0);  // LOOP: no flags
  (void)restore_text_tiles(m);
}

void animate_intro_player_departure_strip(Machine& m) {
  animate_intro_player_departure_strip_core(m);
  near_return_in_scene_bank(m);
}

void animate_intro_strip_at_right_core(Machine& m) {
  side_strip(m, 0x108, 0xD0);
}

void animate_intro_strip_at_right(Machine& m) {
  animate_intro_strip_at_right_core(m);
  near_return_in_scene_bank(m);
}

void animate_intro_strip_at_left_core(Machine& m) {
  side_strip(m, 0xF8, 0xC0);
}

void animate_intro_strip_at_left(Machine& m) {
  animate_intro_strip_at_left_core(m);
  near_return_in_scene_bank(m);
}

}  // namespace tamrok::game
