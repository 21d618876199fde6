#pragma once

// What the battle screens' routines share, and what the battle engine's messages use of them:
// the battle RAM map beyond the records of battle_state.h, the message window's RAM, and the
// steps every battle message is made of (start a line with a text key or a name buffer, append
// one, open the popup).

#include <cstdint>
#include <initializer_list>

#include "game/data/reads/table_reads.h"
#include "game/routines/battle/battle_state.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/machine.h"
#include "game/text/reads/text_reads.h"
#include "game/text/text_keys.h"

namespace tamrok::game::battle_screens {

inline constexpr std::uint16_t kBattleScreensSegment = 0x6000;
inline constexpr std::uint16_t kLibrarySegment = 0x4000;
inline constexpr std::uint16_t kGlyphSegment = 0x9000;  // the glyph table's and item data's

// The 31 actor records end at 0xDAFA. Battle setup clears one record more, up to 0xDB19, and the
// party sort uses the 32 bytes at 0xDAFA as scratch.
inline constexpr std::uint16_t kBattleActorsEnd =
    static_cast<std::uint16_t>(kBattleActors + kBattleActorSize * kBattleActorCount);
inline constexpr std::uint16_t kBattleScratchRecordEnd = 0xDB19;

// Fields of an actor record the helpers read, beyond battle_state.h's.
inline constexpr std::uint16_t kActorStrength = 7;
inline constexpr std::uint16_t kActorDefense = 8;
inline constexpr std::uint16_t kActorAgility = 9;
inline constexpr std::uint16_t kActorPassive = 11;
inline constexpr std::uint8_t kStatusWeakened = 0x04;  // halves strength and defense
inline constexpr std::uint8_t kStatusQuick = 0x08;     // keeps agility whole

// Member records (the saved party): 31 bytes from 0xD000; name at +1, stats from +11.
inline constexpr std::uint16_t kMembers = 0xD000;
inline constexpr std::uint16_t kMemberSize = 31;
inline constexpr std::uint16_t kMemberName = 1;
inline constexpr std::uint16_t kMemberStats = 11;
inline constexpr int kMemberNameLength = 4;

// Item records reached through their pointer words (segment 0x9000).
inline constexpr std::uint16_t kItemPointers = 0x41E0;
inline constexpr std::uint16_t kItemFlags = 0;
inline constexpr std::uint16_t kItemTarget = 1;
inline constexpr std::uint8_t kNoItem = 0xFF;

// Byte `column` of item `id`'s record, through its pointer word and the items table.
inline std::uint8_t battle_item_byte(Machine& m, std::uint8_t id, std::uint16_t column) {
  const std::uint16_t pointer =
      m.rd16(kGlyphSegment, static_cast<std::uint16_t>(kItemPointers + 2 * id));
  return table_at(m, Table::items, kGlyphSegment, static_cast<std::uint16_t>(pointer + column));
}

// `count` tiles from `segment`:`offset` to tile `first` with the library's copy; DS = 0 after.
inline void copy_tiles_from(Machine& m, std::uint16_t segment, std::uint16_t offset,
                            std::uint16_t first, std::uint16_t count) {
  m.regs->ds = segment;
  m.regs->si = offset;
  m.regs->ax = first;
  m.regs->cx = count;
  copy_tiles_core(m);
  m.regs->ds = 0;
}

// The order list and the rest of the battle's bytes.
inline constexpr std::uint16_t kOrderList = 0xDB76;
inline constexpr std::uint16_t kTargetsDone = 0xDBF4;  // targets of the action dealt with
inline constexpr std::uint16_t kAiFlags[] = {0xDBF3, 0xDBF6, 0xDBF7, 0xDBF2, 0xDBF9};
inline constexpr std::uint16_t kActionAmount = 0xDC0B;  // word
inline constexpr std::uint16_t kEnemyCount = 0xD6D1;
inline constexpr std::uint16_t kMenuState = 0xD6E2;
inline constexpr std::uint16_t kMenuBackStack = 0xD6E3;
inline constexpr std::uint16_t kMenuBackDepth = 0xD70B;
inline constexpr std::uint16_t kSurpriseState = 0xEC7D;  // 2: the enemies are surprised
inline constexpr std::uint16_t kOrderFlags = 0xDD66;     // + member; 0xFF: entry left as it is
inline constexpr std::uint16_t kDigitScratch = 0xDC7B;   // five digits, ten-thousands first

// The message window.
inline constexpr std::uint16_t kPreviousLine = 0xD596;
inline constexpr std::uint16_t kPopupCounter = 0xD60E;
inline constexpr std::uint16_t kMessageSpeed = 0xD0E6;
inline constexpr std::uint16_t kTextColourFlag = 0xDD77;
inline constexpr std::uint16_t kWordEnd = 0xFFFF;
inline constexpr std::uint16_t kAppendContinues = 0x00FF;  // BX of an append that continues
inline constexpr std::uint16_t kHostPlayerName = 0xFFF0;   // + member 0-3
inline constexpr std::uint16_t kHostReference = 0x8000;

// Runs `body` with every register kept around it (the cartridge's PUSHA ... POPA and segment
// pushes) but FLAGS, which stay as the body leaves them, and CS, which a body that restarted the
// game has moved.
template <class Body>
void keeping_registers(Machine& m, Body&& body) {
  const emu::V30MZRegisters around = *m.regs;
  body();
  const std::uint16_t flags = m.regs->flags;
  const std::uint16_t cs = m.regs->cs;
  *m.regs = around;
  m.regs->flags = flags;
  m.regs->cs = cs;
}

// At the entry of a native that draws the battle screen's boxes and lists (setup, the opening):
// true when every text they show is at hand; otherwise the native has declined and returns at
// once, leaving the cartridge's code to run, as each drawing routine's own native does.
bool battle_screen_texts_or_decline(Machine& m);
// The same for the natives that draw the command menus (the dispatcher and the input routines),
// which also show the menus' own lines.
bool battle_menu_texts_or_decline(Machine& m);
// The same two checks for a caller that reaches these routines through their bodies: true when
// every text is at hand, nothing declined.
bool battle_screen_texts_at_hand(Machine& m);
bool battle_menu_texts_at_hand(Machine& m);
// The same for the debug menus before a battle, and for the meat menu after one.
bool debug_menu_texts_at_hand(Machine& m);
bool meat_menu_texts_at_hand(Machine& m);

// A registered message routine of bank 0x36: its body unless a text it shows is missing, then
// its near return unless the body left the bank.
template <void (*Body)(Machine&)>
void message_native(Machine& m, std::initializer_list<TextKey> keys) {
  if (!texts_or_decline(m, keys)) return;
  Body(m);
  if (m.regs->cs == kBattleScreensSegment) computed::near_return(m);
}

// --- The steps of a battle message ---

// Starts the message word list with the words of text key `key` (AX = 255, BX = 0). The word
// list never leaves through another CS in this game, so callers may drop the result; a body that
// looks at CS after each call into bank 0x34 returns at once on false.
bool start_line(Machine& m, TextKey key);
// Appends the words of text key `key` (BX = 0x00FF).
bool append_line(Machine& m, TextKey key);
// Starts the list with, or appends, the name buffer at 0000:`buffer`.
bool start_line_buffer(Machine& m, std::uint16_t buffer);
bool append_line_buffer(Machine& m, std::uint16_t buffer);
// Opens the status popup on the list (AX = 0, ES:SI = 0000:D55A, CS = 0x4000 around the call).
// False when the game was restarted meanwhile: the caller returns at once.
[[nodiscard]] bool open_message_popup(Machine& m);

// --- The battle menus' sprites and cells ---

inline constexpr std::uint16_t kCurrentMember = 0xD6E1;  // whose command is being chosen
inline constexpr std::uint16_t kTargetCursors = 0xDC66;  // + member: group or party member
inline constexpr std::uint16_t kGroupCount = 0xD6D4;
inline constexpr std::uint16_t kDigitScreen = 0xDC75;  // word: screen of the glyph primitives
inline constexpr std::uint16_t kBlinkPhase = 0xDC17;
inline constexpr std::uint16_t kTransformMenuOpen = 0xEC81;  // 1 while the menu is open
inline constexpr std::uint16_t kTransformMember = 0xD713;    // the member it shows

// The shadow sprite table: 4 bytes a sprite (tile word, Y, X); Y 144 is below the screen.
inline constexpr std::uint16_t kBattleSpriteTable = 0xC000;
inline constexpr std::uint8_t kHiddenY = 144;
inline constexpr std::uint16_t kHiddenPosition = 0x0090;  // Y 144, X 0 as one word
// The glyph tile words, one per character code, and the offset a sprite's word gets.
inline constexpr std::uint16_t kGlyphWords = 0x2080;
inline constexpr std::uint16_t kSpriteAttribute = 0x0F00;
inline constexpr std::uint16_t kAttributePalette7 = 0x0F00;
inline constexpr std::uint16_t kAttributePalette15 = 0x1F00;

constexpr std::uint16_t sprite_entry(int sprite) {
  return static_cast<std::uint16_t>(kBattleSpriteTable + 4 * sprite);
}
constexpr std::uint16_t glyph_word(std::uint8_t code) {
  return static_cast<std::uint16_t>(kGlyphWords + 2 * code);
}
inline void place_sprite(Machine& m, int sprite, std::uint8_t y, std::uint8_t x) {
  m.wr8(0, static_cast<std::uint16_t>(sprite_entry(sprite) + 2), y);
  m.wr8(0, static_cast<std::uint16_t>(sprite_entry(sprite) + 3), x);
}
inline void hide_sprite(Machine& m, int sprite) {
  m.wr16(0, static_cast<std::uint16_t>(sprite_entry(sprite) + 2), kHiddenPosition);
}
// The four sprites of a 16 x 16 cursor from `first`, top-left at (y, x).
inline void place_cursor_sprites(Machine& m, int first, std::uint8_t y, std::uint8_t x) {
  const auto y2 = static_cast<std::uint8_t>(y + 8);
  const auto x2 = static_cast<std::uint8_t>(x + 8);
  place_sprite(m, first, y, x);
  place_sprite(m, first + 1, y, x2);
  place_sprite(m, first + 2, y2, x);
  place_sprite(m, first + 3, y2, x2);
}
// The attribute of the battle menus' text colour flag: nonzero draws in palette 7.
inline std::uint16_t text_colour_attribute(Machine& m) {
  return m.rd8(0, kTextColourFlag) != 0 ? kAttributePalette7 : kAttributePalette15;
}
// Text key `key` drawn on screen 1 from cell `at` (BX) with the menus' text routine.
void draw_key_text_alt(Machine& m, TextKey key, std::uint16_t at);
// Screen 1 cell (column, row) as BX holds it.
constexpr std::uint16_t cell_position(int column, int row) {
  return static_cast<std::uint16_t>((row & 0xFF) << 8 | (column & 0xFF));
}

}  // namespace tamrok::game::battle_screens
