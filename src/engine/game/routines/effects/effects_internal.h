#pragma once

// What the battle effect animations of bank 0x37 share: their RAM, the animation scope that
// tells the host when an animation starts and ends, the frame wait on the counter at 0xDC18, the
// sprite grids, and the common frame most animations are built from (a set-up, a step loop with
// an optional per-step extra, a closing), driven by one constant row per animation.

#include <cstdint>
#include <optional>
#include <span>

#include "game/routines/battle/battle_state.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed_flow.h"
#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Segments the effects run in or call into ---
inline constexpr std::uint16_t kEffectSegment = 0x7000;         // bank 0x37
inline constexpr std::uint16_t kEffectLibrarySegment = 0x4000;  // bank 0x34
inline constexpr std::uint16_t kEffectSoundSegment = 0xD000;
inline constexpr std::uint16_t kRomWindow = 0x2000;     // the bank port 0xC2 selects
inline constexpr std::uint16_t kEffectTables = 0x8000;  // ROM bank 0x38: the animations' tables

// --- Effect RAM (segment 0; the target group and the action item are the battle's) ---
inline constexpr std::uint16_t kEffectPalette = 0xDC12;
inline constexpr std::uint16_t kWaitCounter = 0xDC18;
inline constexpr std::uint16_t kStepNumber = 0xDC19;
inline constexpr std::uint16_t kEffectPlacement = 0xDD73;
inline constexpr std::uint16_t kEnemyGroupCount = 0xD6D4;
inline constexpr std::uint16_t kPortraitGroup = 0xD70D;
inline constexpr std::uint16_t kTransformingMember = 0xD713;
// The grid anchor.
inline constexpr std::uint16_t kGridTop = 0xDCBB;
inline constexpr std::uint16_t kGridLeft = 0xDCBC;
inline constexpr std::uint16_t kGridRunning = 0xDCBD;
inline constexpr std::uint16_t kGridColumns = 0xDCBE;
inline constexpr std::uint16_t kGridFirstSlot = 0xDCBF;
// The shadow sprite table and the working palettes.
inline constexpr std::uint16_t kSpriteTable = 0xC000;
inline constexpr std::uint16_t kWorkingPalettes = 0xC400;
inline constexpr std::uint16_t kTargetPalettes = 0xC600;
// Tile words take sprite palette 4 (working palette 12) and the priority bit.
inline constexpr std::uint16_t kEffectTileOffset = 0x0800;
inline constexpr std::uint16_t kSpritePriority = 0x2000;

// Reports one animation to the host: event 12 {address, 0xDC12, 0xDBFC} when made, event 13
// {address, 0, 0} once, by `close` on the animation's own ways out or by the destructor while a
// cancelled fiber unwinds.
class AnimationScope {
 public:
  AnimationScope(Machine& machine, int rom_address);
  ~AnimationScope();
  AnimationScope(const AnimationScope&) = delete;
  AnimationScope& operator=(const AnimationScope&) = delete;

  // Event 13 now (at most once).
  void close();

 private:
  Machine* machine_;
  int rom_address_;
};

// A body of the system library with CS = 0x4000 for the call; false when it transferred control.
bool library_call(Machine& m, void (*body)(Machine&));
// Sound effect `id` (AX) through the sound driver with CS = 0xD000; false on a transfer.
bool effect_sound(Machine& m, std::uint16_t id);

// A battle screen routine of bank 0x36 through its body, with CS = 0x6000 during the call; false
// when it transferred control.
inline bool battle_screens_call(Machine& m, void (*body)(Machine&)) {
  return bank_call(m, Machine::code_segment_of(0x360000), body);
}

// The battle screens' repeated diagonal shake (bank 0x36): eight frames of its own, with no
// frame event, every register kept. False when it transferred control.
bool shake_battle_screen(Machine& m);

// Event 32 {5, 0, 0} and one far call of wait_vblank (0x4000:0x0009): one frame.
void present_effect_frame(Machine& m);

// One frame of a palette fade: working palettes from 0 one level toward the target palettes
// (palette_step_toward), the sprite table sent, the frame shown, then the palettes sent. The
// animations that fade this way differ only in what is set before the step and in the wait.
struct PaletteFade {
  std::uint16_t palettes;  // CX
  bool clears_ax = true;   // AX = 0; else AL only (the flare keeps AH)
  bool two_silent_frames = false;  // wait_frames of 2 instead of one frame shown with its event
};
bool palette_fade_frame(Machine& m, const PaletteFade& fade);
// `count` of them; false on a transfer.
bool palette_fade_frames(Machine& m, int count, const PaletteFade& fade);

// Port 0x05 <- 0 and port 0x06 <- `count` through AL: the first sprite and the number shown.
inline void show_effect_sprites(Machine& m, std::uint8_t count) {
  m.set_al(0);
  m.out8(0x05, 0);
  m.set_al(count);
  m.out8(0x06, count);
}

// For the animations outside the common frame: port 0xC2 <- `bank`, `tile_count` tiles from tile
// 0 at 0x2000:`tiles`, `palette_count` palettes from 0x2000:`palettes` into working palettes 12
// on. False when a callee transferred control.
bool load_effect_graphics(Machine& m, std::uint8_t bank, std::uint16_t tile_count,
                          std::uint16_t tiles, std::uint16_t palettes, std::uint16_t palette_count);
// The sprite table and the palettes sent, `sprites` shown from sprite 0; false on a transfer.
bool send_effect_tables(Machine& m, std::uint8_t sprites);
// A near call of this bank: false when the callee sent execution elsewhere (CS not 0x7000).
bool effect_call(Machine& m, void (*body)(Machine&));

// Both step counters cleared, and the animations' 36 work bytes from 0xDCEC (as the bank does it:
// two runs of 20 from 0xDCEC and 0xDCFC).
void clear_counters_and_work_area(Machine& m);

// Frames until the counter at 0xDC18 reaches `target`, counting it up (through 255 and 0 when
// it starts above). With `zero_segment` AX and DS are cleared and the counter is read through
// DS; otherwise through SS.
void sequence_wait(Machine& m, std::uint8_t target, bool zero_segment);

// The step number (0xDC19 in `segment`) read into AL and compared with `last`, then, below it,
// INC AL written back: the number it became, or none at the last step.
std::optional<std::uint8_t> advance_step(Machine& m, std::uint8_t last, std::uint16_t segment);
// How a step loop ends after its wait: the wait counter cleared, then the step advanced.
std::optional<std::uint8_t> end_step(Machine& m, std::uint8_t last, std::uint16_t segment);

// The tile words of one step: `count` words from ES:(base + stride x step number), plus DX, OR
// 0x2000, to SS:destination and every fourth byte on. Leaves AX the last word, SI and DI past
// the words and slots, CX 0.
void sequence_sprite_words(Machine& m, std::uint16_t base, std::uint16_t stride,
                           std::uint16_t destination, std::uint16_t count);

// The grid layout from the anchor (CH rows), from slot 0 or, with `offset`, from slot [0xDCBF].
void grid_position_core(Machine& m, bool offset);
// The grid hide: CH rows of [0xDCBE] sprites from slot 0, written through DS.
void hide_grid_core(Machine& m);
// The anchor of a grid: top Y, left X (the running X with it) and the columns.
void set_grid_anchor(Machine& m, std::uint8_t top, std::uint8_t left, std::uint8_t columns);
// A placement's take-away: the anchor below the screen with `columns`, then the hide of `cx`
// (rows x 256 + columns) from slot 0.
void hide_placed_grid(Machine& m, std::uint8_t columns, std::uint16_t cx);
// The standard 10 x 10 grid over the targeted enemy group (BL 0xFF hides it).
void target_grid_core(Machine& m);
// The enemy groups (RAM 0xD6D4) and, with two or three of them, the targeted group (0xDC00; else
// 0), each left in AL as it is read.
struct TargetLayout {
  std::uint8_t groups;
  std::uint8_t target;
};
TargetLayout read_target_layout(Machine& m);
// Its left X for a group count and a target group.
std::uint8_t target_grid_left(std::uint8_t groups, std::uint8_t target);
// How far the targeted group's grid stands from the single group's (0xD6D4, 0xDC00): the shift
// that moves the effects drawn for one group over the target (-64 to +64).
int layout_shift(Machine& m);
// The anchor's left and running X moved by `shift` (8-bit, wrapping).
void shift_anchor(Machine& m, int shift);

// The two shapes of animations that move several small objects.
struct ObjectSprites {
  std::uint16_t table;   // the frames' tile words in the ROM window
  std::uint8_t sprites;  // per object
  // Object n's first sprite is n x this (8-bit); 0: n x sprites. The 100-sprite pictures step
  // by 10, so that their groups overlap.
  std::uint8_t group_step = 0;
};
// The tile words of object AL for frame AH.
void object_sprites_core(Machine& m, const ObjectSprites& shape);
struct ObjectGrid {
  std::uint8_t columns;
  std::uint8_t rows;
  void (*adjust)(Machine&);  // may move the anchor, or hide; null when none
};
// Object AL's small grid at point AH of the position table at DS:SI.
void object_grid_core(Machine& m, const ObjectGrid& shape);

// A grid laid out from slot [0xDCBF], as every placement routine of the bank does it: the anchor
// at `top`, `left` with `columns`, CX = rows x 256 + columns, the anchor's adjustment (a near
// call; null when none), then the layout, CX kept. Nothing more after an adjustment that sent
// execution elsewhere (CS not 0x7000).
struct GridPlace {
  std::uint8_t top;
  std::uint8_t left;
  std::uint8_t columns;
  std::uint8_t rows;
  void (*adjust)(Machine&) = nullptr;
};
void place_grid_from_slot(Machine& m, const GridPlace& place);
// The point of a position table at DS:SI: its top Y, then its left X.
struct GridPoint {
  std::uint8_t top;
  std::uint8_t left;
};
GridPoint table_point(Machine& m);

// --- The common frame of an effect animation ---

struct EffectSound {
  std::uint8_t id;
  std::uint64_t steps;  // bit s: plays when the step number becomes s
};
// The sounds of `sounds` whose bit `next` is set, in their order; false on a transfer.
bool play_step_sounds(Machine& m, std::span<const EffectSound> sounds, std::uint8_t next);

struct EffectFrame {
  int address;  // the routine's ROM address, also the scope's
  std::uint8_t bank;
  std::uint16_t first_tile;
  std::uint16_t tile_count;
  std::uint16_t tile_source;
  std::uint16_t palette_table;  // + 32 x the effect palette byte
  std::uint16_t palette_count;
  void (*position)(Machine&);  // places the grid (BX 0) and hides it (BX 0xFF)
  std::uint16_t sprite_words;
  std::uint16_t sprite_count;
  std::uint8_t wait_target;  // frames per step - 1
  std::uint8_t last_step;
  std::span<const EffectSound> sounds;
  std::uint8_t end_sprite_count;
  bool clear_ds_each_step = false;    // each step begins with AX = 0, DS = 0
  bool wait_in_zero_segment = false;  // the wait clears AX and DS; counters through DS
  bool palettes_first = false;        // each step sends the palettes before the sprite table
  bool end_palettes = true;           // the closing sends the palettes too
  bool closing_frame = true;          // the closing waits one frame after it
  bool fixed_palette = false;         // the palette is the one at the table start, whatever byte
  bool caller_places = false;         // the caller's BL places (not 0xFF) or hides the grid
  bool registers_in_routine = false;  // kept by the routine, not pushed on the game stack
};

// The frame of a 10 x 10 grid animation from tile 0 with one palette into palette 12, 100
// sprites a step: the shape most animations share.
constexpr EffectFrame grid_animation(int address, std::uint8_t bank, std::uint16_t tile_count,
                                     std::uint16_t tile_source, std::uint16_t palette_table,
                                     void (*position)(Machine&), std::uint16_t sprite_words,
                                     std::uint8_t wait_target, std::uint8_t last_step,
                                     std::span<const EffectSound> sounds,
                                     std::uint8_t end_sprite_count = 100) {
  return {.address = address,
          .bank = bank,
          .first_tile = 0,
          .tile_count = tile_count,
          .tile_source = tile_source,
          .palette_table = palette_table,
          .palette_count = 1,
          .position = position,
          .sprite_words = sprite_words,
          .sprite_count = 100,
          .wait_target = wait_target,
          .last_step = last_step,
          .sounds = sounds,
          .end_sprite_count = end_sprite_count};
}

// The same frame loading the one palette at the table start, whatever the palette byte.
constexpr EffectFrame with_fixed_palette(EffectFrame frame) {
  frame.fixed_palette = true;
  return frame;
}

// Work an animation does beyond the frame at a new step (after its sounds). False when a callee
// has transferred control.
using StepExtra = bool (*)(Machine& m, const EffectFrame& frame);

// The pieces, each false when a callee has transferred control (event 13 then emitted, the
// pushed registers left on the game stack). `open_effect_frame` pushes the registers (PUSHA,
// DS, ES, SS) and loads; `load_effect_frame` only loads: the counters, the bank, the tiles, the
// palette, the grid placed, then AX = ES = 0x2000 and DX = 0x0800 for the steps.
bool open_effect_frame(Machine& m, const EffectFrame& frame, AnimationScope& scope);
bool load_effect_frame(Machine& m, const EffectFrame& frame, AnimationScope& scope);
bool run_effect_steps(Machine& m, const EffectFrame& frame, AnimationScope& scope,
                      StepExtra extra = nullptr);
// The grid hidden (BX 0xFF), the tables sent, port 0x06 at the end count, one more frame (where
// the frame has its closing frame).
bool close_effect_frame(Machine& m, const EffectFrame& frame, AnimationScope& scope);
// All three, for an animation that is the frame and nothing more.
void play_effect_frame(Machine& m, const EffectFrame& frame, StepExtra extra = nullptr);

// The native of a far-returning routine: its body, then RETF while CS is still 0x7000 (a callee
// that sent execution elsewhere leaves it there).
template <void (*Body)(Machine&)>
void effect_far_native(Machine& m) {
  Body(m);
  if (m.regs->cs == kEffectSegment) computed::far_return(m);
}

// The same for a near-returning routine.
template <void (*Body)(Machine&)>
void effect_near_native(Machine& m) {
  Body(m);
  if (m.regs->cs == kEffectSegment) computed::near_return(m);
}

// Defines the native `name` of the body `name_core`.
#define TAMROK_EFFECT_FAR_NATIVE(name) \
  void name(Machine& m) {              \
    effect_far_native<name##_core>(m); \
  }
#define TAMROK_EFFECT_NEAR_NATIVE(name) \
  void name(Machine& m) {               \
    effect_near_native<name##_core>(m); \
  }

// Defines the native `name` of the target grid placement at one of its ROM addresses (one body
// serves every copy the bank holds).
#define TAMROK_TARGET_GRID_NATIVE(name, address) \
  void name(Machine& m) {                        \
    effect_near_native<target_grid_core>(m);     \
  }

// Defines `name_core`, the common frame played with the row (and step extra) given, and its
// native `name`.
#define TAMROK_EFFECT_FRAME_ROUTINE(name, ...) \
  void name##_core(Machine& m) {               \
    play_effect_frame(m, __VA_ARGS__);         \
  }                                            \
  TAMROK_EFFECT_FAR_NATIVE(name)

}  // namespace tamrok::game
