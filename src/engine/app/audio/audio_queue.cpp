#include "app/audio/audio_queue.h"

#include <algorithm>

namespace tamrok::app {
namespace {

// (a x (120 - p) + b x p) / 120, truncating toward zero like the C division it mirrors.
std::int16_t mix(std::int16_t a, std::int16_t b, std::int64_t p) {
  const std::int64_t fade = static_cast<std::int64_t>(AudioQueue::kFadeFrames);
  return static_cast<std::int16_t>((a * (fade - p) + b * p) / fade);
}

}  // namespace

AudioQueue::Plan AudioQueue::plan(std::uint64_t queued, std::uint64_t incoming, std::uint64_t now) {
  Plan out;
  if (incoming == 0) return out;

  // An enlarged target shrinks by 48 frames a second (catching up on seconds missed), the
  // excess leaving through the trim budget rather than as a cut.
  if (target > kTarget && now >= next_trim) {
    const std::uint64_t steps =
        std::min((target - kTarget) / kTrimStep, (now - next_trim) / kSecondNs + 1);
    target -= kTrimStep * steps;
    trim_budget += kTrimStep * steps;
    next_trim = now + kSecondNs;
  }

  const std::uint64_t total = queued + incoming;
  if (pad_pending) {
    out.pad = total < target ? target - total : 0;
    pad_pending = 0;
    trim_budget = 0;
  }

  if (total > kCap || (overflowing && total > target)) {
    overflowing = 1;
    out.skip = std::min(total - target, incoming);
    trim_budget = 0;
    if (total != target) {
      dropped += out.skip;
      discontinuity = 1;
    }
    return out;
  }
  if (total <= target) overflowing = 0;

  if (total > kTarget && incoming >= kTrimBlock && trim_budget != 0) {
    out.trim = std::min({incoming / kTrimBlock, trim_budget, total - kTarget});
    trim_budget -= out.trim;
  }
  return out;
}

std::span<const std::int16_t> AudioQueue::underrun(std::uint64_t now) {
  if (in_underrun) return {};  // one fade per dropout
  in_underrun = 1;
  pad_pending = 1;
  overflowing = 0;
  discontinuity = 0;
  target = std::min(target + kGrowth, kMaxTarget);
  fade_origin = {0, 0};
  fade_position = kFadeFrames;
  trim_budget = 0;
  next_trim = now + kCalmNs;
  ++underruns;
  // Ramp from the last frame played down to silence, so the dropout does not click.
  for (std::size_t i = 0; i < kFadeFrames; ++i) {
    const std::int64_t left = static_cast<std::int64_t>(kFadeFrames - 1 - i);
    for (std::size_t c = 0; c < 2; ++c) {
      fade_buffer[2 * i + c] =
          static_cast<std::int16_t>(last_frame[c] * left / static_cast<std::int64_t>(kFadeFrames));
    }
  }
  return fade_buffer;
}

std::size_t AudioQueue::prepare(std::span<std::int16_t> block, std::uint64_t trim) {
  if (block.size() < 2) return 0;
  std::size_t frames = block.size() / 2;

  if (discontinuity) {
    fade_origin = last_frame;
    fade_position = kFadeFrames;
    discontinuity = 0;
  }

  // Fade in from the origin. While nothing has sounded yet, leading silence is passed over so
  // the ramp starts at the first audible frame.
  for (std::size_t i = 0; i < frames && fade_position > 0; ++i) {
    std::int16_t* frame = &block[2 * i];
    const bool silent =
        fade_origin[0] == 0 && fade_origin[1] == 0 && frame[0] == 0 && frame[1] == 0;
    if (fade_position == kFadeFrames && silent) continue;
    const auto p = static_cast<std::int64_t>(fade_position);
    frame[0] = mix(frame[0], fade_origin[0], p);
    frame[1] = mix(frame[1], fade_origin[1], p);
    --fade_position;
  }

  // Resample n frames onto m = n - t by linear interpolation. Output k reads source positions at
  // or after k, so the block can be rewritten in place front to back.
  const std::size_t t = static_cast<std::size_t>(std::min<std::uint64_t>(trim, frames - 1));
  if (t > 0 && frames - t >= 2) {
    const std::int64_t n = static_cast<std::int64_t>(frames);
    const std::int64_t m = n - static_cast<std::int64_t>(t);
    for (std::int64_t k = 0; k < m; ++k) {
      const std::int64_t position = k * (n - 1);
      const std::int64_t index = position / (m - 1);
      const std::int64_t rest = position % (m - 1);
      for (std::int64_t c = 0; c < 2; ++c) {
        const std::int64_t a = block[static_cast<std::size_t>(2 * index + c)];
        const std::int64_t b = rest == 0 ? a : block[static_cast<std::size_t>(2 * index + 2 + c)];
        block[static_cast<std::size_t>(2 * k + c)] =
            static_cast<std::int16_t>((a * (m - 1 - rest) + b * rest) / (m - 1));
      }
    }
    frames = static_cast<std::size_t>(m);
    trimmed += t;
  }

  last_frame = {block[2 * frames - 2], block[2 * frames - 1]};
  in_underrun = 0;
  return frames;
}

void AudioQueue::reset() {
  *this = AudioQueue{};
}

}  // namespace tamrok::app
