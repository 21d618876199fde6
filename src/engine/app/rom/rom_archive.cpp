#include "app/rom/rom_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>
#if defined(__APPLE__)
#include <xlocale.h>
#endif

#include <algorithm>
#include <cstring>
#include <limits>

namespace tamrok {
namespace {

constexpr std::uint64_t kUnknownSize = std::numeric_limits<std::uint64_t>::max();
constexpr std::size_t kChunk = 65536;
constexpr std::size_t kZipEndRecord = 22;

void set_error(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string amount(std::uint64_t bytes) {
  if (bytes % (1 << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// libarchive converts a 7z's UTF-16 names (and flagged zip names) into the locale's character
// set, which under the "C" locale mangles everything outside ASCII. A UTF-8 locale for the
// calling thread only, while libarchive runs, keeps the names exact without touching the
// process's locale.
class Utf8Names {
 public:
  Utf8Names() {
    static const locale_t utf8 = [] {
      for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "UTF-8"}) {
        if (locale_t made = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0))) return made;
      }
      return static_cast<locale_t>(0);
    }();
    if (utf8) previous_ = uselocale(utf8);
  }
  ~Utf8Names() {
    if (previous_) uselocale(previous_);
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  locale_t previous_ = static_cast<locale_t>(0);
};

std::string reader_error(struct archive* reader, const char* fallback) {
  return archive_reason(archive_error_string(reader), fallback);
}

// Next header; false at the end or on damage (*damaged then tells which, with *error).
bool next_header(struct archive* reader, struct archive_entry** entry, bool* damaged,
                 std::string* error) {
  const int result = archive_read_next_header(reader, entry);
  *damaged = false;
  if (result == ARCHIVE_OK || result == ARCHIVE_WARN) return true;  // WARN: a lossy name
  if (result == ARCHIVE_EOF) return false;
  *damaged = true;
  set_error(error, "damaged archive: " + reader_error(reader, "unreadable header"));
  return false;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > kUnknownSize - a ? kUnknownSize : a + b;
}

}  // namespace

std::string archive_reason(const char* text, const char* fallback) {
  std::string reason = text != nullptr ? text : "";
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
    reason.pop_back();
  }
  return reason.empty() ? std::string(fallback) : reason;
}

Container container_of(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' &&
      ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6))) {
    return Container::zip;
  }
  static constexpr std::uint8_t k7z[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};
  if (bytes.size() >= 6 && std::memcmp(bytes.data(), k7z, sizeof k7z) == 0) {
    return Container::seven_zip;
  }
  return Container::none;
}

PackedArchive::PackedArchive(std::span<const std::uint8_t> bytes, Container kind,
                             const ArchiveLimits& limits)
    : bytes_(bytes), kind_(kind), limits_(limits) {}

PackedArchive::~PackedArchive() {
  if (reader_) archive_read_free(reader_);
}

bool PackedArchive::start(std::string* error) {
  if (reader_) archive_read_free(reader_);
  next_header_ = 0;
  reader_ = archive_read_new();
  if (!reader_) {
    set_error(error, "out of memory for the archive reader");
    return false;
  }
  // Only the one format the signature named: a zip never falls back to the streaming reader,
  // which would have to inflate every member just to find the next one.
  if (kind_ == Container::zip) {
    archive_read_support_format_zip_seekable(reader_);
  } else {
    archive_read_support_format_7zip(reader_);
  }
  if (archive_read_open_memory(reader_, bytes_.data(), bytes_.size()) != ARCHIVE_OK) {
    set_error(error, "damaged archive: " + reader_error(reader_, "cannot open"));
    archive_read_free(reader_);
    reader_ = nullptr;
    return false;
  }
  return true;
}

std::unique_ptr<PackedArchive> PackedArchive::open(std::span<const std::uint8_t> bytes,
                                                   const ArchiveLimits& limits,
                                                   std::string* error) {
  const Container kind = container_of(bytes);
  if (kind == Container::none) {
    set_error(error, "not a zip or 7z archive");
    return nullptr;
  }
  std::unique_ptr<PackedArchive> packed(new PackedArchive(bytes, kind, limits));
  // A zip that starts with its end record holds nothing; libarchive does not recognise it.
  if (kind == Container::zip && bytes[2] == 5) {
    const bool empty =
        bytes.size() >= kZipEndRecord &&
        std::all_of(bytes.begin() + 8, bytes.begin() + 12, [](std::uint8_t b) { return b == 0; });
    if (!empty) {
      set_error(error, "damaged archive: a zip end record that lists members");
      return nullptr;
    }
    return packed;
  }
  Utf8Names names;
  if (!packed->start(error)) return nullptr;
  struct archive_entry* entry = nullptr;
  bool damaged = false;
  std::size_t header = 0;
  while (next_header(packed->reader_, &entry, &damaged, error)) {
    if (archive_entry_filetype(entry) == AE_IFREG) {
      ArchiveMember member;
      const char* utf8 = archive_entry_pathname_utf8(entry);
      const char* raw = utf8 ? utf8 : archive_entry_pathname(entry);
      member.name = raw ? raw : "";
      member.size = archive_entry_size_is_set(entry)
                        ? static_cast<std::uint64_t>(archive_entry_size(entry))
                        : kUnknownSize;
      member.header = header;
      packed->members_.push_back(std::move(member));
    }
    ++header;
  }
  if (damaged) return nullptr;
  packed->next_header_ = header;  // the listing walked to the end
  return packed;
}

std::optional<std::vector<std::uint8_t>> PackedArchive::extract(std::size_t index,
                                                                std::string* error) {
  const ArchiveMember& member = members_.at(index);
  if (member.size > limits_.member) {
    set_error(error, member.name + " is larger than " + amount(limits_.member));
    return std::nullopt;
  }
  Utf8Names names;
  if (!reader_ || member.header < next_header_) {
    if (!start(error)) return std::nullopt;
  }

  // What the decoder produces to hand this member over: in a zip only the member itself; in a
  // 7z every member between the reader's position and this one, which is decoded either way:
  // inside one solid folder by the format, across folders by the skip workaround below.
  std::uint64_t cost = member.size;
  if (kind_ == Container::seven_zip) {
    cost = 0;
    for (const ArchiveMember& other : members_) {
      if (other.header >= next_header_ && other.header <= member.header) {
        cost = saturating_add(cost, other.size);
      }
    }
  }
  if (cost > limits_.total - spent_) {
    over_budget_ = true;
    set_error(error, "the archive is too large: it unpacks to more than " + amount(limits_.total));
    return std::nullopt;
  }
  spent_ += cost;

  struct archive_entry* entry = nullptr;
  bool damaged = false;
  if (chunk_.empty()) chunk_.resize(kChunk);
  std::vector<std::uint8_t>& chunk = chunk_;
  while (next_header_ <= member.header) {
    if (!next_header(reader_, &entry, &damaged, error)) {
      if (!damaged) set_error(error, "damaged archive: " + member.name + " is missing");
      next_header_ = std::numeric_limits<std::size_t>::max();  // start over next time
      return std::nullopt;
    }
    ++next_header_;
    if (next_header_ <= member.header && kind_ == Container::seven_zip) {
      // libarchive up to 3.7.4 loses its place when it skips a 7z member whose size is a
      // multiple of 64 KiB ("Truncated 7-Zip file body", libarchive pull request 2245), which
      // cartridge images always are. Decoding and dropping the member costs what the skip would.
      la_ssize_t got = 0;
      while ((got = archive_read_data(reader_, chunk.data(), chunk.size())) > 0) {
      }
      if (got < 0) {
        set_error(error, "damaged archive: " + reader_error(reader_, "cannot unpack"));
        next_header_ = std::numeric_limits<std::size_t>::max();
        return std::nullopt;
      }
    }
  }

  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(member.size));
  for (;;) {
    const la_ssize_t got = archive_read_data(reader_, chunk.data(), chunk.size());
    if (got == 0) break;
    if (got < 0) {
      set_error(error,
                "damaged archive: " + member.name + ": " + reader_error(reader_, "cannot unpack"));
      next_header_ = std::numeric_limits<std::size_t>::max();
      return std::nullopt;
    }
    // The directory's size was charged and capped; data that runs past it is a damaged or
    // hostile member, stopped before it can grow.
    if (static_cast<std::uint64_t>(got) > member.size - bytes.size()) {
      set_error(error, "damaged archive: " + member.name + " is longer than its recorded size");
      next_header_ = std::numeric_limits<std::size_t>::max();
      return std::nullopt;
    }
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  }
  if (bytes.size() != member.size) {
    set_error(error, "damaged archive: " + member.name + " is shorter than its recorded size");
    return std::nullopt;
  }
  return bytes;
}

}  // namespace tamrok
