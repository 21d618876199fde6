/*
 * Stores one derived payload per file behind a 100-byte text header and hands it back only while
 * that header still matches. Reader and writer both build the first two lines through key_lines,
 * so they agree on those bytes. A read checks the size, then the key, then the payload digest, and
 * any mismatch yields nothing.
 */
#include "core/derived_cache.h"

#include <cstring>
#include <fstream>

#include "core/atomic_file.h"
#include "core/sha1.h"

namespace tamrok {
namespace {

constexpr char kMagicLine[] = "tamrok-derived-v1\n";
constexpr std::size_t kMagicSize = sizeof(kMagicLine) - 1;  // 18
// 40 hex digits of SHA-1 and a newline: 18 + 41 = 59.
constexpr std::size_t kKeyEnd = kMagicSize + 41;            // 59
constexpr std::size_t kHeaderSize = kKeyEnd + 41;           // 100

// The first two lines: they depend on the key alone.
std::string key_lines(const std::string& key) {
  return std::string(kMagicLine) + to_hex(sha1(key)) + "\n";
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_derived_cache(const std::string& path,
                                                            const std::string& key) {
  if (path.empty()) return std::nullopt;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  // A failed tellg gives -1 and is refused here too. The lower bound keeps both compares and the
  // payload_size subtraction in range; exactly 100 bytes leaves a payload of 0.
  if (size < static_cast<std::streamoff>(kHeaderSize) ||
      static_cast<std::uint64_t>(size) > kDerivedCacheMaxFile) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> file(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(file.data()), size)) return std::nullopt;

  const std::string expected_key = key_lines(key);
  // Compares magic and key digest together, before the payload is hashed.
  if (std::memcmp(file.data(), expected_key.data(), kKeyEnd) != 0) return std::nullopt;
  const std::uint8_t* payload = file.data() + kHeaderSize;
  const std::size_t payload_size = file.size() - kHeaderSize;
  const std::string payload_line = to_hex(sha1(payload, payload_size)) + "\n";
  if (std::memcmp(file.data() + kKeyEnd, payload_line.data(), 41) != 0) return std::nullopt;

  // Shifts the payload to the front, reusing the buffer instead of allocating another.
  file.erase(file.begin(), file.begin() + kHeaderSize);
  return file;
}

void write_derived_cache(const std::string& path, const std::string& key,
                         const std::vector<std::uint8_t>& payload) {
  if (path.empty()) return;
  const std::string header = key_lines(key) + to_hex(sha1(payload)) + "\n";
  std::vector<std::uint8_t> file;
  file.reserve(header.size() + payload.size());
  file.insert(file.end(), header.begin(), header.end());
  file.insert(file.end(), payload.begin(), payload.end());
  WriteFileAtomic(path, file, nullptr);
}

}  // namespace tamrok
