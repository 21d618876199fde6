// The system library's DMA transfers and 16 × 16 sprites, bank 0x34 (entries 0x34075B-0x340839):
// the shadow sprite table (0xC000) and the working palettes (0xC400) go to the display by the
// handheld's general DMA, which the machine completes at once; a 16 × 16 sprite is four
// consecutive 8 × 8 entries of the shadow table.

#include <array>
#include <utility>

#include "game/routines/menus/library/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kShadowSprites = 0xC000;

// Source, destination and a length of 0x200 bytes into the general DMA ports, then the start.
void general_dma(Machine& m, std::uint8_t source_high, std::uint8_t destination_high) {
  const std::array<std::pair<std::uint8_t, std::uint8_t>, 9> writes = {{
      {0x40, 0x00},
      {0x41, source_high},
      {0x42, 0x00},
      {0x43, 0x00},
      {0x44, 0x00},
      {0x45, destination_high},
      {0x46, 0x00},
      {0x47, 0x02},
      {0x48, 0x80},
  }};
  for (const auto& [port, value] : writes) m.out8(port, value);
  // The last values loaded: the start bit and the length's high byte.
  m.regs->ax = 0x0280;
}

}  // namespace

void dma_sprite_table_core(Machine& m) {
  general_dma(m, 0xC0, 0x02);
  // The sprites the field's drawing routines marked as the player's and the people's are shown
  // from this transfer on.
  m.wsc->staged_sprite_groups = m.wsc->live_sprite_groups;
}

void dma_sprite_table(Machine& m) {
  dma_sprite_table_core(m);
  computed::far_return(m);
}

void dma_palettes_core(Machine& m) {
  general_dma(m, 0xC4, 0xFE);
}

void dma_palettes(Machine& m) {
  dma_palettes_core(m);
  computed::far_return(m);
}

void set_sprite_16x16_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const auto entry = static_cast<std::uint16_t>(kShadowSprites + m.regs->ax * 4u);
  const std::uint16_t tile = m.regs->dx;
  const std::uint8_t x = m.bl();
  const std::uint8_t y = m.bh();
  const auto right = static_cast<std::uint8_t>(x + 8);
  const auto lower = static_cast<std::uint8_t>(y + 8);
  const std::array<std::array<std::uint16_t, 3>, 4> quarters = {{
      {tile, y, x},
      {static_cast<std::uint16_t>(tile + 1), y, right},
      {static_cast<std::uint16_t>(tile + 2), lower, x},
      {static_cast<std::uint16_t>(tile + 3), lower, right},
  }};
  for (std::size_t i = 0; i < quarters.size(); ++i) {
    const auto at = static_cast<std::uint16_t>(entry + 4 * i);
    m.wr16(ss, at, quarters[i][0]);
    m.wr8(ss, static_cast<std::uint16_t>(at + 2), static_cast<std::uint8_t>(quarters[i][1]));
    m.wr8(ss, static_cast<std::uint16_t>(at + 3), static_cast<std::uint8_t>(quarters[i][2]));
  }
  // FLAGS as the cartridge's last steps leave them: CF from x + 8, the rest from the tile word's
  // last increment (to DX + 3).
  computed::add<std::uint8_t>(m, x, 8, 0);
  computed::increment<std::uint16_t>(m, static_cast<std::uint16_t>(tile + 2), false);
}

void set_sprite_16x16(Machine& m) {
  set_sprite_16x16_core(m);
  computed::far_return(m);
}

}  // namespace tamrok::game
