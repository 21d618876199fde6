// The save store in a folder: ten slot files and store.toml, the last slot, a slot file that
// fails to read (kept, never overwritten), and a folder whose store file is missing.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "game/data/save_store.h"
#include "game/data/save_text.h"
#include "support/temp_home.h"

namespace tamrok::game {
namespace {

// The tests fill a SaveSlots with payloads made from a seed, write it to a temporary folder with
// write_save_store, and read that folder back with read_save_store. RecordingWriter stands between
// the store and the disk, so its path list shows which files a write tried and in what order, and
// it can make one of them fail. SaveSlots carries the state between the calls: dirty_mask has a
// bit per slot still to be written, and last_dirty does the same for the last slot. Slots count
// from 0 in memory but from 1 in the files, with index 9 kept in auto.toml.
std::vector<std::uint8_t> payload_of(int seed) {
  std::vector<std::uint8_t> payload(kSavePayloadBytes);
  for (std::size_t i = 0; i < payload.size(); ++i) {
    // The sum wraps at 256: byte 100 with seed 1 is 301, stored as 45. Payloads of nearby seeds
    // differ here at every index, so two slots mixed up would show.
    payload[i] = static_cast<std::uint8_t>(i * 3 + static_cast<std::size_t>(seed));
  }
  // The Y keys' categories in range (0-9), as the game writes them: a byte past 9 is warned of.
  for (std::size_t key = 0; key < 4; ++key) payload[0xE8 + key] = static_cast<std::uint8_t>(key);
  return payload;
}

// Writes through the atomic write, and records each path in order.
struct RecordingWriter {
  // A path is added before the write is tried, so a failed attempt counts too.
  std::vector<std::string> paths;
  std::string fail_path;  // this one fails as a failed rename would: nothing replaced

  bool operator()(const std::string& path, const std::string& text, std::string* error) {
    paths.push_back(path);
    if (path == fail_path) {
      if (error != nullptr) *error = "cannot replace " + path + ": injected";
      return false;
    }
    // The bytes go to disk as they are; the cast only turns char into the byte type the atomic
    // write takes.
    return WriteFileAtomic(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                           error);
  }
};

class SaveStoreTest : public ::testing::Test {
 protected:
  // The fixture doesn't create this folder. Tests that put files in it by hand create it first,
  // and the others start from a store that doesn't exist.
  std::string folder() const { return (dir_ / "saves").string(); }
  bool write(SaveSlots& slots, RecordingWriter& writer, std::string* error = nullptr) {
    // std::ref hands over the test's own writer; a copy would collect the paths and leave the
    // test's list empty.
    return write_save_store(folder(), slots, std::ref(writer), error);
  }

  test::TempDir dir_;
};

TEST_F(SaveStoreTest, TenSlotsAndTheLastSlotSurviveARun) {
  SaveSlots slots;
  std::vector<std::string> warnings;
  // Finding no store returns false without a warning, yet the read still turns host_store on, so
  // the slots can be filled and written afterwards.
  EXPECT_FALSE(read_save_store(folder(), slots, &warnings)) << "a new store";
  EXPECT_TRUE(slots.host_store);
  EXPECT_TRUE(warnings.empty());
  for (int slot = 0; slot < SaveSlots::kSlotCount; ++slot) {
    ASSERT_TRUE(slots.store(slot, payload_of(slot), HostNames{"", "Ilse" + std::to_string(slot)}));
  }
  slots.set_last(9);
  RecordingWriter writer;
  ASSERT_TRUE(write(slots, writer));
  // A write that succeeds clears both marks, or the next write would repeat all the files.
  EXPECT_EQ(slots.dirty_mask, 0);
  EXPECT_FALSE(slots.last_dirty);
  // Ten slot files and store.toml.
  ASSERT_EQ(writer.paths.size(), 11u);
  EXPECT_EQ(writer.paths[0], folder() + "/slot1.toml");
  EXPECT_EQ(writer.paths[9], folder() + "/auto.toml");
  // The file holds the index plus one, so 9 is written as 10 and 0 is left to mean no slot.
  EXPECT_EQ(test::read_text(folder() + "/store.toml"),
            "# Tamrok save store (docs/SAVES.md)\nformat = 2\nlast_slot = 10  # 0 = none\n");

  SaveSlots next;
  ASSERT_TRUE(read_save_store(folder(), next, &warnings));
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(next.last_slot, 9);
  for (int slot = 0; slot < SaveSlots::kSlotCount; ++slot) {
    // Member 2's four name bytes are rebuilt from its host name; every other byte is as saved.
    std::vector<std::uint8_t> read = next.payload(slot);
    std::vector<std::uint8_t> saved = slots.payload(slot);
    ASSERT_EQ(read.size(), kSavePayloadBytes) << "slot " << slot;
    // A member's record is 31 bytes with the name at its byte 1, so member 2's name is at 31 + 1 =
    // 32 to 35. Both copies are blanked there before the comparison.
    std::fill_n(read.begin() + 32, 4, 0);
    std::fill_n(saved.begin() + 32, 4, 0);
    EXPECT_EQ(read, saved) << "slot " << slot;
    EXPECT_TRUE(next.load(slot)) << "a valid record, slot " << slot;
    EXPECT_EQ(next.names(slot)[1], "Ilse" + std::to_string(slot));
  }
  EXPECT_EQ(next.dirty_mask, 0) << "reading marks nothing";

  // The list still holds the first write's paths if it isn't cleared.
  writer.paths.clear();
  EXPECT_TRUE(write(next, writer));
  EXPECT_TRUE(writer.paths.empty()) << "nothing changed and store.toml exists";
}

TEST_F(SaveStoreTest, LastSlotValuesOutsideOneToTenMeanNone) {
  std::filesystem::create_directories(folder());
  // Numbers 1 to 10 become 0 to 9, and other numbers become -1. A value of the wrong type, or no
  // line at all, leaves what the caller had.
  const std::map<std::string, int> cases = {{"last_slot = 10", 9},
                                            {"last_slot = 1", 0},
                                            {"last_slot = 0", -1},
                                            {"last_slot = 11", -1},
                                            {"last_slot = -3", -1},
                                            {"last_slot = \"2\"", 4},
                                            {"", 4}};
  for (const auto& [line, last] : cases) {
    test::write_bytes(folder() + "/store.toml", "format = 2\n" + line + "\n");
    SaveSlots slots;
    // 4 is none of the results a number gives here (9, 0, -1), so finding it afterwards proves the
    // read left the field alone.
    slots.last_slot = 4;
    EXPECT_TRUE(read_save_store(folder(), slots));
    EXPECT_EQ(slots.last_slot, last) << line;
  }
  RecordingWriter writer;
  SaveSlots fresh;
  // These slots were never filled or read, so nothing is marked, and the store.toml of the last
  // case is still there.
  EXPECT_TRUE(write(fresh, writer));
  EXPECT_EQ(writer.paths.size(), 0u) << "store.toml exists and last slot unchanged";
}

TEST_F(SaveStoreTest, AnUnreadableSlotFileIsKeptAndNeverOverwritten) {
  std::filesystem::create_directories(folder());
  test::write_bytes(folder() + "/store.toml", "format = 2\nlast_slot = = 3\n");
  std::string bad = save_to_text(payload_of(1), nullptr);
  // The searched text is 7 characters long with its line break, so the replacement starts at the
  // number. Only its first character goes; with 999 in front, the value is past 255 and the file
  // fails on range, not on syntax.
  bad.replace(bad.find("\nmap = ") + 7, 1, "999");
  test::write_bytes(folder() + "/slot4.toml", bad);
  test::write_bytes(folder() + "/slot5.toml", save_to_text(payload_of(2), nullptr));

  SaveSlots slots;
  std::vector<std::string> warnings;
  ASSERT_TRUE(read_save_store(folder(), slots, &warnings));
  // The store file's warning comes before those of the slots.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], folder() + "/store.toml: line 2: expected a number, string or array");
  EXPECT_EQ(warnings[1], folder() +
                             "/slot4.toml: line 11: location.map: expected a number 0-255 (slot 4 is "
                             "empty and won't be saved this session)");
  EXPECT_FALSE(slots.has(3));
  EXPECT_TRUE(slots.has(4)) << "the store file's error does not stop the slot files";
  EXPECT_EQ(slots.last_slot, -1);

  EXPECT_FALSE(slots.store(3, payload_of(7), HostNames{})) << "the save is refused";
  RecordingWriter writer;
  // The write succeeds because the refused save left nothing marked for slot 4.
  ASSERT_TRUE(write(slots, writer));
  EXPECT_EQ(test::read_text(folder() + "/slot4.toml"), bad) << "the player's file is untouched";
}

// A file where the saves folder belongs fails every slot's read alike: one warning says so, not
// eleven, and the save that follows writes nothing there (the file stays as it was).
TEST_F(SaveStoreTest, AFileWhereTheFolderBelongsIsOneWarningAndKeptAsItIs) {
  // With and without a closing slash the outcome must be the same, down to the warning, which
  // names the folder without the slash.
  for (const std::string& name : {folder(), folder() + "/"}) {
    SCOPED_TRACE(name);
    test::write_bytes(folder(), "not a folder");
    SaveSlots slots;
    std::vector<std::string> warnings;
    read_save_store(name, slots, &warnings);
    EXPECT_EQ(warnings,
              std::vector<std::string>{
                  folder() + " is not a folder: no save is read or written this session"});
    EXPECT_FALSE(slots.store(0, payload_of(1), HostNames{})) << "the save screen says it failed";
    // The changed last slot gives the write a reason to create store.toml, which it must still not
    // do.
    slots.set_last(0);
    RecordingWriter writer;
    write_save_store(name, slots, std::ref(writer), nullptr);
    EXPECT_EQ(writer.paths, std::vector<std::string>{});
    EXPECT_EQ(test::read_text(folder()), "not a folder");
  }
}

TEST_F(SaveStoreTest, SlotFilesAreReadWithoutAStoreFile) {
  std::filesystem::create_directories(folder());
  test::write_bytes(folder() + "/auto.toml", save_to_text(payload_of(3), nullptr));
  SaveSlots slots;
  slots.last_slot = 2;
  EXPECT_TRUE(read_save_store(folder(), slots)) << "a slot file makes the store exist";
  EXPECT_TRUE(slots.has(9));
  EXPECT_EQ(slots.last_slot, 2) << "only the last slot keeps its default";

  RecordingWriter writer;
  ASSERT_TRUE(write(slots, writer));
  // The slot came from its file unchanged, so it isn't written again.
  EXPECT_EQ(writer.paths, std::vector<std::string>{folder() + "/store.toml"})
      << "the missing store file is created";
}

TEST_F(SaveStoreTest, AFailedFileStaysMarkedAndTheOthersAreWritten) {
  SaveSlots slots;
  // Set by hand, since this test never calls read_save_store, which would turn it on.
  slots.host_store = true;
  ASSERT_TRUE(slots.store(0, payload_of(1), HostNames{}));
  ASSERT_TRUE(slots.store(5, payload_of(2), HostNames{}));
  RecordingWriter writer;
  writer.fail_path = folder() + "/slot1.toml";
  std::string error;
  EXPECT_FALSE(write(slots, writer, &error));
  EXPECT_EQ(error, "cannot replace " + folder() + "/slot1.toml: injected");
  // Bits 0 and 5 were set, a mask of 33. Slot 6 was written and loses its bit, which leaves 1, so
  // a later write tries slot 1 again.
  EXPECT_EQ(slots.dirty_mask, 1 << 0);
  EXPECT_TRUE(std::filesystem::exists(folder() + "/slot6.toml"));
  EXPECT_TRUE(std::filesystem::exists(folder() + "/store.toml"));

  // The real atomic write over something it cannot replace leaves it as it was.
  std::filesystem::create_directories(folder() + "/slot1.toml/inside");
  // slot1.toml is now a folder with something in it, which a rename can't replace with a file.
  EXPECT_FALSE(write_save_store(
      folder(), slots,
      [](const std::string& path, const std::string& text, std::string* e) {
        return WriteFileAtomic(path, reinterpret_cast<const std::uint8_t*>(text.data()),
                               text.size(), e);
      },
      &error));
  // Only this part is compared, since the rest comes from the real write and not from the injected
  // message.
  EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_directory(folder() + "/slot1.toml/inside"));
  EXPECT_EQ(slots.dirty_mask, 1 << 0);
}

}  // namespace
}  // namespace tamrok::game
