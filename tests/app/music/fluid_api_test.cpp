// The FluidSynth binding against Debian's library, and the pool with a real synthesizer playing
// the tiny sine soundfont the test writes.

#include "app/music/fluid_api.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/music/synth_pool.h"
#include "sf2_writer.h"
#include "support/temp_home.h"
#include "temp_file.h"

namespace tamrok::test {
namespace {

using app::SynthPool;

// Checks the binding first on its own, by loading a real and a nonexistent library, then through a
// pool that plays or rejects a soundfont file. The pool tests share a fixture that writes a fresh
// file for each test, and they judge sound by the energy of rendered frames rather than by exact
// samples. Failure tests capture stderr around the pool's construction, because the message is
// printed there.
constexpr const char* kSystemLibrary = "libfluidsynth.so.3";

TEST(FluidApi, LoadsEveryEntryPointOfTheSystemLibrary) {
  app::Fluid fluid;
  ASSERT_TRUE(fluid.load(kSystemLibrary)) << "Debian's libfluidsynth3 is part of the setup";
  EXPECT_TRUE(fluid.loaded);
  EXPECT_NE(fluid.fluid_synth_write_float, nullptr);
  EXPECT_NE(fluid.new_fluid_settings, nullptr);
  // This is a separate table from the local one above, and the pool tests depend on it being
  // loaded.
  EXPECT_TRUE(app::fluid_api().loaded) << "the process-wide table falls back to the system's";
}

TEST(FluidApi, AMissingLibraryLeavesTheTableUnloaded) {
  app::Fluid fluid;
  EXPECT_FALSE(fluid.load("/nonexistent/libfluidsynth.so.3"));
  EXPECT_FALSE(fluid.loaded);
  EXPECT_EQ(fluid.new_fluid_settings, nullptr);
}

// Sum of squares of `frames` rendered stereo frames.
double render_energy(const app::Fluid& fluid, app::fluid_synth_t* synth, int frames) {
  std::vector<float> left(static_cast<std::size_t>(frames)), right(left.size());
  // Offset 0 and step 1 fill two separate buffers. EXPECT is used because a fatal assertion cannot
  // be placed in a function that returns a value.
  EXPECT_EQ(fluid.fluid_synth_write_float(synth, frames, left.data(), 0, 1, right.data(), 0, 1), 0);
  double energy = 0.0;
  for (std::size_t i = 0; i < left.size(); ++i) energy += left[i] * left[i] + right[i] * right[i];
  return energy;
}

class RealPool : public ::testing::Test {
 protected:
  void SetUp() override {
    path = unique_temp_file("tamrok-sine", ".sf2");
    // A fatal failure in SetUp skips the test body, so no pool is built on a missing file;
    // TearDown still runs.
    ASSERT_TRUE(write_sine_soundfont(path));
    ASSERT_TRUE(app::fluid_api().loaded);
  }
  void TearDown() override { std::filesystem::remove(path); }
  std::string path;
};

TEST_F(RealPool, ATakenSynthesizerPlaysTheSharedSoundfont) {
  SynthPool pool(path, 3);
  ASSERT_TRUE(pool.available()) << pool.reason();
  EXPECT_EQ(pool.stats().ready, 3u);
  auto synth = pool.take(16);
  ASSERT_NE(synth, nullptr);
  const app::Fluid& fluid = app::fluid_api();
  // Declared after the pool, so the lock is released before the pool it belongs to is destroyed.
  std::lock_guard guard(pool.synth_lock());
  // Squares cannot cancel out, so a sum of exactly 0.0 means that every sample is zero.
  EXPECT_EQ(render_energy(fluid, synth->synth, 480), 0.0) << "silence before any note";
  ASSERT_EQ(fluid.fluid_synth_program_change(synth->synth, 0, 0), 0);
  ASSERT_EQ(fluid.fluid_synth_noteon(synth->synth, 0, 69, 100), 0);
  EXPECT_EQ(fluid.fluid_synth_get_active_voice_count(synth->synth), 1);
  // 2400 frames are 4800 samples, so an energy of 1.0 is an RMS of only about 0.014: enough to
  // tell a note from silence without fixing its loudness.
  EXPECT_GT(render_energy(fluid, synth->synth, 2400), 1.0);
  pool.retire(std::move(synth));
}

TEST_F(RealPool, ALaneStillPlaysAfterThePoolIsGone) {
  // Declared outside the block so that it outlives the pool, which is destroyed at the closing
  // brace.
  std::unique_ptr<SynthPool::Synth> lane;
  {
    SynthPool pool(path, 2);
    ASSERT_TRUE(pool.available()) << pool.reason();
    lane = pool.take(8);
  }
  ASSERT_NE(lane, nullptr);
  const app::Fluid& fluid = app::fluid_api();
  ASSERT_EQ(fluid.fluid_synth_noteon(lane->synth, 0, 60, 127), 0);
  EXPECT_GT(render_energy(fluid, lane->synth, 2400), 1.0)
      << "the soundfont's samples must outlive the pool while a lane holds them";
}

TEST_F(RealPool, ARejectedFileIsReportedAsSoundfontUnavailable) {
  { std::ofstream(path, std::ios::trunc) << "not a soundfont"; }
  ::testing::internal::CaptureStderr();
  // The file was closed by its own block just above, so its bytes are flushed before the pool
  // reads them.
  SynthPool pool(path, 2);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(pool.available());
  EXPECT_NE(printed.find("tamrok: Enhanced music uses WSC (soundfont unavailable: FluidSynth "
                        "cannot load " +
                        path + " (not a soundfont, or damaged))\n"),
            std::string::npos)
      << printed;
}

// FluidSynth (and GLib beneath it) have their own words for a file that is no soundfont; they
// reach the log, never the terminal, where the player reads the program's one line about it.
TEST_F(RealPool, TheLibrarysOwnComplaintsGoToTheLog) {
  const struct {
    const char* name;
    std::string bytes;
  } kFiles[] = {
      {"text", "not a soundfont"},
      {"a RIFF header over garbage", std::string("RIFF\x10\0\0\0sfbkLIST") + std::string(64, '\xff')},
  };
  for (const auto& file : kFiles) {
    // Names the failing file, as both rounds run the same checks.
    SCOPED_TRACE(file.name);
    { std::ofstream(path, std::ios::trunc | std::ios::binary) << file.bytes; }
    // Created before the pool, so that it is in place when the library complains during loading.
    SessionLog log;
    ::testing::internal::CaptureStderr();
    { SynthPool pool(path, 2); }
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // Compares the whole capture, not a part of it, so a single extra line from the library on
    // stderr fails the test.
    EXPECT_EQ(printed, "tamrok: Enhanced music uses WSC (soundfont unavailable: FluidSynth cannot "
                       "load " +
                           path + " (not a soundfont, or damaged))\n");
    const std::string logged = log.text();
    EXPECT_NE(logged.find("WARNING audio: FluidSynth: "), std::string::npos) << logged;
  }
}

}  // namespace
}  // namespace tamrok::test
