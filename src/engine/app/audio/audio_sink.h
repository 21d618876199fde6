#pragma once

// The audio output: one SDL playback stream of signed 16-bit stereo at 24,000 Hz, fed by the
// enhanced-audio thread and drained by SDL's device thread, with AudioQueue deciding how much
// to pad, skip and trim. A device that cannot be opened leaves the program silent: the failure
// goes to the session debug log and submissions are dropped.
//
// Threads: open and close run while no one else uses the output (before the sink is handed to
// the enhanced audio, after its thread has been joined); submit runs on the enhanced-audio
// thread; clear and stats on the main thread; get on SDL's device thread. The queue is touched
// only under the stream's lock, which SDL already holds around get.

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>

#include "app/audio/audio_queue.h"

struct SDL_AudioStream;

namespace tamrok::app {

inline constexpr int kOutputRate = 24'000;
inline constexpr int kOutputChannels = 2;

struct AudioStats {
  std::uint64_t queued = 0;  // frames waiting in the stream
  std::uint64_t target = AudioQueue::kTarget;
  std::uint64_t underruns = 0;
  std::uint64_t dropped = 0;
  std::uint64_t trimmed = 0;  // frames removed by resampling to shrink the queue
};

class AudioOutput {
 public:
  // With a stream (already made for the output format), prepares it as open does; the
  // output then owns it. Null: silent until open.
  explicit AudioOutput(SDL_AudioStream* stream = nullptr);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the default playback device. False (reported to the session log under "audio") when
  // SDL cannot open or start it; the output then stays silent.
  bool open();
  void close();
  bool is_open() const { return stream_ != nullptr; }

  // Queues one block of interleaved stereo samples that arrived at `now` (ns). Works in place
  // on the block and allocates nothing.
  void submit(std::span<std::int16_t> samples, std::uint64_t now);
  // Fades out what is playing and starts the policy over (a game reset).
  void clear();
  AudioStats stats() const;

  // SDL's get callback of the stream: the device wants `additional` more bytes.
  static void get(void* self, SDL_AudioStream* stream, int additional, int total);

 private:
  void prepare_stream();
  void open_source_log();
  void drain_source_log();

  SDL_AudioStream* stream_ = nullptr;
  AudioQueue queue_;
  std::array<std::uint8_t, AudioQueue::kCap* 4> silence_ = {};
  std::FILE* source_log_ = nullptr;              // TAMROK_AUDIO_SOURCE_LOG
  SDL_AudioStream* source_converter_ = nullptr;  // to the device's own format
  bool source_primed_ = false;
};

}  // namespace tamrok::app
