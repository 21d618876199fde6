// One game step's scene: what the frame is (field, battle, a passage between them or nothing the
// host knows), every pixel's ownership code, the characters' shadows, the enemy groups' boxes,
// the palette fade, and the frame's lights and water. It reads the layer planes the machine
// captured while drawing and a few bytes of RAM and ports; it never writes to the machine.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "emu/display/layer_digest.h"
#include "emu/wsc/wsc.h"
#include "game/scene/colour12.h"
#include "game/scene/scene_observer.h"
#include "game/scene/terrain_veil.h"

namespace tamrok::game {

namespace {

using emu::LayerPixel;

constexpr std::uint16_t kMapNumber = 0xD0DC;
constexpr std::uint16_t kMapLoaded = 0xD519;
constexpr std::uint16_t kEnemyGroups = 0xD6D4;
constexpr std::uint16_t kUnfadedPalettes = 0xC600;
constexpr int kW = emu::kScreenWidth;
constexpr int kH = emu::kScreenHeight;
constexpr int kBattleUpperLines = 80;

bool drawn(const LayerPixel& p) {
  return (p.flags & LayerPixel::kPresent) != 0;
}

bool world_map(int map) {
  return map == 24 || map == 88 || map == 102 || map == 122 || map == 136 || map == 199;
}

// The enemy layer: palettes 4-6, tiles 0x300-0x377 of the second background layer.
bool formation_pixel(const LayerPixel& p) {
  return p.palette >= 4 && p.palette <= 6 && p.tile >= 0x300 && p.tile <= 0x377;
}

bool ram_holds(const emu::Wsc& wsc, std::uint16_t at, const std::uint8_t (&bytes)[4]) {
  return std::memcmp(&wsc.ram[at], bytes, 4) == 0;
}

using PreScan = SceneObserver::PreScan;
using LineDigests = std::array<std::uint64_t, kH>;

// The pre-scan of line y alone, from its first pixel to its last.
PreScan pre_scan_line(const emu::FrameLayers& layers, int y) {
  PreScan scan;
  // The planes the line drew: the others hold empty records.
  const unsigned drawn_here = layers.drawn_planes[static_cast<std::size_t>(y)];
  for (int x = 0; x < kW; ++x) {
    const int at = y * kW + x;
    int top = emu::kPlaneBackdrop;  // the highest drawn plane from 5 down to 1
    for (int j = emu::kPlaneHostSprites; j >= emu::kPlaneScreen1; --j) {
      if ((drawn_here >> j & 1) != 0 && drawn(layers.planes[j][at])) {
        top = j;
        break;
      }
    }
    const std::uint16_t colour = layers.planes[top][at].colour;
    if (!scan.any) {
      scan.any = true;
      scan.first = colour;
    } else if (colour != scan.first) {
      scan.uniform = false;
    }
    const LayerPixel& p1 = layers.planes[emu::kPlaneScreen1][at];
    if (drawn(p1) && (p1.flags & LayerPixel::kHostDrawn) == 0 && p1.palette != 7 &&
        p1.palette != 15 && (p1.tile >> 8) != 1) {
      scan.terrain = true;
    }
    const LayerPixel& p3 = layers.planes[emu::kPlaneScreen2][at];
    if (drawn(p3) && formation_pixel(p3)) scan.formation = true;
  }
  return scan;
}

// Every line's digest (`emu::line_digest`: the renderer's note, else made from the records).
void line_digests(const emu::FrameLayers& layers, LineDigests& digests) {
  for (int y = 0; y < kH; ++y) digests[static_cast<std::size_t>(y)] = emu::line_digest(layers, y);
}

// The pre-scan of the captured lines together. A line whose digest the renderer noted is taken
// from `cache` where the cache holds it for that digest and those drawn planes, else scanned and
// kept there; a line without a note is scanned. The walk stops once nothing further can change
// the result: a faded frame may hold terrain and formation and still be one colour, so only once
// a second colour was seen too.
// tamrok: a noted line is scanned only when its records changed; the result is the whole walk's.
PreScan pre_scan(const emu::FrameLayers& layers, std::array<SceneObserver::LineScan, kH>& cache) {
  PreScan scan;
  for (int y = 0; y < kH && !(scan.terrain && scan.formation && !scan.uniform); ++y) {
    const auto l = static_cast<std::size_t>(y);
    if (layers.line_flags[l] == 0) continue;
    const std::uint64_t digest = layers.line_digests[l];
    SceneObserver::LineScan& line = cache[l];
    PreScan fresh;
    if (digest == 0) {
      fresh = pre_scan_line(layers, y);
    } else if (line.digest != digest || line.drawn != layers.drawn_planes[l]) {
      line.scan = pre_scan_line(layers, y);
      line.digest = digest;
      line.drawn = layers.drawn_planes[l];
    }
    const PreScan& here = digest == 0 ? fresh : line.scan;
    if (!scan.any) {
      scan.any = true;
      scan.first = here.first;
    } else if (here.first != scan.first) {
      scan.uniform = false;
    }
    scan.uniform = scan.uniform && here.uniform;
    scan.terrain = scan.terrain || here.terrain;
    scan.formation = scan.formation || here.formation;
  }
  return scan;
}

// One number for what a capture holds: every line's flags, ports and drawn planes, and the
// digests of the records of the planes each line drew (the rest are empty records by the
// capture's own rule).
std::uint64_t layers_digest(const emu::FrameLayers& layers, const LineDigests& digests) {
  emu::LayerDigest d;
  d.bytes(layers.line_flags.data(), sizeof layers.line_flags);
  d.bytes(layers.drawn_planes.data(), sizeof layers.drawn_planes);
  d.bytes(layers.line_ports.data(), sizeof layers.line_ports);
  d.bytes(digests.data(), sizeof digests);
  return d.value();
}

// The bounds of one enemy group's pixels.
struct GroupBox {
  int top = kH;
  int bottom = -1;
  int left = kW;
  int right = -1;
  int aligned_bottom = -1;
};

}  // namespace

void PaletteFadeFit::add(std::uint16_t base, std::uint16_t shown) {
  any = true;
  for (int shift = 0; shift <= 8; shift += 4) {
    const int o = base >> shift & 0xF;
    const int n = shown >> shift & 0xF;
    if (n == 15) {
      max_shift = std::max(max_shift, 15 - o);
    } else if (n >= 1) {
      max_shift = std::max(max_shift, n - o);
      min_shift = std::min(min_shift, n - o);
    } else {
      min_shift = std::min(min_shift, -o);
    }
    if (n == o) {
      min_unchanged = std::min(min_unchanged, o);
      max_unchanged = std::max(max_unchanged, o);
      continue;
    }
    if (n < o) {
      darken_ok = darken_ok && (darken_target < 0 || darken_target == n);
      brighten_ok = false;
    } else {
      darken_ok = false;
      brighten_ok = brighten_ok && (brighten_target < 0 || brighten_target == n);
    }
    darken_target = brighten_target = n;
  }
}

std::array<float, 2> PaletteFadeFit::fade() const {
  if (!any) return {0.0f, 1.0f};
  if (max_shift <= min_shift) {
    const float floor = static_cast<float>(std::max(max_shift, 0)) / 15.0f;
    const float ceiling =
        max_shift > 0 ? 1.0f : static_cast<float>(15 + std::min(min_shift, 0)) / 15.0f;
    return {floor, ceiling};
  }
  if (darken_ok && darken_target >= 0 && darken_target >= max_unchanged) {
    return {0.0f, static_cast<float>(darken_target) / 15.0f};
  }
  if (brighten_ok && brighten_target >= 0 && brighten_target <= min_unchanged) {
    return {static_cast<float>(brighten_target) / 15.0f, 1.0f};
  }
  return {0.0f, 1.0f};
}

void SceneObserver::clear_content() const {
  if (content_empty_) return;
  PresentationScene& s = *scene_;
  s.ownership.fill(PresentationScene::kReserved);
  s.background.clear();
  s.actors.clear();
  s.battle_groups = {};
  s.lights.clear();
  s.water.clear();
  s.palette_fade = {0.0f, 1.0f};
  content_empty_ = true;
  content_reusable_ = false;
  ++content_revision_;
}

const PresentationScene& SceneObserver::describe(emu::Wsc& wsc, bool battle_ui, bool full_ui,
                                                 bool under_windows) const {
  if (decide_kind(wsc, battle_ui, full_ui, under_windows)) make_content(wsc, wsc.host_mask);
  return *scene_;
}

const PresentationScene& SceneObserver::decide(emu::Wsc& wsc, bool battle_ui, bool full_ui,
                                               bool under_windows) const {
  if (!decide_kind(wsc, battle_ui, full_ui, under_windows)) return *scene_;
  if (pending_.battle && pending_.lit) {
    // The glow's strength moves once a frame from the frame's effect sprites.
    make_content(wsc, wsc.host_mask);
    return *scene_;
  }
  // The host mask is the composed picture's, which a held game's steps compose again.
  pending_.masked = wsc.host_mask != nullptr;
  if (pending_.masked) {
    kept_mask_.resize(static_cast<std::size_t>(emu::kScreenPixels));
    std::memcpy(kept_mask_.data(), wsc.host_mask, kept_mask_.size());
  }
  // An unlit battle's animation lights keep no glow, whether its content is kept or made.
  if (pending_.battle) glow_strength = 0;
  pending_.due = true;
  return *scene_;
}

const PresentationScene& SceneObserver::content(const emu::Wsc& wsc) const {
  if (pending_.due) {
    pending_.due = false;
    make_content(wsc, pending_.masked ? kept_mask_.data() : nullptr);
  }
  return *scene_;
}

bool SceneObserver::decide_kind(emu::Wsc& wsc, bool battle_ui, bool full_ui,
                                bool under_windows) const {
  pending_.due = false;
  PresentationScene& s = *scene_;
  s.kind = PresentationScene::kNone;
  s.previous_scene = PresentationScene::kNone;
  s.transition = PresentationScene::Transition::none;
  s.field_cleared = 0;
  s.perspective = 0;
  const emu::FrameLayers* set0 = wsc.layers[emu::kSlotMain].get();
  if (under_windows) wsc.settle_underlay_capture();
  const emu::FrameLayers* l = under_windows ? wsc.layers[emu::kSlotMainUnderlay].get() : set0;
  const emu::Wsc& p = presented_machine(wsc);
  s.map = p.ram[kMapNumber];
  const std::uint64_t g = session_generation(wsc);

  if (phase_generation != g) {
    phase_generation = g;
    phase = 0;
    phase_map = -1;
    wipe_seen = false;
  }

  // A scene without content: ownership all reserved, nothing else.
  const auto empty = [&]() {
    clear_content();
    return false;
  };
  const auto transition = [&](PresentationScene::Transition t) {
    s.kind = PresentationScene::kTransition;
    s.previous_scene = static_cast<std::uint32_t>(phase);
    s.transition = t;
    s.field_cleared = 1;
    s.perspective = phase == 1 ? 1 : 0;
    if (phase == 1) s.map = phase_map;
    return empty();
  };
  if (presented_battle_entry_wipe(wsc)) {
    wipe_seen = true;
    phase = 0;
    return transition(PresentationScene::Transition::battle_entry_wipe);
  }

  const bool published = field_published(wsc);
  if (!recognized_field(wsc, p, s.map) && published && recognized_field(wsc, p, field_map)) {
    s.map = field_map;
  }
  const bool recognised = recognized_field(wsc, p, s.map);
  const bool gate = published || p.ram[kMapLoaded] == 1 || world_map(s.map);
  const bool field_ok = recognised && gate;
  // Pictures the host does not know stay passages while any scene is in play.
  const bool passage = phase != 0 || field_ok || wipe_seen;

  if (full_ui) return empty();
  if (overlay_active && overlay_generation == g && field_ok) {
    return transition(PresentationScene::Transition::screen_overlay);
  }

  // The main slot's pre-scan, line by line as the renderer noted the lines' digests.
  const bool lit = animation_enabled(static_cast<std::int32_t>(animation_rom), animation_palette);
  const PreScan scan = set0 != nullptr ? pre_scan(*set0, line_scans_) : PreScan{};
  if (l == nullptr || !scan.any) {
    return passage ? transition(PresentationScene::Transition::uncaptured) : empty();
  }
  const bool battle_now = in_battle && field_generation == g;
  bool battle = false;
  if (scan.formation ? (battle_ui || battle_now || wipe_seen || phase == 2)
                     : (battle_ui && (battle_now || phase == 2))) {
    battle = true;
    s.kind = PresentationScene::kBattle;
    wipe_seen = false;
    phase = 2;
    phase_map = s.map;
    s.perspective = 0;
  } else if (scan.uniform) {
    return passage ? transition(PresentationScene::Transition::uniform) : empty();
  } else if (field_ok && scan.terrain && !battle_ui) {
    s.kind = PresentationScene::kField;
    phase = 1;
    phase_map = s.map;
    field_generation = g;
    field_map = s.map;
    s.perspective = 1;
  } else {
    return passage ? transition(PresentationScene::Transition::unrecognised) : empty();
  }
  pending_.battle = battle;
  pending_.lit = lit;
  pending_.under_windows = under_windows;
  pending_.generation = g;
  return true;
}

void SceneObserver::make_content(const emu::Wsc& wsc, const std::uint8_t* mask) const {
  PresentationScene& s = *scene_;
  const bool battle = pending_.battle;
  const bool field = !battle;
  const bool lit = pending_.lit;
  const std::uint64_t g = pending_.generation;
  const emu::Wsc& p = presented_machine(wsc);
  if (pending_.under_windows) wsc.settle_underlay_capture();
  const emu::FrameLayers* captured =
      wsc.layers[pending_.under_windows ? emu::kSlotMainUnderlay : emu::kSlotMain].get();
  if (captured == nullptr) {  // the machine lost its capture since the decision
    clear_content();
    return;
  }
  const emu::FrameLayers& layers = *captured;

  // The pixel pass.
  const int groups = p.ram[kEnemyGroups];
  const int max_slot = groups >= 1 && groups <= 3 ? groups - 1 : 2;
  std::array<std::uint8_t, 18> record{};
  const bool recorded = field && map_record(wsc, s.map, record);
  const int tileset = record[0];
  const std::vector<VeilCard> veiled = field ? veiled_terrain_cards(p) : std::vector<VeilCard>{};

  // tamrok: the pixel pass runs only when its inputs changed. Everything the content below
  // reads but the frame number: equal to the last content's key (whose lights did not move
  // with the frame), and the content is that one.
  std::vector<std::uint8_t>& key = content_key_scratch_;
  key.clear();
  const auto add = [&key](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    key.insert(key.end(), bytes, bytes + size);
  };
  const auto add_value = [&add](const auto& value) { add(&value, sizeof value); };
  // While a lit battle animation runs, a battle's content is made anew every frame, so this
  // step's content keeps no key.
  std::uint64_t digest = 0;
  if (!lit) {
    LineDigests digests;
    line_digests(layers, digests);
    digest = layers_digest(layers, digests);
  }
  add_value(g);
  add_value(digest);
  add_value(s.map);
  add_value(field_lights);
  add_value(battle);
  add_value(lit);
  add_value(groups);
  add_value(recorded);
  add_value(record);
  add_value(wsc.ports[0xB2]);
  add(&p.ram[0x0090], 4);
  add(&p.ram[0x009C], 4);
  add(&p.ram[kUnfadedPalettes], 512);
  for (const VeilCard& card : veiled) {
    add_value(card.tile_words);
    add_value(card.x);
    add_value(card.y);
    for (const std::uint32_t word : card.tile_words) add(&p.ram[0x4000 + 32 * (word & 0x1FF)], 32);
  }
  add_value(mask != nullptr);
  if (mask != nullptr) {
    // The mask's digest, as the records are keyed on theirs: 32 KB neither copied nor compared.
    emu::LayerDigest masked;
    masked.bytes(mask, emu::kScreenPixels);
    add_value(masked.value());
  }
  static const std::vector<LightTag> kNoLights;
  static const std::vector<WaterTag> kNoWaters;
  // The tags of the field's tileset, compared whole: the program loads them at start-up, and
  // anything may edit them in place.
  const auto tileset_lights = light_tags.lights.find(tileset);
  const auto tileset_waters = light_tags.waters.find(tileset);
  const std::vector<LightTag>& tags_lit =
      !recorded || tileset_lights == light_tags.lights.end() ? kNoLights : tileset_lights->second;
  const std::vector<WaterTag>& tags_water =
      !recorded || tileset_waters == light_tags.waters.end() ? kNoWaters : tileset_waters->second;
  if (content_reusable_ && key == content_key_ && tags_lit == content_lights_ &&
      tags_water == content_waters_) {
    // An unlit battle's animation lights keep no glow.
    if (battle) glow_strength = 0;
    return;
  }
  ++pixel_passes_;
  // Not reusable until the content is whole.
  content_reusable_ = false;
  key.swap(content_key_);
  content_lights_ = tags_lit;
  content_waters_ = tags_water;
  content_empty_ = false;
  ++content_revision_;
  if (battle) {
    s.background.assign(emu::kScreenPixels, 0);
  } else {
    s.background.clear();
  }
  s.actors.clear();
  s.battle_groups = {};
  s.lights.clear();
  s.water.clear();

  std::array<GroupBox, 3> boxes{};
  // The shadow of each character card (tile >> 3 of tiles 16-151), kept where its lowest pixel
  // was last seen; a flat table walked in card order where a map was looked up per pixel.
  constexpr int kShadowCards = (151 >> 3) + 1;
  std::array<std::array<float, 2>, kShadowCards> shadows{};
  std::array<bool, kShadowCards> shadowed{};
  PaletteFadeFit fit;
  std::array<std::uint16_t, 256> remembered;
  remembered.fill(0xFFFF);  // no 12-bit colour
  bool all_black = true;
  bool all_white = true;
  bool counted = false;

  for (int y = 0; y < kH; ++y) {
    const auto ly = static_cast<std::size_t>(y);
    std::uint32_t* const own = &s.ownership[ly * kW];
    if (layers.line_flags[ly] == 0) {
      std::fill(own, own + kW, PresentationScene::kReserved);
      continue;
    }
    // The planes the line drew, lowest first, and their rows: the others hold empty records and
    // are not read.
    const unsigned drawn_here = layers.drawn_planes[ly];
    std::array<int, emu::kLayerPlanes> planes{};
    std::array<const LayerPixel*, emu::kLayerPlanes> rows{};
    int count = 0;
    for (int j = emu::kPlaneScreen1; j <= emu::kPlaneHostSprites; ++j) {
      if ((drawn_here >> j & 1) == 0) continue;
      planes[static_cast<std::size_t>(count)] = j;
      rows[static_cast<std::size_t>(count)] = layers.row(j, y);
      ++count;
    }
    const LayerPixel* const backdrop = layers.row(emu::kPlaneBackdrop, y);
    const LayerPixel* const screen1 = layers.row(emu::kPlaneScreen1, y);
    const std::uint8_t* const mask_row = mask != nullptr ? mask + ly * kW : nullptr;
    std::uint32_t* const background = battle ? &s.background[ly * kW] : nullptr;
    const bool lower = battle && y >= kBattleUpperLines;
    const int sx = layers.line_ports[ly][0x12];
    const int sy = layers.line_ports[ly][0x13];
    for (int x = 0; x < kW; ++x) {
      bool reserved = mask_row != nullptr && mask_row[x] != 0;
      bool mark = false;
      bool group = false;
      int top = emu::kPlaneBackdrop;  // the highest drawn plane
      const LayerPixel* shown_top = &backdrop[x];
      for (int k = 0; k < count; ++k) {
        const LayerPixel& r = rows[static_cast<std::size_t>(k)][x];
        if (!drawn(r)) continue;
        const int j = planes[static_cast<std::size_t>(k)];
        top = j;
        shown_top = &r;
        if (j == emu::kPlaneHostSprites) {
          reserved = true;
          continue;
        }
        const bool sprite_plane = j == emu::kPlaneSpritesBelow || j == emu::kPlaneSpritesAbove;
        bool ui = false;
        if ((r.flags & LayerPixel::kHostDrawn) != 0) {
          ui = true;
        } else if (r.palette == 7 ||
                   (r.palette == 15 && !(field && sprite_plane && r.tile >= 24 && r.tile <= 151))) {
          ui = true;
        } else if (battle && sprite_plane) {
          ui = r.sprite <= 26 && !lit;
        } else if (!sprite_plane) {
          ui = (r.tile >> 8) == 1;
        }
        reserved = reserved || ui;
        mark = mark || sprite_plane || (field && j == emu::kPlaneScreen2 && !ui);
        if (field && sprite_plane && !ui && r.tile >= 16 && r.tile <= 151) {
          const auto card = static_cast<std::size_t>(r.tile >> 3);
          shadows[card] = {static_cast<float>(r.x + ((r.tile & 1) == 0 ? 8 : 0)),
                           static_cast<float>(y) - 0.5f};
          shadowed[card] = true;
        }
        if (battle && j == emu::kPlaneScreen2 && formation_pixel(r)) {
          GroupBox& b = boxes[static_cast<std::size_t>(std::min(max_slot, r.palette - 4))];
          b.top = std::min(b.top, y);
          b.bottom = std::max(b.bottom, y);
          const int xl = x - ((x + sx) & 7);
          b.left = std::min(b.left, xl);
          b.right = std::max(b.right, xl + 7);
          b.aligned_bottom = std::max(b.aligned_bottom, y + 7 - ((y + sy) & 7));
          group = true;
        }
      }
      const LayerPixel& t = *shown_top;
      const bool effect =
          battle && lit && (top == emu::kPlaneSpritesBelow || top == emu::kPlaneSpritesAbove);
      if (effect && !reserved && !lower) {
        own[x] = PresentationScene::kEnemyCoveredOrEffect;
      } else {
        const std::uint32_t low =
            group ? (top == emu::kPlaneScreen2 ? PresentationScene::kEnemyTop
                                               : PresentationScene::kEnemyCoveredOrEffect)
                  : (mark ? PresentationScene::kSpriteOrForeground : PresentationScene::kFree);
        own[x] = (reserved || lower ? PresentationScene::kReserved : 0) | low;
      }
      const LayerPixel& p1 = screen1[x];
      if (!reserved && !lower) {
        all_black = all_black && t.colour == 0;
        all_white = all_white && t.colour == 0xFFF;
        counted = true;
        if (drawn(p1)) {
          const int e = (p1.palette & 0xF) * 16 + (p1.pixel & 0xF);
          if (remembered[e] != p1.colour) {
            const int at = kUnfadedPalettes + 2 * e;
            fit.add(static_cast<std::uint16_t>(p.ram[at] | p.ram[at + 1] << 8), p1.colour);
            remembered[e] = p1.colour;
          }
        }
      }
      if (battle) {
        const LayerPixel& shown = group || effect ? p1 : t;
        const LayerPixel& colour = drawn(shown) ? shown : backdrop[x];
        background[x] = widened_colour(colour.colour);
      }
    }
  }

  s.palette_fade = fit.fade();
  if (counted && (all_black || all_white)) {
    const float level = all_white ? 1.0f : 0.0f;
    s.palette_fade = {level, level};
  }

  if (field) {
    // A character veiled by terrain casts its shadow at the foot of its whole card.
    for (const VeilCard& card : veiled) {
      const auto key = static_cast<std::size_t>(card.tile_words[0] >> 3 & 0x3F);
      if (key >= shadowed.size() || !shadowed[key]) continue;
      std::array<float, 2>& found = shadows[key];
      for (int k = 0; k < 4; ++k) {
        const std::uint32_t word = card.tile_words[static_cast<std::size_t>(k)];
        const int offset = k < 2 ? 0 : 8;
        for (int r = 0; r < 8; ++r) {
          const int row = (word & 0x8000) != 0 ? 7 - r : r;
          const std::size_t at = 0x4000 + 32 * (word & 0x1FF) + 4 * static_cast<std::size_t>(row);
          if ((p.ram[at] | p.ram[at + 1] | p.ram[at + 2] | p.ram[at + 3]) == 0) continue;
          found[1] = std::max(found[1], static_cast<float>(card.y + offset + r) - 0.5f);
        }
      }
    }
    for (std::size_t key = 0; key < shadows.size(); ++key) {
      if (!shadowed[key]) continue;
      const std::array<float, 2>& at = shadows[key];
      if (at[0] >= -6 && at[0] <= 230 && at[1] >= 0 && at[1] < kH) {
        s.actors.push_back({at[0], at[1], 6.6f, 2.2f});
      }
    }
  }

  static constexpr std::uint8_t kTimerRaster[4] = {0x81, 0xC6, 0x00, 0x60};
  static constexpr std::uint8_t kLineRaster[4] = {0xC2, 0xC7, 0x00, 0x60};
  const bool raster = ((wsc.ports[0xB2] & 0x80) != 0 && ram_holds(p, 0x009C, kTimerRaster)) ||
                      ((wsc.ports[0xB2] & 0x10) != 0 && ram_holds(p, 0x0090, kLineRaster));

  if (recorded) {
    std::erase_if(s.actors, [&](const std::array<float, 4>& a) {
      return light_tags.water_at(layers, static_cast<int>(std::floor(a[0])),
                                 static_cast<int>(std::floor(a[1])), tileset);
    });
    if (field_lights) {
      s.water = light_tags.water_pixels(layers, s.ownership.data(), tileset);
      if (std::all_of(s.water.begin(), s.water.end(), [](std::uint32_t w) { return w == 0; })) {
        s.water.clear();
      }
      s.lights = light_tags.visible(layers, s.ownership.data(), tileset, wsc.frame_counter);
    }
  }

  if (battle) {
    for (std::size_t k = 0; k < boxes.size(); ++k) {
      const GroupBox& b = boxes[k];
      if (b.right < b.left) continue;
      const float cx = static_cast<float>(b.left + b.right + 1) / 2.0f;
      s.battle_groups[k] = {cx, static_cast<float>(b.top + b.bottom) / 2.0f,
                            static_cast<float>(b.bottom), 1.0f};
      if (!raster) {
        const float w = static_cast<float>(b.right - b.left + 1);
        s.actors.push_back({cx, static_cast<float>(b.aligned_bottom - 2), w,
                            -std::min(std::max(0.2f * w, 4.0f), 10.0f)});
      }
    }
    std::vector<PointLight> lights = animation_lights(layers, wsc.frame_counter);
    s.lights.insert(s.lights.end(), lights.begin(), lights.end());
  }
  // The field's tagged lights flicker, pulse and blink with the frame number, and a lit
  // battle's glow moves once a frame: such content is made anew every time.
  content_reusable_ = !lit && (battle || s.lights.empty());
}

}  // namespace tamrok::game
