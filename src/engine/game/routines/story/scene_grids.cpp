// Story scenes' sprite grids drawn by frame handlers, bank 0x3C (0x3C1D25-0x3C1E72 and
// 0x3C2229-0x3C23FF): each command loads its graphics and installs a handler that draws its
// picture once per field frame until another routine removes it: the 48 x 48 grid around the
// player played from the frame table at 0x3C1DE0, the 16 x 64 column above the player, the
// three-frame grid at a map place, and the 56-step sequence of seven grids from bank 0x3B.

#include "game/routines/story/scene_commands.h"
#include "game/routines/story/scene_effect_steps.h"
#include "game/routines/story/scene_internal.h"

namespace tamrok::game {

using namespace scene;

namespace {

constexpr std::uint16_t kVehicle = 0xD0D6;
constexpr std::uint16_t kPicturesSegment = 0xB000;  // ROM bank 0x3B

constexpr std::uint16_t kScrollingHandler = 0x1D7D;
constexpr std::uint16_t kScrollingTable = 0x1DE0;  // {tile words, frames}, ended by frames 0
constexpr std::uint16_t kBeforeFirstRecord = 0xFFFC;
constexpr std::uint16_t kStaticHandler = 0x1E2A;
constexpr std::uint16_t kOscillatingHandler = 0x2268;
constexpr std::uint16_t kSequenceHandler = 0x2326;
constexpr std::uint16_t kPlayerPicture = 0x1A80;  // palette 13, tile 0x80 on
constexpr std::uint16_t kPlacePicture = 0x1280;   // palette 9, tile 0x80 on

// A grid at map pixel (x, y), its position computed now.
bool grid_on_map(Machine& m, std::uint16_t x, std::uint16_t y, std::uint8_t columns,
                 std::uint8_t rows, std::uint16_t tiles, std::uint16_t offset) {
  m.set_bl(on_screen(m, x, kViewX));
  m.set_bh(on_screen(m, y, kViewY));
  return grid_with_offset(m, columns, rows, tiles, offset);
}

// DS = bank 0x3B's pictures, through AX.
void map_pictures(Machine& m) {
  m.regs->ax = kPicturesSegment;
  m.regs->ds = m.regs->ax;
}

}  // namespace

// --- The scrolling grid around the player ---

// The vehicle byte is 0 during the walk, so the player walks on foot, and comes back after it.
void start_intro_scrolling_sprite_grid_core(Machine& m) {
  if (!load_graphics(m, 0x3D14, 0x80, 0x20, 0x3CF4, 0x0D)) return;
  const std::uint16_t ss = m.regs->ss;
  m.wr16(ss, kNpcHandler, kScrollingHandler);
  m.wr16(ss, kWorkArea, 0);
  m.wr16(ss, kWorkArea + 2, kBeforeFirstRecord);
  m.set_al(m.rd8(ss, kVehicle));
  computed::push(m, m.regs->ax);
  m.wr8(ss, kVehicle, 0);
  m.regs->bx = 0x0D2F;
  if (!scene_far(m, move_intro_player_horizontal_first_core)) return;
  m.regs->ax = computed::pop(m);
  m.wr8(ss, kVehicle, m.al());
}

void start_intro_scrolling_sprite_grid(Machine& m) {
  start_intro_scrolling_sprite_grid_core(m);
  near_return_in_scene_bank(m);
}

// Between two passes through the table lies one call that draws nothing.
void update_intro_scrolling_sprite_grid_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t cs = m.regs->cs;
  auto& r = *m.regs;
  r.di = kWorkArea;
  const auto record = static_cast<std::uint16_t>(r.di + 2);
  if (m.rd16(ss, r.di) == 0) {
    m.wr16(ss, record, static_cast<std::uint16_t>(m.rd16(ss, record) + 4));
    r.bx = m.rd16(ss, record);
    r.ax = m.rd16(cs, static_cast<std::uint16_t>(r.bx + kScrollingTable + 2));
    if (r.ax == 0) {
      m.wr16(ss, r.di, 0);
      m.wr16(ss, record, kBeforeFirstRecord);
      return;
    }
    m.wr16(ss, r.di, r.ax);
  }
  m.wr16(ss, r.di, static_cast<std::uint16_t>(m.rd16(ss, r.di) - 1));
  r.bx = m.rd16(ss, record);
  r.si = m.rd16(cs, static_cast<std::uint16_t>(r.bx + kScrollingTable));
  map_graphics(m);
  r.ax = static_cast<std::uint16_t>(m.rd16(ss, kPlayerSpriteX) - 16);
  m.set_bl(m.al());
  r.ax = static_cast<std::uint16_t>(m.rd16(ss, kPlayerSpriteY) - 16);
  m.set_bh(m.al());
  (void)grid_with_offset(m, 6, 6, r.si, kPlayerPicture);
}

void update_intro_scrolling_sprite_grid(Machine& m) {
  update_intro_scrolling_sprite_grid_core(m);
  near_return_in_scene_bank(m);
}

// --- The column above the player ---

void start_intro_static_sprite_grid_core(Machine& m) {
  if (!load_graphics(m, 0x42E4, 0x80, 0x0C, 0x42C4, 0x0D)) return;
  m.wr16(m.regs->ss, kNpcHandler, kStaticHandler);
}

void start_intro_static_sprite_grid(Machine& m) {
  start_intro_static_sprite_grid_core(m);
  near_return_in_scene_bank(m);
}

// Four equal 16 x 16 blocks over the 64 pixels above the player's sprite; DX is set once.
void draw_intro_static_sprite_grid_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  auto& r = *m.regs;
  map_graphics(m);
  r.dx = kPlayerPicture;
  m.set_bl(m.rd8(ss, kPlayerSpriteX));
  r.ax = static_cast<std::uint16_t>(m.rd16(ss, kPlayerSpriteY) - 64);
  m.set_bh(m.al());
  r.cx = 4;
  do {
    computed::push(m, r.cx);
    r.ax = 0;
    r.cx = 0x0202;
    r.si = 0x4464;
    if (!scene_far(m, append_intro_sprite_grid_offset_core)) return;
    m.set_bh(static_cast<std::uint8_t>(m.bh() + 16));
    r.cx = computed::pop(m);
  } while (--r.cx != 0);  // LOOP: no flags
}

void draw_intro_static_sprite_grid(Machine& m) {
  draw_intro_static_sprite_grid_core(m);
  near_return_in_scene_bank(m);
}

// --- The three-frame grid at a map place ---

void start_intro_oscillating_grid_core(Machine& m) {
  map_pictures(m);
  if (!copy_graphics(m, 0xA764, 0x80, 0x18, 0xA744, 0x09)) return;
  const std::uint16_t ss = m.regs->ss;
  m.wr16(ss, kPreSpriteHandler, kOscillatingHandler);
  m.wr16(ss, kWorkArea, 0);
  m.wr16(ss, kWorkArea + 2, 0);
  (void)sound_effect(m, 157);
}

void start_intro_oscillating_grid(Machine& m) {
  start_intro_oscillating_grid_core(m);
  near_return_in_scene_bank(m);
}

// Frame 0 shows for the first 7 calls, then frames 1, 2, 0, ... for 8 calls each; only the low
// bytes of the two counters are compared.
void update_intro_oscillating_grid_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  auto& r = *m.regs;
  r.bp = kWorkArea;
  const auto frame = static_cast<std::uint16_t>(r.bp + 2);
  m.wr16(ss, r.bp, static_cast<std::uint16_t>(m.rd16(ss, r.bp) + 1));
  if (m.rd8(ss, r.bp) == 8) {
    m.wr16(ss, r.bp, 0);
    m.wr16(ss, frame, static_cast<std::uint16_t>(m.rd16(ss, frame) + 1));
    if (m.rd8(ss, frame) == 3) m.wr16(ss, frame, 0);
  }
  r.ax = m.rd8(ss, frame);
  frame_tiles(m, 0xAA64, 24);
  map_pictures(m);
  (void)grid_on_map(m, 0xE8, 0xD0, 2, 6, r.si, kPlacePicture);
}

void update_intro_oscillating_grid(Machine& m) {
  update_intro_oscillating_grid_core(m);
  near_return_in_scene_bank(m);
}

// --- The sequence of seven grids ---

// The handler's first step, t = 1, is drawn by the command's own field frame.
void start_intro_multi_grid_sequence_core(Machine& m) {
  map_pictures(m);
  struct Tiles {
    std::uint16_t from, first, count;
  };
  for (const Tiles t :
       {Tiles{0xA5C0, 0x80, 0x0B}, Tiles{0xAACC, 0x8B, 0x32}, Tiles{0xB1BC, 0xBD, 0x18}}) {
    m.regs->si = t.from;
    m.regs->ax = t.first;
    m.regs->cx = t.count;
    if (!library(m, copy_tiles_core)) return;
  }
  m.regs->si = 0xA5A0;
  m.regs->ax = 0x09;
  m.regs->cx = 1;
  m.regs->di = kWorkingPalettes;
  if (!library(m, copy_palettes_core)) return;
  const std::uint16_t ss = m.regs->ss;
  for (std::uint16_t word = kWorkArea; word <= kWorkArea + 6; word += 2) m.wr16(ss, word, 0);
  if (!sound_effect(m, 39)) return;
  m.wr16(ss, kPreSpriteHandler, kSequenceHandler);
  (void)field_frame(m);
}

void start_intro_multi_grid_sequence(Machine& m) {
  start_intro_multi_grid_sequence_core(m);
  near_return_in_scene_bank(m);
}

// t counts the calls; from t = 56 on nothing is drawn, but t keeps counting. The small grids'
// slide w = min(t, 32) is kept in DI across their draws.
void update_intro_multi_grid_sequence_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  auto& r = *m.regs;
  map_pictures(m);
  r.bp = kWorkArea;
  m.wr16(ss, r.bp, static_cast<std::uint16_t>(m.rd16(ss, r.bp) + 1));
  r.ax = m.rd16(ss, r.bp);
  if (r.ax < 48) {
    r.ax = static_cast<std::uint16_t>(r.ax >> 3);
    frame_tiles(m, 0xB10C, 24);
    if (!grid_on_map(m, 0xE0, 0xD0, 2, 6, r.si, 0x128B)) return;
  }
  r.ax = m.rd16(ss, r.bp);
  if (r.ax >= 32 && r.ax < 44) {
    r.ax = static_cast<std::uint16_t>((r.ax - 32) >> 2);
    frame_tiles(m, 0xB4BC, 36);
    if (!grid_on_map(m, 0x118, 0xD0, 3, 6, r.si, 0x12BD)) return;
  }
  r.ax = m.rd16(ss, r.bp);
  if (r.ax >= 56) return;
  if (r.ax > 32) r.ax = 32;
  r.di = r.ax;
  const auto slid = [&m](std::uint16_t by, std::uint16_t tiles) {
    return grid_on_map(m, static_cast<std::uint16_t>(0xE0 + by), 0xE0, 3, 2, tiles, kPlacePicture);
  };
  if (!slid(static_cast<std::uint16_t>(r.di + (r.di >> 1)), 0xA738)) return;
  if (!slid(0, 0xA720)) return;
  if (m.rd16(ss, r.bp) < 8) return;
  if (!slid(r.di, 0xA72C)) return;
  (void)slid(static_cast<std::uint16_t>(r.di >> 1), 0xA72C);
}

void update_intro_multi_grid_sequence(Machine& m) {
  update_intro_multi_grid_sequence_core(m);
  near_return_in_scene_bank(m);
}

}  // namespace tamrok::game
