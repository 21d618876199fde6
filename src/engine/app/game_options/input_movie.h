#pragma once

// Input movies: text files of the handheld buttons held, keyed by game frame, one line per
// change ("120 right,a"). `--record` writes the buttons the game got; `--inputs` replays a
// movie in place of live input, which makes a whole run repeatable. A recorded movie opens with
// the comment "# tamrok-movie 1 rom=<sha1>", which readers skip as they skip every line that does
// not start with a number; a replay made for another cartridge still plays, after a warning.
//
// Recording writes each line straight to the file and flushes it, so a crash (the very thing a
// movie is made to reproduce) loses at most the line being written.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tamrok::app {

struct LaunchArgs;
struct LaunchCheck;

struct MovieEntry {
  std::uint64_t frame = 0;  // the game frame from which `mask` is held
  std::uint16_t mask = 0;   // handheld button bits

  bool operator==(const MovieEntry&) const = default;
};

// The answer given to the Esper change prompt at a game frame: `change` true for yes. The prompt
// holds the game while it waits, so the buttons alone cannot replay it; the answer is kept as a
// line of its own, "esper 120 no", which readers that know only buttons skip.
struct MovieAnswer {
  std::uint64_t frame = 0;
  bool change = true;

  bool operator==(const MovieAnswer&) const = default;
};

// A movie file as read: its entries sorted by frame (stably: of several lines for one frame the
// last wins) and the cartridge digest its header names (empty without one).
struct MovieFile {
  bool readable = false;
  // Why a readable file is still no movie (empty, not text, no movie line); empty for a movie.
  std::string unusable;
  std::vector<MovieEntry> entries;
  std::vector<MovieAnswer> answers;  // in frame order, several for one frame in file order
  std::string rom_sha1;
};

// The eleven movie button names of `mask`, in their fixed order, joined by commas.
std::string button_names(std::uint16_t mask);
// The entry of one movie line, or false for a line that names no frame.
bool parse_movie_line(std::string_view line, MovieEntry& entry);
// The answer of an "esper <frame> yes|no" line, or false for any other line.
bool parse_movie_answer(std::string_view line, MovieAnswer& answer);
// Reads a whole movie; prints "tamrok: cannot read ..." when the file cannot be opened.
MovieFile load_input_movie(const std::string& path);
// The sorted entries of a movie file (none when it cannot be read).
std::vector<MovieEntry> read_input_movie(const std::string& path);

// Refuses (status 1, a "tamrok:" line) a `--record` that names the file given to `--inputs`,
// also through another name for it (a link, a relative path).
LaunchCheck check_movie_files(const LaunchArgs& args);

class InputMovie {
 public:
  static constexpr std::string_view kHeader = "# tamrok-movie 1 rom=";

  InputMovie() = default;
  ~InputMovie();
  InputMovie(const InputMovie&) = delete;
  InputMovie& operator=(const InputMovie&) = delete;

  // Loads the replay (`--inputs`) whole, then creates the record file (`--record`, only with a
  // machine) and writes its header with the cartridge digest `rom_sha1`. Returns 1, after a
  // "tamrok:" line, when both options name the same file (a replay must never be overwritten by
  // its own recording), when the replay cannot be read or is no movie (empty, not text, without
  // a header or a single movie line) or when the record file cannot be created: a run asked to
  // replay or to record never goes on without doing so. 0 otherwise.
  int open(const LaunchArgs& args, bool has_machine, std::string_view rom_sha1 = {});

  // The buttons the game gets at `frame`: the replayed ones, or `live` without a replay. After
  // the last entry its mask stays held.
  std::uint16_t held(std::uint64_t frame, std::uint16_t live) {
    if (entries.empty()) return live;
    while (next < entries.size() && entries[next].frame <= frame) {
      held_mask = entries[next].mask;
      ++next;
    }
    return held_mask;
  }

  // Notes the buttons the game got at `frame`; writes a line when they changed.
  void record(std::uint64_t frame, std::uint16_t mask) {
    if (file != nullptr && mask != last_recorded) write_line(frame, mask);
  }

  // The recorded answer to an Esper prompt opened at `frame` while replaying: the next answer
  // kept for that frame (answers of frames already passed are dropped), or yes, which is what
  // the game does when it does not ask. -1 without a replay: the player answers.
  int prompt_answer(std::uint64_t frame);
  // Writes the answer given to an Esper prompt at `frame`.
  void record_answer(std::uint64_t frame, bool change);

  // Closes the record file and says where the movie went.
  void finish();

  // A movie with at least one entry is being replayed: live input, the autosave and the game
  // adjustments are off for the run.
  bool replaying() const { return !entries.empty() || !answers.empty(); }

  std::string path;
  std::FILE* file = nullptr;
  std::uint16_t last_recorded = 0;
  std::vector<MovieEntry> entries;
  std::size_t next = 0;
  std::vector<MovieAnswer> answers;
  std::size_t next_answer = 0;
  std::uint16_t held_mask = 0;
  bool write_failed = false;

 private:
  void write_line(std::uint64_t frame, std::uint16_t mask);
};

}  // namespace tamrok::app
