/*
 * Times a stretch of code between constructor and destructor and prints a line to standard error
 * when it ran long. The stored start time doubles as the switch the destructor tests.
 */
#include "core/cpu_scope.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace tamrok {

namespace {

constexpr std::uint64_t kReportAboveNs = 500'000;

std::uint64_t steady_ns() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

}  // namespace

bool CpuScope::enabled() {
  static const bool on = std::getenv("TAMROK_GPU_CPU_TIMING") != nullptr;
  return on;
}

CpuScope::CpuScope(const char* name, std::uint64_t frame)
    : name_(name), start_ns_(enabled() ? steady_ns() : 0), frame_(frame) {}

CpuScope::~CpuScope() {
  if (start_ns_ == 0) return;
  const std::uint64_t end = steady_ns();
  const std::uint64_t cost = end - start_ns_;
  // A cost of exactly 500,000 ns stays silent; 750,000 ns prints as 0.750 ms.
  if (cost <= kReportAboveNs) return;
  std::fprintf(stderr, "GPU CPU %s t=%.3f cost=%.3f ms frame=%llu\n", name_,
               static_cast<double>(end) / 1e6, static_cast<double>(cost) / 1e6,
               static_cast<unsigned long long>(frame_));
}

}  // namespace tamrok
