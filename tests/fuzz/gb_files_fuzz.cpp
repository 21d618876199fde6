// A mod's Game Boy files: the battle effects' two tables and their sheets, and the title picture.
// The input holds the files one after another, each opening with a line "=== <name>". Whatever
// the files, the readers end without a fault; a refusal names the file it is about; the effects
// kept stay within the frame caps; an accepted title is 224 × 144 words in the four greys.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/gb/gb_effect_files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void check(bool ok, const char* what, const std::string& detail) {
  if (ok) return;
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

std::map<std::string, Bytes> files_of(std::string_view input) {
  std::map<std::string, Bytes> files;
  constexpr std::string_view kMark = "=== ";
  std::size_t at = input.find(kMark);
  while (at != std::string_view::npos) {
    const std::size_t name_end = input.find('\n', at);
    if (name_end == std::string_view::npos) break;
    const std::string name(input.substr(at + kMark.size(), name_end - at - kMark.size()));
    std::size_t next = input.find("\n=== ", name_end);
    const std::size_t end = next == std::string_view::npos ? input.size() : next;
    const std::string_view body = input.substr(name_end + 1, end - name_end - 1);
    files[name] = Bytes(body.begin(), body.end());
    at = next == std::string_view::npos ? next : next + 1;
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace gb = tamrok::game::gb;
  const std::map<std::string, Bytes> files =
      files_of(std::string_view(reinterpret_cast<const char*>(data), size));
  const gb::FileReader reader = [&files](const std::string& name) {
    const auto found = files.find(name);
    return found != files.end() ? found->second : Bytes{};
  };

  std::map<int, tamrok::game::GbBattleEffect> effects;
  std::array<std::int32_t, 256> action_effect{};
  std::array<std::int32_t, 256> action_flags{};
  std::string error;
  const bool loaded = gb::load_effect_files(reader, effects, action_effect, action_flags, &error);
  check(loaded || error.empty() || error.starts_with("gb/"), "a refusal that names no file", error);
  std::size_t frames = 0;
  for (const auto& [number, effect] : effects) {
    check(number >= 1 && number <= 255, "an effect number out of range", std::to_string(number));
    check(effect.frames.size() <= static_cast<std::size_t>(gb::kEffectMaxFrames),
          "an effect past its frame cap", std::to_string(effect.frames.size()));
    frames += effect.frames.size();
  }
  check(frames <= static_cast<std::size_t>(gb::kEffectsMaxFrames), "effects past the frame cap",
        std::to_string(frames));

  const auto title = files.find("gb/title.png");
  if (title != files.end()) {
    std::vector<std::uint16_t> words;
    std::string why;
    if (gb::read_title_picture(title->second, &words, &why)) {
      check(words.size() == std::size_t{224} * 144, "a title of the wrong size",
            std::to_string(words.size()));
      for (const std::uint16_t word : words) {
        check(word == 0xFFF || word == 0xAAA || word == 0x555 || word == 0x000,
              "a title word outside the four greys", std::to_string(word));
      }
    } else {
      check(!why.empty(), "a refused title without a reason", "gb/title.png");
    }
  }
  return 0;
}
