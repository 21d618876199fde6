// The translation loader takes "en.csv" from the player (--english) and from mods: whatever the
// text, a load ends without a fault, is all or nothing (a refused file leaves the table exactly
// as it was, with a one-line reason), and keeps its warnings bounded however many rows are bad.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/text/charset.h"
#include "game/text/text_table.h"
#include "fuzz_scratch.h"

using tamrok::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tamrok::game;
  const std::string_view csv(reinterpret_cast<const char*>(data), size);
  const Charset& charset = system_charset();
  for (const bool english : {true, false}) {
    TextTable table;
    TextTable before = table;
    std::string error;
    std::vector<std::string> warnings;
    int count = -1;
    if (table.load(csv, charset, &error, &warnings, &count, english, false)) {
      check(count >= 0, "a load without its row count");
    } else {
      check(!error.empty() && error.find('\n') == std::string::npos,
            "a refused file without a one-line reason");
      check(table.blob == before.blob && table.host_texts == before.host_texts,
            "a refused file changed the table");
    }
    check(warnings.size() <= kTextTableWarnings + 1, "warnings without bound");
  }
  return 0;
}
