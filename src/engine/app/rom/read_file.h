#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamrok::app {

// The largest file read_file takes unless told otherwise: 64 MiB, the largest cartridge image or
// packed ROM the program accepts, and far more than a save or a text file needs.
inline constexpr std::uint64_t kReadFileLimit = 0x4000000;

// A whole file into a byte vector. Only regular files (symbolic links followed) of at most
// max_bytes are read: a device, a FIFO or a file that grows past the limit while being read
// would otherwise never end or exhaust memory. The result is empty when the file is missing,
// cannot be opened, is not a regular file, is larger than max_bytes, or is empty; *error (when
// not null) then names the path and the cause (an empty file sets no error). A read error in
// the middle ends the result where it happened.
std::vector<std::uint8_t> read_file(const std::string& path,
                                    std::uint64_t max_bytes = kReadFileLimit,
                                    std::string* error = nullptr);

}  // namespace tamrok::app
