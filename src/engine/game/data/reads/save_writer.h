#pragma once

// Where the game's saves live on disk and when they are written. Two modes, chosen at start:
//
// - Store mode: the save store (game/data/save_store.h) in the folder "saves" of the data
//   directory holds the ten host slots. It is read at start; the changed slot files are written
//   at the end of the game step in which the game saved, a failed write is tried again 600
//   frames later (about 8 seconds) and once more at exit.
// - Battery-RAM mode: the cartridge's battery RAM is loaded from a ".sav" file at start and
//   written back, whole, 30 frames after the game's save area stopped changing.
//
// Every file goes through the atomic write, so a failed write leaves the previous file as it
// was. A failure is logged each time and shown to the player once per run, through the message
// box the shell passes in (this layer knows no windows).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "game/data/save_flusher.h"
#include "game/data/save_slots.h"
#include "game/data/save_store.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::app {

// The launch options the save code reads, and the data directory ("" when there is none).
struct SaveLaunch {
  std::string sram;        // --sram PATH: a battery-RAM image to start from
  bool no_save = false;    // --no-save: no save file is read or written
  std::string inputs;      // --inputs PATH: a movie is replayed from no saves; nothing is written
  std::string shot_store;  // --shot-store FOLDER: slots for screenshot fixtures
  std::string data_dir;    // ends with a separator
  // --shot-write-saves: a replayed run writes what it saved into the data directory as a played
  // run does (the store; in battery-RAM mode the data directory's ".sav" file, never the --sram
  // image, and the store of the further host slots), so that a fixture can read it back.
  bool write_saves = false;
  // The data directory cannot be written this session (the start said so once): its saves are
  // read, and nothing is written there.
  bool data_dir_read_only = false;
};

// Frames a failed store write waits before the next attempt.
inline constexpr std::int32_t kSaveRetryFrames = 600;
// Frames the battery RAM's save area must stay unchanged before it is written.
inline constexpr std::int32_t kSramSettleFrames = 30;

// The battery-RAM file of a ROM: the data directory, the ROM's file name without its folder and
// last extension, ".sav". Empty without a data directory.
std::string raw_save_path(const std::string& rom_path, const std::string& data_dir);

// Battery-RAM mode's start: fills the start of the battery RAM from the --sram file, else (not
// with --no-save, nor in a replayed movie, which starts from no saves the --sram image does not
// give) from `raw_path`; a missing file leaves it fresh. A file that is refused (not a regular
// file, larger than a battery save, or not empty and of another size than this cartridge's
// battery RAM) is warned about and leaves it fresh too; the result is then true, and the caller
// must not write that path.
bool load_raw_save(emu::Wsc& machine, const SaveLaunch& args, const std::string& raw_path);
// With `--sram` given, before load_raw_save: a file whose size is not the cartridge's battery
// RAM size (`sram_size` bytes) is no battery save of this game, and one that cannot be read (a
// folder, a FIFO, a device) is none either. Prints the refusal (both sizes, or the reason) and
// returns true (start-up stops; the file is never changed). False otherwise, also for a missing
// file (the start is fresh).
bool sram_file_refused(const SaveLaunch& args, std::size_t sram_size);

// Store mode's start: activates the host store and reads it; `store_path` gets the folder to
// write, or stays empty when nothing may be written (a replayed run, unless it writes its saves).
// True when the screenshot store cannot be read and start-up must stop.
bool open_save_store(const SaveLaunch& args, game::SaveSlots* slots, std::string& store_path);

class SaveWriter {
 public:
  using MessageBox = std::function<void(const std::string& title, const std::string& text)>;
  using FileWriter = game::SaveFileWriter;

  // `machine` may be null. True when start-up must stop: the screenshot store cannot be read, or
  // --sram names the data directory's battery-RAM file that --shot-write-saves would write over.
  // A battery-RAM file a run from --sram would write is refused at start as load_raw_save
  // refuses one (a warning; it is not written).
  bool open(emu::Wsc* machine, const SaveLaunch& args, bool use_store, const std::string& raw_path);
  // After every game step; the shell passes 9 slots for the extended save list.
  void frame(emu::Wsc* machine, int slot_count);
  // Writes the changed slots and the store file now.
  void write_store();
  // Logs a failed write, and shows it once per run.
  void failed(const std::string& error);
  // The final write at shutdown, whatever the retry wait.
  void finish(emu::Wsc* machine);

  MessageBox message_box;  // shows the failure notice; may be empty
  FileWriter file_writer;  // writes one store file; the atomic write when empty

  std::optional<SaveFlusher> flusher;
  bool failure_shown = false;
  game::SaveSlots* slots = nullptr;
  std::string store_path;
  std::int32_t retry_countdown = 0;
  // No data directory, or one that cannot be written: the first save tells the player it lasts
  // only until they quit (the text names which).
  bool no_home_notice = false;
  std::string no_home_text;
};

}  // namespace tamrok::app
