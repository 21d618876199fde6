// The creation type screen of bank 0x34 (0x34AEE2-0x34B2F8): the frame with its captions, the
// eight type names of a page, and the preview of the type under the cursor (icon, hit points,
// four stats, starting equipment), which also builds the creation template: the 31-byte member
// record of the type, taken from its monster record (Table 14).

#include <algorithm>

#include "game/data/reads/table_reads.h"
#include "game/routines/menus/item_rows/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/town/creation/creation_internal.h"
#include "game/routines/town/creation/routines.h"
#include "game/runtime/computed.h"
#include "game/text/reads/text_reads.h"
#include "game/text/reads/text_values.h"

namespace tamrok::game {

using creation::at;
using creation::cell;
using creation::kBank34Segment;
using creation::kIconMap;
using creation::kTypeTable;
using creation::window;

namespace {

constexpr std::uint16_t kNamePositions = 0xAF94;  // CS: 8 x {word AX, word BX}
constexpr std::uint16_t kMonsterSegment = 0x6000;
constexpr std::uint16_t kMonsterPointers = 0xD1FB;  // Table 14: a word per type
constexpr std::uint16_t kItemSegment = 0x9000;
constexpr std::uint16_t kItemPointers = 0x41E0;  // a word per item id: its 8-byte record
constexpr std::uint16_t kGraphicsSegments = 0x3F70;
constexpr std::uint16_t kGraphicsOffsets = 0x40B0;  // + 4 gi: tiles, then palettes
constexpr std::uint16_t kWorkingPalettes = 0xC400;
constexpr std::uint8_t kTemplateBytes = 31;
constexpr std::uint8_t kEquipmentPairs = 8;
constexpr std::uint8_t kNoUses = 0xFF;
constexpr std::uint8_t kFirstUnusableId = 0xFC;  // ids from here have no item record

// Template and monster record fields.
constexpr std::uint16_t kRace = 5;
constexpr std::uint16_t kHp = 6;
constexpr std::uint16_t kHpMax = 8;
constexpr std::uint16_t kEquipmentFlags = 10;
constexpr std::uint16_t kStats = 11;
// Eight id and uses pairs of two bytes each fill offsets 15 to 30, the last bytes of the 31-byte
// template.
constexpr std::uint16_t kEquipment = 15;
constexpr std::uint16_t kRecordItemCount = 2;
constexpr std::uint16_t kRecordHp = 3;
constexpr std::uint16_t kRecordStats = 5;
constexpr std::uint16_t kRecordItems = 11;

std::uint8_t monster_byte(Machine& m, std::uint16_t offset) {
  return table_at(m, Table::monsters, kMonsterSegment, offset);
}

// The number `value` in game digits ending at `position` of screen 0, `digits` wide.
void draw_game_digits(Machine& m, unsigned value, std::uint16_t position, std::uint16_t digits) {
  // The conversion takes the value in DX and has to run first: AX, BX and CX are loaded for the
  // drawing only after it, so they cannot carry its result.
  m.regs->dx = static_cast<std::uint16_t>(value);
  decimal_to_bcd_clamped_core(m);
  m.regs->ax = 0;
  m.regs->bx = position;
  m.regs->cx = digits;
  draw_bcd_number_core(m);
}

}  // namespace

namespace creation {

void window(Machine& m, std::uint16_t position, std::uint8_t width, std::uint8_t height) {
  m.regs->ax = 0;
  m.regs->bx = position;
  // Height goes in CH and width in CL: a window 17 wide and 13 high gives 0x0D11.
  m.regs->cx = static_cast<std::uint16_t>(height << 8 | width);
  draw_window_core(m);
}

void draw_frame(Machine& m, std::span<const FrameWindow> windows,
                std::span<const FrameCaption> captions, void (*contents)(Machine&)) {
  const emu::V30MZRegisters saved = *m.regs;
  // Order matters where windows overlap: a later one is drawn over an earlier one, and captions
  // and contents come on top of them all.
  for (const FrameWindow& w : windows) window(m, w.position, w.width, w.height);
  for (const FrameCaption& c : captions) draw_key_text(m, c.key, c.screen, c.position);
  contents(m);
  // The restore overwrites the whole register set, so the FLAGS left by `contents` are read before
  // it and put back after it.
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

void show_or_call_rom(Machine& m, bool texts, void (*core)(Machine&), std::uint32_t rom) {
  if (texts) {
    core(m);
  } else {
    m.call_near_at(rom);
  }
}

// Page 2 with cursor 3 gives index 2 * 8 + 3 = 19, so the type is read at 0xC716. The page has to
// stay below 31 and the cursor below 8 for the index to stay inside the table.
std::uint8_t type_under_cursor(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const auto index =
      static_cast<std::uint16_t>((m.rd8(ss, kCreationPage) << 3) + m.rd8(ss, kCreationCursor));
  return m.rd8(kBank34Segment, at(kTypeTable, index));
}

namespace {
// Both ends are included, and the first unavailable key ends the search. The range stands for a
// screen's texts only while their keys are numbered consecutively.
bool keys_available(Machine& m, int first, int last) {
  for (int key = first; key <= last; ++key) {
    if (!text_available(m, static_cast<TextKey>(key))) return false;
  }
  return true;
}
}  // namespace

bool type_screen_texts(Machine& m) {
  return keys_available(m, text_keys::draw_creation_type_screen_1,
                        text_keys::draw_creation_type_screen_2);
}

bool preview_texts(Machine& m) {
  return keys_available(m, text_keys::draw_creation_type_preview_1,
                        text_keys::draw_creation_type_preview_9);
}

void show_type_screen(Machine& m) {
  show_or_call_rom(m, type_screen_texts(m), draw_creation_type_screen_core, 0x34AEE2);
}

void show_preview(Machine& m) {
  show_or_call_rom(m, preview_texts(m), draw_creation_type_preview_core, 0x34AFB4);
}

}  // namespace creation

void draw_creation_type_screen_core(Machine& m) {
  // Two windows share the top rows, columns 1-12 and 13-28. The fourth window covers the right
  // part of the third, both ending at column 28, so it has to come after it; the preview later
  // redraws that same rectangle.
  static constexpr creation::FrameWindow kWindows[] = {{cell(0, 1), 12, 3},
                                                       {cell(0, 13), 16, 3},
                                                       {cell(3, 1), 28, 13},
                                                       {cell(3, 12), 17, 13},
                                                       {cell(16, 1), 28, 2}};
  static constexpr creation::FrameCaption kCaptions[] = {
      {text_keys::draw_creation_type_screen_1, 0, cell(1, 2)},
      {text_keys::draw_creation_type_screen_2, 1, cell(16, 3)}};
  // The names are passed as the frame's contents, so they are drawn after the windows and the
  // register values they leave are undone by the frame's restore.
  creation::draw_frame(m, kWindows, kCaptions, creation_names_core);
}

void draw_creation_type_screen(Machine& m) {
  // A refusal returns before anything is drawn and before near_return. show_type_screen makes the
  // choice differently, calling the cartridge routine itself.
  if (!texts_or_decline(
          m, {text_keys::draw_creation_type_screen_1, text_keys::draw_creation_type_screen_2})) {
    return;
  }
  draw_creation_type_screen_core(m);
  computed::near_return(m);
}

void creation_names_core(Machine& m) {
  // Page 2 starts at 0xC703 + 16 = 0xC713.
  const auto first = at(kTypeTable, m.rd8(m.regs->ss, kCreationPage) * 8u);
  for (unsigned entry = 0; entry < 8; ++entry) {
    m.set_al(m.rd8(kBank34Segment, at(first, entry)));
    lookup_name_record_core(m);
    // Each position entry is four bytes, so entry 3 is read at 0xAFA0. AX and BX are loaded after
    // the name lookup because the lookup takes its type in AL.
    m.regs->ax = m.rd16(kBank34Segment, at(kNamePositions, 4 * entry));
    m.regs->bx = m.rd16(kBank34Segment, at(kNamePositions, 4 * entry + 2));
    draw_text_core(m);
  }
  // The registers end as a finished loop leaves them: the counter at 0, SI past the page's eight
  // types and BP past the 32 bytes of positions. For page 2 that is SI 0xC71B and BP 0xAFB4.
  m.regs->cx = 0;
  m.regs->si = at(first, 8);
  m.regs->bp = at(kNamePositions, 32);
}

void draw_creation_type_names(Machine& m) {
  creation_names_core(m);
  computed::near_return(m);
}

// Draws in dependency order: the window first, then the icon, then the template, because the hit
// points, stats and equipment shown below are read back from the template and not from the monster
// record.
void draw_creation_type_preview_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ds = 0;
  window(m, cell(3, 12), 17, 13);

  const std::uint8_t type = creation::type_under_cursor(m);
  m.set_al(type);
  char_type_to_gfx_index_core(m);
  // The low byte selects the graphics entry and the high byte a palette within it. For AX 0x0203,
  // gi is 12: the segment is read at 0x3F7C, the tile offset at 0x40BC and the palette offset at
  // 0x40BE, and the palette starts 64 bytes further on.
  const std::uint16_t graphics = m.regs->ax;
  const auto gi = static_cast<std::uint16_t>(4 * (graphics & 0xFF));
  const std::uint16_t segment = m.rd16(kItemSegment, at(kGraphicsSegments, gi));
  const std::uint16_t tiles = m.rd16(kItemSegment, at(kGraphicsOffsets, gi));
  const std::uint16_t palettes = m.rd16(kItemSegment, at(kGraphicsOffsets, gi + 2u));
  m.regs->ds = segment;
  m.regs->si = tiles;
  m.regs->ax = 0x00D4;
  m.regs->cx = 4;
  copy_tiles_core(m);
  // DS is loaded again so that the palette copy does not depend on what the tile copy leaves in
  // it.
  m.regs->ds = segment;
  m.regs->si = at(palettes, 32u * (graphics >> 8));
  m.regs->di = kWorkingPalettes;
  m.regs->ax = 8;
  m.regs->cx = 1;
  copy_palettes_core(m);

  m.regs->ds = kBank34Segment;
  // This is entry 0 of the icon map that draw_creation_icon_core indexes by DX; its 2 x 2 cells
  // match the four tiles copied above.
  m.regs->si = kIconMap;
  m.regs->ax = 1;
  m.regs->bx = cell(4, 13);
  m.regs->cx = 0x0202;
  draw_tilemap_core(m);

  // AL has to be loaded again, since AX has carried other arguments since the type was looked up.
  m.set_al(type);
  m.regs->di = kCreationTemplate;
  creation_template_core(m);

  const std::uint16_t hp = m.rd16(ss, at(kCreationTemplate, kHp));
  {
    TextValues values;
    values.set(U"hp", decimal_text(hp, 3));
    draw_key_text_n(m, text_keys::draw_creation_type_preview_1, 0, cell(5, 15), 2);
  }
  // The number is drawn once: by the text itself when it has value tokens, otherwise here in game
  // digits.
  if (!has_value_tokens(m, text_keys::draw_creation_type_preview_1)) {
    draw_game_digits(m, hp, cell(5, 19), 3);
  }

  for (unsigned i = 0; i < 4; ++i) {
    // Label and value keys alternate: stat 0 uses previews 2 and 3, stat 3 uses 8 and 9. Labels
    // fall on rows 7, 9, 11 and 13, each value one row below.
    const auto label = static_cast<TextKey>(text_keys::draw_creation_type_preview_2 + 2 * i);
    const auto value_key = static_cast<TextKey>(label + 1);
    // The cap keeps the number to two digits on screen; the template byte keeps its full value.
    const unsigned stat = std::min<unsigned>(m.rd8(ss, at(kCreationTemplate, kStats + i)), 99);
    draw_key_text_n(m, label, 0, cell(7 + 2 * i, 13), 4);
    {
      TextValues values;
      values.set(U"value", decimal_text(stat, 2));
      draw_key_text_n(m, value_key, 0, cell(8 + 2 * i, 15), 1);
    }
    if (!has_value_tokens(m, value_key)) draw_game_digits(m, stat, cell(8 + 2 * i, 17), 2);
  }

  // The template was written through SS but is handed over here as DS:SI with DS 0, so this relies
  // on SS being 0 too. All eight pairs are passed, and those the record did not fill hold 0xFF in
  // both bytes.
  m.regs->ds = 0;
  m.regs->si = at(kCreationTemplate, kEquipment);
  m.regs->cx = kEquipmentPairs;
  m.set_al(0);  // AH stays as the last stat's digits left it
  m.regs->bx = cell(7, 20);
  draw_item_entry_rows_core(m);
  m.regs->ds = 0;
}

void draw_creation_type_preview(Machine& m) {
  // These nine keys are the range preview_texts tests, so a change to the preview's texts has to
  // reach both places.
  if (!texts_or_decline(
          m, {text_keys::draw_creation_type_preview_1, text_keys::draw_creation_type_preview_2,
              text_keys::draw_creation_type_preview_3, text_keys::draw_creation_type_preview_4,
              text_keys::draw_creation_type_preview_5, text_keys::draw_creation_type_preview_6,
              text_keys::draw_creation_type_preview_7, text_keys::draw_creation_type_preview_8,
              text_keys::draw_creation_type_preview_9})) {
    return;
  }
  draw_creation_type_preview_core(m);
  computed::near_return(m);
}

// Takes the type in AL and the destination in SS:DI. Both are copied to locals at once because AX
// and DI are reused below.
void creation_template_core(Machine& m) {
  const std::uint8_t type = m.al();
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t destination = m.regs->di;
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~emu::V30MZ::kDF);
  // This fill is what marks equipment pairs beyond the record's list as empty.
  for (unsigned i = 0; i < kTemplateBytes; ++i) m.wr8(ss, at(destination, i), 0xFF);

  // The table holds little-endian words, offsets within the monster segment: type 5 has its
  // pointer at 0xD205.
  const auto pointer = at(kMonsterPointers, 2u * type);
  const auto record =
      static_cast<std::uint16_t>(monster_byte(m, pointer) | monster_byte(m, at(pointer, 1)) << 8);
  m.regs->ds = kMonsterSegment;
  m.regs->bx = static_cast<std::uint16_t>(2 * type);
  m.regs->dx = kMonsterSegment;
  m.wr8(ss, at(destination, kRace), type);
  m.wr8(ss, destination, 0);
  for (unsigned i = 1; i <= 4; ++i) m.wr8(ss, at(destination, i), 0xFF);

  const std::uint8_t hp_low = monster_byte(m, at(record, kRecordHp));
  const std::uint8_t hp_high = monster_byte(m, at(record, kRecordHp + 1));
  // Current and maximum hit points start equal: 300 (0x012C) is stored as 2C 01 at offsets 6 and
  // 8.
  for (const std::uint16_t field : {kHp, kHpMax}) {
    m.wr8(ss, at(destination, field), hp_low);
    m.wr8(ss, at(destination, field + 1u), hp_high);
  }
  const std::uint8_t kind = monster_byte(m, record);
  // The record's first byte decides the flags: 0x80 and above gives 0x43, 0x40 to 0x7F keeps 0x23,
  // and below 0x40 gives 0x83.
  std::uint8_t equipment_flags = 0x23;
  if ((kind & 0x80) != 0) {
    equipment_flags = 0x43;
  } else if (kind < 0x40) {
    equipment_flags = 0x83;
  }
  m.wr8(ss, at(destination, kEquipmentFlags), equipment_flags);
  for (unsigned i = 0; i < 4; ++i) {
    m.wr8(ss, at(destination, kStats + i), monster_byte(m, at(record, kRecordStats + i)));
  }

  const std::uint8_t listed = monster_byte(m, at(record, kRecordItemCount));
  // tamrok: the template holds eight pairs; the cartridge copies as many as the record lists and
  // a longer list would run past the template into the menu bytes after it.
  const std::uint8_t count = std::min(listed, kEquipmentPairs);
  m.regs->cx = 0;
  m.regs->di = at(destination, kEquipment);
  m.regs->es = kItemSegment;
  m.regs->si = record;
  // With no items, SI stays at the start of the record, DI at the first pair, and all eight pairs
  // keep their 0xFF fill.
  if (count == 0) {
    m.regs->ax = kItemSegment;
    return;
  }
  m.regs->si = at(record, kRecordItems);
  // Each one-byte id becomes a two-byte pair, so SI advances by 1 and DI by 2. Three items leave
  // SI at record + 14 and DI at destination + 21.
  for (unsigned k = 0; k < count; ++k) {
    const std::uint8_t id = monster_byte(m, m.regs->si);
    std::uint8_t uses = kNoUses;
    // Ids 0xFC to 0xFF skip the lookup, keep 0xFF as their uses and leave BX unchanged. For the
    // others the uses are byte 3 of the item record: id 0x10 finds its record through the word at
    // 0x4200.
    if (id < kFirstUnusableId) {
      const auto entry = at(kItemPointers, 2u * id);
      const auto item =
          static_cast<std::uint16_t>(table_at(m, Table::items, kItemSegment, entry) |
                                     table_at(m, Table::items, kItemSegment, at(entry, 1)) << 8);
      m.regs->bx = item;
      uses = table_at(m, Table::items, kItemSegment, at(item, 3));
    }
    m.wr8(ss, m.regs->di, id);
    m.wr8(ss, at(m.regs->di, 1), uses);
    m.regs->ax = static_cast<std::uint16_t>(uses << 8 | id);
    m.regs->di = at(m.regs->di, 2);
    m.regs->si = at(m.regs->si, 1);
  }
}

void initialize_creation_template(Machine& m) {
  creation_template_core(m);
  computed::near_return(m);
}

// DX is the icon number, while AX and BX pass through untouched to the tilemap drawing. An icon
// takes 2 x 2 words, 8 bytes, so icon 3 starts at 0xB311.
void draw_creation_icon_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  m.regs->ds = kBank34Segment;
  m.regs->si = at(kIconMap, 8u * m.regs->dx);
  m.regs->cx = 0x0202;
  draw_tilemap_core(m);
  // Only these five registers are put back; SI and FLAGS, among others, stay as the drawing leaves
  // them.
  m.regs->ax = saved.ax;
  m.regs->cx = saved.cx;
  m.regs->dx = saved.dx;
  m.regs->bx = saved.bx;
  m.regs->ds = saved.ds;
}

void draw_creation_icon(Machine& m) {
  draw_creation_icon_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
