#include "app/rom/rom_identity.h"

#include <mutex>

namespace tamrok {
namespace {

std::mutex& override_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& override_sha1() {
  static std::string sha1;
  return sha1;
}

}  // namespace

std::string supported_rom_sha1() {
  // Checks also run on the ROM screen's worker thread, hence the lock around a test-only value.
  std::lock_guard lock(override_mutex());
  const std::string& sha1 = override_sha1();
  return sha1.empty() ? std::string(kSupportedRomSha1) : sha1;
}

void set_supported_rom_sha1_for_testing(std::string_view sha1_hex) {
  std::lock_guard lock(override_mutex());
  override_sha1() = std::string(sha1_hex);
}

}  // namespace tamrok
