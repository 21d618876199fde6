// The save writer: the battery-RAM file's settle and its failures, the store written after a
// save with its 600-frame retry and one notice per run, a failed rename leaving the old file,
// and the start-up options.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "emu/wsc/wsc.h"
#include "game/data/reads/save_writer.h"
#include "game/data/save_sram.h"
#include "game/data/save_text.h"
#include "game/runtime/session.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

namespace tamrok::app {
namespace {

using game::HostNames;
using game::SaveSlots;

std::vector<std::uint8_t> payload_of(int seed) {
  std::vector<std::uint8_t> payload(game::kSavePayloadBytes);
  for (std::size_t i = 0; i < payload.size(); ++i) {
    payload[i] = static_cast<std::uint8_t>(i + static_cast<std::size_t>(seed));
  }
  return payload;
}

// Flusher writes, recorded.
struct FlushLog {
  static inline std::vector<std::size_t> sizes;
  static inline bool fail = false;
  static bool write(const std::string&, std::span<const std::uint8_t> bytes, std::string* error) {
    sizes.push_back(bytes.size());
    if (fail && error != nullptr) *error = "disk full";
    return !fail;
  }
};

TEST(SaveFlusher, WritesTheWholeImageOnceTheAreaSettles) {
  FlushLog::sizes.clear();
  FlushLog::fail = false;
  std::vector<std::uint8_t> image(0x8000, 0);
  SaveFlusher flusher("game.sav", game::kSramLastSlot, game::kSramSaveEnd, kSramSettleFrames,
                      &FlushLog::write);
  flusher.reset(image);
  std::string error;
  // The game writes its save over five frames; then nothing changes.
  int written_at = -1;
  for (int frame = 0; frame < 100; ++frame) {
    if (frame < 5) image[0x3301 + frame * 100] = static_cast<std::uint8_t>(frame + 1);
    const std::size_t before = FlushLog::sizes.size();
    EXPECT_TRUE(flusher.frame(image, &error));
    if (FlushLog::sizes.size() != before && written_at < 0) written_at = frame;
  }
  EXPECT_EQ(written_at, 4 + kSramSettleFrames) << "30 frames after the last change";
  EXPECT_EQ(FlushLog::sizes, std::vector<std::size_t>{0x8000}) << "once, the whole battery RAM";

  image[0x100] = 9;  // outside the save area
  image[0x4C63] = 9;
  for (int frame = 0; frame < 100; ++frame) EXPECT_TRUE(flusher.frame(image, &error));
  EXPECT_EQ(FlushLog::sizes.size(), 1u) << "changes outside 0x3300-0x4C62 write nothing";

  FlushLog::fail = true;
  image[0x4C62] = 1;
  int failures = 0;
  for (int frame = 0; frame < 100; ++frame) failures += flusher.frame(image, &error) ? 0 : 1;
  EXPECT_EQ(failures, 1) << "a failed write is not retried while the area stays the same";
  EXPECT_EQ(error, "disk full");
  EXPECT_FALSE(flusher.flush(image, &error));
  FlushLog::fail = false;
  EXPECT_TRUE(flusher.flush(image, &error)) << "quitting writes it again";
  EXPECT_EQ(FlushLog::sizes.size(), 4u);

  SaveFlusher limited("x.sav", 0, 4, 30, &FlushLog::write, 10);
  std::vector<std::uint8_t> busy(4, 0);
  limited.reset(busy);
  for (int frame = 0; frame < 25; ++frame) {
    busy[0] = static_cast<std::uint8_t>(frame + 1);
    limited.frame(busy, &error);
  }
  EXPECT_EQ(FlushLog::sizes.size(), 6u) << "a pending limit writes every 10 frames of change";
}

class SaveWriterTest : public ::testing::Test {
 protected:
  SaveWriterTest() : wsc_(test::CartridgeImage().bytes(), 0x8000) {
    launch_.data_dir = home_.str() + "/";
    writer_.message_box = [this](const std::string& title, const std::string& text) {
      boxes_.push_back(title + "|" + text);
    };
    // As the atomic write does, but the rename fails while `fail_` is set: the temporary file
    // is written and then dropped, the target is left alone.
    writer_.file_writer = [this](const std::string& path, const std::string& text,
                                 std::string* error) {
      ++writes_;
      if (!fail_) {
        return WriteFileAtomic(path, reinterpret_cast<const std::uint8_t*>(text.data()),
                               text.size(), error);
      }
      const std::string temp = path + ".partial.tmp";
      test::write_bytes(temp, text.substr(0, text.size() / 2));
      std::filesystem::remove(temp);
      *error = "cannot replace " + path + ": injected";
      return false;
    };
  }

  SaveSlots& slots() { return game::Session::of(wsc_).save_slots; }
  std::string slot_file(int n) const {
    return home_.str() + "/saves/slot" + std::to_string(n) + ".toml";
  }

  test::TempHome home_;
  emu::Wsc wsc_;
  SaveLaunch launch_;
  SaveWriter writer_;
  std::vector<std::string> boxes_;
  int writes_ = 0;
  bool fail_ = false;
};

// The store folder is made by the first save, which says so; the start, which makes nothing,
// does not.
TEST_F(SaveWriterTest, ASaveReachesTheStoreAtTheEndOfItsStep) {
  const std::string new_store = "tamrok: new save store " + home_.str() + "/saves\n";
  slots();
  ::testing::internal::CaptureStderr();
  ASSERT_FALSE(writer_.open(&wsc_, launch_, true, ""));
  const std::string at_start = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(at_start.find("new save store"), std::string::npos) << at_start;
  EXPECT_FALSE(std::filesystem::exists(home_.str() + "/saves"));
  EXPECT_TRUE(slots().host_store);
  EXPECT_EQ(writer_.store_path, home_.str() + "/saves");
  writer_.frame(&wsc_, 9);
  EXPECT_EQ(slots().target_count, 9);
  EXPECT_EQ(writes_, 0) << "nothing to write";

  ASSERT_TRUE(slots().store(2, payload_of(1), HostNames{"Rin", "", "", ""}));
  slots().set_last(2);
  ::testing::internal::CaptureStderr();
  writer_.frame(&wsc_, 9);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), new_store) << "the first save";
  EXPECT_EQ(writes_, 2) << "slot3.toml and store.toml";
  ASSERT_TRUE(slots().store(3, payload_of(2), HostNames{}));
  ::testing::internal::CaptureStderr();
  writer_.frame(&wsc_, 9);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a later save";
  std::vector<std::uint8_t> back;
  HostNames names;
  ASSERT_TRUE(game::save_from_text(test::read_text(slot_file(3)), back, nullptr, &names));
  EXPECT_EQ(names[0], "Rin");
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(SaveWriterTest, AFailedWriteKeepsTheOldFileAndRetriesAfter600Frames) {
  slots();
  ASSERT_FALSE(writer_.open(&wsc_, launch_, true, ""));
  ASSERT_TRUE(slots().store(0, payload_of(1), HostNames{}));
  writer_.frame(&wsc_, 9);
  const std::string first = test::read_text(slot_file(1));

  fail_ = true;
  ASSERT_TRUE(slots().store(0, payload_of(2), HostNames{}));
  writes_ = 0;
  writer_.frame(&wsc_, 9);
  EXPECT_EQ(writes_, 1);
  EXPECT_EQ(test::read_text(slot_file(1)), first) << "the previous save file is unchanged";
  EXPECT_EQ(slots().dirty_mask, 1) << "still to be written";
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0],
            "Tamrok: saving failed|Your save could not be written:\ncannot replace " +
                slot_file(1) +
                ": injected\n\nThe previous save file is unchanged. Tamrok will try again the "
                "next time you save and when you quit.");

  // A save made during the wait goes with the retry; the second failure shows no new box.
  ASSERT_TRUE(slots().store(5, payload_of(3), HostNames{}));
  for (int frame = 0; frame < kSaveRetryFrames; ++frame) writer_.frame(&wsc_, 9);
  EXPECT_EQ(writes_, 1) << "600 frames of waiting";
  writer_.frame(&wsc_, 9);
  EXPECT_EQ(writes_, 3) << "the retry tries both slots";
  EXPECT_EQ(boxes_.size(), 1u) << "one notice per run";

  fail_ = false;
  writer_.frame(&wsc_, 9);
  EXPECT_EQ(writes_, 3) << "the wait is armed again";
  writer_.finish(&wsc_);
  EXPECT_EQ(slots().dirty_mask, 0) << "quitting writes whatever the wait";
  EXPECT_NE(test::read_text(slot_file(1)), first);
  EXPECT_TRUE(std::filesystem::exists(slot_file(6)));
}

TEST_F(SaveWriterTest, StartUpOptions) {
  // --no-save: slots work in memory; no file is read or written.
  launch_.no_save = true;
  slots();
  ASSERT_FALSE(writer_.open(&wsc_, launch_, true, ""));
  EXPECT_TRUE(writer_.store_path.empty());
  EXPECT_TRUE(slots().store(9, payload_of(1), HostNames{}));
  writer_.frame(&wsc_, 9);
  writer_.finish(&wsc_);
  EXPECT_FALSE(std::filesystem::exists(home_.str() + "/saves"));
  EXPECT_TRUE(boxes_.empty());
  // --no-save outweighs a fixture's --shot-write-saves: a replay in battery-RAM mode writes
  // neither the data directory's file nor the store of the further host slots.
  SaveWriter fixture;
  SaveLaunch asked = launch_;
  asked.inputs = "movie.tmv";
  asked.write_saves = true;
  ASSERT_FALSE(fixture.open(&wsc_, asked, false, raw_save_path("game.wsc", launch_.data_dir)));
  EXPECT_FALSE(fixture.flusher.has_value());
  EXPECT_TRUE(fixture.store_path.empty());
  fixture.finish(&wsc_);
  EXPECT_FALSE(std::filesystem::exists(home_.str() + "/saves"));

  // A replayed movie neither reads the store nor writes it: it starts from no saves, as on the
  // run it was made on, whatever the data folder holds.
  std::filesystem::create_directories(home_.str() + "/saves");
  test::write_bytes(home_.str() + "/saves/slot2.toml", game::save_to_text(payload_of(4), nullptr));
  SaveWriter replay;
  SaveLaunch movie = launch_;
  movie.no_save = false;
  movie.inputs = "movie.tmv";
  SaveSlots& fresh = slots();
  fresh = SaveSlots();
  ASSERT_FALSE(replay.open(&wsc_, movie, true, ""));
  EXPECT_FALSE(fresh.has(1)) << "the data folder's save in a replay";
  EXPECT_TRUE(replay.store_path.empty());
  // A screenshot store gives a replay its saves.
  test::TempDir shot_store;
  test::write_bytes(shot_store / "slot3.toml", game::save_to_text(payload_of(5), nullptr));
  SaveWriter given;
  SaveLaunch with_store = movie;
  with_store.shot_store = shot_store.str();
  fresh = SaveSlots();
  ASSERT_FALSE(given.open(&wsc_, with_store, true, ""));
  EXPECT_FALSE(fresh.has(1));
  EXPECT_TRUE(fresh.has(2)) << "the screenshot store's save";

  // An unreadable screenshot store stops the start.
  SaveWriter shots;
  SaveLaunch shot = movie;
  shot.shot_store = home_.str() + "/nowhere";
  EXPECT_TRUE(shots.open(&wsc_, shot, true, ""));
}

TEST_F(SaveWriterTest, WithoutADataDirectoryTheFirstSaveSaysItWillNotLast) {
  launch_.data_dir.clear();
  slots();
  ASSERT_FALSE(writer_.open(&wsc_, launch_, true, ""));
  EXPECT_TRUE(writer_.store_path.empty());
  writer_.frame(&wsc_, 9);
  EXPECT_TRUE(boxes_.empty()) << "nothing saved yet";
  for (int save = 0; save < 3; ++save) {
    ASSERT_TRUE(slots().store(3 + save, payload_of(save), HostNames{}));
    writer_.frame(&wsc_, 9);
  }
  EXPECT_EQ(boxes_, std::vector<std::string>{"Tamrok: saving failed|no data directory: saves "
                                             "last only until you quit (set TAMROK_HOME)"});
}

// A data folder that cannot be written (the start said so once): its saves are read, no store
// or battery-RAM file is written, and the first save tells the player it lasts only until they
// quit.
TEST_F(SaveWriterTest, AReadOnlyDataFolderIsReadAndNeverWritten) {
  std::filesystem::create_directories(home_.str() + "/saves");
  test::write_bytes(slot_file(2), game::save_to_text(payload_of(4), nullptr));
  launch_.data_dir_read_only = true;
  slots();
  ::testing::internal::CaptureStderr();
  ASSERT_FALSE(writer_.open(&wsc_, launch_, true, ""));
  const std::string at_start = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(at_start.find("saves in"), std::string::npos) << at_start;
  EXPECT_EQ(writer_.store_path, "") << "nothing is written";
  EXPECT_TRUE(slots().has(1)) << "the store's saves are read";
  ASSERT_TRUE(slots().store(3, payload_of(2), HostNames{}));
  for (int frame = 0; frame < 3; ++frame) writer_.frame(&wsc_, 9);
  writer_.finish(&wsc_);
  EXPECT_EQ(writes_, 0);
  EXPECT_FALSE(std::filesystem::exists(slot_file(4)));
  EXPECT_EQ(boxes_, std::vector<std::string>{"Tamrok: saving failed|the data folder cannot be "
                                             "written: saves last only until you quit"});

  SaveWriter battery;
  const std::string sav = raw_save_path("game.wsc", launch_.data_dir);
  ASSERT_FALSE(battery.open(&wsc_, launch_, false, sav));
  EXPECT_FALSE(battery.flusher.has_value()) << "no battery-RAM file is written";
}

// The --sram path is the player's text: "starting from save" shows its control characters as
// escapes, on one line.
TEST_F(SaveWriterTest, TheStartingLineEscapesTheSramPath) {
  launch_.sram = launch_.data_dir + "s\x1b[2J\a\rx\ntamrok: forged.sav";
  test::write_bytes(launch_.sram, std::string(wsc_.sram.size(), '\x5A'));
  testing::internal::CaptureStderr();
  load_raw_save(wsc_, launch_, "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tamrok: starting from save " + launch_.data_dir +
                "s\\x1b[2J\\x07\\x0dx\\ntamrok: forged.sav\n");
}

TEST_F(SaveWriterTest, BatteryRamModeLoadsAndWritesTheSavFile) {
  EXPECT_EQ(raw_save_path("/roms/game.wsc", "/data/"), "/data/game.sav");
  EXPECT_EQ(raw_save_path("C:\\roms\\a.b.wsc", "/data/"), "/data/a.b.sav");
  EXPECT_EQ(raw_save_path("game", "/data/"), "/data/game.sav");
  EXPECT_EQ(raw_save_path("game.wsc", ""), "");

  const std::string sav = raw_save_path("game.wsc", launch_.data_dir);
  // A file of another size is no battery save of this cartridge: the start is fresh, and the
  // file is never written.
  test::write_bytes(sav, std::string(0x10, '\x5A'));
  wsc_.sram.assign(0x8000, 0x11);
  EXPECT_TRUE(load_raw_save(wsc_, launch_, sav)) << "refused";
  EXPECT_EQ(wsc_.sram[0x0F], 0x11);

  test::write_bytes(sav, std::string(0x10, '\x5A') + std::string(0x8000 - 0x10, '\x22'));
  EXPECT_FALSE(load_raw_save(wsc_, launch_, sav));
  EXPECT_EQ(wsc_.sram[0x0F], 0x5A);
  EXPECT_EQ(wsc_.sram[0x10], 0x22);

  ASSERT_FALSE(writer_.open(&wsc_, launch_, false, sav));
  ASSERT_TRUE(writer_.flusher.has_value());
  wsc_.sram[0x3400] = 7;
  for (int frame = 0; frame <= kSramSettleFrames; ++frame) writer_.frame(&wsc_, 9);
  EXPECT_EQ(test::read_text(sav).size(), 0x8000u);
  EXPECT_EQ(static_cast<std::uint8_t>(test::read_text(sav)[0x3400]), 7);

  // A fresh start of another cartridge: no file until the game saves, however long it runs.
  const std::string unsaved = raw_save_path("other.wsc", launch_.data_dir);
  SaveWriter fresh_start;
  ASSERT_FALSE(fresh_start.open(&wsc_, launch_, false, unsaved));
  for (int frame = 0; frame <= 2 * kSramSettleFrames; ++frame) fresh_start.frame(&wsc_, 9);
  EXPECT_FALSE(std::filesystem::exists(unsaved)) << "written with nothing saved";
  // Without a machine there is no battery RAM to write.
  SaveWriter no_machine;
  EXPECT_FALSE(no_machine.open(nullptr, launch_, false, unsaved));
  EXPECT_FALSE(no_machine.flusher.has_value());

  SaveWriter with_sram;
  SaveLaunch from_image = launch_;
  from_image.sram = sav;
  ASSERT_FALSE(with_sram.open(&wsc_, from_image, false, sav));
  EXPECT_FALSE(with_sram.flusher.has_value()) << "an --sram image is never written back";

  // A replayed movie starts from a fresh battery RAM, not from the data folder's file; an --sram
  // image is still read.
  SaveLaunch replay = launch_;
  replay.inputs = "movie.tmv";
  wsc_.sram.assign(0x8000, 0x11);
  load_raw_save(wsc_, replay, sav);
  EXPECT_EQ(wsc_.sram[0x0F], 0x11) << "the data folder's battery RAM in a replay";
  replay.sram = sav;
  load_raw_save(wsc_, replay, sav);
  EXPECT_EQ(wsc_.sram[0x0F], 0x5A) << "the --sram image of a replay";
}

// A fixture that asks for its saves: the replayed run writes the store in store mode; from an
// --sram image the battery RAM goes to the data directory's file (the image stays as it was) and
// the further host slots to the data directory's store.
TEST_F(SaveWriterTest, AReplayedRunAskedForItsSavesWritesThemIntoTheDataDirectory) {
  launch_.inputs = "movie.tmv";
  launch_.write_saves = true;
  slots();
  ASSERT_FALSE(writer_.open(&wsc_, launch_, true, ""));
  ASSERT_TRUE(slots().store(0, payload_of(1), HostNames{}));
  writer_.frame(&wsc_, 9);
  EXPECT_TRUE(std::filesystem::exists(slot_file(1))) << "the store of a replayed run";

  const std::string image = home_.str() + "/image.sram";
  test::write_bytes(image, std::string(0x8000, '\0'));
  const std::string sav = raw_save_path("game.wsc", launch_.data_dir);
  SaveLaunch from_image = launch_;
  from_image.sram = image;
  SaveSlots& fresh = slots();
  fresh = SaveSlots();
  SaveWriter battery;
  ASSERT_FALSE(battery.open(&wsc_, from_image, false, sav));
  wsc_.sram.assign(0x8000, 0);
  wsc_.sram[0x3301] = 7;
  ASSERT_TRUE(fresh.store(3, payload_of(2), HostNames{}));
  battery.finish(&wsc_);
  EXPECT_EQ(static_cast<std::uint8_t>(test::read_text(sav)[0x3301]), 7) << "the battery RAM's file";
  EXPECT_EQ(test::read_text(image), std::string(0x8000, '\0')) << "the --sram image itself";
  EXPECT_TRUE(std::filesystem::exists(slot_file(4))) << "the further host slot";

  // The data directory's file of another size is no battery save of this game: the run from the
  // image says so at start and leaves that file as it was.
  test::write_bytes(sav, std::string(0x10, '\x5A'));
  SaveWriter refusing;
  testing::internal::CaptureStderr();
  ASSERT_FALSE(refusing.open(&wsc_, from_image, false, sav));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(refusing.flusher.has_value());
  EXPECT_NE(said.find(sav + " is 16 bytes; this cartridge's battery RAM is 32768 bytes, so it is "
                            "no battery save of this game (it is not written)"),
            std::string::npos)
      << said;
  refusing.finish(&wsc_);
  EXPECT_EQ(test::read_text(sav), std::string(0x10, '\x5A'));
}

}  // namespace
}  // namespace tamrok::app
