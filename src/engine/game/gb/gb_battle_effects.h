#pragma once

// The Game Boy edition's battle effects as the capture recorded them: per frame, 64 line records
// that shift and recolour the battlefield picture, and a 224 × 64 sprite layer drawn over the
// portrait that receives the effect. The graphics swap loads them in the background at start-up
// and plays them, frame by frame, over the battlefield picture it composes itself.

#include <array>
#include <cstdint>
#include <vector>

namespace tamrok::game {

// How one effect line moves and recolours the battlefield: shifted by (dx, dy), or filled with
// grey `fill` when that is not negative; c[g] is the grey that grey g becomes.
struct GbEffectRow {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  std::int32_t fill = 0;
  std::array<std::uint8_t, 4> c{};
};

struct GbEffectFrame {
  static constexpr int kRows = 64;
  static constexpr int kWidth = 224;
  std::array<GbEffectRow, kRows> rows{};
  // 0 transparent, 1 white, 2 light grey, 3 dark grey, 4 black; line 0 first.
  std::array<std::uint8_t, kRows * kWidth> pixels{};
};

struct GbBattleEffect {
  std::vector<GbEffectFrame> frames;
};

namespace gb {

// The battlefield picture: screen lines 0-79 of the overlay.
inline constexpr int kBattlefieldLines = 80;
inline constexpr int kBattlefieldWidth = 224;
// The capture bounds one effect at 2,048 frames; all effects together are held to 32,768
// (about half a gigabyte) so that a damaged or modded table cannot claim more.
inline constexpr int kEffectMaxFrames = 2048;
inline constexpr std::int64_t kEffectsMaxFrames = 32768;
// An effect sheet holds eight 224 × 64 frames a band.
inline constexpr int kEffectSheetWidth = 1792;
inline constexpr int kEffectFramesPerBand = 8;

// Grey g (0 white … 3 black; above 3 counts as 3) as a 12-bit colour word, and back.
inline std::uint16_t grey_word(int g) {
  constexpr std::array<std::uint16_t, 4> kWords = {0xFFF, 0xAAA, 0x555, 0x000};
  return kWords[static_cast<std::size_t>(g < 0 ? 0 : g > 3 ? 3 : g)];
}
inline int grey_of(std::uint16_t word) {
  switch (word) {
    case 0x000:
      return 3;
    case 0x555:
      return 2;
    case 0xAAA:
      return 1;
    default:
      return 0;
  }
}

// The battle animation on which the action's effect plays; 0 when the action has no such pair.
std::uint32_t landing_animation(int action);
// Whether the animation only leads in to the action's own (a missile, a spell's opening).
bool lead_in_animation(std::uint32_t rom);
// The frames over which an effect starting on the animation is spread; 0 when not listed.
int animation_duration(std::uint32_t rom);

}  // namespace gb
}  // namespace tamrok::game
