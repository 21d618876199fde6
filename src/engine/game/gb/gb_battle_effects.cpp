// The Game Boy battle effects: loading the captured frames in the background, choosing the
// effect when a battle animation starts, and composing the battlefield picture (the portraits on
// white) with the running effect frame over it, once per game step.

#include "game/gb/gb_battle_effects.h"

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
constexpr std::int32_t kPlaysEffect = 0x80;
constexpr std::int32_t kOverEverySlot = 0x40;
constexpr int kBattlefieldWords = gb::kBattlefieldLines * gb::kBattlefieldWidth;
// The portraits are drawn from screen line 4: the battlefield starts four lines above them.
constexpr int kBattlefieldTop = 4;

const char* const kActionsFile = "gb/effect_actions.csv";
const char* const kRowsFile = "gb/effect_rows.csv";
const char* const kRowsRange = "effect frame/row out of range";
const char* const kAtlasDimensions = "effect atlas dimensions";

std::string sheet_name(int effect) {
  return "gb/effect_" + std::to_string(effect) + ".png";
}

// The height a PNG's header declares, read before anything is decoded; nothing without one.
std::optional<std::uint32_t> declared_height(const GfxSwap::Bytes& png) {
  constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 24 || std::memcmp(png.data(), kSignature, 8) != 0 ||
      std::memcmp(png.data() + 12, "IHDR", 4) != 0) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(png[20]) << 24 | static_cast<std::uint32_t>(png[21]) << 16 |
         static_cast<std::uint32_t>(png[22]) << 8 | static_cast<std::uint32_t>(png[23]);
}

// A cell's leading decimal number as a signed 32-bit value, or the reason it is none.
bool cell_number(const std::string& cell, std::int32_t* value, std::string* why) {
  const std::optional<std::int64_t> number = gb::leading_number(cell);
  if (!number) {
    *why = "not a number: \"" + cell + "\"";
    return false;
  }
  if (*number < std::numeric_limits<std::int32_t>::min() ||
      *number > std::numeric_limits<std::int32_t>::max()) {
    *why = "number out of range: \"" + cell + "\"";
    return false;
  }
  *value = static_cast<std::int32_t>(*number);
  return true;
}

bool row_numbers(const CsvRow& row, std::int32_t* out, std::string* why) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (!cell_number(row[i], &out[i], why)) {
      *why = "invalid GB effect resource: " + *why;
      return false;
    }
  }
  return true;
}

}  // namespace

bool GfxSwap::load_battle_effects(const Reader& reader, std::string* error) {
  const Bytes actions_file = reader(kActionsFile);
  const Bytes rows_file = reader(kRowsFile);
  if (actions_file.empty() || rows_file.empty()) {
    if (error != nullptr) error->clear();
    return false;
  }
  battle_effects.clear();
  action_effect.fill(0);
  action_flags.fill(0);
  const auto fail = [&](std::string message) {
    battle_effects.clear();
    if (error != nullptr) *error = std::move(message);
    return false;
  };
  const auto text = [](const Bytes& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };

  // Every message names the file and the line it comes from, so that a modder can find it.
  const auto at_line = [](const char* file, std::size_t line, const std::string& why) {
    return std::string(file) + ": line " + std::to_string(line) + ": " + why;
  };
  std::string why;
  bool actions_failed = false;
  read_csv(text(actions_file), [&](CsvRow& row, std::size_t line) {
    if (actions_failed || row.size() != 3 || row[0] == "action") return;
    std::int32_t v[3];
    if (!row_numbers(row, v, &why)) {
      actions_failed = true;
      why = at_line(kActionsFile, line, why);
    } else if (v[0] < 0 || v[0] > 255) {
      actions_failed = true;
      why = at_line(kActionsFile, line, "effect action out of range");
    } else {
      action_effect[static_cast<std::size_t>(v[0])] = v[1];
      action_flags[static_cast<std::size_t>(v[0])] = v[2];
    }
  });
  if (actions_failed) return fail(why);

  // Frames an effect's sheet has room for, from its header, learnt before the effect's first
  // row grows it: a short table naming a far frame must not allocate for a sheet that cannot
  // hold it. A sheet without a readable header is left to the decoder's own message below.
  std::map<int, std::uint64_t> sheet_frames;
  // The rows are kept as read and the frames made only once every row is in: the frames the
  // rows claim together are held to the cap before any is allocated.
  struct PendingRow {
    int effect;
    int frame;
    int first;
    int last;
    GbEffectRow row;
  };
  std::vector<PendingRow> pending;
  std::map<int, std::size_t> frames_of;
  std::int64_t all_frames = 0;
  bool rows_failed = false;
  std::string row_error;
  read_csv(text(rows_file), [&](CsvRow& row, std::size_t line) {
    if (rows_failed || row.size() != 11 || row[0] == "effect") return;
    std::int32_t v[11];
    const auto refuse = [&](const std::string& reason) {
      rows_failed = true;
      row_error = at_line(kRowsFile, line, reason);
    };
    if (!row_numbers(row, v, &why)) return refuse(why);
    const auto [effect, frame, first, last] = std::array{v[0], v[1], v[2], v[3]};
    if (effect < 1 || effect > 255 || frame < 0 || frame >= gb::kEffectMaxFrames || first < 0 ||
        last > GbEffectFrame::kRows - 1 || first > last) {
      return refuse(kRowsRange);
    }
    auto room = sheet_frames.find(effect);
    if (room == sheet_frames.end()) {
      const std::optional<std::uint32_t> height = declared_height(reader(sheet_name(effect)));
      const std::uint64_t frames =
          height ? std::uint64_t{gb::kEffectFramesPerBand} * (*height / GbEffectFrame::kRows)
                 : std::uint64_t{gb::kEffectMaxFrames};
      room = sheet_frames.emplace(effect, frames).first;
    }
    if (static_cast<std::uint64_t>(frame) >= room->second) {
      return refuse(std::string(kAtlasDimensions) + ": " + sheet_name(effect) + " holds " +
                    std::to_string(room->second) + " frames");
    }
    std::size_t& frames = frames_of[effect];
    const auto wanted = static_cast<std::size_t>(frame) + 1;
    if (frames < wanted) {
      all_frames += static_cast<std::int64_t>(wanted - frames);
      if (all_frames > gb::kEffectsMaxFrames) return refuse(kRowsRange);
      frames = wanted;
    }
    pending.push_back({effect,
                       frame,
                       first,
                       last,
                       {v[4],
                        v[5],
                        v[6],
                        {static_cast<std::uint8_t>(v[7]), static_cast<std::uint8_t>(v[8]),
                         static_cast<std::uint8_t>(v[9]), static_cast<std::uint8_t>(v[10])}}});
  });
  if (rows_failed) return fail(row_error);
  for (const auto& [effect, frames] : frames_of) battle_effects[effect].frames.resize(frames);
  for (const PendingRow& p : pending) {
    GbEffectFrame& target = battle_effects[p.effect].frames[static_cast<std::size_t>(p.frame)];
    for (int r = p.first; r <= p.last; ++r) target.rows[static_cast<std::size_t>(r)] = p.row;
  }

  // Sheets are as tall as the effect needs; the reader's own limit bounds what a decode takes.
  constexpr std::uint64_t kSheetMaxPixels =
      std::uint64_t{gb::kEffectSheetWidth} * static_cast<std::uint64_t>(kPngMaxSide);
  for (auto& [number, effect] : battle_effects) {
    IndexedImage sheet;
    std::string message;
    if (!decode_indexed_png(reader(sheet_name(number)), gb::kGreysKeyFirst, &sheet, kSheetMaxPixels,
                            &message)) {
      // The effects decoded so far stay; this one and the later ones keep their rows.
      if (error != nullptr) *error = sheet_name(number) + ": " + message;
      return false;
    }
    const std::size_t n = effect.frames.size();
    const std::size_t bands = (n + gb::kEffectFramesPerBand - 1) / gb::kEffectFramesPerBand;
    if (sheet.width != gb::kEffectSheetWidth ||
        static_cast<std::size_t>(sheet.height) < GbEffectFrame::kRows * bands) {
      return fail(sheet_name(number) + ": " + kAtlasDimensions);
    }
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t x0 = GbEffectFrame::kWidth * (k % gb::kEffectFramesPerBand);
      const std::size_t y0 = GbEffectFrame::kRows * (k / gb::kEffectFramesPerBand);
      std::uint8_t* out = effect.frames[k].pixels.data();
      for (std::size_t y = 0; y < GbEffectFrame::kRows; ++y) {
        std::copy_n(sheet.pixels.data() + (y0 + y) * gb::kEffectSheetWidth + x0,
                    GbEffectFrame::kWidth, out + y * GbEffectFrame::kWidth);
      }
    }
  }
  return true;
}

void GfxSwap::preload_battle_effects(Files files, std::map<std::string, std::string> origins) {
  wait_battle_effects();
  effects_ready = std::async(std::launch::async, [this, owned = std::move(files),
                                                  origins = std::move(origins)] {
    startup::Stage stage("GB battle effects decode (background)");
    const Reader reader = [&owned](const std::string& name) {
      const auto at = owned.find(name);
      return at != owned.end() ? at->second : Bytes{};
    };
    std::string message;
    // Absent tables are no fault: a swap without effects says nothing.
    if (!load_battle_effects(reader, &message) && !message.empty()) {
      // The message opens with the member it is about; its origin (the archive, or the mod that
      // replaced it) goes before.
      const auto origin = origins.find(message.substr(0, message.find(':')));
      const std::string from = origin != origins.end() ? origin->second + ": " : "";
      debug_log::errorf("gb", "GB battle effects: %s%s", from.c_str(), message.c_str());
    }
  });
}

void GfxSwap::wait_battle_effects() {
  if (effects_ready.valid()) effects_ready.wait();
}

void GfxSwap::begin_battle_effect(Machine& m, const hooks::Args& args) {
  // An animation start always ends the effect shown so far.
  effect_number = 0;
  const std::int32_t item = args.c;
  const auto rom = static_cast<std::uint32_t>(args.a);
  if (effect_playing || item < 0 || item > 255 || m.wsc->ram[kActionTarget] < 4) return;
  const std::uint32_t landing = gb::landing_animation(item);
  if (landing != 0 ? landing != rom : gb::lead_in_animation(rom)) return;
  wait_battle_effects();
  const auto i = static_cast<std::size_t>(item);
  if ((action_flags[i] & kPlaysEffect) == 0 || battle_effects.count(action_effect[i]) == 0) return;
  effect_number = action_effect[i];
  effect_action = item;
  effect_start = m.wsc->frame_counter;
  effect_target = m.wsc->ram[kEffectSlot];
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
  picture.assign(kBattlefieldWords, gb::grey_word(0));
  for (const PortraitSlot& slot : portraits) {
    if (!slot.active || slot.hidden || slot.width < 1 || slot.height < 1) continue;
    const int w = slot.width;
    const int h = slot.height;
    if (slot.tiles.size() < static_cast<std::size_t>(w * h) * 32) continue;
    for (int py = 0; py < 8 * h; ++py) {
      const int line = 8 * slot.y + py - kBattlefieldTop;
      if (line < 0 || line >= gb::kBattlefieldLines) continue;
      for (int px = 0; px < 8 * w; ++px) {
        const int column = 8 * slot.x + px;
        if (column < 0 || column >= gb::kBattlefieldWidth) continue;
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
  const std::uint64_t k = std::min(
      (wsc.frame_counter - effect_start) * n / static_cast<std::uint64_t>(effect_frames), n - 1);
  const GbEffectFrame& frame = frames[static_cast<std::size_t>(k)];

  std::vector<std::uint16_t>& picture = wsc.scene_picture;
  if (picture.size() < static_cast<std::size_t>(kBattlefieldWords)) return;
  const std::vector<std::uint16_t> snapshot(picture.begin(), picture.begin() + kBattlefieldWords);
  constexpr int kWidth = gb::kBattlefieldWidth;
  for (int i = 0; i < gb::kBattlefieldLines; ++i) {
    const GbEffectRow& r = frame.rows[static_cast<std::size_t>(64 * i / gb::kBattlefieldLines)];
    std::uint16_t* line = picture.data() + static_cast<std::size_t>(i * kWidth);
    if (r.fill >= 0) {
      std::fill_n(line, kWidth, gb::grey_word(r.fill));
      continue;
    }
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
  const int target = effect_target == 1 || effect_target == 2 ? effect_target : 0;
  for (int s = 0; s < 3; ++s) {
    const PortraitSlot& slot = portraits[static_cast<std::size_t>(s)];
    if (!slot.active || (!all && s != target)) continue;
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
        if (v >= 1 && v <= 4) {
          picture[static_cast<std::size_t>(line * kWidth + column)] = gb::grey_word(v - 1);
        }
      }
    }
  }
}

}  // namespace tamrok::game
