#pragma once

#include <string>
#include <vector>

namespace tamrok::test {

// The result of one run of the built program.
struct ProgramRun {
  int status = -1;     // exit status; -1 when it did not exit normally
  std::string errors;  // everything it wrote to standard error
  std::string output;  // everything it wrote to standard output
};

// Runs the tamrok binary with `args` (and the calling process's environment), capturing its
// standard output and error in `scratch_dir`.
ProgramRun run_program(const std::vector<std::string>& args, const std::string& scratch_dir);

}  // namespace tamrok::test
