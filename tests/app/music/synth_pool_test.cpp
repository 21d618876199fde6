// The synthesizer pool against the fake FluidSynth: why it is unavailable, what it prepares,
// take and retire, the loader thread, failures, and teardown (every synthesizer destroyed once,
// the soundfont's owner last, even when a lane outlives the pool).

#include "app/music/synth_pool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "fake_fluid.h"
#include "support/temp_home.h"
#include "temp_file.h"

namespace tamrok::test {
namespace {

using app::SynthPool;

// Waits up to five seconds for `done`, polling; false on time-out.
bool eventually(const std::function<bool()>& done) {
  // `done` is tested before the deadline, so it runs at least once and a condition that already
  // holds returns without sleeping. The helper takes no lock: a predicate that reads what the
  // loader thread writes must lock for itself.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Gives each test its own fake function table, log and soundfont file. Pools are locals of the
// test bodies, so they are gone before TearDown removes the file and before the log they write to
// is destroyed.
class SynthPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_fake_fluid(fluid, log);
    soundfont = unique_temp_file("tamrok-pool", ".sf2");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a pool looks at it. It must exist as a regular file, or the pool refuses the path
    // before FluidSynth is asked.
    std::ofstream(soundfont) << "the fake never reads it";
  }
  void TearDown() override { std::filesystem::remove(soundfont); }

  app::Fluid fluid;
  FakeFluidLog log;
  std::string soundfont;
};

struct UnavailableCase {
  const char* name;
  std::function<void(app::Fluid&, FakeFluidLog&)> arrange;
  std::string path;  // the soundfont setting
  std::string reason;
  // Expected soundfont loads: 0 shows that the pool gave up before asking FluidSynth, 1 that
  // FluidSynth itself refused.
  int sfloads;
};

// Each failure names its reason (and the soundfont's path, where there is one) once, on the
// terminal and in the log; a FIFO or a folder is refused before FluidSynth could wait on it.
TEST_F(SynthPoolTest, EachFailurePrintsItsReasonOnceAndLeavesThePoolUnavailable) {
  TempDir dir;
  const std::string fifo = (dir / "fifo.sf2").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = dir.str();
  const std::string missing = soundfont + ".missing";
  const std::vector<UnavailableCase> cases = {
      {"library not loaded", [](app::Fluid& f, FakeFluidLog&) { f.loaded = false; }, soundfont,
       "FluidSynth library unavailable", 0},
      {"no synthesizer", [](app::Fluid&, FakeFluidLog& l) { l.fail_synth = true; }, soundfont,
       "FluidSynth initialization failed", 0},
      {"no setting", [](app::Fluid&, FakeFluidLog&) {}, "", "soundfont unavailable: none is set",
       0},
      {"missing file", [](app::Fluid&, FakeFluidLog&) {}, missing,
       "soundfont unavailable: cannot open " + missing + ": No such file or directory", 0},
      {"a folder", [](app::Fluid&, FakeFluidLog&) {}, folder,
       "soundfont unavailable: " + folder + " is not a regular file", 0},
      {"a FIFO", [](app::Fluid&, FakeFluidLog&) {}, fifo,
       "soundfont unavailable: " + fifo + " is not a regular file", 0},
      {"rejected soundfont", [](app::Fluid&, FakeFluidLog& l) { l.fail_sfload = true; }, soundfont,
       "soundfont unavailable: FluidSynth cannot load " + soundfont +
           " (not a soundfont, or damaged)",
       1},
  };
  for (const UnavailableCase& c : cases) {
    // A table and log for each case keep one case's broken setting and counts out of the next.
    // `arrange` has to follow the install, since it alters what the install set up.
    app::Fluid table;
    FakeFluidLog fresh_log;
    install_fake_fluid(table, fresh_log);
    c.arrange(table, fresh_log);
    ::testing::internal::CaptureStderr();
    {
      // The inner block ends the pool's life before the checks below it, so the made and deleted
      // counts include teardown, and the captured text covers construction, the refused take and
      // destruction. An exact match therefore proves the reason is printed once.
      SynthPool pool(c.path, 30, table);
      EXPECT_FALSE(pool.available()) << c.name;
      EXPECT_EQ(pool.reason(), c.reason) << c.name;
      EXPECT_EQ(pool.take(16), nullptr) << c.name;
      const SynthPool::Stats stats = pool.stats();
      EXPECT_EQ(stats.created, 0u) << c.name;
      EXPECT_EQ(stats.ready, 0u) << c.name;
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tamrok: Enhanced music uses WSC (" + c.reason + ")\n")
        << c.name;
    EXPECT_EQ(fresh_log.sfloads, c.sfloads) << c.name << ": FluidSynth asked to load";
    EXPECT_EQ(fresh_log.synths_made, fresh_log.synths_deleted) << c.name;
    EXPECT_EQ(fresh_log.settings_made, fresh_log.settings_deleted) << c.name;
  }
}

TEST_F(SynthPoolTest, ConstructionPreparesTheTargetAndTheLoaderRefillsWhatIsTaken) {
  SynthPool pool(soundfont, 6, fluid);
  ASSERT_TRUE(pool.available());
  SynthPool::Stats stats = pool.stats();
  EXPECT_EQ(stats.created, 6u);
  EXPECT_EQ(stats.ready, 6u);
  EXPECT_EQ(stats.target, 6u);
  EXPECT_EQ(log.synths_made, 7) << "six prepared and the loader synthesizer";

  std::vector<std::unique_ptr<SynthPool::Synth>> lanes;
  // Four takes from a stock of six cannot empty it, so none is made on demand. The loader replaces
  // the four, which brings `created` to 6 + 4 = 10 and `ready` back to 6.
  for (int i = 0; i < 4; ++i) lanes.push_back(pool.take(24));
  for (const auto& lane : lanes) ASSERT_NE(lane, nullptr);
  EXPECT_TRUE(eventually([&] { return pool.stats().ready == 6; }))
      << "ready stayed at " << pool.stats().ready;
  stats = pool.stats();
  EXPECT_EQ(stats.created, 10u);
  EXPECT_EQ(stats.on_demand, 0u);
  EXPECT_EQ(log.polyphony, 24);
  EXPECT_EQ(log.last_reverb_group, -1) << "FluidSynth's reverb goes off on every group";
  EXPECT_EQ(log.last_reverb_on, 0);
  // To FluidSynth, channel -1 means every channel, and method 4 is fourth-order interpolation.
  EXPECT_EQ(log.last_interp_channel, -1);
  EXPECT_EQ(log.last_interp_method, 4);
}

TEST_F(SynthPoolTest, TakeOnAnEmptyPoolMakesAConfiguredSynthesizerOnTheSpot) {
  // A target of 0 leaves the pool available with nothing in stock, so the first take has to make
  // its own synthesizer.
  SynthPool pool(soundfont, 0, fluid);
  ASSERT_TRUE(pool.available());
  auto synth = pool.take(12);
  ASSERT_NE(synth, nullptr);
  EXPECT_NE(synth->sfont, nullptr);
  EXPECT_EQ(pool.stats().on_demand, 1u);
  EXPECT_EQ(log.polyphony, 12);
  // One call each, although the loader synthesizer exists too: only the synthesizer handed out is
  // configured.
  EXPECT_EQ(log.reverb_calls, 1);
  EXPECT_EQ(log.interp_calls, 1);
}

TEST_F(SynthPoolTest, RetiredSynthesizersAreDestroyedOnTheLoaderThread) {
  SynthPool pool(soundfont, 2, fluid);
  auto synth = pool.take(8);
  ASSERT_NE(synth, nullptr);
  // The raw handle is kept because `retire` takes over the owning pointer, and the log identifies
  // synthesizers by handle.
  app::fluid_synth_t* const handle = synth->synth;
  const int deleted_before = log.synths_deleted;
  pool.retire(nullptr);  // nothing to do
  EXPECT_EQ(log.synths_deleted, deleted_before);
  pool.retire(std::move(synth));
  ASSERT_TRUE(eventually([&] {
    // The loader thread writes this log, so each poll locks it and lets go on return, leaving the
    // loader free to record the deletion between polls.
    std::lock_guard guard(log.mutex);
    return std::find(log.deleted_order.begin(), log.deleted_order.end(), handle) !=
           log.deleted_order.end();
  }));
  std::lock_guard guard(log.mutex);
  const auto at = std::find(log.deleted_order.begin(), log.deleted_order.end(), handle);
  // `deleted_on` runs parallel to `deleted_order`, so the position found in one gives the deleting
  // thread in the other.
  EXPECT_NE(log.deleted_on[static_cast<std::size_t>(at - log.deleted_order.begin())],
            std::this_thread::get_id());
  EXPECT_EQ(log.removes, 1) << "the shared soundfont is detached before the synthesizer goes";
  EXPECT_EQ(log.unsets, 16);
}

TEST_F(SynthPoolTest, AFailedPreparationStopsFurtherAttemptsAndTakeFallsBackToFresh) {
  // Set before construction, because the pool prepares its stock there: the fourth of five
  // preparations fails, and the pool stays available with three.
  log.adds_allowed = 3;
  SynthPool pool(soundfont, 5, fluid);
  ASSERT_TRUE(pool.available());
  SynthPool::Stats stats = pool.stats();
  EXPECT_EQ(stats.created, 3u);
  EXPECT_EQ(stats.ready, 3u);
  // Each result is a temporary destroyed at once, without passing through `retire`. The three
  // takes empty the stock, so the next one must try to make a fresh synthesizer.
  for (int i = 0; i < 3; ++i) EXPECT_NE(pool.take(8), nullptr);
  EXPECT_EQ(pool.take(8), nullptr) << "no synthesizer can be made any more";
  stats = pool.stats();
  // `on_demand` counts the attempt even though it returned null.
  EXPECT_EQ(stats.on_demand, 1u);
  EXPECT_EQ(stats.created, 3u) << "the loader makes no further attempts";
}

TEST_F(SynthPoolTest, DestroyingThePoolDestroysEverySynthesizerOnceAndTheLoaderLast) {
  {
    SynthPool pool(soundfont, 4, fluid);
    pool.retire(pool.take(8));
    auto kept = pool.take(8);
    pool.retire(std::move(kept));
    // Waiting for the refill fixes the numbers: four prepared, two refills and the loader make
    // seven synthesizers, of which six detach.
    ASSERT_TRUE(eventually([&] { return pool.stats().ready == 4; }));
  }
  EXPECT_EQ(log.synths_made, log.synths_deleted);
  EXPECT_EQ(log.settings_made, log.settings_deleted);
  EXPECT_EQ(log.removes, log.synths_made - 1) << "every synthesizer but the loader detaches";
  std::lock_guard guard(log.mutex);
  ASSERT_FALSE(log.deleted_order.empty());
  // The loader synthesizer is the first one made, so the front of `made_order` identifies it.
  EXPECT_EQ(log.deleted_order.back(), log.made_order.front())
      << "the loader synthesizer, which owns the soundfont, goes last";
}

TEST_F(SynthPoolTest, ALaneThatOutlivesThePoolKeepsTheSoundfontOwnerAlive) {
  // Declared outside the block so that it outlives the pool.
  std::unique_ptr<SynthPool::Synth> lane;
  {
    SynthPool pool(soundfont, 3, fluid);
    lane = pool.take(8);
    ASSERT_NE(lane, nullptr);
  }
  // Compared with `synths_made` rather than a fixed number, since the loader may or may not have
  // replaced the taken lane before the pool went.
  EXPECT_EQ(log.synths_deleted, log.synths_made - 2) << "the lane and the loader remain";
  app::fluid_synth_t* const lane_synth = lane->synth;
  // Dropping the last lane also releases the soundfont's owner, so both deletions have happened
  // when this returns and no polling is needed.
  lane.reset();
  EXPECT_EQ(log.synths_deleted, log.synths_made);
  std::lock_guard guard(log.mutex);
  ASSERT_GE(log.deleted_order.size(), 2u);
  EXPECT_EQ(log.deleted_order[log.deleted_order.size() - 2], lane_synth)
      << "the lane goes before the soundfont's owner";
}

}  // namespace
}  // namespace tamrok::test
