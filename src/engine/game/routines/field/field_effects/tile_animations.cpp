// The field maps' tile animations, bank 0x35 (0x3595DB-0x35A276): twenty-six per-frame handlers
// that the map-effect table names, each rewriting a few 128-byte blocks of tile RAM from 0x8000
// with the frames of strips kept in banks 0xCB, 0xCC and 0xEB-0xED. They share one mechanism: a
// delay counter (RAM 0xD51F) reloaded with the handler's period, a frame counter n (RAM 0xD51E)
// stepped at each reload, and at each step the handler's groups of general DMA copies.

#include <span>

#include "game/routines/field/field_effects/animation_steps.h"
#include "game/routines/field/field_effects/routines.h"
#include "game/routines/field/story_state/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kTileDelay = 0xD51F;
constexpr std::uint16_t kTileFrame = 0xD51E;
constexpr std::uint16_t kMap = 0xD0DC;
constexpr std::uint8_t kSameBank = 0;    // no port 0xC2 write before the group
constexpr std::uint16_t kContinues = 0;  // DI stays where the group before left it
constexpr std::uint8_t kFullRate = 0;    // the frame follows n
constexpr std::uint8_t kHalfRate = 1;    // the frame follows n >> 1
constexpr std::uint8_t kProgressMap = 0x7A;
constexpr std::uint8_t kProgressCounter = 6;
constexpr std::uint8_t kProgressStage = 14;

// A group of copies: `strips` blocks, strip k's frame f from base + k × spacing + f × 0x80 of
// `bank`, to DI, DI + 0x80 …; f = (n >> rate) & mask.
struct TileGroup {
  std::uint8_t bank;
  std::uint8_t mask;
  std::uint8_t rate;
  std::uint16_t base;
  std::uint8_t strips;
  std::uint16_t spacing;
  std::uint16_t destination;
};

// Steps 1-3 of every handler: the countdown (AL the value it leaves) and, on a step, n + 1.
// `frames` is 0 where n wraps at 256, else the count n is kept below.
bool tile_step_due(Machine& m, std::uint8_t reload, std::uint8_t frames = 0) {
  const bool due = map_animation::count_down(m, kTileDelay, reload);
  m.set_al(m.rd8(m.regs->ss, kTileDelay));
  if (!due) return false;
  if (frames != 0) {
    m.regs->ax = map_animation::step_frame_counter(m, kTileFrame, frames);
  } else {
    m.wr8(m.regs->ss, kTileFrame, static_cast<std::uint8_t>(m.rd8(m.regs->ss, kTileFrame) + 1));
  }
  return true;
}

// The copies of one group. Every strip ends with ADD SI, ADD DI and DEC CX, so the flags a step
// leaves are those of its last DEC CX (CF from the ADD to DI) whatever came before.
void copy_tile_group(Machine& m, const TileGroup& g) {
  emu::V30MZRegisters& r = *m.regs;
  if (g.bank != kSameBank) {
    m.set_al(g.bank);
    m.out8(0xC2, g.bank);
    r.ds = map_animation::kBankWindow;
    r.es = r.ss;
  }
  r.ax = m.rd8(r.ss, kTileFrame);
  const auto frame = static_cast<std::uint16_t>((r.ax >> g.rate) & g.mask);
  r.si = static_cast<std::uint16_t>(g.base + frame * map_animation::kBlockBytes);
  if (g.destination != kContinues) r.di = g.destination;
  r.cx = g.strips;
  do {
    map_animation::send_tile_block(m);
    r.ax = map_animation::kBlockBytes;  // the length pair, then AL = 0x80 for the start port
    r.si = computed::add<std::uint16_t>(m, r.si, g.spacing, 0);
    r.di = computed::add<std::uint16_t>(m, r.di, map_animation::kBlockBytes, 0);
    r.cx = computed::increment<std::uint16_t>(m, r.cx, true);
  } while (r.cx != 0);
}

void copy_tile_groups(Machine& m, std::span<const TileGroup> groups) {
  for (const TileGroup& g : groups) copy_tile_group(m, g);
}

// One handler: its period and its groups, in the order the game copies them.
void animate_tiles(Machine& m, std::uint8_t reload, std::span<const TileGroup> groups,
                   std::uint8_t frames = 0) {
  if (tile_step_due(m, reload, frames)) copy_tile_groups(m, groups);
}

// The first copies of the progress-dependent handler: on map 0x7A at story stage 14 a group of
// four 16-frame strips and a block of the 32-frame strip (its bank written again), elsewhere the
// 32-frame strip's block in all five places.
constexpr TileGroup kProgressFirst[] = {
    {0xEC, 15, kFullRate, 0x4000, 4, 0x800, 0x8000},
    {0xEC, 31, kFullRate, 0x0000, 1, 0x000, kContinues},
};
constexpr TileGroup kPlainFirst[] = {{0xEC, 31, kFullRate, 0x0000, 5, 0x000, 0x8000}};
constexpr TileGroup kProgressRest[] = {
    {kSameBank, 3, kFullRate, 0x1000, 12, 0x200, kContinues},
    {kSameBank, 1, kFullRate, 0x2800, 17, 0x100, kContinues},
};

}  // namespace

// Each handler's body runs the mechanism on its own row: period, then groups {bank, frame mask,
// rate, base, strips, spacing, destination}. The native returns near while CS is still bank
// 0x35's.
#define TAMROK_TILE_ANIMATION(name, reload, ...)               \
  void name##_core(Machine& m) {                               \
    static constexpr TileGroup kGroups[] = {__VA_ARGS__};      \
    animate_tiles(m, reload, kGroups);                         \
  }                                                            \
  void name(Machine& m) {                                      \
    name##_core(m);                                            \
    if (m.regs->cs == kFieldSegment) computed::near_return(m); \
  }

TAMROK_TILE_ANIMATION(animate_field_mixed_four_frame_tiles, 8,
                      {0xEB, 3, kFullRate, 0x0000, 3, 0x200, 0x8000},
                      {0xED, 1, kHalfRate, 0x0000, 1, 0x100, 0x8180})
TAMROK_TILE_ANIMATION(animate_field_half_rate_two_frame_tiles, 10,
                      {0xED, 1, kHalfRate, 0x0100, 2, 0x100, 0x8000})
TAMROK_TILE_ANIMATION(animate_field_nine_strip_two_frame_tiles, 8,
                      {0xEC, 1, kFullRate, 0xF580, 9, 0x100, 0x8000},
                      {0xED, 1, kHalfRate, 0x0300, 3, 0x100, 0x8480})
TAMROK_TILE_ANIMATION(animate_field_mixed_eight_frame_tiles, 8,
                      {0xEB, 7, kFullRate, 0x0600, 5, 0x400, 0x8000},
                      {kSameBank, 1, kFullRate, 0x1A00, 6, 0x100, kContinues},
                      {0xED, 1, kHalfRate, 0x0600, 1, 0x100, 0x8580})
TAMROK_TILE_ANIMATION(animate_field_nine_strip_four_frame_tiles, 8,
                      {0xEB, 3, kFullRate, 0x2E00, 9, 0x200, 0x8000})
TAMROK_TILE_ANIMATION(animate_field_three_strip_eight_frame_tiles, 8,
                      {0xEB, 7, kFullRate, 0x4000, 3, 0x400, 0x8000})
TAMROK_TILE_ANIMATION(animate_field_two_strip_eight_frame_tiles, 8,
                      {0xEB, 7, kFullRate, 0x5800, 2, 0x400, 0x8000})
TAMROK_TILE_ANIMATION(animate_field_four_strip_eight_frame_tiles, 8,
                      {0xEB, 7, kFullRate, 0x6800, 4, 0x400, 0x8000})
TAMROK_TILE_ANIMATION(animate_field_alternate_two_strip_tiles, 8,
                      {0xEB, 7, kFullRate, 0x8800, 2, 0x400, 0x8000})
TAMROK_TILE_ANIMATION(animate_field_five_strip_eight_frame_tiles, 8,
                      {0xCB, 7, kFullRate, 0x0000, 5, 0x400, 0x8000})
TAMROK_TILE_ANIMATION(animate_field_three_strip_sixteen_frame_tiles, 6,
                      {0xCB, 15, kFullRate, 0x2800, 3, 0x800, 0x8000})
TAMROK_TILE_ANIMATION(animate_field_six_strip_two_frame_tiles, 8,
                      {0xED, 1, kFullRate, 0x6D00, 6, 0x100, 0x8000})
TAMROK_TILE_ANIMATION(animate_field_fast_sixteen_frame_tiles, 4,
                      {0xED, 15, kFullRate, 0x1500, 3, 0x800, 0x8000})
TAMROK_TILE_ANIMATION(animate_field_fast_two_strip_four_frame_tiles, 4,
                      {0xEC, 3, kFullRate, 0xF180, 2, 0x200, 0x8000})
TAMROK_TILE_ANIMATION(animate_field_alternate_fast_four_frame_tiles, 4,
                      {0xCB, 3, kFullRate, 0x4000, 2, 0x200, 0x8000})
TAMROK_TILE_ANIMATION(animate_field_mixed_sixteen_frame_tiles, 4,
                      {0xED, 15, kFullRate, 0x2D00, 3, 0x800, 0x8000},
                      {kSameBank, 7, kFullRate, 0x4500, 7, 0x400, kContinues})
TAMROK_TILE_ANIMATION(animate_field_fast_single_four_frame_strip, 4,
                      {0xEC, 3, kFullRate, 0xEF80, 1, 0x200, 0x8000})
TAMROK_TILE_ANIMATION(animate_field_single_thirty_two_frame_strip, 6,
                      {0xEB, 31, kFullRate, 0x9800, 1, 0x1000, 0x8000})
TAMROK_TILE_ANIMATION(animate_field_four_rate_tile_groups, 8,
                      {0xEC, 15, kFullRate, 0x6800, 1, 0x800, 0x8000},
                      {kSameBank, 3, kFullRate, 0x7000, 7, 0x200, kContinues},
                      {kSameBank, 15, kFullRate, 0x7E00, 4, 0x800, kContinues},
                      {kSameBank, 7, kFullRate, 0x9E00, 2, 0x400, kContinues})
TAMROK_TILE_ANIMATION(animate_field_six_tick_mixed_tiles, 6,
                      {0xEC, 15, kFullRate, 0xA800, 4, 0x800, 0x8000},
                      {kSameBank, 1, kFullRate, 0xC800, 2, 0x100, kContinues})
TAMROK_TILE_ANIMATION(animate_field_slow_six_strip_tiles, 12,
                      {0xED, 1, kFullRate, 0xB300, 6, 0x100, 0x8000})
TAMROK_TILE_ANIMATION(animate_field_half_rate_four_frame_tiles, 8,
                      {0xED, 1, kFullRate, 0x7300, 2, 0x100, 0x8000},
                      {kSameBank, 3, kHalfRate, 0x7500, 21, 0x200, kContinues})
TAMROK_TILE_ANIMATION(animate_field_mixed_four_and_two_frame_tiles, 6,
                      {0xEC, 3, kFullRate, 0xCA00, 1, 0x200, 0x8000},
                      {kSameBank, 1, kFullRate, 0xCC00, 4, 0x100, kContinues})
TAMROK_TILE_ANIMATION(animate_field_alternate_four_strip_tiles, 8,
                      {0xEC, 7, kFullRate, 0xD000, 4, 0x400, 0x8000})

#undef TAMROK_TILE_ANIMATION

// The one handler whose n runs 0-3: AX = 0, AL = n + 1, 0 from 4 on.
void animate_field_single_four_frame_tile_strip_core(Machine& m) {
  static constexpr TileGroup kGroups[] = {{0xCC, 3, kFullRate, 0x0000, 1, 0x200, 0x8000}};
  animate_tiles(m, 6, kGroups, 4);
}

void animate_field_single_four_frame_tile_strip(Machine& m) {
  animate_field_single_four_frame_tile_strip_core(m);
  if (m.regs->cs == kFieldSegment) computed::near_return(m);
}

void animate_field_progress_dependent_tiles_core(Machine& m) {
  if (!tile_step_due(m, 8)) return;
  emu::V30MZRegisters& r = *m.regs;
  r.ds = map_animation::kBankWindow;
  r.ax = r.ss;
  r.es = r.ss;
  m.set_al(m.rd8(r.ss, kMap));
  bool progress = false;
  if (m.al() == kProgressMap) {
    m.set_al(kProgressCounter);
    read_packed_progress_core(m);
    progress = m.al() == kProgressStage;
  }
  copy_tile_groups(m, progress ? std::span<const TileGroup>(kProgressFirst)
                               : std::span<const TileGroup>(kPlainFirst));
  copy_tile_groups(m, kProgressRest);
}

void animate_field_progress_dependent_tiles(Machine& m) {
  animate_field_progress_dependent_tiles_core(m);
  if (m.regs->cs == kFieldSegment) computed::near_return(m);
}

}  // namespace tamrok::game
