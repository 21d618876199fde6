// Recruitment: which places a newcomer may take (the leader's and living members' only from type
// 6 on, never a member carrying item 0x10-0x12), the yes/no question keeping the old member on
// row 0 or B, the creation screen run in the chosen place on the newcomer's page (a member named
// and accepted, or B leaving the old member); and each routine against its stand-in.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/town/services/routines.h"
#include "game/routines/town/services/town_cases.h"

namespace tamrok::test {
namespace {

constexpr std::uint16_t kReplaceEntry = 0xD010;  // a far entry of replace_selected_party_member
constexpr std::uint32_t kNewGameSetup = 0x34AD05;
constexpr std::uint16_t kCreationSlot = 0xD852;
constexpr std::uint16_t kCreationTemplate = 0xD8FE;
constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kB = emu::Wsc::kKeyB;
constexpr std::uint16_t kUp = emu::Wsc::kKeyX1;
constexpr std::uint16_t kDown = emu::Wsc::kKeyX3;
constexpr std::uint16_t kStart = emu::Wsc::kKeyStart;

enum class Outcome { created, creation_left, kept, refused_box, leader_message, item_message };

struct Offer {
  std::string what;
  std::uint8_t type, slot, leader;
  std::uint8_t status;  // of the member in `slot`
  int kept_item_at;     // equipment entry holding item 0x11, or -1
  std::vector<KeyStep> keys;
  Outcome outcome;
  int key_reads;  // of the yes/no question
};

// Answers: down to row 1 and A (yes), A on row 0 (no), B (no), and any key for the refusal box or
// message.
const std::vector<KeyStep> kYes = {{4, kDown}, {5, 0}, {7, kA}, {8, 0}};
const std::vector<KeyStep> kNoRow0 = {{4, kA}, {5, 0}};
const std::vector<KeyStep> kNoB = {{4, kUp}, {5, 0}, {7, kUp}, {8, 0}, {10, kB}, {11, 0}};
const std::vector<KeyStep> kAnyKey = {{4, kB}, {5, 0}};
// Yes, then on the creation screen (once faded in) A, a name of the first code and Start; or B.
const std::vector<KeyStep> kYesAndName = {{4, kDown}, {5, 0},   {7, kA}, {8, 0},       {40, kA},
                                          {41, 0},    {44, kA}, {45, 0}, {48, kStart}, {49, 0}};
const std::vector<KeyStep> kYesThenB = {{4, kDown}, {5, 0}, {7, kA}, {8, 0}, {40, kB}, {41, 0}};

const Offer kOffers[] = {
    {"type 2, the fallen leader's place", 2, 0, 0, 0x01, -1, kAnyKey, Outcome::leader_message, 0},
    {"type 2, a living member", 2, 1, 0, 0x00, -1, kAnyKey, Outcome::refused_box, 0},
    {"type 2, a fallen member with item 0x11 last", 2, 1, 0, 0x01, 7, kAnyKey,
     Outcome::item_message, 0},
    {"type 2, an empty place, yes", 2, 2, 0, 0xFF, -1, kYesAndName, Outcome::created, 7},
    {"type 5, a stoned and fallen member, yes", 5, 3, 1, 0x03, -1, kYesAndName, Outcome::created,
     7},
    {"type 6, the living leader, yes", 6, 0, 0, 0x00, -1, kYesAndName, Outcome::created, 7},
    {"type 8, a living member, yes, then B on the creation screen", 8, 2, 0, 0x00, -1, kYesThenB,
     Outcome::creation_left, 7},
    {"type 7, a living member, A on row 0", 7, 1, 0, 0x00, -1, kNoRow0, Outcome::kept, 4},
    {"type 7, B after the cursor wraps", 7, 1, 0, 0x00, -1, kNoB, Outcome::kept, 10},
    {"type 9, the leader with item 0x11 first", 9, 0, 0, 0x00, 0, kAnyKey, Outcome::item_message,
     0},
};

void party(emu::Wsc& wsc, const Offer& k) {
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t at = game::member_record(i);
    for (int b = 0; b < 31; ++b) wsc.ram[at + b] = static_cast<std::uint8_t>(0x13 * i + b);
    wsc.ram[at] = 0;
    for (int e = 0; e < 8; ++e) {
      wsc.ram[at + 15 + 2 * e] = static_cast<std::uint8_t>(0x20 + e);  // nothing kept
      wsc.ram[at + 16 + 2 * e] = 5;
    }
  }
  const std::uint16_t chosen = game::member_record(k.slot);
  wsc.ram[chosen] = k.status;
  if (k.kept_item_at >= 0) wsc.ram[chosen + 15 + 2 * k.kept_item_at] = 0x11;
  wsc.ram[0xD0E3] = k.leader;
  wsc.ram[0xD840] = k.slot;
  wsc.ram[0xD853] = k.type;
  wsc.ram[0x014A] = 0x18;
  wsc.ram[0x014B] = 0x20;
  for (int i = 0; i < 16; ++i) wsc.ram[0xD5AE + 20 * i] = 0xFF;
  town::load_inn_texts(wsc);
  // The creation screens, which the newcomer is made on: key k the one character 0x40 + k mod 32.
  std::uint16_t offset = 0x0200;
  for (int key = game::text_keys::draw_creation_type_screen_1;
       key <= game::text_keys::draw_name_entry_alphabet_2; ++key, offset += 0x10) {
    menu::load_key_text(wsc, static_cast<game::TextKey>(key), offset,
                        {static_cast<std::uint8_t>(0x40 + key % 32), 0xFF});
  }
  menu::load_key_text(wsc, game::text_keys::name_entry_alphabet_3, offset, {0x5C, 0xFF});
}

TEST(Recruitment, RefusesOrCreatesTheNewcomer) {
  for (const Offer& k : kOffers) {
    town::World w;
    party(w.rig.wsc(), k);
    HookRecorder hooks(w.rig.session());
    std::vector<std::uint8_t> before;
    const std::uint16_t chosen = game::member_record(k.slot);
    for (int b = 0; b < 31; ++b)
      before.push_back(w.rig.ram8(static_cast<std::uint16_t>(chosen + b)));
    w.rig.script_keys(k.keys);
    ASSERT_TRUE(w.call(kReplaceEntry, 120)) << k.what;
    const bool creation = k.outcome == Outcome::created || k.outcome == Outcome::creation_left;
    EXPECT_EQ(hooks.count(game::hooks::Event::new_game_menu) > 0, creation)
        << k.what << ": the creation screen " << (creation ? "never shown" : "shown");
    if (creation) {
      EXPECT_EQ(w.rig.ram8(kCreationSlot), k.slot) << k.what << ": the place created in";
      EXPECT_EQ(w.rig.ram8(0xD853), k.type) << k.what << ": the creation's page";
    }
    if (k.outcome == Outcome::created) {
      // The accepted template, named with the name sheet's first code, takes the place.
      for (int b = 0; b < 31; ++b) {
        EXPECT_EQ(w.rig.ram8(static_cast<std::uint16_t>(chosen + b)),
                  w.rig.ram8(static_cast<std::uint16_t>(kCreationTemplate + b)))
            << k.what << ": byte " << b << " of the newcomer";
      }
    } else {
      for (int b = 0; b < 31; ++b) {
        EXPECT_EQ(w.rig.ram8(static_cast<std::uint16_t>(chosen + b)), before[b])
            << k.what << ": byte " << b << " of the old member";
      }
    }
    const int message = k.outcome == Outcome::leader_message ? 5
                        : k.outcome == Outcome::item_message ? 9
                                                             : 0;
    EXPECT_EQ(town::messages_shown(hooks),
              message != 0 ? std::vector<int>{message} : std::vector<int>{})
        << k.what << ": the refusal messages shown";
    if (message != 0) {
      // The key pressed: the line after the message stands over it.
      EXPECT_EQ(w.cell(1, 14, 5) & 0xFF, 0x7F) << k.what << ": the message left waiting";
    }
    EXPECT_EQ(w.rig.cpu().flags & emu::V30MZ::kCF, 0) << k.what << ": CF";
    if (k.outcome == Outcome::refused_box) {
      // The box over rows 6-8 of screen map 1 is gone: the saved copy is back.
      EXPECT_EQ(w.cell(1, 6, 9), w.rig.ram16(0x2800 + 6 * 64 + 9 * 2)) << k.what;
    }
  }
}

std::vector<ExpectedHook> replace_hooks(const Offer& k) {
  using Kind = HookRecorder::Kind;
  std::vector<ExpectedHook> hooks;
  if (k.outcome == Outcome::refused_box) {
    hooks.push_back({Kind::event, 30, {12, 1, 0}});
    hooks.push_back({Kind::event, 30, {0, -1, 0}});
  }
  // The question's own hooks fire on both sides (its native runs there too): see Question.
  if (k.outcome == Outcome::created || k.outcome == Outcome::creation_left) {
    hooks.push_back({Kind::event, 30, {0, 1, 0}});
    hooks.push_back({Kind::event, 30, {0, -1, 0}});
  }
  return hooks;
}

TEST(RecruitmentAgainstRom, Replacement) {
  for (const Offer& k : kOffers) {
    // The creation screen runs natively on both sides: the stand-in calls it at its address.
    std::vector<std::uint32_t> callees = town::inn_callees(0x34993A);
    callees.push_back(kNewGameSetup);
    DiffCase c = town::town_case(
        0x34993A, true, std::move(callees), [&k](emu::Wsc& wsc) { party(wsc, k); },
        replace_hooks(k));
      c.keys = k.keys;
    c.frame_budget = 120;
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
          party(wsc, kOffers[7]);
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
  for (const Offer* k : {&kOffers[3], &kOffers[7], &kOffers[8]}) {
    std::vector<ExpectedHook> hooks = {{Kind::event, 30, {11, 1, 0}}};
    for (int i = 0; i < k->key_reads; ++i) hooks.push_back({Kind::value, 11, {0, 0, 0}});
    hooks.push_back({Kind::event, 30, {0, -1, 0}});
    DiffCase c = town::town_case(
        0x349A48, true, town::inn_callees(0x349A48), [k](emu::Wsc& wsc) { party(wsc, *k); }, hooks);
    // The question gives CF alone at its exit.
    c.undefined_flags = menu::kArithmeticFlags & ~emu::V30MZ::kCF;
      c.keys = k->keys;
    c.frame_budget = 60;
    SCOPED_TRACE(k->what + ", the question alone (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The replacement from drawn parties: the newcomer's type on both sides of 6, the chosen place
// the leader's or not, each member's status with the fallen bit set and clear beside other bits,
// and equipment ids at and around the kept items 0x10-0x12 in any entry, the last included. A
// key tapped from frame 4 dismisses what is shown and answers the question with no.
TEST(RecruitmentAgainstRom, DrawnReplacements) {
  using Kind = HookRecorder::Kind;
  DiffCase c = town::town_case(0x34993A, true, town::inn_callees(0x34993A), nullptr);
  c.keys = town::tapping(4, 40);
  c.frame_budget = 80;
  // The refusal box is the routine's own scene: a newcomer below type 6 offered a living
  // member's place other than the leader's.
  c.hooks_after = [](const emu::Wsc& rom) -> std::vector<ExpectedHook> {
    const std::uint8_t slot = rom.ram[0xD840];
    const bool box = rom.ram[0xD853] < 6 && slot != rom.ram[0xD0E3] &&
                     (rom.ram[game::member_record(slot)] & 0x01) == 0;
    if (!box) return {};
    return {{Kind::event, 30, {12, 1, 0}}, {Kind::event, 30, {0, -1, 0}}};
  };
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    const auto slot = static_cast<std::uint8_t>(d.in(0, 3));
    const Offer offer{"", d.one_of<std::uint8_t>({0, 5, 6, 7, 0xFF, d.byte()}), slot,
                      d.one_of<std::uint8_t>({slot, d.byte(0, 3)}), 0, -1, {}, Outcome::kept, 0};
    party(wsc, offer);
    for (int i = 0; i < 4; ++i) {
      const std::uint16_t at = game::member_record(i);
      wsc.ram[at] = d.one_of<std::uint8_t>({0x00, 0x01, 0x02, 0x03, 0xFE, 0xFF, d.byte()});
      for (int e = 0; e < 8; ++e) {
        wsc.ram[at + 15 + 2 * e] = d.chance(1, 8)
                                       ? d.one_of<std::uint8_t>({0x0F, 0x10, 0x11, 0x12, 0x13})
                                       : d.one_of<std::uint8_t>({0xFF, d.byte()});
      }
    }
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

// The cursors, screen, question box and party panel from drawn parties: each place empty,
// fallen, living or anything, with drawn HP and hearts; the cursor on the first and last place or
// answer, one past them, or anywhere; the newcomer's type anything.
TEST(RecruitmentAgainstRom, DrawnPartiesAndCursors) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    party(wsc, kOffers[7]);
    for (int i = 0; i < 4; ++i) {
      const std::uint16_t at = game::member_record(i);
      wsc.ram[at] = d.one_of<std::uint8_t>({0, 1, 0xFF, d.byte()});
      wsc.ram[at + 6] = d.byte();
      wsc.ram[at + 7] = d.byte(0, 3);
      wsc.ram[at + 8] = d.byte();
      wsc.ram[at + 9] = d.byte(0, 3);
      wsc.ram[at + 10] = d.byte();
    }
    wsc.ram[0xD841] = d.one_of<std::uint8_t>({0, 1, 3, 4, d.byte()});
    wsc.ram[0xD853] = d.byte();
  };
  for (const std::uint32_t address : {0x349B04U, 0x349B2CU, 0x349B50U, 0x349BBAU, 0x349BF1U}) {
    SCOPED_TRACE(registered_row(address).name);
    DiffCase c = town::town_case(address, false, town::inn_callees(address), nullptr);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
  }
}

}  // namespace
}  // namespace tamrok::test
