// Bank 0x37: the song, a block of 100 sprites (80 x 80 pixels) at the top centre of the battle
// screen whose tile words change every step, whatever the target. It is the common effect frame
// on its fixed grid, with its palette picked by the palette byte; its closing frame shows the
// last step's picture once more, since the take-away runs while DS still selects the ROM window.

#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/spell_effects/routines.h"

namespace tamrok::game {

namespace {

constexpr EffectSound kSongSounds[] = {{0x3E, 1ull << 1}};

// Palette 0x8B30 + 32 x the palette byte: bytes 1 and up read the tiles that follow.
constexpr EffectFrame kSong = grid_animation(0x375930, 0xDA, 256, 0x8B50, 0x8B30,
                                             position_song_effect_core, 0xAB50, 6, 11, kSongSounds);

}  // namespace

TAMROK_EFFECT_FRAME_ROUTINE(play_song_animation, kSong)

}  // namespace tamrok::game
