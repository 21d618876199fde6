// The system library's play-time conversion, bank 0x34: a frame count as hours and minutes.
// The game counts 75 frames a second, so a minute is 4,500 frames and an hour 270,000; the
// routines' names say minutes and seconds, but the values are hours and minutes. Past 99 hours
// 59 minutes the time shows as 99:59.

#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kFramesPerMinute = 4500;
constexpr std::uint16_t kLimitHigh = 0x019B;  // 26,995,500 frames: 99 hours 59 minutes
constexpr std::uint16_t kLimitLow = 0xEB2C;
constexpr std::uint16_t kShownAtLimit = 0x3B63;  // AH 59 minutes, AL 99 hours
constexpr std::uint16_t kPlayTimeWord = 0xD862;
constexpr std::uint16_t kPlayTimeFrames = 0xD0DF;
constexpr std::uint16_t kHoursText = 0xD807;
constexpr std::uint16_t kMinutesText = 0xD80B;
constexpr std::uint16_t kCaptionCell = 0x0D13;  // row 13, column 19
constexpr std::uint16_t kHoursCell = 0x0D16;
constexpr std::uint16_t kMinutesCell = 0x0D19;

// A text on map 0 at `cell`.
void draw_on_map0(Machine& m, std::uint16_t segment, std::uint16_t offset, std::uint16_t cell) {
  m.regs->ax = 0;
  m.regs->ds = segment;
  m.regs->si = offset;
  m.regs->bx = cell;
  draw_text_core(m);
}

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

void draw_play_time_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  m.regs->ds = m.regs->ss;
  m.regs->ax = m.rd16(m.regs->ds, kPlayTimeFrames);
  m.regs->dx = m.rd16(m.regs->ds, static_cast<std::uint16_t>(kPlayTimeFrames + 2));
  play_time_to_minutes_seconds_core(m);
  const std::uint8_t minutes = m.ah();
  // Hours with a blank for a leading zero (at most 99), minutes with their zero (at most 59).
  m.regs->ax = m.al();
  m.regs->di = kHoursText;
  format_stat_2digit_core(m);
  m.regs->ax = minutes;
  m.regs->di = kMinutesText;
  format_seconds_2digit_core(m);
  const std::uint32_t caption = text(m, text_keys::draw_play_time_1);
  draw_on_map0(m, pointer_segment(caption), pointer_offset(caption), kCaptionCell);
  text_done(m, text_keys::draw_play_time_1);
  draw_on_map0(m, 0, kHoursText, kHoursCell);
  draw_on_map0(m, 0, kMinutesText, kMinutesCell);
  m.regs->ds = ds;
}

void draw_play_time(Machine& m) {
  // The caption is the cartridge's own text: without its address the ROM routine draws it.
  if (!texts_or_decline(m, {text_keys::draw_play_time_1})) return;
  draw_play_time_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
