/*
 * Streams the engine's samples into a ".part" file and turns it into the finished WAV at the end.
 * The constructor writes a header for zero bytes to hold its place, submit and drain append
 * samples behind it, and commit rewrites it with the real size and renames the file. Call drain
 * after the last submit and before commit, or the sound the engine still holds is missing.
 */
#include "app/shell/audio_capture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/atomic_file.h"

namespace tamrok::app {
namespace {

namespace fs = std::filesystem;

void put32(std::array<std::uint8_t, 44>& h, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) h[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put_text(std::array<std::uint8_t, 44>& h, std::size_t at, const char* text) {
  for (int i = 0; i < 4; ++i) h[at + i] = static_cast<std::uint8_t>(text[i]);
}

}  // namespace

std::array<std::uint8_t, 44> wav_header(std::uint32_t data_bytes) {
  const std::uint32_t data = data_bytes & ~1u;
  std::array<std::uint8_t, 44> h{};
  put_text(h, 0, "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36.
  put32(h, 4, data + 36);
  put_text(h, 8, "WAVE");
  put_text(h, 12, "fmt ");
  put32(h, 16, 16);
  put32(h, 20, 1 | 2u << 16);  // PCM, two channels
  put32(h, 24, 24000);
  put32(h, 28, 96000);
  put32(h, 32, 4 | 16u << 16);  // block size 4, 16 bits
  put_text(h, 36, "data");
  put32(h, 40, data);
  return h;
}

AudioCapture::AudioCapture(EnhancedAudio& engine, fs::path path, std::size_t skip)
    : engine_(engine), path_(std::move(path)), skip_(skip) {
  temporary_ = path_;
  temporary_ += ".part";
  out_.open(temporary_, std::ios::binary | std::ios::trunc);
  const auto header = wav_header(0);
  out_.write(reinterpret_cast<const char*>(header.data()), header.size());
}

AudioCapture::~AudioCapture() {
  if (!done_) {
    out_.close();
    std::error_code ignored;
    fs::remove(temporary_, ignored);
  }
}

void AudioCapture::append(const std::vector<std::int16_t>& samples) {
  std::size_t from = 0;
  // The skip can span blocks: with skip_ 1000 and blocks of 636 values, the first is dropped whole
  // and the second starts at 364.
  if (seen_ < skip_) from = std::min(samples.size(), skip_ - seen_);
  seen_ += samples.size();
  for (std::size_t i = from; i < samples.size(); ++i) {
    // Unsigned, so that the shift yields the plain high byte: -2 becomes 0xFFFE, written FE FF.
    const auto v = static_cast<std::uint16_t>(samples[i]);
    const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out_.write(bytes, 2);
  }
  written_ += samples.size() - from;
}

void AudioCapture::submit(EnhancedFrame frame) {
  // Wait for room rather than let `submit` refuse (and count as dropped) a frame.
  while (engine_.free_slots() == 0) {
    append(engine_.take());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++retries_;
  }
  engine_.submit(std::move(frame));
  ++frames_;
  append(engine_.take());
}

void AudioCapture::drain() {
  // `finish` returns once the engine's thread has delivered everything; the blocks are taken
  // meanwhile, so that its output ring never fills.
  std::atomic<bool> done{false};
  std::thread worker([this, &done] {
    engine_.finish();
    done.store(true);
  });
  while (!done.load()) {
    append(engine_.take());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  // Blocks delivered between the loop's last take and the end of `finish` are still waiting here.
  append(engine_.take());
}

bool AudioCapture::commit(std::string* error) {
  const auto fail = [error](std::string why) {
    if (error != nullptr) *error = std::move(why);
    return false;
  };
  const std::uint64_t bytes = std::uint64_t{written_} * 2;
  // The header stores data + 36 in 32 bits, so the samples must leave room for those 36.
  if (bytes > 0xFFFFFFFFull - 36) return fail("the capture is over the WAV format's 4 GiB");
  const auto header = wav_header(static_cast<std::uint32_t>(bytes));
  out_.seekp(0);
  out_.write(reinterpret_cast<const char*>(header.data()), header.size());
  out_.close();
  // Stream errors stick, so this one check covers the open, each write and the flush in close.
  if (!out_) return fail("cannot write " + temporary_.string());
  std::string refusal;
  if (!OwnFileReplaceable(path_.string(), &refusal)) return fail(refusal);
  std::error_code renamed;
  fs::rename(temporary_, path_, renamed);
  // Until the rename succeeds done_ stays false, and the destructor deletes the temporary file.
  done_ = !renamed;
  return done_ || fail("cannot replace " + path_.string() + ": " + renamed.message());
}

}  // namespace tamrok::app
