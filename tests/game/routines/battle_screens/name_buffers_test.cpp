// The name buffers and the small messages built on them: every builder, the suffix and footer,
// the target popup, the actor's line and its once-per-order announcement against their
// stand-ins; then the host's paths (player names, host-held names, translated templates, joined
// popups) with the session's collected key and recorded words as the oracle.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/battle_screens/battle_screens_cases.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/runtime/session.h"
#include "game/text/reads/battle_message.h"

namespace tamrok::test::screens {
namespace {

using game::hooks::Event;
namespace keys = game::text_keys;

// These addresses serve two roles: the routine a case compares, and an entry in the callee list
// given with it. A routine that calls others needs them listed, as kTargetName does with the three
// name routines.
constexpr std::uint32_t kMemberName = 0x3651C2;
constexpr std::uint32_t kMonsterName = 0x3650FB;
constexpr std::uint32_t kSlotForId = 0x3640E6;
constexpr std::uint32_t kFormatNumber = 0x3650C3;
constexpr std::uint32_t kCompact = 0x3656A6;
constexpr std::uint32_t kSelected = 0x36507D;
constexpr std::uint32_t kTargetName = 0x369D8E;
constexpr std::uint32_t kActorName = 0x369E1B;
constexpr std::uint32_t kFooter = 0x36A3DE;
constexpr std::uint32_t kSuffix = 0x36A475;
constexpr std::uint32_t kTargetPopup = 0x36A557;
constexpr std::uint32_t kActorLine = 0x36B139;
constexpr std::uint32_t kOnce = 0x3669B1;

// The party with names of every length, three enemy groups (monsters 40, 41, 42) and enemies
// 4-9 in them, and an enemy 10 whose monster is in no group.
void party_and_groups(emu::Wsc& wsc) {
  // The lengths are 4, 0, 3 and 1, so the longest name, the empty one and two that stop early are
  // all present. The builders write each character byte doubled: member 2's 0x71, 0x72, 0x73 come
  // out as the words 0xE2, 0xE4, 0xE6.
  put_member_name(wsc, 0, {0x61, 0x62, 0x63, 0x64});
  put_member_name(wsc, 1, {});
  put_member_name(wsc, 2, {0x71, 0x72, 0x73});
  put_member_name(wsc, 3, {0x7A});
  // Enemies 4 and 5 take the first kind, 6 to 8 the second and 9 the third, which matches the
  // counts 2, 3 and 1 given to the groups below. Enemy 10 takes kOtherMonster, which has no group.
  const std::uint8_t monsters[] = {kBlankEnded,  kBlankEnded,   kFullMonster, kFullMonster,
                                   kFullMonster, kShortMonster, kOtherMonster};
  for (int n = 0; n < 4; ++n) w::put_actor(wsc, n, {});
  for (int i = 0; i < 7; ++i) w::put_actor(wsc, 4 + i, {.monster = monsters[i]});
  w::put_group(wsc, 0, kBlankEnded, 2);
  w::put_group(wsc, 1, kFullMonster, 3);
  w::put_group(wsc, 2, kShortMonster, 1);
  // The enemy count is 2 + 3 + 1 and leaves enemy 10 out. ordinal_state overwrites this byte, so
  // it must call this function first.
  wsc.ram[0xD6D1] = 6;
}

// One routine with the callees it needs and the state it starts from. RandomBattles leaves setup
// empty and must not call it, because calling an empty std::function throws.
struct BuilderCase {
  std::string what;
  std::uint32_t address;
  std::vector<std::uint32_t> callees;
  std::function<void(emu::Wsc&)> setup;
};

// Returns a setter that loads the registers later, on the machine of the case. The values are
// captured by copy because the setter outlives this call. DI is the address the name is written
// to.
std::function<void(emu::Wsc&)> regs(std::uint16_t ax, std::uint16_t di = 0xD62F,
                                    std::uint16_t dx = 0) {
  return [=](emu::Wsc& wsc) {
    wsc.cpu.ax = ax;
    wsc.cpu.di = di;
    wsc.cpu.dx = dx;
  };
}

// Actors 0 to 3 are the party and 4 upwards the enemies, for actor and target alike. The group
// matters only to routines that read kTargetGroup, so it defaults to 0.
std::function<void(emu::Wsc&)> action(int actor, int target, std::uint8_t group = 0) {
  return [=](emu::Wsc& wsc) {
    wsc.ram[game::kActionActor] = static_cast<std::uint8_t>(actor);
    wsc.ram[game::kActionTarget] = static_cast<std::uint8_t>(target);
    wsc.ram[game::kTargetGroup] = group;
  };
}

// One digit per byte from 0xDC7B, most significant first: {0, 0, 1, 2, 3} is 00123. Give all five,
// since only the bytes passed are written and the rest keep what they held.
std::function<void(emu::Wsc&)> digits(std::vector<std::uint8_t> d) {
  return [d](emu::Wsc& wsc) {
    int i = 0;
    for (const std::uint8_t v : d) wsc.ram[0xDC7B + i++] = v;
  };
}

TEST(NameBuffersAgainstRom, EachBuilder) {
  const std::vector<std::uint32_t> names = {kMemberName, kMonsterName, kSlotForId};
  // Several rows pin the edges. 0x7700 | kFullMonster puts a stray value in AH, which must not
  // change the group found. Member 9 and member target 6 are out of range and name member 3, and
  // an actor in no group takes the name of group 2. A change that rejects such indexes would break
  // these rows.
  const std::vector<BuilderCase> cases = {
      {"group of monster 40", kSlotForId, {}, regs(kBlankEnded)},
      {"group of monster 41", kSlotForId, {}, regs(0x7700 | kFullMonster)},
      {"group of monster 42", kSlotForId, {}, regs(kShortMonster)},
      {"no group's monster", kSlotForId, {}, regs(kOtherMonster)},
      {"format 0", kFormatNumber, {kCompact}, regs(0)},
      {"format 7", kFormatNumber, {kCompact}, regs(7)},
      {"format 10", kFormatNumber, {kCompact}, regs(10)},
      {"format 1204", kFormatNumber, {kCompact}, regs(1204)},
      {"format 65535", kFormatNumber, {kCompact}, regs(65535)},
      {"compact 00000", kCompact, {}, digits({0, 0, 0, 0, 0})},
      {"compact 00123", kCompact, {}, digits({0, 0, 1, 2, 3})},
      {"compact 50000", kCompact, {}, digits({5, 0, 0, 0, 0})},
      {"compact 00009", kCompact, {}, digits({0, 0, 0, 0, 9})},
      {"monster name ended by 0xD9", kMonsterName, {}, regs(0)},
      {"monster name, a full record", kMonsterName, {}, regs(1, 0xD60F)},
      {"monster name of group 7 (2)", kMonsterName, {}, regs(7, 0xD640)},
      {"member 2: three characters and 0xFF", kMemberName, {}, regs(2)},
      {"member 0: four characters", kMemberName, {}, regs(0, 0xD60F)},
      {"member 1: no name", kMemberName, {}, regs(1)},
      {"member 9 names member 3", kMemberName, {}, regs(9)},
      {"item 7 by id: a full record", 0x365212, {kSelected}, regs(kFullItem << 8, 0x1234, 1)},
      {"the item member 2 chose",
       0x365212,
       {kSelected},
       [](emu::Wsc& wsc) {
         // This row finds the item through member 2's recorded choice, with DL 0 and the member in
         // AL. The row before it passes DL 1 and the item's id in AH instead.
         w::put_actor(wsc, 2, {.slots = {0x0101, 0x0102, 0x0100 | kShortItem}});
         wsc.ram[0xDC62 + 2] = 1;
         wsc.ram[0xDC6E + 2] = 1;
         // regs only builds a setter, so the second pair of parentheses is what applies it. DH is
         // 5 here to show that a value there makes no difference to the result.
         regs(0x0002, 0x4321, 0x0500)(wsc);
       }},
      {"target: a party member", kTargetName, names, action(5, 2)},
      {"target: an enemy of group 1", kTargetName, names, action(0, 7)},
      {"target: an enemy in no group", kTargetName, names, action(0, 10)},
      {"description: a party actor names member [0xDBFF]", 0x369DCD, names, action(1, 3, 2)},
      {"description: an enemy actor names group [0xDC00]", 0x369DCD, names, action(6, 0, 1)},
      {"member target 1", 0x369E02, names, action(4, 1)},
      {"member target 6 names member 3", 0x369E02, names, action(4, 6)},
      {"actor: member 0", kActorName, names, action(0, 5)},
      {"actor: an enemy of group 0", kActorName, names, action(4, 0)},
      {"actor: an enemy of group 2", kActorName, names, action(9, 0)},
      {"actor: an enemy in no group is named as group 2", kActorName, names, action(10, 0)},
  };
  for (const BuilderCase& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = screens_case(k.address, k.callees, [k](emu::Wsc& wsc) {
      party_and_groups(wsc);
      // Filling the name buffers with 0xEE makes a write past the end of a name, or a missing
      // terminator, stand out in the comparison. The fill comes before k.setup so that a case can
      // still place its own bytes there.
      for (std::uint16_t at = 0xD60F; at < 0xD690; ++at) wsc.ram[at] = 0xEE;
      k.setup(wsc);
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Each routine runs from 200 drawn states. The draw replaces groups, names, action bytes and
// registers together, so combinations come up that the fixed rows do not list.
TEST(NameBuffersAgainstRom, RandomBattles) {
  const std::vector<std::uint32_t> names = {kMemberName, kMonsterName, kSlotForId};
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    // The ids are distinct, so a monster can belong to at most one group. Enemies below draw from
    // 40 to 44 while groups draw from a wider range, so some enemies match a group and others
    // match none.
    const std::vector<std::uint8_t> monsters = d.distinct_bytes(3, 38, 45);
    for (int g = 0; g < 3; ++g) w::put_group(wsc, g, monsters[g], d.byte(0, 9));
    for (int n = 4; n < 31; ++n) {
      wsc.ram[game::battle_actor_record(n) + 31] = d.one_of<std::uint8_t>({40, 41, 42, 43, 44});
    }
    for (int member = 0; member < 4; ++member) {
      for (int i = 0; i < 4; ++i) {
        // 0xFF ends a name, and the other draw stops at 0xFE so that it cannot end one by
        // accident. With a one in four chance at each place, about a third of the names (81 in
        // 256) run to the full four characters.
        wsc.ram[0xD001 + 31 * member + i] = d.chance(1, 4) ? 0xFF : d.byte(1, 0xFE);
      }
    }
    wsc.ram[game::kActionActor] = d.byte(0, 30);
    wsc.ram[game::kActionTarget] = d.byte(0, 30);
    wsc.ram[game::kTargetGroup] = d.byte(0, 3);
    wsc.ram[game::kTargetSpread] = d.byte(0, 2);
    wsc.ram[0xD6D1] = d.byte(0, 3);
    wsc.ram[0xDBF4] = d.byte();
    for (int i = 0; i < 5; ++i) wsc.ram[0xDC7B + i] = d.byte(0, 9);
    // Half the draws keep AX between 0 and 4, where it is a plausible member or group index. The
    // others use a whole word, which exercises number formatting and out-of-range indexes.
    wsc.cpu.ax = static_cast<std::uint16_t>(d.chance(1, 2) ? d.byte(0, 4) : d.word());
    // DI has to be one of the name buffers: the random value from d.registers would send the
    // output to an arbitrary address and overwrite the state being compared. DL is limited in the
    // same way below, while DH stays random.
    wsc.cpu.di = d.one_of<std::uint16_t>({0xD60F, 0xD62F, 0xD64F});
    wsc.cpu.dx = static_cast<std::uint16_t>((wsc.cpu.dx & 0xFF00) | d.byte(0, 2));
    // A line of one word, 0x0030, closed by 0xFFFF. The footer and the suffix append to a line, so
    // they need an existing end to find.
    wsc.ram[0xD55A] = 0x30;
    wsc.ram[0xD55B] = 0x00;
    wsc.ram[0xD55C] = 0xFF;
    wsc.ram[0xD55D] = 0xFF;
  };
  // The setups are empty because the state comes from party_and_groups and the draw.
  const std::vector<BuilderCase> cases = {
      {"group of a monster", kSlotForId, {}, {}},
      {"a number", kFormatNumber, {kCompact}, {}},
      {"the digits compacted", kCompact, {}, {}},
      {"a monster name", kMonsterName, {}, {}},
      {"a member name", kMemberName, {}, {}},
      {"the target's name", kTargetName, names, {}},
      {"the target on the actor's side", 0x369DCD, names, {}},
      {"the member target", 0x369E02, names, {}},
      {"the actor's name", kActorName, names, {}},
      {"the footer", kFooter, {0x34CA20, kFormatNumber, kCompact}, {}},
      {"the suffix", kSuffix, {0x34CA20, kFormatNumber, kCompact}, {}},
  };
  for (const BuilderCase& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = screens_case(k.address, k.callees, party_and_groups);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
  }
}

// State that decides whether a target gets a number after its name. The number is done + 1, kept
// in eight bits: done 1 gives 2, and done 0xFF wraps to 0.
struct OrdinalCase {
  std::string what;
  int target;
  // Written to kTargetSpread: 0 for a single target, 1 for a group and 2 for all enemies.
  std::uint8_t kind;
  std::uint8_t enemies;
  std::uint8_t done;
};

// The order of these rows is relied on: TheOrdinalsJoinedKeys matches its expected keys by index
// and checks the number in row 1. A new row needs an entry at the same place in both of its lists.
const std::vector<OrdinalCase>& ordinal_cases() {
  static const std::vector<OrdinalCase> cases = {
      {"a single target", 5, 0, 3, 1},
      {"the second of three in a group", 5, 1, 3, 1},
      {"all enemies, the 256th wraps to 0", 6, 2, 9, 0xFF},
      {"a party target is never numbered", 2, 1, 3, 1},
      {"one enemy alone", 4, 1, 1, 0},
  };
  return cases;
}

void ordinal_state(emu::Wsc& wsc, const OrdinalCase& k) {
  party_and_groups(wsc);
  wsc.ram[game::kActionTarget] = static_cast<std::uint8_t>(k.target);
  wsc.ram[game::kTargetSpread] = k.kind;
  // This must follow party_and_groups, which sets the same byte to 6.
  wsc.ram[0xD6D1] = k.enemies;
  wsc.ram[0xDBF4] = k.done;
  // A line already started, as the callers have it.
  wsc.ram[0xD55A] = 0x30;
  wsc.ram[0xD55B] = 0x00;
  wsc.ram[0xD55C] = 0xFF;
  wsc.ram[0xD55D] = 0xFF;
}

TEST(NameBuffersAgainstRom, SuffixAndFooter) {
  for (const std::uint32_t address : {kFooter, kSuffix}) {
    for (const OrdinalCase& k : ordinal_cases()) {
      SCOPED_TRACE(k.what + (address == kFooter ? " (footer)" : " (suffix)"));
      DiffCase c = screens_case(address, {0x34CA20, kFormatNumber, kCompact},
                                [k](emu::Wsc& wsc) { ordinal_state(wsc, k); });
      TAMROK_EXPECT_SAME_AS_ROM(c);
    }
  }
}

TEST(NameBuffersAgainstRom, PopupsAndTheActorsLine) {
  // The window routines and the name and number routines are needed together, because a popup
  // builds its text and then opens a window. kActorLine is in the list for the sake of kOnce, and
  // is also compared by itself.
  std::vector<std::uint32_t> callees = window_routines();
  for (const std::uint32_t a : {kMemberName, kMonsterName, kSlotForId, kFormatNumber, kCompact,
                                kTargetName, kActorName, kFooter, kActorLine}) {
    callees.push_back(a);
  }
  struct Case {
    std::string what;
    std::uint32_t address;
    std::function<void(emu::Wsc&)> setup;
  };
  const std::vector<Case> cases = {
      {"the target popup, second of three", kTargetPopup,
       [](emu::Wsc& wsc) {
         action(0, 5)(wsc);
         wsc.ram[game::kTargetSpread] = 1;
         wsc.ram[0xDBF4] = 1;
         // Low byte first, 0x39 and 0x30 make 0x3039, which is 12345, so the amount fills all five
         // digit places.
         wsc.ram[0xDC0B] = 0x39;
         wsc.ram[0xDC0C] = 0x30;
       }},
      {"the target popup on a member", kTargetPopup, action(5, 1)},
      {"the actor's line", kActorLine, action(9, 1)},
      {"once: an enemy", kOnce, action(7, 0)},
      {"once: an enemy taken by surprise", kOnce,
       [](emu::Wsc& wsc) {
         action(7, 0)(wsc);
         wsc.ram[0xEC7D] = 2;
       }},
      {"once: a member", kOnce, action(3, 5)},
      {"once: a member whose entry stays", kOnce,
       [](emu::Wsc& wsc) {
         action(2, 5)(wsc);
         // The entry is indexed by member, so the offset must equal the actor passed to action
         // above.
         wsc.ram[0xDD66 + 2] = 0xFF;
       }},
      {"once: already announced", kOnce,
       [](emu::Wsc& wsc) {
         action(2, 5)(wsc);
         // The routine sets this flag to 1 once the actor has been announced, so starting with 1
         // takes the path that shows nothing.
         wsc.ram[0xDBF7] = 1;
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The routine compared runs its stand-in on the ROM side, never its own native.
    std::vector<std::uint32_t> others;
    for (const std::uint32_t a : callees) {
      if (a != k.address) others.push_back(a);
    }
    DiffCase c = popup_case(k.address, others, [k](emu::Wsc& wsc) {
      party_and_groups(wsc);
      wsc.ram[0xD60E] = 1;
      k.setup(wsc);
    });
    // Event 15 comes from the popup, which runs on both sides.
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// A handheld without a session: the builders write the game's own characters.
TEST(NameBuffers, WithoutASession) {
  emu::Wsc wsc(standin_rom(), 0);
  wsc.out8(0x60, 0x80);
  // With both segments at 0, an offset such as 0xD62F is also the index of that byte in wsc.ram,
  // which lets words_at read back what a body wrote at DI.
  wsc.cpu.ss = 0;
  wsc.cpu.ds = 0;
  party_and_groups(wsc);
  game::Machine m = game::Machine::of(wsc);
  // The rest of the test means something only while the machine has no text state, so it stops
  // here otherwise.
  ASSERT_EQ(m.text, nullptr);
  struct Case {
    std::string what;
    void (*body)(game::Machine&);
    // The order here is AX, DX, DI, unlike the regs helper, which takes DI before DX.
    std::uint16_t ax, dx, di;
    Words expected;
  };
  // build_status_icons_core writes a member's name, build_party_name_core a monster's and
  // build_icon_list_core an item's. The item row passes DL 1 so that the id is taken from AH.
  const std::vector<Case> cases = {
      {"member 2: three characters, then 0xFF",
       game::build_status_icons_core,
       2,
       0,
       0xD62F,
       {0xE2, 0xE4, 0xE6}},
      {"monster 40: ended by the wide space",
       game::build_party_name_core,
       0,
       0,
       0xD60F,
       {0x22, 0x24, 0x26}},
      {"item 7: a full record",
       game::build_icon_list_core,
       kFullItem << 8,
       1,
       0xD64F,
       {0x82, 0x84, 0x86, 0x88, 0x8A, 0x8C, 0x8E, 0x90}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The registers are loaded again for each row because the builders change them; DI, for one,
    // is moved past the characters written.
    wsc.cpu.ax = k.ax;
    wsc.cpu.dx = k.dx;
    wsc.cpu.di = k.di;
    k.body(m);
    EXPECT_EQ(words_at(wsc, k.di), k.expected);
  }
  EXPECT_EQ(game::Session::find(wsc), nullptr) << "no session was made on the way";
}

// --- The host's paths ---

TEST(NameBuffers, HostPlayerNames) {
  struct Case {
    std::string what;
    // Not a session setting: 1 makes the test open the joined popup under announce_battle_action,
    // where the buffer keeps the game's characters and the host's name is only recorded.
    int text_mode;
    std::uint8_t in_use;
    std::string host_name;
    Words buffer;
    Words recorded;  // for 0xD62F in the open joined popup
  };
  // The word 0xFFF1 stands for the host's name of member 1. It replaces the characters only when
  // host names are in use and the name is not empty; otherwise the two characters 0x71 and 0x72
  // give 0xE2 and 0xE4.
  const std::vector<Case> cases = {
      {"host names in use", 0, 1, "Ann", {0xFFF1}, {}},
      {"in original-text mode the characters stay", 1, 1, "Ann", {0xE2, 0xE4}, {0xFFF1}},
      {"host names not in use", 0, 0, "Ann", {0xE2, 0xE4}, {}},
      {"an empty host name", 0, 1, "", {0xE2, 0xE4}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    WindowRig r;
    emu::Wsc& wsc = r.wsc();
    put_member_name(wsc, 1, {0x71, 0x72});
    game::Session& session = r.session();
    session.player_names.in_use = k.in_use;
    session.player_names.names[1] = k.host_name;
    game::Machine m = r.rig.machine();
    // The popup has to be constructed before the builder runs and stay in scope through the
    // checks, since the recorded words are read from session.current_popup.
    const game::JoinedBattlePopup joined(m, k.text_mode == 1 ? "announce_battle_action" : "");
    wsc.cpu.ax = 0x0001;
    wsc.cpu.di = 0xD62F;
    game::build_status_icons_core(m);
    EXPECT_EQ(words_at(wsc, 0xD62F), k.buffer);
    // The registers come out the same in all four rows. Even where the buffer holds the single
    // word 0xFFF1, DI has moved by 4, two words, as if both characters had been written. Code that
    // runs after the builder may depend on that.
    EXPECT_EQ(wsc.cpu.ax, 0xFFFF);
    EXPECT_EQ(wsc.cpu.cx, 2) << "the name loop's count stays";
    EXPECT_EQ(wsc.cpu.di, 0xD62F + 4);
    Words recorded;
    if (session.current_popup != nullptr) {
      for (const auto& part : session.current_popup->parts) {
        if (part.address == 0xD62F) recorded = part.words;
      }
    }
    EXPECT_EQ(recorded, k.recorded);
    // The host's name must have reached the text table wherever 0xFFF1 was used, in the buffer or
    // in the record. The other rows assert nothing about the table.
    if ((!k.buffer.empty() && k.buffer[0] == 0xFFF1) || !k.recorded.empty()) {
      EXPECT_EQ(session.text_table.player_names[1], session.player_names.rendered(1));
    }
  }
}

TEST(NameBuffers, AHostHeldMonsterName) {
  WindowRig r;
  emu::Wsc& wsc = r.wsc();
  party_and_groups(wsc);
  game::Session& session = r.session();
  session.text_table.translated = 1;
  // Monster names sit 256 places into the table. The entry's 0x123 appears in the buffer as the
  // one word 0x8123, that is 0x8000 + 0x123.
  session.text_table.name_entries[256 + kFullMonster] = {-1, 0x123};
  game::Machine m = r.rig.machine();
  // AX is a group number, not a monster id: group 1 holds kFullMonster, the one given a host name,
  // while group 0 holds a monster without an entry.
  wsc.cpu.ax = 1;
  wsc.cpu.di = 0xD60F;
  game::build_party_name_core(m);
  EXPECT_EQ(words_at(wsc, 0xD60F), Words{0x8123});
  wsc.cpu.ax = 0;  // a name the host does not hold: the record's characters
  game::build_party_name_core(m);
  EXPECT_EQ(words_at(wsc, 0xD60F), (Words{0x22, 0x24, 0x26}));

  // Inside a joined popup the buffer keeps the game's characters and the session the host's name.
  const game::JoinedBattlePopup joined(m, "announce_battle_action");
  wsc.cpu.ax = 1;
  wsc.cpu.di = 0xD62F;
  game::build_party_name_core(m);
  EXPECT_EQ(words_at(wsc, 0xD62F), (Words{0x42, 0x44, 0x46, 0x48, 0x4A, 0x4C, 0x4E, 0x50, 0x52}));
  ASSERT_NE(session.current_popup, nullptr);
  // Only the build made after the popup opened is recorded; the two before it leave no part.
  ASSERT_EQ(session.current_popup->parts.size(), 1u);
  EXPECT_EQ(session.current_popup->parts[0].address, 0xD62F);
  EXPECT_EQ(session.current_popup->parts[0].words, Words{0x8123});
}

// The parts of the line the footer and the suffix append, as the session collects them.
TEST(NameBuffers, TheOrdinalsJoinedKeys) {
  const std::string footer_several =
      "R:D62F+queue_item_count_footer_1+R:D66F+queue_item_count_footer_2+"
      "queue_item_count_footer_3";
  const std::string suffix_several =
      "R:D62F+append_target_group_suffix_1+R:D66F+append_target_group_suffix_2+"
      "append_target_group_suffix_3";
  // Rows 1 and 2 of ordinal_cases carry a number, and the other three have only the target and a
  // closing text. In the keys, R:D62F is the buffer with the target's name and R:D66F the one with
  // the number.
  const std::vector<std::string> footer = {"R:D62F+queue_item_count_footer_4", footer_several,
                                           footer_several, "R:D62F+queue_item_count_footer_4",
                                           "R:D62F+queue_item_count_footer_4"};
  const std::vector<std::string> suffix = {"R:D62F+append_target_group_suffix_3", suffix_several,
                                           suffix_several, "R:D62F+append_target_group_suffix_3",
                                           "R:D62F+append_target_group_suffix_3"};
  const Words number_2 = {w::digit_word(2)};
  for (std::size_t i = 0; i < ordinal_cases().size(); ++i) {
    const OrdinalCase& k = ordinal_cases()[i];
    SCOPED_TRACE(k.what);
    for (const bool is_footer : {true, false}) {
      // Each builder gets a new rig, so the message parts of one run cannot appear in the key of
      // the next.
      WindowRig r;
      ordinal_state(r.wsc(), k);
      game::Machine m = r.rig.machine();
      // Starting the line through the session records the target's words as the first part.
      // Without it the key would not begin with R:D62F.
      game::battle_screens::start_line_buffer(m, game::kTargetWords);
      is_footer ? game::queue_item_count_footer_call_core(m)
                : game::append_target_group_suffix_core(m);
      EXPECT_EQ(game::joined_message_key(r.session().message_parts),
                is_footer ? footer[i] : suffix[i]);
      // Part 0 is the name, part 1 a fixed text and part 2 the number, which is 2 because one
      // target was already done.
      if (i == 1) {
        EXPECT_EQ(r.session().message_parts[2].words, number_2) << "the ordinal is the second";
      }
    }
  }
}

TEST(NameBuffers, TheTargetPopupTakesItsTemplate) {
  // The popup is called by address here, so the rig is given its row; the tests that call a core
  // directly need none.
  WindowRig r({w::row_at(kTargetPopup)});
  emu::Wsc& wsc = r.wsc();
  party_and_groups(wsc);
  // Target 5 belongs to group 0, so its name is 0x22, 0x24, 0x26. With spread 1 and one target
  // done it also gets the number 2, which selects the longer key below.
  action(0, 5)(wsc);
  wsc.ram[game::kTargetSpread] = 1;
  wsc.ram[0xDBF4] = 1;
  wsc.ram[0xDC0B] = 42;
  wsc.ram[0xD0E6] = 0;
  game::Session& session = r.session();
  // Amount, then the target: the template puts the parts in its own order.
  session.text_table.templates
      ["R:D62F+queue_item_count_footer_1+R:D66F+queue_item_count_footer_2+"
       "queue_item_count_footer_3+R:D66F+open_party_member_popup_1"] = {0x7F03, 0x1E0, 0x7F01};
  Words shown;
  auto seen = session.registry.subscribe(
      Event::status_popup, [&](game::Machine& m, const game::hooks::Args& a) {
        // The event passes the address of the words in b. They are copied during the event, before
        // later code can reuse the buffer.
        shown = words_at(*m.wsc, static_cast<std::uint16_t>(a.b));
      });
  ASSERT_TRUE(r.call_near(kTargetPopup));
  EXPECT_EQ(shown, (Words{w::digit_word(4), w::digit_word(2), 0x1E0, 0x22, 0x24, 0x26}));
}

TEST(NameBuffers, TheActorIsAnnouncedOncePerOrder) {
  WindowRig r({w::row_at(kOnce)});
  emu::Wsc& wsc = r.wsc();
  party_and_groups(wsc);
  action(2, 5)(wsc);
  wsc.ram[0xD0E6] = 0;
  HookRecorder hooks(r.session(), false);
  ASSERT_TRUE(r.call_near(kOnce));
  // The second call finds 0xDBF7 already set and returns without a popup, so the event count stays
  // at 1.
  ASSERT_TRUE(r.call_near(kOnce));
  EXPECT_EQ(hooks.count(Event::status_popup), 1);
  EXPECT_EQ(wsc.ram[0xDBF7], 1);
  EXPECT_EQ(wsc.cpu.ax & 0xFF, 1);
  // The line holds member 2's three characters followed by one message word, so the second call
  // has not appended the name again.
  EXPECT_EQ(words_at(wsc, 0xD55A),
            (Words{0xE2, 0xE4, 0xE6, w::key_word(keys::show_battle_actor_failure_1)}));
}

}  // namespace
}  // namespace tamrok::test::screens
