#include "core/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string_view>
#include <system_error>

#include "core/debug_log.h"

namespace tamrok {
namespace {

// "<action> <path>" and, when the failing call left an error number, ": <reason>".
void report(std::string* error, const char* action, const std::string& path, int err) {
  if (error == nullptr) return;
  *error = std::string(action) + " " + path;
  if (err != 0) *error += std::string(": ") + std::strerror(err);
}

// Six characters from [0-9A-Za-z]: 62^6 names, drawn from a per-thread generator seeded once
// from the system's entropy source.
std::string random_suffix() {
  static constexpr char kAlphabet[] =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  thread_local std::mt19937_64 generator{[] {
    std::random_device device;
    return (std::uint64_t{device()} << 32) ^ device();
  }()};
  std::string suffix(6, '0');
  for (char& c : suffix) c = kAlphabet[generator() % (sizeof(kAlphabet) - 1)];
  return suffix;
}

// Creates a fresh temporary file for path with O_CREAT|O_EXCL, as mkstemp does, but with mode
// 0666 so the umask gives the new file the bits fopen would (mkstemp's fixed 0600 would
// outlive the rename). Returns the descriptor or -1 with errno set; *temp holds the last name
// tried.
int create_unique(const std::string& path, std::string* temp) {
  const std::string pattern = AtomicTempPath(path);  // P.4711.tmp
  const std::string stem = pattern.substr(0, pattern.size() - 4);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = stem + "." + random_suffix() + ".tmp";
    errno = 0;
    const int fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// write() may store less than asked (signals, the 2 GiB cap of one call on Linux): go on
// until everything is written or a call fails.
bool write_all(int fd, const std::uint8_t* data, std::uint64_t length) {
  while (length > 0) {
    const std::size_t chunk =
        length < (std::uint64_t{1} << 30) ? static_cast<std::size_t>(length) : std::size_t{1} << 30;
    errno = 0;
    const ssize_t written = ::write(fd, data, chunk);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) return false;
    data += written;
    length -= static_cast<std::uint64_t>(written);
  }
  return true;
}

// The folder part of path ("." for a bare name).
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The process id in a temporary file's name "<name>.<pid>.<6 characters>.tmp" made for `name`,
// or 0 when the entry is no such name.
pid_t temp_owner(std::string_view entry, std::string_view name) {
  constexpr std::string_view kTail = ".tmp";
  constexpr std::size_t kSuffix = 7;  // "." and six characters before ".tmp"
  if (!entry.starts_with(name) || !entry.ends_with(kTail)) return 0;
  entry.remove_prefix(name.size());
  entry.remove_suffix(kTail.size());
  if (entry.size() < kSuffix + 2 || entry[0] != '.' || entry[entry.size() - kSuffix] != '.') {
    return 0;
  }
  const std::string_view digits = entry.substr(1, entry.size() - kSuffix - 1);
  pid_t pid = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9' || pid > 99999999) return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// Temporary files that interrupted writes of path left beside it: those whose process is gone
// are removed, so that kills during writes do not pile them up. Only regular files named as
// this program names them go; a write in progress in a live process is left alone.
void remove_stale_temps(const std::string& path) {
  namespace fs = std::filesystem;
  const std::string folder = folder_of(path);
  const std::string name = fs::path(path).filename().string();
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    const pid_t owner = temp_owner(entry, name);
    if (owner <= 0 || owner == ::getpid()) continue;
    std::error_code kind_ec;
    if (!it->is_regular_file(kind_ec) || it->is_symlink(kind_ec)) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    ::unlink(it->path().c_str());
  }
}

// A rename is durable only once the folder holding the name is on disk too.
void sync_folder(const std::string& path) {
  const std::string folder = folder_of(path);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC);
  // The new content is in place either way; only its surviving a power cut is in doubt.
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  const int err = errno;
  if (fd >= 0) ::close(fd);
  // Said once a run: a file system that cannot sync folders says so on every write.
  static std::atomic<bool> said{false};
  if (!synced && !said.exchange(true)) {
    debug_log::warnf("file", "cannot sync the folder %s after writing %s: %s", folder.c_str(),
                     path.c_str(), std::strerror(err));
  }
}

}  // namespace

std::string AtomicTempPath(const std::string& path) {
  return path + "." + std::to_string(::getpid()) + ".tmp";
}

bool WriteFileAtomic(const std::string& path, const std::uint8_t* data, std::uint64_t length,
                     std::string* error) {
  remove_stale_temps(path);
  std::string temp;
  const int fd = create_unique(path, &temp);
  if (fd < 0) {
    report(error, "cannot create", temp, errno);
    return false;
  }

  auto fail_write = [&](int err, bool close_fd) {
    if (close_fd) ::close(fd);
    ::unlink(temp.c_str());
    report(error, "cannot write", temp, err);
    return false;
  };
  if (!write_all(fd, data, length)) return fail_write(errno, true);
  // The user's chmod of the file survives its replacement (a plain file made 0600 for privacy
  // must not come back 0644).
  struct stat old_file {};
  if (::stat(path.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode)) {
    errno = 0;
    if (::fchmod(fd, old_file.st_mode & 07777) != 0) return fail_write(errno, true);
  }
  errno = 0;
  if (::fsync(fd) != 0) return fail_write(errno, true);
  errno = 0;
  if (::close(fd) != 0) return fail_write(errno, false);

  errno = 0;
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    report(error, "cannot replace", path, err);
    return false;
  }
  sync_folder(path);
  return true;
}

bool WriteFileAtomic(const std::string& path, const std::vector<std::uint8_t>& bytes,
                     std::string* error) {
  return WriteFileAtomic(path, bytes.data(), bytes.size(), error);
}

bool OwnFileReplaceable(const std::string& path, std::string* error) {
  struct stat info {};
  // A folder is left to the writer, whose rename fails on it and says so.
  if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
    return true;
  if (error != nullptr) {
    *error = path + (S_ISLNK(info.st_mode) ? " is a symbolic link" : " is not a regular file") +
             ": not replaced";
  }
  return false;
}

std::string OutputFileProblem(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return path + " is a folder";
    std::string refusal;
    if (!OwnFileReplaceable(path, &refusal)) return refusal;
    if ((info.st_mode & 0222) == 0) return path + " is read-only";
  } else if (errno != ENOENT) {
    return path + ": " + std::strerror(errno);
  }
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return FolderWriteProblem(folder.empty() ? "." : folder);
}

std::string FolderWriteProblem(const std::string& folder, const std::string& what) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    return errno == ENOENT ? what + " " + folder + " is missing"
                           : what + " " + folder + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(info.st_mode)) return folder + " is not a folder";
  // The superuser may write into any folder, yet one without write bits says "leave me alone".
  if ((info.st_mode & 0222) == 0) return what + " " + folder + " is read-only";
  std::string trial;
  const int fd = create_unique((std::filesystem::path(folder) / "write-check").string(), &trial);
  if (fd < 0) return what + " " + folder + " cannot be written: " + std::strerror(errno);
  ::close(fd);
  ::unlink(trial.c_str());
  return {};
}

std::string ResolveSymlinks(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path at(path);
  // Linux's own limit on links followed in one lookup.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(at, ec))) return at.string();
    const fs::path target = fs::read_symlink(at, ec);
    if (ec) return path;
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  return path;
}

UserFileWrite WriteUserFileAtomic(const std::string& path, const std::uint8_t* data,
                                  std::uint64_t length, std::string* error) {
  const std::string target = ResolveSymlinks(path);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) {
    // A loop of links, or a link through something that is no folder: nothing to write through.
    report(error, "cannot write", path, errno);
    return UserFileWrite::kNotRegular;
  }
  if (exists && !S_ISREG(existing.st_mode)) {
    if (error != nullptr) *error = path + " is not a regular file";
    return UserFileWrite::kNotRegular;
  }
  if (exists) {
    // Permission bits are asked as well as access(): the superuser may write anything, yet a
    // file made 0444 says "leave me alone" whoever runs the program.
    if ((existing.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
      if (error != nullptr) *error = path + " is read-only";
      return UserFileWrite::kReadOnly;
    }
  }
  // A link into a folder that is gone would fail on the temporary file's name, which the user
  // never chose: the path the user knows and the missing folder are named instead.
  const std::string folder = std::filesystem::path(target).parent_path().string();
  if (!exists && !folder.empty() && !std::filesystem::is_directory(folder)) {
    if (error != nullptr) *error = "cannot write " + path + ": the folder " + folder + " is missing";
    return UserFileWrite::kFailed;
  }
  return WriteFileAtomic(target, data, length, error) ? UserFileWrite::kWritten
                                                      : UserFileWrite::kFailed;
}

}  // namespace tamrok
