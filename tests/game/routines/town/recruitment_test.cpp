// Recruitment: which places a newcomer may take (the leader's and living members' only from type
// 6 on, never a member carrying item 0x10-0x12), the yes/no question keeping the old member on
// row 0 or B, the creation run in the chosen place; and each routine against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/party/routines.h"
#include "game/routines/town/routines.h"
#include "game/routines/town/town_cases.h"

namespace tamrok::test {
namespace {

constexpr std::uint16_t kReplaceEntry = 0xD010;  // a far entry of replace_selected_party_member
constexpr std::uint16_t kMessages = 0xDF82;      // the stand-in message's calls and last message
constexpr std::uint16_t kLastMessage = 0xDF84;
constexpr std::uint16_t kCreations = 0xDF88;  // the stand-in creation's calls
constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kB = emu::Wsc::kKeyB;
constexpr std::uint16_t kUp = emu::Wsc::kKeyX1;
constexpr std::uint16_t kDown = emu::Wsc::kKeyX3;

// Only created overwrites the old member. kept is the player's own no, refused_box waits for a
// key, and the two message outcomes finish with no key scripted.
enum class Outcome { created, kept, refused_box, leader_message, item_message };

struct Offer {
  std::string what;
  std::uint8_t type, slot, leader;
  std::uint8_t status;  // of the member in `slot`
  int kept_item_at;     // equipment entry holding item 0x11, or -1
  std::vector<KeyStep> keys;
  Outcome outcome;
  // Equals the frame of the deciding press in `keys`: 7 for kYes, 4 for kNoRow0, 10 for kNoB. It
  // stays 0 where the question is not reached, and must change with the script.
  int key_reads;  // of the yes/no question
};

// Answers: down to row 1 and A (yes), A on row 0 (no), B (no), and any key for the refusal box.
const std::vector<KeyStep> kYes = {{4, kDown}, {5, 0}, {7, kA}, {8, 0}};
const std::vector<KeyStep> kNoRow0 = {{4, kA}, {5, 0}};
// The 0 steps release the key between the two ups, which makes them separate presses.
const std::vector<KeyStep> kNoB = {{4, kUp}, {5, 0}, {7, kUp}, {8, 0}, {10, kB}, {11, 0}};
const std::vector<KeyStep> kAnyKey = {{4, kB}, {5, 0}};

// The item rows use entries 7 and 0, the two ends of the eight equipment entries. The first row
// shows that a fallen leader is still refused to type 2 as leader.
const Offer kOffers[] = {
    {"type 2, the fallen leader's place", 2, 0, 0, 0x01, -1, {}, Outcome::leader_message, 0},
    {"type 2, a living member", 2, 1, 0, 0x00, -1, kAnyKey, Outcome::refused_box, 0},
    {"type 2, a fallen member with item 0x11 last", 2, 1, 0, 0x01, 7, {}, Outcome::item_message, 0},
    {"type 2, an empty place, yes", 2, 2, 0, 0xFF, -1, kYes, Outcome::created, 7},
    {"type 5, a stoned and fallen member, yes", 5, 3, 1, 0x03, -1, kYes, Outcome::created, 7},
    {"type 6, the living leader, yes", 6, 0, 0, 0x00, -1, kYes, Outcome::created, 7},
    {"type 7, a living member, A on row 0", 7, 1, 0, 0x00, -1, kNoRow0, Outcome::kept, 4},
    {"type 7, B after the cursor wraps", 7, 1, 0, 0x00, -1, kNoB, Outcome::kept, 10},
    {"type 9, the leader with item 0x11 first", 9, 0, 0, 0x00, 0, {}, Outcome::item_message, 0},
};

// Fills all four records before changing the chosen one, so the offer's status and item survive
// the pattern.
void party(emu::Wsc& wsc, const Offer& k) {
  for (std::uint16_t at = 0xDF80; at < 0xDF8A; ++at) wsc.ram[at] = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t at = game::member_record(i);
    // Each record gets different bytes, so a copy from the wrong member shows up. Record 2 starts
    // its pattern at 0x26, for example.
    for (int b = 0; b < 31; ++b) wsc.ram[at + b] = static_cast<std::uint8_t>(0x13 * i + b);
    wsc.ram[at] = 0;
    for (int e = 0; e < 8; ++e) {
      // Entries are two bytes from offset 15, so entry 7 takes bytes 29 and 30, the end of the
      // 31-byte record. Items 0x20-0x27 lie outside 0x10-0x12.
      wsc.ram[at + 15 + 2 * e] = static_cast<std::uint8_t>(0x20 + e);  // nothing kept
      wsc.ram[at + 16 + 2 * e] = 5;
    }
  }
  const std::uint16_t chosen = game::member_record(k.slot);
  wsc.ram[chosen] = k.status;
  // Replaces the item byte alone: entry 7 puts 0x11 at offset 29.
  if (k.kept_item_at >= 0) wsc.ram[chosen + 15 + 2 * k.kept_item_at] = 0x11;
  wsc.ram[0xD0E3] = k.leader;
  wsc.ram[0xD840] = k.slot;
  wsc.ram[0xD853] = k.type;
  wsc.ram[0x014A] = 0x18;
  wsc.ram[0x014B] = 0x20;
  for (int i = 0; i < 16; ++i) wsc.ram[0xD5AE + 20 * i] = 0xFF;
  town::load_inn_texts(wsc);
}

TEST(Recruitment, RefusesOrCreatesTheNewcomer) {
  for (const Offer& k : kOffers) {
    // A fresh World for each offer keeps one case's RAM and counters out of the next.
    town::World w;
    party(w.rig.wsc(), k);
    std::vector<std::uint8_t> before;
    const std::uint16_t chosen = game::member_record(k.slot);
    // The copy must come after party() and before the call, or it would not hold the old member.
    for (int b = 0; b < 31; ++b)
      before.push_back(w.rig.ram8(static_cast<std::uint16_t>(chosen + b)));
    w.rig.script_keys(k.keys);
    ASSERT_TRUE(w.call(kReplaceEntry, 60)) << k.what;
    const bool created = k.outcome == Outcome::created;
    EXPECT_EQ(w.rig.ram16(kCreations), created ? 1 : 0) << k.what << ": creations";
    if (created) {
      EXPECT_EQ(w.rig.ram8(chosen), 0) << k.what << ": the newcomer's status";
      // The pattern leaves another value here: 0x27 in slot 2, where type 2 is expected.
      EXPECT_EQ(w.rig.ram8(chosen + 1), k.type) << k.what << ": made with the newcomer's type";
    } else {
      for (int b = 0; b < 31; ++b) {
        EXPECT_EQ(w.rig.ram8(static_cast<std::uint16_t>(chosen + b)), before[b])
            << k.what << ": byte " << b << " of the old member";
      }
    }
    // Zero means no message call is expected, which covers the refusal box and a declined question
    // too.
    const int message = k.outcome == Outcome::leader_message ? 5
                        : k.outcome == Outcome::item_message ? 9
                                                             : 0;
    EXPECT_EQ(w.rig.ram16(kMessages), message != 0 ? 1 : 0) << k.what << ": messages";
    if (message != 0) EXPECT_EQ(w.rig.ram8(kLastMessage), message) << k.what;
    // Carry is clear for all five outcomes, so a caller cannot tell a refusal from a creation by
    // it.
    EXPECT_EQ(w.rig.cpu().flags & emu::V30MZ::kCF, 0) << k.what << ": CF";
    // Map rows are 64 bytes and cells 2, so row 6, column 9 of the copy is at 0x2800 + 0x180 +
    // 0x12 = 0x2992.
    if (k.outcome == Outcome::refused_box) {
      // The box over rows 6-8 of screen map 1 is gone: the saved copy is back.
      EXPECT_EQ(w.cell(1, 6, 9), w.rig.ram16(0x2800 + 6 * 64 + 9 * 2)) << k.what;
    }
  }
}

// The second number of each event pair is 1, then -1. kept returns an empty list although its
// question is shown.
std::vector<ExpectedHook> replace_hooks(const Offer& k) {
  using Kind = HookRecorder::Kind;
  std::vector<ExpectedHook> hooks;
  if (k.outcome == Outcome::refused_box) {
    hooks.push_back({Kind::event, 30, {12, 1, 0}});
    hooks.push_back({Kind::event, 30, {0, -1, 0}});
  }
  // The question's own hooks fire on both sides (its native runs there too): see Question.
  if (k.outcome == Outcome::created) {
    hooks.push_back({Kind::event, 30, {0, 1, 0}});
    hooks.push_back({Kind::event, 30, {0, -1, 0}});
  }
  return hooks;
}

TEST(RecruitmentAgainstRom, Replacement) {
  for (const Offer& k : kOffers) {
    DiffCase c = town::town_case(
        0x34993A, true, town::inn_callees(0x34993A), [&k](emu::Wsc& wsc) { party(wsc, k); },
        replace_hooks(k));
    // Leaves carry out of the undefined flags, since it is a result of the routine.
    c.undefined_flags = menu::kArithmeticFlags & ~emu::V30MZ::kCF;
    c.keys = k.keys;
    c.frame_budget = 60;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(RecruitmentAgainstRom, ScreenCursorsAndVisit) {
  using Kind = HookRecorder::Kind;
  struct Case {
    std::string what;
    std::uint32_t address;
    std::vector<KeyStep> keys;
    std::vector<ExpectedHook> hooks;
  };
  const std::vector<ExpectedHook> visit = {{Kind::event, 30, {10, 1, 0}},
                                           {Kind::event, 30, {0, -1, 0}}};
  const Case cases[] = {
      {"draw_recruitment_member_cursor", 0x349B04, {}, {}},
      {"draw_replacement_confirmation_cursor", 0x349B2C, {}, {}},
      {"draw_recruitment_member_screen", 0x349B50, {}, {}},
      {"draw_member_replacement_confirmation", 0x349BBA, {}, {}},
      {"draw_recruitment_party_summaries", 0x349BF1, {}, {}},
      {"the visit: B", 0x34987A, {{4, kB}, {5, 0}}, visit},
      {"the visit: up wraps to place 3, down wraps back, B",
       0x34987A,
       {{4, kUp}, {5, 0}, {7, kDown}, {8, 0}, {10, kDown}, {11, 0}, {13, kB}, {14, 0}},
       visit},
  };
  for (const Case& k : cases) {
    DiffCase c = town::town_case(
        k.address, k.address == 0x34987A, town::inn_callees(k.address),
        [](emu::Wsc& wsc) {
          // Offer 6 is type 7 on slot 1, matching the 7 in AL below.
          party(wsc, kOffers[6]);
          wsc.cpu.ax = 0x1207;  // AL: the newcomer's type, for the visit
        },
        k.hooks);
    c.keys = k.keys;
    c.frame_budget = 100;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(RecruitmentAgainstRom, Question) {
  using Kind = HookRecorder::Kind;
  // These three cover the ways the question ends: yes, A on row 0, and B.
  for (const Offer* k : {&kOffers[3], &kOffers[6], &kOffers[7]}) {
    std::vector<ExpectedHook> hooks = {{Kind::event, 30, {11, 1, 0}}};
    // One value hook for each key read, between the opening and closing events: offer 7 expects
    // ten, twelve hooks in all.
    for (int i = 0; i < k->key_reads; ++i) hooks.push_back({Kind::value, 11, {0, 0, 0}});
    hooks.push_back({Kind::event, 30, {0, -1, 0}});
    DiffCase c = town::town_case(
        0x349A48, true, town::inn_callees(0x349A48), [k](emu::Wsc& wsc) { party(wsc, *k); }, hooks);
    c.undefined_flags = menu::kArithmeticFlags & ~emu::V30MZ::kCF;
    c.keys = k->keys;
    c.frame_budget = 60;
    SCOPED_TRACE(k->what + ", the question alone (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
