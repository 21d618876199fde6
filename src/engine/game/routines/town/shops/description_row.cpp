// The shop's description row, bank 0x34 (0x34AC44-0x34AD04): an item's 26-character description
// drawn with sprites along the top of the screen over a window, shown only while the row is open
// (the row's 26 sprites counted into port 0x06).

#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_gfx/routines.h"
#include "game/routines/town/services/town_internal.h"
#include "game/routines/town/shops/routines.h"
#include "game/routines/town/shops/shops_internal.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

using shops::kBank34Segment;
using shops::near_return_in_bank;

constexpr std::uint16_t kDescriptionSegment = 0x9000;
constexpr std::uint16_t kDescriptions = 0x53E0;  // 27 character codes per item
constexpr std::uint8_t kDescriptionBytes = 27;
constexpr std::uint8_t kBlankDescription = 255;
constexpr std::uint8_t kRowSprites = 26;
constexpr std::uint8_t kFirstRowSprite = 12;  // after the service's sprite groups 0-2
constexpr std::uint16_t kRowWindow = 0x0001;
constexpr std::uint16_t kRowSize = 0x021C;
constexpr std::uint8_t kSpriteCountPort = 0x06;

// The description of `record`, one sprite per character, placed after the field's sprites.
void draw_description(Machine& m, std::uint8_t record) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = computed::multiply<std::uint8_t>(m, record, kDescriptionBytes);
  m.regs->si = static_cast<std::uint16_t>(kDescriptions + m.regs->ax);
  const auto first = static_cast<std::uint16_t>(m.rd8(ss, shops::kFieldSprites) + kFirstRowSprite);
  m.regs->di = static_cast<std::uint16_t>(0xC000 + 4 * first);
  m.regs->es = kDescriptionSegment;
  m.set_bl(8);
  for (int i = 0; i < kRowSprites; ++i) {
    const std::uint8_t character = m.rd8(kDescriptionSegment, m.regs->si);
    m.regs->ax = static_cast<std::uint16_t>(0x2F00 | character);
    m.wr16(ss, m.regs->di, m.regs->ax);
    m.wr8(ss, static_cast<std::uint16_t>(m.regs->di + 2), 4);
    m.wr8(ss, static_cast<std::uint16_t>(m.regs->di + 3), m.bl());
    m.set_bl(static_cast<std::uint8_t>(m.bl() + 8));
    ++m.regs->si;
    m.regs->di = static_cast<std::uint16_t>(m.regs->di + 4);
  }
  m.regs->cx = 0;
}

}  // namespace

void draw_empty_shop_description_sprites_core(Machine& m) {
  draw_description(m, kBlankDescription);
}

void draw_empty_shop_description_sprites(Machine& m) {
  draw_empty_shop_description_sprites_core(m);
  near_return_in_bank(m);
}

void draw_shop_description_sprites_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t pair = m.regs->si;
  const bool empty = m.rd8(ss, static_cast<std::uint16_t>(pair + 1)) == 0xFF;
  draw_description(m, empty ? kBlankDescription : m.rd8(ss, pair));
}

void draw_shop_description_sprites(Machine& m) {
  draw_shop_description_sprites_core(m);
  near_return_in_bank(m);
}

void open_shop_description_row_core(Machine& m) {
  town::window(m, 1, kRowWindow, kRowSize);
  m.set_al(static_cast<std::uint8_t>(m.in8(kSpriteCountPort) + kRowSprites));
  m.out8(kSpriteCountPort, m.al());
}

void open_shop_description_row(Machine& m) {
  open_shop_description_row_core(m);
  near_return_in_bank(m);
}

void close_shop_description_row_core(Machine& m) {
  m.set_al(static_cast<std::uint8_t>(m.in8(kSpriteCountPort) - kRowSprites));
  m.out8(kSpriteCountPort, m.al());
  m.regs->bx = kRowWindow;
  m.regs->cx = kRowSize;
  m.regs->si = 0x2800;  // the copy saved with the field
  m.regs->di = 0x1800;
  copy_screen_rectangle_core(m);
}

void close_shop_description_row(Machine& m) {
  close_shop_description_row_core(m);
  near_return_in_bank(m);
}

}  // namespace tamrok::game
