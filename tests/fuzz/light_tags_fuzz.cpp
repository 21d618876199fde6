// The light-tag reader takes tag files from mods: whatever the text, it ends without a fault,
// and a file it accepts writes a text that it accepts again; from that text on, writing and
// reading change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/scene/light_tags.h"

namespace {

constexpr int kTileset = 11;  // the seed files' tileset

void check(bool ok, const char* what, const std::string& text) {
  if (ok) return;
  std::fprintf(stderr, "%s; written:\n%s\n", what, text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tamrok::game::LightTags first;
  std::string error;
  if (!first.load(kTileset, text, &error)) {
    check(!error.empty(), "a refused file without a message", text);
    check(first.lights.empty() && first.waters.empty(), "a refused file changed the tags", text);
    return 0;
  }
  const std::string written = first.json(kTileset);
  tamrok::game::LightTags second;
  check(second.load(kTileset, written, &error), "the written file is refused", written);
  const std::string rewritten = second.json(kTileset);
  tamrok::game::LightTags third;
  check(third.load(kTileset, rewritten, &error), "the rewritten file is refused", rewritten);
  check(third.json(kTileset) == rewritten, "the written text is not stable", rewritten);
  check(third.lights == second.lights && third.waters == second.waters,
        "the records changed on a second round", rewritten);
  return 0;
}
