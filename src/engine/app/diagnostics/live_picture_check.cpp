/*
 * Reads back the render target, hashes it and appends one CSV row per call, or does nothing when
 * no file is open. The constructor opens the file and writes the header, record() chains the
 * read-back, rgb_rows_hash() and format(), and the destructor closes the file.
 */
#include "app/diagnostics/live_picture_check.h"

#include <SDL3/SDL.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "present/diagnostics/trace_hash.h"

namespace tamrok::app {

std::uint64_t rgb_rows_hash(const std::uint8_t* rows, int width, int height, int pitch) {
  presentation_diagnostics::Hash hash;
  // A negative width would turn into a huge byte count in the cast below, so an empty picture
  // returns the hash's starting value.
  if (width <= 0) return hash.value;
  const auto row_bytes = static_cast<std::size_t>(width) * 3;
  for (int y = 0; y < height; ++y) {
    hash.add_bytes(rows + static_cast<std::ptrdiff_t>(y) * pitch, row_bytes);
  }
  return hash.value;
}

LivePictureCheck::LivePictureCheck(const std::string& path) {
  if (path.empty()) return;
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    // Copied at once, because a later library call may overwrite errno; the stored text is also
    // what makes open_failed() true.
    open_error_ = std::strerror(errno);
    return;
  }
  std::fwrite(kLivePictureHeader.data(), 1, kLivePictureHeader.size(), file_);
}

LivePictureCheck::~LivePictureCheck() {
  if (file_ != nullptr) std::fclose(file_);
}

std::string LivePictureCheck::format(const Row& r, std::uint64_t picture_hash) {
  // The longest row has 183 characters: three ints of 11, two flags, six counters of 20 digits, 16
  // hex digits, 11 commas and the newline.
  char line[320];
  std::snprintf(
      line, sizeof line, "%d,%llu,%d,%d,%d,%d,%llu,%llu,%llu,%llu,%llu,%016llx\n", r.view,
      static_cast<unsigned long long>(r.frame), r.map, r.scene, r.wipe ? 1 : 0, r.retained ? 1 : 0,
      static_cast<unsigned long long>(r.retain_ns), static_cast<unsigned long long>(r.draw_ns),
      static_cast<unsigned long long>(r.work_ns), static_cast<unsigned long long>(r.retain_cpu_ns),
      static_cast<unsigned long long>(r.work_cpu_ns),
      static_cast<unsigned long long>(picture_hash));
  return line;
}

std::uint64_t LivePictureCheck::cpu_now() {
  // This clock adds up the time of all the process's threads, so a difference can exceed the
  // elapsed time.
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000'000u +
         static_cast<std::uint64_t>(t.tv_nsec);
}

bool LivePictureCheck::record(SDL_Renderer* renderer, const Row& row) {
  if (file_ == nullptr) return true;
  SDL_Surface* read = SDL_RenderReadPixels(renderer, nullptr);
  SDL_Surface* rgb = read != nullptr ? SDL_ConvertSurface(read, SDL_PIXELFORMAT_RGB24) : nullptr;
  if (rgb == nullptr) {
    std::fprintf(stderr, "live picture readback failed: %s\n", SDL_GetError());
    // Either step may have failed; SDL_DestroySurface ignores null, so one call covers both cases.
    SDL_DestroySurface(read);
    return false;
  }
  const std::uint64_t hash =
      rgb_rows_hash(static_cast<const std::uint8_t*>(rgb->pixels), rgb->w, rgb->h, rgb->pitch);
  SDL_DestroySurface(rgb);
  SDL_DestroySurface(read);
  const std::string line = format(row, hash);
  std::fwrite(line.data(), 1, line.size(), file_);
  return true;
}

}  // namespace tamrok::app
