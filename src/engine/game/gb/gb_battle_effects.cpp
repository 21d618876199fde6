// The Game Boy battle effects: loading the captured frames in the background, choosing the
// effect when a battle animation starts, and composing the battlefield picture (the portraits on
// white) with the running effect frame over it, once per game step.

#include "game/gb/gb_battle_effects.h"
#include "game/gb/gb_effect_files.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/debug_log.h"
#include "core/png.h"
#include "core/startup_timing.h"
#include "emu/wsc/wsc.h"
#include "game/gb/gb_layout.h"
#include "game/gb/gfx_swap.h"
#include "game/gb/gfx_swap_input.h"
#include "game/runtime/machine.h"
#include "game/text/csv.h"

namespace tamrok::game {
namespace {

constexpr std::uint16_t kActionTarget = 0xDBFF;  // 0-3 a party member, 4 and up an enemy
constexpr std::uint16_t kEffectSlot = 0xDC00;    // the portrait slot the effect lands on
// Bits of an action's flags, the third column of the actions table. An action without a row there
// keeps flags 0, so it plays nothing.
constexpr std::int32_t kPlaysEffect = 0x80;
constexpr std::int32_t kOverEverySlot = 0x40;
constexpr int kBattlefieldWords = gb::kBattlefieldLines * gb::kBattlefieldWidth;
// The portraits are drawn from screen line 4: the battlefield starts four lines above them.
constexpr int kBattlefieldTop = 4;

}  // namespace

// Fills the swap's own tables in place, so nothing may read them while this runs. False with an
// empty error means a table is absent; false with a message means one was refused.
bool GfxSwap::load_battle_effects(const Reader& reader, std::string* error,
                                  std::vector<std::string>* warnings) {
  return gb::load_effect_files(reader, battle_effects, action_effect, action_flags, error,
                               warnings);
}

void GfxSwap::preload_battle_effects(Files files, std::map<std::string, std::string> origins) {
  // The task writes members of this object. Without this wait a second preload would start its
  // task before the assignment below gave up the first one, and both would write the same tables.
  wait_battle_effects();
  effects_ready = std::async(std::launch::async, [this, owned = std::move(files),
                                                  origins = std::move(origins)] {
    startup::Stage stage("GB battle effects decode (background)");
    // An unknown name yields empty bytes, which the loader takes as an absent table.
    const Reader reader = [&owned](const std::string& name) {
      const auto at = owned.find(name);
      return at != owned.end() ? at->second : Bytes{};
    };
    // A message opens with the member it is about; its origin (the archive, or the mod that
    // replaced it) goes before.
    const auto from = [&origins](const std::string& message) {
      const auto origin = origins.find(message.substr(0, message.find(':')));
      return origin != origins.end() ? origin->second + ": " : std::string();
    };
    std::string message;
    std::vector<std::string> warnings;
    // Absent tables are no fault: a swap without effects says nothing.
    if (!load_battle_effects(reader, &message, &warnings) && !message.empty()) {
      debug_log::errorf("gb", "GB battle effects: %s%s", from(message).c_str(), message.c_str());
    }
    // Warnings are told even after a failed load: the actions table may have added its own before
    // the rows table was refused.
    for (const std::string& warning : warnings) {
      debug_log::warnf("gb", "GB battle effects: %s%s", from(warning).c_str(), warning.c_str());
    }
  });
}

void GfxSwap::wait_battle_effects() {
  // The future is not valid when no preload was started. wait() leaves it usable, so this may be
  // called any number of times.
  if (effects_ready.valid()) effects_ready.wait();
}

void GfxSwap::begin_battle_effect(Machine& m, const hooks::Args& args) {
  // An animation start always ends the effect shown so far.
  effect_number = 0;
  const std::int32_t item = args.c;
  const auto rom = static_cast<std::uint32_t>(args.a);
  // While effect_playing is set, a further animation ends the shown effect but starts no other.
  if (effect_playing || item < 0 || item > 255 || m.wsc->ram[kActionTarget] < 4) return;
  const std::uint32_t landing = gb::landing_animation(item);
  // A listed action plays its effect on its landing animation alone; an unlisted one on any
  // animation that is no lead-in. Action 105 lands on 0x379AE0, which is also a lead-in, and still
  // plays because the pair is asked first.
  if (landing != 0 ? landing != rom : gb::lead_in_animation(rom)) return;
  // The tables read below belong to the background task until it ends. Waiting only after the
  // cheap refusals keeps most other animations from stalling on it.
  wait_battle_effects();
  const auto i = static_cast<std::size_t>(item);
  if ((action_flags[i] & kPlaysEffect) == 0 || battle_effects.count(action_effect[i]) == 0) return;
  effect_number = action_effect[i];
  effect_action = item;
  effect_start = m.wsc->frame_counter;
  effect_target = m.wsc->ram[kEffectSlot];
  // An unlisted animation gives 0, and this value is a divisor in apply_battle_effect.
  effect_frames = std::max(gb::animation_duration(rom), 1);
  effect_playing = true;
  shadow_battlefield(*m.wsc);
}

void GfxSwap::shadow_battlefield(emu::Wsc& wsc) {
  std::vector<std::uint16_t>& picture = wsc.scene_picture;
  if (!in_battle || !battlefield_painted) {
    picture.clear();
    return;
  }
  // Each step starts again from white, so an effect's shifts and recolouring never build up on the
  // previous step's result.
  picture.assign(kBattlefieldWords, gb::grey_word(0));
  for (const PortraitSlot& slot : portraits) {
    if (!slot.active || slot.hidden || slot.width < 1 || slot.height < 1) continue;
    const int w = slot.width;
    const int h = slot.height;
    // A tile takes 32 bytes: 8 lines of 4 bytes, two pixels a byte. A slot with fewer bytes than
    // its size needs is left out rather than read past its end.
    if (slot.tiles.size() < static_cast<std::size_t>(w * h) * 32) continue;
    for (int py = 0; py < 8 * h; ++py) {
      const int line = 8 * slot.y + py - kBattlefieldTop;
      if (line < 0 || line >= gb::kBattlefieldLines) continue;
      for (int px = 0; px < 8 * w; ++px) {
        const int column = 8 * slot.x + px;
        if (column < 0 || column >= gb::kBattlefieldWidth) continue;
        // Tiles lie row by row, w to a row. With w = 7, pixel (13, 9) is in tile 1 * 7 + 1 = 8, at
        // byte 256 + 4 + 2 = 262; 13 is odd, so it is the low nibble.
        const std::size_t tile = static_cast<std::size_t>((py / 8) * w + px / 8);
        const std::uint8_t byte = slot.tiles[32 * tile + 4 * static_cast<std::size_t>(py % 8) +
                                             static_cast<std::size_t>(px % 8 / 2)];
        const int v = (px & 1) == 0 ? byte >> 4 : byte & 0xF;
        if (v >= 1 && v <= 4) {
          picture[static_cast<std::size_t>(line * gb::kBattlefieldWidth + column)] =
              gb::grey_word(v - 1);
        }
      }
    }
  }
  apply_battle_effect(wsc);
}

void GfxSwap::apply_battle_effect(emu::Wsc& wsc) {
  if (effect_number == 0) return;
  const auto found = battle_effects.find(effect_number);
  if (found == battle_effects.end() || found->second.frames.empty()) return;
  const std::vector<GbEffectFrame>& frames = found->second.frames;
  const std::uint64_t n = frames.size();
  // Spreads n frames over the animation's duration: with 50 frames over 105, step 42 shows frame
  // 42 * 50 / 105 = 20. From step 105 on, the last frame stays until effect_number is cleared.
  const std::uint64_t k = std::min(
      (wsc.frame_counter - effect_start) * n / static_cast<std::uint64_t>(effect_frames), n - 1);
  const GbEffectFrame& frame = frames[static_cast<std::size_t>(k)];

  std::vector<std::uint16_t>& picture = wsc.scene_picture;
  if (picture.size() < static_cast<std::size_t>(kBattlefieldWords)) return;
  // A line may take its pixels from a line already rewritten, so the sources are read from a copy.
  const std::vector<std::uint16_t> snapshot(picture.begin(), picture.begin() + kBattlefieldWords);
  constexpr int kWidth = gb::kBattlefieldWidth;
  for (int i = 0; i < gb::kBattlefieldLines; ++i) {
    const GbEffectRow& r = frame.rows[static_cast<std::size_t>(64 * i / gb::kBattlefieldLines)];
    std::uint16_t* line = picture.data() + static_cast<std::size_t>(i * kWidth);
    if (r.fill >= 0) {
      std::fill_n(line, kWidth, gb::grey_word(r.fill));
      continue;
    }
    // The shift can be any 32-bit number from the table, so the sum is made in 64 bits. A source
    // line outside the picture counts as white, recoloured through c[0].
    const std::int64_t s = std::int64_t{i} + r.dy;
    if (s < 0 || s >= gb::kBattlefieldLines) {
      std::fill_n(line, kWidth, gb::grey_word(r.c[0]));
      continue;
    }
    const std::uint16_t* from = snapshot.data() + static_cast<std::size_t>(s * kWidth);
    for (int x = 0; x < kWidth; ++x) {
      const std::int64_t source = std::int64_t{x} + r.dx;
      const int g = source >= 0 && source < kWidth ? gb::grey_of(from[source]) : 0;
      line[x] = gb::grey_word(r.c[static_cast<std::size_t>(g)]);
    }
  }

  const bool all =
      (action_flags[static_cast<std::size_t>(effect_action & 0xFF)] & kOverEverySlot) != 0;
  // Any slot number but 1 or 2 falls back to slot 0.
  const int target = effect_target == 1 || effect_target == 2 ? effect_target : 0;
  for (int s = 0; s < 3; ++s) {
    const PortraitSlot& slot = portraits[static_cast<std::size_t>(s)];
    if (!slot.active || (!all && s != target)) continue;
    // Centres the 224-pixel layer on the portrait: a slot at x = 10, 8 tiles wide, gives 80 + 32 -
    // 112 = 0. Parts beyond the battlefield are cut off below.
    const int left = 8 * slot.x + 4 * slot.width - GbEffectFrame::kWidth / 2;
    const int top = 8 * slot.y + 4 * slot.height - GbEffectFrame::kRows / 2;
    for (int y = 0; y < GbEffectFrame::kRows; ++y) {
      const int line = top + y;
      if (line < 0 || line >= gb::kBattlefieldLines) continue;
      for (int x = 0; x < GbEffectFrame::kWidth; ++x) {
        const int column = left + x;
        if (column < 0 || column >= kWidth) continue;
        const std::uint8_t v =
            frame.pixels[static_cast<std::size_t>(y * GbEffectFrame::kWidth + x)];
        // The layer goes on after the line records, so its greys are neither shifted nor
        // recoloured.
        if (v >= 1 && v <= 4) {
          picture[static_cast<std::size_t>(line * kWidth + column)] = gb::grey_word(v - 1);
        }
      }
    }
  }
}

}  // namespace tamrok::game
