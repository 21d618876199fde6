#include "game/data/save_store.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/read_file.h"
#include "game/data/save_fields.h"
#include "game/data/save_text.h"
#include "game/data/save_toml.h"

namespace tamrok::game {
namespace {

constexpr const char* kStoreFile = "/store.toml";

// A save file's text without the UTF-8 byte-order mark an editor may have put in front.
std::string text_of(const UserFile& file) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::string text(file.bytes.begin(), file.bytes.end());
  if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  return text;
}

std::string store_text(const SaveSlots& slots) {
  return "# Tamrok save store (docs/SAVES.md)\nformat = " + std::to_string(kSaveTextFormat) +
         "\nlast_slot = " + std::to_string(slots.last_slot + 1) + "  # 0 = none\n";
}

// The keys Y1-Y4 whose `party_order` byte is past the last category (9), e.g. "Y1 = 10, Y3 = 255";
// empty when every byte is in range. Such a byte comes only from an edited file: the field menu
// opens nothing for it and the options screen shows no name, and it is kept as it stands.
std::string party_order_past_the_categories(const std::vector<std::uint8_t>& payload) {
  constexpr std::uint8_t kLastCategory = 9;
  const auto field = std::find_if(kFields.begin(), kFields.end(),
                                  [](const Field& f) { return f.name == "party_order"; });
  std::string keys;
  for (std::uint16_t key = 0; key < field->count; ++key) {
    const std::uint8_t category = payload[field->offset + key];
    if (category <= kLastCategory) continue;
    if (!keys.empty()) keys += ", ";
    keys += "Y" + std::to_string(key + 1) + " = " + std::to_string(category);
  }
  return keys;
}

}  // namespace

std::string slot_path(const std::string& folder, int slot) {
  if (slot == SaveSlots::kAutosaveSlot) return folder + "/auto.toml";
  return folder + "/slot" + std::to_string(slot + 1) + ".toml";
}

bool read_save_store(const std::string& folder, SaveSlots& slots,
                     std::vector<std::string>* warnings) {
  const auto warn = [warnings](std::string line) {
    if (warnings != nullptr) warnings->push_back(std::move(line));
  };
  slots.host_store = true;
  // A file where the folder belongs fails every read below alike: one line says so, not one per
  // slot, and nothing there is written this session.
  std::string bare = folder;
  while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(bare, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
    slots.store_kept = true;
    slots.keep_mask = static_cast<std::uint16_t>((1u << SaveSlots::kSlotCount) - 1);
    slots.dirty_mask = 0;
    slots.last_dirty = false;
    warn(bare + " is not a folder: no save is read or written this session");
    return true;
  }
  bool found = false;
  const std::string store_path = folder + kStoreFile;
  const UserFile store_file = read_user_file(store_path, kStoreFileLimit);
  if (store_file.state == FileRead::kRefused) {
    // Something that is not a store file stands at its path: it is neither read nor replaced.
    found = true;
    slots.store_kept = true;
    warn(store_file.reason + " (the last slot is not remembered this session)");
  } else if (store_file.state == FileRead::kRead) {
    found = true;
    SaveDocument document;
    std::string error;
    if (!parse_save_toml(text_of(store_file), document, &error)) {
      warn(store_path + ": " + error);
    } else if (const auto last = document.main.find("last_slot");
               last != document.main.end() && last->second.is_number) {
      const std::int64_t v = last->second.number;
      slots.last_slot =
          v >= 1 && v <= SaveSlots::kSlotCount ? static_cast<std::int32_t>(v - 1) : -1;
    }
  }
  // tamrok: the slot files are read even without the store file: a lost or deleted store file
  // must not hide the player's saves, and they would be overwritten one by one as the game
  // saves again.
  for (int slot = 0; slot < SaveSlots::kSlotCount; ++slot) {
    const std::string path = slot_path(folder, slot);
    const UserFile file = read_user_file(path, kSlotFileLimit);
    if (file.state == FileRead::kMissing) continue;
    found = true;
    std::vector<std::uint8_t> payload;
    HostNames names;
    std::string error = file.reason;
    if (file.state == FileRead::kRead && save_from_text(text_of(file), payload, &error, &names)) {
      slots.load_payload(slot, payload, names);
      if (const std::string keys = party_order_past_the_categories(payload); !keys.empty()) {
        warn(path + ": party_order " + keys +
             " is past the last category, 9: that key opens no menu and the options screen shows "
             "no name for it (the value is kept)");
      }
      continue;
    }
    slots.keep_mask = static_cast<std::uint16_t>(slots.keep_mask | 1u << slot);
    const std::string where = file.state == FileRead::kRead ? path + ": " : "";
    warn(where + error + " (slot " + std::to_string(slot + 1) +
         " is empty and won't be saved this session)");
  }
  slots.dirty_mask = 0;
  slots.last_dirty = false;
  return found;
}

bool write_save_store(const std::string& folder, SaveSlots& slots, const SaveFileWriter& writer,
                      std::string* error) {
  std::error_code ignored;  // a folder that cannot be made fails the writes that follow
  std::filesystem::create_directories(folder, ignored);
  bool ok = true;
  for (int slot = 0; slot < SaveSlots::kSlotCount; ++slot) {
    const std::uint16_t bit = static_cast<std::uint16_t>(1u << slot);
    if ((slots.dirty_mask & bit) == 0) continue;
    const std::string text = save_to_text(slots.payload(slot), &slots.host_names[slot]);
    if (writer(slot_path(folder, slot), text, error)) {
      slots.dirty_mask = static_cast<std::uint16_t>(slots.dirty_mask & ~bit);
    } else {
      ok = false;
    }
  }
  const std::string store_path = folder + kStoreFile;
  if (slots.store_kept) return ok;
  if (!slots.last_dirty && std::filesystem::exists(store_path, ignored)) return ok;
  if (writer(store_path, store_text(slots), error)) {
    slots.last_dirty = false;
  } else {
    ok = false;
  }
  return ok;
}

}  // namespace tamrok::game
