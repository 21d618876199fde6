// A Y key's `party_order` byte past the last category (9), as only an edited save file holds one:
// the store reads the file with one warning and keeps the byte, and the options screen's Y-key
// panel shows no name for that key where the cartridge would read a text pointer from code bytes.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/data/save_store.h"
#include "game/data/save_text.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/town/options_screen/routines.h"
#include "support/temp_home.h"

namespace tamrok::test {
namespace {

constexpr std::size_t kPartyOrderAt = game::kPartyOrder - 0xD000;  // in the saved payload
constexpr std::uint16_t kCodeCell = 0x1F00 | 0xCA;  // the stand-in's word for category 10

// The cell the panel draws at `column`, `row` of screen map 0.
std::uint16_t cell(const GameRig& rig, int column, int row) {
  return rig.ram16(static_cast<std::uint16_t>(0x1000 + row * 64 + column * 2));
}

// The file a player gets by saving with the default keys (3, 1, 8, 2) and then writing
// `edited` over the party_order line.
std::string edited_slot_text(const std::string& edited) {
  std::vector<std::uint8_t> payload(game::kSavePayloadBytes, 0);
  const std::uint8_t defaults[] = {3, 1, 8, 2};
  for (std::size_t i = 0; i < 4; ++i) payload[kPartyOrderAt + i] = defaults[i];
  std::string text = game::save_to_text(payload, nullptr);
  const std::string saved = "party_order = [3, 1, 8, 2]";
  const std::size_t at = text.find(saved);
  EXPECT_NE(at, std::string::npos) << "the saved file names the four keys' categories";
  if (at != std::string::npos) text.replace(at, saved.size(), "party_order = " + edited);
  return text;
}

TEST(PartyOrderPastTheCategories, ReadWithOneWarningKeptAndShownWithoutAName) {
  TempDir dir;
  const std::string folder = (dir / "saves").string();
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/slot1.toml") << edited_slot_text("[10, 1, 255, 2]");
  std::ofstream(folder + "/slot2.toml") << edited_slot_text("[9, 0, 1, 8]");

  game::SaveSlots slots;
  std::vector<std::string> warnings;
  ASSERT_TRUE(game::read_save_store(folder, slots, &warnings));
  ASSERT_EQ(warnings.size(), 1u) << "one warning for the edited slot, none for the one in range";
  EXPECT_NE(warnings[0].find("slot1.toml"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("Y1 = 10, Y3 = 255"), std::string::npos) << warnings[0];
  const std::vector<std::uint8_t> payload = slots.payload(0);
  ASSERT_EQ(payload.size(), game::kSavePayloadBytes) << "the edited slot is read, not refused";
  const std::uint8_t read[] = {payload[kPartyOrderAt], payload[kPartyOrderAt + 1],
                               payload[kPartyOrderAt + 2], payload[kPartyOrderAt + 3]};
  EXPECT_EQ(read[0], 10);
  EXPECT_EQ(read[1], 1);
  EXPECT_EQ(read[2], 255);
  EXPECT_EQ(read[3], 2);
  EXPECT_NE(game::save_to_text(payload, nullptr).find("party_order = [10, 1, 255, 2]"),
            std::string::npos)
      << "the next save writes the bytes back as they were read";

  // The loaded keys on the options screen's Y-key panel, with the stand-in's table at CS:0x76B3
  // holding a word for category 10 that the cartridge would have drawn.
  GameRig rig{load_cartridge("options_screen_standins")};
  rig.wsc().out8(0x60, 0x80);
  for (int key = 135; key <= 138; ++key) {
    menu::load_key_text(rig.wsc(), static_cast<game::TextKey>(key),
                        static_cast<std::uint16_t>(0xD400 + 2 * (key - 135)),
                        {static_cast<std::uint8_t>(0xA0 + key - 135), 0xFF});
  }
  for (int category = 0; category <= 9; ++category) {
    menu::load_key_text(
        rig.wsc(), static_cast<game::TextKey>(game::text_keys::party_menu_category_0 + category),
        static_cast<std::uint16_t>(0xD480 + 2 * category),
        {static_cast<std::uint8_t>(0x80 + category), 0xFF});
  }
  for (std::size_t i = 0; i < 4; ++i) {
    rig.set_ram8(static_cast<std::uint16_t>(game::kPartyOrder + i), read[i]);
  }
  game::Machine m = rig.machine();
  m.regs->cs = 0x4000;
  m.regs->ds = 0x1234;
  m.regs->ss = 0;
  m.regs->sp = 0x3800;
  const emu::V30MZRegisters before = *m.regs;
  game::draw_option_panel_core(m, 4);
  const std::uint16_t blank = cell(rig, 27, 6);  // inside the panel's window, where no text goes
  EXPECT_NE(blank, kCodeCell);
  EXPECT_EQ(cell(rig, 14, 6), 0x1FA0) << "Y1's label is drawn";
  EXPECT_EQ(cell(rig, 22, 6), blank) << "Y1's category 10: no name, not the code word";
  EXPECT_EQ(cell(rig, 22, 8), 0x1F81) << "Y2 opens category 1";
  EXPECT_EQ(cell(rig, 22, 10), blank) << "Y3's category 255: no name";
  EXPECT_EQ(cell(rig, 22, 12), 0x1F82) << "Y4 opens category 2";
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(rig.ram8(static_cast<std::uint16_t>(game::kPartyOrder + i)), read[i])
        << "the Y" << i + 1 << " byte is kept";
  }
  EXPECT_EQ(m.regs->ds, before.ds);
  EXPECT_EQ(m.regs->dx, before.dx);

  // The registered name routine on its own: nothing drawn, DX = 2 x the category as always.
  for (const std::uint8_t category : {std::uint8_t{10}, std::uint8_t{255}}) {
    m.set_dl(category);
    m.set_al(0);
    m.regs->bx = 0x0E16;
    game::draw_dialogue_member_name_core(m);
    EXPECT_EQ(cell(rig, 22, 14), blank) << "category " << int{category};
    EXPECT_EQ(m.regs->dx, 2 * category) << "category " << int{category};
    EXPECT_EQ(m.regs->ds, before.ds);
  }
}

}  // namespace
}  // namespace tamrok::test
