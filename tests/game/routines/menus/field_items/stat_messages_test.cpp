// The stat-increase messages: the hook of the gain, the message on screen 1 at row 16, column 2,
// and the amount as digits ending at column 8 (strength, agility) or 7 (maximum HP) when the
// text leaves it out, or inside the text when a translation places it with the "amount" token;
// every register kept, and the far return only from bank 0x34. The stand-in's texts are
// 0x30-0x33 (strength), 0x34-0x36 (agility) and 0x37-0x38 (maximum HP).

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "field_items_cases.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/text/reads/text_values.h"

namespace tamrok::test {
namespace {

using Body = void (*)(game::Machine&);

struct Message {
  const char* what;
  std::uint32_t address;
  Body body;
  Body native;
  game::TextKey key;
  std::uint16_t text_offset;  // the stand-in's copy in bank 0x34
  std::vector<std::uint8_t> text;
  int last_digit_column;
};

const std::vector<Message>& messages() {
  using namespace game;
  static const std::vector<Message> kMessages = {
      {"strength",
       0x348534,
       show_strength_increase_message_core,
       show_strength_increase_message,
       text_keys::show_strength_increase_message_1,
       0xE900,
       {0x30, 0x31, 0x32, 0x33, 0xFF},
       8},
      {"agility",
       0x348560,
       show_agility_increase_message_core,
       show_agility_increase_message,
       text_keys::show_agility_increase_message_1,
       0xE910,
       {0x34, 0x35, 0x36, 0xFF},
       8},
      {"maximum HP",
       0x34858C,
       show_max_hp_increase_message_core,
       show_max_hp_increase_message,
       text_keys::show_max_hp_increase_message_1,
       0xE920,
       {0x37, 0x38, 0xFF},
       7},
  };
  return kMessages;
}

void load_texts(emu::Wsc& wsc) {
  for (const Message& k : messages()) menu::load_key_text(wsc, k.key, k.text_offset, k.text);
}

constexpr std::uint16_t kDigit0 = 0x1FBB;  // screen 1 cell of the digit glyph 0xBB + d
constexpr std::uint16_t kBlank = 0x1FD9;

TEST(StatMessagesAgainstRom, MessageAndAmount) {
  const std::vector<std::uint32_t> callees = {menu::kDrawText, menu::kDecimalToBcd,
                                              menu::kDrawBcdNumber};
  for (const Message& k : messages()) {
    for (const std::uint16_t amount : {0, 7, 99, 150, 600, 12000}) {
      DiffCase c = field_items::field_items_case(k.address, callees, [amount](emu::Wsc& wsc) {
        load_texts(wsc);
        wsc.cpu.bx = amount;
        wsc.cpu.ds = 0x1234;
        wsc.cpu.es = 0x2345;
      });
      c.hooks = {{HookRecorder::Kind::event, 20, {3, k.key, amount}}};
      SCOPED_TRACE(std::string(k.what) + " + " + std::to_string(amount));
      TAMROK_EXPECT_SAME_AS_ROM(c);
    }
  }
}

// Runs a message's body on a rig with the texts loaded; DS and ES hold a pattern.
struct MessageRig {
  field_items::Rig r;
  explicit MessageRig(std::uint16_t amount) {
    load_texts(r.rig.wsc());
    r.m.regs->bx = amount;
    r.m.regs->ds = 0x1234;
    r.m.regs->es = 0x2345;
    r.m.regs->si = 0x4010;
    r.m.regs->cx = 0x7777;
  }
  void expect_registers_kept(const char* what, std::uint16_t amount) const {
    EXPECT_EQ(r.m.regs->bx, amount) << what;
    EXPECT_EQ(r.m.regs->ds, 0x1234) << what;
    EXPECT_EQ(r.m.regs->es, 0x2345) << what;
    EXPECT_EQ(r.m.regs->si, 0x4010) << what;
    EXPECT_EQ(r.m.regs->cx, 0x7777) << what;
    EXPECT_EQ(r.m.regs->ss, 0) << what;
  }
};

TEST(StatMessages, TokenFreeTextShowsTheAmountAfterIt) {
  struct Case {
    std::size_t message;
    std::uint16_t amount;
    std::vector<std::uint16_t> cells;  // the cells up to the last digit
  };
  const Case cases[] = {
      {0, 7, {kBlank, kDigit0 + 7}},
      {1, 42, {kDigit0 + 4, kDigit0 + 2}},
      {2, 600, {kDigit0 + 6, kDigit0, kDigit0}},
      {2, 45, {kBlank, kDigit0 + 4, kDigit0 + 5}},
  };
  for (const Case& k : cases) {
    const Message& message = messages()[k.message];
    const std::string what = std::string(message.what) + " + " + std::to_string(k.amount);
    MessageRig mr(k.amount);
    message.body(mr.r.m);
    EXPECT_EQ(mr.r.cell(1, 2, 16), 0x1F00 | message.text[0])
        << what << ": the text starts at row 16, column 2";
    const int first = message.last_digit_column - static_cast<int>(k.cells.size()) + 1;
    for (std::size_t i = 0; i < k.cells.size(); ++i) {
      EXPECT_EQ(mr.r.cell(1, first + static_cast<int>(i), 16), k.cells[i])
          << what << ": row 16, column " << first + i;
    }
    mr.expect_registers_kept(what.c_str(), k.amount);
  }
}

TEST(StatMessages, AmountTokenPutsTheValueInsideTheText) {
  // An English text with the token: the amount is drawn inside it, exactly as the same text with
  // the value set, and no digits follow.
  const auto screen_row = [](field_items::Rig& r) {
    std::vector<std::uint16_t> row;
    for (int column = 0; column < 28; ++column) row.push_back(r.cell(1, column, 16));
    return row;
  };
  const auto english = [](emu::Wsc& wsc, const Message& message) {
    game::TextTable& table = game::Session::of(wsc).text_table;
    table.translated = 1;
    table.host_strings[message.text_offset] = U"Gained {amount}!";
  };
  for (const std::uint16_t amount : {7, 600}) {
    for (const Message& message : messages()) {
      const std::string what = std::string(message.what) + " + " + std::to_string(amount);
      MessageRig mr(amount);
      english(mr.r.rig.wsc(), message);
      message.body(mr.r.m);
      mr.expect_registers_kept(what.c_str(), amount);

      MessageRig expected(amount);
      english(expected.r.rig.wsc(), message);
      {
        game::TextValues values;
        const unsigned digits = message.last_digit_column == 7 ? 3 : 2;
        values.set(U"amount", game::decimal_text(amount, digits));
        expected.r.m.regs->ds = game::kTextBlobSegment;
        expected.r.m.regs->si = message.text_offset;
        expected.r.m.regs->ax = 1;
        expected.r.m.regs->bx = 0x1002;
        game::draw_text_core(expected.r.m);
      }
      EXPECT_EQ(screen_row(mr.r), screen_row(expected.r))
          << what << ": row 16 shows the text with the amount and nothing after it";
      EXPECT_NE(mr.r.cell(1, 2, 16), 0x1F00 | message.text[0])
          << what << ": the host drew the translated text";
    }
  }
}

TEST(StatMessages, ReturnOnlyFromBank34) {
  for (const std::uint16_t cs : {0x4000, 0x5000}) {
    MessageRig mr(7);
    mr.r.m.regs->cs = cs;
    mr.r.m.regs->sp = 0x37FC;
    mr.r.rig.set_ram16(0x37FC, 0x1234);
    mr.r.rig.set_ram16(0x37FE, 0x4000);
    game::show_strength_increase_message(mr.r.m);
    EXPECT_EQ(mr.r.cell(1, 8, 16), kDigit0 + 7) << "CS 0x" << std::hex << cs << ": shown";
    if (cs == 0x4000) {
      EXPECT_EQ(mr.r.m.regs->sp, 0x3800) << "the far return pops IP and CS";
      EXPECT_EQ(mr.r.m.regs->ip, 0x1234);
    } else {
      EXPECT_EQ(mr.r.m.regs->sp, 0x37FC) << "CS 0x5000: no return";
      EXPECT_EQ(mr.r.m.regs->cs, 0x5000);
    }
  }
}

}  // namespace
}  // namespace tamrok::test
