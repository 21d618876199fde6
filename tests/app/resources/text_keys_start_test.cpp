// The text keys in the "wsc" archive: the build step stores what the recovery finds in the
// cartridge, and the start puts a good member in force and refuses a missing or damaged one,
// leaving only the addresses the key table gives.
#include "app/resources/text_keys_start.h"

#include <gtest/gtest.h>

#include <string>

#include "app/resources/resource_build.h"
#include "game/text/text_key_places.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

namespace tamrok::app {
namespace {

using test::bytes_of;
using test::text_of;

class TextKeysStart : public ::testing::Test {
 protected:
  ~TextKeysStart() override { game::clear_recovered_text_keys(); }
};

// The text_recovery cartridge holds code named by its address (L_347531, L_351AA0) and the
// word tables of the field-menu captions and the menu errors where the game keeps them, so the
// build's recovery over the whole routine table finds those.
TEST_F(TextKeysStart, TheBuildStoresWhatTheCartridgeGives) {
  const TmzContent content = build_wsc_resources(test::load_cartridge("text_recovery"));
  const auto member = content.find(std::string(kTextKeysMember));
  ASSERT_NE(member, content.end()) << "no " << kTextKeysMember << " in the archive";
  const std::string file = text_of(member->second);
  for (const char* row : {"\nL_347531_1,0x347531,0x34A003\n", "\nL_351AA0_1,0x351AA0,0x358000\n",
                          "\nfield_menu_label_0,,0x34"}) {
    EXPECT_NE(file.find(row), std::string::npos) << "no row " << row << " in\n" << file;
  }
  // The Japanese text is exported with the build's own recovery, before anything is in force.
  ASSERT_FALSE(game::text_key_known(game::text_keys::L_347531_1));
  const auto japanese = content.find("text/ja.csv");
  ASSERT_NE(japanese, content.end()) << "no text/ja.csv in the archive";
  for (const char* key : {"\nL_347531_1,", "\nL_351AA0_1,"}) {
    EXPECT_NE(text_of(japanese->second).find(key), std::string::npos)
        << "text/ja.csv has no row for the recovered key " << key + 1;
  }

  ASSERT_TRUE(install_text_keys(content));
  EXPECT_TRUE(game::text_key_known(game::text_keys::L_347531_1));
  EXPECT_EQ(game::text_key_address(game::text_keys::L_351AA0_1), 0x358000u);
  EXPECT_EQ(game::text_key_site(game::text_keys::L_351AA0_1), 0x351AA0u);
}

TEST_F(TextKeysStart, AMissingOrDamagedMemberLeavesTheKnownAddressesOnly) {
  const TmzContent good = {
      {std::string(kTextKeysMember), bytes_of("key,site,text\nL_347531_1,0x347531,0x34A003\n")}};
  const TmzContent cases[] = {
      {},
      {{std::string(kTextKeysMember), bytes_of("key,site,text\nL_347531_1,0x347531,0x35A003\n")}},
      {{std::string(kTextKeysMember), bytes_of("not a keys file")}},
  };
  for (const TmzContent& content : cases) {
    ASSERT_TRUE(install_text_keys(good));
    ASSERT_TRUE(game::text_key_known(game::text_keys::L_347531_1));
    EXPECT_FALSE(install_text_keys(content));
    EXPECT_FALSE(game::text_key_known(game::text_keys::L_347531_1))
        << "a refused member leaves nothing of an earlier one";
    EXPECT_TRUE(game::text_key_known(game::text_keys::draw_item_count_1)) << "a given address";
  }
}

}  // namespace
}  // namespace tamrok::app
