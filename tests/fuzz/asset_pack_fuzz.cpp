// Asset patch packs: any file loads or is refused; a loaded pack has exactly the count its header
// gives, and every entry lies inside the file's bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/resources/asset_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/tamrok-fuzz-pack-" + std::to_string(getpid()) + ".tmr";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  std::string error;
  const std::optional<tamrok::AssetArchive> pack = tamrok::AssetArchive::load(path, &error);
  std::remove(path.c_str());
  if (!pack) {
    if (error.empty()) std::abort();
    return 0;
  }
  const std::uint32_t count =
      data[32] | data[33] << 8 | data[34] << 16 | std::uint32_t(data[35]) << 24;
  if (pack->entries.size() != count || !pack->bytes) std::abort();
  const std::uint8_t* begin = pack->bytes->data();
  const std::uint8_t* end = begin + pack->bytes->size();
  for (const auto& entry : pack->entries) {
    if (entry.data.data() < begin || entry.data.data() + entry.data.size() > end) std::abort();
  }
  return 0;
}
