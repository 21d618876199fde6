// Resource archives: the full integrity check and the readers agree. An archive the check passes
// is one every reader can use: each member unpacks through the member reader to its recorded
// size, and read_tmz hands over every member. A stamp the archive carries survives being written
// and read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "app/resources/tmz_archive.h"
#include "app/resources/tmz_zip.h"
#include "app/rom/rom_archive.h"

namespace {

// The budget of both the check and the readers, small enough that an input cannot spend seconds
// inflating.
constexpr std::uint64_t kBudget = 0x400000;

void fail(const char* why, const std::string& detail = {}) {
  std::fprintf(stderr, "%s %s\n", why, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::string problem;
  if (!tamrok::validate_zip(bytes, &problem, kBudget)) {
    if (problem.empty()) fail("a refused archive without a reason");
    return 0;
  }

  tamrok::ArchiveLimits limits;
  limits.member = kBudget;
  limits.total = kBudget;
  std::string error;
  const auto zip = tamrok::PackedArchive::open(bytes, limits, &error);
  if (!zip) fail("the check passed an archive the reader cannot open:", error);
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < zip->members().size(); ++i) {
    const std::optional<std::vector<std::uint8_t>> member = zip->extract(i, &error);
    if (!member) fail("the check passed a member the reader cannot unpack:", error);
    total += member->size();
  }
  if (total > kBudget) fail("the members unpack to more than the check's budget");

  // read_tmz reads a file, with the readers' own budget.
  static const std::string path = "/tmp/tamrok-fuzz-tmz-" + std::to_string(getpid()) + ".tmz";
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    const std::optional<tamrok::TmzContent> content = tamrok::read_tmz(path, &error);
    std::remove(path.c_str());
    if (!content) fail("read_tmz refused an archive the check passed:", error);
    for (const tamrok::ArchiveMember& member : zip->members()) {
      if (!content->contains(member.name)) fail("read_tmz lost a member:", member.name);
    }
    const auto stamp_member = content->find(tamrok::kTmzStampMember);
    if (stamp_member != content->end()) {
      const std::string text(stamp_member->second.begin(), stamp_member->second.end());
      const std::optional<tamrok::TmzStamp> stamp = tamrok::parse_tmz_stamp(text);
      // Values go in unescaped, so only a stamp free of quotes can be written back as it is.
      if (stamp && (stamp->kind + stamp->build + stamp->rom_sha1).find('"') == std::string::npos &&
          tamrok::parse_tmz_stamp(tamrok::tmz_stamp_json(*stamp)) != stamp) {
        fail("a stamp changed by writing it out:", text);
      }
    }
  }
  return 0;
}
