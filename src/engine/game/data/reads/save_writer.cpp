#include "game/data/reads/save_writer.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/atomic_file.h"
#include "core/debug_log.h"
#include "core/read_file.h"
#include "emu/wsc/wsc.h"
#include "game/data/save_sram.h"
#include "game/runtime/session.h"

namespace tamrok::app {
namespace {

constexpr const char* kFailureTitle = "Tamrok: saving failed";
constexpr const char* kNoHomeText =
    "no data directory: saves last only until you quit (set TAMROK_HOME)";
constexpr const char* kReadOnlyHomeText =
    "the data folder cannot be written: saves last only until you quit";

bool write_user_file(const std::string& path, const std::string& text, std::string* error) {
  return WriteUserFileAtomic(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                             error) == UserFileWrite::kWritten;
}

// A link at the battery-RAM file is written through to its file, and a FIFO, a device or a
// read-only file put there during the run is left as it is (the failure says which).
bool write_sram_file(const std::string& path, std::span<const std::uint8_t> bytes,
                     std::string* error) {
  return WriteUserFileAtomic(path, bytes.data(), bytes.size(), error) == UserFileWrite::kWritten;
}

// The data directory's battery-RAM file as read at start: refused (with the reason) when it is
// not a regular file, too large, or holds anything but one whole battery RAM of this cartridge,
// since a file of another size is no save of this game (a user's own file reached through a
// link, say) and writing the battery RAM back would destroy it. An empty file is no one's.
UserFile read_battery_file(const std::string& path, std::size_t sram_size) {
  UserFile read = read_user_file(path, kSramFileLimit);
  if (read.state == FileRead::kRead && !read.bytes.empty() && read.bytes.size() != sram_size) {
    read.state = FileRead::kRefused;
    read.reason = path + " is " + std::to_string(read.bytes.size()) +
                  " bytes; this cartridge's battery RAM is " + std::to_string(sram_size) +
                  " bytes, so it is no battery save of this game";
    read.bytes.clear();
  }
  return read;
}

bool anything_dirty(const game::SaveSlots& slots) {
  return slots.dirty_mask != 0 || slots.last_dirty;
}

// --sram names the data directory's own battery-RAM file (through a link, another spelling of its
// path, or a hard link), which a run that writes its saves would write over: the image a run
// starts from is never written, so the start stops (true) with the reason.
bool sram_is_raw_file(const std::string& sram, const std::string& raw_path) {
  std::error_code ec;
  if (!std::filesystem::equivalent(sram, raw_path, ec)) return false;
  debug_log::say("--sram " + printable(sram) + " is the data folder's battery-RAM file " +
                 printable(raw_path) +
                 ", which --shot-write-saves would write over; start from a copy of it (nothing "
                 "was run)");
  return true;
}

// The save store's folder in the data directory.
std::string store_folder(const SaveLaunch& args) { return args.data_dir + "saves"; }

}  // namespace

std::string raw_save_path(const std::string& rom_path, const std::string& data_dir) {
  if (data_dir.empty()) return {};
  const std::size_t slash = rom_path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? rom_path : rom_path.substr(slash + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  return data_dir + name + ".sav";
}

bool load_raw_save(emu::Wsc& machine, const SaveLaunch& args, const std::string& raw_path) {
  const std::string file =
      !args.sram.empty() ? args.sram : args.no_save || !args.inputs.empty() ? "" : raw_path;
  UserFile read;
  if (!file.empty()) read = read_battery_file(file, machine.sram.size());
  if (read.state == FileRead::kRefused) {
    debug_log::warnf("save", "%s (starting without it; it is not written)",
                     printable(read.reason).c_str());
  }
  const std::vector<std::uint8_t>& bytes = read.bytes;
  const std::size_t length = std::min(bytes.size(), machine.sram.size());
  std::copy_n(bytes.begin(), length, machine.sram.begin());
  debug_log::say("starting from save " + (file.empty() ? std::string("(none)") : printable(file)) +
                 (read.state == FileRead::kRefused ? " (refused, fresh)"
                  : bytes.empty()                  ? " (not found, fresh)"
                                                   : ""));
  return read.state == FileRead::kRefused;
}

bool sram_file_refused(const SaveLaunch& args, std::size_t sram_size) {
  if (args.sram.empty()) return false;
  const UserFile read = read_user_file(args.sram, kSramFileLimit);
  // A start asked to begin from this file and begun fresh instead would pass for one that did.
  if (read.state == FileRead::kRefused) {
    debug_log::say("--sram: " + printable(read.reason) + "; nothing was run");
    return true;
  }
  if (read.state != FileRead::kRead || read.bytes.size() == sram_size) return false;
  debug_log::say("--sram " + printable(args.sram) + " is " + std::to_string(read.bytes.size()) +
                 " bytes; this cartridge's battery RAM is " + std::to_string(sram_size) +
                 " bytes (the file is left unchanged)");
  return true;
}

bool open_save_store(const SaveLaunch& args, game::SaveSlots* slots, std::string& store_path) {
  if (slots == nullptr) return false;
  slots->host_store = true;
  if (!args.no_save && !args.data_dir.empty()) {
    const std::string folder = store_folder(args);
    if (!args.data_dir_read_only) store_path = folder;
    if (args.inputs.empty()) {
      std::vector<std::string> warnings;
      // A store that is not there yet is made by the first save, which says so (write_store).
      game::read_save_store(folder, *slots, &warnings);
      for (const std::string& warning : warnings) {
        debug_log::warnf("save", "%s", printable(warning).c_str());
      }
      if (!args.data_dir_read_only) debug_log::say("saves in " + printable(folder));
    } else {
      // tamrok: a replayed movie starts from no saves, whatever the data folder holds: the
      // title menu opens on CONTINUE when there is a save, so the same movie would load the
      // player's save in one folder and start a new game in another. Saves to start from are
      // given on the command line (--sram, or --shot-store for a fixture).
      debug_log::say("the replay starts without the saves in " + printable(folder));
    }
  }
  if (!args.inputs.empty() && !args.write_saves) store_path.clear();
  if (!args.shot_store.empty()) {
    std::vector<std::string> warnings;
    if (!game::read_save_store(args.shot_store, *slots, &warnings)) {
      debug_log::say("cannot read screenshot store " + printable(args.shot_store));
      return true;
    }
    for (const std::string& warning : warnings) debug_log::say(printable(warning));
    store_path.clear();
  }
  return false;
}

bool SaveWriter::open(emu::Wsc* machine, const SaveLaunch& args, bool use_store,
                      const std::string& raw_path) {
  // A replayed run and a run from an --sram image write nothing unless a fixture asks for its
  // saves; `raw_path` is then the data directory's file, so the image itself stays unchanged.
  const bool written = (args.sram.empty() && args.inputs.empty()) || args.write_saves;
  if (!use_store && machine != nullptr && written && !args.no_save && !args.data_dir_read_only &&
      !raw_path.empty() && !machine->sram.empty()) {
    if (!args.sram.empty() && sram_is_raw_file(args.sram, raw_path)) return true;
    // load_raw_save read the --sram image, not this file: it is looked at here, as it would
    // have been at the start of a played run.
    const UserFile present = args.sram.empty()
                                 ? UserFile{}
                                 : read_battery_file(raw_path, machine->sram.size());
    if (present.state == FileRead::kRefused) {
      debug_log::warnf("save", "%s (it is not written)", printable(present.reason).c_str());
    } else {
      flusher.emplace(raw_path, game::kSramLastSlot, game::kSramSaveEnd, kSramSettleFrames,
                      &write_sram_file);
      flusher->reset(machine->sram);
    }
  }
  game::Session* session = machine != nullptr ? game::Session::find(*machine) : nullptr;
  slots = session != nullptr ? &session->save_slots : nullptr;
  // Battery-RAM mode still keeps the further host slots of the longer save list; a fixture that
  // asks for its saves finds them in the data directory's store.
  if (!use_store && args.write_saves && slots != nullptr && !args.no_save &&
      !args.data_dir.empty() && !args.data_dir_read_only) {
    store_path = store_folder(args);
  }
  if (use_store) {
    if (open_save_store(args, slots, store_path)) return true;
    // tamrok: without a data directory every save would vanish at exit without a word; say so
    // at start, and to the player at the first save.
    if (slots != nullptr && args.data_dir.empty() && !args.no_save && args.inputs.empty() &&
        args.shot_store.empty()) {
      debug_log::warnf("save",
                       "no data directory: saves last only until you quit (set "
                       "TAMROK_HOME)");
      no_home_notice = true;
      no_home_text = kNoHomeText;
    }
    // The start has said that this session keeps nothing; the player hears it at the first save.
    if (slots != nullptr && args.data_dir_read_only && !args.no_save && args.inputs.empty() &&
        args.shot_store.empty()) {
      no_home_notice = true;
      no_home_text = kReadOnlyHomeText;
    }
  }
  if (!store_path.empty() && slots != nullptr && anything_dirty(*slots)) write_store();
  return false;
}

void SaveWriter::frame(emu::Wsc* machine, int slot_count) {
  if (flusher && machine != nullptr) {
    std::string error;
    if (!flusher->frame(machine->sram, &error)) failed(error);
  }
  if (slots == nullptr) return;
  slots->target_count = slot_count == 9 ? 9 : game::SaveSlots::kListRows;
  if (no_home_notice && slots->dirty_mask != 0) {
    no_home_notice = false;
    if (message_box) message_box(kFailureTitle, no_home_text);
  }
  if (retry_countdown > 0) {
    --retry_countdown;
    return;
  }
  if (!store_path.empty() && anything_dirty(*slots)) write_store();
}

void SaveWriter::write_store() {
  std::string error;
  const FileWriter& writer = file_writer ? file_writer : FileWriter(&write_user_file);
  std::error_code ec;
  const bool new_store = !std::filesystem::exists(store_path, ec);
  const bool written = game::write_save_store(store_path, *slots, writer, &error);
  if (new_store && std::filesystem::is_directory(store_path, ec)) {
    debug_log::notice("new save store " + printable(store_path));
  }
  if (written) return;
  failed(error);
  retry_countdown = kSaveRetryFrames;
}

void SaveWriter::failed(const std::string& error) {
  debug_log::criticalf("save", "saving failed: %s", error.c_str());
  if (failure_shown) return;
  failure_shown = true;
  if (message_box) {
    message_box(kFailureTitle, "Your save could not be written:\n" + error +
                                   "\n\nThe previous save file is unchanged. Tamrok will try "
                                   "again the next time you save and when you quit.");
  }
}

void SaveWriter::finish(emu::Wsc* machine) {
  if (flusher && machine != nullptr) {
    std::string error;
    if (!flusher->flush(machine->sram, &error)) failed(error);
  }
  if (!store_path.empty() && slots != nullptr && anything_dirty(*slots)) write_store();
}

}  // namespace tamrok::app
