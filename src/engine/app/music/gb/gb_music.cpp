// The Game Boy music player's loading, its hooks and the request log: what the game's sound
// driver asked for, kept until the next game frame applies it.

#include "app/music/gb/gb_music.h"

#include <algorithm>

#include "app/music/gb/gb_cues.h"
#include "core/debug_log.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"

namespace tamrok::app {
namespace {

using game::hooks::AudioContext;

// Program offset 0x320000 plus 0x20000 bytes: the smallest image that holds the whole program. The
// cue reader needs 0x3E0000 bytes, so an image between the two sizes can load without cues.
constexpr std::size_t kCartridgeBytes = 0x340000;
constexpr std::size_t kSoundBankOffset = 0x1C000;   // bank 7 of the Game Boy program
constexpr std::size_t kEffectTableBytes = 0x1B707;  // byte 7 of 256 eight-byte records
constexpr std::uint16_t kTrackWords = 0x062F;       // handheld RAM, + 50 per slot
constexpr std::uint8_t kMusicSlots = 0xF0;

// Tests for a three-byte absolute jump (opcode 0xC3, low address byte first) into the switchable
// ROM window. Reads up to `at + 2` unchecked, so the caller must have checked the size.
bool jumps_into_window(std::span<const std::uint8_t> program, std::size_t at) {
  const int target = program[at + 1] | program[at + 2] << 8;
  return program[at] == 0xC3 && target >= 0x4000 && target <= 0x7FFF;
}

// Handheld sounds played from the effect table that are songs or cues.
bool effect_form_of_song(int s) {
  return (s >= 117 && s <= 140) || s == 145 || s == 160;
}

// Effects whose Game Boy counterpart plays whatever context they sound in.
bool plays_outside_context(int e) {
  return (e >= 146 && e <= 148) || e == 42 || e == 161 || e == 23;
}

}  // namespace

GbMusic::~GbMusic() = default;

bool gb_program_shaped(std::span<const std::uint8_t> program) {
  if (program.size() < kSoundBankOffset + 6) return false;
  std::uint8_t sum = 0;
  // The Game Boy header checksum, modulo 256 over 25 bytes. The extra 1 per byte makes a
  // zero-filled header sum to 0xE7, so a blank image fails against its zero at 0x14D.
  for (std::size_t i = 0x134; i <= 0x14C; ++i)
    sum = static_cast<std::uint8_t>(sum - program[i] - 1);
  return sum == program[0x14D] && jumps_into_window(program, kSoundBankOffset) &&
         jumps_into_window(program, kSoundBankOffset + 3);
}

// The fixed pairings come before the context switch, so they win in every context: 146 gives 37
// and 148 gives 39. Without the appended effects, 146-148 and 42 fall through and are judged by
// context like the rest.
std::uint8_t gb_effect_for(int e, AudioContext kind, std::uint8_t b, bool has_effects) {
  if (e >= 146 && e <= 148 && has_effects) return static_cast<std::uint8_t>(e - 109);
  if (e == 42 && has_effects) return 40;
  if (e == 23 || e == 161) return 23;
  switch (kind) {
    case AudioContext::battle_action: {
      // The top bit is dropped before the range check: 0x85 plays effect 5, while 0x80 gives 0 and
      // plays nothing.
      const int g = b & 0x7F;
      return g >= 1 && g <= 36 ? static_cast<std::uint8_t>(g) : 0;
    }
    case AudioContext::item_use:
      return e == 17 || e == 93 ? 17 : 0;
    case AudioContext::destination_warp:
      return e == 21 || e == 102 ? 21 : 0;
    case AudioContext::enemy_group_removal:
      return has_effects ? 41 : 0;
    case AudioContext::battle_entry:
      return e == 5 ? 5 : 0;
    case AudioContext::cell_entry:
      return e == 24 ? 24 : 0;
    case AudioContext::none:
      break;
  }
  return 0;
}

bool GbMusic::load(std::vector<std::uint8_t> image, bool supported_cartridge) {
  std::vector<std::uint8_t> loaded_program;
  bool cartridge = false;
  if (image.size() == kProgramBytes) {
    if (!gb_program_shaped(image)) return false;
    loaded_program = image;
  } else if (image.size() >= kCartridgeBytes) {
    loaded_program.assign(image.begin() + kProgramOffset,
                          image.begin() + kProgramOffset + kProgramBytes);
    // The ROM intake's digest names the supported cartridge; anything else (a translation
    // patch, --any-rom, a test image) must at least hold a program of the right shape.
    if (!supported_cartridge && !gb_program_shaped(loaded_program)) return false;
    cartridge = true;
  } else {
    return false;
  }

  // Cues go first because the effects extend the bank they add. Neither has to succeed: a failed
  // append leaves the program as it was and loading goes on.
  has_cues = cartridge && gb_append_cues(loaded_program, image);
  has_effects = gb_append_effects(loaded_program, image);
  for (std::size_t i = 0; i < effect_table.size(); ++i) {
    effect_table[i] = loaded_program[kEffectTableBytes + 8 * i];
  }
  program = std::move(loaded_program);
  emu::GbSoundDriver driver = emu::velk1_sound_driver();
  // Only an append makes the program larger, so the driver runs from bank 8 exactly when that copy
  // with the extended tables exists.
  if (program.size() > kProgramBytes) driver.bank = 8;
  host = std::make_unique<emu::GbSoundHost>(program, std::move(driver));
  host->apu.set_sample_rate(24000);
  if (!host->init()) {
    host.reset();
    program.clear();
    return false;
  }
  host->stop_music();
  host->frame_dual(1, 1.0);
  host->apu.take();
  music_backlog.assign(kBacklogStart, 0);
  effect_backlog.assign(kBacklogStart, 0);
  return true;
}

// The handlers capture `this`, so the player must stay alive and in place while they are
// subscribed.
void GbMusic::attach(game::Session& session) {
  using game::hooks::Args;
  using game::hooks::Event;
  game::hooks::Registry& hooks = session.registry;
  on_closing_scene_ =
      hooks.subscribe(Event::intro_closing_scene, [this](game::Machine&, const Args& args) {
        slow_fade.count = 0;
        slow_fade.armed = args.a != 0;
      });
  on_dispatch_ = hooks.subscribe(Event::sound_dispatch,
                                 [this](game::Machine& m, const Args& args) { accepted(m, args); });
  on_driver_init_ =
      hooks.subscribe(Event::sound_driver_init, [this](game::Machine&, const Args&) { reset(); });
  on_context_ = hooks.subscribe(Event::audio_context, [this](game::Machine&, const Args& args) {
    if (args.a != 0) {
      // Contexts nest, and a zero `a` closes the innermost. Ids come from the same counter as
      // request serials, so a context's tag cannot equal a lone request's. A negative `b` means no
      // table index.
      ++serial;
      contexts.push_back({args.a, static_cast<std::uint8_t>(args.b), serial, false, args.b >= 0});
    } else if (!contexts.empty()) {
      contexts.pop_back();
    }
  });
}

// Sorts one accepted sound into a song to follow, a cancel or a Game Boy effect. The order
// matters: song forms and anything taking a music slot are settled before the effect lookup.
void GbMusic::accepted(game::Machine& m, const game::hooks::Args& args) {
  // Without a host nothing applies the log: a host dropped mid-run must not let it grow.
  if (!host) return;
  Request r;
  const int s = args.a & 0xFF;
  r.sound = static_cast<std::uint8_t>(s);
  r.slots = static_cast<std::uint8_t>(args.c);
  r.is_effect = args.b != 0;
  r.serial = ++serial;
  // The track words are copied now because the request is applied later, when the slots may hold
  // other tracks. Slot 3 is read at 0x062F + 150 = 0x06C5.
  for (int k = 0; k < 8; ++k) {
    const auto at = static_cast<std::uint16_t>(kTrackWords + 50 * k);
    r.slot_words[k] = static_cast<std::uint16_t>(m.rd8(0, at) | m.rd8(0, at + 1) << 8);
  }

  Context* top = contexts.empty() ? nullptr : &contexts.back();
  const auto kind = top != nullptr ? static_cast<AudioContext>(top->kind) : AudioContext::none;
  const std::uint8_t b = top != nullptr && top->has_index ? effect_table[top->index] : 0;

  const bool takes_music_slots = (r.slots & kMusicSlots) != 0;
  if (r.is_effect && effect_form_of_song(s)) {
    // Effect numbers sit 18 below their song numbers: effect 117 is followed as cue 135.
    r.follow = s + 18;
  } else if (!r.is_effect && gb_song_map(r.sound) != nullptr) {
    r.follow = s;
  } else if (takes_music_slots) {
    r.follow = s;
  } else {
    // Undoes the same shift: sound 164 becomes effect 146, and sound 18 becomes 0, which cancels
    // just as sound 0 does.
    const int e = r.is_effect || s <= 17 ? s : s - 18;
    if (e == 0) {
      r.cancel = true;
    } else if (const std::uint8_t g = gb_effect_for(e, kind, b, has_effects); g != 0) {
      r.gb_effect = g;
      r.play_effect = true;
      if (top == nullptr || plays_outside_context(e)) {
        r.tag = r.serial;
      } else {
        // A context plays at most one Game Boy effect; every handheld sound of it shares the tag.
        r.tag = top->id;
        r.play_effect = !top->used;
        top->used = true;
      }
    }
  }
  // New music or a music-side cancel ends a slow fade; an effect-side cancel that takes no music
  // slot leaves it running.
  if (takes_music_slots || (!r.is_effect && r.cancel)) {
    slow_fade.count = 0;
    slow_fade.armed = false;
  }
  requests.push_back(r);
}

void GbMusic::reset() {
  slow_fade.count = 0;
  slow_fade.armed = false;
  requests.clear();
  music = {};
  saved = {};
  cue_active = false;
  contexts.clear();
  slot_owners = {};
  effect_tag = 0;
  counters = {};
  // Advanced, not cleared, so tags from before the reset are not reused. Serials start at 1, which
  // leaves 0 free to mean no effect tag.
  ++serial;
  if (host) {
    bool ok = host->init();
    if (ok) {
      host->stop_music();
      ok = host->frame_dual(1, 1.0);
    }
    // A failed call has already destroyed the host here, so the draining below must be skipped.
    if (!keep_host(ok)) return;
    host->apu.take();
    host->apu.take_effects();
  }
  music_backlog.assign(kBacklogStart, 0);
  effect_backlog.assign(kBacklogStart, 0);
}

bool GbMusic::keep_host(bool ok) {
  if (ok) return true;
  debug_log::warnf("audio",
                   "the Game Boy sound driver did not return within its cycle budget; playing "
                   "the handheld's music");
  host.reset();
  // `loaded()` tests the program, so clearing it makes the player report itself as not loaded.
  program.clear();
  return false;
}

}  // namespace tamrok::app
