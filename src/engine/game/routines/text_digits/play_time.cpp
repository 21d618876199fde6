// The system library's play-time conversion, bank 0x34: a frame count as hours and minutes.
// The game counts 75 frames a second, so a minute is 4,500 frames and an hour 270,000; the
// routines' names say minutes and seconds, but the values are hours and minutes. Past 99 hours
// 59 minutes the time shows as 99:59.

#include "game/routines/text_digits/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kFramesPerMinute = 4500;
constexpr std::uint16_t kLimitHigh = 0x019B;  // 26,995,500 frames: 99 hours 59 minutes
constexpr std::uint16_t kLimitLow = 0xEB2C;
constexpr std::uint16_t kShownAtLimit = 0x3B63;  // AH 59 minutes, AL 99 hours
constexpr std::uint16_t kPlayTimeWord = 0xD862;

// DX:AX frames into AL hours, AH minutes and DX the frames within the minute.
void convert_frames(Machine& m) {
  computed::compare<std::uint16_t>(m, m.regs->dx, kLimitHigh);
  if (m.regs->dx == kLimitHigh) computed::compare<std::uint16_t>(m, m.regs->ax, kLimitLow);
  const std::uint32_t frames = std::uint32_t{m.regs->dx} << 16 | m.regs->ax;
  if (frames > (std::uint32_t{kLimitHigh} << 16 | kLimitLow)) {
    m.regs->ax = kShownAtLimit;
    return;
  }
  // Never refused: the limit keeps both quotients in range.
  const auto minutes = computed::divide<std::uint16_t>(m, frames, kFramesPerMinute);
  const auto hours = computed::divide<std::uint8_t>(m, minutes->quotient, 60);
  m.regs->dx = minutes->remainder;
  m.regs->ax = static_cast<std::uint16_t>(hours->remainder << 8 | hours->quotient);
}

}  // namespace

void frames_to_minutes_seconds(Machine& m) {
  convert_frames(m);
  computed::near_return(m);
}

void play_time_to_minutes_seconds_core(Machine& m) {
  m.regs->ds = m.regs->ss;
  m.wr16(m.regs->ds, kPlayTimeWord, 0);
  convert_frames(m);
}

void play_time_to_minutes_seconds(Machine& m) {
  play_time_to_minutes_seconds_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
