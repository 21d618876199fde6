// Battle screens (bank 0x36): the pieces of the meat menu after a won battle that stand on their
// own: a monster's name as message words (the meat's name in the prompt, the new monster's in the
// result and the preview), the meat's picture, the blink of the eat-or-leave cursor, and the two
// popups that name the meat and tell what the member became.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

using namespace battle_screens;

namespace {

constexpr std::uint8_t kMeatNameEnd = 0xFF;
constexpr std::uint8_t kMeatNameBlank = 0xD9;
constexpr std::uint16_t kMeatCursorBlink = 0xDD75;  // 0 shown, 1 hidden
constexpr std::uint8_t kEatLineY = 0x50;
constexpr std::uint8_t kEatLineX = 0x50;
constexpr std::uint16_t kMeatMonster = 0xD719;
constexpr std::uint16_t kNewMonster = 0xD715;
constexpr std::uint16_t kActorNameWords = 0xD60F;
constexpr std::uint16_t kTargetNameWords = 0xD62F;
constexpr std::uint16_t kMeatLayerRecord = 0xD500;
constexpr std::uint16_t kMeatPicture = 0xD717;  // the descriptor's picture number
// Segment 0x8000 (bank 0x38): a meat entry of 6 bytes a picture (tile source, palette source),
// and the 2 x 2 map block every meat picture uses.
constexpr std::uint16_t kMeatSegment = 0x8000;
constexpr std::uint16_t kMeatEntries = 0x2C0D;
constexpr std::uint16_t kMeatMap = 0x1B9D;
constexpr std::uint16_t kMeatFirstTile = 0x00C0;
constexpr std::uint16_t kMeatPalette = 12;
constexpr std::uint16_t kMeatMapOffset = 0x18C0;  // tile 0xC0 on, palette 12

// Monster `id`'s name into the words at `buffer`.
void monster_name_into(Machine& m, std::uint8_t id, std::uint16_t buffer) {
  m.set_al(id);
  m.regs->di = buffer;
  build_name_string_core(m);
}

}  // namespace

void build_name_string_core(Machine& m) {
  keeping_registers(m, [&m] {
    const std::uint8_t id = m.al();
    const std::uint16_t ss = m.regs->ss;
    std::uint16_t to = m.regs->di;
    const std::int32_t run = name_run(m, NameTable::monsters, id);
    if (run >= 0) {
      m.wr16(ss, to, static_cast<std::uint16_t>(kHostReference | run));
      m.wr16(ss, static_cast<std::uint16_t>(to + 2), kWordEnd);
      return;
    }
    // The record is read to its end byte or its blank, with no length limit: a nine-character
    // record runs on into the next one, as the cartridge's loop does.
    const std::uint32_t record = name_record(m, NameTable::monsters, id);
    const std::uint16_t segment = pointer_segment(record);
    std::uint16_t from = pointer_offset(record);
    // tamrok: a segment without any end byte would loop for ever in the cartridge; one pass over
    // the segment is the most a name can take.
    for (int read = 0; read < 0x10000; ++read) {
      const std::uint8_t c = m.rd8(segment, from);
      if (c == kMeatNameEnd || c == kMeatNameBlank) break;
      m.wr16(ss, to, static_cast<std::uint16_t>(2 * c));
      to = static_cast<std::uint16_t>(to + 2);
      from = static_cast<std::uint16_t>(from + 1);
    }
    m.wr16(ss, to, kWordEnd);
  });
}

void build_name_string(Machine& m) {
  build_name_string_core(m);
  computed::far_return(m);
}

void draw_meat_reward_core(Machine& m) {
  keeping_registers(m, [&m] {
    m.set_al(m.rd8(0, kMeatMonster));
    m.regs->di = kMeatLayerRecord;
    build_formation_layer_record_core(m);
    const auto entry =
        static_cast<std::uint16_t>(kMeatEntries + 6 * m.rd8(0, kMeatPicture));
    const std::uint16_t tiles = m.rd16(kMeatSegment, entry);
    const std::uint16_t palette = m.rd16(kMeatSegment, static_cast<std::uint16_t>(entry + 2));
    m.regs->ds = kMeatSegment;
    m.regs->si = tiles;
    m.regs->ax = kMeatFirstTile;
    m.regs->cx = 4;
    if (!bank_call(m, kLibrarySegment, copy_tiles_core)) return;
    m.regs->ds = kMeatSegment;
    m.regs->si = palette;
    m.regs->ax = kMeatPalette;
    m.regs->cx = 1;
    m.regs->di = 0xC400;
    if (!bank_call(m, kLibrarySegment, copy_palettes_core)) return;
    if (!bank_call(m, kLibrarySegment, dma_palettes_core)) return;
    m.regs->ds = kMeatSegment;
    m.regs->si = kMeatMap;
    m.regs->ax = 1;
    m.regs->cx = 0x0202;
    m.regs->bx = 0x070D;  // row 7, column 13
    m.regs->dx = kMeatMapOffset;
    static_cast<void>(bank_call(m, kLibrarySegment, draw_tilemap_offset_core));
  });
}

void draw_meat_reward(Machine& m) {
  draw_meat_reward_core(m);
  if (m.regs->cs == kBattleScreensSegment) computed::near_return(m);
}

void toggle_meat_menu_cursor_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const auto blink = computed::bit_xor<std::uint8_t>(m, m.rd8(ss, kMeatCursorBlink), 1);
  m.wr8(ss, kMeatCursorBlink, blink);
  if (blink == 0) {
    place_cursor_sprites(m, 0, kEatLineY, kEatLineX);
    return;
  }
  for (int sprite = 0; sprite < 4; ++sprite) hide_sprite(m, sprite);
}

void toggle_meat_menu_cursor(Machine& m) {
  toggle_meat_menu_cursor_core(m);
  computed::near_return(m);
}

void show_transformation_item_prompt_core(Machine& m) {
  battle::message_save(m);
  monster_name_into(m, m.rd8(0, kMeatMonster), kActorNameWords);
  start_line_buffer(m, kActorNameWords);
  append_line(m, text_keys::show_transformation_item_prompt_1);
  append_line(m, text_keys::show_transformation_item_prompt_2);
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

void show_transformation_item_prompt(Machine& m) {
  message_native<show_transformation_item_prompt_core>(
      m, {text_keys::show_transformation_item_prompt_1,
          text_keys::show_transformation_item_prompt_2});
}

void show_transformation_result_message_core(Machine& m) {
  battle::message_save(m);
  build_battle_member_name_or_icons_core(m);  // the member who ate, actor 0xDBFE
  monster_name_into(m, m.rd8(0, kNewMonster), kTargetNameWords);
  start_line_buffer(m, kActorNameWords);
  append_line(m, text_keys::show_transformation_result_message_1);
  append_line_buffer(m, kTargetNameWords);
  append_line(m, text_keys::show_transformation_result_message_2);
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

void show_transformation_result_message(Machine& m) {
  message_native<show_transformation_result_message_core>(
      m, {text_keys::show_transformation_result_message_1,
          text_keys::show_transformation_result_message_2});
}

}  // namespace tamrok::game
