// The landmark reader takes "materials/landmarks.csv" from mods: whatever the text, it ends
// without a fault, a refused file leaves the table as it was, and a file it accepts writes a text
// that it accepts again with the same landmarks; from that text on, writing and reading change
// nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/scene/landmark_tags.h"

namespace {

void check(bool ok, const char* what, const std::string& text) {
  if (ok) return;
  std::fprintf(stderr, "%s; text:\n%s\n", what, text.c_str());
  std::abort();
}

// Equal but for extra_shaft_rows, which the file keeps to six decimal places.
bool same_shape(const tamrok::game::LandmarkTags& a, const tamrok::game::LandmarkTags& b) {
  if (a.ground != b.ground || a.landmarks.size() != b.landmarks.size()) return false;
  for (std::size_t i = 0; i < a.landmarks.size(); ++i) {
    tamrok::game::Landmark copy = b.landmarks[i];
    copy.extra_shaft_rows = a.landmarks[i].extra_shaft_rows;
    if (!(copy == a.landmarks[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Tables kept across runs: building the defaults for every input would cost more than the
  // reading under test. `first` holds the defaults whenever a run starts.
  static const tamrok::game::LandmarkTags defaults;
  static tamrok::game::LandmarkTags first;
  static tamrok::game::LandmarkTags second;
  static tamrok::game::LandmarkTags third;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  bool kept = false;
  first.refresh(text, &kept);
  const std::uint64_t generation = first.generation;
  if (!first.load(text, &error)) {
    check(!error.empty(), "a refused file without a message", text);
    check(first.generation == generation && first.landmarks == defaults.landmarks &&
              first.ground == defaults.ground,
          "a refused file changed the table", text);
    return 0;
  }
  const std::string written = first.csv();
  check(second.load(written, &error), "the written file is refused", written);
  check(same_shape(first, second), "the landmarks changed through the file", written);
  first.landmarks = defaults.landmarks;
  first.ground = defaults.ground;
  const std::string rewritten = second.csv();
  check(third.load(rewritten, &error), "the rewritten file is refused", rewritten);
  check(third.csv() == rewritten, "the written text is not stable", rewritten);
  check(third.landmarks == second.landmarks, "the records changed on a second round", rewritten);
  third.refresh(rewritten, &kept);
  check(!kept, "a written file is not recognised as untouched", rewritten);
  return 0;
}
