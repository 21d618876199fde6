/*
 * Collects named timings in one shared Timing and passes them on as text. Marks, finished stages
 * and platform stages go through record, which makes the moment relative to the origin, appends an
 * entry and calls flush. Entries made before the debug log is active wait in the list until a
 * later flush finds it open. finish writes the summary and then sets the flag that makes record
 * selective.
 */
#include "core/startup_timing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/read_file.h"

namespace tamrok::startup {

namespace {

struct Entry {
  std::string name;
  double moment_ms;    // since the origin
  double duration_ms;  // 0 for a mark
};

std::int64_t system_monotonic_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Null selects the system clock. Atomic because now_ns reads it without taking the mutex.
std::atomic<std::int64_t (*)()> clock_ns{nullptr};

std::int64_t now_ns() {
  const auto clock = clock_ns.load();
  return clock ? clock() : system_monotonic_ns();
}

double now_ms() {
  return static_cast<double>(now_ns()) / 1'000'000.0;
}

// Made before main, so the origin is as close to the process start as this program can see.
// Never destroyed: background threads may still record while statics are torn down at exit.
struct Timing {
  bool finished = false;
  // Must stay declared above origin_ms, whose initializer reads it.
  std::int64_t process_start_ns = system_monotonic_ns();
  double origin_ms = static_cast<double>(process_start_ns) / 1'000'000.0;
  // Index of the first entry not yet in the debug log; entries before it are never sent again.
  std::size_t copied = 0;
  bool verbose = false;
  std::vector<Entry> entries;
  // Recursive: recording calls flush, which takes it again. Always taken before the debug
  // log's mutex, never after.
  std::recursive_mutex mutex;
};

Timing& timing() {
  static Timing& state = *new Timing;
  return state;
}

// Forces the state into being during static initialization; otherwise the origin would be the time
// of the first call.
[[maybe_unused]] const bool kOriginTaken = (timing(), true);

void print(const Entry& entry) {
  std::fprintf(stderr, "startup: %.3f ms: %s (%.3f ms)\n", entry.moment_ms, entry.name.c_str(),
               entry.duration_ms);
}

void record(const char* name, double moment_ms, double duration_ms) {
  Timing& t = timing();
  std::lock_guard lock(t.mutex);
  // After the first frame, start-up is over; only background work is still worth a line.
  if (t.finished && (std::strlen(name) < 10 || std::strstr(name, "background") == nullptr)) {
    return;
  }
  // With an origin of 1000 ms, a moment of 1250 ms is stored as 250.
  const double moment = moment_ms - t.origin_ms;
  t.entries.push_back({name, moment, duration_ms});
  if (t.verbose) print(t.entries.back());
  flush();
}

}  // namespace

void begin() {
  Timing& t = timing();
  std::lock_guard lock(t.mutex);
  record("process start", t.origin_ms, 0.0);
  record("native main", now_ms(), 0.0);
}

void set_verbose(bool verbose) {
  Timing& t = timing();
  std::lock_guard lock(t.mutex);
  // Only the change from off to on replays the list, so a repeated call prints nothing twice.
  if (verbose && !t.verbose) {
    for (const Entry& entry : t.entries) print(entry);
  }
  t.verbose = verbose;
}

void mark(const char* name) {
  record(name, now_ms(), 0.0);
}

void note(std::string_view text) {
  Timing& t = timing();
  std::lock_guard lock(t.mutex);
  if (t.verbose) {
    const std::string line = "tamrok: " + printable(text, false) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  debug_log::info(text);
}

void flush() {
  Timing& t = timing();
  std::lock_guard lock(t.mutex);
  // Returning before copied moves keeps the entries pending.
  if (!debug_log::active()) return;
  char line[256];
  for (; t.copied < t.entries.size(); ++t.copied) {
    const Entry& entry = t.entries[t.copied];
    std::snprintf(line, sizeof line, "startup: %.3f ms: %s (%.3f ms)", entry.moment_ms,
                  entry.name.c_str(), entry.duration_ms);
    debug_log::info(line);
  }
}

void finish() {
  Timing& t = timing();
  std::lock_guard lock(t.mutex);
  if (t.finished) return;
  // Has to precede setting finished, since this name lacks "background" and would be dropped.
  record("first frame presented", now_ms(), 0.0);
  // Sorts a copy: copied indexes entries in recording order.
  std::vector<Entry> longest = t.entries;
  std::stable_sort(longest.begin(), longest.end(),
                   [](const Entry& a, const Entry& b) { return a.duration_ms > b.duration_ms; });
  char summary[1024];
  int used = std::snprintf(summary, sizeof summary, "startup: total %.3f ms; top stages",
                           now_ms() - t.origin_ms);
  for (std::size_t i = 0; i < longest.size() && i < 5; ++i) {
    // snprintf returns the length it wanted, so a cut-off text can leave used at 1030; 1024 - 1030
    // would wrap to a huge size.
    if (used < 0 || static_cast<std::size_t>(used) >= sizeof summary) break;
    used += std::snprintf(summary + used, sizeof summary - static_cast<std::size_t>(used),
                          " %s=%.3f ms;", longest[i].name.c_str(), longest[i].duration_ms);
  }
  if (t.verbose) std::fprintf(stderr, "%s\n", summary);
  debug_log::info(summary);
  t.finished = true;
}

// Entries already stored keep their old offsets, so call this before recording.
void platform_origin(double ms) {
  Timing& t = timing();
  std::lock_guard lock(t.mutex);
  t.origin_ms = ms;
}

void platform_stage(const char* name, double moment_ms, double duration_ms) {
  record(name, moment_ms, duration_ms);
}

Stage::Stage(const char* name) : name_(name), start_ms_(now_ms()) {}

Stage::~Stage() {
  const double end_ms = now_ms();
  const double duration_ms = now_ms() - start_ms_;
  record(name_, end_ms, duration_ms);
}

void set_clock(std::int64_t (*monotonic_ns)()) {
  clock_ns.store(monotonic_ns);
}

// Reads the origin through now_ns, so a test clock must be set first.
void reset_for_test() {
  Timing& t = timing();
  std::lock_guard lock(t.mutex);
  t.finished = false;
  t.process_start_ns = now_ns();
  t.origin_ms = static_cast<double>(t.process_start_ns) / 1'000'000.0;
  t.copied = 0;
  t.verbose = false;
  t.entries.clear();
}

}  // namespace tamrok::startup
