// Battle screens (bank 0x36): notices of escapes, counts, stat changes and summaries that the
// game keeps but never shows. They are built like the live messages, with one difference: their
// words come straight from fixed places of the game's text in segment 0x8000, past the text
// layer, so they are never translated. Nothing calls them; they stand beside the messages so
// that the bank's set of bodies is whole.

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/battle_state.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/text/reads/battle_message.h"

namespace tamrok::game {

using namespace battle_screens;

namespace {

// All the words read from the game's own text use this segment; the rows of kNotices store only
// the offsets.
constexpr std::uint16_t kGameTextSegment = 0x8000;
// Read as a byte through SS when a row asks for kShownMemberName, so this member may differ from
// the acting one.
constexpr std::uint16_t kShownMember = 0xD0E3;  // the party summary's member
constexpr std::uint16_t kNoticeItem = 0xDBFC;
constexpr std::uint8_t kEscapeItem = 254;     // byte 4: the chance to shake off paralysis
constexpr std::uint8_t kDisengageItem = 253;  // byte 4: the chance to wake
// Goes into BX with the item in AL, so lookup_table_byte_core returns the chance itself and not a
// flag.
constexpr std::uint16_t kChanceColumn = 4;
constexpr std::uint8_t kRollHigh = 100;
constexpr std::uint8_t kStatusParalysed = 0x40;
constexpr std::uint8_t kStatusAsleep = 0x80;

// What a notice fills before its line, in this order.
enum Fill : std::uint8_t {
  // Guards both ends of show_notice, the save before the fills and the restore after the popup, so
  // the two stay balanced.
  kSavesRegisters = 0x01,
  kActorName = 0x02,    // the acting actor's name into A
  kMember0Name = 0x04,  // party member 0's name into A
  kMemberAlName = 0x08,  // party member AL's name into A
  kShownMemberName = 0x10,  // party member [0xD0E3]'s name into A
  kAmount = 0x20,       // the amount word into N
  kTargetName = 0x40,   // the target's name into T
  kNoticeItemName = 0x80,  // item [0xDBFC]'s name into I
};

// A part is either words at an offset (buffer, game_text) or a call that appends its own words
// (footer, suffix) and ignores the offset. The value none is the default, so the unused places at
// the end of a six-part row are skipped.
enum class PartKind : std::uint8_t { none, buffer, game_text, footer, suffix };
struct Part {
  PartKind kind = PartKind::none;
  std::uint16_t offset = 0;
};
// Buffer parts are read from segment 0, while the actor, target and number words are written
// through SS. The two must address the same memory for a name to appear in the notice.
constexpr Part buffer(std::uint16_t at) {
  return {PartKind::buffer, at};
}
constexpr Part game_text(std::uint16_t at) {
  return {PartKind::game_text, at};
}
constexpr Part kFooterPart = {PartKind::footer, 0};
constexpr Part kSuffixPart = {PartKind::suffix, 0};
// Three other fills, for member 0, member AL and the shown member, write to this same buffer. A
// row should set just one of the name fills that end here, or the later name replaces the earlier.
constexpr Part kActorPart = buffer(kActorWords);
constexpr Part kTargetPart = buffer(kTargetWords);
constexpr Part kItemPart = buffer(kItemWords);
constexpr Part kNumberPart = buffer(kAmountWords);

// One row of data for show_notice: the fills run first and put names and numbers into the buffers,
// then the parts are appended from left to right.
struct Notice {
  std::uint8_t fill;
  std::array<Part, 6> parts;
};

constexpr std::uint8_t kSaves = kSavesRegisters;

// The stat-change notices differ only in their middle texts.
constexpr Notice stat_change(std::uint16_t middle, std::uint16_t after) {
  // A stat change uses all six parts, so another piece of text needs a larger array in Notice. The
  // caller passes the member in AL; the amount comes from memory.
  return {kSaves | kMemberAlName | kAmount,
          {kActorPart, game_text(0x3068), game_text(middle), game_text(after), kNumberPart, game_text(0x3306)}};
}
// The suffix stands between the name and the text because it belongs to the target's name.
constexpr Notice member_count(std::uint16_t text) {
  return {kSaves | kTargetName, {kTargetPart, kSuffixPart, game_text(text)}};
}

// The values index kNotices, so their order must match the order of its rows. A value added
// without a row still compiles: the array's last row is then empty, and rows after the gap belong
// to the wrong notice.
enum class NoticeId : std::uint8_t {
  escape_failed, escape_success, disengage_failed, disengage_success, damage_amount,
  damage_footer, empty_item, member_item_count, member_status, actor_special_status,
  status_icons_notice, status_icons_result, status_result_footer, member_count_footer,
  member_count2, member_count4, member_count6, member_count7, member_count8, stat_change1,
  stat_change2, stat_change3, stat_change4, stat_change5, item_change, item_stat_increase,
  item_stat_decrease, party_summary, summary_footer, selected_member_result, party_result,
  count
};

// Two rows, status_icons_result and status_result_footer, leave out the save bit, so their callers
// get back whatever registers the fills and appends left. Every row starts with a buffer or
// game_text part, which show_notice needs in order to begin a new word list.
constexpr std::array<Notice, static_cast<std::size_t>(NoticeId::count)> kNotices = {{
    {kSaves | kActorName, {kActorPart, game_text(0x3026)}},
    {kSaves | kActorName, {kActorPart, game_text(0x3038)}},
    {kSaves | kActorName, {kActorPart, game_text(0x304A)}},
    {kSaves | kActorName, {kActorPart, game_text(0x3058)}},
    {kSaves | kAmount | kTargetName, {kTargetPart, game_text(0x347E), kNumberPart, game_text(0x3268)}},
    {kSaves, {game_text(0x3484)}},
    {kSaves, {game_text(0x3152)}},
    {kSaves | kTargetName, {kTargetPart, kFooterPart, game_text(0x315E)}},
    {kSaves | kTargetName, {kTargetPart, game_text(0x3068), game_text(0x33C4)}},
    {kSaves | kActorName, {kActorPart, game_text(0x3540)}},
    {kSaves | kMember0Name, {kActorPart, game_text(0x339A)}},
    {kMember0Name, {kActorPart, game_text(0x351E)}},
    {0, {game_text(0x3532)}},
    member_count(0x3170),
    member_count(0x33F0),
    member_count(0x3422),
    member_count(0x3412),
    member_count(0x3436),
    member_count(0x3442),
    stat_change(0x362E, 0x3634),
    stat_change(0x32CC, 0x36CA),
    stat_change(0x32E4, 0x36CA),
    stat_change(0x32D8, 0x36CA),
    stat_change(0x32F0, 0x36CA),
    {kSaves | kMemberAlName | kAmount | kNoticeItemName,
     {kActorPart, game_text(0x3068), kItemPart, game_text(0x347E), game_text(0x3652)}},
    {kSaves | kMemberAlName | kAmount | kNoticeItemName,
     {kActorPart, game_text(0x3342), kItemPart, game_text(0x3634), game_text(0x36D6)}},
    {kSaves | kMemberAlName | kAmount | kNoticeItemName,
     {kActorPart, game_text(0x3342), kItemPart, game_text(0x3634), game_text(0x36CE)}},
    {kSaves | kShownMemberName, {kActorPart, game_text(0x34EC)}},
    {kSaves, {game_text(0x3508)}},
    {kSaves | kTargetName, {kTargetPart, game_text(0x365C)}},
    {kSaves, {game_text(0x3690), game_text(0x365C)}},
}};

// Writes the name to the actor buffer, whichever member it is. AX comes back as the end word, and
// CX, SI and DI are changed too, so a caller must take what it needs from them beforehand.
void member_name(Machine& m, std::uint8_t member) {
  m.set_al(member);
  m.regs->di = kActorWords;
  build_status_icons_core(m);
}

// Appends the words at `segment`:`offset` (BX = 0 starts the list anew).
void append_words_at(Machine& m, std::uint16_t segment, std::uint16_t offset, bool first) {
  // DS stays changed after the append. The fills therefore have to be finished before the first
  // part, because format_number_core reads its digits through DS.
  m.regs->ds = segment;
  m.regs->si = offset;
  m.regs->ax = 0x00FF;
  // A wrong flag here would either drop the parts already queued or add this notice to the words
  // of an earlier one.
  m.regs->bx = first ? 0 : kAppendContinues;
  // The append never leaves through another CS.
  static_cast<void>(bank_call(m, kLibrarySegment, append_word_queue_core));
}

// Fills the buffers the row names, appends its parts to the word queue, then opens the popup. AL
// is an input for rows with kMemberAlName, and the action's actor, target and amount must already
// be in memory for the rows that use them.
void show_notice(Machine& m, NoticeId id) {
  const Notice& notice = kNotices[static_cast<std::size_t>(id)];
  // Taken before anything else runs, since the name builders use AL for their own argument and
  // result.
  const std::uint8_t member = m.al();
  const bool saves = (notice.fill & kSavesRegisters) != 0;
  if (saves) battle::message_save(m);
  if ((notice.fill & kActorName) != 0) build_battle_member_name_or_icons_core(m);
  if ((notice.fill & kMember0Name) != 0) member_name(m, 0);
  if ((notice.fill & kMemberAlName) != 0) member_name(m, member);
  if ((notice.fill & kShownMemberName) != 0) member_name(m, m.rd8(m.regs->ss, kShownMember));
  if ((notice.fill & kAmount) != 0) {
    // The amount is split into five digits and leading zeros are dropped: 120 becomes 0 0 1 2 0
    // and then three glyph words and the end word. An amount of 0 keeps its last digit and shows
    // one zero.
    m.regs->ax = m.rd16(m.regs->ss, kActionAmount);
    format_number_core(m);
  }
  // A target below kPartyActors gives a member's name. Any other is an enemy, whose monster id is
  // matched to a group, and that group's monster name is written.
  if ((notice.fill & kTargetName) != 0) build_battle_member_display_core(m);
  if ((notice.fill & kNoticeItemName) != 0) {
    // With DL at 1, build_icon_list_core takes the item id from AH; with another value it would
    // ask for the selected equipment instead.
    m.set_ah(m.rd8(m.regs->ss, kNoticeItem));
    m.set_al(0);
    m.regs->dx = 1;
    build_icon_list_core(m);
  }
  // Only append_words_at looks at this flag, so a row that began with a footer or suffix would not
  // restart the list here.
  bool first = true;
  for (const Part& part : notice.parts) {
    switch (part.kind) {
      case PartKind::none:
        break;
      case PartKind::buffer:
        append_words_at(m, 0, part.offset, first);
        break;
      case PartKind::game_text:
        append_words_at(m, kGameTextSegment, part.offset, first);
        break;
      case PartKind::footer:
        queue_item_count_footer_core(m);
        break;
      case PartKind::suffix:
        append_target_group_suffix_core(m);
        break;
    }
    first = false;
  }
  // On false the notice ends at once and the saved registers are not restored. No result is passed
  // on, so a caller with more to do has to check CS itself.
  if (!open_message_popup(m)) return;
  if (saves) menu_restore(m);
}

// A recovery roll: a draw of 0-100 against byte 4 of `item`; at or above it the failure
// message, below it the success line, `status_bit` cleared and the party's boxes and figures
// redrawn, then one frame.
void recovery_roll(Machine& m, std::uint8_t item, std::uint8_t status_bit,
                   void (*failure)(Machine&), NoticeId success) {
  // The random draw below returns its value in AL, so the chance is looked up and stored first.
  m.set_al(item);
  m.regs->bx = kChanceColumn;
  lookup_table_byte_core(m);
  const std::uint8_t chance = m.al();
  // When the draw does not return here, the roll ends with no message and no change to the status.
  if (!battle::draw_random(m, 0, kRollHigh)) return;
  // With a chance of 30, a draw of 29 recovers and a draw of 30 fails. A chance of 0 fails on
  // every draw.
  if (m.al() >= chance) {
    failure(m);
    return;
  }
  show_notice(m, success);
  // show_notice returns nothing, so a popup that left for another bank shows only in CS. Going on
  // would clear the status and redraw in the wrong place.
  if (m.regs->cs != kBattleScreensSegment) return;
  BattleActorState state = BattleActorState::of(m, m.rd8(m.regs->ss, kActionActor));
  const auto status_at = static_cast<std::uint16_t>(state.record() + kActorStatus);
  // Only the given bit is cleared: a status of 0xC0 loses 0x40 and stays 0x80, so the actor is
  // still asleep.
  state.write_status(static_cast<std::uint8_t>(m.rd8(m.regs->ss, status_at) & ~status_bit));
  // The status must be written before this redraw, because the panels choose each figure's pose
  // and palette from it.
  keeping_registers(m, [&m] {
    m.set_dl(0x0F);
    draw_battle_skill_list_core(m);
    draw_battle_member_panels_core(m);
  });
  m.out8(0x05, 0);  // first sprite and sprite count
  m.out8(0x06, 0);
  // Each transfer reports whether control came back to this bank; if not, the remaining steps are
  // skipped.
  if (!bank_call(m, kLibrarySegment, dma_sprite_table_core)) return;
  if (!bank_call(m, kLibrarySegment, dma_palettes_core)) return;
  // Nothing follows the wait, so its way of returning needs no check.
  m.call_far(kLibrarySegment, battle::rom::kWaitVblank);
}

}  // namespace

void show_battle_escape_failed_core(Machine& m) {
  show_notice(m, NoticeId::escape_failed);
}
// A failed roll shows the live paralysis message, not the escape_failed notice, which has its own
// entry point.
void attempt_battle_escape_core(Machine& m) {
  recovery_roll(m, kEscapeItem, kStatusParalysed, show_actor_paralyzed_message_core,
                NoticeId::escape_success);
}
void show_battle_escape_success_core(Machine& m) {
  show_notice(m, NoticeId::escape_success);
}
void show_battle_disengage_failed_core(Machine& m) {
  show_notice(m, NoticeId::disengage_failed);
}
// Works as the paralysis roll does, but reads the chance from the other item and clears the sleep
// bit.
void attempt_battle_disengage_core(Machine& m) {
  recovery_roll(m, kDisengageItem, kStatusAsleep, show_actor_asleep_message_core,
                NoticeId::disengage_success);
}
void show_battle_disengage_success_core(Machine& m) {
  show_notice(m, NoticeId::disengage_success);
}
void show_battle_damage_amount_core(Machine& m) {
  show_notice(m, NoticeId::damage_amount);
}
void show_battle_damage_footer_core(Machine& m) {
  show_notice(m, NoticeId::damage_footer);
}
void show_battle_empty_item_message_core(Machine& m) {
  show_notice(m, NoticeId::empty_item);
}
void show_member_item_count_message_core(Machine& m) {
  show_notice(m, NoticeId::member_item_count);
}
void show_member_status_notice_core(Machine& m) {
  show_notice(m, NoticeId::member_status);
}
// Has no row in kNotices: it runs a live message body, so a change to that message changes this
// one too.
void show_member_status_notice_pages_core(Machine& m) {
  show_target_description_message_core(m);
}
void show_actor_special_status_notice_core(Machine& m) {
  show_notice(m, NoticeId::actor_special_status);
}
void show_actor_status_notice_pages_core(Machine& m) {
  show_actor_recovered_message_core(m);
}
void show_battle_status_icons_notice_core(Machine& m) {
  show_notice(m, NoticeId::status_icons_notice);
}
// This notice does not save registers, so the caller must not count on AX, DI or DS afterwards.
void show_battle_status_icons_result_core(Machine& m) {
  show_notice(m, NoticeId::status_icons_result);
}
void show_battle_status_result_footer_core(Machine& m) {
  show_notice(m, NoticeId::status_result_footer);
}
void show_battle_member_count_footer_core(Machine& m) {
  show_notice(m, NoticeId::member_count_footer);
}
// The first and third member counts pass to live status messages, which is why NoticeId has no
// member_count1 or member_count3.
void show_member_count_notice_pages1_core(Machine& m) {
  show_status_bit1_message_core(m);
}
void show_member_count_notice2_core(Machine& m) {
  show_notice(m, NoticeId::member_count2);
}
void show_member_count_notice_pages3_core(Machine& m) {
  show_status_bit3_message_core(m);
}
void show_member_count_notice4_core(Machine& m) {
  show_notice(m, NoticeId::member_count4);
}
void show_member_count_notice6_core(Machine& m) {
  show_notice(m, NoticeId::member_count6);
}
void show_member_count_notice7_core(Machine& m) {
  show_notice(m, NoticeId::member_count7);
}
void show_member_count_notice8_core(Machine& m) {
  show_notice(m, NoticeId::member_count8);
}
// The five stat-change notices expect the member in AL on entry.
void show_battle_stat_change_notice1_core(Machine& m) {
  show_notice(m, NoticeId::stat_change1);
}
void show_battle_stat_change_notice2_core(Machine& m) {
  show_notice(m, NoticeId::stat_change2);
}
void show_battle_stat_change_notice3_core(Machine& m) {
  show_notice(m, NoticeId::stat_change3);
}
void show_battle_stat_change_notice4_core(Machine& m) {
  show_notice(m, NoticeId::stat_change4);
}
void show_battle_stat_change_notice5_core(Machine& m) {
  show_notice(m, NoticeId::stat_change5);
}
// Needs the member in AL and the item id in memory at kNoticeItem.
void show_battle_item_change_notice_core(Machine& m) {
  show_notice(m, NoticeId::item_change);
}
void show_battle_item_exchange_pages_core(Machine& m) {
  show_ability_replaced_message_core(m);
}
void show_battle_item_stat_increase_core(Machine& m) {
  show_notice(m, NoticeId::item_stat_increase);
}
void show_battle_item_stat_decrease_core(Machine& m) {
  show_notice(m, NoticeId::item_stat_decrease);
}
// Takes its member from kShownMember in memory, so AL is ignored.
void show_party_status_summary_core(Machine& m) {
  show_notice(m, NoticeId::party_summary);
}
void show_battle_summary_footer_core(Machine& m) {
  show_notice(m, NoticeId::summary_footer);
}
void show_selected_member_result_core(Machine& m) {
  show_notice(m, NoticeId::selected_member_result);
}
void show_battle_party_result_core(Machine& m) {
  show_notice(m, NoticeId::party_result);
}

}  // namespace tamrok::game
