// ROM intake: whatever the player's file holds (a raw image, a zip or a 7z), the check gives one
// verdict and keeps its promises: only a supported verdict carries the image, and that image has
// the supported digest; a member kept for "--any-rom" is judged the way the verdict says and lies
// within the member cap; a raw image is named after the file and digested as it is.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/rom/rom_check.h"
#include "app/rom/rom_identity.h"
#include "core/sha1.h"

namespace {

// Small caps, so that one input cannot spend seconds unpacking and the budget is reached often.
constexpr tamrok::ArchiveLimits kLimits{0x20000, 0x60000};

void fail(const char* why) {
  std::fprintf(stderr, "%s\n", why);
  std::abort();
}

// The seed corpus holds this image (zeros with this game's footer and a mark), so the fuzzer
// starts from archives that hold the "supported" cartridge.
std::vector<std::uint8_t> supported_seed_image() {
  std::vector<std::uint8_t> image(0x10000, 0);
  image[0x100] = 'T';
  std::uint8_t* footer = image.data() + image.size() - 16;
  footer[0] = 0xEA;
  footer[6] = 0x28;
  footer[7] = 1;
  footer[8] = 8;
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tamrok::set_supported_rom_sha1_for_testing(tamrok::to_hex(tamrok::sha1(supported_seed_image())));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  const bool packed = tamrok::container_of(bytes) != tamrok::Container::none;
  const tamrok::RomScan scan = tamrok::scan_rom("dir/Game.wsc", bytes, true, kLimits);
  const tamrok::RomCheck& check = scan.check;
  const auto kind = static_cast<std::int32_t>(check.kind);
  if (kind < 0 || kind > static_cast<std::int32_t>(tamrok::RomKind::too_large)) {
    fail("a verdict outside RomKind");
  }

  if (check.kind == tamrok::RomKind::supported) {
    if (check.rom.empty() || tamrok::to_hex(tamrok::sha1(check.rom)) != check.sha1 ||
        check.sha1 != tamrok::supported_rom_sha1()) {
      fail("a supported verdict whose image is not the supported cartridge");
    }
  } else if (!check.rom.empty()) {
    fail("an image handed over with a verdict other than supported");
  }

  if (!packed) {
    if (bytes.empty() ? check.kind != tamrok::RomKind::unreadable
                      : check.sha1 != tamrok::to_hex(tamrok::sha1(bytes))) {
      fail("a raw image judged by other bytes than its own");
    }
    if (!bytes.empty() && check.name != "Game.wsc") fail("a raw image not named after its file");
    if (!scan.best.empty()) fail("a raw image copied into best");
    return 0;
  }

  if (!scan.best.empty()) {
    std::string sha1;
    if (tamrok::classify_rom(scan.best, &sha1) != check.kind || sha1 != check.sha1) {
      fail("the member kept for --any-rom is not what the verdict judged");
    }
    if (scan.best.size() > kLimits.member || scan.best.size() < tamrok::kMinArchiveMemberBytes) {
      fail("the member kept for --any-rom is outside the member bounds");
    }
  }
  if ((check.kind == tamrok::RomKind::unreadable || check.kind == tamrok::RomKind::too_large) &&
      scan.problem.empty()) {
    fail("a refused archive without a reason");
  }
  if (check.kind == tamrok::RomKind::supported &&
      (check.rom.size() > kLimits.member || check.name.find('/') != std::string::npos)) {
    fail("a supported member beyond the cap, or named with its folder");
  }
  // The plain check is the same walk without the kept member.
  if (check.kind != tamrok::RomKind::unreadable && check.kind != tamrok::RomKind::too_large) {
    const tamrok::RomScan again = tamrok::scan_rom("dir/Game.wsc", bytes, false, kLimits);
    if (again.check.kind != check.kind || again.check.name != check.name) {
      fail("the verdict depends on keeping the member");
    }
  }
  return 0;
}
