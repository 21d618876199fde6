/*
 * Plays blocks of samples through one SDL stream. submit measures what is still queued, asks the
 * queue for a plan, then puts silence, drops the skipped frames and sends what is left after
 * trimming. When the device wants more than the stream holds, get puts a short fade instead. open
 * and the constructor both go through prepare_stream, which closes the output again if the device
 * will not start, so a null stream_ is the one mark of silence. A second stream, made when an
 * environment variable names a file, converts the submitted sound to the device's format and
 * writes it there.
 */
#include "app/audio/audio_sink.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdlib>

#include "core/debug_log.h"

namespace tamrok::app {
namespace {

// Two channels of two bytes each. Every conversion between frames and bytes here uses it, so it
// must follow kOutputSpec.
constexpr int kFrameBytes = 4;
constexpr int kLogChunk = 16'384;

constexpr SDL_AudioSpec kOutputSpec = {SDL_AUDIO_S16LE, kOutputChannels, kOutputRate};

// Holds the stream's lock for a scope; SDL takes the same lock around the get callback.
class StreamLock {
 public:
  // SDL's stream lock is recursive, so the put and queue calls that lock the stream themselves can
  // run inside the scope.
  explicit StreamLock(SDL_AudioStream* stream) : stream_(stream) { SDL_LockAudioStream(stream_); }
  ~StreamLock() { SDL_UnlockAudioStream(stream_); }
  StreamLock(const StreamLock&) = delete;
  StreamLock& operator=(const StreamLock&) = delete;

 private:
  SDL_AudioStream* stream_;
};

std::uint64_t queued_frames(SDL_AudioStream* stream) {
  // SDL returns -1 on failure, which counts here as an empty queue. 1,600 queued bytes are 400
  // frames.
  return static_cast<std::uint64_t>(std::max(SDL_GetAudioStreamQueued(stream), 0)) / kFrameBytes;
}

}  // namespace

AudioOutput::AudioOutput(SDL_AudioStream* stream) : stream_(stream) {
  if (stream_ != nullptr) prepare_stream();
}

AudioOutput::~AudioOutput() {
  close();
}

bool AudioOutput::open() {
  // Lets open be called again: the old stream, device and log go first.
  close();
  stream_ =
      SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &kOutputSpec, nullptr, nullptr);
  if (stream_ == nullptr) {
    debug_log::errorf("audio", "cannot open the audio device, playing without sound: %s",
                      SDL_GetError());
    return false;
  }
  // Comes after the stream exists, because the log needs the format of the device behind it.
  open_source_log();
  prepare_stream();
  // prepare_stream closes the output when the device does not start, so the result has to be read
  // from stream_ afterwards.
  return stream_ != nullptr;
}

void AudioOutput::prepare_stream() {
  // One round of silence through the stream lets it size its buffers now rather than on the
  // first real block.
  SDL_PutAudioStreamData(stream_, silence_.data(), static_cast<int>(silence_.size()));
  SDL_ClearAudioStream(stream_);
  queue_.reset();
  // The queue is reset before this point because the device thread may call get, and so touch the
  // queue, once the callback is set.
  if (!SDL_SetAudioStreamGetCallback(stream_, &AudioOutput::get, this) ||
      !SDL_ResumeAudioStreamDevice(stream_)) {
    // The error text is read before close, whose own SDL calls could replace it.
    debug_log::errorf("audio", "cannot start the audio device, playing without sound: %s",
                      SDL_GetError());
    close();
  }
}

void AudioOutput::close() {
  if (stream_ != nullptr) {
    SDL_DestroyAudioStream(stream_);  // also closes the device it opened
    stream_ = nullptr;
  }
  if (source_converter_ != nullptr) {
    // The converter holds back some input while resampling. Flushing releases that tail, and it
    // must be drained before the converter and then the file go away.
    SDL_FlushAudioStream(source_converter_);
    drain_source_log();
    SDL_DestroyAudioStream(source_converter_);
    source_converter_ = nullptr;
  }
  source_primed_ = false;
  if (source_log_ != nullptr) {
    std::fclose(source_log_);
    source_log_ = nullptr;
  }
}

void AudioOutput::open_source_log() {
  const char* path = std::getenv("TAMROK_AUDIO_SOURCE_LOG");
  if (path == nullptr) return;
  SDL_AudioSpec device{};
  if (!SDL_GetAudioDeviceFormat(SDL_GetAudioStreamDevice(stream_), &device, nullptr)) return;
  source_log_ = std::fopen(path, "wb");
  if (source_log_ == nullptr) return;
  // A converter exists only while the log file is open, so drain_source_log can write without
  // checking the file.
  source_converter_ = SDL_CreateAudioStream(&kOutputSpec, &device);
  if (source_converter_ == nullptr) {
    std::fclose(source_log_);
    source_log_ = nullptr;
  }
}

void AudioOutput::drain_source_log() {
  std::array<std::uint8_t, kLogChunk> chunk;
  // Reads until the converter has nothing ready (0) or fails (-1).
  for (int n; (n = SDL_GetAudioStreamData(source_converter_, chunk.data(), kLogChunk)) > 0;) {
    std::fwrite(chunk.data(), 1, static_cast<std::size_t>(n), source_log_);
  }
}

void AudioOutput::submit(std::span<std::int16_t> samples, std::uint64_t now) {
  // Fewer than two samples do not make one stereo frame. An odd last sample is left out by the
  // division below.
  if (stream_ == nullptr || samples.size() < 2) return;
  // Held to the end, so that the device thread can neither drain the stream nor call underrun
  // between the measurement, the plan and the puts that rest on it.
  const StreamLock lock(stream_);
  const std::size_t frames = samples.size() / 2;
  const AudioQueue::Plan plan = queue_.plan(queued_frames(stream_), frames, now);
  // The policy never pads past its largest target, which the silence buffer covers.
  const int pad_bytes =
      static_cast<int>(std::min<std::uint64_t>(plan.pad, AudioQueue::kCap) * kFrameBytes);

  // The source log holds the game's sound as submitted, before skipping and trimming.
  if (source_converter_ != nullptr) {
    // Only the padding of the first block enters the log, which gives it the same lead-in. Later
    // padding is left out because it depends on how playback went. This copy is made before
    // queue_.prepare, which changes the samples in place.
    if (pad_bytes > 0 && !source_primed_) {
      SDL_PutAudioStreamData(source_converter_, silence_.data(), pad_bytes);
    }
    source_primed_ = true;
    SDL_PutAudioStreamData(source_converter_, samples.data(),
                           static_cast<int>(frames * kFrameBytes));
    drain_source_log();
  }

  if (pad_bytes > 0) SDL_PutAudioStreamData(stream_, silence_.data(), pad_bytes);
  // Two samples per frame: with 400 frames and a skip of 100, kept starts at sample 200 and holds
  // 600 samples, or 300 frames.
  const std::span<std::int16_t> kept = samples.subspan(2 * plan.skip, 2 * (frames - plan.skip));
  // The result counts the frames to send from the front of kept, which trimming can make fewer
  // than kept holds.
  const std::size_t sent = queue_.prepare(kept, plan.trim);
  if (sent > 0) SDL_PutAudioStreamData(stream_, kept.data(), static_cast<int>(sent * kFrameBytes));
}

void AudioOutput::get(void* self, SDL_AudioStream* stream, int additional, int /*total*/) {
  // SDL may also call when the stream already holds enough; that is not an underrun and must not
  // be counted as one.
  if (additional <= 0) return;
  // The device ran dry: fade out from the last frame once, then let the next block pad up.
  auto* output = static_cast<AudioOutput*>(self);
  const std::span<const std::int16_t> fade = output->queue_.underrun(SDL_GetTicksNS());
  if (fade.empty()) return;
  SDL_PutAudioStreamData(stream, fade.data(), static_cast<int>(fade.size_bytes()));
  // Nothing may follow the fade for a while, so the flush makes its held-back end playable now.
  SDL_FlushAudioStream(stream);
}

void AudioOutput::clear() {
  if (stream_ == nullptr) return;
  // SDL does not hold the lock here as it does around get, so it is taken by hand. The stream is
  // not emptied: sound already queued plays before the fade.
  const StreamLock lock(stream_);
  const std::span<const std::int16_t> fade = queue_.underrun(SDL_GetTicksNS());
  if (!fade.empty()) {
    SDL_PutAudioStreamData(stream_, fade.data(), static_cast<int>(fade.size_bytes()));
    SDL_FlushAudioStream(stream_);
  }
  queue_.reset();
}

AudioStats AudioOutput::stats() const {
  if (stream_ == nullptr) return {};
  const StreamLock lock(stream_);
  // Filled by position, so the order must match the fields of AudioStats.
  return {queued_frames(stream_), queue_.target, queue_.underruns, queue_.dropped, queue_.trimmed};
}

}  // namespace tamrok::app
