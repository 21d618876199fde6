#include "app/rom/rom_check.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <string_view>

#include "app/rom/rom_identity.h"
#include "core/read_file.h"
#include "core/sha1.h"

namespace tamrok {
namespace {

// The Game Boy edition is recognised by the start of the Nintendo logo every Game Boy header
// carries at 0x104 and by its title at 0x134.
constexpr std::size_t kGbLogo = 0x104;
constexpr std::uint8_t kGbLogoStart[8] = {0xCE, 0xED, 0x66, 0x66, 0xCC, 0x0D, 0x00, 0x0B};
constexpr std::size_t kGbTitle = 0x134;
constexpr std::size_t kGbTitleLength = 16;
constexpr std::size_t kGbHeaderEnd = 0x150;
constexpr std::string_view kGbTitleOfThisGame = "VELK";

// The handheld's footer, the last 16 bytes of the image: a far jump, then at +6 the publisher,
// at +7 the colour flag and at +8 the game number.
constexpr std::uint8_t kFarJump = 0xEA;
constexpr std::uint8_t kPublisherOfThisGame = 0x28;
constexpr std::uint8_t kGameNumberOfThisGame = 8;

// Better names are looked at first: ".wsc" 0, ".ws" and ".bin" 1, anything else 2.
int rank(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return 2;
  std::string extension(name.substr(dot));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".wsc") return 0;
  if (extension == ".ws" || extension == ".bin") return 1;
  return 2;
}

// Which non-supported verdict tells the user most.
int priority(RomKind kind) {
  switch (kind) {
    case RomKind::other_dump:
      return 3;
    case RomKind::game_boy:
      return 2;
    case RomKind::invalid:
      return 1;
    default:
      return 0;
  }
}

std::string member_file_name(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string path_file_name(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

RomScan unreadable(const std::string& name, std::string problem,
                   RomKind kind = RomKind::unreadable) {
  RomScan scan;
  scan.check.kind = kind;
  scan.check.name = name;
  scan.problem = std::move(problem);
  return scan;
}

RomScan scan_archive(const std::string& name, const std::vector<std::uint8_t>& bytes,
                     bool keep_best, const ArchiveLimits& limits) {
  std::string problem;
  const std::unique_ptr<PackedArchive> archive = PackedArchive::open(bytes, limits, &problem);
  if (!archive) return unreadable(name, problem);

  // Members are ranked by name before anything is unpacked, so the likeliest image is looked at
  // first and the scan can stop there.
  const std::vector<ArchiveMember>& members = archive->members();
  std::vector<std::size_t> order(members.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return rank(members[a].name) < rank(members[b].name);
  });

  RomScan best;
  best.check.kind = RomKind::no_rom_in_archive;
  const ArchiveMember* oversized = nullptr;  // the first image passed over for its size
  for (const std::size_t index : order) {
    const ArchiveMember& member = members[index];
    if (member.size > limits.member && rank(member.name) < 2 && oversized == nullptr) {
      oversized = &member;
    }
    if (member.size < kMinArchiveMemberBytes || member.size > limits.member) continue;
    std::optional<std::vector<std::uint8_t>> data = archive->extract(index, &problem);
    if (!data) {
      // An archive over its budget is not damaged: the player is told it is too large.
      return unreadable(name, problem,
                        archive->over_budget() ? RomKind::too_large : RomKind::unreadable);
    }
    // Archives inside archives are not opened.
    if (container_of(*data) != Container::none) continue;

    if (rank(member.name) < 2) best.images.push_back(member_file_name(member.name));
    std::string sha1;
    const RomKind kind = classify_rom(*data, &sha1);
    if (kind == RomKind::supported) {
      RomScan found;
      found.check = {kind, std::move(*data), member_file_name(member.name), std::move(sha1)};
      found.images = std::move(best.images);
      return found;
    }
    if (best.check.kind == RomKind::no_rom_in_archive ||
        priority(kind) > priority(best.check.kind)) {
      best.check = {kind, {}, member_file_name(member.name), std::move(sha1)};
      if (keep_best) best.best = std::move(*data);
    }
  }
  // An archive whose best find is some file without a ROM-like name holds no ROM at all.
  if (best.check.kind == RomKind::invalid && rank(best.check.name) == 2) {
    best.check.kind = RomKind::no_rom_in_archive;
    best.best.clear();
  }
  // An image the archive does hold, but larger than any cartridge, is what the player must hear
  // of: "no ROM inside" would send them looking for a file that is there.
  if (best.check.kind == RomKind::no_rom_in_archive && oversized != nullptr) {
    const std::string size = oversized->size == UINT64_MAX
                                 ? "of a size the archive does not give"
                                 : std::to_string(oversized->size) + " bytes";
    return unreadable(name,
                      member_file_name(oversized->name) + " inside is " + size +
                          ", larger than the " + std::to_string(limits.member) +
                          " bytes of the largest cartridge image taken",
                      RomKind::too_large);
  }
  return best;
}

}  // namespace

RomKind classify_rom(const std::vector<std::uint8_t>& bytes, std::string* sha1) {
  const std::string digest = to_hex(tamrok::sha1(bytes));
  if (sha1) *sha1 = digest;
  if (digest == supported_rom_sha1()) return RomKind::supported;

  if (bytes.size() >= kGbHeaderEnd &&
      std::memcmp(bytes.data() + kGbLogo, kGbLogoStart, sizeof kGbLogoStart) == 0) {
    const char* title = reinterpret_cast<const char*>(bytes.data() + kGbTitle);
    const std::string_view title_text(title, strnlen(title, kGbTitleLength));
    if (title_text == kGbTitleOfThisGame) return RomKind::game_boy;
  }
  if (bytes.size() >= kMinCartridgeBytes) {
    const std::uint8_t* footer = bytes.data() + bytes.size() - 16;
    if (footer[0] == kFarJump && footer[6] == kPublisherOfThisGame && footer[7] == 1) {
      return footer[8] == kGameNumberOfThisGame ? RomKind::other_dump : RomKind::invalid;
    }
  }
  return RomKind::invalid;
}

RomScan scan_rom(const std::string& name, const std::vector<std::uint8_t>& bytes, bool keep_best,
                 const ArchiveLimits& limits) {
  if (bytes.empty()) return unreadable(name, "the file is empty");
  if (container_of(bytes) != Container::none) return scan_archive(name, bytes, keep_best, limits);
  RomScan scan;
  scan.check.kind = classify_rom(bytes, &scan.check.sha1);
  scan.check.name = path_file_name(name);
  if (scan.check.kind == RomKind::supported) scan.check.rom = bytes;
  return scan;
}

RomCheck check_rom_bytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  return scan_rom(name, bytes, false).check;
}

RomCheck check_rom_file(const std::string& path) {
  std::string error;
  const std::vector<std::uint8_t> bytes = tamrok::read_file(path, kMaxRomBytes, &error);
  if (!error.empty()) return unreadable(path_file_name(path), error).check;
  return check_rom_bytes(path, bytes);
}

}  // namespace tamrok
