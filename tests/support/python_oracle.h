#pragma once

// The independent python3 models some tests check the host's picture work against (plain
// python3, no packages): one run answers a list of commands.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tamrok::test {

// The answers of the model `script` (a path under the source tree, with its arguments) to
// `commands`, written one a line to its standard input; the model ends each answer with a line
// "=". Each answer is a list of lines, in order. Empty when python3 cannot run or the model
// answered another number of commands.
inline std::vector<std::vector<std::string>> python_oracle(
    const std::string& script, const std::vector<std::string>& commands) {
  char path[] = "/tmp/tamrok_oracle_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  std::string input;
  for (const std::string& c : commands) input += c + "\n";
  const bool written = write(fd, input.data(), input.size()) == static_cast<ssize_t>(input.size());
  close(fd);
  std::vector<std::vector<std::string>> answers;
  if (written) {
    const std::string command =
        "python3 -S " TAMROK_SOURCE_DIR "/" + script + " < " + std::string(path);
    if (FILE* pipe = popen(command.c_str(), "r")) {
      std::vector<std::string> lines;
      std::string line;
      char buffer[8192];
      while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        line += buffer;
        if (line.back() != '\n') continue;
        line.pop_back();
        if (line == "=") {
          answers.push_back(std::move(lines));
          lines.clear();
        } else {
          lines.push_back(line);
        }
        line.clear();
      }
      pclose(pipe);
    }
  }
  unlink(path);
  if (answers.size() != commands.size()) answers.clear();
  return answers;
}

}  // namespace tamrok::test
