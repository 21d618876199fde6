// Text-key recovery on the text_recovery cartridge: routines of the key table at chosen
// addresses load their texts through MOV and PUSH of immediates among decoys; the recovered
// table must equal the one built here from the cartridge's list of its loading instructions, a
// disagreement with an address the key table gives discards everything, the keys file carries
// the result and refuses damaged files, and a native whose text stays unknown declines so that
// the cartridge's own routine runs.

#include "game/text/recovery/text_key_recovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rig/game_rig.h"
#include "game/runtime/routine.h"
#include "game/text/reads/text_reads.h"
#include "game/text/recovery/text_keys_file.h"
#include "support/cartridge_image.h"

namespace tamrok::game {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The routines the cartridge holds, at the addresses it puts them.
constexpr TextRoutine kRoutines[] = {
    {"draw_inn_screen", 0x341000},
    {"draw_item_count", 0x341800},
    {"draw_key_items", 0x341900},
    {"L_347531", 0x347531},
    {"L_351AA0", 0x351AA0},
    {"discard_overflow_inventory_item", 0x352500},
    {"show_damage_message", 0x361000},
    {"draw_actor_item_list", 0x362000},
    {"draw_battle_skill_list", 0x363000},
};
constexpr std::uint32_t kExpected = 0x3E0000;  // the cartridge's list of sites and texts
constexpr std::uint32_t kKeyItemsEntry = 0x341900;
constexpr std::uint16_t kMark = 0x0300;
constexpr std::uint16_t kDone = 0x020A;

// The keys the cartridge lists, in its order, with the banks of their sites and texts.
struct Listed {
  TextKey key;
  std::uint8_t site_bank;
  std::uint8_t text_bank;
};
constexpr Listed kListed[] = {
    {text_keys::draw_inn_screen_1, 0x34, 0x34},
    {text_keys::draw_inn_screen_2, 0x34, 0x34},
    {text_keys::draw_inn_screen_3, 0x34, 0x34},
    {text_keys::draw_inn_screen_4, 0x34, 0x34},
    {text_keys::draw_inn_screen_5, 0x34, 0x34},
    {text_keys::draw_inn_screen_6, 0x34, 0x34},
    {text_keys::draw_inn_screen_7, 0x34, 0x34},
    {text_keys::draw_item_count_1, 0x34, 0x34},
    {text_keys::L_347531_1, 0x34, 0x34},
    {text_keys::L_351AA0_1, 0x35, 0x35},
    {text_keys::discard_overflow_inventory_item_1, 0x35, 0x35},
    {text_keys::discard_overflow_inventory_item_2, 0x35, 0x35},
    {text_keys::show_damage_message_1, 0x36, 0x38},
    {text_keys::show_damage_message_2, 0x36, 0x38},
    {text_keys::draw_actor_item_list_1, 0x36, 0x38},
    {text_keys::draw_actor_item_list_2, 0x36, 0x38},
    {text_keys::draw_actor_item_list_4, 0x36, 0x38},
    {text_keys::draw_actor_item_list_5, 0x36, 0x38},
    {text_keys::draw_actor_item_list_6, 0x36, 0x38},
    {text_keys::draw_actor_item_list_7, 0x36, 0x38},
    {text_keys::draw_battle_skill_list_1, 0x36, 0x38},
};

std::uint16_t word_at(const Bytes& rom, std::uint32_t address) {
  return static_cast<std::uint16_t>(rom[address] | rom[address + 1] << 8);
}

std::string hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(value));
  return text;
}

class TextRecoveryTest : public ::testing::Test {
 protected:
  TextRecoveryTest() : rom_(test::load_cartridge("text_recovery")) {}
  ~TextRecoveryTest() override { clear_recovered_text_keys(); }

  TextKeyRecovery recover(const Bytes& rom) const {
    return recover_text_keys(rom, kRoutines, text_pointer_tables());
  }

  // The given places, with every key the cartridge lists and the two good tables laid over.
  TextKeyPlaces built() const {
    TextKeyPlaces places = given_text_key_places();
    std::uint32_t at = kExpected;
    for (const Listed& listed : kListed) {
      places[listed.key] = {
          static_cast<std::uint32_t>(listed.site_bank) << 16 | word_at(rom_, at),
          static_cast<std::uint32_t>(listed.text_bank) << 16 | word_at(rom_, at + 2)};
      at += 4;
    }
    std::uint32_t labels[6];
    for (std::uint32_t& label : labels) {
      label = 0x340000 | word_at(rom_, at);
      at += 2;
    }
    for (int i = 0; i < 6; ++i) places[text_keys::field_menu_label_0 + i].text = labels[i];
    const std::uint32_t errors[10] = {labels[5],
                                      labels[4],
                                      labels[3],
                                      labels[2],
                                      labels[1],
                                      labels[0],
                                      places[text_keys::draw_inn_screen_1].text,
                                      places[text_keys::draw_inn_screen_2].text,
                                      places[text_keys::draw_inn_screen_3].text,
                                      places[text_keys::draw_inn_screen_4].text};
    for (int i = 0; i < 10; ++i) places[text_keys::menu_error_0 + i].text = errors[i];
    return places;
  }

  // The ROM address of a listed key's loading instruction.
  std::uint32_t site_of(TextKey key) const { return built()[key].site; }

  Bytes rom_;
};

void expect_places(const TextKeyPlaces& seen, const TextKeyPlaces& expected) {
  for (std::size_t key = 0; key < kTextKeyCount; ++key) {
    EXPECT_EQ(seen[key].site, expected[key].site)
        << kTextKeys[key].name << ": site " << hex(seen[key].site) << ", expected "
        << hex(expected[key].site);
    EXPECT_EQ(seen[key].text, expected[key].text)
        << kTextKeys[key].name << ": text " << hex(seen[key].text) << ", expected "
        << hex(expected[key].text);
  }
}

TEST_F(TextRecoveryTest, RecoveredTableEqualsTheOneBuiltFromTheCartridge) {
  ASSERT_EQ(rom_.size(), test::kGameRomSize);
  const TextKeyRecovery recovery = recover(rom_);
  ASSERT_FALSE(recovery.discarded) << recovery.disagreement;
  expect_places(recovery.places, built());
  // Keys of the inn (7), the item count, L_347531, L_351AA0, the two discards, two damage
  // messages, six item-list keys, the skill list, six field-menu labels and ten menu errors.
  EXPECT_EQ(recovery.recovered, 7 + 1 + 1 + 1 + 2 + 2 + 6 + 1 + 6 + 10);
  EXPECT_EQ(recovery.unmatched,
            (std::vector<std::string>{"draw_key_items (2/1)", "party_menu_category (table)"}));
  EXPECT_EQ(recovery.places[text_keys::draw_key_items_1].text, kUnknownAddress)
      << "a routine with one candidate too many stays unknown";
  EXPECT_EQ(recovery.places[text_keys::party_menu_category_0].text, kUnknownAddress)
      << "a table with one entry that is no text stays unknown, whole";
}

TEST_F(TextRecoveryTest, ADisagreementWithAGivenAddressDiscardsTheWholeRecovery) {
  struct Case {
    TextKey key;
    std::uint32_t immediate;  // ROM address of the immediate word that is changed
    std::uint16_t value;
  };
  // draw_item_count_1 is MOV SI,imm16 (immediate after one byte); the second discard key is a
  // PUSH imm16 (likewise). Both now point at other well-formed texts of their banks.
  const Case cases[] = {
      {text_keys::draw_item_count_1, site_of(text_keys::draw_item_count_1) + 1, 0xA000},
      {text_keys::discard_overflow_inventory_item_2,
       site_of(text_keys::discard_overflow_inventory_item_2) + 1, 0x8000},
  };
  for (const Case& c : cases) {
    Bytes rom = rom_;
    const std::uint32_t at = c.immediate & 0x3FFFFF;
    rom[at] = static_cast<std::uint8_t>(c.value);
    rom[at + 1] = static_cast<std::uint8_t>(c.value >> 8);
    const TextKeyRecovery recovery = recover(rom);
    EXPECT_TRUE(recovery.discarded) << kTextKeys[c.key].name;
    EXPECT_NE(recovery.disagreement.find(kTextKeys[c.key].name), std::string::npos)
        << recovery.disagreement;
    EXPECT_EQ(recovery.recovered, 0) << kTextKeys[c.key].name;
    EXPECT_TRUE(recovery.places == given_text_key_places()) << kTextKeys[c.key].name;
  }
}

TEST_F(TextRecoveryTest, AnImageThatIsNoCartridgeRecoversNothing) {
  for (const Bytes& rom : {Bytes{}, Bytes(0x30000, 0xFF), Bytes(0x8000, 0xFF)}) {
    const TextKeyRecovery recovery = recover(rom);
    EXPECT_EQ(recovery.recovered, 0) << rom.size() << " bytes";
    EXPECT_FALSE(recovery.discarded) << rom.size() << " bytes";
  }
}

TEST_F(TextRecoveryTest, TheKeysFileCarriesTheRecoveredRows) {
  const TextKeyRecovery recovery = recover(rom_);
  const std::string file = text_keys_file(recovery.places);
  EXPECT_EQ(file.rfind("key,site,text\n", 0), 0u) << file;
  EXPECT_NE(file.find("draw_inn_screen_1,0x34"), std::string::npos) << file;
  EXPECT_NE(file.find("\nfield_menu_label_0,,0x34"), std::string::npos) << "no site: " << file;
  TextKeyPlaces read;
  std::string error;
  ASSERT_TRUE(read_text_keys_file(file, &read, &error)) << error;
  expect_places(read, recovery.places);
  EXPECT_EQ(text_keys_file(given_text_key_places()), "key,site,text\n");
}

TEST_F(TextRecoveryTest, ADamagedKeysFileIsRefusedWhole) {
  struct Case {
    const char* what;
    const char* file;
    const char* error;
  };
  const Case cases[] = {
      {"header", "key,text\ndraw_inn_screen_1,0x341000,0x34A000\n", "line 1:"},
      {"unknown key", "key,site,text\ndraw_inn_screen_1,,0x34A000\nno_such_key,,0x34A000\n",
       "line 3:"},
      {"short address", "key,site,text\ndraw_inn_screen_1,0x1000,0x34A000\n", "line 2:"},
      {"not hex", "key,site,text\ndraw_inn_screen_1,0x34G000,0x34A000\n", "line 2:"},
      {"outside the segment's bank", "key,site,text\ndraw_inn_screen_1,,0x35A000\n", "line 2:"},
      {"contradicts the key table", "key,site,text\ndraw_item_count_1,,0x34A000\n", "line 2:"},
      {"twice", "key,site,text\ndraw_inn_screen_1,,0x34A000\ndraw_inn_screen_1,,0x34A002\n",
       "line 3:"},
      {"cells", "key,site,text\ndraw_inn_screen_1,0x341000\n", "line 2:"},
  };
  for (const Case& c : cases) {
    TextKeyPlaces places = given_text_key_places();
    places[0].site = 0x123456;  // must survive a refusal
    std::string error;
    EXPECT_FALSE(read_text_keys_file(c.file, &places, &error)) << c.what;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
    EXPECT_EQ(places[0].site, 0x123456u) << c.what;
  }
}

TEST_F(TextRecoveryTest, InstalledPlacesAnswerTheTextQueries) {
  const TextKeyRecovery recovery = recover(rom_);
  EXPECT_FALSE(text_key_known(text_keys::draw_inn_screen_2));
  const std::size_t unknown_before = unknown_text_keys().size();

  install_text_key_places(recovery.places);
  EXPECT_TRUE(text_key_known(text_keys::draw_inn_screen_2));
  EXPECT_EQ(text_key_address(text_keys::draw_inn_screen_2),
            recovery.places[text_keys::draw_inn_screen_2].text);
  EXPECT_EQ(text_key_site(text_keys::draw_inn_screen_2),
            recovery.places[text_keys::draw_inn_screen_2].site);
  EXPECT_EQ(rom_text_pointer(text_keys::draw_inn_screen_2),
            far_pointer(0x4000, static_cast<std::uint16_t>(
                                    recovery.places[text_keys::draw_inn_screen_2].text)));
  // 18 routine texts (the item count's and the discards' were given: only their sites are new)
  // and 16 table texts.
  EXPECT_EQ(unknown_text_keys().size(), unknown_before - 34);
  EXPECT_EQ(unknown_text_keys(recovery.places), unknown_text_keys())
      << "the recovery's own table and the places in force agree";
  EXPECT_EQ(warn_unknown_text_keys("the test pass", unknown_text_keys()), unknown_before - 34);
  EXPECT_EQ(warn_unknown_text_keys("the test pass", {}), 0u);
  EXPECT_FALSE(text_key_known(text_keys::draw_key_items_1));

  // A given address always stands, whatever is installed over it.
  TextKeyPlaces odd = recovery.places;
  odd[text_keys::draw_item_count_1].text = 0x34A000;
  install_text_key_places(odd);
  EXPECT_EQ(text_key_address(text_keys::draw_item_count_1), 0x34BEA8u);

  clear_recovered_text_keys();
  EXPECT_FALSE(text_key_known(text_keys::draw_inn_screen_2));
  EXPECT_EQ(unknown_text_keys().size(), unknown_before);
}

// The native of draw_key_items as a translated routine would have it: it needs its text, and
// leaves 0x22 where the ROM code leaves 0x11.
void key_items_native(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_key_items_1})) return;
  m.wr8(0, kMark, 0x22);
  emu::V30MZRegisters& r = *m.regs;
  r.ip = m.rd16(r.ss, r.sp);
  r.cs = m.rd16(r.ss, static_cast<std::uint16_t>(r.sp + 2));
  r.sp = static_cast<std::uint16_t>(r.sp + 4);
}

TEST_F(TextRecoveryTest, ANativeWhoseTextIsUnknownLetsTheCartridgeRun) {
  struct Case {
    const char* what;
    std::uint8_t on_fiber;
    bool known;
    std::uint8_t mark;
  };
  const Case cases[] = {
      {"direct, text unknown: the ROM routine runs", 0, false, 0x11},
      {"on a fiber, text unknown: the ROM routine runs", 1, false, 0x11},
      {"direct, text recovered: the native runs", 0, true, 0x22},
      {"on a fiber, text recovered: the native runs", 1, true, 0x22},
  };
  for (const Case& c : cases) {
    clear_recovered_text_keys();
    if (c.known) {
      TextKeyPlaces places = given_text_key_places();
      places[text_keys::draw_key_items_1] = {kKeyItemsEntry + 5, 0x34A000};
      install_text_key_places(places);
    }
    test::GameRig rig(rom_);
    rig.wsc().ports[0x60] = 0x80;
    rig.wsc().ports[0xC0] = 0x03;  // segments 4-F see ROM banks 0x34-0x3F
    rig.install(
        {Routine{"draw_key_items", kKeyItemsEntry, 0, key_items_native, 0, 0, c.on_fiber, 0, 0}});
    rig.start_at(0xF000, 0x0000);
    ASSERT_TRUE(rig.run_until([&] { return rig.ram8(kDone) == 1; }, 5, c.what));
    EXPECT_EQ(rig.ram8(kMark), c.mark) << c.what;
    EXPECT_FALSE(rig.session().native_declined) << c.what << ": the adapter clears the decline";
  }
}

}  // namespace
}  // namespace tamrok::game
