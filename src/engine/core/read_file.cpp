#include "core/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tamrok {
namespace {

constexpr std::size_t kChunk = 65536;

// Closes the descriptor on every way out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

struct Outcome {
  UserFile file;
  bool cut = false;  // a read error ended the bytes early
};

Outcome read_outcome(const std::string& path, std::uint64_t max_bytes,
                     std::uint64_t tail_bytes = UINT64_MAX) {
  Outcome out;
  UserFile& result = out.file;
  const auto refuse = [&](std::string reason) {
    result.state = FileRead::kRefused;
    result.bytes.clear();
    result.bytes.shrink_to_fit();
    result.reason = std::move(reason);
    return out;
  };
  // Non-blocking, so that opening a FIFO with no writer returns at once instead of waiting; the
  // flag changes nothing for the regular files that are actually read.
  Fd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) {
    const int cause = errno;
    // A link to nothing is a file not yet written: the next save creates its target.
    if (cause == ENOENT) {
      result.state = FileRead::kMissing;
      result.reason = "cannot open " + path + ": " + std::strerror(cause);
      return out;
    }
    return refuse("cannot open " + path + ": " + std::strerror(cause));
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0)
    return refuse("cannot read " + path + ": " + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return refuse(path + " is not a regular file");
  const std::string too_large = path + " is larger than " + std::to_string(max_bytes) + " bytes";
  if (static_cast<std::uint64_t>(info.st_size) > max_bytes) return refuse(too_large);
  result.state = FileRead::kRead;
  const auto size = static_cast<std::uint64_t>(info.st_size);
  const bool tail = size > tail_bytes;
  if (tail && ::lseek(file.fd, static_cast<off_t>(size - tail_bytes), SEEK_SET) < 0)
    return refuse("cannot read " + path + ": " + std::strerror(errno));
  const std::uint64_t wanted = tail ? tail_bytes : max_bytes;
  result.bytes.reserve(static_cast<std::size_t>(std::min(size, wanted)));

  std::vector<std::uint8_t> chunk(kChunk);
  for (;;) {
    const ssize_t got = ::read(file.fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.reason = "cannot read " + path + ": " + std::strerror(errno);
      out.cut = true;
      break;
    }
    if (got == 0) break;
    // The file may grow while it is read; the cap holds for what is actually read, and a tail
    // ends where it was measured.
    const std::uint64_t room = wanted - result.bytes.size();
    if (static_cast<std::uint64_t>(got) > room && !tail) return refuse(too_large);
    const auto take = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(room, got));
    result.bytes.insert(result.bytes.end(), chunk.begin(), chunk.begin() + take);
    if (tail && result.bytes.size() == wanted) break;
  }
  return out;
}

}  // namespace

UserFile read_user_file(const std::string& path, std::uint64_t max_bytes) {
  return read_user_file_tail(path, max_bytes, UINT64_MAX);
}

UserFile read_user_file_tail(const std::string& path, std::uint64_t max_bytes,
                             std::uint64_t tail_bytes) {
  Outcome out = read_outcome(path, max_bytes, tail_bytes);
  if (out.cut) {
    std::string reason = std::move(out.file.reason);
    out.file = UserFile{FileRead::kRefused, {}, std::move(reason)};
  }
  return std::move(out.file);
}

std::vector<std::uint8_t> read_file(const std::string& path, std::uint64_t max_bytes,
                                    std::string* error) {
  Outcome out = read_outcome(path, max_bytes);
  if (error != nullptr && (out.file.state != FileRead::kRead || out.cut)) {
    *error = std::move(out.file.reason);
  }
  return std::move(out.file.bytes);
}

std::string printable(std::string_view text, bool escape_backslash) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' && escape_backslash) {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

std::size_t cut_point(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  // A continuation byte (10xxxxxx) at the cut belongs to a character begun before it: the cut
  // moves before that character's lead byte. Text that is no UTF-8 is cut where asked.
  const auto continuation = [&text](std::size_t at) {
    return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
  };
  std::size_t keep = limit;
  for (int i = 0; i < 3 && keep > 0 && continuation(keep); ++i) --keep;
  return continuation(keep) ? limit : keep;
}

std::string cut_text(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  return cut_note(text.substr(0, cut_point(text, limit)), text.size());
}

std::string cut_note(std::string_view kept, std::size_t whole_size) {
  std::string out(kept);
  out += "... (";
  out += std::to_string(whole_size);
  out += " bytes)";
  return out;
}

}  // namespace tamrok
