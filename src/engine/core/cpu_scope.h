#pragma once

// A named CPU cost scope for diagnostics. It measures only while the environment variable
// TAMROK_GPU_CPU_TIMING is set (read once per process); a scope that stayed open for more than
// 0.5 ms prints "GPU CPU <name> t=<end ms> cost=<ms> ms frame=<n>" to standard error when it
// closes. Switched off it costs one flag test.

#include <cstdint>

namespace tamrok {

class CpuScope {
 public:
  // `name` must outlive the scope (a string literal).
  CpuScope(const char* name, std::uint64_t frame);
  ~CpuScope();
  CpuScope(const CpuScope&) = delete;
  CpuScope& operator=(const CpuScope&) = delete;

  // Whether TAMROK_GPU_CPU_TIMING was set when the process first asked.
  static bool enabled();

 private:
  const char* name_;
  std::uint64_t start_ns_;  // steady clock; 0 while timing is off
  std::uint64_t frame_;
};

}  // namespace tamrok
