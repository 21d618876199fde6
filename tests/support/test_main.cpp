// The test programs' main: Google Test's own, except that a run in which every case was skipped
// (the cartridge comparisons without a cartridge, say) exits with kAllSkipped, which CTest reads
// as "skipped". CTest runs the cheap cases of a suite in one process, so the skip has to be
// judged over the whole run, never from one case's output.
#include <gtest/gtest.h>

namespace {
constexpr int kAllSkipped = 77;  // SKIP_RETURN_CODE of every test entry (tests/CMakeLists.txt)
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  if (result == 0 && unit.successful_test_count() == 0 && unit.skipped_test_count() > 0) {
    return kAllSkipped;
  }
  return result;
}
