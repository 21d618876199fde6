#pragma once

// The session debug log: one plain-text file per run with one line per distinct warning, error
// or critical problem (repeats are counted, not repeated), informational lines, a closing
// summary, and a crash record written by the fatal-signal and terminate handlers. Every report
// is also printed to standard error as "tamrok: " + message, whether or not a log is open.
// Callable from any thread.
//
// It is also the one sink of the program's terminal lines: whatever the program prints passes
// terminal_text, which escapes control characters (a line feed that would forge a line, an
// escape sequence that would drive the terminal) and cuts a line at kMessageLimit bytes.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tamrok::debug_log {

enum class Severity : int { Warning = 0, Error = 1, Critical = 2 };

// The longest message a terminal or log line carries (a path of PATH_MAX bytes still fits); a
// longer one keeps its first bytes and says how long it was. Values a message quotes are cut far
// shorter where they are quoted (quote_prefix): this is the bound for every line whatever a
// caller quoted, so that a file's 60 MB cell can never make a 60 MB line.
inline constexpr std::size_t kMessageLimit = 4095;
// The longest detail warn_detail writes to the log (a list of names is long, but bounded).
inline constexpr std::size_t kDetailLimit = 0x10000;
// What the terminal says of the lines it does not show when no log keeps them.
inline constexpr std::string_view kNoLogNote =
    "this run keeps no session log; TAMROK_DEBUG_LOG=1 keeps one";

// `text` fit for one line: cut at kMessageLimit bytes, control characters escaped (a backslash
// is left as it is, since callers that quote file text have escaped it already).
std::string terminal_text(std::string_view text);
// "tamrok: " + terminal_text(text) + "\n": a whole terminal line, for callers that hand it on.
std::string terminal_line(std::string_view text);
// Writes terminal_line(text) to standard error; the log does not get it.
void say(std::string_view text);
// A line without the prefix: terminal_text(text) and a line end on `stream` (standard output for
// a fixture's result, "FILE: N frames, M samples", that scripts read).
void print_line(std::FILE* stream, std::string_view text);
// A line that belongs in the log only: the log gets it as the report would be logged, the
// terminal nothing. For what repeats during a session (a sound dropout) once the terminal has
// had its first. Returns whether the log kept it.
bool log_only(Severity severity, std::string_view source, std::string_view message);

struct Limits {
  std::uint64_t max_bytes = 0x40000;  // size cap; the last 4,096 bytes are kept for criticals
  std::int32_t keep = 10;             // logs kept in the folder, the new one included; <= 0: all
};

// Opens a new log in `dir` (created when missing), reports a previous log that never ended and
// prunes old logs to `limits.keep`. False when the file cannot be created. An open log is
// stopped first.
bool start(const std::filesystem::path& dir, std::string_view product, Limits limits = {});
// Whether the end of an old log holds its closing line ("session end: ..." at a line's start).
bool log_shows_session_end(std::string_view tail);
// The check start makes on the newest old log: empty when its session ended (or it is gone),
// else the one line that says it never ended, or why it could not be checked (not a regular
// file, over 64 MiB). Reads only the file's last 4 KiB, without blocking.
std::string previous_session_problem(const std::filesystem::path& path);
// Writes the repeat counts and the summary line and closes the file.
void stop();
bool active();
// The current (or last) log file's path; empty before the first successful start.
std::string current_file();

void info(std::string_view text);
// A line the player is told at once (a mod's file count, a new save folder): on standard error as
// "tamrok: " + text, and in the log as an information line, since a log handed in with a report
// must show what the terminal showed.
void notice(std::string_view text);
void report(Severity severity, std::string_view source, std::string_view message);
// The warnings of one file (`label`, e.g. its path): each goes to the log as its own line
// ("label: warning"), but the terminal shows one line however many there are: with several,
// "label: N warnings, the first: ..." and where the rest went (the log, or no log: kNoLogNote).
// One bad column of a 200-row table is then one terminal line, not 200. `unlisted` counts
// warnings of the same file that its reader only counted (it keeps a bounded number): they are
// in N, and the log gets one line with their count. The terminal line says truly what the log
// holds.
void warn_lines(std::string_view source, std::string_view label,
                const std::vector<std::string>& warnings, std::size_t unlisted = 0);
// A warning whose detail (a long list of names) belongs in the log only: the log gets
// "message: detail", the terminal "message (see the log)"; with the log full the message alone,
// and with no log the message and kNoLogNote.
void warn_detail(std::string_view source, std::string_view message, std::string_view detail);
void warnf(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));
void errorf(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));
void criticalf(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));

// What the program is doing, appended to later report lines and to a crash record.
void set_context(std::string_view text);

// Writes a crash record exactly as the handlers do; the process goes on, but no further crash
// record can be written to this log.
void write_crash_for_test(const char* text);

// The clocks the log reads. A null member means the system's.
struct Clock {
  std::int64_t (*monotonic_ns)() = nullptr;  // elapsed time of report lines
  std::int64_t (*wall_ms)() = nullptr;       // milliseconds since 1970: file name and header
  bool (*local_time)(std::time_t seconds, std::tm* out) = nullptr;
};
void set_clock(const Clock& clock);

}  // namespace tamrok::debug_log
