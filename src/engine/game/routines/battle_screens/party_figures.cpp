// Battle screens (bank 0x36): the party's figures in the bottom row and the blinking status
// sprites above them. A member's figure tiles and normal palette are loaded at battle setup with
// the source of its palettes remembered, so that the figure redraw, the flashes and the effects
// can restore the palette that fits the member's state.

#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

using namespace battle_screens;

namespace {

using emu::V30MZ;

// Where each member's palettes come from: offset, segment, palette number and variant.
constexpr std::uint16_t kPaletteSources = 0xD535;   // word + 2 x member
// Indexed by party slot and filled by load_battle_actor_graphics_core. The redraw and the palette
// reload both read these tables, so the load has to come first.
constexpr std::uint16_t kPaletteSegments = 0xD53D;  // word + 2 x member
constexpr std::uint16_t kPaletteNumbers = 0xD545;   // word + 2 x member
// One byte a member, unlike the three word tables before it, so it is indexed without doubling.
constexpr std::uint16_t kPaletteVariants = 0xD54D;  // byte + member
constexpr std::uint16_t kLoadingVariant = 0xDCBB;
// The slot, first tile and palette number are inputs the caller stores before a load;
// kLoadingVariant is written by the load itself.
constexpr std::uint16_t kLoadingSlot = 0xDCBC;
constexpr std::uint16_t kLoadingTile = 0xDCD5;
constexpr std::uint16_t kLoadingPalette = 0xDCD7;
constexpr std::uint16_t kCharacterType = 5;          // in a member record
constexpr std::uint16_t kGraphicsSegments = 0x3F70;  // 0x9000: 4 bytes a graphics number
// The tile and palette offsets share one 4-byte entry. Graphics number 3 gives entry 12, so its
// tiles offset is at 0x40BC and its palettes offset at 0x40BE.
constexpr std::uint16_t kFigureTiles = 0x40B0;
constexpr std::uint16_t kFigurePalettes = 0x40B2;
constexpr std::uint16_t kWorkingPalettes = 0xC400;
constexpr std::uint16_t kTargetPalettes = 0xC600;
// A palette is 32 bytes, so 6 x 32 = 192.
constexpr std::uint16_t kOutOfActionPalette = 192;  // palette 6 of the source
constexpr std::uint16_t kPoseSegment = 0xA000;
constexpr std::uint16_t kStanding = 0x09E0;
constexpr std::uint16_t kCommandBlink = 0x09E8;
constexpr std::uint16_t kAiling = 0x09F0;
constexpr std::uint16_t kKnockedOut = 0x09F8;
constexpr std::uint8_t kRoundRunning = 5;
constexpr std::uint16_t kStatusMarks = 0x0F00;  // 0x8000: four words a pose, 8 bytes a phase
constexpr std::uint16_t kStatusMarkOffset = 0x0E40;
// Each member has four sprites, so the four members take sprites 11 to 26.
constexpr int kFirstStatusSprite = 11;
constexpr std::uint16_t kHiddenStatusAx = 144;

std::uint16_t word_at(Machine& m, std::uint16_t base, int index) {
  return m.rd16(0, static_cast<std::uint16_t>(base + 2 * index));
}

std::uint8_t actor_status(Machine& m, int member) {
  return m.rd8(0, static_cast<std::uint16_t>(battle_actor_record(member) + kActorStatus));
}

// The offset of member `member`'s current palette in its source: palette 6 while it is out of
// action, else its own variant.
std::uint16_t member_palette(Machine& m, int member) {
  // With variant 2 the offset is source + 64. Out of action, it is source + 192 whatever the
  // variant.
  const std::uint16_t source = word_at(m, kPaletteSources, member);
  if ((actor_status(m, member) & kStatusOutOfAction) != 0) {
    return static_cast<std::uint16_t>(source + kOutOfActionPalette);
  }
  return static_cast<std::uint16_t>(
      source + 32 * m.rd8(0, static_cast<std::uint16_t>(kPaletteVariants + member)));
}

// The pose map of member `member`'s figure, or 0 for an empty slot.
std::uint16_t figure_pose(Machine& m, int member) {
  // The order of the tests decides the pose. The member in the transform menu stands whatever its
  // status, so this comes before the status is read.
  if (m.rd8(0, kTransformMenuOpen) != 0 && m.rd8(0, kTransformMember) == member) return kStanding;
  const std::uint8_t status = actor_status(m, member);
  // Must come before the bit tests, since 0xFF has every bit set and an empty slot would pass as
  // knocked out.
  if (status == 0xFF) return 0;
  if ((status & kStatusKnockedOut) != 0) return kKnockedOut;
  // Above 3 means that some bit other than the lowest two is set; a status of 1 to 3 falls through
  // to the standing pose without a blink.
  if (status > 3) return kAiling;
  if (status != 0) return kStanding;
  const std::uint8_t state = m.rd8(0, kMenuState);
  // Only the member now choosing a command blinks, and not while the menu state is 0 or the round
  // is running.
  const bool commanded = m.rd8(0, kCurrentMember) == member && state != 0 && state != kRoundRunning;
  return commanded && m.rd8(0, kBlinkPhase) == 1 ? kCommandBlink : kStanding;
}

// The pose offset of a status sprite for the status byte alone, or -1 when it has none.
int ailment_mark(std::uint8_t status) {
  // The first match wins, so a member both asleep and cursed (0x84) shows the sleep mark. The
  // caller has already ruled out statuses with either of the lowest two bits.
  if ((status & 0x80) != 0) return 16;  // sleep
  if ((status & 0x40) != 0) return 32;  // paralysis
  if ((status & 0x20) != 0) return 48;  // confusion
  if ((status & 0x04) != 0) return 64;  // curse
  if ((status & 0x08) != 0) return 80;  // blind
  return status != 0 ? 0 : -1;          // poison
}

// Bits 0 to 3 of DX choose the members: 4 hides only member 2's sprites, 19 to 22, and 15 hides
// all sixteen. AX is overwritten.
void hide_status_sprites(Machine& m) {
  m.regs->ax = kHiddenStatusAx;
  for (int n = 0; n < 4; ++n) {
    if ((m.regs->dx >> n & 1) == 0) continue;
    for (int j = 0; j < 4; ++j) hide_sprite(m, kFirstStatusSprite + 4 * n + j);
  }
}

// The status sprite of pose offset `pose` in slots `member` to 3; later members' passes
// overwrite the slots after their own.
void draw_status_sprite_pass(Machine& m, int member, std::uint16_t pose) {
  auto marks = static_cast<std::uint16_t>(kStatusMarks + pose);
  // A pose takes 16 bytes, 8 for each blink phase, so a nonzero phase selects the second four
  // words.
  if (m.rd8(0, kBlinkPhase) != 0) marks = static_cast<std::uint16_t>(marks + 8);
  for (int n = member; n < 4; ++n) {
    for (int j = 0; j < 4; ++j) {
      const int sprite = kFirstStatusSprite + 4 * n + j;
      auto word = static_cast<std::uint16_t>(
          m.rd16(0x8000, static_cast<std::uint16_t>(marks + 2 * j)) + kStatusMarkOffset);
      // Set by OR after the sum, so the bit ends up on even when the table word already carries
      // it.
      word |= 0x2000;
      m.wr16(0, sprite_entry(sprite), word);
      // The four sprites form a 2 by 2 block of 8-pixel tiles. For member 2 and j = 3 this is
      // sprite 22 at row 116, column 120.
      place_sprite(m, sprite, static_cast<std::uint8_t>(j < 2 ? 108 : 116),
                   static_cast<std::uint8_t>(56 * n + 8 * (j & 1)));
    }
  }
}

}  // namespace

// Expects SI at the member's record and the slot, first tile and palette number in the loading
// variables. Besides copying the graphics, it records where the palettes came from for later
// redraws.
void load_battle_actor_graphics_core(Machine& m) {
  keeping_registers(m, [&m] {
    m.regs->bx = 0;
    m.set_al(m.rd8(0, static_cast<std::uint16_t>(m.regs->si + kCharacterType)));
    char_type_to_gfx_index_core(m);
    // Both halves of AX are results, the graphics number in AL and the variant in AH, and the
    // copies below reuse AX.
    const std::uint8_t graphics = m.al();
    const std::uint8_t variant = m.ah();
    m.wr8(0, kLoadingVariant, variant);
    const auto entry = static_cast<std::uint16_t>(4 * graphics);
    const std::uint16_t segment =
        m.rd16(kGlyphSegment, static_cast<std::uint16_t>(kGraphicsSegments + entry));
    const std::uint16_t tiles =
        m.rd16(kGlyphSegment, static_cast<std::uint16_t>(kFigureTiles + entry));
    const std::uint16_t first = m.rd16(0, kLoadingTile);
    // Three separate runs of the source become sixteen consecutive tiles: 8 from the start, 4 from
    // 0x800 and 4 from 0x880.
    const struct {
      std::uint16_t from, tile, count;
    } parts[] = {{0, 0, 8}, {0x800, 8, 4}, {0x880, 12, 4}};
    for (const auto& part : parts) {
      m.regs->ds = segment;
      m.regs->si = static_cast<std::uint16_t>(tiles + part.from);
      m.regs->ax = static_cast<std::uint16_t>(first + part.tile);
      m.regs->cx = part.count;
      copy_tiles_core(m);
    }
    const std::uint16_t palettes =
        m.rd16(kGlyphSegment, static_cast<std::uint16_t>(kFigurePalettes + entry));
    const std::uint8_t slot = m.rd8(0, kLoadingSlot);
    m.wr16(0, static_cast<std::uint16_t>(kPaletteSources + 2 * slot), palettes);
    m.regs->ax = m.rd16(0, kLoadingPalette);
    m.regs->cx = 1;
    m.regs->ds = segment;
    m.regs->si = static_cast<std::uint16_t>(palettes + 32 * variant);
    // The load fills only the target palettes; the panel redraw writes the working ones.
    m.regs->di = kTargetPalettes;
    copy_palettes_core(m);
    // With the source offset stored above, these let member_palette and the redraws find the
    // palette again without another graphics lookup.
    m.wr8(0, static_cast<std::uint16_t>(kPaletteVariants + slot), variant);
    m.wr16(0, static_cast<std::uint16_t>(kPaletteSegments + 2 * slot), segment);
    m.wr16(0, static_cast<std::uint16_t>(kPaletteNumbers + 2 * slot), m.rd16(0, kLoadingPalette));
  });
}

void load_battle_actor_graphics(Machine& m) {
  load_battle_actor_graphics_core(m);
  computed::near_return(m);
}

// Refreshes each occupied slot from its present status, palette first and then figure, so it can
// be called again after any status change.
void draw_battle_member_panels_core(Machine& m) {
  keeping_registers(m, [&m] {
    // The direction flag is cleared so that string operations move upwards through memory.
    m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~V30MZ::kDF);
    for (int member = 0; member < 4; ++member) {
      const std::uint16_t pose = figure_pose(m, member);
      // An empty slot is left as it is; neither its palette nor its cells are touched.
      if (pose == 0) continue;
      const std::uint16_t segment = word_at(m, kPaletteSegments, member);
      std::uint16_t from = member_palette(m, member);
      auto to =
          static_cast<std::uint16_t>(kWorkingPalettes + 32 * word_at(m, kPaletteNumbers, member));
      // Sixteen words make one 32-byte palette, so the other palettes keep their colours.
      for (int i = 0; i < 16; ++i) {
        m.wr16(0, to, m.rd16(segment, from));
        from = static_cast<std::uint16_t>(from + 2);
        to = static_cast<std::uint16_t>(to + 2);
      }
      m.regs->ax = 1;
      m.regs->cx = 0x0202;
      // Figures are seven cells apart, at columns 1, 8, 15 and 22 of row 16.
      m.regs->bx = cell_position(1 + 7 * member, 16);
      m.regs->ds = kPoseSegment;
      m.regs->si = pose;
      // The offsets are 0x3180, 0x3390, 0x35A0 and 0x37B0. The 0x10 in each step passes over the
      // sixteen tiles one figure uses.
      m.regs->dx = static_cast<std::uint16_t>(0x3180 + 0x210 * member);
      draw_tilemap_offset_core(m);
    }
  });
}

void draw_battle_member_panels(Machine& m) {
  draw_battle_member_panels_core(m);
  computed::near_return(m);
}

// AX of 0 hides all the marks; any other value redraws them. An ailment takes precedence over a
// changed stat, and a member with neither has its sprites hidden.
void draw_battle_status_sprites_core(Machine& m) {
  if (m.regs->ax == 0) {
    m.set_dl(15);
    hide_status_sprites(m);
    return;
  }
  m.set_cl(0);
  for (int member = 0; member < 4; ++member) {
    m.regs->ax = static_cast<std::uint16_t>(member);
    m.regs->si = battle_actor_record(member);
    m.regs->di = static_cast<std::uint16_t>(kMembers + kMemberSize * member);
    const std::uint8_t status = actor_status(m, member);
    m.set_al(status);
    // Also covers an empty slot, whose status of 0xFF has both low bits set.
    bool hide = (status & 3) != 0;
    if (!hide) {
      const int mark = ailment_mark(status);
      if (mark >= 0) {
        m.regs->bx = static_cast<std::uint16_t>(mark);
      } else {
        hide = true;
        // The first stat that differs from its base picks the mark, so later differences are not
        // shown. If the second stat is 20 with a base of 25, the pose is 144 + 16 = 160; all three
        // equal leaves the sprites hidden.
        for (int k = 0; k < 3; ++k) {
          m.regs->bx = static_cast<std::uint16_t>(112 + 32 * k);
          const std::uint8_t current =
              m.rd8(0, static_cast<std::uint16_t>(m.regs->si + kActorStrength + k));
          const std::uint8_t base =
              m.rd8(0, static_cast<std::uint16_t>(m.regs->di + kMemberStats + k));
          m.set_al(current);
          if (current == base) continue;
          if (current < base) m.regs->bx = static_cast<std::uint16_t>(m.regs->bx + 16);
          hide = false;
          break;
        }
      }
    }
    if (hide) {
      m.set_dl(static_cast<std::uint8_t>(1 << member));
      hide_status_sprites(m);
    } else {
      // Members must be handled in rising order: a pass also fills the slots after its own, and
      // each later member then draws over or hides its slot.
      draw_status_sprite_pass(m, member, m.regs->bx);
    }
    m.set_cl(static_cast<std::uint8_t>(member + 1));
  }
}

void draw_battle_status_sprites(Machine& m) {
  draw_battle_status_sprites_core(m);
  computed::near_return(m);
}

// The caller supplies the member mask in DX.
void hide_battle_status_sprites(Machine& m) {
  hide_status_sprites(m);
  computed::near_return(m);
}

// Reloads the palette that fits the target's present state, so a member out of action gets palette
// 6. The target must be a party member, 0 to 3, because it indexes the four-entry tables.
void load_target_member_palette_core(Machine& m) {
  keeping_registers(m, [&m] {
    const std::uint8_t target = m.rd8(0, kActionTarget);
    m.regs->si = member_palette(m, target);
    m.regs->ds = word_at(m, kPaletteSegments, target);
    m.regs->ax = word_at(m, kPaletteNumbers, target);
    m.regs->cx = 1;
    // DL chooses the destination: 0 changes the working palettes, any other value the target ones.
    m.regs->di = m.dl() == 0 ? kWorkingPalettes : kTargetPalettes;
    // The palette copy never leaves its bank.
    static_cast<void>(bank_call(m, kLibrarySegment, copy_palettes_core));
  });
}

void load_target_member_palette(Machine& m) {
  load_target_member_palette_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
