#pragma once

// The save store: the folder of text files in which the host keeps its ten save slots between
// runs. Slots 0 to 8 live in "slot1.toml" to "slot9.toml", the autosave slot in "auto.toml",
// and "store.toml" records the last slot used. Reading fills the session's slots at start;
// writing puts the changed slots and the store file back, each through the caller's writer
// (the atomic file write), so a failed write leaves the previous file as it was.

#include <functional>
#include <string>
#include <vector>

#include "game/data/save_slots.h"

namespace tamrok::game {

// Writes one file: (path, text, error) -> true when written.
using SaveFileWriter =
    std::function<bool(const std::string& path, const std::string& text, std::string* error)>;

// The file of a slot in folder `folder` (no trailing separator).
std::string slot_path(const std::string& folder, int slot);

// Fills `slots` from the folder and makes the host store active. A slot file that fails to
// read leaves its slot empty and kept (never written this run), with a warning naming the file,
// the problem and the slot. A slot whose `party_order` names a category past 9 (only an edited
// file can) is read as it stands, with one warning naming the file and the keys. The slot files
// are read whether or not "store.toml" exists; false only when neither it nor any slot file is
// there (a new store).
bool read_save_store(const std::string& folder, SaveSlots& slots,
                     std::vector<std::string>* warnings = nullptr);

// Writes the changed slots and, when the last slot changed or it does not exist yet, the store
// file. A file that fails keeps its mark for the next call; the others are written. True when
// every write succeeded.
bool write_save_store(const std::string& folder, SaveSlots& slots, const SaveFileWriter& writer,
                      std::string* error = nullptr);

}  // namespace tamrok::game
