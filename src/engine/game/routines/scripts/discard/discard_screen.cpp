// The full-bag discard screen, bank 0x35 (0x357E46-0x358056): a list box of the bag's eight slots
// (icon and name, three rows at a time) inside the dialogue window, moved with up and down; A
// empties the chosen slot. There is no way out without throwing something away.

#include "game/routines/scripts/discard/routines.h"

#include <utility>

#include "game/routines/field/field_frame/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_gfx/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/scripts/event_commands/event_internal.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"
#include "game/text/text_table.h"

namespace tamrok::game {

using namespace event_commands;

namespace {

constexpr std::uint16_t kBag = 0xD07C;
constexpr std::uint16_t kSlotCount = 8;
constexpr std::uint16_t kCursorRow = 0xC818;
constexpr std::uint16_t kFirstShown = 0xC81A;
constexpr std::uint16_t kNewKeys = 0xC804;
constexpr std::uint16_t kRepeatedKeys = 0xC806;
constexpr std::uint16_t kKeyA = 0x0004;
constexpr std::uint16_t kKeyUp = 0x0010;
constexpr std::uint16_t kKeyDown = 0x0040;
constexpr std::uint16_t kReadKeypad = 0x005C;

// The screen's buffers over the dialogue's work RAM: eight 8-byte names, then eight icon cells.
constexpr std::uint16_t kNames = 0xDCFE;
constexpr std::uint16_t kNameBytes = 8;
constexpr std::uint16_t kIcons = 0xDD3E;
constexpr std::uint16_t kBufferBytes = 80;

constexpr std::uint16_t kTableSegment = 0x9000;
constexpr std::uint16_t kItemNames = 0x4BE0;
constexpr std::uint16_t kItemIcons = 0x6EE0;
constexpr std::uint16_t kIconTiles = 0x2480;
constexpr std::uint16_t kIconCell = 0x1E80;  // tile 0x80 + icon, palette 15
constexpr std::uint16_t kBlankCell = 0x1FD9;
constexpr std::uint8_t kEmpty = 0xFF;
constexpr std::uint8_t kLastRow = 2;
constexpr std::uint8_t kLastFirstShown = 5;

constexpr std::uint8_t kSoundOpen = 42;
constexpr std::uint8_t kSoundMove = 146;
constexpr std::uint8_t kSoundDiscard = 147;

constexpr hooks::Args kOpened{4, 2, 0};
constexpr hooks::Args kClosed{0, 0, 0};

bool sound(Machine& m, std::uint8_t effect) {
  m.regs->ax = effect;
  return bank_call(m, kSoundSegment, play_sound_effect_entry_core);
}

// Slot k's name and icon cell into the screen's buffers; an empty slot keeps the blank cell and
// no name, whatever its id byte holds.
void buffer_slot(Machine& m, std::uint16_t k) {
  const std::uint16_t ss = m.regs->ss;
  const auto slot = static_cast<std::uint16_t>(kBag + 2 * k);
  const auto icon = static_cast<std::uint16_t>(kIcons + 2 * k);
  m.wr16(ss, icon, kBlankCell);
  if (m.rd8(ss, static_cast<std::uint16_t>(slot + 1)) == kEmpty) return;
  const std::uint8_t id = m.rd8(ss, slot);
  std::uint16_t segment = kTableSegment;
  auto from = static_cast<std::uint16_t>(kItemNames + kNameBytes * id);
  const std::uint32_t translated = name_record(m, NameTable::items, id);
  if (pointer_segment(translated) == kTextBlobSegment) {
    segment = kTextBlobSegment;
    from = pointer_offset(translated);
  }
  const auto to = static_cast<std::uint16_t>(kNames + kNameBytes * k);
  for (std::uint16_t b = 0; b < kNameBytes; ++b) {
    m.wr8(ss, static_cast<std::uint16_t>(to + b),
          m.rd8(segment, static_cast<std::uint16_t>(from + b)));
  }
  if (id != kEmpty) {
    m.wr16(ss, icon,
           static_cast<std::uint16_t>(
               kIconCell + m.rd8(kTableSegment, static_cast<std::uint16_t>(kItemIcons + id))));
  }
}

// Up or down from the new-or-repeating keys; false when the list cannot move that way (no sound).
bool move_cursor(Machine& m, std::uint16_t keys) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t row = m.rd8(ss, kCursorRow);
  const std::uint16_t first = m.rd16(ss, kFirstShown);
  if ((keys & kKeyUp) != 0) {
    if (row > 0) {
      m.wr8(ss, kCursorRow, static_cast<std::uint8_t>(row - 1));
    } else if (first != 0) {
      m.wr16(ss, kFirstShown, static_cast<std::uint16_t>(first - 1));
      m.wr8(ss, kCursorRow, 0);
    } else {
      return false;
    }
    return true;
  }
  if ((keys & kKeyDown) != 0) {
    if (static_cast<std::uint8_t>(row + 1) <= kLastRow) {
      m.wr8(ss, kCursorRow, static_cast<std::uint8_t>(row + 1));
    } else if (static_cast<std::uint8_t>(first) < kLastFirstShown) {
      m.wr16(ss, kFirstShown, static_cast<std::uint16_t>(first + 1));
      m.wr8(ss, kCursorRow, kLastRow);
    } else {
      return false;
    }
    return true;
  }
  return false;
}

}  // namespace

void discard_overflow_inventory_item_core(Machine& m) {
  const hooks::EventScope scope =
      hooks::EventScope::open(m, hooks::Event::item_selector, kOpened, kClosed);
  menu_save(m);
  const std::uint16_t cs = m.regs->cs;
  const std::uint16_t ss = m.regs->ss;
  if (!sound(m, kSoundOpen)) return;
  m.regs->ds = kTableSegment;
  m.regs->si = kIconTiles;
  m.regs->ax = 0x0080;
  m.regs->cx = 0x0020;
  if (!bank_call(m, kLibrarySegment, copy_tiles_core)) return;
  m.regs->es = ss;
  for (std::uint16_t b = 0; b < kBufferBytes; ++b) {
    m.wr8(ss, static_cast<std::uint16_t>(kNames + b), kEmpty);
  }
  for (std::uint16_t k = 0; k < kSlotCount; ++k) buffer_slot(m, k);
  m.wr16(ss, kCursorRow, 0);
  m.wr16(ss, kFirstShown, 0);
  update_field_frame_core(m);
  if (m.regs->cs != cs) return;
  const std::uint16_t windows[][2] = {{0x051C, 0x0D00}, {0x050B, 0x0D11}};
  for (const auto& window : windows) {
    m.regs->ax = 0x0002;
    m.regs->cx = window[0];
    m.regs->bx = window[1];
    if (!bank_call(m, kLibrarySegment, draw_window_core)) return;
  }
  const std::pair<TextKey, std::uint16_t> lines[] = {
      {text_keys::discard_overflow_inventory_item_1, 0x0E03},
      {text_keys::discard_overflow_inventory_item_2, 0x0F03}};
  for (const auto& [key, at] : lines) {
    const TextKey line = key;
    const std::uint16_t where = at;
    if (!bank_call(m, kLibrarySegment,
                   [line, where](Machine& mm) { draw_key_text(mm, line, 2, where); })) {
      return;
    }
  }
  for (;;) {
    draw_overflow_inventory_page_core(m);
    draw_overflow_inventory_cursor_core(m);
    update_field_frame_core(m);
    if (m.regs->cs != cs) return;
    m.call_far(kLibrarySegment, kReadKeypad);
    if (m.regs->cs != cs) return;
    if ((m.rd16(ss, kNewKeys) & kKeyA) != 0) {
      const auto slot =
          static_cast<std::uint16_t>(kBag + 2 * (m.rd16(ss, kCursorRow) + m.rd16(ss, kFirstShown)));
      m.regs->si = slot;
      m.wr8(ss, slot, kEmpty);
      m.wr8(ss, static_cast<std::uint16_t>(slot + 1), kEmpty);
      if (!sound(m, kSoundDiscard)) return;
      break;
    }
    if (move_cursor(m, m.rd16(ss, kRepeatedKeys)) && !sound(m, kSoundMove)) return;
  }
  menu_restore(m);
}

void discard_overflow_inventory_item(Machine& m) {
  discard_overflow_inventory_item_core(m);
  return_to_field(m);
}

void draw_overflow_inventory_page_core(Machine& m) {
  menu_save(m);
  const std::uint16_t ss = m.regs->ss;
  m.regs->ds = ss;
  const std::uint16_t first = m.rd16(ss, kFirstShown);
  m.regs->bp = static_cast<std::uint16_t>(kIcons + 2 * first);
  m.regs->si = static_cast<std::uint16_t>(kNames + kNameBytes * first);
  m.regs->bx = 0x0E13;  // row 14, column 19
  for (m.regs->cx = 3; m.regs->cx != 0; --m.regs->cx) {
    const std::uint16_t count = m.regs->cx;
    const std::uint16_t cell = m.regs->bx;
    const std::uint16_t name = m.regs->si;
    m.regs->ax = 2;
    if (!bank_call(m, kLibrarySegment, screen_cell_pointer_core)) return;
    m.wr16(ss, m.regs->di, m.rd16(ss, m.regs->bp));
    m.set_bl(static_cast<std::uint8_t>(m.bl() + 1));
    m.regs->ax = 2;
    // tamrok: a row draws at most its name's 8 glyphs. The cartridge's text routine stops only
    // at 0xFF, and an 8-glyph name has none in its buffer, so the row would run on over the next
    // names, the icon cells and the RAM behind them across screen map 2.
    m.regs->cx = kNameBytes;
    if (!bank_call(m, kLibrarySegment, draw_text_n_white_core)) return;
    m.regs->cx = count;
    m.regs->bp = static_cast<std::uint16_t>(m.regs->bp + 2);
    m.regs->si = static_cast<std::uint16_t>(name + kNameBytes);
    m.regs->bx = static_cast<std::uint16_t>(cell + 0x0100);  // the next row, column 19 again
  }
  menu_restore(m);
}

void draw_overflow_inventory_page(Machine& m) {
  draw_overflow_inventory_page_core(m);
  computed::near_return(m);
}

void draw_overflow_inventory_cursor_core(Machine& m) {
  menu_save(m);
  const std::uint16_t ss = m.regs->ss;
  const auto row = static_cast<std::uint8_t>(m.rd8(ss, kCursorRow) & 0x1F);
  m.regs->dx = 0x3FFB;
  m.regs->bx = static_cast<std::uint16_t>(static_cast<std::uint8_t>(0x72 + 8 * row) << 8 | 0x88);
  if (!bank_call(m, kLibrarySegment, append_sprite_16x16_core)) return;
  const std::uint16_t first = m.rd16(ss, kFirstShown);
  if (first != 0) {  // more items above
    m.regs->dx = 0x3FF0;
    m.regs->bx = 0x68B0;
    if (!bank_call(m, kLibrarySegment, append_sprite_8x8_core)) return;
  }
  if (static_cast<std::uint8_t>(first) != kLastFirstShown) {  // more items below
    m.regs->dx = 0x3FF1;
    m.regs->bx = 0x88B0;
    if (!bank_call(m, kLibrarySegment, append_sprite_8x8_core)) return;
  }
  menu_restore(m);
}

void draw_overflow_inventory_cursor(Machine& m) {
  draw_overflow_inventory_cursor_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
