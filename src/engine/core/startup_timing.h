#pragma once

// Start-up stage timing: named moments (mark) and scoped stages (Stage), each copied into the
// session debug log as "startup: <moment> ms: <name> (<duration> ms)" once that is open, and
// printed to standard error as well only when asked for (--verbose): a player's terminal is no
// place for them. finish() closes start-up with a summary of the longest stages; after it only
// records whose names contain "background" are kept. Callable from any thread.

#include <cstdint>
#include <string_view>

namespace tamrok::startup {

// Records "process start" at the origin and "native main" now. First thing in main.
void begin();
// Whether records and the summary also go to standard error; off at start. Turning it on prints
// the records made so far.
void set_verbose(bool verbose);
// Records a moment with no duration.
void mark(const char* name);
// A line about how the start went that no player needs (the renderer chosen, a cache hit): in
// the session debug log when it is open, on standard error only when verbose.
void note(std::string_view text);
// Copies the records not yet copied into the session debug log, when it is open.
void flush();
// First call only: records "first frame presented" and prints the total with the five longest
// stages.
void finish();

// For a platform layer that knows an earlier process start (milliseconds, monotonic scale).
void platform_origin(double ms);
// Records a stage measured elsewhere.
void platform_stage(const char* name, double moment_ms, double duration_ms);

// A scoped stage: recorded when it ends, with its end as the moment. `name` must outlive it
// (a string literal in practice).
class Stage {
 public:
  explicit Stage(const char* name);
  ~Stage();
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

 private:
  const char* name_;
  double start_ms_;
};

// The monotonic clock in nanoseconds; null puts the system's back. Tests also call
// reset_for_test, which forgets every record and takes the origin from the clock anew.
void set_clock(std::int64_t (*monotonic_ns)());
void reset_for_test();

}  // namespace tamrok::startup
