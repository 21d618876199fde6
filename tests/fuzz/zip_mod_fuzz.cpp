// Zip mods: any file opens or is refused with a message. An opened mod lists only names that stay
// inside it, in ascending order; a name that would leave the mod is never read; and when the
// archive passes the full integrity check, every listed file can be read.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "app/resources/mods.h"
#include "app/resources/tmz_zip.h"

namespace {

// Inputs whose members claim more than this are only opened and listed, not read, so that one
// input cannot spend seconds inflating.
constexpr std::uint64_t kReadBudget = 0x400000;

void fail(const char* why, const std::string& detail = {}) {
  std::fprintf(stderr, "%s %s\n", why, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/tamrok-fuzz-mod-" + std::to_string(getpid()) + ".tmz";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  std::string error;
  const std::unique_ptr<tamrok::ModPack> mod = tamrok::ModPack::open(path, &error);
  std::remove(path.c_str());
  if (!mod) {
    if (error.rfind(path + ": not a readable zip (", 0) != 0) {
      fail("a refused mod without its message:", error);
    }
    return 0;
  }
  if (mod->name.empty()) fail("a mod without a name");

  const std::vector<std::string> files = mod->files();
  if (!std::is_sorted(files.begin(), files.end())) fail("files() out of order");
  for (const std::string& name : files) {
    if (!tamrok::mod_file_name_safe(name)) fail("files() lists a name outside the mod:", name);
  }
  for (const char* outside : {"../mod.toml", "/mod.toml", "a/../../mod.toml", "C:mod.toml"}) {
    if (mod->read(outside)) fail("a name outside the mod was read:", outside);
  }

  std::string problem;
  if (!tamrok::validate_zip(std::span<const std::uint8_t>(data, size), &problem, kReadBudget)) {
    return 0;
  }
  for (const std::string& name : files) {
    if (!mod->read(name)) fail("a listed file of a sound archive cannot be read:", name);
  }
  return 0;
}
