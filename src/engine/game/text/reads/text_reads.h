#pragma once

// How a translated routine reaches its text. Where the ROM code loads the address of a text
// into DS:SI (or ES:DI), the routine asks for the key's far pointer instead:
//
//   const std::uint32_t text = game::text(m, text_keys::draw_item_count_1);
//   m.regs->ds = pointer_segment(text);
//   m.regs->si = pointer_offset(text);
//   ...draw or copy the text as the ROM code does, reading through m.rd8...
//   game::text_done(m, text_keys::draw_item_count_1);
//
// A translated key points into the text table's blob (segment 0x0FFF), whose reads the machine
// answers; any other key points at its ROM text. Name records work the same way through
// `name_record`. Nothing here allocates: these calls sit inside the game's text loops.

#include <cstdint>
#include <initializer_list>
#include <span>

#include "game/runtime/machine.h"
#include "game/text/text_keys.h"
#include "game/text/text_table.h"

namespace tamrok::game {

// The far pointer of the key's text, recorded in the session as the last text. In original-text
// mode (an open joined battle popup) the Japanese table decides, even when English is loaded.
std::uint32_t text(Machine& m, TextKey key);
// The far pointer from the current table only; original-text mode is not consulted and nothing
// is recorded.
std::uint32_t text_at(Machine& m, TextKey key);
// Puts the key's segment back into DS and ES where they still hold the blob segment.
void text_done(Machine& m, TextKey key);

// True when `text` has something to give for the key: a translation, or its ROM text. A
// translated routine whose text is neither declines at entry and lets the cartridge's own code
// run, before any side effect.
bool text_available(Machine& m, TextKey key);
// At a native's entry: true when `text_available` holds for every key the routine shows;
// otherwise the native declines (`decline_native`, game/runtime/decline.h) and must return at
// once, leaving the game to the cartridge's own code:
//   if (!texts_or_decline(m, {text_keys::draw_inn_screen_1, ...})) return;
bool texts_or_decline(Machine& m, std::span<const TextKey> keys);
bool texts_or_decline(Machine& m, std::initializer_list<TextKey> keys);
// Whether `text_available` holds for every key, declining nothing: for a caller choosing between
// a body and the cartridge's own routine.
bool texts_available(Machine& m, std::span<const TextKey> keys);
bool texts_available(Machine& m, std::initializer_list<TextKey> keys);

// The far pointer of a name record: the translated record in the blob, or the ROM record.
std::uint32_t name_record(Machine& m, NameTable table, std::uint8_t id);
// The host string reference of a translated name (English loads only), or -1.
std::int32_t name_run(Machine& m, NameTable table, std::uint8_t id);

}  // namespace tamrok::game
