#pragma once

// What the audio output would play, written to a WAV file instead of a device: every game
// frame's sound request goes to the enhanced-audio engine as it would in play, and the finished
// blocks the engine delivers are appended to the file. The audio review captures its songs
// through it, and a fixture run (--shot-audio) the whole replayed game. The samples go to a
// temporary file beside the WAV, renamed once the capture is complete: a long capture is never
// held in memory, and a failed one leaves no file.

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/music/enhanced_audio.h"

namespace tamrok::app {

// The 44-byte header of a 16-bit stereo 24,000 Hz PCM WAV file holding `data_bytes` bytes of
// samples (rounded down to even).
std::array<std::uint8_t, 44> wav_header(std::uint32_t data_bytes);

class AudioCapture {
 public:
  // Writes to `path`, leaving out the first `skip` sample values the engine delivers.
  AudioCapture(EnhancedAudio& engine, std::filesystem::path path, std::size_t skip = 0);
  ~AudioCapture();
  AudioCapture(const AudioCapture&) = delete;
  AudioCapture& operator=(const AudioCapture&) = delete;

  // Hands one frame's request to the engine and appends what it has delivered. While the
  // engine's queue is full the capture waits for room (each wait a retry) instead of letting the
  // engine drop the frame, so that nothing the output would play is missing.
  void submit(EnhancedFrame frame);
  // Lets the engine play out everything submitted (the music it still holds back) and appends
  // it. The engine takes no frame afterwards.
  void drain();
  // Completes the WAV file; false when it cannot be written, with *error (when not null) naming
  // the file and why. A link, a FIFO or a device put at the path during the run is left as it is.
  bool commit(std::string* error = nullptr);

  // The temporary file could be made: the capture can be written.
  bool is_open() const { return out_.is_open(); }
  const std::filesystem::path& path() const { return path_; }
  std::uint64_t frames() const { return frames_; }  // requests submitted
  std::size_t seen() const { return seen_; }        // sample values delivered, skipped included
  std::size_t written() const { return written_; }  // sample values in the file
  std::uint64_t retries() const { return retries_; }

 private:
  void append(const std::vector<std::int16_t>& samples);

  EnhancedAudio& engine_;
  std::filesystem::path path_;
  std::filesystem::path temporary_;
  std::ofstream out_;
  std::size_t skip_;
  std::uint64_t frames_ = 0;
  std::size_t seen_ = 0;
  std::size_t written_ = 0;
  std::uint64_t retries_ = 0;
  bool done_ = false;
};

}  // namespace tamrok::app
