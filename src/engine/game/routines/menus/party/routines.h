#pragma once

// The field menu's party routines, bank 0x34: the character data lookups (meat transformations,
// descriptors, a member record filled from a monster record), the formation tab's checks and
// exchanges, the compact member pictures of the menus' party panels, the monster history screens
// and the party overview with its member summaries.
//
// The party: four member records of 31 bytes from RAM 0xD000 (status, four name bytes, race,
// hp, hp_max, equipment_flags, four stats, eight equipment pairs); status 0xFF is an empty place.

#include <cstdint>
#include <string>

#include "game/runtime/machine.h"
#include "game/text/text_keys.h"

namespace tamrok::game {

inline constexpr std::uint16_t kMemberRecords = 0xD000;
inline constexpr std::uint16_t kMemberRecordBytes = 31;
inline constexpr std::uint8_t kEmptyMember = 0xFF;

// The record of member `member` (0-3).
inline std::uint16_t member_record(int member) {
  return static_cast<std::uint16_t>(kMemberRecords + kMemberRecordBytes * member);
}

inline constexpr std::uint16_t kConditionAbbreviations = 0x872C;  // CS: eight words

// Character data lookups.
void lookup_meat_transformation_core(Machine& m);  // AL eater, AH meat: AX the new type or 0xFF
void lookup_meat_transformation(Machine& m);
void lookup_character_descriptor(Machine& m);     // AL type: AX its descriptor word
void initialize_monster_member_core(Machine& m);  // AL member, AH type; registers kept
void initialize_monster_member(Machine& m);

// A member's pictures (shared by the overview, the formation tab and the party panels): DS:SI
// := the tiles of graphics index `graphics`; SI moved to the dead (bit 0) or the cursed or blind
// (bits 2, 3) frames; SI := its palette, variant `variant` or the stone palette (bit 1).
void load_member_tiles_source(Machine& m, std::uint8_t graphics);
void offset_member_tiles_by_status(Machine& m, std::uint8_t status);
void member_palette_source(Machine& m, std::uint8_t graphics, std::uint8_t variant,
                           std::uint8_t status);

// Formation tab.
void validate_party_reorder_core(Machine& m);  // DS:SI, DS:DI records: CF refused
void validate_party_reorder(Machine& m);
void swap_party_records_core(Machine& m);  // DS:SI, DS:DI records; picks at 0xD840, 0xD842
void swap_party_records(Machine& m);
void update_party_swap_tiles_core(Machine& m);
void update_party_swap_tiles(Machine& m);
void draw_party_swap_label_core(Machine& m);
void draw_party_swap_label(Machine& m);
void append_swap_label_sprites_core(Machine& m);  // BL y, BH x of the caption
void append_party_swap_label_sprites(Machine& m);

// The compact party panel.
void load_compact_party_graphics_core(Machine& m);
void load_compact_party_graphics_call_core(Machine& m);
void load_compact_party_graphics(Machine& m);
void draw_compact_member_icon_core(Machine& m);  // AL screen, DL member, BX cell
void draw_compact_member_icon_call_core(Machine& m);
void draw_compact_member_icon(Machine& m);

// Monster history screens (the selected member at 0xD846, the scroll at 0xD853).
void draw_monster_history_screen_call_core(Machine& m);
void draw_monster_history_screen(Machine& m);
void draw_history_members_core(Machine& m);
void draw_history_members(Machine& m);
void draw_history_member_core(Machine& m);  // BX cell, DX member
void draw_history_member(Machine& m);
void draw_selected_monster_history_call_core(Machine& m);
void draw_selected_monster_history(Machine& m);
void draw_history_page_core(Machine& m);
void draw_monster_history_page_core(Machine& m);
void draw_monster_history_page(Machine& m);
void draw_history_row_core(Machine& m);  // SS:SI slots, BP slot, BX cell, DX generation
void draw_monster_history_row(Machine& m);
void advance_history_index_core(Machine& m);  // BP + 1, 0 after 99
void advance_monster_history_index(Machine& m);
void history_select_member_core(Machine& m, int step);  // SS:SI the selection byte
void select_next_history_member_call_core(Machine& m);
void select_next_history_member(Machine& m);
void select_previous_history_member_call_core(Machine& m);
void select_previous_history_member(Machine& m);

// Party menu: keys, members, pictures, condition abbreviations.
// The address of the condition abbreviation's pointer for `status`: CS:0x872C + 2k for its
// lowest set bit k, 8 for status 0 (the word past the table); CL ends shifted.
std::uint16_t condition_entry(Machine& m, std::uint8_t status);
void test_menu_categories_core(Machine& m);  // AX keys: CF the field menu opens
void test_menu_categories(Machine& m);
void count_party_members_core(Machine& m);  // DL members present
void count_party_members(Machine& m);
void find_last_party_member_core(Machine& m);  // DX index, SI record, CX index + 1
void find_last_party_member(Machine& m);
void draw_member_race_abbreviation_core(Machine& m);  // AL screen, BX cell, SS:SI record
void draw_member_race_abbreviation(Machine& m);
// The member's four sprite tiles (4 x place) and palette (8 + place); `keep` puts BX and DX
// back after each library call.
void load_member_graphics(Machine& m, std::uint16_t record, int place, bool keep);
void load_party_menu_sprites_core(Machine& m);
void load_party_menu_sprites(Machine& m);

// Member values as host text, for translated texts that carry them: the record at
// segment:offset. `member_maxhp` is hp_max, or the member's condition (the host's name of the
// first four conditions in English, the game's abbreviation otherwise).
std::u32string member_hp(Machine& m, std::uint16_t segment, std::uint16_t offset);
std::u32string member_hearts(Machine& m, std::uint16_t segment, std::uint16_t offset);
std::u32string member_maxhp(Machine& m, std::uint16_t segment, std::uint16_t offset);
void draw_member_summary_core(Machine& m);  // AL screen, BX cell, DS:SI record
void draw_member_summary(Machine& m);

// The party overview: its text buffer at 0xD701, tiles, palettes and sprites, and its drawing.
void prepare_party_menu_entry_core(Machine& m);
void prepare_party_menu(Machine& m);
void draw_party_overview_core(Machine& m);  // all registers kept
void draw_party_overview(Machine& m);
// The key's text with the value "{gold}" (0:0xD7EF), AX-style screen and BX-style cell; the gold
// itself drawn after it when the text has no value token.
void gold_text(Machine& m, TextKey key, std::uint16_t screen, std::uint16_t at);

}  // namespace tamrok::game
