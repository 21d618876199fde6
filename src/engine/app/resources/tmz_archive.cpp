#include "app/resources/tmz_archive.h"

#include <mutex>
#include <set>
#include <span>
#include <string_view>

#include "app/resources/tmz_zip.h"
#include "app/rom/rom_archive.h"
#include "core/atomic_file.h"
#include "core/debug_log.h"
#include "core/read_file.h"
#include "core/sha1.h"
#include "core/startup_timing.h"

namespace tamrok {
namespace {

constexpr std::string_view kSidecarTag = "tmz-crc-v1 ";
constexpr const char* kSidecarSuffix = ".verified";

void set_error(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// The raw value of `key` in a flat JSON-like text: the first "key" followed by blanks and a colon
// (a value that spells a key's name is no key), then either a quoted text (no escapes) or a run
// of digits and minus signs.
std::optional<std::string> json_field(const std::string& text, const std::string& key) {
  const std::string needle = "\"" + key + "\"";
  std::size_t at = std::string::npos;
  for (std::size_t found = text.find(needle); found != std::string::npos;
       found = text.find(needle, found + 1)) {
    const std::size_t colon = text.find_first_not_of(" \t\n\r", found + needle.size());
    if (colon != std::string::npos && text[colon] == ':') {
      at = colon;
      break;
    }
  }
  if (at == std::string::npos) return std::nullopt;
  at = text.find_first_not_of(" \t\n\r", at + 1);
  if (at == std::string::npos) return std::nullopt;
  if (text[at] == '"') {
    const std::size_t close = text.find('"', at + 1);
    if (close == std::string::npos) return std::nullopt;
    return text.substr(at + 1, close - at - 1);
  }
  const std::size_t run_end = text.find_first_not_of("0123456789-", at);
  const std::size_t length = (run_end == std::string::npos ? text.size() : run_end) - at;
  if (length == 0) return std::nullopt;
  return text.substr(at, length);
}

// The whole file; empty when it is missing, unreadable, not a regular file or implausibly large.
std::vector<std::uint8_t> read_whole(const std::string& path) {
  return tamrok::read_file(path, kTmzFileLimit);
}

std::string sidecar_prefix(std::span<const std::uint8_t> archive) {
  return std::string(kSidecarTag) + to_hex(sha1(archive)) + "\n";
}

// The sidecar goes through the atomic writer too; a failure only costs a full check next time,
// but something not ours standing at its name is named, since it stays until the user moves it.
void write_sidecar(const std::string& path, const std::string& prefix, const TmzStamp& stamp) {
  std::string refusal;
  if (!OwnFileReplaceable(path + kSidecarSuffix, &refusal)) {
    // A start checks each archive more than once; what stands in the way is named once.
    static std::mutex mutex;
    static std::set<std::string> named;
    const std::lock_guard lock(mutex);
    if (named.insert(refusal).second) debug_log::warnf("resources", "%s", refusal.c_str());
    return;
  }
  const std::string text = prefix + tmz_stamp_json(stamp);
  WriteFileAtomic(path + kSidecarSuffix, reinterpret_cast<const std::uint8_t*>(text.data()),
                  text.size());
}

// The reader for an archive's bytes; null unless they are a zip libarchive can list.
std::unique_ptr<PackedArchive> open_zip(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || container_of(bytes) != Container::zip) return nullptr;
  return PackedArchive::open(bytes, ArchiveLimits{}, nullptr);
}

}  // namespace

std::string tmz_stamp_json(const TmzStamp& stamp) {
  return "{\"kind\": \"" + stamp.kind + "\", \"build\": \"" + stamp.build + "\", \"rom_sha1\": \"" +
         stamp.rom_sha1 + "\"}\n";
}

std::optional<TmzStamp> parse_tmz_stamp(const std::string& text) {
  std::optional<std::string> kind = json_field(text, "kind");
  std::optional<std::string> build = json_field(text, "build");
  std::optional<std::string> rom_sha1 = json_field(text, "rom_sha1");
  if (!kind || !build || !rom_sha1 || kind->empty() || build->empty() || rom_sha1->size() != 40) {
    return std::nullopt;
  }
  return TmzStamp{std::move(*kind), std::move(*build), std::move(*rom_sha1)};
}

bool write_tmz(const std::string& path, const TmzStamp& stamp, const TmzContent& content,
               std::string* error) {
  ZipMemoryWriter zip(/*level=*/1, /*reserve=*/0x100000);
  if (!zip.started()) {
    set_error(error, "cannot start a zip in memory");
    return false;
  }
  const auto add = [&](const std::string& name, std::span<const std::uint8_t> bytes) {
    std::string why;
    if (zip.add(name, bytes, &why)) return true;
    set_error(error, path + ": cannot add " + name + " (" + why + ")");
    return false;
  };
  const std::string stamp_text = tmz_stamp_json(stamp);
  if (!add(kTmzStampMember, std::span(reinterpret_cast<const std::uint8_t*>(stamp_text.data()),
                                      stamp_text.size()))) {
    return false;
  }
  for (const auto& [name, bytes] : content) {
    if (name == kTmzStampMember) continue;
    if (!add(name, bytes)) return false;
  }
  if (!zip.finish()) {
    set_error(error, path + ": cannot finish the zip");
    return false;
  }
  if (!OwnFileReplaceable(path, error) || !WriteFileAtomic(path, zip.bytes(), error)) return false;
  write_sidecar(path, sidecar_prefix(zip.bytes()), stamp);
  return true;
}

std::optional<TmzContent> read_tmz(const std::string& path, std::string* error) {
  startup::Stage stage(".tmz open/decompress");
  const std::vector<std::uint8_t> bytes = read_whole(path);
  std::unique_ptr<PackedArchive> zip = open_zip(bytes);
  if (!zip) {
    set_error(error, path + ": not a readable archive");
    return std::nullopt;
  }
  TmzContent content;
  for (std::size_t i = 0; i < zip->members().size(); ++i) {
    std::optional<std::vector<std::uint8_t>> member = zip->extract(i, nullptr);
    if (!member) {
      set_error(error, path + ": cannot read " + zip->members()[i].name);
      return std::nullopt;
    }
    content[zip->members()[i].name] = std::move(*member);  // a repeated name: the later wins
  }
  return content;
}

std::optional<TmzStamp> read_tmz_stamp(const std::string& path) {
  startup::Stage stage(".tmz verify");
  const std::vector<std::uint8_t> bytes = read_whole(path);
  if (bytes.empty()) return std::nullopt;
  const std::string prefix = sidecar_prefix(bytes);

  const std::vector<std::uint8_t> sidecar = tamrok::read_file(path + kSidecarSuffix, 0x10000);
  const std::string_view cached(reinterpret_cast<const char*>(sidecar.data()), sidecar.size());
  if (cached.starts_with(prefix)) {
    if (std::optional<TmzStamp> stamp =
            parse_tmz_stamp(std::string(cached.substr(prefix.size())))) {
      startup::mark(".tmz verification cache hit (content hash)");
      return stamp;
    }
  }
  startup::mark(".tmz verification cache miss");

  std::unique_ptr<PackedArchive> zip = open_zip(bytes);
  if (!zip) return std::nullopt;
  std::optional<TmzStamp> stamp;
  for (std::size_t i = 0; i < zip->members().size() && !stamp; ++i) {
    if (zip->members()[i].name != kTmzStampMember) continue;
    const std::optional<std::vector<std::uint8_t>> text = zip->extract(i, nullptr);
    if (!text) return std::nullopt;
    stamp = parse_tmz_stamp(std::string(text->begin(), text->end()));
    if (!stamp) return std::nullopt;
  }
  if (!stamp || !validate_zip(bytes)) return std::nullopt;
  write_sidecar(path, prefix, *stamp);
  return stamp;
}

}  // namespace tamrok
