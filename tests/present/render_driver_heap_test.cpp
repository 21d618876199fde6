// The legacy renderer made after a failed driver: nothing of the failed driver may act on the
// renderer that follows. SDL is not built with the sanitizers, so its heap is watched here by
// SDL's own allocator hook: every block SDL allocates carries a guard after its end, checked
// when the block is freed or reallocated and, for blocks still alive, at the end of each case.
//
// The failed driver is Vulkan, made to fail after it installed its functions by naming a Vulkan
// library that does not exist. Its vsync setter writes past the software renderer's data when
// it is kept: that is what both the renderer's own tries and SDL's driver list must not do.
// This program is its own process because the allocator must be set before SDL allocates.

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "present/presentation_renderer.h"

namespace tamrok {
namespace {

constexpr std::size_t kHead = 16;   // the block's size, keeping the payload 16-byte aligned
// Longer than any driver's data: a wrong driver's field lies hundreds of bytes into its own.
constexpr std::size_t kGuard = 4096;
constexpr std::uint8_t kGuardByte = 0xA5;

struct Watch {
  std::mutex lock;
  std::unordered_set<std::uint8_t*> live;  // heads of blocks SDL holds
  int damaged = 0;
};

Watch& watch() {
  static Watch* w = new Watch;  // outlives every SDL free at exit
  return *w;
}

std::size_t size_of(std::uint8_t* head) {
  std::size_t size;
  std::memcpy(&size, head, sizeof size);
  return size;
}

bool guard_intact(std::uint8_t* head) {
  const std::uint8_t* guard = head + kHead + size_of(head);
  for (std::size_t i = 0; i < kGuard; ++i) {
    if (guard[i] != kGuardByte) return false;
  }
  return true;
}

void* place(std::uint8_t* head, std::size_t size) {
  std::memcpy(head, &size, sizeof size);
  std::memset(head + kHead + size, kGuardByte, kGuard);
  std::lock_guard<std::mutex> hold(watch().lock);
  watch().live.insert(head);
  return head + kHead;
}

// Takes the block out of the watch, counting it when its guard was overwritten.
std::uint8_t* retire(void* payload) {
  auto* head = static_cast<std::uint8_t*>(payload) - kHead;
  std::lock_guard<std::mutex> hold(watch().lock);
  if (!guard_intact(head)) ++watch().damaged;
  watch().live.erase(head);
  return head;
}

void* guarded_malloc(std::size_t size) {
  auto* head = static_cast<std::uint8_t*>(std::malloc(kHead + size + kGuard));
  return head != nullptr ? place(head, size) : nullptr;
}

void* guarded_calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > (SIZE_MAX - kHead - kGuard) / size) return nullptr;
  void* payload = guarded_malloc(count * size);
  if (payload != nullptr) std::memset(payload, 0, count * size);
  return payload;
}

void guarded_free(void* payload) {
  if (payload != nullptr) std::free(retire(payload));
}

void* guarded_realloc(void* payload, std::size_t size) {
  if (payload == nullptr) return guarded_malloc(size);
  void* moved = guarded_malloc(size);
  if (moved == nullptr) return nullptr;
  auto* head = static_cast<std::uint8_t*>(payload) - kHead;
  std::memcpy(moved, payload, std::min(size, size_of(head)));
  guarded_free(payload);
  return moved;
}

// Blocks damaged so far, freed or still alive.
int damaged_blocks() {
  std::lock_guard<std::mutex> hold(watch().lock);
  int damaged = watch().damaged;
  for (std::uint8_t* head : watch().live) damaged += guard_intact(head) ? 0 : 1;
  return damaged;
}

class RenderDriverHeap : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(SDL_SetMemoryFunctions(guarded_malloc, guarded_calloc, guarded_realloc,
                                       guarded_free))
        << SDL_GetError();
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_VULKAN_LIBRARY, "/nonexistent/libvulkan-none.so");
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  void SetUp() override {
    bool has_vulkan = false;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
      has_vulkan = has_vulkan || std::strcmp(SDL_GetRenderDriver(i), "vulkan") == 0;
    }
    if (!has_vulkan) GTEST_SKIP() << "this SDL has no Vulkan renderer to fail";
    window_ = SDL_CreateWindow("heap", 64, 64, 0);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    if (window_ != nullptr) SDL_DestroyWindow(window_);
  }

  // Uses the renderer as the game does after creating it, then checks SDL's heap.
  static void use_and_check(SDL_Renderer* renderer) {
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    EXPECT_STREQ(SDL_GetRendererName(renderer), "software");
    SDL_SetRenderVSync(renderer, 1);
    SDL_SetRenderVSync(renderer, 0);
    SDL_SetRenderDrawColor(renderer, 10, 20, 30, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    EXPECT_EQ(damaged_blocks(), 0) << "a block SDL allocated was written past its end";
  }

  SDL_Window* window_ = nullptr;
};

TEST_F(RenderDriverHeap, TheLegacyRendererAfterAFailedVulkanTryKeepsTheHeapWhole) {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "vulkan,software");
  PresentationRenderer presentation;
  ASSERT_TRUE(presentation.init(window_, /*force_legacy=*/true, /*identity_shader=*/false))
      << SDL_GetError();
  use_and_check(presentation.renderer());
  presentation.shutdown();
  SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  EXPECT_EQ(damaged_blocks(), 0);
}

// SDL's own comma list, as anything else in the process may still use it.
TEST_F(RenderDriverHeap, SdlsDriverListClearsTheFailedDriver) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window_, "vulkan,software");
  use_and_check(renderer);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  EXPECT_EQ(damaged_blocks(), 0);
}

}  // namespace
}  // namespace tamrok
