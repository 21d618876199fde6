// docs/PLAYING.md's table of the default keys and pad buttons is the binding table's: a default
// that changes without the guide fails here, and the failure prints the table the guide needs.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "support/temp_home.h"
#include "ui/binding.h"
#include "ui/buttons.h"
#include "ui/input_map.h"

namespace tamrok {
namespace {

constexpr std::string_view kStart =
    "<!-- The default bindings, checked by the test PlayingGuide.KeyTableIsTheBindingTable. -->\n";
constexpr std::string_view kEnd = "<!-- End of the default bindings. -->\n";

// The ids of a button's two slots, as tamrok.toml writes them, each in backticks.
std::string slot_ids(const std::array<ui::Binding, 2>& slots) {
  std::string out;
  for (const ui::Binding& binding : slots) {
    const std::string id = ui::binding_id(binding);
    if (id.empty()) continue;
    if (!out.empty()) out += ", ";
    out += "`" + id + "`";
  }
  return out.empty() ? "(none)" : out;
}

std::string key_table() {
  const ui::InputMap defaults = ui::InputMap::defaults();
  std::string out =
      "| Button | In `tamrok.toml` | Keyboard | Gamepad |\n"
      "| --- | --- | --- | --- |\n";
  for (int i = 0; i < ui::kWscButtonCount; ++i) {
    const ui::WscButton button = ui::wsc_button(i);
    out += std::string("| ") + ui::wsc_button_label(button) + " | `" +
           ui::wsc_button_id(button) + "` | " +
           slot_ids(defaults.keys[static_cast<std::size_t>(i)]) + " | " +
           slot_ids(defaults.pads[static_cast<std::size_t>(i)]) + " |\n";
  }
  return out;
}

TEST(PlayingGuide, KeyTableIsTheBindingTable) {
  const std::string path = std::string(TAMROK_SOURCE_DIR) + "/docs/PLAYING.md";
  const std::string guide = test::read_text(path);
  const std::size_t start = guide.find(kStart);
  const std::size_t end = guide.find(kEnd);
  ASSERT_NE(start, std::string::npos) << path << " lacks the line " << kStart;
  ASSERT_NE(end, std::string::npos) << path << " lacks the line " << kEnd;
  ASSERT_LT(start, end);
  const std::string table = guide.substr(start + kStart.size(), end - start - kStart.size());
  EXPECT_TRUE(table == key_table()) << path << ": the key table should read\n" << key_table();
}

}  // namespace
}  // namespace tamrok
