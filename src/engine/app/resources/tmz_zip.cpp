#include "app/resources/tmz_zip.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "app/rom/rom_archive.h"

namespace tamrok {
namespace {

la_ssize_t append_to(struct archive* /*writer*/, void* buffer, const void* data, std::size_t size) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(buffer);
  const auto* from = static_cast<const std::uint8_t*>(data);
  bytes->insert(bytes->end(), from, from + size);
  return static_cast<la_ssize_t>(size);
}

void set_problem(std::string* problem, std::string text) {
  if (problem) *problem = std::move(text);
}

// Little-endian fields of the zip records.
std::uint32_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return u16(b, at) | (u16(b, at + 2) << 16);
}

constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kDescriptorSignature = 0x08074B50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::uint32_t kFlagEncrypted = 1u << 0;
constexpr std::uint32_t kFlagDescriptor = 1u << 3;
constexpr std::uint32_t kStored = 0;
constexpr std::uint32_t kDeflated = 8;

struct CentralEntry {
  std::string name;
  std::uint32_t flags = 0;
  std::uint32_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t packed = 0;
  std::uint64_t size = 0;
  std::uint64_t local = 0;
};

// The end-of-central-directory record: the last one whose comment reaches the end of the bytes.
bool find_end(std::span<const std::uint8_t> bytes, std::size_t* at) {
  if (bytes.size() < kEndSize) return false;
  const std::size_t last = bytes.size() - kEndSize;
  const std::size_t first = last > 0xFFFF ? last - 0xFFFF : 0;
  for (std::size_t pos = last + 1; pos-- > first;) {
    if (u32(bytes, pos) == kEndSignature && pos + kEndSize + u16(bytes, pos + 20) == bytes.size()) {
      *at = pos;
      return true;
    }
  }
  return false;
}

// Runs the member's stored data through CRC-32 (inflating it first when deflated), never
// producing more than its recorded size.
bool check_data(std::span<const std::uint8_t> data, const CentralEntry& entry,
                std::string* problem) {
  if (entry.method == kStored) {
    if (entry.packed != entry.size) {
      set_problem(problem, entry.name + ": stored with two different sizes");
      return false;
    }
    if (crc32_z(0, data.data(), data.size()) != entry.crc) {
      set_problem(problem, entry.name + ": CRC-32 mismatch");
      return false;
    }
    return true;
  }
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
    set_problem(problem, "cannot start inflate");
    return false;
  }
  std::vector<std::uint8_t> chunk(0x10000);
  uLong crc = crc32_z(0, nullptr, 0);
  std::uint64_t produced = 0;
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());  // packed sizes are 32-bit here
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t got = chunk.size() - stream.avail_out;
    if (got > entry.size - produced) {
      status = Z_DATA_ERROR;
      break;
    }
    produced += got;
    crc = crc32_z(crc, chunk.data(), got);
    if (status == Z_BUF_ERROR && got != 0) status = Z_OK;  // room ran out, not input
  }
  const bool consumed_all = stream.avail_in == 0;
  inflateEnd(&stream);
  if (status != Z_STREAM_END || !consumed_all || produced != entry.size) {
    set_problem(problem, entry.name + ": damaged deflate data or wrong size");
    return false;
  }
  if (crc != entry.crc) {
    set_problem(problem, entry.name + ": CRC-32 mismatch");
    return false;
  }
  return true;
}

// Checks one member's records; *data_at gets where its data starts and *extent_end where its
// local record (header, data, descriptor) ends. The data itself is check_data's.
bool check_entry(std::span<const std::uint8_t> bytes, std::uint64_t directory_start,
                 const CentralEntry& entry, std::uint64_t* data_at, std::uint64_t* extent_end,
                 std::string* problem) {
  const auto fail = [&](const char* what) {
    set_problem(problem, entry.name + ": " + what);
    return false;
  };
  if (entry.flags & kFlagEncrypted) return fail("encrypted");
  if (entry.method != kStored && entry.method != kDeflated) return fail("unknown method");
  if (entry.local > directory_start || directory_start - entry.local < kLocalSize) {
    return fail("local header outside the archive");
  }
  const std::size_t local = static_cast<std::size_t>(entry.local);
  if (u32(bytes, local) != kLocalSignature) return fail("no local header");
  const std::uint32_t local_flags = u16(bytes, local + 6);
  const std::uint64_t name_size = u16(bytes, local + 26);
  const std::uint64_t extra_size = u16(bytes, local + 28);
  const std::uint64_t data_start = entry.local + kLocalSize + name_size + extra_size;
  if (data_start > directory_start || entry.packed > directory_start - data_start) {
    return fail("data outside the archive");
  }
  if (u16(bytes, local + 8) != entry.method ||
      std::string_view(reinterpret_cast<const char*>(bytes.data()) + local + kLocalSize,
                       name_size) != entry.name) {
    return fail("local header differs from the directory");
  }
  // Without a data descriptor the local fields must be the directory's. With one, a writer may
  // leave them 0, but the reader takes a non-zero local size as it stands: anything else than 0
  // or the directory's value would pass here and fail there.
  const auto local_agrees = [&](std::size_t at, std::uint64_t central) {
    const std::uint32_t value = u32(bytes, local + at);
    return value == central || ((local_flags & kFlagDescriptor) != 0 && value == 0);
  };
  if (!local_agrees(14, entry.crc) || !local_agrees(18, entry.packed) ||
      !local_agrees(22, entry.size)) {
    return fail("local header differs from the directory");
  }
  const std::size_t data = static_cast<std::size_t>(data_start);
  const std::size_t packed = static_cast<std::size_t>(entry.packed);
  *extent_end = data + packed;
  if (local_flags & kFlagDescriptor) {
    // Data descriptor: optional signature, then CRC-32 and the two sizes.
    std::size_t at = data + packed;
    if (directory_start - at >= 4 && u32(bytes, at) == kDescriptorSignature) at += 4;
    if (directory_start - at < 12 || u32(bytes, at) != entry.crc ||
        u32(bytes, at + 4) != entry.packed || u32(bytes, at + 8) != entry.size) {
      return fail("data descriptor differs from the directory");
    }
    *extent_end = at + 12;
  }
  *data_at = data;
  return true;
}

}  // namespace

ZipMemoryWriter::ZipMemoryWriter(int level, std::size_t reserve) {
  bytes_.reserve(reserve);
  writer_ = archive_write_new();
  if (!writer_) return;
  const std::string options =
      level <= 0 ? std::string("zip:compression=store")
                 : "zip:compression=deflate,zip:compression-level=" + std::to_string(level);
  // Unblocked: every byte goes straight to the buffer, with no padding after the end record.
  if (archive_write_set_format_zip(writer_) != ARCHIVE_OK ||
      archive_write_set_options(writer_, options.c_str()) != ARCHIVE_OK ||
      archive_write_set_bytes_per_block(writer_, 0) != ARCHIVE_OK ||
      archive_write_open(writer_, &bytes_, nullptr, append_to, nullptr) != ARCHIVE_OK) {
    archive_write_free(writer_);
    writer_ = nullptr;
  }
}

ZipMemoryWriter::~ZipMemoryWriter() {
  if (writer_) archive_write_free(writer_);
}

bool ZipMemoryWriter::add(std::string_view name, std::span<const std::uint8_t> bytes,
                          std::string* error) {
  const auto fail = [&](const char* fallback) {
    if (error) *error = archive_reason(writer_ ? archive_error_string(writer_) : nullptr, fallback);
    return false;
  };
  if (!writer_ || finished_) return fail("the zip is not open");
  archive_entry* entry = archive_entry_new();
  if (!entry) return fail("out of memory");
  archive_entry_set_pathname(entry, std::string(name).c_str());
  archive_entry_set_filetype(entry, AE_IFREG);
  archive_entry_set_perm(entry, 0644);
  archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
  archive_entry_set_mtime(entry, std::time(nullptr), 0);
  const int header = archive_write_header(writer_, entry);
  archive_entry_free(entry);
  if (header != ARCHIVE_OK) return fail("cannot write the header");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const la_ssize_t wrote = archive_write_data(writer_, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) return fail("cannot write the data");
    done += static_cast<std::size_t>(wrote);
  }
  if (archive_write_finish_entry(writer_) != ARCHIVE_OK) return fail("cannot end the member");
  return true;
}

bool ZipMemoryWriter::finish() {
  if (!writer_ || finished_) return false;
  finished_ = archive_write_close(writer_) == ARCHIVE_OK;
  return finished_;
}

bool validate_zip(std::span<const std::uint8_t> bytes, std::string* problem,
                  std::uint64_t max_unpacked) {
  // The readers go by the leading signature: bytes that begin as another format (a 7z header
  // before a zip's directory) are not read as a zip, so they are not one here either.
  if (container_of(bytes) != Container::zip) {
    set_problem(problem, "no zip signature at the start");
    return false;
  }
  std::size_t end = 0;
  if (!find_end(bytes, &end)) {
    set_problem(problem, "no end record");
    return false;
  }
  const std::uint32_t count = u16(bytes, end + 10);
  const std::uint64_t directory_size = u32(bytes, end + 12);
  const std::uint64_t directory_start = u32(bytes, end + 16);
  if (u16(bytes, end + 4) != 0 || u16(bytes, end + 6) != 0 || u16(bytes, end + 8) != count ||
      count == 0xFFFF || directory_start == 0xFFFFFFFF) {
    set_problem(problem, "a multi-disk or zip64 archive");
    return false;
  }
  if (directory_start > end || directory_size != end - directory_start) {
    set_problem(problem, "the central directory does not end at the end record");
    return false;
  }
  std::size_t at = static_cast<std::size_t>(directory_start);
  // Each member's local record, so that two directory entries can never share data (a small
  // file listing one big member many times would cost its size again per entry).
  struct Member {
    CentralEntry entry;
    std::uint64_t data_at = 0;
    std::uint64_t extent_end = 0;
  };
  std::vector<Member> members;
  members.reserve(count);
  std::uint64_t unpacked = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (end - at < kCentralSize || u32(bytes, at) != kCentralSignature) {
      set_problem(problem, "damaged central directory");
      return false;
    }
    const std::size_t name_size = u16(bytes, at + 28);
    const std::size_t tail = name_size + u16(bytes, at + 30) + u16(bytes, at + 32);
    if (end - at - kCentralSize < tail) {
      set_problem(problem, "damaged central directory");
      return false;
    }
    CentralEntry entry;
    entry.flags = u16(bytes, at + 8);
    entry.method = u16(bytes, at + 10);
    entry.crc = u32(bytes, at + 16);
    entry.packed = u32(bytes, at + 20);
    entry.size = u32(bytes, at + 24);
    entry.local = u32(bytes, at + 42);
    entry.name.assign(reinterpret_cast<const char*>(bytes.data()) + at + kCentralSize, name_size);
    if (entry.packed == 0xFFFFFFFF || entry.size == 0xFFFFFFFF || entry.local == 0xFFFFFFFF) {
      set_problem(problem, entry.name + ": zip64 member");
      return false;
    }
    // The reader's budget, charged before anything is inflated.
    unpacked += entry.size;
    if (unpacked > max_unpacked) {
      set_problem(problem,
                  "the archive unpacks to more than " + std::to_string(max_unpacked) + " bytes");
      return false;
    }
    Member member{std::move(entry)};
    if (!check_entry(bytes, directory_start, member.entry, &member.data_at, &member.extent_end,
                     problem)) {
      return false;
    }
    members.push_back(std::move(member));
    at += kCentralSize + tail;
  }
  if (at != end) {
    set_problem(problem, "the central directory holds more than its entries");
    return false;
  }
  // No two members may share bytes, checked before anything is inflated.
  std::vector<const Member*> by_place;
  by_place.reserve(members.size());
  for (const Member& member : members) by_place.push_back(&member);
  std::sort(by_place.begin(), by_place.end(),
            [](const Member* a, const Member* b) { return a->entry.local < b->entry.local; });
  for (std::size_t i = 1; i < by_place.size(); ++i) {
    if (by_place[i]->entry.local < by_place[i - 1]->extent_end) {
      set_problem(problem, by_place[i]->entry.name + ": shares its data with " +
                               by_place[i - 1]->entry.name);
      return false;
    }
  }
  for (const Member& member : members) {
    const auto data = bytes.subspan(static_cast<std::size_t>(member.data_at),
                                    static_cast<std::size_t>(member.entry.packed));
    if (!check_data(data, member.entry, problem)) return false;
  }
  // Last, what loading does: every member through the reader the program loads with. It reads
  // what the walk above passes over (extra fields, names), so only an archive that loads passes.
  ArchiveLimits limits;
  limits.member = std::min(limits.member, max_unpacked);
  limits.total = max_unpacked;
  std::string why;
  const std::unique_ptr<PackedArchive> reader = PackedArchive::open(bytes, limits, &why);
  if (!reader) {
    set_problem(problem, "the reader refuses the archive: " + why);
    return false;
  }
  for (std::size_t i = 0; i < reader->members().size(); ++i) {
    if (!reader->extract(i, &why)) {
      set_problem(problem, "the reader refuses a member: " + why);
      return false;
    }
  }
  return true;
}

}  // namespace tamrok
