#include "present/presentation_renderer.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace tamrok {
namespace {

// The legacy renderer is made by trying one driver name at a time; a comma list handed to SDL
// would let a failed driver's functions live on in the next one.
TEST(PresentationRenderer, LegacyDriversAreSingleNamesWishedFirstWithoutGpu) {
  std::set<std::string> sdl_drivers;
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    if (std::string(SDL_GetRenderDriver(i)) != "gpu") sdl_drivers.insert(SDL_GetRenderDriver(i));
  }
  ASSERT_TRUE(sdl_drivers.contains("software"));
  struct Case {
    const char* wished;
    std::vector<std::string> first;
  } cases[] = {
      {nullptr, {}},
      {"", {}},
      {"gpu", {}},
      {"software", {"software"}},
      {"gpu,software,,software", {"software"}},
      {"made_up,software", {"made_up", "software"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wished != nullptr ? c.wished : "(no hint)");
    const std::vector<std::string> names = PresentationRenderer::legacy_drivers(c.wished);
    ASSERT_GE(names.size(), c.first.size());
    EXPECT_TRUE(std::equal(c.first.begin(), c.first.end(), names.begin()));
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size()) << "each driver is tried once";
    for (const std::string& name : names) {
      EXPECT_EQ(name.find(','), std::string::npos) << "one name at a time";
      EXPECT_NE(name, "gpu");
    }
    for (const std::string& name : sdl_drivers) EXPECT_TRUE(unique.contains(name)) << name;
  }
}

}  // namespace
}  // namespace tamrok
