// Bank 0x37: the sprite groups of the riddle, the hypnotic gaze, telekinesis and the curse eye,
// and their grids. Each step of these animations is drawn as rectangular groups of 8 x 8 sprites:
// a prepare routine writes a group's tile words from a pattern in the graphics bank, a grid
// routine reads the step's {Y, X} pair from a table and lays the group out, after an anchor
// adjustment that may move it over the targeted enemy group. The bank holds one copy of each
// shape per animation; here each shape is one body and each copy a row of constants. The song's
// fixed grid is here too.

#include <cstdint>

#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/spell_effects/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

// The members that form a group's first sprite with MUL rather than a shift leave the
// multiplier's latch as the product sets it (a later byte DIV or AAM shows it).
void latch_group_product(Machine& m, std::uint8_t group_step) {
  (void)computed::multiply<std::uint8_t>(m, m.al(), group_step);
}

// --- Prepare: pattern base in the graphics bank, sprites a group, first-sprite step ---
// (a pattern is one tile word per sprite, so the stride is twice the sprites).
struct GroupWords {
  ObjectSprites words;
  bool multiplies;
};

void group_words(Machine& m, const GroupWords& shape) {
  if (shape.multiplies) {
    latch_group_product(m,
                        shape.words.group_step != 0 ? shape.words.group_step : shape.words.sprites);
  }
  object_sprites_core(m, shape.words);
}

constexpr GroupWords kRiddleOpeningWords{{.table = 0x1E30, .sprites = 16}, false};
constexpr GroupWords kHypnoticGazeWords{{.table = 0x2190, .sprites = 16}, false};
constexpr GroupWords kCurseEyeWords{{.table = 0xD610, .sprites = 16}, true};
constexpr GroupWords kRiddleFlashWords{{.table = 0x9C00, .sprites = 100, .group_step = 10}, true};
constexpr GroupWords kGazePortraitsWords{{.table = 0xA7D0, .sprites = 100, .group_step = 10}, true};
constexpr GroupWords kTelekinesisWords{{.table = 0xC660, .sprites = 100, .group_step = 10}, true};
constexpr GroupWords kRiddleFadeWords{{.table = 0xA310, .sprites = 9}, true};

// --- Grids ---
struct GroupGrid {
  // The group's first sprite is the low byte of group x this.
  std::uint8_t group_step;
  bool multiplies;  // with MUL (else a shift)
  // The 10-column picture grids of the riddle flash and telekinesis leave AX the product, so
  // the pair is read for its high byte, not the step: 0 for every group below 26.
  bool pair_from_product;
  std::uint8_t rows;
  std::uint8_t columns;
  void (*adjust)(Machine&);  // null when the anchor stays as read
};

// Unlike the object grids, these leave AL the point's left X.
void group_grid(Machine& m, const GroupGrid& shape) {
  const auto product = static_cast<std::uint16_t>(m.al() * shape.group_step);
  if (shape.multiplies) latch_group_product(m, shape.group_step);
  m.wr8(m.regs->ss, kGridFirstSlot, static_cast<std::uint8_t>(product));
  if (shape.pair_from_product) m.regs->ax = product;
  m.regs->si = static_cast<std::uint16_t>(m.regs->si + 2 * m.ah());
  const GridPoint point = table_point(m);
  m.set_al(point.left);
  place_grid_from_slot(m, {point.top, point.left, shape.columns, shape.rows, shape.adjust});
}

// --- Anchor adjustments (every register kept, pushed on the game's stack as the bank does) ---

void copy_left_to_running(Machine& m) {
  menu_save(m);
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t x = m.rd8(ss, kGridLeft);
  m.set_al(x);
  m.wr8(ss, kGridLeft, x);
  m.wr8(ss, kGridRunning, x);
  menu_restore(m);
}

// Two groups: -40 for target 0, +40 for any other; three: -64, 0, +64; any other count: none.
void shift_to_target(Machine& m) {
  menu_save(m);
  shift_anchor(m, layout_shift(m));
  menu_restore(m);
}

}  // namespace

void prepare_riddle_opening_sprites_core(Machine& m) {
  group_words(m, kRiddleOpeningWords);
}
void prepare_hypnotic_gaze_sprites_core(Machine& m) {
  group_words(m, kHypnoticGazeWords);
}
void prepare_curse_eye_sprites_core(Machine& m) {
  group_words(m, kCurseEyeWords);
}
void prepare_riddle_flash_sprites_core(Machine& m) {
  group_words(m, kRiddleFlashWords);
}
void prepare_hypnotic_gaze_portraits_sprites_core(Machine& m) {
  group_words(m, kGazePortraitsWords);
}
void prepare_telekinesis_sprites_core(Machine& m) {
  group_words(m, kTelekinesisWords);
}
void prepare_riddle_fade_sprites_core(Machine& m) {
  group_words(m, kRiddleFadeWords);
}

void position_riddle_opening_effect_core(Machine& m) {
  copy_left_to_running(m);
}
void position_riddle_flash_effect_core(Machine& m) {
  copy_left_to_running(m);
}
void position_hypnotic_gaze_effect_core(Machine& m) {
  shift_to_target(m);
}
void reset_hypnotic_gaze_sprite_offsets_core(Machine& m) {
  shift_to_target(m);
}
void position_telekinesis_effect_core(Machine& m) {
  shift_to_target(m);
}
void position_curse_eye_effect_core(Machine& m) {
  shift_to_target(m);
}

namespace {

constexpr GroupGrid kRiddleOpeningGrid{16, false, false, 4, 4, position_riddle_opening_effect_core};
constexpr GroupGrid kHypnoticGazeGrid{16, false, false, 4, 4, position_hypnotic_gaze_effect_core};
constexpr GroupGrid kCurseEyeGrid{16, true, false, 4, 4, position_curse_eye_effect_core};
constexpr GroupGrid kRiddleFlashGrid{10, true, true, 10, 10, position_riddle_flash_effect_core};
constexpr GroupGrid kTelekinesisGrid{10, true, true, 10, 10, position_telekinesis_effect_core};
constexpr GroupGrid kGazePortraitsGrid{10, true, false,
                                       10, 10,   reset_hypnotic_gaze_sprite_offsets_core};
constexpr GroupGrid kRiddleFadeGrid{9, true, false, 3, 3, nullptr};

constexpr std::uint8_t kSongLeft = 0x48;  // 80 pixels centred on the 224-pixel screen
constexpr std::uint8_t kSongColumns = 10;

}  // namespace

void position_riddle_opening_sprite_grid_core(Machine& m) {
  group_grid(m, kRiddleOpeningGrid);
}
void position_hypnotic_gaze_sprite_grid_core(Machine& m) {
  group_grid(m, kHypnoticGazeGrid);
}
void position_curse_eye_sprite_grid_core(Machine& m) {
  group_grid(m, kCurseEyeGrid);
}
void position_riddle_flash_sprite_grid_core(Machine& m) {
  group_grid(m, kRiddleFlashGrid);
}
void position_telekinesis_sprite_grid_core(Machine& m) {
  group_grid(m, kTelekinesisGrid);
}
void position_hypnotic_gaze_portraits_sprite_grid_core(Machine& m) {
  group_grid(m, kGazePortraitsGrid);
}
void position_riddle_fade_sprite_grid_core(Machine& m) {
  group_grid(m, kRiddleFadeGrid);
}

// BL is only compared: 0xFF takes the grid away (through DS, which the song leaves on the ROM
// window, so nothing changes), anything else places it.
void position_song_effect_core(Machine& m) {
  if (m.bl() == 0xFF) return hide_placed_grid(m, kSongColumns, 0x0A0A);
  set_grid_anchor(m, 0, kSongLeft, kSongColumns);
  m.regs->cx = static_cast<std::uint16_t>(0x0A00 | m.rd8(m.regs->ss, kGridColumns));
  grid_position_core(m, false);
}

TAMROK_EFFECT_NEAR_NATIVE(prepare_riddle_opening_sprites)
TAMROK_EFFECT_NEAR_NATIVE(prepare_hypnotic_gaze_sprites)
TAMROK_EFFECT_NEAR_NATIVE(prepare_curse_eye_sprites)
TAMROK_EFFECT_NEAR_NATIVE(prepare_riddle_flash_sprites)
TAMROK_EFFECT_NEAR_NATIVE(prepare_hypnotic_gaze_portraits_sprites)
TAMROK_EFFECT_NEAR_NATIVE(prepare_telekinesis_sprites)
TAMROK_EFFECT_NEAR_NATIVE(prepare_riddle_fade_sprites)
TAMROK_EFFECT_NEAR_NATIVE(position_riddle_opening_effect)
TAMROK_EFFECT_NEAR_NATIVE(position_riddle_flash_effect)
TAMROK_EFFECT_NEAR_NATIVE(position_hypnotic_gaze_effect)
TAMROK_EFFECT_NEAR_NATIVE(reset_hypnotic_gaze_sprite_offsets)
TAMROK_EFFECT_NEAR_NATIVE(position_telekinesis_effect)
TAMROK_EFFECT_NEAR_NATIVE(position_curse_eye_effect)
TAMROK_EFFECT_NEAR_NATIVE(position_riddle_opening_sprite_grid)
TAMROK_EFFECT_NEAR_NATIVE(position_hypnotic_gaze_sprite_grid)
TAMROK_EFFECT_NEAR_NATIVE(position_curse_eye_sprite_grid)
TAMROK_EFFECT_NEAR_NATIVE(position_riddle_flash_sprite_grid)
TAMROK_EFFECT_NEAR_NATIVE(position_telekinesis_sprite_grid)
TAMROK_EFFECT_NEAR_NATIVE(position_hypnotic_gaze_portraits_sprite_grid)
TAMROK_EFFECT_NEAR_NATIVE(position_riddle_fade_sprite_grid)
TAMROK_EFFECT_NEAR_NATIVE(position_song_effect)

}  // namespace tamrok::game
