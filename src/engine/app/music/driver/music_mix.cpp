/*
 * Reads the driver's slot records to find who holds the four channels and how far the music has
 * faded, and sets the sound unit's gains. claims() assigns channels to slots for effect_channels()
 * and both gain setters; limited_ratio() turns slot volumes into gains for the driver's fade and
 * for a slot's end. SlowMusicFade carries its count from frame to frame, while the other functions
 * work from the driver's memory at each call. apply_channel_gains() overwrites all four gains, so
 * apply_cue_gain() has to come after it.
 */
#include "app/music/driver/music_mix.h"

#include <algorithm>
#include <cmath>

#include "app/music/driver/driver_slots.h"
#include "game/routines/story/routines.h"
#include "game/runtime/machine.h"

namespace tamrok::app {
namespace {

using namespace driver;
constexpr std::uint8_t kFadeNone = 0;
constexpr std::uint8_t kFadeSlow = 2;      // the fade the intro's closing scene slows down
constexpr int kPausedTickCycles = 0x9F00;  // 159 lines of 256 cycles: one video frame

int high(std::uint8_t v) {
  return v >> 4;
}
int low(std::uint8_t v) {
  return v & 0x0F;
}

// sqrt((min(vh, lim)² + min(vl, lim)²) / (A² + B²)), at most 1; 0 when A and B are.
float limited_ratio(std::uint8_t volume, int lim, int a, int b) {
  // Volume 0x88 limited to 4, against a and b of 8, gives sqrt(32 / 128) = 0.5.
  const int below = a * a + b * b;
  if (below == 0) return 0.0f;
  const int h = std::min(high(volume), lim);
  const int l = std::min(low(volume), lim);
  return std::min(1.0f, static_cast<float>(std::sqrt(static_cast<double>(h * h + l * l) / below)));
}

}  // namespace

std::uint8_t effect_channels(const emu::Wsc& wsc, std::uint8_t skip) {
  const Claims held = claims(wsc, 0, kEffectSlots - 1);
  std::uint8_t channels = 0;
  for (int c = 0; c < 4; ++c) {
    // The skip applies after the claims are settled: if slots 0 and 2 share a channel and slot 0
    // is skipped, the channel is left out and does not pass to slot 2.
    if (held.slot[c] >= 0 && (skip >> held.slot[c] & 1) == 0) channels |= 1 << c;
  }
  return channels;
}

std::uint8_t sfx_channels(const emu::Wsc& wsc, std::uint8_t skip) {
  return effect_channels(wsc, skip);
}

float SlowMusicFade::gain(std::uint32_t n) {
  if (n <= kHold) return 1.0f;
  if (n <= 589) return static_cast<float>(std::pow(10.0, -2.5 * (n - kHold) / 373.0));
  // Falls in quarters from the value the curve above reaches at 589, 10 to the power -2.5: three
  // quarters of it at 590, one quarter at 592, 0 at 593.
  if (n < kSilent) return static_cast<float>((kSilent - n) * 0.0031622776 * 0.25);
  return 0.0f;
}

SlowMusicFade::Step SlowMusicFade::frame(std::uint8_t fade_byte) {
  if (fade_byte != kFadeSlow) {
    count = 0;
    armed = false;
    return {};
  }
  if (!armed) return {};
  if (count >= kSilent) {
    count = kSilent;
    // Still active at 0, so the music stays silent until the driver's fade byte changes.
    return {0.0f, 0.0f, true};
  }
  // The end is the gain the next call starts from, so consecutive steps join without a jump.
  const Step step{gain(count), gain(count + 1), true};
  ++count;
  return step;
}

DriverFade driver_music_fade(const emu::Wsc& wsc) {
  DriverFade fade;
  const std::uint8_t mode = wsc.ram[layout::kFadeMode];
  if (mode == kFadeNone || mode > kFadeSlow) return fade;
  fade.active = true;
  fade.level = 0.0f;
  for (int s = kEffectSlots; s < kSlots; ++s) {
    const int a = slot8(wsc, s, layout::kEnvTable);
    const int b = slot8(wsc, s, layout::kEnvLength);
    const int c = slot8(wsc, s, layout::kEnvPos);
    const int h = slot8(wsc, s, layout::kBaseVolume);
    const std::uint8_t v = slot8(wsc, s, layout::kLimit);
    const int lim = high(slot8(wsc, s, layout::kLevel));
    int level = h;
    if (a != 0 && b != 0 && c != 0) {
      // The position counts from 1. With length 8, position 5 gives t = 4 and entry 4 * 16 / 8 =
      // 8; position 8 gives t = 8 and 16, which is cut to the last entry, 15.
      const int t = c < b ? c - 1 : b;
      const int q = std::min((t & 0x0FFF) * 16 / b, 15);
      const int e = bank8(wsc, static_cast<std::uint16_t>(layout::kEnvelopeTable + (q | a))) & 0xF0;
      level = bank8(wsc, static_cast<std::uint16_t>(layout::kOutputVolume + (e | h))) >> 4;
    }
    const int va = std::min(high(v), level);
    const int vb = std::min(low(v), level);
    fade.volumes[s] = static_cast<std::uint8_t>(va << 4 | vb);
    // An inactive slot counts as silent, so it cannot hold up the overall level.
    const float gain = slot_active(wsc, s) ? limited_ratio(v, lim, va, vb) : 0.0f;
    fade.gains[s] = gain;
    fade.level = std::max(fade.level, gain);
  }
  return fade;
}

float driver_terminal_music_gain(const emu::Wsc& wsc, int slot) {
  if (slot < 0 || slot >= kSlots) return 1.0f;
  const std::uint16_t step = slot_step(wsc, slot);
  if (step == layout::kIdle) return 0.0f;
  if (step == 0) return 1.0f;
  // The next item to be read, one after the item the slot is on.
  auto item = static_cast<std::uint16_t>(slot16(wsc, slot, layout::kHeader) + 2 * step);
  // The limit of 256 items ends the walk when no end byte turns up; the gain is then 1.0.
  for (int n = 0; n < 256; ++n, item = static_cast<std::uint16_t>(item + 2)) {
    const std::uint8_t x = bank8(wsc, item);
    if (x == 0xFF) {  // the end: nothing more to play, the slot keeps its last level
      const std::uint8_t v = slot8(wsc, slot, layout::kLimit);
      const int level = slot8(wsc, slot, layout::kVolume);
      const int lim = high(slot8(wsc, slot, layout::kLevel));
      return limited_ratio(v, lim, std::min(high(v), level), std::min(low(v), level));
    }
    // 0x7F has bits 2 and 3 set like a rest but is a note, so it is taken out by name.
    const bool rest = x <= 0x9F && (x & 0x0C) == 0x0C && x != 0x7F;
    const bool skipped = rest || (x >= 0xA0 && x <= 0xAF) || (x >= 0xC0 && x <= 0xEF) || x == 0xFD;
    if (!skipped) return 1.0f;  // a note, a repeat or a command that keeps music coming
  }
  return 1.0f;
}

void apply_channel_gains(emu::Wsc& wsc, float music, float effect, std::uint8_t replaced,
                         std::uint8_t mapped, float cross_fade) {
  const std::uint8_t effects = effect_channels(wsc, replaced);
  const Claims owners = claims(wsc, 0, kSlots - 1);
  std::array<float, 4> gains{};
  for (int c = 0; c < 4; ++c) {
    const bool is_mapped = owners.slot[c] >= 0 && (mapped >> owners.slot[c] & 1) != 0;
    if ((effects >> c & 1) == 0) {
      // Channels of replaced cue slots come here too and follow the music gain.
      gains[c] = music;
    } else {
      gains[c] = is_mapped ? effect * (1.0f - cross_fade) : effect;
    }
  }
  wsc.apu.set_gains(gains);
}

void apply_cue_gain(emu::Wsc& wsc, std::uint8_t slots, float gain) {
  const Claims owners = claims(wsc, 0, kSlots - 1);
  // Starts from the gains in force, so channels outside `slots` keep theirs.
  std::array<float, 4> gains = wsc.apu.gains();
  for (int c = 0; c < 4; ++c) {
    if (owners.slot[c] >= 0 && (slots >> owners.slot[c] & 1) != 0) gains[c] = gain;
  }
  wsc.apu.set_gains(gains);
}

void paused_tick(emu::Wsc& wsc) {
  game::Machine m = game::Machine::of(wsc);
  const emu::V30MZRegisters kept = *m.regs;
  const std::uint16_t ss = kept.ss;
  std::uint8_t stack[4];
  // The return frame written below overwrites these four bytes, so they are saved first and put
  // back after the tick.
  for (int i = 0; i < 4; ++i) stack[i] = m.rd8(ss, static_cast<std::uint16_t>(kept.sp - 4 + i));
  // A far call's return frame, so the tick's far return pops what it expects.
  m.wr8(ss, static_cast<std::uint16_t>(kept.sp - 4), 0xFF);
  m.wr8(ss, static_cast<std::uint16_t>(kept.sp - 3), 0xFF);
  m.wr8(ss, static_cast<std::uint16_t>(kept.sp - 2), static_cast<std::uint8_t>(kept.cs));
  m.wr8(ss, static_cast<std::uint16_t>(kept.sp - 1), static_cast<std::uint8_t>(kept.cs >> 8));
  m.regs->sp = static_cast<std::uint16_t>(kept.sp - 4);
  m.regs->cs = layout::kTableSegment;
  m.regs->ax = 0;
  m.regs->dx = 0;
  m.regs->ds = 0;
  game::sound_tick(m);
  *m.regs = kept;
  for (int i = 0; i < 4; ++i) m.wr8(ss, static_cast<std::uint16_t>(kept.sp - 4 + i), stack[i]);
  wsc.apu.run(kPausedTickCycles);
}

}  // namespace tamrok::app
