#pragma once

// A file name in the system's temporary folder unique to this process and test, so that test
// programs run side by side by CTest never share one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace tamrok::test {

inline std::string unique_temp_file(const std::string& stem, const std::string& extension) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = test != nullptr ? test->name() : "none";
  return (std::filesystem::temp_directory_path() /
          (stem + "-" + std::to_string(::getpid()) + "-" + name + extension))
      .string();
}

}  // namespace tamrok::test
