#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamrok {

// The largest file read_file takes unless told otherwise: 64 MiB, the largest cartridge image or
// packed ROM the program accepts, and far more than a save or a text file needs.
inline constexpr std::uint64_t kReadFileLimit = 0x4000000;

// The caps on the files a player or a mod places beside the program's own. Each is far above
// what the program ever writes or a hand-edited file needs, and far below what would exhaust
// memory once the file is parsed.
inline constexpr std::uint64_t kSlotFileLimit = 4 << 20;      // one save slot's text
inline constexpr std::uint64_t kStoreFileLimit = 64 << 10;    // saves/store.toml
inline constexpr std::uint64_t kSettingsFileLimit = 1 << 20;  // tamrok.toml
inline constexpr std::uint64_t kSramFileLimit = 1 << 20;      // a raw battery save (--sram)
inline constexpr std::uint64_t kMovieFileLimit = 64 << 20;    // an input movie (--inputs)

// What became of a read: the bytes, a file that is not there, or one that was refused.
enum class FileRead {
  kRead,     // the bytes are the file's (an empty file too)
  kMissing,  // nothing at the path, or a link to nothing: the caller starts as for a new file
  kRefused,  // not a regular file, too large, unreadable: `reason` says why; left untouched
};

struct UserFile {
  FileRead state = FileRead::kMissing;
  std::vector<std::uint8_t> bytes;
  std::string reason;  // for kRefused: the path and the cause, ready for one warning
};

// A file a user or a mod can place, read whole. Only regular files (symbolic links followed) of
// at most max_bytes are read, opened without blocking: a directory, a FIFO, a device or a file
// that grows past the cap while being read would otherwise crash the start, hang it for ever
// or exhaust memory. A read error in the middle refuses the file rather than passing on part of
// it, since a cut save or settings file read as whole would lose what follows the cut.
UserFile read_user_file(const std::string& path, std::uint64_t max_bytes);

// The last tail_bytes of a file read_user_file would take (the whole file when it is shorter):
// the same checks before any byte is read, so a FIFO, a device or a link to /dev/zero is refused
// at once, and a file within max_bytes costs no more than its tail however large it is.
UserFile read_user_file_tail(const std::string& path, std::uint64_t max_bytes,
                             std::uint64_t tail_bytes);

// read_user_file's bytes, for callers that treat every failure alike. The result is empty when
// the file is missing, cannot be opened, is not a regular file, is larger than max_bytes, or is
// empty; *error (when not null) then names the path and the cause (an empty file sets no
// error). A read error in the middle ends the result where it happened.
std::vector<std::uint8_t> read_file(const std::string& path,
                                    std::uint64_t max_bytes = kReadFileLimit,
                                    std::string* error = nullptr);

// Text from a file, fit for one log or terminal line: control characters (a line feed that
// would forge a log line, an escape that would drive the terminal) are written as \n, \t or
// \xHH, and a backslash as \\ (unless escape_backslash is false: the log's sink escapes every
// message again and must leave a quoting caller's escapes as they are).
std::string printable(std::string_view text, bool escape_backslash = true);

// The most of one value (a cell, a name, a number read from a file) that a message quotes: enough
// to find it in the file, where a whole 60 MB cell would make a 60 MB terminal line.
inline constexpr std::size_t kQuotedValueLimit = 64;

// `text` whole when it has at most `limit` bytes, else its first bytes (cut before a UTF-8
// character that would not fit whole) and "... (N bytes)". Only the kept prefix is copied, so the
// cost does not grow with the text.
std::string cut_text(std::string_view text, std::size_t limit);
// Where cut_text cuts: the size of the prefix it keeps.
std::size_t cut_point(std::string_view text, std::size_t limit);
// A kept prefix and the note cut_text adds: "kept... (whole_size bytes)". The note is at most
// kCutNoteRoom bytes.
inline constexpr std::size_t kCutNoteRoom = 32;
std::string cut_note(std::string_view kept, std::size_t whole_size);

// A value as a message quotes it: cut_text at kQuotedValueLimit.
inline std::string quote_prefix(std::string_view value) {
  return cut_text(value, kQuotedValueLimit);
}

}  // namespace tamrok
