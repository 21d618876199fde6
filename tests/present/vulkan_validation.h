#pragma once

// The Khronos validation layer watching a GPU test on Mesa's software Vulkan. The layer reads its
// settings once per process: errors, and the information line that shows it is active, go to a
// file that every test empties first (`begin`) and reads at its end (`end`), where each
// validation error fails the test.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_home.h"

namespace tamrok::test {

// Debian's vulkan-validationlayers (tools/setup.sh installs it).
inline constexpr const char* kValidationLayer =
    "/usr/share/vulkan/explicit_layer.d/VkLayer_khronos_validation.json";

class VulkanValidation {
 public:
  // The folder for VK_LAYER_SETTINGS_PATH, its settings file written once.
  static std::string settings_dir() {
    static const bool written = [] {
      std::ofstream settings(folder() / "vk_layer_settings.txt");
      settings << "khronos_validation.debug_action = VK_DBG_LAYER_ACTION_LOG_MSG\n"
               << "khronos_validation.report_flags = error,info\n"
               << "khronos_validation.log_filename = " << log().string() << "\n";
      return true;
    }();
    (void)written;
    return folder().str();
  }

  // Loads the layer for good (its allocations stay known to the leak check) and empties the log.
  static void begin() {
    dlopen("libVkLayer_khronos_validation.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    std::filesystem::remove(log());
  }

  // Fails the test on each validation error; when the test ran on Vulkan and the layer is
  // installed, also when the layer never said it was active.
  static void end(bool used_vulkan) {
    std::ifstream in(log());
    std::string line;
    bool active = false;
    while (std::getline(in, line)) {
      active = active || line.find("Khronos Validation Layer Active") != std::string::npos;
      if (line.find("Validation Error") != std::string::npos) ADD_FAILURE() << line;
    }
    if (used_vulkan && std::filesystem::exists(kValidationLayer)) {
      EXPECT_TRUE(active) << "the validation layer did not watch this test";
    }
  }

 private:
  static TempDir& folder() {
    static TempDir dir;
    return dir;
  }
  static std::filesystem::path log() { return folder() / "validation.txt"; }
};

}  // namespace tamrok::test
