#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamrok {

// Every file the program keeps (settings, saves, the stored ROM, archives, caches) is written
// beside its target under a temporary name, forced to disk and renamed over the target, so a
// failure at any point leaves the previous file as it was and a crash never leaves a
// half-written file under the target's name.

// path + "." + the process id + ".tmp": the pattern of this process's temporary names for
// path. The file actually written inserts six random characters before ".tmp"
// (P.4711.k3Zq0a.tmp) and is created exclusively, so a name planted in advance (a symlink, a
// file) is never opened, and two writers of one target never share a temporary file.
std::string AtomicTempPath(const std::string& path);

// True when path now holds exactly the given bytes. On failure, *error (when not null) gets
// "cannot create <temp>", "cannot write <temp>" or "cannot replace <path>", followed by ": "
// and the system's reason when there was one; the target is unchanged and the temporary file
// removed. The new file gets the permission bits a plain fopen would give (0666 & ~umask).
// Never throws, never logs.
bool WriteFileAtomic(const std::string& path, const std::uint8_t* data, std::uint64_t length,
                     std::string* error = nullptr);
bool WriteFileAtomic(const std::string& path, const std::vector<std::uint8_t>& bytes,
                     std::string* error = nullptr);

}  // namespace tamrok
