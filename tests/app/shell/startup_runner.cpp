#include "app/shell/startup_runner.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/temp_home.h"

namespace tamrok::test {
namespace {

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

ProgramRun run_program(const std::vector<std::string>& args, const std::string& scratch_dir) {
  const std::string errors = scratch_dir + "/stderr.txt";
  const std::string output = scratch_dir + "/stdout.txt";
  std::string command = quoted(TAMROK_BINARY);
  for (const std::string& arg : args) command += " " + quoted(arg);
  command += " </dev/null >" + quoted(output) + " 2>" + quoted(errors);
  const int raw = std::system(command.c_str());
  ProgramRun run;
  if (raw != -1 && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
  run.errors = read_text(errors);
  run.output = read_text(output);
  return run;
}

}  // namespace tamrok::test
