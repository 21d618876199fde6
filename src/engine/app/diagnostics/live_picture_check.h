#pragma once

// The live picture check: one CSV row per presented frame of a --live-picture-log run, with
// the frame's view, map and scene, what keeping the battle snapshot cost, and a hash of the
// picture actually on the render target, so two runs that should show the same pictures can be
// compared row by row. Main thread only.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

struct SDL_Renderer;

namespace tamrok::app {

inline constexpr std::string_view kLivePictureHeader =
    "view,frame,map,scene,wipe,retained,retain_ns,draw_ns,work_ns,retain_cpu_ns,work_cpu_ns,"
    "picture\n";

// 64-bit FNV-1a over the first width x 3 bytes of each of `height` RGB24 rows, `pitch` bytes
// apart, top to bottom: the padding at the end of a row never enters the hash.
std::uint64_t rgb_rows_hash(const std::uint8_t* rows, int width, int height, int pitch);

class LivePictureCheck {
 public:
  struct Row {
    int view = 0;
    std::uint64_t frame = 0;
    int map = 0;
    int scene = 0;
    bool wipe = false;
    bool retained = false;
    std::uint64_t retain_ns = 0;
    std::uint64_t draw_ns = 0;
    std::uint64_t work_ns = 0;
    std::uint64_t retain_cpu_ns = 0;
    std::uint64_t work_cpu_ns = 0;
  };

  // With a path, creates the file and writes the header (see `open_failed`); with an empty one
  // the check stays off.
  explicit LivePictureCheck(const std::string& path = {});
  ~LivePictureCheck();
  LivePictureCheck(const LivePictureCheck&) = delete;
  LivePictureCheck& operator=(const LivePictureCheck&) = delete;

  bool is_open() const { return file_ != nullptr; }
  // The file was asked for but could not be created; `open_error` holds the system's text.
  bool open_failed() const { return !open_error_.empty(); }
  const std::string& open_error() const { return open_error_; }

  // Reads the whole render target back, hashes it and writes the row. False when the read-back
  // or the conversion failed; "live picture readback failed: %s\n" is then on standard error
  // and the caller ends the run. True without effect while the check is off.
  bool record(SDL_Renderer* renderer, const Row& row);

  static std::string format(const Row& row, std::uint64_t picture_hash);
  // The process's CPU time so far (ns), for the rows' CPU columns.
  static std::uint64_t cpu_now();

 private:
  std::FILE* file_ = nullptr;
  std::string open_error_;
};

}  // namespace tamrok::app
