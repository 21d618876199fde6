#pragma once

// How the asset generators write their outputs: to a temporary file beside the output, renamed
// over it once complete, so that a build stopped midway never leaves a half-written file that a
// later build would take as up to date. Header-only because the generators are single-file
// programs built for the host.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace tamrok_tools {

// Writes `bytes` to `path`; the error message, or empty on success.
inline std::string replace_file(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) return "cannot write " + temp;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    return "cannot rename " + temp + " to " + path + ": " + std::strerror(errno);
  }
  return {};
}

}  // namespace tamrok_tools
