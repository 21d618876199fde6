// Bank 0x37: the seven short battle effects the game plays from a table rather than code of
// their own (the hit and impact sprites of weapon attacks and five more). One body plays any of
// them from its row; each is still a routine at its own ROM address, reported to the host by
// that address.

#include <array>
#include <cstdint>

#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/routines.h"

namespace tamrok::game {

namespace {

struct SpriteSequence {
  std::uint8_t bank;
  std::uint8_t last_step;
  std::uint8_t wait_target;
  std::uint8_t end_sprite_count;
  std::uint16_t tile_source;
  std::uint16_t tile_count;
  std::uint16_t palette_table;
  std::uint16_t sprite_words;
  std::uint16_t position_routine;  // offset in bank 0x37 of the grid placement
  std::uint16_t sound;
  std::uint32_t sound_steps;  // bit s: plays when the step number becomes s
  std::uint8_t always_place;
  std::uint8_t wait_in_segment_0;
  std::uint8_t palettes_first;
  std::uint8_t end_palettes;
};

constexpr SpriteSequence kSpriteSequences[] = {
    {0xD7, 7, 3, 100, 0x0120, 41, 0x0000, 0x0640, 0x025A, 24, 0x8, 1, 1, 0, 1},
    {0xD7, 13, 3, 0, 0x0DC0, 72, 0x0C80, 0x16C0, 0x0463, 18, 0x444, 0, 0, 0, 0},
    {0xD7, 7, 2, 100, 0x23C0, 98, 0x2280, 0x3000, 0x0667, 24, 0x8, 0, 0, 1, 1},
    {0xDC, 8, 3, 100, 0x0120, 94, 0x0000, 0x0CE0, 0x1A01, 48, 0x2, 1, 0, 0, 1},
    {0xDC, 14, 1, 100, 0x14F0, 163, 0x13F0, 0x2950, 0x1BF8, 49, 0x2, 1, 0, 0, 1},
    {0xDA, 25, 1, 100, 0x0140, 214, 0x0000, 0x1C00, 0x2D81, 55, 0x2, 1, 0, 0, 1},
    {0xDB, 18, 2, 100, 0x4930, 250, 0x47F0, 0x6870, 0x6041, 65, 0x2, 1, 0, 0, 1},
};

constexpr int kEntries[] = {0x370160, 0x370360, 0x370570, 0x371900, 0x371B00, 0x372C80, 0x375F40};

// Every row names one of the copies of the target grid placement; anything else would place
// nothing.
constexpr bool places_target_grid(std::uint16_t offset) {
  for (const std::uint16_t o : {0x025A, 0x0463, 0x0667, 0x1A01, 0x1BF8, 0x2D81, 0x6041}) {
    if (o == offset) return true;
  }
  return false;
}

void no_placement(Machine&) {}

struct Frames {
  std::array<EffectSound, 7> sounds;
  std::array<EffectFrame, 7> frames;
};

constexpr Frames make_frames() {
  Frames f{};
  for (std::size_t r = 0; r < 7; ++r) {
    const SpriteSequence& s = kSpriteSequences[r];
    f.sounds[r] = {static_cast<std::uint8_t>(s.sound), s.sound_steps};
    EffectFrame& e = f.frames[r];
    e.address = kEntries[r];
    e.bank = s.bank;
    e.first_tile = 0;
    e.tile_count = s.tile_count;
    e.tile_source = s.tile_source;
    e.palette_table = s.palette_table;
    e.palette_count = 1;
    e.position = places_target_grid(s.position_routine) ? target_grid_core : no_placement;
    e.sprite_words = s.sprite_words;
    e.sprite_count = 100;
    e.wait_target = s.wait_target;
    e.last_step = s.last_step;
    e.end_sprite_count = s.end_sprite_count;
    e.wait_in_zero_segment = s.wait_in_segment_0 == 1;
    e.palettes_first = s.palettes_first == 1;
    e.end_palettes = s.end_palettes == 1;
    e.caller_places = s.always_place == 0;
    e.registers_in_routine = true;
  }
  return f;
}

const Frames kFrames = make_frames();

}  // namespace

void play_configured_sprite_sequence(Machine& m, unsigned row) {
  EffectFrame frame = kFrames.frames[row];
  frame.sounds = {&kFrames.sounds[row], 1};
  play_effect_frame(m, frame);
}

// Each effect's body plays its row; its native returns far.
#define TAMROK_CONFIGURED_EFFECT(name, row)  \
  void name##_core(Machine& m) {             \
    play_configured_sprite_sequence(m, row); \
  }                                          \
  TAMROK_EFFECT_FAR_NATIVE(name)
TAMROK_CONFIGURED_EFFECT(play_hit_sprite_effect, 0)
TAMROK_CONFIGURED_EFFECT(play_impact_sprite_effect, 1)
TAMROK_CONFIGURED_EFFECT(play_battle_effect_3, 2)
TAMROK_CONFIGURED_EFFECT(play_battle_effect_4, 3)
TAMROK_CONFIGURED_EFFECT(play_battle_effect_5, 4)
TAMROK_CONFIGURED_EFFECT(play_battle_effect_6, 5)
TAMROK_CONFIGURED_EFFECT(play_battle_effect_7, 6)
#undef TAMROK_CONFIGURED_EFFECT

}  // namespace tamrok::game
