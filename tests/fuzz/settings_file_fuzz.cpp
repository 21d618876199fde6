// The settings file reader and writer: whatever a file holds, every raw entry read from it comes
// back the same after a save and a load, and the written form is stable.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tamrok::Config first;
  first.from_toml(text);
  const std::string written = first.to_toml();
  tamrok::Config second;
  second.from_toml(written);
  if (second.raw_entries != first.raw_entries) {
    std::fprintf(stderr, "raw entries changed by a save and a load; written:\n%s\n",
                 written.c_str());
    std::abort();
  }
  if (second.to_toml() != written) {
    std::fprintf(stderr, "the written form is not stable:\n%s\n", written.c_str());
    std::abort();
  }
  return 0;
}
