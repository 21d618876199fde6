#pragma once

// The presentation trace: a CSV file of 64-bit hashes of every input of each presented view
// ("view,game_frame,component,bytes,hash"), written while TAMROK_PRESENTATION_TRACE names a
// file, to compare two runs and find where their pictures start to differ. Opened at start-up
// (start_trace), before the window; every operation does nothing while no file is open, and all
// but `begin` also wait for a view to have begun.

#include <cstdint>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "present/diagnostics/trace_hash.h"

namespace tamrok::presentation_diagnostics {

// One stamp's queued vertices in an influence layer: 8 floats per vertex (position x, y,
// colour r, g, b, a, texture u, v).
struct InfluenceBatch {
  const void* texture = nullptr;
  std::span<const float> vertices;
};

class Trace {
 public:
  Trace() = default;
  // Takes an open file (closed by `close`); null leaves the trace off.
  explicit Trace(std::FILE* out);
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  bool open() const { return out_ != nullptr; }
  // Starts writing to an open file (closed by `close`); writes the header line.
  void attach(std::FILE* out);

  void begin(std::uint64_t game_frame);
  void range(const char* name, const std::vector<std::int32_t>& items) {
    row(name, hash_range(items));
  }
  void range(const char* name, const std::vector<std::uint8_t>& items) {
    row(name, hash_range(items));
  }
  void range(const char* name, std::span<const std::uint32_t> items) {
    row(name, hash_range(items));
  }
  void write(const char* name, const Hash& hash) { row(name, hash); }
  // Remembers the content hash of a stamp texture (16-bit RGBA texels).
  void texture(const void* texture, std::span<const std::uint16_t> pixels);
  // Names the rows of the layer that `buffer` starts drawing: "Influence.<buffer>.<layer>".
  void influence_begin(const void* buffer, int layer);
  // At the end of the layer: its hash becomes the pending row of the buffer's current name,
  // written at the next `begin` and at exit, and repeated at every later view until replaced.
  void influence_end(const void* buffer, std::span<const InfluenceBatch> batches);
  // Writes the pending rows of an active view and closes the file.
  void close();

 private:
  void row(const std::string& name, const Hash& hash);
  void flush_pending();

  std::FILE* out_ = nullptr;
  std::uint64_t views_ = 0;
  std::uint64_t game_frame_ = 0;
  bool active_ = false;
  std::unordered_map<const void*, int> buffer_numbers_;
  std::unordered_map<const void*, std::string> buffer_names_;
  std::map<std::string, Hash> pending_;  // name order
  std::unordered_map<const void*, std::uint64_t> texture_hashes_;
};

// The process's trace (made on first use, closed at exit).
Trace& trace();

// Opens the trace file that TAMROK_PRESENTATION_TRACE names, if any. False after printing the
// system error for the path: the program then ends with status 2.
bool start_trace();

}  // namespace tamrok::presentation_diagnostics
