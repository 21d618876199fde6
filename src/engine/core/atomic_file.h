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
// removed. A replaced file keeps its permission bits; a new one gets those a plain fopen would
// give (0666 & ~umask). A symlink at path is replaced by a plain file: the program's own files
// (archives, caches, the stored ROM) are rebuilt from scratch. Never throws, never logs.
bool WriteFileAtomic(const std::string& path, const std::uint8_t* data, std::uint64_t length,
                     std::string* error = nullptr);
bool WriteFileAtomic(const std::string& path, const std::vector<std::uint8_t>& bytes,
                     std::string* error = nullptr);

// Whether one of the program's own files (an archive, its sidecar) may be replaced at path:
// only a regular file, a folder (which the writer then fails on) or nothing stands there. A link,
// a FIFO or a device was put there by someone else, and replacing it would silently drop what the
// user arranged, so it is left alone: false with *error "<path> is a symbolic link: not
// replaced" (or "is not a regular file: not replaced").
bool OwnFileReplaceable(const std::string& path, std::string* error = nullptr);

// Why a file the program makes whole at the end of a run (a fixture's recording) could not be
// put at path, checked before the run so that a long run is not spent for nothing; "" when it
// can. The reasons, each naming the path: a symbolic link, a FIFO or a device stands there (the
// user put it there: never replaced), a folder stands there, the file there is read-only, its
// folder is missing, is no folder, or cannot be written (no write permission bit, or the system's
// reason when a trial file cannot be made there).
std::string OutputFileProblem(const std::string& path);

// Why no file can be made in folder, "" when one can, the folder named as `what` names it: it is missing, is no folder, has no write
// permission bit (which holds for the superuser too), or a trial file cannot be made there (the
// system's reason).
std::string FolderWriteProblem(const std::string& folder, const std::string& what = "the folder");

// What WriteUserFileAtomic did.
enum class UserFileWrite {
  kWritten,
  kReadOnly,    // the target exists and its owner made it unwritable: left as it is
  kNotRegular,  // a directory, device, FIFO or link loop stands there: left as it is
  kFailed,      // as WriteFileAtomic's failures; the target is unchanged
};

// For the files the user edits and may have arranged by hand (the settings file, save slots,
// the save store): a symlink is written through to its final target, the temporary file made
// in the target's folder so the rename stays on one file system, and a target without any
// write permission bit (or one this process may not write) is not replaced. Only a regular file
// or a missing one is written: a device node, a FIFO or a directory reached through a link (or
// standing at the path) is never swapped for a regular file. *error as WriteFileAtomic; for
// kReadOnly "<path> is read-only", for kNotRegular "<path> is not a regular file" or the reason
// the link cannot be followed.
UserFileWrite WriteUserFileAtomic(const std::string& path, const std::uint8_t* data,
                                  std::uint64_t length, std::string* error = nullptr);

// The file a chain of symlinks at path ends at (path itself when it is no link). Relative link
// texts count from the link's folder; a loop or a chain over 40 links gives path unchanged.
std::string ResolveSymlinks(const std::string& path);

}  // namespace tamrok
