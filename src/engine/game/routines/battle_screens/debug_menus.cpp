// Battle screens (bank 0x36): the game's own debug menus, which the battle opens before its setup
// when RAM word 0xC81C is not 0. The configuration menu picks the coming battle's formation set,
// formation and two switches; the party status menu gives each member stat adjustments and
// status bits. Both take the display over: two window frames on screen 0, labels and values on a
// blanked screen 1, and the command cursor (sprites 0-3). Neither plays a sound.

#include <optional>

#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

using namespace battle_screens;

namespace {

namespace keys = text_keys;

// The configuration menu's bytes.
constexpr std::uint16_t kSettingsLine = 0xDD2A;  // 0xFF after line 5: no battle
constexpr std::uint16_t kFormationSet = 0xDD2D;
constexpr std::uint16_t kFormation = 0xDD2E;
constexpr std::uint16_t kSwitchA = 0xDD2F;
constexpr std::uint16_t kSwitchB = 0xDD30;
constexpr std::uint16_t kBattleFormation = 0xC818;     // word
constexpr std::uint16_t kBattleFormationSet = 0xC81A;  // word
constexpr std::uint16_t kKeptSwitchA = 0xC884;
constexpr std::uint16_t kKeptSwitchB = 0xC883;
constexpr std::uint8_t kLastSettingsLine = 5;
constexpr std::uint8_t kLastFormationSet = 46;
constexpr std::uint8_t kNoBattle = 0xFF;

// The party status menu's bytes: the member shown and ten edit values a member.
constexpr std::uint16_t kListLine = 0xDD2B;
constexpr std::uint16_t kEditMember = 0xDD31;
constexpr std::uint16_t kEditValues = 0xDD32;
constexpr int kEditValuesPerMember = 10;
constexpr int kEditBytes = 40;
constexpr int kClearedOnLeave = 0x24;  // not the forty: member 3's last four stay
constexpr std::uint16_t kStatBonuses[] = {0xDD5A, 0xDD5E, 0xDD62};
constexpr std::uint8_t kStatusBits[] = {0x10, 0x80, 0x40, 0x20, 0x08, 0x04, 0x02};
constexpr std::uint8_t kLastListLine = 11;
constexpr std::uint8_t kLastMember = 3;

constexpr std::uint16_t kNewOrRepeatedKeys = 0xC806;
constexpr std::uint16_t kKeyStart = 0x02;
constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeyX1 = 0x10;
constexpr std::uint16_t kKeyX2 = 0x20;
constexpr std::uint16_t kKeyX3 = 0x40;
constexpr std::uint16_t kKeyX4 = 0x80;

// The cartridge's two texts the switch and status values name directly, untranslated.
constexpr std::uint16_t kCartridgeTextSegment = 0x8000;
constexpr std::uint16_t kOnText = 0x1A98;   // what keys 0x142 and 0x143 say
constexpr std::uint16_t kOffText = 0x1A9D;  // what keys 0x145, 0x148, 0x14B, 0x14D-0x153 say

constexpr std::uint16_t kScreen1 = 1;
constexpr std::uint16_t kValueColumn = 14;

constexpr std::uint16_t cell(int row, int column) {
  return static_cast<std::uint16_t>(row << 8 | column);
}

struct Label {
  TextKey key;
  std::uint16_t at;
};

constexpr Label kSettingsLabels[] = {
    {keys::draw_debug_settings_menu_1, cell(1, 1)},  {keys::draw_debug_settings_menu_2, cell(4, 3)},
    {keys::draw_debug_settings_menu_3, cell(6, 3)},  {keys::draw_debug_settings_menu_4, cell(8, 3)},
    {keys::draw_debug_settings_menu_5, cell(10, 3)}, {keys::draw_debug_settings_menu_6, cell(12, 3)},
    {keys::draw_debug_settings_menu_7, cell(14, 3)},
};

constexpr Label kListLabels[] = {
    {keys::draw_debug_extended_menu_1, cell(1, 1)},   {keys::draw_debug_extended_menu_2, cell(4, 2)},
    {keys::draw_debug_extended_menu_3, cell(5, 3)},   {keys::draw_debug_extended_menu_4, cell(6, 3)},
    {keys::draw_debug_extended_menu_5, cell(7, 3)},   {keys::draw_debug_extended_menu_6, cell(8, 3)},
    {keys::draw_debug_extended_menu_7, cell(9, 3)},   {keys::draw_debug_extended_menu_8, cell(10, 3)},
    {keys::draw_debug_extended_menu_9, cell(11, 3)},  {keys::draw_debug_extended_menu_10, cell(12, 3)},
    {keys::draw_debug_extended_menu_11, cell(13, 3)}, {keys::draw_debug_extended_menu_12, cell(14, 3)},
    {keys::draw_debug_extended_menu_13, cell(15, 2)},
};

std::uint16_t edit_value_at(Machine& m, int k) {
  return static_cast<std::uint16_t>(kEditValues + kEditValuesPerMember * m.rd8(0, kEditMember) + k);
}

// Draws text from DS:SI on screen 1 at `at` with the library's text routine (CS = 0x4000).
void draw_screen1_text(Machine& m, std::uint16_t at) {
  m.regs->ax = kScreen1;
  m.regs->bx = at;
  static_cast<void>(bank_call(m, kLibrarySegment, draw_text_core));
}

void draw_key_at(Machine& m, TextKey key, std::uint16_t at) {
  draw_key_text(m, key, kScreen1, at);
}

void draw_cartridge_text_at(Machine& m, std::uint16_t offset, std::uint16_t at) {
  m.regs->ds = kCartridgeTextSegment;
  m.regs->si = offset;
  draw_screen1_text(m, at);
}

// A menu's screen: screen 1 blanked, two frames on screen 0, then the labels.
template <std::size_t N>
void draw_debug_screen(Machine& m, const Label (&labels)[N]) {
  m.regs->ax = kScreen1;
  m.regs->bx = cell(0, 0);
  m.regs->cx = 0x2020;
  m.regs->dx = 0x01FF;
  static_cast<void>(bank_call(m, kLibrarySegment, fill_screen_rect_core));
  // 28 x 2 cells from row 0, then 28 x 16 from row 2, both at column 1.
  constexpr std::uint16_t kWindows[][2] = {{cell(0, 1), 0x021C}, {cell(2, 1), 0x101C}};
  for (const auto& window : kWindows) {
    m.regs->ax = 0;
    m.regs->bx = window[0];
    m.regs->cx = window[1];
    static_cast<void>(bank_call(m, kLibrarySegment, draw_window_core));
  }
  for (const Label& label : labels) draw_key_at(m, label.key, label.at);
}

// The byte at `address` as three places at `at` (screen 1), blank before the first significant
// digit.
void draw_debug_number(Machine& m, std::uint16_t address, std::uint16_t at) {
  m.regs->ax = m.rd8(0, address);
  m.regs->ds = 0;
  m.regs->si = kDigitScratch;
  static_cast<void>(bank_call(m, kLibrarySegment, number_to_digits_entry_core));
  blank_pad_and_extract_digits_core(m);
  m.wr8(0, kDigitScreen, 1);
  m.wr8(0, static_cast<std::uint16_t>(kDigitScreen + 1), 0);
  m.regs->bx = at;
  m.regs->cx = 1;
  m.set_dl(0);
  m.regs->si = kDigitScratch;
  draw_numeral_string_core(m);
}

// A switch: the cartridge's own text at 0, the key's otherwise.
void draw_debug_boolean(Machine& m, std::uint16_t address, std::uint16_t at, TextKey key) {
  if (m.rd8(0, address) != 0) {
    draw_key_at(m, key, at);
    return;
  }
  draw_cartridge_text_at(m, kOffText, at);
  text_done(m, key);
}

// X2 (increase) or X4 on the party status menu's line.
void debug_edit_party_value(Machine& m, bool increase) {
  const std::uint8_t line = m.rd8(0, kListLine);
  if (line == 0) {
    const std::uint8_t member = m.rd8(0, kEditMember);
    if (increase && member != kLastMember) m.wr8(0, kEditMember, static_cast<std::uint8_t>(member + 1));
    if (!increase && member != 0) m.wr8(0, kEditMember, static_cast<std::uint8_t>(member - 1));
    return;
  }
  if (line > 10) return;
  const std::uint16_t at = edit_value_at(m, line - 1);
  const std::uint8_t v = m.rd8(0, at);
  const std::uint8_t largest = line <= 3 ? 2 : 1;
  if (increase && v < largest) m.wr8(0, at, static_cast<std::uint8_t>(v + 1));
  if (!increase && v != 0) m.wr8(0, at, static_cast<std::uint8_t>(v - 1));
}

// Start in the party status menu: each member's bonuses and status bits from its edit values.
void apply_party_edits(Machine& m) {
  for (int member = 0; member < 4; ++member) {
    const auto values = static_cast<std::uint16_t>(kEditValues + kEditValuesPerMember * member);
    for (int j = 0; j < 3; ++j) {
      const std::uint8_t v = m.rd8(0, static_cast<std::uint16_t>(values + j));
      const std::uint8_t bonus = v == 1 ? 1 : v == 2 ? 0xFF : 0;
      m.wr8(0, static_cast<std::uint16_t>(kStatBonuses[j] + member), bonus);
    }
    const auto status = static_cast<std::uint16_t>(kMembers + kMemberSize * member);
    for (int i = 0; i < 7; ++i) {
      const std::uint8_t v = m.rd8(0, static_cast<std::uint16_t>(values + 3 + i));
      std::uint8_t s = m.rd8(0, status);
      if (v == 1) s = static_cast<std::uint8_t>(s | kStatusBits[i]);
      m.wr8(0, status, s);
    }
  }
}

// One frame's keys (read_keypad, then the word 0xC806); nothing when the game was restarted.
std::optional<std::uint16_t> read_menu_keys(Machine& m) {
  m.call_far(kLibrarySegment, 0x005C);  // read_keypad
  if (m.regs->cs != kBattleScreensSegment) return std::nullopt;
  m.regs->ax = m.rd16(0, kNewOrRepeatedKeys);
  return m.regs->ax;
}

// The only key handled in a frame: the first of Start, A, X1, X2, X3, X4 that is set.
std::uint16_t first_menu_key(std::uint16_t pressed) {
  for (const std::uint16_t key : {kKeyStart, kKeyA, kKeyX1, kKeyX2, kKeyX3, kKeyX4}) {
    if ((pressed & key) != 0) return key;
  }
  return 0;
}

std::uint8_t line_up(std::uint8_t line, std::uint8_t last) {
  return line == 0 ? last : static_cast<std::uint8_t>(line - 1);
}
std::uint8_t line_down(std::uint8_t line, std::uint8_t last) {
  return line == last ? 0 : static_cast<std::uint8_t>(line + 1);
}

// X2/X4 on the configuration menu's lines 0-3.
void change_setting(Machine& m, std::uint8_t line, bool increase) {
  const auto at = static_cast<std::uint16_t>(kFormationSet + line);
  const std::uint8_t v = m.rd8(0, at);
  std::uint8_t next = v;
  if (line == 0) {
    if (increase && v != kLastFormationSet) next = static_cast<std::uint8_t>(v + 1);
    if (!increase && v != 0) next = static_cast<std::uint8_t>(v - 1);
  } else if (line == 1) {
    next = static_cast<std::uint8_t>(increase ? v + 1 : v - 1);  // wraps both ways
  } else {
    next = static_cast<std::uint8_t>(v ^ 1);
  }
  m.wr8(0, at, next);
}

// At a native's entry: true when every text of the two menus is at hand (the keys run without a
// gap from the party status menu's title to the last value text); otherwise it has declined.
bool debug_texts_or_decline(Machine& m) {
  for (TextKey key = keys::draw_debug_extended_menu_1;
       key <= keys::draw_debug_configuration_values_16; ++key) {
    if (!texts_or_decline(m, {key})) return false;
  }
  return true;
}

// Runs a body of this bank's menus the way the cartridge's far call does.
bool call_menu(Machine& m, void (*body)(Machine&)) {
  return bank_call(m, kBattleScreensSegment, body);
}

template <void (*Body)(Machine&)>
void debug_far_native(Machine& m) {
  if (!debug_texts_or_decline(m)) return;
  Body(m);
  if (m.regs->cs == kBattleScreensSegment) computed::far_return(m);
}

template <void (*Body)(Machine&)>
void debug_near_native(Machine& m) {
  if (!debug_texts_or_decline(m)) return;
  Body(m);
  if (m.regs->cs == kBattleScreensSegment) computed::near_return(m);
}

// The cursor (sprites 0-3) at the line the byte at `line_byte` holds; the tile words stay.
void position_debug_cursor_core(Machine& m, std::uint16_t line_byte, bool double_spaced,
                                std::uint8_t x) {
  const std::uint8_t r = m.rd8(0, line_byte);
  const int row = double_spaced ? r * 2 + 4 : r + 4;
  const auto y = static_cast<std::uint8_t>((8 * row - 4) & 0xFC);
  place_cursor_sprites(m, 0, y, x);
}

// The text key of value v of party status line k, or 0 for the cartridge's own text.
TextKey debug_value_key(int k, std::uint8_t v) {
  if (k < 3) {
    const auto first = static_cast<TextKey>(keys::draw_debug_configuration_values_1 + 3 * k);
    if (v == 0) return static_cast<TextKey>(first + 1);
    if (v == 1) return static_cast<TextKey>(first + 2);
    return first;
  }
  if (v == 1) return 0;
  return static_cast<TextKey>(keys::draw_debug_configuration_values_10 + (k - 3));
}

}  // namespace

bool battle_screens::debug_menu_texts_at_hand(Machine& m) {
  for (TextKey key = keys::draw_debug_extended_menu_1;
       key <= keys::draw_debug_configuration_values_16; ++key) {
    if (!text_available(m, key)) return false;
  }
  return true;
}

void position_debug_settings_cursor_core(Machine& m) {
  position_debug_cursor_core(m, kSettingsLine, true, 8);
}

void position_debug_settings_cursor(Machine& m) {
  position_debug_settings_cursor_core(m);
  computed::near_return(m);
}

void position_debug_list_cursor_core(Machine& m) {
  position_debug_cursor_core(m, kListLine, false, 0);
}

void position_debug_list_cursor(Machine& m) {
  position_debug_list_cursor_core(m);
  computed::near_return(m);
}

void draw_debug_settings_menu_core(Machine& m) {
  keeping_registers(m, [&m] { draw_debug_screen(m, kSettingsLabels); });
}

void draw_debug_settings_menu(Machine& m) {
  debug_far_native<draw_debug_settings_menu_core>(m);
}

void draw_debug_extended_menu_core(Machine& m) {
  keeping_registers(m, [&m] { draw_debug_screen(m, kListLabels); });
}

void draw_debug_extended_menu(Machine& m) {
  debug_far_native<draw_debug_extended_menu_core>(m);
}

void upload_debug_menu_frame_core(Machine& m) {
  keeping_registers(m, [&m] {
    dma_sprite_table_core(m);
    dma_palettes_core(m);
    m.out8(0x05, 0);
    m.out8(0x06, 4);  // sprites 0-3 only
    m.call_far(kLibrarySegment, 0x0009);  // wait_vblank
  });
}

void upload_debug_menu_frame(Machine& m) {
  upload_debug_menu_frame_core(m);
  if (m.regs->cs == kBattleScreensSegment) computed::near_return(m);
}

void draw_debug_encounter_values_core(Machine& m) {
  keeping_registers(m, [&m] {
    draw_debug_number(m, kFormationSet, cell(4, kValueColumn));
    draw_debug_number(m, kFormation, cell(6, kValueColumn));
    draw_debug_boolean(m, kSwitchA, cell(8, kValueColumn), keys::draw_debug_encounter_values_1);
    draw_debug_boolean(m, kSwitchB, cell(10, kValueColumn), keys::draw_debug_encounter_values_2);
  });
}

void draw_debug_encounter_values(Machine& m) {
  debug_near_native<draw_debug_encounter_values_core>(m);
}

void draw_debug_configuration_values_core(Machine& m) {
  keeping_registers(m, [&m] {
    draw_debug_number(m, kEditMember, cell(4, kValueColumn));
    for (int k = 0; k < kEditValuesPerMember; ++k) {
      const std::uint8_t v = m.rd8(0, edit_value_at(m, k));
      const TextKey key = debug_value_key(k, v);
      const std::uint16_t at = cell(5 + k, kValueColumn);
      if (key == 0) {
        draw_cartridge_text_at(m, kOnText, at);
      } else {
        draw_key_at(m, key, at);
      }
    }
  });
}

void draw_debug_configuration_values(Machine& m) {
  debug_near_native<draw_debug_configuration_values_core>(m);
}

void run_debug_party_status_menu_core(Machine& m) {
  if (!call_menu(m, draw_debug_extended_menu_core)) return;
  m.wr8(0, kListLine, 0);
  while (true) {
    draw_debug_configuration_values_core(m);
    position_debug_list_cursor_core(m);
    upload_debug_menu_frame_core(m);
    if (m.regs->cs != kBattleScreensSegment) return;
    const std::optional<std::uint16_t> pressed = read_menu_keys(m);
    if (!pressed) return;
    const std::uint8_t line = m.rd8(0, kListLine);
    switch (first_menu_key(*pressed)) {
      case kKeyStart:
        apply_party_edits(m);
        return;
      case kKeyA:
        if (line == kLastListLine) {
          for (int i = 0; i < kClearedOnLeave; ++i) {
            m.wr8(0, static_cast<std::uint16_t>(kEditValues + i), 0);
          }
          return;
        }
        break;
      case kKeyX1:
        m.wr8(0, kListLine, line_up(line, kLastListLine));
        break;
      case kKeyX3:
        m.wr8(0, kListLine, line_down(line, kLastListLine));
        break;
      case kKeyX2:
        debug_edit_party_value(m, true);
        break;
      case kKeyX4:
        debug_edit_party_value(m, false);
        break;
      default:
        break;
    }
  }
}

void run_debug_party_status_menu(Machine& m) {
  debug_far_native<run_debug_party_status_menu_core>(m);
}

void run_debug_configuration_menu_core(Machine& m) {
  m.call_far(kLibrarySegment, 0x0009);  // wait_vblank
  if (m.regs->cs != kBattleScreensSegment) return;
  // Display off, black background, screen 0 at the battle's rest scroll (8, 0), screen 1 at
  // (0, 4).
  constexpr std::uint8_t kPorts[][2] = {{0x00, 0}, {0x01, 0}, {0x10, 8},
                                        {0x11, 0}, {0x12, 0}, {0x13, 4}};
  for (const auto& port : kPorts) m.out8(port[0], port[1]);
  copy_tiles_from(m, kGlyphSegment, 0x0080, 0x0100, 0x0100);
  constexpr std::uint16_t kPalettes[][2] = {{15, 0x0000}, {7, 0x0020}};  // {palette, source}
  for (const auto& palette : kPalettes) {
    m.regs->ds = kGlyphSegment;
    m.regs->si = palette[1];
    m.regs->ax = palette[0];
    m.regs->cx = 1;
    m.regs->di = 0xC600;
    static_cast<void>(bank_call(m, kLibrarySegment, copy_palettes_core));
  }
  m.regs->ds = 0;
  if (!call_menu(m, draw_debug_settings_menu_core)) return;
  m.out8(0x00, 0x07);
  m.out8(0x01, 0);
  fade_in_battle_scene_core(m);
  if (m.regs->cs != kBattleScreensSegment) return;
  m.wr8(0, kSettingsLine, 0);
  m.wr8(0, kSwitchA, m.rd8(0, kKeptSwitchA));
  m.wr8(0, kSwitchB, m.rd8(0, kKeptSwitchB));
  m.wr8(0, kEditMember, 0);
  for (int i = 0; i < kEditBytes; ++i) m.wr8(0, static_cast<std::uint16_t>(kEditValues + i), 0);
  if (!call_menu(m, [](Machine& mm) { draw_battle_cursor_tiles_core(mm, kBattleSpriteTable); })) {
    return;
  }
  while (true) {
    draw_debug_encounter_values_core(m);
    position_debug_settings_cursor_core(m);
    upload_debug_menu_frame_core(m);
    if (m.regs->cs != kBattleScreensSegment) return;
    const std::optional<std::uint16_t> pressed = read_menu_keys(m);
    if (!pressed) return;
    const std::uint8_t line = m.rd8(0, kSettingsLine);
    switch (first_menu_key(*pressed)) {
      case kKeyStart:
        m.wr16(0, kBattleFormation, m.rd8(0, kFormation));
        m.wr16(0, kBattleFormationSet, m.rd8(0, kFormationSet));
        m.wr8(0, kKeptSwitchA, m.rd8(0, kSwitchA));
        m.wr8(0, kKeptSwitchB, m.rd8(0, kSwitchB));
        fade_all_palettes_to_black_core(m);
        return;
      case kKeyA:
        if (line == 4) {
          if (!call_menu(m, run_debug_party_status_menu_core)) return;
          if (!call_menu(m, draw_debug_settings_menu_core)) return;
        } else if (line == kLastSettingsLine) {
          m.wr8(0, kSettingsLine, kNoBattle);
          fade_all_palettes_to_black_core(m);
          return;
        }
        break;
      case kKeyX1:
        m.wr8(0, kSettingsLine, line_up(line, kLastSettingsLine));
        break;
      case kKeyX3:
        m.wr8(0, kSettingsLine, line_down(line, kLastSettingsLine));
        break;
      case kKeyX2:
      case kKeyX4:
        if (line < 4) change_setting(m, line, first_menu_key(*pressed) == kKeyX2);
        break;
      default:
        break;
    }
  }
}

void run_debug_configuration_menu(Machine& m) {
  debug_far_native<run_debug_configuration_menu_core>(m);
}

}  // namespace tamrok::game
