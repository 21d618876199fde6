// The field event commands that talk and give, bank 0x35 (0x358167-0x3582A3): a dialogue shown
// or continued with the player's walk frozen meanwhile, a one-time pickup (a chest, an item on
// the ground) that says what was obtained or that the bag is full, and a grant that opens the
// discard screen until the bag has room.

#include "game/routines/scripts/field_events/routines.h"

#include "core/debug_log.h"
#include "emu/v30mz/v30mz.h"
#include "game/routines/field/field_effects/routines.h"
#include "game/routines/field/field_frame/routines.h"
#include "game/routines/field/field_people/routines.h"
#include "game/routines/field/field_state/routines.h"
#include "game/routines/field/story_state/routines.h"
#include "game/routines/menus/menu_services/routines.h"
#include "game/routines/scripts/dialogue/routines.h"
#include "game/routines/scripts/discard/routines.h"
#include "game/routines/scripts/event_commands/event_internal.h"
#include "game/routines/scripts/item_grants/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"
#include "game/text/text_table.h"

namespace tamrok::game {

using namespace event_commands;

namespace {

constexpr std::uint16_t kPendingEvent = 0xC825;
constexpr std::uint16_t kStoryItems = 0xD08C;
constexpr int kStorySlots = 9;
constexpr std::uint16_t kMessage = 0xD6FE;
constexpr std::uint16_t kTableSegment = 0x9000;
constexpr std::uint16_t kItemNames = 0x4BE0;
constexpr std::uint16_t kMessageCell = 0x0E03;  // row 14, column 3
constexpr std::uint8_t kSoundObtained = 23;
constexpr std::uint8_t kEnd = 0xFF;
constexpr std::uint8_t kNameEnd = 0xD9;
constexpr std::uint16_t kGrantItemOffset = 0x81A8;
// The window's three lines of 26 glyphs: the message never runs past them into the field's RAM.
constexpr std::uint16_t kMessageGlyphs = 3 * 26;
// Event 29 kind 5: an item message, b = 0 obtained, 1 the bag was full.
constexpr std::uint8_t kItemMessage = 5;

bool flag_set(const Machine& m, std::uint16_t flag) {
  return (m.regs->flags & flag) != 0;
}

// The player's walk switch around a dialogue: kept, cleared, given back afterwards.
template <class Dialogue>
void with_walk_frozen(Machine& m, Dialogue&& dialogue) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t cs = m.regs->cs;
  m.set_al(m.rd8(ss, kWalkAnimation));
  computed::push(m, m.regs->ax);
  dialogue(m);
  if (m.regs->cs != cs) return;
  m.regs->ax = computed::pop(m);
  m.wr8(ss, kWalkAnimation, m.al());
}

// The story item of RAM 0xC827 finds neither itself nor a free slot among the nine: the grant
// keeps it out without a word, as the cartridge does, while the pickup still counts as taken.
void warn_when_story_slots_full(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t item = m.rd8(ss, kEventArgument);
  for (int k = 0; k < kStorySlots; ++k) {
    const auto slot = static_cast<std::uint16_t>(kStoryItems + 2 * k);
    if (m.rd8(ss, slot) == item || m.rd8(ss, static_cast<std::uint16_t>(slot + 1)) == kEnd) return;
  }
  debug_log::warnf("game", "story item 0x%02X is kept out: all nine story slots are taken", item);
}

// The argument's item: ZF set for an ordinary item (AL the item).
bool ordinary_item(Machine& m) {
  m.set_al(m.rd8(m.regs->ss, kEventArgument));
  test_unique_story_item_core(m);
  return flag_set(m, emu::V30MZ::kZF);
}

// An ordinary item into the bag: false when the bag was full (CF).
bool grant_to_bag(Machine& m) {
  grant_field_inventory_item_core(m);
  return !flag_set(m, emu::V30MZ::kCF);
}

void grant_story_item(Machine& m) {
  warn_when_story_slots_full(m);
  grant_unique_story_item_core(m);
}

// RAM from 0xD6FE: the item's name up to its 0xD9 or 0xFF, then the obtained suffix over that
// byte, up to and including the suffix's 0xFF. DS:SI is the name at entry.
void build_item_message(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->di = kMessage;
  // tamrok: the name and the suffix are outside input (a translation) with no bound of their
  // own; the message stops after the window's glyphs and ends with 0xFF, so no text runs over
  // the field's RAM and the stack above it.
  const auto store = [&](std::uint8_t byte) {
    if (m.regs->di - kMessage >= kMessageGlyphs && byte != kEnd) byte = kEnd;
    m.wr8(ss, m.regs->di, byte);
    return byte;
  };
  for (;;) {
    const std::uint8_t byte = store(m.rd8(m.regs->ds, m.regs->si));
    if (byte == kEnd && m.regs->di - kMessage >= kMessageGlyphs) return;
    if (byte == kNameEnd || byte == kEnd) break;
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 1);
    m.regs->di = static_cast<std::uint16_t>(m.regs->di + 1);
  }
  const std::uint32_t suffix = text(m, text_keys::item_obtained_suffix);
  m.regs->ds = pointer_segment(suffix);
  m.regs->si = pointer_offset(suffix);
  for (;;) {
    const std::uint8_t byte = store(m.rd8(m.regs->ds, m.regs->si));
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 1);
    m.regs->di = static_cast<std::uint16_t>(m.regs->di + 1);
    if (byte == kEnd) break;
  }
}

// Steps 7-11 of a granted pickup: the flag, the people and a frame, effect 23, the message.
bool tell_obtained(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t cs = m.regs->cs;
  m.set_al(m.rd8(ss, kPendingEvent));
  mark_item_acquired_core(m);
  initialize_map_npcs_core(m);
  if (m.regs->cs != cs) return false;
  update_field_frame_core(m);
  if (m.regs->cs != cs) return false;
  m.regs->ax = kSoundObtained;
  if (!bank_call(m, kSoundSegment, play_sound_effect_entry_core)) return false;
  computed::push(m, m.regs->ds);
  m.regs->ds = kTableSegment;
  const std::uint8_t item = m.rd8(ss, kEventArgument);
  m.regs->ax = static_cast<std::uint16_t>(kItemNames + 8 * item);
  m.regs->si = m.regs->ax;
  const std::uint32_t translated = name_record(m, NameTable::items, item);
  if (pointer_segment(translated) == kTextBlobSegment) {
    m.regs->ds = kTextBlobSegment;
    m.regs->si = pointer_offset(translated);
  }
  build_item_message(m);
  m.regs->ds = ss;
  m.regs->si = kMessage;
  m.regs->bx = kMessageCell;
  m.regs->ax = 2;
  return bank_call(m, kLibrarySegment, draw_text_with_key_skip_core);
}

// Step 12: the full-bag text, between the two item-message hooks' first and second.
bool tell_bag_full(Machine& m, const hooks::Args& args) {
  computed::push(m, m.regs->ds);
  const TextKey key = text_keys::event_grant_item_with_message_1;
  const std::uint32_t full = text(m, key);
  m.regs->ds = pointer_segment(full);
  m.regs->si = pointer_offset(full);
  m.regs->ax = 2;
  m.regs->bx = kMessageCell;
  hooks::emit(hooks::Event::field_dialogue, m, args);
  if (!bank_call(m, kLibrarySegment, draw_text_with_key_skip_core)) return false;
  text_done(m, key);
  return true;
}

}  // namespace

void event_show_dialogue_overlay_core(Machine& m) {
  with_walk_frozen(m, [](Machine& mm) {
    const std::uint16_t ss = mm.regs->ss;
    mm.regs->ax = 0;
    mm.wr16(ss, kPendingStep, 0);
    mm.wr8(ss, kWalkAnimation, 0);
    mm.set_al(1);
    mm.wr8(ss, kWalkRate, 1);
    mm.set_ah(mm.rd8(ss, kEventCode));
    mm.set_al(mm.rd8(ss, kEventArgument));
    show_field_dialogue_core(mm);
  });
}

void event_show_dialogue_overlay(Machine& m) {
  event_show_dialogue_overlay_core(m);
  return_to_field(m);
}

void event_continue_dialogue_core(Machine& m) {
  with_walk_frozen(m, [](Machine& mm) {
    const std::uint16_t ss = mm.regs->ss;
    mm.set_al(0);
    mm.wr8(ss, kWalkAnimation, 0);
    mm.regs->ax = mm.rd8(ss, kEventArgument);
    interpret_field_dialogue_core(mm);
  });
}

void event_continue_dialogue(Machine& m) {
  event_continue_dialogue_core(m);
  return_to_field(m);
}

void event_grant_item_with_message_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t cs = m.regs->cs;
  m.wr8(ss, kPendingEvent, m.al());
  read_bestiary_bit_call_core(m);
  if (!flag_set(m, emu::V30MZ::kZF)) {
    m.wr8(ss, kPendingEvent, 0);
    return;
  }
  if (!initialize_field_dialogue_overlay_core(m) || m.regs->cs != cs) return;
  bool full = false;
  if (ordinary_item(m)) {
    full = !grant_to_bag(m);
  } else {
    grant_story_item(m);
  }
  const hooks::Args args{kItemMessage, full ? 1 : 0, m.rd8(ss, kEventArgument)};
  if (full) {
    if (!tell_bag_full(m, args)) return;
  } else {
    hooks::emit(hooks::Event::field_dialogue, m, args);
    if (!tell_obtained(m)) return;
  }
  hooks::emit(hooks::Event::field_dialogue, m, args);
  m.regs->ds = computed::pop(m);
  wait_field_dialogue_acknowledgement_core(m);
  if (m.regs->cs != cs) return;
  clear_field_overlay_core(m);
  if (m.regs->cs != cs) return;
  m.wr8(ss, kPendingEvent, 0);
}

void event_grant_item_with_message_handler_core(Machine& m) {
  // The event table reaches the body directly; without the full-bag text the cartridge's own
  // code runs instead, through the registered native, which declines.
  if (text_available(m, text_keys::event_grant_item_with_message_1)) {
    event_grant_item_with_message_core(m);
  } else {
    m.call_near(kGrantItemOffset);
  }
}

void event_grant_item_with_message(Machine& m) {
  if (!texts_or_decline(
          m, {text_keys::event_grant_item_with_message_1, text_keys::item_obtained_suffix})) {
    return;
  }
  event_grant_item_with_message_core(m);
  return_to_field(m);
}

void event_grant_item_or_discard_core(Machine& m) {
  const std::uint16_t cs = m.regs->cs;
  if (!ordinary_item(m)) {
    grant_story_item(m);
  } else {
    while (!grant_to_bag(m)) {
      if (!initialize_field_dialogue_overlay_core(m) || m.regs->cs != cs) return;
      discard_overflow_inventory_item_core(m);
      if (m.regs->cs != cs) return;
      clear_field_overlay_core(m);
      if (m.regs->cs != cs) return;
    }
  }
  clear_field_overlay_core(m);
}

void event_grant_item_or_discard(Machine& m) {
  event_grant_item_or_discard_core(m);
  return_to_field(m);
}

}  // namespace tamrok::game
