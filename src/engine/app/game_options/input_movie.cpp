#include "app/game_options/input_movie.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <array>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string_view>

#include "app/shell/command_line.h"
#include "app/shell/launch_args.h"
#include "core/debug_log.h"
#include "core/read_file.h"

namespace tamrok::app {
namespace {

struct ButtonName {
  std::string_view name;
  std::uint16_t bit;
};

// The order in which a mask's names are written.
constexpr std::array<ButtonName, 11> kButtonNames = {{
    {"up", 0x0010},
    {"right", 0x0020},
    {"down", 0x0040},
    {"left", 0x0080},
    {"up2", 0x0100},
    {"right2", 0x0200},
    {"down2", 0x0400},
    {"left2", 0x0800},
    {"start", 0x0002},
    {"a", 0x0004},
    {"b", 0x0008},
}};

// Opens the record file for writing from its start, or gives null with the reason in *reason.
// Only a regular file (reached directly or through links) or a missing one is written: opening
// without blocking keeps a FIFO from holding the start for ever, and a device, a FIFO or a
// folder at the path is left as it is, neither truncated nor filled with a movie.
std::FILE* open_record_file(const std::string& path, std::string* reason) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    *reason = std::strerror(errno);
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    *reason = "not a regular file";
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (::ftruncate(fd, 0) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    *reason = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "w");
  if (file == nullptr) {
    *reason = std::strerror(errno);
    ::close(fd);
  }
  return file;
}

bool is_separator(char c) {
  return c == ' ' || c == ',' || c == '\n' || c == '\r';
}

std::uint16_t names_mask(std::string_view rest) {
  std::uint16_t mask = 0;
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && is_separator(rest[i])) ++i;
    std::size_t end = i;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    const std::string_view word = rest.substr(i, end - i);
    for (const ButtonName& button : kButtonNames) {
      if (word == button.name) mask |= button.bit;
    }
    i = end;
  }
  return mask;
}

constexpr std::string_view kMovieLead = "# tamrok-movie ";

// The digest a "# tamrok-movie" header names, or empty.
std::string header_rom(std::string_view line) {
  if (!line.starts_with(kMovieLead)) return {};
  const std::size_t at = line.find("rom=");
  if (at == std::string_view::npos) return {};
  std::string_view rom = line.substr(at + 4);
  const std::size_t end = rom.find_first_of(" \t\r\n");
  return std::string(rom.substr(0, end));
}

}  // namespace

std::string button_names(std::uint16_t mask) {
  std::string names;
  for (const ButtonName& button : kButtonNames) {
    if ((mask & button.bit) == 0) continue;
    if (!names.empty()) names += ',';
    names += button.name;
  }
  return names;
}

bool parse_movie_line(std::string_view line, MovieEntry& entry) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i == line.size() || line[i] < '0' || line[i] > '9') return false;
  std::uint64_t frame = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    const auto digit = static_cast<std::uint64_t>(line[i] - '0');
    // A frame too large for the counter is one the run never reaches.
    frame = frame > (kMax - digit) / 10 ? kMax : frame * 10 + digit;
  }
  entry = {frame, names_mask(line.substr(i))};
  return true;
}

bool parse_movie_answer(std::string_view line, MovieAnswer& answer) {
  constexpr std::string_view kLead = "esper ";
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  line.remove_prefix(i);
  if (line.substr(0, kLead.size()) != kLead) return false;
  line.remove_prefix(kLead.size());
  MovieEntry at;
  if (!parse_movie_line(line, at)) return false;
  const std::size_t end = line.find_first_not_of("0123456789 \t");
  if (end == std::string_view::npos) return false;
  std::string_view word = line.substr(end);
  while (!word.empty() && (word.back() == '\r' || word.back() == ' ')) word.remove_suffix(1);
  // A line cut off mid-write ("esper 120 n") names no answer and is skipped.
  if (word != "yes" && word != "no") return false;
  answer = {at.frame, word == "yes"};
  return true;
}

MovieFile load_input_movie(const std::string& path) {
  MovieFile movie;
  const UserFile file = read_user_file(path, kMovieFileLimit);
  if (file.state == FileRead::kMissing) {
    debug_log::say("cannot read " + printable(path));
    return movie;
  }
  if (file.state == FileRead::kRefused) {
    debug_log::say(printable(file.reason) + " (nothing is replayed)");
    return movie;
  }
  movie.readable = true;
  const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
  // A movie is text: a file with a NUL byte is some other file given by mistake, whose stray
  // digits at a line's start must not be replayed as button lines.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    movie.unusable =
        "is not a movie: it is not text (a NUL byte at byte " + std::to_string(nul + 1) + ")";
    return movie;
  }
  // Whole lines, however long: the tail of an over-long line must never count as a line.
  bool torn = false;  // the last entry's line has no line feed
  bool has_header = false;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string line(text.substr(start, end - start));
    MovieEntry entry;
    MovieAnswer answer;
    if (parse_movie_answer(line, answer)) {
      movie.answers.push_back(answer);
    } else if (parse_movie_line(line, entry)) {
      movie.entries.push_back(entry);
      torn = end == text.size();
    } else if (!has_header && line.starts_with(kMovieLead)) {
      has_header = true;
      movie.rom_sha1 = header_rom(line);
    }
    start = end + 1;
  }
  // tamrok: the recorder ends every line with a line feed, so in a recorded movie a last line
  // without one was cut off by a crash mid-write ("1200 right" as "12"); it is dropped rather
  // than read as something never recorded. Written by hand, a movie may well lack the last
  // line feed, and its last line counts.
  if (torn && !movie.rom_sha1.empty()) movie.entries.pop_back();
  if (movie.entries.empty() && movie.answers.empty()) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
      movie.unusable = "is empty: there is nothing to replay";
    } else if (!has_header) {
      movie.unusable =
          "is not a movie: it has no \"# tamrok-movie\" line and no line that starts with a game "
          "step";
    }
  }
  std::stable_sort(movie.entries.begin(), movie.entries.end(),
                   [](const MovieEntry& a, const MovieEntry& b) { return a.frame < b.frame; });
  std::stable_sort(movie.answers.begin(), movie.answers.end(),
                   [](const MovieAnswer& a, const MovieAnswer& b) { return a.frame < b.frame; });
  return movie;
}

std::vector<MovieEntry> read_input_movie(const std::string& path) {
  return load_input_movie(path).entries;
}

InputMovie::~InputMovie() {
  if (file != nullptr) std::fclose(file);
}

LaunchCheck check_movie_files(const LaunchArgs& args) {
  if (args.record.empty() || args.inputs.empty()) return {};
  std::error_code error;
  if (!std::filesystem::equivalent(args.record, args.inputs, error)) return {};
  return {1, debug_log::terminal_line("--record " + args.record +
                                      " is the movie given to --inputs; recording would "
                                      "overwrite it")};
}

int InputMovie::open(const LaunchArgs& args, bool has_machine, std::string_view rom_sha1) {
  if (const LaunchCheck check = check_movie_files(args)) {
    std::fputs(check.message.c_str(), stderr);
    return check.status;
  }
  // The replay is read whole before any record file is created.
  if (!args.inputs.empty()) {
    MovieFile movie = load_input_movie(args.inputs);
    // tamrok: a movie that cannot be read ends the start with failure: played on live input
    // instead, a regression run would pass without replaying anything. (A movie that ends
    // early still hands over to live input.)
    if (!movie.readable) {
      debug_log::say("--inputs " + printable(args.inputs) + " cannot be replayed; nothing was run");
      return 1;
    }
    if (!movie.unusable.empty()) {
      std::fprintf(stderr, "tamrok: --inputs %s %s; nothing was run\n",
                   printable(args.inputs).c_str(), movie.unusable.c_str());
      return 1;
    }
    entries = std::move(movie.entries);
    answers = std::move(movie.answers);
    // tamrok: a recorded movie in which no button was pressed still replays: nothing held for
    // the whole run, never live input.
    if (entries.empty()) entries.push_back({0, 0});
    if (!movie.rom_sha1.empty() && !rom_sha1.empty() && movie.rom_sha1 != rom_sha1) {
      debug_log::say(printable(args.inputs) + " was recorded with another cartridge (rom=" +
                     quote_prefix(movie.rom_sha1) + "); playing it anyway");
    }
  }
  if (has_machine && !args.record.empty()) {
    path = args.record;
    std::string reason;
    file = open_record_file(path, &reason);
    // tamrok: a movie asked for and not recorded is a failure, said before the game starts
    // rather than found after the play it was meant to keep.
    if (file == nullptr) {
      debug_log::say("cannot open " + printable(path) + " for --record: " + reason);
      return 1;
    }
    const std::string header = std::string(kHeader) + std::string(rom_sha1) + "\n";
    write_failed = std::fputs(header.c_str(), file) < 0 || std::fflush(file) != 0;
  }
  return 0;
}

void InputMovie::write_line(std::uint64_t frame, std::uint16_t mask) {
  const std::string names = button_names(mask);
  if (std::fprintf(file, "%llu %s\n", static_cast<unsigned long long>(frame), names.c_str()) < 0 ||
      std::fflush(file) != 0) {
    write_failed = true;
  }
  last_recorded = mask;
}

int InputMovie::prompt_answer(std::uint64_t frame) {
  if (!replaying()) return -1;
  while (next_answer < answers.size() && answers[next_answer].frame < frame) ++next_answer;
  if (next_answer < answers.size() && answers[next_answer].frame == frame) {
    return answers[next_answer++].change ? 1 : 0;
  }
  return 1;
}

void InputMovie::record_answer(std::uint64_t frame, bool change) {
  if (file == nullptr) return;
  if (std::fprintf(file, "esper %llu %s\n", static_cast<unsigned long long>(frame),
                   change ? "yes" : "no") < 0 ||
      std::fflush(file) != 0) {
    write_failed = true;
  }
}

void InputMovie::finish() {
  if (file == nullptr) return;
  const bool closed = std::fclose(file) == 0;
  file = nullptr;
  // tamrok: a movie the disk refused part of is reported as such, never as saved.
  if (!closed || write_failed) {
    debug_log::say("the recorded movie " + printable(path) + " could not be written completely");
    return;
  }
  debug_log::say("recorded movie saved to " + printable(path));
}

}  // namespace tamrok::app
