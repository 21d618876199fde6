// The town services' frame, bank 0x34 (0x3490CD, 0x349195): the field's picture frozen before a
// service draws its menu and put back when it closes. The two scrolled screen maps are copied
// unscrolled, the sprite table and palettes saved, and twelve sprites freed at the front of the
// sprite table so that the service's cursors and pictures never cover the field's own.

#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_gfx/routines.h"
#include "game/routines/town/services/general_dma.h"
#include "game/routines/town/services/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kSprites = 0xC000;
constexpr std::uint16_t kSavedSprites = 0xC200;
constexpr std::uint16_t kPalettes = 0xC400;
constexpr std::uint16_t kSavedPalettes = 0xC600;
constexpr std::uint16_t kScreenZero = 0x1000;
constexpr std::uint16_t kScreenOne = 0x1800;
constexpr std::uint16_t kFrozenZero = 0x2000;
constexpr std::uint16_t kFrozenOne = 0x2800;
constexpr std::uint16_t kKeyRepeat = 0xC808;
constexpr std::uint16_t kFirstRepeat = 0x0028;   // 40 frames before a held key repeats
constexpr std::uint16_t kMovedSprites = 0xC030;  // sprite 12, past the three freed groups
constexpr std::uint16_t kParkedSprite = 0x00E0;  // below the visible picture
constexpr std::uint16_t kBlankSpriteTile = 0x3FFB;
constexpr std::uint8_t kSpriteCountPort = 0x06;

std::uint16_t scroll_of(Machine& m, std::uint8_t port) {
  return static_cast<std::uint16_t>(m.in8(port) | m.in8(static_cast<std::uint8_t>(port + 1)) << 8);
}

// The view of screen map `screen` through its scroll, unscrolled into its frozen copy.
void freeze_screen(Machine& m, std::uint16_t source_segment, std::uint16_t target_segment,
                   std::uint8_t scroll_port) {
  m.regs->ds = source_segment;
  m.regs->es = target_segment;
  m.regs->ax = scroll_of(m, scroll_port);
  copy_wrapped_screen_view_core(m);
}

void set_scroll(Machine& m, std::uint8_t port, std::uint8_t value) {
  m.set_al(value);
  m.out8(port, value);
}

}  // namespace

void save_field_display_for_menu_core(Machine& m) {
  const std::uint16_t screen_zero = scroll_of(m, 0x10);
  const std::uint16_t screen_one = scroll_of(m, 0x12);
  town::dma_copy(m, kSprites, kSavedSprites, 0x200);
  town::dma_copy(m, kPalettes, kSavedPalettes, 0x200);

  const std::uint16_t cs = m.regs->cs;
  freeze_screen(m, kScreenZero >> 4, kFrozenZero >> 4, 0x10);
  if (m.regs->cs != cs) return;
  freeze_screen(m, kScreenOne >> 4, kFrozenOne >> 4, 0x12);
  if (m.regs->cs != cs) return;
  m.call_far(kBank34Segment, 0x0009);  // wait_vblank: the maps change between two frames

  set_scroll(m, 0x10, 8);
  set_scroll(m, 0x11, 0);
  set_scroll(m, 0x12, 8);
  set_scroll(m, 0x13, 0);
  town::dma_copy(m, kFrozenZero, kScreenZero, 0x800);
  town::dma_copy(m, kFrozenOne, kScreenOne, 0x800);
  hooks::emit(hooks::Event::field_menu_display_saved, m, {screen_zero, screen_one, 0});

  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = 0;
  m.regs->ds = 0;
  m.regs->es = 0;
  m.wr16(ss, kKeyRepeat, kFirstRepeat);
  const std::uint8_t count = m.in8(kSpriteCountPort);
  m.wr8(ss, kFieldSpriteCount, count);
  m.set_al(computed::add<std::uint8_t>(m, count, kServiceSprites, 0));
  m.out8(kSpriteCountPort, m.al());

  // The field's sprites move up by twelve, keeping their order (a forward copy: the target lies
  // below the source).
  m.regs->si = kSavedSprites;
  m.regs->di = kMovedSprites;
  for (int k = 0; k < count; ++k) {
    m.regs->ax = m.rd16(ss, m.regs->si);
    m.wr16(ss, m.regs->di, m.regs->ax);
    m.regs->ax = m.rd16(ss, static_cast<std::uint16_t>(m.regs->si + 2));
    m.wr16(ss, static_cast<std::uint16_t>(m.regs->di + 2), m.regs->ax);
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 4);
    m.regs->di = static_cast<std::uint16_t>(m.regs->di + 4);
  }
  m.regs->cx = 0;

  for (const std::uint16_t group : {0, 4, 8}) {
    m.regs->ax = group;
    m.regs->dx = kBlankSpriteTile;
    m.regs->bx = kParkedSprite;
    set_sprite_16x16_core(m);
  }
}

void save_field_display_for_menu(Machine& m) {
  save_field_display_for_menu_core(m);
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

void restore_saved_menu_buffers_call_core(Machine& m) {
  town::dma_copy(m, kSavedSprites, kSprites, 0x200);
  town::dma_copy(m, kSavedPalettes, kPalettes, 0x200);
  m.set_al(m.rd8(m.regs->ss, kFieldSpriteCount));
  m.out8(kSpriteCountPort, m.al());
  town::dma_copy(m, kFrozenZero, kScreenZero, 0x800);
  town::dma_copy(m, kFrozenOne, kScreenOne, 0x800);
}

void restore_saved_menu_buffers(Machine& m) {
  restore_saved_menu_buffers_call_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
