// The vignette's light show, bank 0x3C (0x3C2D00-0x3C3295): everything but the player fades to
// black, a marker and a grid animate around the player, a white flash gives way to a column of
// sprites at the screen's centre, and after a second, shorter column the field is rebuilt. Five
// entries pass the variant (0-4) that picks the palettes and tile sets; the fifth adds a
// backdrop flourish. Its graphics lie in bank 0x3B (segment 0xB000) and in bank 0xF1.

#include "game/routines/field/field_loading/routines.h"
#include "game/routines/field/field_sprites/routines.h"
#include "game/routines/field/field_state/routines.h"
#include "game/routines/story/scene_effects.h"
#include "game/routines/story/scene_effects_internal.h"

namespace tamrok::game {

using namespace scene;

namespace {

constexpr std::uint16_t kVariant = kWorkArea;  // 0xD6FE
constexpr std::uint16_t kFirstCounter = 0xD700;
constexpr std::uint16_t kSecondCounter = 0xD702;
constexpr std::uint16_t kWalkerSwitch = 0xC811;
// The high byte of shadow sprite 6's tile word.
constexpr std::uint16_t kSprite6TileHigh = 0xC019;
constexpr std::uint16_t kPlayerX = 0xD522;
constexpr std::uint16_t kPlayerY = 0xD524;
constexpr std::uint16_t kBackdropColour = 0xFFE0;
constexpr std::uint16_t kBank3B = 0xB000;
constexpr std::uint8_t kColumnX = 0x68;
constexpr std::uint8_t kFlourishVariant = 4;

// One sweep of the backdrop: its start colour and its change per frame.
struct Sweep {
  std::uint16_t start;
  std::uint16_t step;
};
constexpr Sweep kSweeps[] = {{0x000, 0x111}, {0x00F, 0xFFFF}, {0xFFF, 0xFEEF}, {0xF00, 0x011}};

void clear_counters(Machine& m) {
  for (std::uint16_t word = kFirstCounter; word <= 0xD70C; word += 2) m.wr16(m.regs->ss, word, 0);
}

// A drawer's body between the PUSHA, PUSH DS, PUSH ES and their pops.
template <class Body>
void keeping_every_register(Machine& m, Body&& body) {
  const KeptRegisters kept = KeptRegisters::of(m);
  body();
  if (m.regs->cs == kSceneSegment) kept.restore(m);
}

void column_grid(Machine& m, std::uint16_t words, std::uint8_t rows, std::uint8_t y,
                 std::uint16_t added) {
  keeping_every_register(m, [&] {
    m.out8(0xC2, kGraphicsBank);
    (void)sprite_grid(m, kGraphicsSegment, words, 2, rows, kColumnX, y, added);
  });
}

bool call_in_bank(Machine& m, void (*body)(Machine&)) {
  body(m);
  return m.regs->cs == kSceneSegment;
}

// The first half's frame: marker, player, grid around the player, walkers, then the VBlank.
bool around_the_player(Machine& m) {
  return call_in_bank(m, draw_intro_vignette_marker_sprite_core) &&
         field(m, draw_player_sprite_core) &&
         call_in_bank(m, update_intro_vignette_grid_offsets_core) &&
         field(m, advance_player_animation_timers_core);
}

// The flash's frame: the large column and the first half's sprites, the VBlank and the DMA.
bool flash_frame(Machine& m) {
  return call_in_bank(m, draw_intro_vignette_large_grid_core) && around_the_player(m) &&
         scene::wait_vblank(m) && library(m, dma_palettes_core);
}

// The second half's frame after `more`: the small column, walkers, VBlank, DMA and a wait.
template <class More>
bool small_column_frame(Machine& m, std::uint16_t frames, More&& more) {
  return more() && call_in_bank(m, draw_intro_vignette_small_grid_core) &&
         field(m, advance_player_animation_timers_core) && scene::wait_vblank(m) &&
         library(m, dma_palettes_core) && wait_frames(m, frames);
}

bool fade_out_around_the_player(Machine& m) {
  return counted(m, 16, [&](std::uint16_t) {
    return palette_step(m, darken_palette_step_core, 0, 8) &&
           palette_step(m, darken_palette_step_core, 9, 7) && scene::wait_vblank(m) &&
           scene::read_keypad(m) && library(m, dma_palettes_core) && wait_frames(m, 4);
  });
}

bool first_half_loads(Machine& m, std::uint16_t variant) {
  const auto set = static_cast<std::uint16_t>(variant & 3);
  return load_from(m, kBank3B, 0x9E58, 0x80, 4, static_cast<std::uint16_t>(0x9DD8 + set * 32), 9,
                   kTargetPalettes) &&
         load_graphics(m, 0xC17C, 0x84, 120, static_cast<std::uint16_t>(0xC0DC + variant * 32), 10,
                       kTargetPalettes) &&
         load_graphics(m, 0xD45C, 0xEC, 54, static_cast<std::uint16_t>(0xD3BC + variant * 32), 11,
                       kTargetPalettes);
}

bool second_half_loads(Machine& m, std::uint16_t variant) {
  const auto set = static_cast<std::uint16_t>(variant & 3);
  return load_graphics(m, static_cast<std::uint16_t>(0xE354 + set * 0x600), 0x80, 48,
                       static_cast<std::uint16_t>(0xE2D4 + set * 32), 9, kTargetPalettes) &&
         load_graphics(m, 0xDC5C, 0xB0, 45, static_cast<std::uint16_t>(0xDBBC + variant * 32), 10,
                       kTargetPalettes);
}

// The player, the marker and the grid around him in the dark, then the white flash stepping
// back down to the targets while the large column plays.
bool first_half(Machine& m) {
  if (!counted(m, 16, [&](std::uint16_t) {
        return palette_step(m, palette_step_up_toward_core, 8, 3) &&
               call_in_bank(m, draw_intro_vignette_marker_sprite_core) &&
               field(m, draw_player_sprite_core) &&
               field(m, advance_player_animation_timers_core) && wait_frames(m, 3) &&
               library(m, dma_palettes_core);
      })) {
    return false;
  }
  if (!counted(m, 150,
               [&](std::uint16_t) { return around_the_player(m) && scene::wait_vblank(m); })) {
    return false;
  }
  if (!sound_effect(m, 102) || !fill_palettes(m, 0, 16, 0x0FFF, kWorkingPalettes)) return false;
  if (!scene::wait_vblank(m) || !library(m, dma_palettes_core) || !wait_frames(m, 30)) {
    return false;
  }
  // The white steps down in the first frame and in every eighth after it: 16 steps.
  if (!counted(m, 128, [&](std::uint16_t left) {
        if ((left & 7) == 0 &&
            !palette_step(m, step_selected_palettes_down_to_target_core, 0, 16)) {
          return false;
        }
        return flash_frame(m);
      })) {
    return false;
  }
  if (!counted(m, 60, [&](std::uint16_t) { return flash_frame(m); })) return false;
  return counted(m, 16, [&](std::uint16_t) {
    return palette_step(m, darken_palette_step_core, 0, 16) && flash_frame(m);
  });
}

bool second_half(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const auto count_up = [&](std::uint16_t word) {
    m.wr16(ss, word, computed::increment<std::uint16_t>(m, m.rd16(ss, word), false));
    return true;
  };
  if (!counted(m, 16, [&](std::uint16_t) {
        return small_column_frame(
            m, 3, [&] { return palette_step(m, palette_step_up_toward_core, 8, 3); });
      })) {
    return false;
  }
  if (!sound_effect(m, 102)) return false;
  // The middle column shows its frames 1 to 5; its frame 0 is never drawn.
  if (!counted(m, 5, [&](std::uint16_t) {
        return small_column_frame(m, 4, [&] {
          return count_up(kSecondCounter) && call_in_bank(m, draw_intro_vignette_middle_grid_core);
        });
      })) {
    return false;
  }
  if (!sound_effect(m, 106)) return false;
  if (!counted(m, 3, [&](std::uint16_t) {
        return small_column_frame(m, 8, [&] { return count_up(kFirstCounter); });
      })) {
    return false;
  }
  return counted(m, 16, [&](std::uint16_t) {
    return small_column_frame(m, 3,
                              [&] { return palette_step(m, brighten_palette_step_core, 0, 16); });
  });
}

// Four sweeps of the backdrop colour with every layer off, 16 frames each.
bool flourish(Machine& m) {
  if (!wait_frames(m, 5)) return false;
  bool first = true;
  for (const Sweep& sweep : kSweeps) {
    if (!first && !wait_frames(m, 4)) return false;
    first = false;
    if (!sound_effect(m, 156)) return false;
    std::uint16_t colour = sweep.start;
    m.regs->bx = colour;
    if (!counted(m, 16, [&](std::uint16_t) {
          if (!scene::wait_vblank(m)) return false;
          m.regs->bx = colour;
          m.set_al(0x00);
          m.out8(0x00, 0x00);
          m.set_al(0xF0);
          m.out8(0x01, 0xF0);
          m.wr16(m.regs->ss, kBackdropColour, colour);
          colour = computed::add<std::uint16_t>(m, colour, sweep.step, 0);
          m.regs->bx = colour;
          return true;
        })) {
      return false;
    }
  }
  return true;
}

}  // namespace

void play_intro_vignette_scene_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  if (!field(m, backup_field_display_core)) return;
  m.wr16(ss, kVariant, m.regs->ax);
  clear_counters(m);
  m.wr8(ss, kWalkerSwitch, 0);
  m.wr8(ss, kSprite6TileHigh, 1);
  // Palette 8, the player's, keeps its colours while every other palette goes black.
  if (!fade_out_around_the_player(m)) return;
  if (!fill_screen_map(m, 0, 0x01FF) || !fill_screen_map(m, 1, 0x01FF)) return;
  if (!fill_palettes(m, 0, 8, 0, kTargetPalettes) || !fill_palettes(m, 9, 7, 0, kTargetPalettes)) {
    return;
  }
  const std::uint16_t variant = m.rd16(ss, kVariant);
  if (!first_half_loads(m, variant) || !first_half(m)) return;
  if (!second_half_loads(m, variant)) return;
  clear_counters(m);
  if (!second_half(m)) return;
  if (m.rd8(ss, kVariant) == kFlourishVariant && !flourish(m)) return;
  if (!wait_frames(m, 75)) return;
  m.wr8(ss, kWalkerSwitch, 1);
  m.wr8(ss, kSprite6TileHigh, 1);
  if (!field(m, restore_field_after_menu_core)) return;
  (void)field(m, fade_field_to_target_core);
}

void play_intro_vignette_scene(Machine& m) {
  play_intro_vignette_scene_core(m);
  near_return_in_scene_bank(m);
}

#define TAMROK_VIGNETTE_ENTRY(name, variant) \
  void name##_core(Machine& m) {             \
    m.regs->ax = variant;                    \
    play_intro_vignette_scene_core(m);       \
  }                                          \
  void name(Machine& m) {                    \
    name##_core(m);                          \
    near_return_in_scene_bank(m);            \
  }

TAMROK_VIGNETTE_ENTRY(play_intro_vignette_first_variant, 0)
TAMROK_VIGNETTE_ENTRY(play_intro_vignette_second_variant, 1)
TAMROK_VIGNETTE_ENTRY(play_intro_vignette_third_variant, 2)
TAMROK_VIGNETTE_ENTRY(play_intro_vignette_fourth_variant, 3)
TAMROK_VIGNETTE_ENTRY(play_intro_vignette_fifth_variant, 4)

#undef TAMROK_VIGNETTE_ENTRY

// Frame (counter / 4) mod 4 of four, 2 x 10 sprites from y = 0xE3, 29 lines above the top edge.
void draw_intro_vignette_large_grid_core(Machine& m) {
  const auto frame = static_cast<std::uint16_t>((m.rd16(m.regs->ss, kVblankCounter) >> 2) & 3);
  column_grid(m, static_cast<std::uint16_t>(0xDB1C + frame * 40), 10, 0xE3, 0x16EC);
}

void draw_intro_vignette_large_grid(Machine& m) {
  draw_intro_vignette_large_grid_core(m);
  near_return_in_scene_bank(m);
}

void draw_intro_vignette_middle_grid_core(Machine& m) {
  const std::uint8_t frame = m.rd8(m.regs->ss, kSecondCounter);
  column_grid(m, static_cast<std::uint16_t>(0xE1FC + frame * 36), 9, 0x40, 0x14B0);
}

void draw_intro_vignette_middle_grid(Machine& m) {
  draw_intro_vignette_middle_grid_core(m);
  near_return_in_scene_bank(m);
}

void draw_intro_vignette_small_grid_core(Machine& m) {
  const std::uint8_t frame = m.rd8(m.regs->ss, kFirstCounter);
  column_grid(m, static_cast<std::uint16_t>(0xFB54 + frame * 24), 6, 0x18, 0x1280);
}

void draw_intro_vignette_small_grid(Machine& m) {
  draw_intro_vignette_small_grid_core(m);
  near_return_in_scene_bank(m);
}

// One 16 x 16 sprite 16 lines above the player.
void draw_intro_vignette_marker_sprite_core(Machine& m) {
  keeping_every_register(m, [&] {
    const std::uint16_t ss = m.regs->ss;
    m.set_bl(m.rd8(ss, kPlayerX));
    m.regs->ax = computed::subtract<std::uint16_t>(m, m.rd16(ss, kPlayerY), 16, 0);
    m.set_bh(m.al());
    (void)sprite_16x16(m, 0x1280);
  });
}

void draw_intro_vignette_marker_sprite(Machine& m) {
  draw_intro_vignette_marker_sprite_core(m);
  near_return_in_scene_bank(m);
}

// The grid's frame runs 0 to 6, then 4, 5, 6 again, a frame every eighth call.
void update_intro_vignette_grid_offsets_core(Machine& m) {
  keeping_every_register(m, [&] {
    const std::uint16_t ss = m.regs->ss;
    m.out8(0xC2, kGraphicsBank);
    m.wr16(ss, kFirstCounter,
           computed::increment<std::uint16_t>(m, m.rd16(ss, kFirstCounter), false));
    if (m.rd16(ss, kFirstCounter) >= 8) {
      m.wr16(ss, kFirstCounter, 0);
      m.wr16(ss, kSecondCounter,
             computed::increment<std::uint16_t>(m, m.rd16(ss, kSecondCounter), false));
      if (m.rd16(ss, kSecondCounter) == 7) m.wr16(ss, kSecondCounter, 4);
    }
    const auto words = static_cast<std::uint16_t>(0xD07C + m.rd8(ss, kSecondCounter) * 64);
    m.regs->ax = computed::subtract<std::uint16_t>(m, m.rd16(ss, kPlayerX), 24, 0);
    const std::uint8_t left = m.al();
    m.regs->ax = computed::subtract<std::uint16_t>(m, m.rd16(ss, kPlayerY), 20, 0);
    (void)sprite_grid(m, kGraphicsSegment, words, 8, 4, left, m.al(), 0x1484);
  });
}

void update_intro_vignette_grid_offsets(Machine& m) {
  update_intro_vignette_grid_offsets_core(m);
  near_return_in_scene_bank(m);
}

}  // namespace tamrok::game
