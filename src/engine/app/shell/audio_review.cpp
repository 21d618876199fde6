#include "app/shell/audio_review.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/music/driver/enhanced_observer.h"
#include "app/music/driver/music_mix.h"
#include "app/music/gb/gb_music.h"
#include "app/shell/fidelity.h"
#include "app/shell/game_frame.h"
#include "core/debug_log.h"
#include "core/read_file.h"
#include "emu/wsc/wsc.h"
#include "game/routines/story/sound_driver.h"
#include "game/routines/story/sound_internal.h"

namespace tamrok::app {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kFrameNs = 13'250'000;
constexpr std::size_t kFrameValues = 636;  // 318 stereo sample frames a game frame
constexpr int kEngineLead = 8;             // frames the engine delivers beyond those submitted
constexpr int kStandardSong = 138;
constexpr int kStandardFrames = 1510;
constexpr int kStandardStepFrame = 528;

struct Step {
  int frame = 0;
  int delta = 0;
};

struct Capture {
  std::string file;
  const char* direction = "up";
  int song = kStandardSong;
  int frames = kStandardFrames;
  int start = 1;
  std::vector<Step> steps;
  std::uint64_t offset_ns = 0;
  bool custom = false;
};

std::vector<Capture> plan(const std::optional<AudioReviewOptions>& options) {
  if (options) {
    Capture c;
    c.file = options->output;
    c.song = options->song;
    c.frames = options->frames;
    c.start = options->start;
    for (const auto& [frame, delta] : options->steps) c.steps.push_back({frame, delta});
    c.offset_ns = 500'000'000;
    c.custom = true;
    return {c};
  }
  Capture up;
  up.file = "song138-wsc-to-enhanced.wav";
  up.steps = {{kStandardStepFrame, +1}};
  Capture down = up;
  down.file = "song138-enhanced-to-wsc.wav";
  down.direction = "down";
  down.start = 2;
  down.steps = {{kStandardStepFrame, -1}};
  return {up, down};
}

// The driver initialised and the song requested as the game would, the CPU's registers kept.
// The driver reaches its RAM through DS, which the game sets to 0 before every call; a machine
// fresh from reset holds another DS, and the initialisation would read its voice flag from the
// cartridge and clear nothing of its state.
void start_song(emu::Wsc& wsc, int song) {
  game::Machine m = game::Machine::of(wsc);
  const emu::V30MZRegisters kept = *m.regs;
  m.regs->ax = 0;
  m.regs->ds = 0;
  game::sound::sound_init_body(m);
  *m.regs = kept;
  m.regs->ax = static_cast<std::uint16_t>(song);
  game::sound_request_core(m);
  *m.regs = kept;
  std::vector<std::int16_t> dropped;
  wsc.apu.take(dropped);
  wsc.apu.take_effects(dropped);
}

int run_capture(emu::Wsc& wsc, GbMusic& gb, EnhancedObserver& observer,
                const std::string& soundfont, const fs::path& dir, const Capture& capture,
                const RendererFactory& factory, std::FILE* log) {
  EnhancedAudio engine(soundfont, factory);
  engine.wait_initialized();
  if (!engine.available()) {
    std::fprintf(stderr, "tamrok: audio review requires the live Enhanced music synthesizer\n");
    return 1;
  }
  observer.reset();
  gb.reset();
  start_song(wsc, capture.song);

  // The music level moves through the program's own levels and cross-fade, the pictures' level
  // held; the capture starts with the blend settled on its first level.
  Fidelity levels(FidelityMode::kWsc, static_cast<FidelityMode>(capture.start));
  levels.music_mode = FidelityMode::kFree;
  levels.free_music_level = capture.start;

  const fs::path path = dir / capture.file;
  AudioCapture wav(engine, path, capture.custom ? kEngineLead * kFrameValues : 0);
  for (int f = 0; f < capture.frames; ++f) {
    const auto began = std::chrono::steady_clock::now();
    const std::uint64_t t = static_cast<std::uint64_t>(f) * kFrameNs + capture.offset_ns;
    for (const Step& step : capture.steps) {
      if (step.frame == f) levels.step(step.delta, t);
    }
    const Fidelity::Weights w = levels.music_weights(t);
    // A custom capture mixes the sources as the game step does; a standard one only fades the
    // handheld's music against the enhanced music.
    MusicShares shares;
    if (capture.custom) {
      shares = apply_music_weights(wsc, &observer, &gb, w, true, 1.0f, 1.0f);
    } else {
      apply_channel_gains(wsc, 1.0f - w[2], 1.0f, 0, 0, 0.0f);
      shares.enhanced_music = observer.playing(wsc) ? w[2] : 0.0f;
    }

    paused_tick(wsc);
    std::vector<std::int16_t> main;
    std::vector<std::int16_t> effects;
    wsc.apu.take(main);
    wsc.apu.take_effects(effects);
    gb.frame(wsc, main, shares.gb_music, 0.0f, std::span<std::int16_t>(effects));
    EnhancedFrame frame = observer.frame(wsc);
    frame.samples = std::move(main);
    frame.effect_samples = std::move(effects);
    frame.music_gain = shares.enhanced_music;
    frame.cue_gain = shares.enhanced_cue;
    wav.submit(std::move(frame));

    if (log != nullptr) {
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
              .count();
      std::fprintf(log, "%s,%d,%.4f,%.4f,%llu\n", capture.direction, f, ms, engine.cost_ms(),
                   static_cast<unsigned long long>(engine.dropped()));
    }
  }
  wav.drain();

  const std::size_t expected =
      static_cast<std::size_t>(capture.frames + kEngineLead) * kFrameValues;
  if (wav.seen() != expected) {
    std::fprintf(stderr, "tamrok: audio review incomplete (%zu samples)\n", wav.seen());
    return 1;
  }
  if (!wav.commit()) {
    debug_log::say("cannot write audio review " + path.string());
    return 1;
  }
  const EnhancedAudio::Cost cost = engine.cost();
  const double mean = cost.mixes == 0 ? 0.0 : static_cast<double>(cost.total_ns) / cost.mixes / 1e6;
  std::printf("synth: %llu frames, mean %.4f ms, max %.4f ms\n",
              static_cast<unsigned long long>(cost.mixes), mean,
              static_cast<double>(cost.max_ns) / 1e6);
  debug_log::print_line(stdout, path.string() + ": " + std::to_string(capture.frames) +
                                    " frames, " + std::to_string(wav.written()) + " samples, " +
                                    std::to_string(wav.retries()) + " backpressure retries");
  return 0;
}

}  // namespace

int audio_review(emu::Wsc& wsc, GbMusic& gb, EnhancedObserver& observer,
                 const std::string& soundfont, const std::string& dir,
                 const std::optional<AudioReviewOptions>& options, const RendererFactory& factory) {
  if (options) {
    if (options->output.empty()) {
      std::fprintf(stderr, "tamrok: custom audio review requires --audio-review-output NAME.wav\n");
      return 1;
    }
    for (const auto& [frame, delta] : options->steps) {
      if (frame >= options->frames) {
        std::fprintf(stderr, "tamrok: audio review step %d is outside the capture\n", frame);
        return 1;
      }
    }
  }
  const std::vector<Capture> captures = plan(options);
  for (const Capture& capture : captures) {
    std::error_code error;
    if (fs::exists(fs::path(dir) / capture.file, error)) {
      std::fprintf(stderr,
                   "tamrok: choose an unused audio review directory; keeping old capture\n");
      return 1;
    }
  }
  std::error_code error;
  fs::create_directories(dir, error);
  // Said before any capture runs: a file where the folder belongs would otherwise surface only as
  // a WAV that "cannot be written", with no word of why.
  std::error_code kind;
  if (!fs::is_directory(dir, kind)) {
    const std::string why = error ? error.message() : "something else stands there";
    debug_log::say("--audio-review " + printable(dir) + " cannot be made a folder: " + why);
    return 1;
  }

  std::FILE* log = nullptr;
  if (const char* path = std::getenv("TAMROK_FRAME_LOG"); path != nullptr && *path != '\0') {
    log = std::fopen(path, "w");
    if (log != nullptr) std::fputs("direction,frame,tick_ms,audio_synth_ms,audio_dropped\n", log);
  }
  int status = 0;
  for (const Capture& capture : captures) {
    status = run_capture(wsc, gb, observer, soundfont, dir, capture, factory, log);
    if (status != 0) break;
  }
  if (log != nullptr) std::fclose(log);
  return status;
}

}  // namespace tamrok::app
