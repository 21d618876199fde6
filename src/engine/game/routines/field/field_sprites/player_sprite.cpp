// The player's sprite and the field frame's animation timers, bank 0x35 (0x350163-0x350295). The
// player is one 16 × 16 character of four hardware sprites at a fixed screen position; its pose
// goes to tiles 16-19 or 20-23, alternating each frame, so the tiles on display are never
// rewritten while they are shown.

#include "game/data/reads/table_reads.h"
#include "game/routines/field/field_map/routines.h"
#include "game/routines/field/field_sprites/routines.h"
#include "game/routines/field/field_sprites/sprite_sets.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

// Sets up and draws the player's sprite and steps the animation timers of the field.
// advance_player_animation_timers_core sends off the sprite entries gathered so far, resets their
// count and flips the tile toggle; drawing afterwards fills entries from 0 again and uses the
// tiles the toggle now selects. draw_player_sprite_core copies the current pose into those tiles,
// writes four entries and raises the count at kSpritesUsed. The people's drawing uses the same
// count, toggle and people frame.
constexpr std::uint16_t kShadowSprites = 0xC000;
constexpr std::uint16_t kTargetPalettes = 0xC600;
constexpr std::uint16_t kVblankCounter = 0xC80C;
constexpr std::uint16_t kSpritesUsed = 0xC80F;
constexpr std::uint16_t kFacing = 0xC810;
constexpr std::uint16_t kWalkAnimation = 0xC811;
constexpr std::uint16_t kTileToggle = 0xD500;
constexpr std::uint16_t kPlayerSet = 0xD520;
constexpr std::uint16_t kPlayerPose = 0xD521;
constexpr std::uint16_t kPlayerX = 0xD522;
constexpr std::uint16_t kPlayerY = 0xD524;
constexpr std::uint16_t kWalkFrame = 0xD526;
constexpr std::uint16_t kWalkCountdown = 0xD527;
constexpr std::uint16_t kMotionSpeed = 0xD528;
constexpr std::uint16_t kPeopleFrame = 0xD5A3;
constexpr std::uint16_t kPeopleCountdown = 0xD5A4;
constexpr std::uint16_t kTravelMode = 0xD0D6;
constexpr std::uint16_t kFirstRace = 0xD005;
constexpr std::uint16_t kPlayerCell = 0xD0DD;
constexpr std::uint16_t kPlayerTiles = 0x4200;
constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kVehicleSets = 0x0321;
constexpr std::uint16_t kFacingPoses = 0x0324;
constexpr std::uint16_t kMonsterTypes = 0x76E8;
constexpr std::uint8_t kCountdown = 0x20;
constexpr std::uint8_t kHalfHidden = 0x40;  // cell flag: the lower half is behind the scenery
constexpr std::uint8_t kFlickering = 0x20;  // cell flag: the lower half flickers

}  // namespace

void copy_sprite_palette_core(Machine& m, std::uint16_t set, std::uint16_t row,
                              std::uint16_t palette) {
  // The direction flag stays clear after the call, which later string-style copies such as
  // move_records depend on.
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~emu::V30MZ::kDF);
  const std::uint16_t offset = sprite_sets::palette_rows(m, set);
  const std::uint16_t segment = sprite_sets::data_segment(m, set);
  // A row is 16 colours of two bytes, 32 bytes in all, so palette 8 starts at 0xC700.
  for (int i = 0; i < 16; ++i) {
    const std::uint16_t colour =
        m.rd16(segment, static_cast<std::uint16_t>(offset + 32 * row + 2 * i));
    m.wr16(m.regs->ss, static_cast<std::uint16_t>(kTargetPalettes + 32 * palette + 2 * i), colour);
  }
}

void initialize_player_sprite_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  // 104 and 64 centre the 16 × 16 figure on the 224 × 144 screen.
  m.wr16(ss, kPlayerX, 0x0068);
  m.wr16(ss, kPlayerY, 0x0040);
  m.wr8(ss, kPlayerPose,
        m.rd8(kFieldSegment, static_cast<std::uint16_t>(kFacingPoses + m.rd8(ss, kFacing))));
  m.wr8(ss, kWalkFrame, 0);
  m.wr8(ss, kWalkCountdown, kCountdown);
  const std::uint8_t travel = m.rd8(ss, kTravelMode);
  std::uint8_t set = 0;
  std::uint8_t row = 0;
  if (travel != 0) {
    // Travel modes count from 1, so mode 1 reads the first byte of the table. Vehicles use palette
    // row 0.
    set = m.rd8(kFieldSegment, static_cast<std::uint16_t>(kVehicleSets + travel - 1));
  } else {
    // On foot the player looks like the first member: the race picks a pair of bytes, sprite set
    // and then palette row.
    const std::uint8_t race = m.rd8(ss, kFirstRace);
    const auto at = static_cast<std::uint16_t>(kMonsterTypes + 2 * race);
    set = table_at(m, Table::monster_graphics, 0x9000, at);
    row = table_at(m, Table::monster_graphics, 0x9000, static_cast<std::uint16_t>(at + 1));
  }
  m.wr8(ss, kPlayerSet, set);
  // Only the low six bits number the set. The stored byte keeps its upper bits, so
  // draw_player_sprite_core has to mask it again.
  copy_sprite_palette_core(m, set & 0x3F, row, 8);
}

void initialize_player_sprite(Machine& m) {
  initialize_player_sprite_core(m);
  computed::far_return(m);
}

void draw_player_sprite_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t toggle = m.rd8(ss, kTileToggle);
  const std::uint8_t pose_byte = m.rd8(ss, kPlayerPose);
  auto pose = static_cast<std::uint8_t>(pose_byte & 0x3F);
  // Bit 6 marks a pose with two frames; the walk frame, 0 or 1, then picks between neighbouring
  // poses.
  if (pose_byte & 0x40) pose = static_cast<std::uint8_t>(pose + m.rd8(ss, kWalkFrame));
  const std::uint16_t set = m.rd8(ss, kPlayerSet) & 0x3F;
  const std::uint16_t offset = sprite_sets::poses(m, set);
  const std::uint16_t segment = sprite_sets::data_segment(m, set);
  // The 64 words are four tiles of 32 bytes. With toggle 1 they go to 0x4280, which is tile 20, so
  // this address and the tile number below must change together.
  for (int i = 0; i < 64; ++i) {
    const std::uint16_t word = m.rd16(
        segment, static_cast<std::uint16_t>(offset + sprite_sets::kPoseBytes * pose + 2 * i));
    m.wr16(0, static_cast<std::uint16_t>(kPlayerTiles + 0x80 * toggle + 2 * i), word);
  }
  const std::uint8_t n = m.rd8(ss, kSpritesUsed);
  const auto tile = static_cast<std::uint8_t>(0x10 + 4 * toggle);
  const auto x = static_cast<std::uint8_t>(m.rd16(ss, kPlayerX));
  const auto y = static_cast<std::uint8_t>(m.rd16(ss, kPlayerY));
  // Tiles run left to right, then down. The upper pair has to come first, because a count of two
  // keeps only the first two entries.
  const std::uint8_t quarters[4][3] = {
      {tile, y, x},
      {static_cast<std::uint8_t>(tile + 1), y, static_cast<std::uint8_t>(x + 8)},
      {static_cast<std::uint8_t>(tile + 2), static_cast<std::uint8_t>(y + 8), x},
      {static_cast<std::uint8_t>(tile + 3), static_cast<std::uint8_t>(y + 8),
       static_cast<std::uint8_t>(x + 8)},
  };
  const auto first = static_cast<std::uint16_t>(kShadowSprites + 4 * n);
  for (int i = 0; i < 4; ++i) {
    const auto at = static_cast<std::uint16_t>(first + 4 * i);
    m.wr8(ss, at, quarters[i][0]);
    m.wr8(ss, static_cast<std::uint16_t>(at + 1), 0);  // sprite palette 8
    m.wr8(ss, static_cast<std::uint16_t>(at + 2), quarters[i][1]);
    m.wr8(ss, static_cast<std::uint16_t>(at + 3), quarters[i][2]);
  }
  if (m.hooks != nullptr && m.hooks->player_sprite_hook != nullptr) {
    m.hooks->player_sprite_hook(m, first);
  }
  const std::uint16_t cell = m.rd16(ss, kPlayerCell);
  // The cell word holds x in its low byte and y in its high byte.
  const std::uint8_t flags = map_tile_flags_byte_core(m, static_cast<std::uint8_t>(cell),
                                                      static_cast<std::uint8_t>(cell >> 8));
  // The group records where the four entries start, and its mark is 1 on a flickering cell, even
  // in a frame that counts all four.
  m.wsc->live_sprite_groups[0] = {n, tile, static_cast<std::uint8_t>((flags >> 5) & 1)};
  // Counting two entries leaves the lower pair to be overwritten: the player's lower half hides
  // behind the scenery, or flickers on cells that mark it so.
  int counted = 4;
  // Flickering is tested first, so a cell with both flags flickers instead of staying half hidden.
  if (flags & kFlickering) {
    counted = (m.rd16(ss, kVblankCounter) & 1) ? 2 : 4;
  } else if (flags & kHalfHidden) {
    counted = 2;
  }
  m.wr8(ss, kSpritesUsed, static_cast<std::uint8_t>(n + counted));
}

void draw_player_sprite(Machine& m) {
  draw_player_sprite_core(m);
  computed::far_return(m);
}

void advance_player_animation_timers_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  // The table and its count must go out before the count is reset below, or the entries drawn
  // since the last call would be lost. Port 0x05 is the first sprite shown and port 0x06 the
  // number of them.
  dma_sprite_table_core(m);
  m.out8(0x05, 0);
  m.out8(0x06, m.rd8(ss, kSpritesUsed));
  m.wr8(ss, kSpritesUsed, 0);
  // This turns 0 into 1 and 1 into 0, and from then on drawing writes to the other set of tiles.
  m.wr8(ss, kTileToggle, static_cast<std::uint8_t>(1 & ~m.rd8(ss, kTileToggle)));
  // With the animation off both countdowns stand still, the people's included, but the sprite
  // table has already been sent and the toggle flipped.
  if (m.rd8(ss, kWalkAnimation) == 0) {
    m.regs->ax = 0x0200;
    return;
  }
  const std::uint8_t countdown = m.rd8(ss, kWalkCountdown);
  const std::uint8_t speed = m.rd8(ss, kMotionSpeed);
  // At speed 4 the countdown falls from 32 to 0 in eight calls and the ninth flips the frame. The
  // remainder is dropped at the reload, and at speed 0 the frame never changes.
  if (countdown < speed) {
    m.wr8(ss, kWalkFrame, static_cast<std::uint8_t>(1 & ~m.rd8(ss, kWalkFrame)));
    m.wr8(ss, kWalkCountdown, kCountdown);
  } else {
    m.wr8(ss, kWalkCountdown, static_cast<std::uint8_t>(countdown - speed));
  }
  // The people's frame flips every 32 calls, whatever the player's speed. A countdown that starts
  // at 0 wraps to 255 and takes 256 calls to its first flip.
  auto people = static_cast<std::uint8_t>(m.rd8(ss, kPeopleCountdown) - 1);
  if (people == 0) {
    m.wr8(ss, kPeopleFrame, static_cast<std::uint8_t>(1 & ~m.rd8(ss, kPeopleFrame)));
    people = kCountdown;
  }
  m.wr8(ss, kPeopleCountdown, people);
  // AX leaves with 2 in AH and the new countdown in AL, whereas the early return above leaves AL
  // at 0.
  m.regs->ax = static_cast<std::uint16_t>(0x0200 | people);
}

void advance_player_animation_timers(Machine& m) {
  advance_player_animation_timers_core(m);
  computed::far_return(m);
}

}  // namespace tamrok::game
