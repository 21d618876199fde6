// The save store's files, which a player edits by hand: the same bytes are read as a slot's text
// and as the store's "store.toml". Whatever they are, reading ends without a fault; a slot text
// that is accepted writes back a text that reads as the same payload and names, and a refusal
// says why. The store folder gives a last slot inside the range or none.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/save_slots.h"
#include "game/data/save_store.h"
#include "game/data/save_text.h"
#include "fuzz_scratch.h"

namespace {

using tamrok::fuzz::check;

const std::filesystem::path& store() {
  static const std::filesystem::path path = tamrok::fuzz::scratch_path("save-fuzz", "store.toml");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tamrok::game;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::vector<std::uint8_t> payload;
  HostNames names;
  std::string error;
  if (save_from_text(text, payload, &error, &names)) {
    check(payload.size() == kSavePayloadBytes, "an accepted slot of the wrong size");
    const std::string again = save_to_text(payload, &names);
    std::vector<std::uint8_t> reread;
    HostNames reread_names;
    std::string why;
    check(save_from_text(again, reread, &why, &reread_names), "a written slot is refused");
    check(reread == payload, "a written slot reads as another payload");
    check(save_to_text(reread, &reread_names) == again, "writing a reread slot changes it");
  } else {
    // The reason may quote the file's text, line feeds and all: the log's sink escapes it.
    check(!error.empty(), "a refused slot without a reason");
    check(payload.empty(), "a refused slot filled the payload");
  }

  tamrok::fuzz::write_scratch(store(), data, size);
  SaveSlots slots;
  std::vector<std::string> warnings;
  read_save_store(store().parent_path().string(), slots, &warnings);
  check(slots.last_slot >= -1 && slots.last_slot < SaveSlots::kSlotCount, "a last slot outside the store");
  return 0;
}
