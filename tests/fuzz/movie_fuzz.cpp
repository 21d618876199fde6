// The input movie reader (--inputs), whose file anyone can hand over: whatever the bytes, reading
// ends without a fault and gives entries and answers in frame order, and the lines the recorder
// would write for them read back as the same entries and answers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game_options/input_movie.h"
#include "fuzz_scratch.h"

namespace {

using tamrok::fuzz::check;

const std::filesystem::path& scratch() {
  static const std::filesystem::path path = tamrok::fuzz::scratch_path("movie-fuzz", "movie.txt");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tamrok::app;
  tamrok::fuzz::write_scratch(scratch(), data, size);
  const MovieFile movie = load_input_movie(scratch().string());
  check(movie.readable, "a regular file within the cap is unreadable");
  const auto by_frame = [](const auto& a, const auto& b) { return a.frame < b.frame; };
  check(std::is_sorted(movie.entries.begin(), movie.entries.end(), by_frame),
        "entries out of frame order");
  check(std::is_sorted(movie.answers.begin(), movie.answers.end(), by_frame),
        "answers out of frame order");
  for (const MovieEntry& entry : movie.entries) {
    MovieEntry again;
    check(parse_movie_line(std::to_string(entry.frame) + " " + button_names(entry.mask), again),
          "a written entry is refused");
    check(again == entry, "a written entry reads back as another");
  }
  for (const MovieAnswer& answer : movie.answers) {
    MovieAnswer again;
    check(parse_movie_answer("esper " + std::to_string(answer.frame) +
                                 (answer.change ? " yes" : " no"),
                             again),
          "a written answer is refused");
    check(again == answer, "a written answer reads back as another");
  }
  return 0;
}
