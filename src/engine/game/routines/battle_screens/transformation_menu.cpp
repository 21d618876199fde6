// Battle screens (bank 0x36): the meat menu after a won battle. It names the meat, asks whether
// to eat it, lets the player choose a member (previewing both monsters when the preview option is
// on) and turns the member who eats into the monster the meat tables give for the pair. Also here:
// a monster's name as message words, the meat's picture, the blink of the eat-or-leave cursor and
// the two popups that name the meat and tell what the member became.

#include <algorithm>
#include <array>
#include <optional>

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/monster_records.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/progress/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/runtime/session.h"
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

// The menu's own RAM.
constexpr std::uint16_t kMenuLevel = 0xD712;   // 0 the eat-or-leave question, 1 the member choice
constexpr std::uint16_t kEatOrLeave = 0xD714;  // 0 eat, 1 leave
constexpr std::uint16_t kCurrentMonster = 0xD716;
constexpr std::uint16_t kNothingChanges = 0xEC82;
constexpr std::uint16_t kEffectPhase = 0xDD73;  // 0 before the change, 0xFF after it
constexpr std::uint16_t kCurrentLayerRecord = 0xD50C;
constexpr std::uint16_t kCurrentStats = 0xDCE8;
constexpr std::uint16_t kFutureStats = 0xDCD9;
constexpr std::uint16_t kFutureGearCount = 0xDCDD;
constexpr std::uint16_t kFutureHp = 0xDCDE;    // word
constexpr std::uint16_t kFutureGear = 0xDCE0;  // 8 bytes, then the current stats
constexpr std::uint16_t kFirstOrderActor = 0xDB79;
constexpr std::uint16_t kGameOptions = 0xD0E7;
constexpr std::uint8_t kPreviewOption = 0x08;
constexpr std::uint16_t kActorMonster = 31;  // a party actor's monster type
constexpr std::uint16_t kMemberEquipmentFlags = 10;
constexpr std::uint8_t kCanEat = 0x40;

constexpr std::uint16_t kNewKeys = 0xC804;
constexpr std::uint16_t kNewOrRepeatedKeys = 0xC806;
constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeyB = 0x08;
constexpr std::uint16_t kKeyX1 = 0x10;
constexpr std::uint16_t kKeyX2 = 0x20;
constexpr std::uint16_t kKeyX3 = 0x40;
constexpr std::uint16_t kKeyX4 = 0x80;

constexpr std::uint8_t kSoundMove = 0x92;
constexpr std::uint8_t kSoundConfirm = 0x93;
constexpr std::uint8_t kSoundBack = 0x94;
constexpr std::uint8_t kSoundRefused = 0x2A;

constexpr std::uint16_t kEffectsSegment = 0x7000;
constexpr std::uint16_t kScreen0 = 0;
constexpr std::uint8_t kModeOpening = 0xFF;
constexpr std::uint8_t kModeCanEat = 0;
constexpr std::uint8_t kModeQuestion = 1;
constexpr std::uint8_t kModeCannotEat = 2;

// What the host hears of the menu (Event 21's first argument).
constexpr std::int32_t kEventClosed = 0;
constexpr std::int32_t kEventOpened = 1;
constexpr std::int32_t kEventQuestion = 2;
constexpr std::int32_t kEventMembers = 3;
constexpr std::int32_t kEventEats = 4;
constexpr std::int32_t kEventCannotEat = 5;

void tell_host(Machine& m, std::int32_t what) {
  hooks::emit(hooks::Event::transformation_menu, m, {what, 0, 0});
}

// Screen-0 cell (row, column) as BX holds it.
constexpr std::uint16_t at_cell(int row, int column) {
  return static_cast<std::uint16_t>(row << 8 | column);
}

// `body` with CS in bank 0x36, as the menu's calls of its own bank run; false when the game was
// restarted meanwhile.
bool screens_call(Machine& m, void (*body)(Machine&)) {
  return bank_call(m, kBattleScreensSegment, body);
}
bool library_call(Machine& m, void (*body)(Machine&)) {
  return bank_call(m, kLibrarySegment, body);
}
bool present_frame(Machine& m) {
  return screens_call(m, present_battle_frame_scrolled_core);
}
bool clear_region(Machine& m, std::uint8_t first, std::uint8_t count) {
  return bank_call(m, kBattleScreensSegment,
                   [first, count](Machine& mm) { clear_battle_region_core(mm, first, count); });
}
// The transformation effect of the battle animations, in phase `phase` (0xDD73).
bool play_transformation_effect(Machine& m, std::uint8_t phase) {
  m.wr8(0, kEffectPhase, phase);
  return bank_call(m, kEffectsSegment, play_directional_transformation_effect_core);
}

// A window on screen 0, `width` x `height` cells from (row, column): the menus' frame, or the
// message window's with `alt`.
bool screen0_window(Machine& m, bool alt, int row, int column, int width, int height) {
  m.regs->ax = kScreen0;
  m.regs->bx = at_cell(row, column);
  m.regs->cx = static_cast<std::uint16_t>(height << 8 | width);
  return library_call(m, alt ? draw_window_alt_core : draw_window_core);
}

void hide_menu_sprites(Machine& m) {
  for (int sprite = 0; sprite < 8; ++sprite) hide_sprite(m, sprite);
}

// The option cursor on line `line` (0 eat, 1 leave), its tiles drawn.
void place_option_cursor(Machine& m, std::uint8_t line) {
  place_cursor_sprites(m, 0, static_cast<std::uint8_t>(kEatLineY + 8 * line), kEatLineX);
  draw_battle_cursor_tiles_core(m, kBattleSpriteTable);
}

// One pass of a menu loop: a frame presented, the keypad read, the keys from `keys`; nothing
// when the game was restarted meanwhile.
std::optional<std::uint16_t> transformation_input(Machine& m, std::uint16_t keys) {
  if (!present_frame(m)) return std::nullopt;
  const std::uint16_t cs = m.regs->cs;
  m.call_far(kLibrarySegment, 0x005C);  // read_keypad
  if (m.regs->cs != cs) return std::nullopt;
  m.regs->ax = m.rd16(0, keys);
  return m.regs->ax;
}

// Waits for a new press of A; false when the game was restarted meanwhile.
bool wait_for_a(Machine& m) {
  for (;;) {
    const std::optional<std::uint16_t> keys = transformation_input(m, kNewKeys);
    if (!keys) return false;
    if ((*keys & kKeyA) != 0) return true;
  }
}

std::uint8_t party_status(Machine& m, int member) {
  return m.rd8(0, static_cast<std::uint16_t>(battle_actor_record(member) + kActorStatus));
}
bool can_act(Machine& m, int member) {
  return (party_status(m, member) & (kStatusKnockedOut | kStatusOutOfAction)) == 0;
}

// transformation_member_can_change: bit 6 of the member's equipment flags.
bool member_can_eat(Machine& m, std::uint8_t member) {
  const auto flags =
      static_cast<std::uint16_t>(kMembers + kMemberSize * member + kMemberEquipmentFlags);
  m.set_al(m.rd8(0, flags));
  return (m.al() & kCanEat) != 0;
}

// transformation_record: ES:SI and AX at the monster at `id_at`'s record, DX = 0.
std::uint16_t transformation_record(Machine& m, std::uint16_t id_at) {
  const std::uint16_t record = monster_record(m, m.rd8(0, id_at));
  m.regs->es = kMonsterSegment;
  m.regs->si = record;
  m.regs->ax = record;
  m.regs->dx = 0;
  return record;
}
// transformation_record_stats: strength, defense, agility, magic to `to` on.
void transformation_record_stats(Machine& m, std::uint16_t record, std::uint16_t to) {
  for (std::uint16_t k = 0; k < 4; ++k) {
    m.wr8(0, static_cast<std::uint16_t>(to + k),
          monster_byte(m, record, static_cast<std::uint16_t>(kMonsterStats + k)));
  }
}

// transformation_name: the monster at `id_at`'s name on screen 0 at `at`.
void transformation_name(Machine& m, std::uint16_t id_at, std::uint16_t at) {
  m.set_al(m.rd8(0, id_at));
  m.regs->di = kTargetNameWords;
  static_cast<void>(screens_call(m, build_name_string_core));
  m.regs->es = 0;
  m.regs->si = kTargetNameWords;
  m.regs->ds = kGlyphSegment;
  m.regs->cx = kScreen0;
  m.regs->bx = at;
  static_cast<void>(library_call(m, draw_status_icons_core));
}

// transformation_stats: four stats from `from` in rows 9-12 at `column`, each after its key.
void transformation_stats(Machine& m, std::uint16_t from, int column,
                          const std::array<TextKey, 4>& keys) {
  for (int i = 0; i < 4; ++i) {
    draw_key_text(m, keys[static_cast<std::size_t>(i)], kScreen0, at_cell(9 + i, column));
    m.regs->ax = m.rd8(0, static_cast<std::uint16_t>(from + i));
    m.regs->ds = 0;
    m.regs->si = kDigitScratch;
    static_cast<void>(library_call(m, number_to_digits_entry_core));
    blank_pad_and_extract_digits_core(m);
    m.wr8(0, kDigitScreen, 0);
    m.wr8(0, static_cast<std::uint16_t>(kDigitScreen + 1), 0);
    m.regs->bx = at_cell(9 + i, column + 4);
    m.set_dl(0);
    m.regs->si = kDigitScratch;
    draw_numeral_string_core(m);
  }
}

// The member under the cursor now and after eating, side by side with their stats.
bool draw_preview(Machine& m, std::uint8_t current) {
  if (!clear_region(m, 1, 0x0B) || !clear_region(m, 0x0F, 0x0B)) return false;
  if (!screen0_window(m, false, 0, 19, 10, 14)) return false;
  if (!screen0_window(m, false, 0, 1, 10, 14)) return false;
  m.wr8(0, kCurrentMonster, current);
  transformation_record_stats(m, transformation_record(m, kCurrentMonster), kCurrentStats);
  m.set_al(current);
  m.regs->di = kCurrentLayerRecord;
  build_formation_layer_record_core(m);
  m.set_al(m.rd8(0, kNewMonster));
  m.regs->di = kMeatLayerRecord;
  build_formation_layer_record_core(m);
  if (!screens_call(m, draw_formation_comparison_portraits_core)) return false;
  if (!screen0_window(m, false, 9, 11, 8, 4)) return false;
  draw_key_text(m, text_keys::draw_transformation_menu_state_3, kScreen0, at_cell(10, 13));
  draw_key_text(m, text_keys::draw_transformation_menu_state_4, kScreen0, at_cell(11, 13));
  transformation_name(m, kCurrentMonster, at_cell(8, 2));
  draw_key_text(m, text_keys::draw_transformation_menu_state_5, kScreen0, at_cell(7, 4));
  transformation_stats(
      m, kCurrentStats, 3,
      {text_keys::draw_transformation_menu_state_6, text_keys::draw_transformation_menu_state_8,
       text_keys::draw_transformation_menu_state_7, text_keys::draw_transformation_menu_state_9});
  toggle_meat_menu_cursor_core(m);
  if (!present_frame(m)) return false;
  transformation_name(m, kNewMonster, at_cell(8, 20));
  const std::uint16_t record = transformation_record(m, kNewMonster);
  const std::uint8_t gear = monster_byte(m, record, kMonsterGearCount);
  m.wr8(0, kFutureGearCount, gear);
  m.wr8(0, kFutureHp, monster_byte(m, record, kMonsterHp));
  m.wr8(0, static_cast<std::uint16_t>(kFutureHp + 1),
        monster_byte(m, record, static_cast<std::uint16_t>(kMonsterHp + 1)));
  transformation_record_stats(m, record, kFutureStats);
  for (int k = 0; k < kMaxGear; ++k) m.wr8(0, static_cast<std::uint16_t>(kFutureGear + k), kNoItem);
  // tamrok: a modded monster with more than eight gear items would write on over the current
  // monster's stats and the effect's work area; eight are shown, as every other gear loop takes.
  const int shown = std::min<int>(gear, kMaxGear);
  for (int k = 0; k < shown; ++k) {
    m.wr8(0, static_cast<std::uint16_t>(kFutureGear + k),
          monster_byte(m, record, static_cast<std::uint16_t>(kMonsterGear + k)));
  }
  draw_key_text(m, text_keys::draw_transformation_menu_state_10, kScreen0, at_cell(7, 22));
  transformation_stats(
      m, kFutureStats, 21,
      {text_keys::draw_transformation_menu_state_11, text_keys::draw_transformation_menu_state_13,
       text_keys::draw_transformation_menu_state_12, text_keys::draw_transformation_menu_state_14});
  return true;
}

// The meat, the question's window and its two lines, the option cursor on eat.
void draw_question(Machine& m) {
  if (!clear_region(m, 1, 0x1D) || !screens_call(m, load_formation_set_core)) return;
  draw_meat_reward_core(m);
  if (!screen0_window(m, true, 10, 1, 28, 4)) return;
  if (!screen0_window(m, false, 9, 11, 8, 4)) return;
  draw_key_text(m, text_keys::draw_transformation_menu_state_1, kScreen0, at_cell(10, 13));
  draw_key_text(m, text_keys::draw_transformation_menu_state_2, kScreen0, at_cell(11, 13));
  place_option_cursor(m, 0);
}

// Every text the menu shows: its own lines and the popups'.
constexpr std::initializer_list<TextKey> kMeatMenuKeys = {
    text_keys::draw_transformation_menu_state_1,  text_keys::draw_transformation_menu_state_2,
    text_keys::draw_transformation_menu_state_3,  text_keys::draw_transformation_menu_state_4,
    text_keys::draw_transformation_menu_state_5,  text_keys::draw_transformation_menu_state_6,
    text_keys::draw_transformation_menu_state_7,  text_keys::draw_transformation_menu_state_8,
    text_keys::draw_transformation_menu_state_9,  text_keys::draw_transformation_menu_state_10,
    text_keys::draw_transformation_menu_state_11, text_keys::draw_transformation_menu_state_12,
    text_keys::draw_transformation_menu_state_13, text_keys::draw_transformation_menu_state_14,
    text_keys::show_transformation_item_prompt_1, text_keys::show_transformation_item_prompt_2,
    text_keys::show_transformation_result_message_1,
    text_keys::show_transformation_result_message_2, text_keys::show_no_effect_message_1};

// All of them at hand; otherwise the native has declined and the cartridge's code runs.
bool menu_texts_or_decline(Machine& m) {
  return texts_or_decline(m, kMeatMenuKeys);
}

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
    const auto entry = static_cast<std::uint16_t>(kMeatEntries + 6 * m.rd8(0, kMeatPicture));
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
      m,
      {text_keys::show_transformation_item_prompt_1, text_keys::show_transformation_item_prompt_2});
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

void draw_transformation_menu_state_core(Machine& m) {
  const std::uint8_t mode = m.al();
  if (mode == kModeOpening) {
    if (!clear_region(m, 1, 0x1D)) return;
    draw_meat_reward_core(m);
    m.wr8(0, kPopupCounter, 0);
    show_transformation_item_prompt_core(m);
    if (m.regs->cs != kBattleScreensSegment) return;
  } else if (mode == kModeCanEat) {
    m.wr8(0, kNothingChanges, 0);
    const std::uint8_t member = m.rd8(0, kTransformMember);
    const std::uint8_t current =
        m.rd8(0, static_cast<std::uint16_t>(battle_actor_record(member) + kActorMonster));
    m.set_al(current);
    m.set_ah(m.rd8(0, kMeatMonster));
    if (!library_call(m, lookup_meat_transformation_core)) return;
    std::uint8_t becomes = m.al();
    if (becomes == kNoItem || becomes == current) {
      m.wr8(0, kNothingChanges, 1);
      becomes = current;
    }
    m.set_al(becomes);
    m.wr8(0, kNewMonster, becomes);
    if ((m.rd8(0, kGameOptions) & kPreviewOption) != 0) {
      static_cast<void>(draw_preview(m, current));
      return;
    }
  } else {
    draw_question(m);
    return;
  }
  toggle_meat_menu_cursor_core(m);
  static_cast<void>(present_frame(m));
}

void draw_transformation_menu_state(Machine& m) {
  if (!menu_texts_or_decline(m)) return;
  draw_transformation_menu_state_core(m);
  if (m.regs->cs == kBattleScreensSegment) computed::near_return(m);
}

namespace {

void draw_state(Machine& m, std::uint8_t mode) {
  m.set_al(mode);
  draw_transformation_menu_state_core(m);
}

// transformation_draw_selected_member: the member under the cursor drawn as one who can or
// cannot eat, and the member cursor on it.
void draw_selected_member(Machine& m) {
  const std::uint8_t member = m.rd8(0, kTransformMember);
  m.wr8(0, kCurrentMember, 0);
  m.wr8(0, kTargetCursors, member);
  draw_state(m, member_can_eat(m, member) ? kModeCanEat : kModeCannotEat);
  if (m.regs->cs != kBattleScreensSegment) return;
  position_ally_target_cursor_core(m);
}

// The next member from `from` in direction `step` (+1 or -1, wrapping) who can act, within four
// steps; `from` when none can.
std::uint8_t step_member(Machine& m, std::uint8_t from, int step) {
  std::uint8_t member = from;
  for (int tries = 0; tries < kPartyActors; ++tries) {
    member = static_cast<std::uint8_t>((member + step + kPartyActors) % kPartyActors);
    if (can_act(m, member)) break;
  }
  return member;
}

// Eating: the effect's two phases around the change, or the no-effect notice when the pair
// changes nothing. False when the game was restarted meanwhile.
bool eat(Machine& m) {
  tell_host(m, kEventEats);
  if (!clear_region(m, 0, 0x1E) || !screens_call(m, load_formation_set_core)) return false;
  hide_menu_sprites(m);
  if (!present_frame(m)) return false;
  if (!screen0_window(m, true, 10, 1, 28, 4)) return false;
  if (m.rd8(0, kNothingChanges) == 1) {
    m.wr8(0, kPopupCounter, 0);
    show_no_effect_message_core(m);
    return m.regs->cs == kBattleScreensSegment;
  }
  if (!play_transformation_effect(m, 0)) return false;
  const std::uint8_t member = m.rd8(0, kTransformMember);
  const std::uint8_t becomes = m.rd8(0, kNewMonster);
  m.set_al(member);
  m.set_ah(becomes);
  if (!library_call(m, initialize_monster_member_core)) return false;
  m.set_bl(member);
  m.regs->ax = static_cast<std::uint16_t>(m.rd8(0, kMeatMonster) << 8 | becomes);
  if (!library_call(m, append_progress_history_core)) return false;
  load_party_figures(m);
  m.set_al(becomes);
  battle_table_pointer_core(m);
  const std::uint16_t hp = static_cast<std::uint16_t>(
      monster_byte(m, m.regs->di, kMonsterHp) |
      monster_byte(m, m.regs->di, static_cast<std::uint16_t>(kMonsterHp + 1)) << 8);
  m.wr16(0, static_cast<std::uint16_t>(battle_actor_record(member) + kActorHp), hp);
  menu_save(m);
  m.set_dl(0x0F);
  m.set_al(1);
  m.wr8(0, kTransformMenuOpen, 1);
  draw_battle_skill_list_core(m);
  if (m.regs->cs != kBattleScreensSegment) return false;
  menu_restore(m);
  draw_battle_member_panels_core(m);
  if (m.regs->cs != kBattleScreensSegment) return false;
  if (!play_transformation_effect(m, 0xFF)) return false;
  m.wr8(0, kFirstOrderActor, member);
  m.wr8(0, kActionActor, member);
  m.wr8(0, kPopupCounter, 0);
  show_transformation_result_message_core(m);
  return m.regs->cs == kBattleScreensSegment;
}

bool host_battle_screen(Machine& m) {
  const Session* session = Session::find(*m.wsc);
  return session != nullptr && session->host_battle_screen == 1;
}

enum class Next { stay, leave, ask, redraw, quit };

// One pass of the eat-or-leave question.
Next question_pass(Machine& m, std::uint16_t keys) {
  if (host_battle_screen(m) && (keys & (kKeyA | kKeyB)) == kKeyB) {
    play_sound_effect_core(m, kSoundBack);
    m.wr8(0, kEatOrLeave, 1);
    return Next::leave;
  }
  if ((keys & kKeyA) != 0) {
    play_sound_effect_core(m, kSoundConfirm);
    if (m.rd8(0, kEatOrLeave) == 1) return Next::leave;
    m.wr8(0, kMenuLevel, 1);
    play_sound_effect_core(m, kSoundConfirm);
    return Next::redraw;
  }
  if ((keys & (kKeyX1 | kKeyX3)) != 0) {
    play_sound_effect_core(m, kSoundMove);
    const auto line = computed::bit_xor<std::uint8_t>(m, m.rd8(0, kEatOrLeave), 1);
    m.wr8(0, kEatOrLeave, line);
    place_option_cursor(m, line);
  }
  return Next::stay;
}

// One pass of the member choice; `eaten` is set when a member ate (or the pair changed nothing).
Next member_pass(Machine& m, std::uint16_t keys) {
  if ((keys & kKeyA) != 0) {
    play_sound_effect_core(m, kSoundConfirm);
    if (member_can_eat(m, m.rd8(0, kTransformMember))) return eat(m) ? Next::quit : Next::leave;
    play_sound_effect_core(m, kSoundRefused);
    tell_host(m, kEventCannotEat);
    return Next::stay;
  }
  if ((keys & kKeyB) != 0) {
    play_sound_effect_core(m, kSoundBack);
    tell_host(m, kEventQuestion);
    draw_state(m, kModeQuestion);
    m.wr8(0, kMeatCursorBlink, 1);
    toggle_meat_menu_cursor_core(m);
    m.wr8(0, kMenuLevel, 0);
    for (int sprite = 4; sprite < 8; ++sprite) hide_sprite(m, sprite);
    return present_frame(m) ? Next::ask : Next::leave;
  }
  if ((keys & (kKeyX2 | kKeyX4)) != 0) {
    play_sound_effect_core(m, kSoundMove);
    const int step = (keys & kKeyX2) != 0 ? 1 : -1;
    m.wr8(0, kTransformMember, step_member(m, m.rd8(0, kTransformMember), step));
    draw_selected_member(m);
  }
  return Next::stay;
}

}  // namespace

void run_transformation_menu_core(Machine& m) {
  const hooks::EventScope scope = hooks::EventScope::open(
      m, hooks::Event::transformation_menu, {kEventOpened, 0, 0}, {kEventClosed, 0, 0});
  hide_menu_sprites(m);
  if (!present_frame(m)) return;
  for (const std::uint16_t at : {kMenuState, kMenuLevel, kEatOrLeave, kCurrentMember,
                                 kTargetCursors, kNewMonster, kCurrentMonster}) {
    m.wr8(0, at, 0);
  }
  std::uint8_t first = kPartyActors;
  for (std::uint8_t member = 0; member < kPartyActors; ++member) {
    if (can_act(m, member)) {
      first = member;
      break;
    }
  }
  m.wr8(0, kTransformMember, first);
  draw_state(m, kModeOpening);
  if (m.regs->cs != kBattleScreensSegment || !wait_for_a(m)) return;
  play_sound_effect_core(m, kSoundConfirm);
  bool redraw = true;
  for (;;) {
    const bool choosing = m.rd8(0, kMenuLevel) != 0;
    if (redraw) {
      redraw = false;
      tell_host(m, choosing ? kEventMembers : kEventQuestion);
      draw_state(m, kModeQuestion);
      if (m.regs->cs != kBattleScreensSegment) return;
      m.wr8(0, kTargetCursors, 0);
      if (choosing) draw_selected_member(m);
      if (m.regs->cs != kBattleScreensSegment) return;
    }
    if (choosing) {
      toggle_meat_menu_cursor_core(m);
      m.wr8(0, kCurrentMember, 0);
      m.wr8(0, kTargetCursors, m.rd8(0, kTransformMember));
      position_ally_target_cursor_core(m);
    }
    const std::optional<std::uint16_t> keys = transformation_input(m, kNewOrRepeatedKeys);
    if (!keys) return;
    const Next next = choosing ? member_pass(m, *keys) : question_pass(m, *keys);
    if (next == Next::redraw) redraw = true;
    if (next == Next::quit) {
      static_cast<void>(wait_for_a(m));
      return;
    }
    if (next == Next::leave) {
      if (m.regs->cs != kBattleScreensSegment) return;
      hide_menu_sprites(m);
      static_cast<void>(present_frame(m));
      return;
    }
  }
}

bool battle_screens::meat_menu_texts_at_hand(Machine& m) {
  return texts_available(m, kMeatMenuKeys);
}

void run_transformation_menu(Machine& m) {
  if (!menu_texts_or_decline(m)) return;
  run_transformation_menu_core(m);
  if (m.regs->cs == kBattleScreensSegment) computed::near_return(m);
}

}  // namespace tamrok::game
