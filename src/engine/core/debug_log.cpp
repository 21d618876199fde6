#include "core/debug_log.h"

#include "core/read_file.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

namespace tamrok::debug_log {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLegend =
    "# WARNING: cosmetic, or a fallback took over; fix if cheap. ERROR: a feature failed or the "
    "game looks wrong; fix before release. CRITICAL: a crash or lost progress; fix first.\n";
constexpr std::string_view kLogFull = "log full: further messages are only counted\n";
// Warnings and errors stop this far short of the cap, so that a late critical still fits.
constexpr std::uint64_t kCriticalReserve = 4096;
constexpr const char* kLevelWords[] = {"WARNING", "ERROR", "CRITICAL"};

struct Log {
  std::mutex mutex;
  std::FILE* file = nullptr;
  std::string path;
  Limits limits;
  std::uint64_t bytes_written = 0;
  bool full = false;
  std::uint64_t dropped = 0;  // reports only counted because the log was full
  std::int64_t start_ns = 0;
  std::string home;
  std::string context;
  std::map<std::string, int> repeats;
  int counts[3] = {0, 0, 0};
  Clock clock;
};

// Never destroyed: a report made while other statics are torn down at exit must still find it.
Log& the_log() {
  static Log& log = *new Log;
  return log;
}

// Read by the crash handlers without the mutex; they touch nothing else.
std::atomic<int> crash_fd{-1};
char crash_context[160];

std::int64_t system_monotonic_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t system_wall_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool system_local_time(std::time_t seconds, std::tm* out) {
  return localtime_r(&seconds, out) != nullptr;
}

std::int64_t monotonic_now(const Log& log) {
  return log.clock.monotonic_ns ? log.clock.monotonic_ns() : system_monotonic_ns();
}

void write_out(std::FILE* file, std::string_view text, Log& log) {
  std::fwrite(text.data(), 1, text.size(), file);
  std::fflush(file);
  log.bytes_written += text.size();
}

// ---- crash capture: descriptor writes only, no allocation, no locks ----

void write_fd(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t done = ::write(fd, text, length);
    if (done <= 0) return;
    text += done;
    length -= static_cast<std::size_t>(done);
  }
}

void write_fd(int fd, const char* text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  write_fd(fd, text, length);
}

void crash_report(const char* text) {
  // Taking the descriptor first means two threads dying at once write one record, not two.
  const int fd = crash_fd.exchange(-1);
  if (fd < 0) return;
  write_fd(fd, "CRITICAL crash: ", 16);
  write_fd(fd, text);
  if (crash_context[0] != 0) {
    write_fd(fd, " [", 2);
    write_fd(fd, crash_context);
    write_fd(fd, "]", 1);
  }
  write_fd(fd, "\nsession end: crashed\n", 22);
}

void restore_default(int signal) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void on_signal(int signal) {
  const char* text = "fatal signal";
  switch (signal) {
    case SIGSEGV:
      text = "invalid memory access (SIGSEGV)";
      break;
    case SIGABRT:
      text = "aborted (SIGABRT)";
      break;
    case SIGFPE:
      text = "arithmetic fault (SIGFPE)";
      break;
    case SIGILL:
      text = "illegal instruction (SIGILL)";
      break;
    default:
      break;
  }
  crash_report(text);
  // The signal stays blocked until this handler returns, so the raised one is delivered right
  // after with the default action: the process dies by the signal it got. A fault that was not
  // raised recurs on return and meets the default action the same way.
  restore_default(signal);
  raise(signal);
}

[[noreturn]] void on_terminate() {
  if (const std::exception_ptr in_flight = std::current_exception()) {
    try {
      std::rethrow_exception(in_flight);
    } catch (const std::exception& error) {
      crash_report(error.what());
    } catch (...) {
      crash_report("uncaught exception");
    }
  } else {
    crash_report("uncaught exception");
  }
  restore_default(SIGABRT);  // the abort below must not write a second record
  std::abort();
}

void catch_crashes() {
  alignas(16) static char stack[65536];
  std::set_terminate(on_terminate);
  stack_t alternate;
  std::memset(&alternate, 0, sizeof alternate);
  alternate.ss_sp = stack;
  alternate.ss_size = sizeof stack;
  sigaltstack(&alternate, nullptr);
  for (const int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    sigaction(signal, &action, nullptr);
  }
}

// The old log is read as any file a user can place: a FIFO, a device or a link to /dev/zero
// named like a log would otherwise block the start or read without end. Only its end is read,
// since the closing line is the last one written.
constexpr std::uint64_t kOldLogLimit = 64 << 20;
constexpr std::uint64_t kOldLogTail = 4096;

}  // namespace

std::string previous_session_problem(const fs::path& path) {
  const UserFile tail = read_user_file_tail(path.string(), kOldLogLimit, kOldLogTail);
  if (tail.state == FileRead::kMissing) return {};
  if (tail.state == FileRead::kRefused)
    return "the previous session's log was not checked: " + tail.reason;
  if (log_shows_session_end(std::string_view(reinterpret_cast<const char*>(tail.bytes.data()),
                                             tail.bytes.size())))
    return {};
  return "the previous session never ended (killed, hung, or lost power): " +
         path.filename().string();
}

namespace {

void report_formatted(Severity severity, const char* source, const char* format,
                      std::va_list args) {
  // One stack buffer: a message is cut at kMessageLimit bytes anyway, so a longer one (a cell of
  // a whole file quoted in it) is never formatted at its full length.
  char buffer[kMessageLimit + 1];
  buffer[0] = 0;
  const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (length > static_cast<int>(kMessageLimit)) {
    // The buffer holds the first kMessageLimit bytes; the cut says how long the message was.
    const std::string_view kept(buffer, kMessageLimit);
    report(severity, source,
           cut_note(kept.substr(0, cut_point(kept, kMessageLimit - kCutNoteRoom)),
                    static_cast<std::size_t>(length)));
    return;
  }
  report(severity, source, buffer);
}

// Writes one report to the open log only (counted, folded with its repeats, within the cap).
// False when the log is closed or full and the line was only counted.
bool log_line(Severity severity, std::string_view source, std::string_view message);

}  // namespace

bool log_shows_session_end(std::string_view tail) {
  constexpr std::string_view kEnd = "session end:";
  for (std::size_t at = tail.find(kEnd); at != std::string_view::npos;
       at = tail.find(kEnd, at + 1)) {
    if (at == 0 || tail[at - 1] == '\n') return true;
  }
  return false;
}

void set_clock(const Clock& clock) {
  Log& log = the_log();
  std::lock_guard lock(log.mutex);
  log.clock = clock;
}

bool start(const fs::path& dir, std::string_view product, Limits limits) {
  stop();
  Log& log = the_log();
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The session goes on without a log, but the player hears why there is none.
  if (!fs::is_directory(dir, ec)) {
    report(Severity::Warning, "session",
           dir.string() + " is not a folder: this session keeps no log");
    return false;
  }

  std::vector<fs::path> old_logs;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("tamrok-", 0) == 0 && it->path().extension() == ".log") {
      old_logs.push_back(it->path());
    }
  }
  std::sort(old_logs.begin(), old_logs.end());

  Clock clock;
  {
    std::lock_guard lock(log.mutex);
    clock = log.clock;
  }
  const std::int64_t wall_ms = clock.wall_ms ? clock.wall_ms() : system_wall_ms();
  const std::int64_t wall_s = wall_ms >= 0 ? wall_ms / 1000 : (wall_ms - 999) / 1000;
  const int millis = static_cast<int>(wall_ms - wall_s * 1000);
  std::tm local{};
  (clock.local_time ? clock.local_time : system_local_time)(static_cast<std::time_t>(wall_s),
                                                            &local);
  char stamp[64];
  char started[64];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S", &local);
  char millis_text[8];
  std::snprintf(millis_text, sizeof millis_text, "%03d", millis);
  std::string name = std::string("tamrok-") + stamp + "-" + millis_text;
  // Names sort by time; two logs in one millisecond (or a clock set back) still sort after the
  // newest, so the previous-session check and the pruning always find the right files.
  if (!old_logs.empty() && !(name + ".log" > old_logs.back().filename().string())) {
    name = old_logs.back().stem().string() + "a";
  }
  const fs::path path = dir / (name + ".log");
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  if (file == nullptr) {
    report(Severity::Warning, "session",
           "cannot create " + path.string() + ": " + std::strerror(errno) +
               "; this session keeps no log");
    return false;
  }

  {
    std::lock_guard lock(log.mutex);
    log.file = file;
    log.path = path.string();
    log.limits = limits;
    log.bytes_written = 0;
    log.full = false;
    log.dropped = 0;
    log.start_ns = monotonic_now(log);
    log.repeats.clear();
    log.counts[0] = log.counts[1] = log.counts[2] = 0;
    const char* home = std::getenv("HOME");
    log.home = home ? home : "";
    write_out(file, std::string(product) + ", " + started + "\n", log);
    write_out(file, kLegend, log);
    crash_fd.store(fileno(file));
  }

  catch_crashes();

  if (!old_logs.empty()) {
    const std::string problem = previous_session_problem(old_logs.back());
    if (!problem.empty()) report(Severity::Error, "session", problem);
  }
  if (limits.keep > 0) {
    const std::size_t keep_old = static_cast<std::size_t>(limits.keep) - 1;
    for (std::size_t i = 0; i + keep_old < old_logs.size(); ++i) {
      fs::remove(old_logs[i], ec);
    }
  }
  return true;
}

void stop() {
  Log& log = the_log();
  std::lock_guard lock(log.mutex);
  if (log.file == nullptr) return;
  log.full = false;
  for (const auto& [key, count] : log.repeats) {
    if (count > 1) {
      std::string line = "repeated ";
      line += std::to_string(count);
      line += " times: ";
      line += key;
      line += '\n';
      write_out(log.file, line, log);
    }
  }
  if (log.dropped > 0) {
    write_out(log.file, "log full: " + std::to_string(log.dropped) + " reports were only counted\n",
              log);
  }
  std::string summary = "session end: ";
  summary += std::to_string(log.counts[2]);
  summary += " critical, ";
  summary += std::to_string(log.counts[1]);
  summary += " errors, ";
  summary += std::to_string(log.counts[0]);
  summary += " warnings\n";
  write_out(log.file, summary, log);
  crash_fd.store(-1);
  std::fclose(log.file);
  log.file = nullptr;
}

bool active() {
  Log& log = the_log();
  std::lock_guard lock(log.mutex);
  return log.file != nullptr;
}

std::string current_file() {
  Log& log = the_log();
  std::lock_guard lock(log.mutex);
  return log.path;
}

void info(std::string_view text) {
  Log& log = the_log();
  std::lock_guard lock(log.mutex);
  if (log.file == nullptr) return;
  write_out(log.file, std::string(text) + "\n", log);
}

// File text quoted in a line (a column name, a cell, a folder's name, a path given on the command
// line) can hold a line feed that would forge a line or an escape sequence that would drive the
// terminal, so control characters are shown as escapes once, here; and a line is cut, so that a
// value of megabytes costs no more than its first kilobyte.
std::string terminal_text(std::string_view text) {
  // The cut leaves room for its note, so that the line stays within the limit.
  if (text.size() <= kMessageLimit) return printable(text, false);
  return printable(cut_text(text, kMessageLimit - kCutNoteRoom), false);
}

std::string terminal_line(std::string_view text) {
  return "tamrok: " + terminal_text(text) + "\n";
}

namespace {

// Writes text that terminal_text has made fit: a second pass would cut its cut again.
void write_console(const std::string& fitted) {
  const std::string line = "tamrok: " + fitted + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// "label: text" within one message, each half cut on its own, so that the cut of a long warning
// still says how long the warning was.
constexpr std::size_t kLabelHalf = (kMessageLimit - 2) / 2 - kCutNoteRoom;
std::string labelled(std::string_view label, std::string_view text) {
  return terminal_text(cut_text(label, kLabelHalf) + ": " + cut_text(text, kLabelHalf));
}

}  // namespace

void say(std::string_view text) {
  write_console(terminal_text(text));
}

void print_line(std::FILE* stream, std::string_view text) {
  const std::string line = terminal_text(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

void notice(std::string_view text) {
  const std::string line = terminal_text(text);
  write_console(line);
  info(line);
}

// Every report passes here on its way to the terminal and the log.
void report(Severity severity, std::string_view source, std::string_view message) {
  const std::string text = terminal_text(message);
  write_console(text);
  log_line(severity, source, text);
}

bool log_only(Severity severity, std::string_view source, std::string_view message) {
  return log_line(severity, source, terminal_text(message));
}

void warn_lines(std::string_view source, std::string_view label,
                const std::vector<std::string>& warnings, std::size_t unlisted) {
  const std::size_t total = warnings.size() + unlisted;
  if (warnings.empty()) return;
  // Each warning is cut before it meets the label, so that a warning quoting a whole file costs
  // its first kilobyte only.
  if (total == 1) {
    const std::string text = labelled(label, warnings.front());
    write_console(text);
    log_line(Severity::Warning, source, text);
    return;
  }
  std::string console =
      labelled(label, std::to_string(total) + " warnings, the first: " +
                          cut_text(warnings.front(), kLabelHalf - 2 * kCutNoteRoom));
  // The log is written first, so that the terminal line says how many it really kept: a full
  // log only counts them.
  std::size_t kept = 0;
  for (const std::string& warning : warnings) {
    kept += log_line(Severity::Warning, source, labelled(label, warning));
  }
  if (unlisted > 0 && kept == warnings.size()) {
    log_line(Severity::Warning, source,
             labelled(label, std::to_string(unlisted) + " more warnings, counted but not listed"));
  }
  if (kept == total) {
    console += " (every one is in the log)";
  } else if (kept == warnings.size()) {
    console += " (the first " + std::to_string(kept) + " are in the log, the rest counted)";
  } else if (kept > 0) {
    console += " (" + std::to_string(kept) + " of them in the log, which is full)";
  } else if (active()) {
    console += " (the log is full: none of them is in it)";
  } else {
    console += " (the others are not shown: " + std::string(kNoLogNote) + ")";
  }
  write_console(console);
}

void warn_detail(std::string_view source, std::string_view message, std::string_view detail) {
  const std::string text = terminal_text(message);
  const bool logged = log_line(Severity::Warning, source,
                               text + ": " + printable(cut_text(detail, kDetailLimit), false));
  if (logged) {
    write_console(text + " (see the log)");
  } else if (active()) {
    write_console(text);
  } else {
    write_console(text + " (" + std::string(kNoLogNote) + ")");
  }
}

namespace {

bool log_line(Severity severity, std::string_view source, std::string_view message) {
  Log& log = the_log();
  std::lock_guard lock(log.mutex);
  if (log.file == nullptr) return false;

  // Only the file sees "~": paths under the user's home folder stay readable without naming
  // the user.
  std::string text;
  std::size_t from = 0;
  if (!log.home.empty()) {
    for (std::size_t at = message.find(log.home); at != std::string_view::npos;
         at = message.find(log.home, from)) {
      text += message.substr(from, at - from);
      text += '~';
      from = at + log.home.size();
    }
  }
  text += message.substr(from);

  const int level = static_cast<int>(severity);
  ++log.counts[level];
  if (log.full && severity != Severity::Critical) {
    ++log.dropped;
    return false;
  }

  const std::string key = std::string(kLevelWords[level]) + " " + std::string(source) + ": " + text;
  if (log.repeats[key]++ > 0) return true;

  const std::int64_t elapsed_s =
      std::max<std::int64_t>(0, monotonic_now(log) - log.start_ns) / 1'000'000'000;
  char elapsed[48];
  std::snprintf(elapsed, sizeof elapsed, "%02lld:%02d:%02d",
                static_cast<long long>(elapsed_s / 3600), static_cast<int>(elapsed_s / 60 % 60),
                static_cast<int>(elapsed_s % 60));
  std::string line = std::string(elapsed) + " " + key;
  if (!log.context.empty()) line += " [" + log.context + "]";
  line += "\n";

  const std::uint64_t cap = log.limits.max_bytes;
  const std::uint64_t allowance =
      severity == Severity::Critical ? cap : (cap >= kCriticalReserve ? cap - kCriticalReserve : 0);
  if (log.bytes_written + line.size() <= allowance) {
    write_out(log.file, line, log);
    return true;
  }
  if (!log.full) write_out(log.file, kLogFull, log);
  log.full = true;
  ++log.dropped;
  return false;
}

}  // namespace

void warnf(const char* source, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  report_formatted(Severity::Warning, source, format, args);
  va_end(args);
}

void errorf(const char* source, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  report_formatted(Severity::Error, source, format, args);
  va_end(args);
}

void criticalf(const char* source, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  report_formatted(Severity::Critical, source, format, args);
  va_end(args);
}

void set_context(std::string_view text) {
  Log& log = the_log();
  std::lock_guard lock(log.mutex);
  log.context = std::string(text);
  const std::size_t length = std::min(text.size(), sizeof crash_context - 1);
  std::memcpy(crash_context, text.data(), length);
  crash_context[length] = 0;
}

void write_crash_for_test(const char* text) {
  Log& log = the_log();
  std::lock_guard lock(log.mutex);
  if (log.file != nullptr) std::fflush(log.file);
  crash_report(text);
}

}  // namespace tamrok::debug_log
