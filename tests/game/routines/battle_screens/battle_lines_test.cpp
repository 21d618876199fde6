// The battle messages in the battle world: for each, the line the host is told of (as the parts
// the session names), the number of popups and of Event 15, and the registers afterwards; the
// joined sentences' scope and English sentence; the status message chosen by the lowest bit.
// Then the notices nothing reaches: their lines with the game's own texts, and the two
// recovery rolls on both sides of their chance.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle_screens/battle_screens_cases.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/battle/battle_state.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/runtime/session.h"
#include "game/text/charset.h"
#include "game/text/reads/battle_message.h"
#include "game/text/text_keys.h"

namespace tamrok::test::screens {
namespace {

// The message routines' callees beyond the window: the name and number builders, the suffix.
std::vector<game::Routine> message_rows(std::uint32_t address) {
  std::vector<game::Routine> rows = {w::row_at(address)};
  for (const std::uint32_t a : {0x3640E6, 0x3650C3, 0x3650FB, 0x3651C2, 0x365212, 0x3656A6,
                                0x369D8E, 0x369E1B, 0x36A475}) {
    rows.push_back(w::row_at(a));
  }
  return rows;
}

// A party, three groups and the action of actor 1 on enemy 5 (the second of group 0).
void message_state(emu::Wsc& wsc) {
  put_member_name(wsc, 0, {0x61, 0x62});
  put_member_name(wsc, 1, {0x71});
  for (int n = 0; n < 4; ++n) w::put_actor(wsc, n, {});
  for (int i = 0; i < 4; ++i) w::put_actor(wsc, 4 + i, {.monster = kShortMonster});
  w::put_group(wsc, 0, kShortMonster, 3);
  wsc.ram[0xD6D1] = 4;
  wsc.ram[game::kActionActor] = 1;
  wsc.ram[game::kActionTarget] = 5;
  wsc.ram[game::kTargetChosenItem] = kShortItem;
  wsc.ram[game::kActionItem] = kFullItem;  // the item messages name the target's choice
  wsc.ram[0xD0E6] = 0;  // message speed: at once
}

// The words a line of parts shows in this world: "R:D62F" the buffer's words as the routine
// left them, a key's name its one word, "@3026" the game's text at 0x8000:3026 (in this world
// the one word 0x3026).
Words line_of(const emu::Wsc& wsc, const std::string& parts) {
  Words out;
  std::size_t at = 0;
  while (at < parts.size()) {
    const std::size_t plus = std::min(parts.find('+', at), parts.size());
    const std::string part = parts.substr(at, plus - at);
    if (part.starts_with("@")) {
      out.push_back(static_cast<std::uint16_t>(std::stoi(part.substr(1), nullptr, 16)));
    } else if (part.starts_with("R:")) {
      const Words words = words_at(wsc, static_cast<std::uint16_t>(std::stoi(part.substr(2), nullptr, 16)));
      out.insert(out.end(), words.begin(), words.end());
    } else {
      const int key = game::text_key_named(part);
      EXPECT_GE(key, 0) << part;
      out.push_back(w::key_word(static_cast<game::TextKey>(key)));
    }
    at = plus + 1;
  }
  return out;
}

struct MessageCase {
  std::string what;
  std::uint32_t address;
  std::function<void(emu::Wsc&)> setup;
  std::string first;  // the line the host is told of (Event 15), as its parts
  std::string last;   // the second line of a sentence over two popups
  int popups;
};

void check_message(const MessageCase& k) {
  WindowRig r(message_rows(k.address));
  emu::Wsc& wsc = r.wsc();
  message_state(wsc);
  if (k.setup) k.setup(wsc);
  const std::uint8_t counter = wsc.ram[0xD60E];
  game::Session& session = r.session();
  std::vector<Words> told;
  std::vector<std::string> scopes;
  const auto subscription = session.registry.subscribe(
      game::hooks::Event::status_popup, [&](game::Machine& m, const game::hooks::Args& a) {
        Words line;
        for (auto at = static_cast<std::uint16_t>(a.b);; at = static_cast<std::uint16_t>(at + 2)) {
          const std::uint16_t word = m.rd16(static_cast<std::uint16_t>(a.a), at);
          if (word == 0xFFFF || line.size() > 40) break;
          line.push_back(word);
        }
        told.push_back(line);
        scopes.push_back(session.current_popup != nullptr ? session.current_popup->routine : "");
      });
  const emu::V30MZRegisters before = wsc.cpu;
  ASSERT_TRUE(r.call_near(k.address));
  EXPECT_EQ(static_cast<std::uint8_t>(wsc.ram[0xD60E] - counter), k.popups);
  if (k.first.empty()) {
    EXPECT_TRUE(told.empty());
  } else {
    EXPECT_EQ(told, std::vector<Words>{line_of(wsc, k.first)}) << "one Event 15, the first line";
    EXPECT_EQ(scopes[0].empty(), k.popups == 1) << "a joined scope around two popups only";
    // The window keeps the line under the first as its previous line.
    if (k.popups == 2) EXPECT_EQ(words_at(wsc, 0xD596), line_of(wsc, k.last));
  }
  const emu::V30MZRegisters& after = wsc.cpu;
  EXPECT_EQ(after.ax, before.ax);
  EXPECT_EQ(after.bx, before.bx);
  EXPECT_EQ(after.cx, before.cx);
  EXPECT_EQ(after.dx, before.dx);
  EXPECT_EQ(after.si, before.si);
  EXPECT_EQ(after.di, before.di);
  EXPECT_EQ(after.bp, before.bp);
  EXPECT_EQ(after.ds, before.ds);
  EXPECT_EQ(after.es, before.es);
  EXPECT_EQ(after.sp, w::kStack);
  EXPECT_EQ(session.current_popup, nullptr);
}

void amount(emu::Wsc& wsc, std::uint16_t value) {
  wsc.ram[0xDC0B] = static_cast<std::uint8_t>(value);
  wsc.ram[0xDC0C] = static_cast<std::uint8_t>(value >> 8);
}

TEST(BattleMessages, EachRoutinesPopups) {
  const auto of_group = [](emu::Wsc& wsc) {
    wsc.ram[game::kTargetSpread] = 1;
    wsc.ram[0xDBF4] = 1;
  };
  const auto gold = [](emu::Wsc& wsc) {
    for (const std::uint16_t at : {0xDC9B, 0xDC9C}) wsc.ram[at] = 0x78;
    wsc.ram[0xDC9D] = 0xFF;
    wsc.ram[0xDC9E] = 0xFF;
  };
  const auto same = [](std::string what, std::uint32_t address,
                       std::function<void(emu::Wsc&)> setup, std::string line) {
    return MessageCase{std::move(what), address, std::move(setup), line, line, 1};
  };
  const std::vector<MessageCase> cases = {
      same("damage 0", 0x36A0E9, [](emu::Wsc& wsc) { amount(wsc, 0); },
           "R:D62F+show_damage_message_1+R:D66F+show_damage_message_2"),
      same("damage 65535", 0x36A0E9, [](emu::Wsc& wsc) { amount(wsc, 0xFFFF); },
           "R:D62F+show_damage_message_1+R:D66F+show_damage_message_2"),
      same("enemies eliminated", 0x36A15F, nullptr, "show_enemies_eliminated_message_1"),
      same("missed", 0x36A36D, nullptr, "show_attack_missed_message_1"),
      same("no effect", 0x36B1BA, nullptr, "show_no_effect_message_1"),
      same("defeat count", 0x36C3EB, nullptr,
           "show_enemy_defeat_count_message_1+show_enemy_defeat_count_message_2"),
      same("gold", 0x36BBBD, gold, "R:DC9B+show_gold_reward_message_1"),
      same("knocked out", 0x36A870, nullptr, "R:D62F+show_target_knocked_out_message_1"),
      same("died", 0x36A8B2, nullptr,
           "R:D62F+show_target_died_message_1+show_target_died_message_2"),
      same("group defeated", 0x36C3A9, nullptr, "R:D62F+show_target_group_defeated_message_1"),
      same("item", 0x36AFF9, nullptr,
           "R:D62F+show_target_item_message_1+R:D64F+show_target_item_message_2"),
      same("awakened", 0x36B238, nullptr,
           "R:D62F+show_target_awakened_message_1+show_target_awakened_message_2"),
      same("paralysis ended", 0x36B28D, nullptr,
           "R:D62F+show_target_paralysis_ended_message_1+show_target_paralysis_ended_message_2"),
      same("poison ended", 0x36B2E2, nullptr,
           "R:D62F+show_target_poison_ended_message_1+show_target_poison_ended_message_2"),
      same("curse ended", 0x36B38C, nullptr,
           "R:D62F+show_target_curse_ended_message_1+show_target_curse_ended_message_2"),
      same("sight restored", 0x36B3E1, nullptr,
           "R:D62F+show_target_sight_restored_message_1+show_target_sight_restored_message_2"),
      same("sanity restored", 0x36B436, nullptr,
           "R:D62F+show_target_sanity_restored_message_1+show_target_sanity_restored_message_2"),
      same("the meat named", 0x36ABBD, [](emu::Wsc& wsc) { wsc.ram[0xD719] = kShortMonster; },
           "R:D60F+show_transformation_item_prompt_1+show_transformation_item_prompt_2"),
      same("the member transformed", 0x36AC12,
           [](emu::Wsc& wsc) { wsc.ram[0xD715] = kOtherMonster; },
           "R:D60F+show_transformation_result_message_1+R:D62F+"
           "show_transformation_result_message_2"),
      same("actor paralysis ended", 0x36AC7D, nullptr,
           "R:D60F+show_actor_paralysis_ended_message_1"),
      same("actor awakened", 0x36B073, nullptr, "R:D60F+show_actor_awakened_message_1"),
      same("actor asleep", 0x36B0B5, nullptr, "R:D60F+show_actor_asleep_message_1"),
      same("actor paralyzed", 0x36B0F7, nullptr, "R:D60F+show_actor_paralyzed_message_1"),
      same("actor poison ended", 0x36B337, nullptr,
           "R:D60F+show_actor_poison_ended_message_1+show_actor_poison_ended_message_2"),
      {"attack, joined", 0x36A969, nullptr,
       "show_target_attack_message_1+show_target_attack_message_2+R:D62F+"
       "show_target_attack_message_3",
       "show_target_attack_message_4", 2},
      {"recovered, joined", 0x36AA33, nullptr, "R:D60F+show_actor_recovered_message_1",
       "show_actor_recovered_message_2", 2},
      {"amount, joined", 0x36B5FE, [](emu::Wsc& wsc) { amount(wsc, 1234); },
       "R:D60F+show_actor_amount_message_1", "R:D66F+show_actor_amount_message_2", 2},
      {"item failed, joined", 0x36A053, nullptr,
       "R:D60F+show_actor_item_failed_message_1+R:D64F+show_actor_item_failed_message_2",
       "show_actor_item_failed_message_3", 2},
      same("bit 0, second of three", 0x36B48B, of_group,
           "R:D62F+append_target_group_suffix_1+R:D66F+append_target_group_suffix_2+"
           "append_target_group_suffix_3+show_status_bit0_message_1"),
      {"bit 1, joined", 0x36B4D0, nullptr, "R:D62F+append_target_group_suffix_3",
       "show_status_bit1_message_1", 2},
      same("bit 2", 0x36B522, nullptr,
           "R:D62F+append_target_group_suffix_3+show_status_bit2_message_1"),
      {"bit 3, joined", 0x36B567, nullptr, "R:D62F+append_target_group_suffix_3",
       "show_status_bit3_message_1", 2},
      same("bit 4", 0x36B5B9, nullptr,
           "R:D62F+append_target_group_suffix_3+show_status_bit4_message_1"),
      same("bit 5", 0x36B681, nullptr,
           "R:D62F+append_target_group_suffix_3+show_status_bit5_message_1"),
      same("bit 6", 0x36B6C6, nullptr,
           "R:D62F+append_target_group_suffix_3+show_status_bit6_message_1"),
      same("bit 7", 0x36B70B, nullptr,
           "R:D62F+append_target_group_suffix_3+show_status_bit7_message_1"),
      {"inflicted 0x0A: bit 1, not bit 3", 0x36BC84, [](emu::Wsc& wsc) { wsc.cpu.ax = 0x120A; },
       "R:D62F+append_target_group_suffix_3", "show_status_bit1_message_1", 2},
      same("inflicted 0x80: bit 7", 0x36BC84, [](emu::Wsc& wsc) { wsc.cpu.ax = 0x1280; },
           "R:D62F+append_target_group_suffix_3+show_status_bit7_message_1"),
      {"inflicted 0: nothing", 0x36BC84, [](emu::Wsc& wsc) { wsc.cpu.ax = 0x1200; }, "", "", 0},
  };
  for (const MessageCase& k : cases) {
    SCOPED_TRACE(k.what);
    check_message(k);
  }
}

// The names the lines carry: the target (enemy 5, a group's monster), the actor (member 1) and
// the item the target chose (not the action item) from the item table.
TEST(BattleMessages, NamesFromTheTables) {
  WindowRig r(message_rows(0x36AFF9));
  message_state(r.wsc());
  ASSERT_TRUE(r.call_near(0x36AFF9));
  EXPECT_EQ(words_at(r.wsc(), game::kTargetWords), (Words{2 * 0x31}));
  EXPECT_EQ(words_at(r.wsc(), game::kItemWords), (Words{2 * 0x51, 2 * 0x52, 2 * 0x53}));
  WindowRig actor(message_rows(0x36B0B5));
  message_state(actor.wsc());
  ASSERT_TRUE(actor.call_near(0x36B0B5));
  EXPECT_EQ(words_at(actor.wsc(), game::kActorWords), (Words{2 * 0x71}));
}

// The number buffer at the damage message's popup: 0 is one digit, 65535 five.
TEST(BattleMessages, DamageDigits) {
  for (const std::uint16_t value : {0, 65535}) {
    WindowRig r(message_rows(0x36A0E9));
    message_state(r.wsc());
    amount(r.wsc(), value);
    ASSERT_TRUE(r.call_near(0x36A0E9));
    const Words digits = words_at(r.wsc(), game::kAmountWords);
    EXPECT_EQ(digits.size(), value == 0 ? 1U : 5U);
    EXPECT_EQ(digits.front(), w::digit_word(value == 0 ? 0 : 6));
  }
}

// Inside a joined sentence the game's own text is read and the session holds the scope; both
// end with it, also when the fiber is cancelled between its two popups.
TEST(BattleMessages, JoinedScopeEndsOnEveryWayOut) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled between the popups" : "run to its end");
    WindowRig r(message_rows(0x36AA33));
    message_state(r.wsc());
    game::Session& session = r.session();
    std::vector<int> modes;
    std::vector<std::string> scopes;
    const auto told = session.registry.subscribe(
        game::hooks::Event::status_popup, [&](game::Machine& m, const game::hooks::Args&) {
          modes.push_back(m.text_mode);
          scopes.push_back(session.current_popup != nullptr ? session.current_popup->routine : "");
        });
    if (cancel) {
      r.wsc().ram[0xD0E6] = 4;  // slow enough that the first popup is still typing
      r.start_near(0x36AA33);
      ASSERT_TRUE(r.rig.run_until([&] { return !modes.empty(); }, 50, "the first popup"));
      ASSERT_EQ(r.wsc().ram[w::kDriverDone], 0) << "the message is still on its first popup";
      ASSERT_NE(session.current_popup, nullptr) << "the parked message holds its scope";
      session.new_generation();
    } else {
      ASSERT_TRUE(r.call_near(0x36AA33));
      EXPECT_EQ(r.wsc().ram[0xD60E], 2);
    }
    EXPECT_EQ(modes, std::vector<int>{1});
    EXPECT_EQ(scopes, std::vector<std::string>{"show_actor_recovered_message"});
    EXPECT_EQ(session.current_popup, nullptr);
    EXPECT_EQ(r.rig.machine().text_mode, 0);
  }
}

// A status-ended message whose popup leaves another CS (the game restarted meanwhile) stops
// there: the registers stay as the popup left them with the saved ones still on the stack, and
// the native does not return to its caller.
TEST(BattleMessages, StatusEndedStopsWhenThePopupLeavesAnotherCs) {
  constexpr std::uint16_t kElsewhere = 0x5000;
  for (const std::uint32_t address : {0x36B238, 0x36B28D, 0x36B2E2, 0x36B38C, 0x36B3E1, 0x36B436}) {
    SCOPED_TRACE(address);
    WindowRig r(message_rows(address));
    emu::Wsc& wsc = r.wsc();
    message_state(wsc);
    game::Session& session = r.session();
    int popups = 0;
    const auto stub = session.registry.subscribe(game::hooks::Event::status_popup,
                                                 [&](game::Machine& m, const game::hooks::Args&) {
                                                   ++popups;
                                                   m.regs->cs = kElsewhere;
                                                 });
    const emu::V30MZRegisters before = wsc.cpu;
    const std::uint8_t counter = wsc.ram[0xD60E];
    r.start_near(address);
    ASSERT_TRUE(r.rig.run_ticks_until([&] { return popups == 1 && session.parked.empty(); },
                                      2'000'000, "the message's end"));
    EXPECT_EQ(wsc.cpu.cs, kElsewhere);
    EXPECT_EQ(wsc.ram[w::kDriverDone], 0) << "no return to the caller";
    // The return offset and the eleven saved words are still on the stack.
    EXPECT_EQ(wsc.cpu.sp, w::kStack - 2 - 16 - 6);
    EXPECT_EQ(w::ram16(wsc, static_cast<std::uint16_t>(wsc.cpu.sp + 6 + 14)), before.ax);
    EXPECT_EQ(w::ram16(wsc, static_cast<std::uint16_t>(wsc.cpu.sp + 6)), before.di);
    // As the popup left them, not restored.
    EXPECT_EQ(wsc.cpu.ax, 0);
    EXPECT_EQ(wsc.cpu.si, game::kMessageWords);
    EXPECT_EQ(wsc.cpu.es, 0);
    EXPECT_EQ(wsc.ram[0xD60E], counter + 1) << "one popup";
  }
}

// With an English table loaded, the first popup carries the sentence the table composes.
TEST(BattleMessages, JoinedSentenceInEnglish) {
  WindowRig r(message_rows(0x36B5FE));
  message_state(r.wsc());
  amount(r.wsc(), 7);
  game::Session& session = r.session();
  std::string error;
  ASSERT_TRUE(session.text_table.load(
      "key,text\nmsg_actor_amount,{1} loses {2} HP.\n", game::system_charset(), &error, nullptr,
      nullptr, true, true))
      << error;
  std::vector<std::u32string> sentences;
  const auto told = session.registry.subscribe(
      game::hooks::Event::status_popup, [&](game::Machine&, const game::hooks::Args&) {
        const std::u32string* text = session.joined_battle_popup_text();
        sentences.push_back(text != nullptr ? *text : U"");
      });
  ASSERT_TRUE(r.call_near(0x36B5FE));
  ASSERT_EQ(sentences.size(), 1U);
  // The whole sentence: actor 1's one-glyph name (game byte 0x71) and the amount 7 as its digit
  // glyph (0xBB + 7), each a glyph the system charset keeps as the private character 0xE000 +
  // its byte, in the template's places.
  const auto readable = [](const std::u32string& text) {
    std::string out;
    for (const char32_t c : text) {
      char code[16];
      std::snprintf(code, sizeof code, c < 0x80 ? "%c" : "<U+%04X>", static_cast<unsigned>(c));
      out += code;
    }
    return out;
  };
  EXPECT_EQ(readable(sentences[0]), "<U+E071> loses <U+E0C2> HP.");
}


// --- The notices nothing reaches ---

constexpr std::uint32_t kNoticeAt = 0x36E800;

template <void (*Body)(game::Machine&)>
void notice_native(game::Machine& m) {
  Body(m);
  if (m.regs->cs == 0x6000) game::computed::near_return(m);
}

// A body that keeps no register: SI and ES as it leaves them go to RAM 0x3E20 and 0x3E22, and
// DS back to 0, where the driver marks the return.
constexpr std::uint16_t kLeftSi = 0x3E20;
constexpr std::uint16_t kLeftEs = 0x3E22;
template <void (*Body)(game::Machine&)>
void unkept_notice_native(game::Machine& m) {
  Body(m);
  m.wr16(0, kLeftSi, m.regs->si);
  m.wr16(0, kLeftEs, m.regs->es);
  m.regs->ds = 0;
  game::computed::near_return(m);
}

// The stand-in cartridge with the game's texts the notices read (each its offset as one word),
// the chances of items 253 and 254 and a random table of one byte.
std::vector<std::uint8_t> notice_image(std::uint8_t chance, std::uint8_t random_byte) {
  std::vector<std::uint8_t> image = standin_rom();
  for (std::uint32_t offset = 0x3000; offset < 0x3700; offset += 2) {
    const std::uint32_t at = 0x380000 + offset;
    image[at] = static_cast<std::uint8_t>(offset);
    image[at + 1] = static_cast<std::uint8_t>(offset >> 8);
  }
  for (const std::uint32_t offset : {0x3026, 0x3038, 0x304A, 0x3058, 0x3068, 0x3152, 0x315E,
                                     0x3170, 0x3268, 0x32CC, 0x32D8, 0x32E4, 0x32F0, 0x3306,
                                     0x3342, 0x339A, 0x33C4, 0x33F0, 0x3412, 0x3422, 0x3436,
                                     0x3442, 0x347E, 0x3484, 0x34EC, 0x3508, 0x351E, 0x3532,
                                     0x3540, 0x362E, 0x3634, 0x3652, 0x365C, 0x3690, 0x36CA,
                                     0x36CE, 0x36D6}) {
    image[0x380000 + offset + 2] = 0xFF;
    image[0x380000 + offset + 3] = 0xFF;
  }
  for (const std::uint32_t item : {253U, 254U}) image[w::kItemRecords + 8 * item + 4] = chance;
  for (std::uint32_t i = 0; i < 256; ++i) image[w::kRandomTable + i] = random_byte;
  return image;
}

struct NoticeCase {
  std::string what;
  void (*native)(game::Machine&);
  std::function<void(emu::Wsc&)> setup;
  std::string line;
  bool keeps_registers;
};

TEST(NoticeBodies, EachBodysLine) {
  const auto of_group = [](emu::Wsc& wsc) {
    wsc.ram[game::kTargetSpread] = 1;
    wsc.ram[0xDBF4] = 1;
  };
  const auto member_2 = [](emu::Wsc& wsc) {
    wsc.cpu.ax = 0x0102;  // AL: member 2's name
    amount(wsc, 45);
    wsc.ram[0xDBFC] = kShortItem;
    put_member_name(wsc, 2, {0x72, 0x73});
  };
  const std::string footer_second =
      "queue_item_count_footer_1+R:D66F+queue_item_count_footer_2+queue_item_count_footer_3";
  const std::string suffix_second =
      "append_target_group_suffix_1+R:D66F+append_target_group_suffix_2+"
      "append_target_group_suffix_3";
  using namespace game;
  const std::vector<NoticeCase> cases = {
      {"escape failed", notice_native<show_battle_escape_failed_core>, nullptr, "R:D60F+@3026",
       true},
      {"escape success", notice_native<show_battle_escape_success_core>, nullptr, "R:D60F+@3038",
       true},
      {"disengage failed", notice_native<show_battle_disengage_failed_core>, nullptr,
       "R:D60F+@304A", true},
      {"disengage success", notice_native<show_battle_disengage_success_core>, nullptr,
       "R:D60F+@3058", true},
      {"damage amount", notice_native<show_battle_damage_amount_core>,
       [](emu::Wsc& wsc) { amount(wsc, 321); }, "R:D62F+@347E+R:D66F+@3268", true},
      {"damage footer", notice_native<show_battle_damage_footer_core>, nullptr, "@3484", true},
      {"empty item", notice_native<show_battle_empty_item_message_core>, nullptr, "@3152", true},
      {"item count, second of three", notice_native<show_member_item_count_message_core>,
       of_group, "R:D62F+" + footer_second + "+@315E", true},
      {"status notice", notice_native<show_member_status_notice_core>, nullptr,
       "R:D62F+@3068+@33C4", true},
      {"special status", notice_native<show_actor_special_status_notice_core>, nullptr,
       "R:D60F+@3540", true},
      {"icons notice", notice_native<show_battle_status_icons_notice_core>, nullptr,
       "R:D60F+@339A", true},
      {"icons result", unkept_notice_native<show_battle_status_icons_result_core>, nullptr,
       "R:D60F+@351E", false},
      {"result footer", unkept_notice_native<show_battle_status_result_footer_core>, nullptr,
       "@3532",
       false},
      {"count footer, second of three", notice_native<show_battle_member_count_footer_core>,
       of_group, "R:D62F+" + suffix_second + "+@3170", true},
      {"count 2", notice_native<show_member_count_notice2_core>, nullptr,
       "R:D62F+append_target_group_suffix_3+@33F0", true},
      {"count 4", notice_native<show_member_count_notice4_core>, nullptr,
       "R:D62F+append_target_group_suffix_3+@3422", true},
      {"count 6", notice_native<show_member_count_notice6_core>, nullptr,
       "R:D62F+append_target_group_suffix_3+@3412", true},
      {"count 7", notice_native<show_member_count_notice7_core>, nullptr,
       "R:D62F+append_target_group_suffix_3+@3436", true},
      {"count 8", notice_native<show_member_count_notice8_core>, nullptr,
       "R:D62F+append_target_group_suffix_3+@3442", true},
      {"stat change 1", notice_native<show_battle_stat_change_notice1_core>, member_2,
       "R:D60F+@3068+@362E+@3634+R:D66F+@3306", true},
      {"stat change 2", notice_native<show_battle_stat_change_notice2_core>, member_2,
       "R:D60F+@3068+@32CC+@36CA+R:D66F+@3306", true},
      {"stat change 3", notice_native<show_battle_stat_change_notice3_core>, member_2,
       "R:D60F+@3068+@32E4+@36CA+R:D66F+@3306", true},
      {"stat change 4", notice_native<show_battle_stat_change_notice4_core>, member_2,
       "R:D60F+@3068+@32D8+@36CA+R:D66F+@3306", true},
      {"stat change 5", notice_native<show_battle_stat_change_notice5_core>, member_2,
       "R:D60F+@3068+@32F0+@36CA+R:D66F+@3306", true},
      {"item change", notice_native<show_battle_item_change_notice_core>, member_2,
       "R:D60F+@3068+R:D64F+@347E+@3652", true},
      {"item stat increase", notice_native<show_battle_item_stat_increase_core>, member_2,
       "R:D60F+@3342+R:D64F+@3634+@36D6", true},
      {"item stat decrease", notice_native<show_battle_item_stat_decrease_core>, member_2,
       "R:D60F+@3342+R:D64F+@3634+@36CE", true},
      {"party summary", notice_native<show_party_status_summary_core>,
       [](emu::Wsc& wsc) { wsc.ram[0xD0E3] = 0; }, "R:D60F+@34EC", true},
      {"summary footer", notice_native<show_battle_summary_footer_core>, nullptr, "@3508", true},
      {"selected member", notice_native<show_selected_member_result_core>, nullptr,
       "R:D62F+@365C", true},
      {"party result", notice_native<show_battle_party_result_core>, nullptr, "@3690+@365C",
       true},
  };
  for (const NoticeCase& k : cases) {
    SCOPED_TRACE(k.what);
    WindowRig r({game::Routine{"notice", kNoticeAt, 0, k.native, 1, 1, 1, 0, 0}},
                notice_image(50, 125));
    emu::Wsc& wsc = r.wsc();
    message_state(wsc);
    if (k.setup) k.setup(wsc);
    std::vector<Words> told;
    const auto subscription = r.session().registry.subscribe(
        game::hooks::Event::status_popup, [&](game::Machine& m, const game::hooks::Args&) {
          told.push_back(words_at(wsc, game::kMessageWords));
          static_cast<void>(m);
        });
    const emu::V30MZRegisters before = wsc.cpu;
    ASSERT_TRUE(r.call_near(kNoticeAt));
    EXPECT_EQ(told, std::vector<Words>{line_of(wsc, k.line)});
    if (k.keeps_registers) {
      EXPECT_EQ(wsc.cpu.ax, before.ax);
      EXPECT_EQ(wsc.cpu.bx, before.bx);
      EXPECT_EQ(wsc.cpu.si, before.si);
      EXPECT_EQ(wsc.cpu.di, before.di);
    } else {
      EXPECT_EQ(w::ram16(wsc, kLeftSi), game::kMessageWords) << "as the popup leaves it";
      EXPECT_EQ(w::ram16(wsc, kLeftEs), 0);
    }
  }
}

// The member named by the party summary and the stat notices: byte 0xD0E3 and AL.
TEST(NoticeBodies, NamedMembers) {
  WindowRig r({game::Routine{"notice", kNoticeAt, 0,
               notice_native<game::show_party_status_summary_core>, 1, 1, 1, 0, 0}},
              notice_image(50, 125));
  message_state(r.wsc());
  put_member_name(r.wsc(), 3, {0x7A});
  r.wsc().ram[0xD0E3] = 3;
  ASSERT_TRUE(r.call_near(kNoticeAt));
  EXPECT_EQ(words_at(r.wsc(), game::kActorWords), (Words{2 * 0x7A}));
}

// The recovery rolls: a draw of 0-100 below byte 4 of item 254 (253) shakes the status off, at
// or above it the failure message shows and nothing changes.
TEST(NoticeBodies, RecoveryRolls) {
  struct Case {
    std::string what;
    void (*native)(game::Machine&);
    std::uint8_t status;
    std::uint8_t random_byte;  // 125 and 126 draw 49, 127 draws 50 (126 draws 50 from 1 to 100)
    std::string line;
    std::uint8_t status_after;
  };
  using namespace game;
  const std::vector<Case> cases = {
      {"escape: 49 below 50", notice_native<attempt_battle_escape_core>, 0x41, 125,
       "R:D60F+@3038", 0x01},
      {"escape: 50 not below 50", notice_native<attempt_battle_escape_core>, 0x41, 127,
       "R:D60F+show_actor_paralyzed_message_1", 0x41},
      {"disengage: 49 below 50", notice_native<attempt_battle_disengage_core>, 0x81, 125,
       "R:D60F+@3058", 0x01},
      {"disengage: 50 not below 50", notice_native<attempt_battle_disengage_core>, 0x81, 127,
       "R:D60F+show_actor_asleep_message_1", 0x81},
      {"escape: the draw starts at 0", notice_native<attempt_battle_escape_core>, 0x41, 126,
       "R:D60F+@3038", 0x01},
  };
  std::vector<int> frames;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    WindowRig r({game::Routine{"roll", kNoticeAt, 0, k.native, 1, 1, 1, 0, 0}},
                notice_image(50, k.random_byte));
    emu::Wsc& wsc = r.wsc();
    message_state(wsc);
    // A nameless actor: each line is one word, shown at once with no character delay (which
    // clears the sprite ports itself).
    put_member_name(wsc, 1, {});
    wsc.ram[game::battle_actor_record(1) + game::kActorStatus] = k.status;
    wsc.out8(0x05, 0x33);
    wsc.out8(0x06, 0x44);
    std::vector<Words> told;
    const auto subscription = r.session().registry.subscribe(
        game::hooks::Event::status_popup, [&](game::Machine&, const game::hooks::Args&) {
          told.push_back(words_at(wsc, game::kMessageWords));
        });
    const int start = r.vblanks();
    ASSERT_TRUE(r.call_near(kNoticeAt));
    frames.push_back(r.vblanks() - start);
    EXPECT_EQ(told, std::vector<Words>{line_of(wsc, k.line)});
    EXPECT_EQ(wsc.ram[game::battle_actor_record(1) + game::kActorStatus], k.status_after);
    const bool cured = k.status_after != k.status;
    EXPECT_EQ(wsc.in8(0x05), cured ? 0 : 0x33);
    EXPECT_EQ(wsc.in8(0x06), cured ? 0 : 0x44);
    EXPECT_EQ(r.rig.ram16(0xC80A), 1) << "one draw";
  }
  // Both lines are shown alike; a recovery waits one frame more.
  ASSERT_EQ(frames.size(), 5U);
  EXPECT_EQ(frames[0], frames[1] + 1);
  EXPECT_EQ(frames[2], frames[3] + 1);
  EXPECT_EQ(frames[4], frames[0]);
}

}  // namespace
}  // namespace tamrok::test::screens
