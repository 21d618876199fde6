// The per-frame scene settings: at the end of line 0 the host screens say what the display's
// scene-underlay picture must leave out, and the session passes that on to the machine.

#include "game/runtime/session.h"

namespace tamrok::game {

namespace {

// The presentation copy: what the game's picture depends on, taken into the second machine.
void copy_presentation(const emu::Wsc& from, emu::Wsc& to) {
  from.copy_presentation_to(to);
}

void store_underlay(emu::Wsc& wsc, const UnderlaySettings& settings) {
  // The notes of the scene underlay were taken under the old palettes and threshold.
  if (wsc.underlay_skip_palettes != settings.skip_palettes ||
      wsc.underlay_tile_threshold != settings.tile_threshold) {
    wsc.reset_scene_underlay();
  }
  wsc.underlay_tile_palettes = settings.tile_palettes;
  wsc.underlay_sprite_limit = static_cast<std::uint8_t>(settings.sprite);
  wsc.underlay_sprite_top = static_cast<std::uint8_t>(settings.sprite >> 8);
  wsc.underlay_sprite_palettes = settings.sprite_palettes;
  wsc.underlay_keep_npcs = settings.keep_npcs;
  wsc.underlay_skip_palettes = settings.skip_palettes;
  wsc.underlay_tile_threshold = settings.tile_threshold;
}

}  // namespace

UnderlaySettings Session::choose_underlay() const {
  UnderlaySettings s;
  if (underlay_battle != 1) {
    s.keep_npcs = 1;  // outside a host battle screen the field's people stay in the picture
  } else {
    s.skip_palettes = 0xFF80;
    s.tile_threshold = 0x00C0;
    const bool a = (underlay_battle_a & 1) != 0;
    const bool b = (underlay_battle_b & 1) != 0;
    const bool c = (underlay_battle_c & 1) != 0;
    if (underlay_battle_host == 1 && underlay_battle_menu != 0) {
      s.tile_palettes = 0xEFF0;
      s.sprite = 0x0080;
    } else if (underlay_battle_host != 0 && (a || c)) {
      s.tile_palettes = 0xFF80;
      s.sprite = (!b && a && !c) ? 0x001B : 0x501B;
      s.sprite_palettes = 0x8000;
    }
  }
  if (underlay_dialogue != 0) {
    s.tile_palettes |= 0x8000;
    s.sprite_palettes = 0x8000;
  } else {
    s.keep_npcs = 0;
  }
  return s;
}

const std::map<int, std::uint64_t>& Session::world_words() {
  if (raster_world_words_pending) {
    raster_world_words_pending = false;
    raster_world_words = field_words_map(raster_world_words_taken);
  }
  return raster_world_words;
}

UnderlaySettings Session::apply_scene_settings(emu::Wsc& wsc) {
  if (wsc.layers[emu::kSlotMain] != nullptr) {
    if (second_machine == nullptr) {
      second_machine = std::make_unique<emu::Wsc>(wsc.rom, 0);
      // Shared without ownership: destroying the second machine never destroys this session.
      second_machine->session = std::shared_ptr<Session>(std::shared_ptr<Session>(), this);
    }
    copy_presentation(wsc, *second_machine);
    // The words are taken now, as the frame starts; the ordered map the world view reads is
    // only built when it reads it (`world_words`).
    raster_world_words_pending =
        raster_world_words_hook != nullptr && raster_world_words_into_hook != nullptr;
    if (raster_world_words_pending) {
      raster_world_words_into_hook(wsc, raster_world_words_taken);
    } else if (raster_world_words_hook != nullptr) {
      raster_world_words = raster_world_words_hook(wsc);
    } else {
      raster_world_words.clear();
    }
  }
  underlay_battle = 0;
  underlay_battle_host = 0;
  underlay_battle_a = 0;
  underlay_battle_b = 0;
  underlay_battle_c = 0;
  underlay_battle_menu = 0;
  underlay_dialogue = 0;
  Machine m = Machine::of(wsc);
  registry.emit(hooks::Event::scene_settings, m, {});
  const UnderlaySettings settings = choose_underlay();
  store_underlay(wsc, settings);
  return settings;
}

}  // namespace tamrok::game
