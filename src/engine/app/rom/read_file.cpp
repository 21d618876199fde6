#include "app/rom/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tamrok::app {
namespace {

constexpr std::size_t kChunk = 65536;

void set_error(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Closes the descriptor on every way out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::vector<std::uint8_t> read_file(const std::string& path, std::uint64_t max_bytes,
                                    std::string* error) {
  std::vector<std::uint8_t> bytes;
  // Non-blocking, so that opening a FIFO with no writer returns at once instead of waiting; the
  // flag changes nothing for the regular files that are actually read.
  Fd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) {
    set_error(error, "cannot open " + path + ": " + std::strerror(errno));
    return bytes;
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    set_error(error, "cannot read " + path + ": " + std::strerror(errno));
    return bytes;
  }
  if (!S_ISREG(info.st_mode)) {
    set_error(error, path + " is not a regular file");
    return bytes;
  }
  const auto too_large = [&] {
    set_error(error, path + " is larger than " + std::to_string(max_bytes) + " bytes");
    return std::vector<std::uint8_t>();
  };
  if (static_cast<std::uint64_t>(info.st_size) > max_bytes) return too_large();
  bytes.reserve(static_cast<std::size_t>(info.st_size));

  std::vector<std::uint8_t> chunk(kChunk);
  for (;;) {
    const ssize_t got = ::read(file.fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      set_error(error, "cannot read " + path + ": " + std::strerror(errno));
      break;  // what was read so far stays
    }
    if (got == 0) break;
    // The file may grow while it is read; the limit holds for what is actually read.
    if (static_cast<std::uint64_t>(got) > max_bytes - bytes.size()) return too_large();
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  }
  return bytes;
}

}  // namespace tamrok::app
