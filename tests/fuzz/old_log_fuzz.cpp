// The check a start makes on the newest old log of the logs folder, whose bytes anyone can have
// written: whatever they are, it ends without a fault, reads only the file's end, and calls the
// session ended exactly when a "session end:" line opens within the last 4 KiB.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/debug_log.h"
#include "fuzz_scratch.h"

namespace {

using tamrok::fuzz::check;

const std::filesystem::path& scratch() {
  static const std::filesystem::path path =
      tamrok::fuzz::scratch_path("old-log-fuzz", "tamrok-20200101-000000-003.log");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tamrok::fuzz::write_scratch(scratch(), data, size);

  const std::string problem = tamrok::debug_log::previous_session_problem(scratch());
  const std::string_view tail = bytes.substr(bytes.size() > 4096 ? bytes.size() - 4096 : 0);
  bool ended = false;
  for (std::size_t at = tail.find("session end:"); at != std::string_view::npos;
       at = tail.find("session end:", at + 1)) {
    ended |= at == 0 || tail[at - 1] == '\n';
  }
  check(ended == tamrok::debug_log::log_shows_session_end(tail), "the tail reading disagrees");
  check(problem.empty() == ended, "an ended session reported, or an unended one passed");
  check(problem.find('\n') == std::string::npos, "the report is more than one line");
  return 0;
}
