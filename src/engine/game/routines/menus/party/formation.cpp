// The field menu's formation tab, bank 0x34 (0x344CB1-0x345101): an exchange of two members
// refused or allowed (with the leader following it), the two records exchanged with their
// progress histories and the host's player names, the first pick's sprite animated while the
// player chooses, and the second pick's label window with its sprite caption.

#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/progress/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/session.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

// An exchange runs in two steps that share the picks at 0xD840 and 0xD842.
// validate_party_reorder_core takes the two record addresses in SI and DI, answers in carry and
// already moves the leader when it allows the exchange; swap_party_records_core then exchanges the
// records, names and progress. The addresses and the stored picks must therefore name the same two
// members. The tile animation reads only the first pick and the label only the second.
constexpr std::uint16_t kFirstPick = 0xD840;
constexpr std::uint16_t kSecondPick = 0xD842;
constexpr std::uint16_t kLeader = 0xD0E3;
constexpr std::uint16_t kGraphicsSegment = 0x9000;
constexpr std::uint16_t kSwapFrame = 0xD85B;
constexpr std::uint16_t kSwapCounter = 0xD85C;
constexpr std::uint16_t kLabels = 0x4ED4;  // CS: eight bytes per member place
constexpr std::uint16_t kSpriteTable = 0xC000;
constexpr std::uint8_t kSpriteCountPort = 0x06;
constexpr std::uint16_t kCaptionTiles = 0x2F00;
constexpr int kCaptionLetters = 6;

void set_carry(Machine& m, bool carry) {
  m.regs->flags =
      static_cast<std::uint16_t>((m.regs->flags & ~V30MZ::kCF) | (carry ? V30MZ::kCF : 0));
}

std::uint16_t plus(std::uint16_t a, int b) {
  return static_cast<std::uint16_t>(a + b);
}

// The host names follow the records only when the game exchanges two whole records of its
// party, as the formation tab always does.
void swap_host_names(Machine& m) {
  // Without a session, or with host names not in use, the exchange goes on with the records alone.
  Session* session = Session::find(*m.wsc);
  if (session == nullptr || session->player_names.in_use != 1) return;
  if (m.regs->ds != m.regs->ss) return;
  const auto place = [](std::uint16_t at) -> int {
    // Only the exact start of one of the four records counts: kMemberRecords + 2 *
    // kMemberRecordBytes gives 2, and one byte further gives -1.
    if (at < kMemberRecords || (at - kMemberRecords) % kMemberRecordBytes != 0) return -1;
    const int member = (at - kMemberRecords) / kMemberRecordBytes;
    return member < 4 ? member : -1;
  };
  const int a = place(m.regs->si);
  const int b = place(m.regs->di);
  if (a < 0 || b < 0) return;
  std::swap(session->player_names.names[static_cast<std::size_t>(a)],
            session->player_names.names[static_cast<std::size_t>(b)]);
}

}  // namespace

// Carry set means refused, with the leader untouched; carry clear means allowed, with the new
// leader stored and also in AX. Both records are checked for emptiness before either is checked
// for death or stone.
void validate_party_reorder_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  const std::uint16_t ss = m.regs->ss;
  computed::compare<std::uint16_t>(m, m.regs->si, m.regs->di);
  // Sorting the addresses fixes which record is tested first, whichever was picked first. It
  // affects the flags and the reads, not the verdict.
  const std::uint16_t lower = std::min(m.regs->si, m.regs->di);
  const std::uint16_t higher = std::max(m.regs->si, m.regs->di);
  bool refused = false;
  for (const std::uint16_t record : {lower, higher}) {
    const std::uint8_t status = m.rd8(ds, record);
    computed::compare<std::uint8_t>(m, status, kEmptyMember);
    if (status == kEmptyMember) refused = true;
    if (refused) break;
  }
  for (const std::uint16_t record : {lower, higher}) {
    if (refused) break;
    const std::uint8_t status = m.rd8(ds, record);
    computed::test<std::uint8_t>(m, status, 0x03);  // dead or stone
    refused = (status & 0x03) != 0;
  }
  if (refused) {
    set_carry(m, true);
    return;
  }
  const std::uint8_t first = m.rd8(ss, kFirstPick);
  const std::uint8_t second = m.rd8(ss, kSecondPick);
  std::uint8_t leader = m.rd8(ss, kLeader);
  computed::compare<std::uint8_t>(m, leader, first);
  // The leader is stored as a place number, so it has to move with its record: with leader 2 and
  // picks 2 and 0 it becomes 0. A leader in neither pick stays.
  if (leader == first) {
    leader = second;
  } else {
    computed::compare<std::uint8_t>(m, leader, second);
    if (leader == second) leader = first;
  }
  m.wr8(ss, kLeader, leader);
  m.regs->ax = leader;
  // Carry is set last because the compares above change it.
  set_carry(m, false);
}

void validate_party_reorder(Machine& m) {
  validate_party_reorder_core(m);
  computed::near_return(m);
}

void swap_party_records_core(Machine& m) {
  // Must come before the loop, which moves SI and DI past the records that the name lookup
  // identifies by address.
  swap_host_names(m);
  const std::uint16_t ds = m.regs->ds;
  for (int i = 0; i < kMemberRecordBytes; ++i) {
    const std::uint8_t a = m.rd8(ds, m.regs->si);
    const std::uint8_t b = m.rd8(ds, m.regs->di);
    m.wr8(ds, m.regs->si, b);
    m.wr8(ds, m.regs->di, a);
    m.regs->ax = static_cast<std::uint16_t>(b << 8 | a);
    m.regs->si = plus(m.regs->si, 1);
    m.regs->di = plus(m.regs->di, 1);
  }
  m.regs->cx = 0;
  // The progress blocks are chosen by place number, not by address, so the picks are read again
  // here.
  m.set_al(m.rd8(m.regs->ss, kFirstPick));
  m.set_bl(m.rd8(m.regs->ss, kSecondPick));
  swap_progress_blocks_core(m);
}

void swap_party_records(Machine& m) {
  swap_party_records_core(m);
  computed::near_return(m);
}

// Counts every call but copies tiles only on each eighth one, leaving DS as it was. The counter
// wraps from 255 to 0 without a break in the rhythm, as 256 is a multiple of the 16-call cycle.
void update_party_swap_tiles_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const auto count = computed::increment<std::uint8_t>(m, m.rd8(ss, kSwapCounter), false);
  m.wr8(ss, kSwapCounter, count);
  m.set_al(count);
  computed::test<std::uint8_t>(m, count, 7);
  if ((count & 7) != 0) return;
  const std::uint16_t ds = m.regs->ds;
  m.regs->ds = 0;
  const std::uint8_t pick = m.rd8(ss, kFirstPick);
  m.regs->dx = kMemberRecordBytes;
  // The 8-bit multiply leaves its whole 16-bit product in AX, which becomes the record's offset
  // from kMemberRecords.
  m.regs->ax = computed::multiply<std::uint8_t>(m, pick, kMemberRecordBytes);
  m.regs->si = plus(m.regs->ax, kMemberRecords);
  m.set_al(m.rd8(ss, plus(m.regs->si, 5)));
  char_type_to_gfx_index_core(m);
  m.regs->bp = static_cast<std::uint16_t>(4 * m.al());
  m.regs->es = kGraphicsSegment;
  load_member_tiles_source(m, m.al());
  // The big pictures start at tile 0, four tiles to a member, so pick 3 overwrites tiles 12 to 15.
  m.regs->ax = static_cast<std::uint16_t>(4 * pick);
  m.regs->cx = 4;
  // Bit 3 of the counter switches between two neighbouring frames. With kSwapFrame at 2, counter 8
  // gives frame 3, which is 0x180 bytes into the picture, and counter 16 gives frame 2 again.
  const int frame = ((m.rd8(ss, kSwapCounter) >> 3) & 1) + m.rd8(ss, kSwapFrame);
  m.regs->bx = computed::shift_left<std::uint16_t>(m, static_cast<std::uint16_t>(frame), 7);
  m.regs->si = computed::add<std::uint16_t>(m, m.regs->si, m.regs->bx, 0);
  copy_tiles_core(m);
  m.regs->ds = ds;
}

void update_party_swap_tiles(Machine& m) {
  update_party_swap_tiles_core(m);
  computed::near_return(m);
}

void draw_party_swap_label_core(Machine& m) {
  // Second pick 2 reads the entry 16 bytes into the table: words for AX and BX of the window, then
  // the caption's position.
  const auto b = static_cast<std::uint16_t>(8 * m.rd8(m.regs->ss, kSecondPick));
  const std::uint16_t cs = m.regs->cs;
  m.regs->si = plus(kLabels, b);
  m.regs->ax = m.rd16(cs, plus(kLabels, b));
  m.regs->bx = m.rd16(cs, plus(kLabels, b + 2));
  m.regs->cx = 0x0208;
  draw_window_core(m);
  const std::uint16_t caption = m.rd16(cs, plus(kLabels, b + 4));
  // The table holds the caption's x byte before its y byte, while the sprite writer wants y in BL
  // and x in BH; a word of 0x5028 becomes 0x2850.
  m.regs->bx = static_cast<std::uint16_t>(caption << 8 | caption >> 8);
  append_swap_label_sprites_core(m);
}

void draw_party_swap_label(Machine& m) {
  // Asked before anything is drawn, so a declined text leaves no window without its caption, and
  // no return is made here.
  if (!texts_or_decline(m, {text_keys::append_party_swap_label_sprites_1})) return;
  draw_party_swap_label_core(m);
  computed::near_return(m);
}

// Takes y in BL and x in BH, and appends one sprite per letter after those already counted by the
// port.
void append_swap_label_sprites_core(Machine& m) {
  const std::uint32_t caption = text(m, text_keys::append_party_swap_label_sprites_1);
  m.regs->es = pointer_segment(caption);
  m.regs->si = pointer_offset(caption);
  const std::uint8_t shown = m.in8(kSpriteCountPort);
  m.regs->ax = static_cast<std::uint16_t>((m.regs->ax & 0xFF00) | shown);
  m.set_ah(0);
  m.regs->ax = computed::shift_left<std::uint16_t>(m, m.regs->ax, 2);
  // Four bytes per sprite: with 5 sprites counted, the first letter goes to 0xC014.
  m.regs->di = plus(kSpriteTable, m.regs->ax);
  // The first six bytes of the text, whatever they are: no end byte is looked for.
  for (int i = 0; i < kCaptionLetters; ++i) {
    const std::uint8_t letter = m.rd8(m.regs->es, m.regs->si);
    m.set_al(letter);
    m.regs->dx = static_cast<std::uint16_t>(kCaptionTiles | letter);
    m.wr16(m.regs->ss, m.regs->di, m.regs->dx);
    m.wr8(m.regs->ss, plus(m.regs->di, 2), m.bl());
    m.wr8(m.regs->ss, plus(m.regs->di, 3), m.bh());
    m.regs->si = plus(m.regs->si, 1);
    m.regs->di = plus(m.regs->di, 4);
    // Each letter stands 8 pixels right of the last; the 8-bit x wraps past 255.
    m.set_bh(static_cast<std::uint8_t>(m.bh() + 8));
  }
  m.regs->cx = 0;
  text_done(m, text_keys::append_party_swap_label_sprites_1);
  // The count is raised only after all six entries are written, so it does not cover unfilled
  // ones.
  m.set_al(computed::add<std::uint8_t>(m, m.in8(kSpriteCountPort), kCaptionLetters, 0));
  m.out8(kSpriteCountPort, m.al());
}

void append_party_swap_label_sprites(Machine& m) {
  if (!texts_or_decline(m, {text_keys::append_party_swap_label_sprites_1})) return;
  append_swap_label_sprites_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
