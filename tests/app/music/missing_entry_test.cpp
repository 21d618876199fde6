// Runs in a program of its own, installed beside a FluidSynth-named library that lacks
// fluid_synth_write_float in "<program folder>/../lib": the process-wide binding opens that one
// first, so it must stay unloaded, and the pool must say why and stay unavailable.

#include <gtest/gtest.h>

#include <string>

#include "app/music/fluid_api.h"
#include "app/music/synth_pool.h"

namespace tamrok::test {
namespace {

TEST(FluidMissingEntry, TheLibraryCountsAsUnavailable) {
  app::Fluid direct;
  EXPECT_FALSE(direct.load(TAMROK_FAKE_FLUID_LIBRARY));
  EXPECT_FALSE(direct.loaded);
  EXPECT_FALSE(app::fluid_api().loaded)
      << "the program's own library opened but is incomplete: no fallback to the system's";

  ::testing::internal::CaptureStderr();
  app::SynthPool pool("/nonexistent.sf2", 30);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "tamrok: Enhanced music uses WSC (FluidSynth library unavailable)\n");
  EXPECT_FALSE(pool.available());
  EXPECT_EQ(pool.take(8), nullptr);
}

}  // namespace
}  // namespace tamrok::test
