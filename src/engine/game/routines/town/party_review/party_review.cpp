// The party review screen, bank 0x34 (0x344F46, 0x344F60): the members' pictures from their
// records, a sprite for each member present and the summary panels in two columns of screens
// (members 0 and 2 on screen 0, 1 and 3 on screen 1, so the rows interleave).

#include <cstdint>

#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/town/party_review/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

struct ReviewPlace {
  std::uint16_t sprite;    // first sprite entry
  std::uint16_t tiles;     // tile word
  std::uint16_t position;  // sprite position, y in the high byte
  std::uint16_t screen;    // the summary's screen map
  std::uint16_t cell;      // the summary's cell, row in the high byte
};

constexpr ReviewPlace kPlaces[4] = {
    {8, 0x0000, 0x1010, 0, 0x0205},
    {12, 0x0204, 0x2410, 1, 0x0405},
    {16, 0x0408, 0x3810, 0, 0x0705},
    {20, 0x060C, 0x4C10, 1, 0x0905},
};

constexpr std::uint16_t kSummarySize = 0x0E0E;

// The summaries' texts: without them the natives leave the screen to the cartridge's code.
bool summary_texts_or_decline(Machine& m) {
  if (review_texts_available(m)) return true;
  decline_native(m);
  return false;
}

// Every register the routines keep (all but FLAGS).
class KeptRegisters {
 public:
  explicit KeptRegisters(Machine& m) : m_(m), saved_(*m.regs) {}
  ~KeptRegisters() {
    const std::uint16_t flags = m_.regs->flags;
    *m_.regs = saved_;
    m_.regs->flags = flags;
  }
  KeptRegisters(const KeptRegisters&) = delete;
  KeptRegisters& operator=(const KeptRegisters&) = delete;

 private:
  Machine& m_;
  emu::V30MZRegisters saved_;
};

}  // namespace

void draw_review_members_core(Machine& m) {
  const KeptRegisters kept(m);
  m.regs->ax = 0;
  m.regs->ds = 0;
  for (int place = 0; place < 4; ++place) {
    load_member_graphics(m, member_record(place), place, false);
  }
  for (int place = 0; place < 4; ++place) {
    if (m.rd8(m.regs->ds, member_record(place)) == kEmptyMember) continue;
    m.regs->ax = kPlaces[place].sprite;
    m.regs->dx = kPlaces[place].tiles;
    m.regs->bx = kPlaces[place].position;
    set_sprite_16x16_core(m);
  }
  for (int place = 0; place < 4; ++place) {
    m.regs->ds = 0;
    m.regs->si = member_record(place);
    m.regs->cx = kSummarySize;
    m.regs->ax = kPlaces[place].screen;
    m.regs->bx = kPlaces[place].cell;
    draw_member_summary_core(m);
  }
}

void draw_review_members(Machine& m) {
  if (!summary_texts_or_decline(m)) return;
  draw_review_members_core(m);
  computed::near_return(m);
}

void draw_review_screen_core(Machine& m) {
  const KeptRegisters kept(m);
  // The cursor's sprites 24-27 stand right of the panels.
  m.regs->ax = 24;
  m.regs->dx = 0x3FFB;
  m.regs->bx = 0x3092;
  set_sprite_16x16_core(m);
  draw_review_members_core(m);
}

bool review_texts_available(Machine& m) {
  return text_available(m, text_keys::draw_member_summary_1) &&
         text_available(m, text_keys::draw_member_summary_2) &&
         text_available(m, text_keys::draw_member_summary_3);
}

void draw_review_screen(Machine& m) {
  if (!summary_texts_or_decline(m)) return;
  draw_review_screen_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
