// The save and load screens' smaller routines, bank 0x34 (0x34640A, 0x34653B, 0x346553, 0x346913,
// 0x3479B9): the save tab's question bar, the party preview of the row under the cursor (the
// members other than the leader, as three 16x16 sprites), the leader's picture of a summary, and
// the load tab's cursor. Everything is drawn from the slot's own bytes, loaded into 0xD8FE.

#include "game/routines/town/save_load/save_screens.h"
#include "game/data/reads/save_list.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/town/options_screen/routines.h"
#include "game/routines/town/save_load/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace save_screens {

namespace {

// A single call shows either the third text or the fourth and fifth, depending on the slot, but
// all five must be present because the check runs before the slot is read.
constexpr TextKey kConfirmationKeys[] = {
    text_keys::draw_save_confirmation_1, text_keys::draw_save_confirmation_2,
    text_keys::draw_save_confirmation_3, text_keys::draw_save_confirmation_4,
    text_keys::draw_save_confirmation_5};

}  // namespace

std::uint16_t sprite_position(std::uint16_t cell) {
  // Five bits for the column keep x at 248 or less, so it cannot run into the y byte. Cell 0x0306
  // becomes column 7, then 0x1838 after the shift and 0x1C38 with the 4 added: y = 28, x = 56.
  const auto column = static_cast<std::uint16_t>((cell + 1) & 0x1F);
  const auto shifted = static_cast<std::uint16_t>(((cell & 0xFF00) | column) << 3);
  return static_cast<std::uint16_t>(shifted | 0x0400);
}

void park_sprite(Machine& m, std::uint16_t sprite, std::uint16_t tile) {
  // AX, DX and BX are overwritten, so a caller that keeps a position in BX has to set it again
  // afterwards.
  m.regs->ax = sprite;
  m.regs->dx = tile;
  m.regs->bx = kParkedPosition;
  set_sprite_16x16_core(m);
}

void restore_general_registers(Machine& m, const emu::V30MZRegisters& saved) {
  m.regs->ax = saved.ax;
  m.regs->cx = saved.cx;
  m.regs->dx = saved.dx;
  m.regs->bx = saved.bx;
  m.regs->sp = saved.sp;
  m.regs->bp = saved.bp;
  m.regs->si = saved.si;
  m.regs->di = saved.di;
}

void show_member_sprite(Machine& m, std::uint16_t place, std::uint16_t cell) {
  // Place 3, the first of the preview, gives entry 12, CX = 0x0600 and tile word 0x260C. Places
  // must differ between pictures shown together, or they would share sprite entries.
  m.regs->ax = static_cast<std::uint16_t>(4 * place);
  m.regs->cx = static_cast<std::uint16_t>(place * 0x200);
  m.regs->dx = static_cast<std::uint16_t>(place * 0x204 + 0x2000);
  m.regs->bx = sprite_position(cell);
  set_sprite_16x16_core(m);
}

bool confirmation_texts_available(Machine& m) {
  return texts_available(m, kConfirmationKeys);
}

}  // namespace save_screens

using namespace save_screens;

// Draws the question bar for the row under the cursor and records in kSlotHoldsSave whether that
// slot has a save. The registers are put back at the end except FLAGS, so that RAM byte is the
// lasting result for later code.
void draw_save_confirmation_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  m.regs->ds = 0;
  m.regs->ax = 0;
  m.regs->cx = 0x031C;
  m.regs->bx = 0x0001;
  draw_window_core(m);
  m.regs->ax = 1;
  m.regs->cx = 0x021C;
  m.regs->dx = kBlankCell;
  m.regs->bx = 0x0001;
  fill_screen_rect_core(m);
  draw_key_text(m, text_keys::draw_save_confirmation_1, 1, 0x0113);
  draw_key_text(m, text_keys::draw_save_confirmation_2, 1, 0x0117);
  m.regs->ds = 0;
  // The cursor row is not always the slot number, as the host's list can scroll, so it is
  // translated before the load.
  m.set_al(save_slot_for_row(m, m.rd8(m.regs->ss, kRamMenuRow)));
  m.regs->di = kLoadedSave;
  load_save_slot_core(m);
  // The text for an empty slot is the default. A successful load adds the fourth text and replaces
  // this one with the fifth.
  TextKey message = text_keys::draw_save_confirmation_3;
  if ((m.regs->flags & emu::V30MZ::kCF) != 0) {
    m.wr8(m.regs->ss, kSlotHoldsSave, 0);
  } else {
    m.wr8(m.regs->ss, kSlotHoldsSave, 1);
    draw_key_text(m, text_keys::draw_save_confirmation_4, 1, 0x0102);
    message = text_keys::draw_save_confirmation_5;
  }
  draw_key_text(m, message, 1, 0x0002);
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

void draw_save_confirmation(Machine& m) {
  if (!confirmation_texts_available(m)) {
    decline_native(m);
    return;
  }
  draw_save_confirmation_core(m);
  computed::near_return(m);
}

// Takes the list row in AL and the first picture's cell in BX. The slot is loaded into the same
// buffer the panels use, so its previous contents are lost.
void draw_save_party_preview_core(Machine& m) {
  const std::uint16_t position = m.regs->bx;
  m.regs->di = kLoadedSave;
  m.set_al(save_slot_for_row(m, m.al()));
  load_save_slot_core(m);
  // The carry is read out now because the parking calls below may change FLAGS.
  const bool empty = (m.regs->flags & emu::V30MZ::kCF) != 0;
  // Entries 12, 16 and 20 belong to places 3, 4 and 5. All three are parked first, so a smaller
  // party or an empty slot leaves no picture from the row shown before.
  for (const std::uint16_t sprite : {12, 16, 20}) park_sprite(m, sprite, 0x2000);
  m.regs->bx = position;
  if (empty) return;
  const std::uint8_t leader = m.rd8(m.regs->ss, kLoadedSave + kSaveLeader);
  m.wr8(m.regs->ss, kPreviewLeader, leader);
  m.regs->si = kLoadedSave;
  m.regs->ax = 0;
  m.regs->cx = 4;
  // Places 0 to 2 hold the leaders' pictures of the three panels, so the preview starts at 3 to
  // leave them intact.
  m.regs->dx = kFirstPreviewPlace;
  for (std::uint8_t member = 0; member < 4; ++member) {
    const std::uint8_t status = m.rd8(m.regs->ss, m.regs->si);
    // With leader 1 and a full party, members 0, 2 and 3 take places 3, 4 and 5. An absent member
    // uses up no place, so the pictures close up without a gap.
    if (member != leader && status != kNoMember) {
      // PUSHA/POPA around the picture: the segment registers stay as the picture left them.
      const emu::V30MZRegisters before = *m.regs;
      load_member_graphics(m, m.regs->si, before.dx, true);
      show_member_sprite(m, before.dx, before.bx);
      restore_general_registers(m, before);
      // Two cells are the 16 pixels of one picture. Only BL changes, so the row in BH stays the
      // same.
      m.set_bl(static_cast<std::uint8_t>(m.bl() + 2));
      m.regs->dx = static_cast<std::uint16_t>(m.regs->dx + 1);
    }
    // The record pointer, AL and CX advance for skipped members as well, while the place and
    // column move only after a picture is drawn.
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + kMemberBytes);
    m.set_al(static_cast<std::uint8_t>(member + 1));
    m.regs->cx = static_cast<std::uint16_t>(m.regs->cx - 1);
  }
}

// No text check is needed, as the preview consists of pictures alone.
void draw_save_party_preview(Machine& m) {
  draw_save_party_preview_core(m);
  computed::near_return(m);
}

void draw_selected_save_party_core(Machine& m) {
  m.set_al(m.rd8(m.regs->ss, kRamMenuRow));
  m.regs->cx = 5;
  // This is the panel's position moved three columns right: row 2 gives 0x0A00 + 0x0306 = 0x0D06,
  // against 0x0D03 for its panel.
  m.regs->bx = static_cast<std::uint16_t>(m.al() * 0x500 + 0x306);
  draw_save_party_preview_core(m);
}

void draw_selected_save_party(Machine& m) {
  draw_selected_save_party_core(m);
  computed::near_return(m);
}

// Takes the save's address in BX and the graphics place in DX. The 8-bit multiply leaves a 16-bit
// offset in AX, so leader 3 gives 93 and BX ends at that member's record. It loads the graphics
// only; draw_panel places the sprite afterwards.
void load_save_leader_sprite_core(Machine& m) {
  m.set_al(m.rd8(m.regs->ss, static_cast<std::uint16_t>(m.regs->bx + kSaveLeader)));
  m.regs->cx = kMemberBytes;
  m.regs->ax = computed::multiply<std::uint8_t>(m, m.al(), m.cl());
  m.regs->bx = computed::add<std::uint16_t>(m, m.regs->bx, m.regs->ax, 0);
  load_member_graphics(m, m.regs->bx, m.regs->dx, true);
}

void load_save_leader_sprite(Machine& m) {
  load_save_leader_sprite_core(m);
  computed::near_return(m);
}

// Takes the member record in SI, the place in DX and the cell in BX. BX is lent to the record
// during the load, which is why the position is kept aside; only AX and BX are put back.
void draw_save_member_sprite(Machine& m) {
  const std::uint16_t ax = m.regs->ax;
  const std::uint16_t position = m.regs->bx;
  const std::uint16_t place = m.regs->dx;
  m.regs->bx = m.regs->si;
  load_member_graphics(m, m.regs->si, place, true);
  show_member_sprite(m, place, position);
  m.regs->ax = ax;
  m.regs->bx = position;
  computed::near_return(m);
}

// Here the record comes in BX, not SI, and no sprite is placed.
void load_save_member_graphics(Machine& m) {
  load_member_graphics(m, m.regs->bx, m.regs->dx, true);
  computed::near_return(m);
}

void draw_load_menu_cursor_call_core(Machine& m) {
  dialogue_cursor_core(m, kRamMenuRow, kLoadCursorSprite);
}

void draw_load_menu_cursor(Machine& m) {
  draw_load_menu_cursor_call_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
