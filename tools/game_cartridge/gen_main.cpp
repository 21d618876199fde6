// Writes the sample game cartridge: a 4 MiB image laid out as the game's, every byte the game
// reads made here. Usage: game_cartridge_gen <out.wsc> [<gb_maps folder>]
//
// With a folder, the Game Boy edition's authored field maps of the sample are written into it
// (the program builds its Game Boy archive from them and the cartridge's Game Boy art).
//
// The content writers of other parts of the generator (town, fields, battle, menu skin, songs,
// Game Boy art) are called when their sources are part of the build (the build defines
// TAMROK_CARTGEN_<PART> for each one present, so that adding one rebuilds this file); each
// writes only its own ranges (layout.h).

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core.h"
#include "game/text/recovery/text_key_recovery.h"
#include "layout.h"

#ifdef TAMROK_CARTGEN_TOWN
#include "town.h"
#endif
#ifdef TAMROK_CARTGEN_FIELD
#include "field.h"
#endif
#ifdef TAMROK_CARTGEN_BATTLE
#include "battle.h"
#endif
#ifdef TAMROK_CARTGEN_SKIN
#include "skin.h"
#endif
#ifdef TAMROK_CARTGEN_SONGS
#include "songs.h"
#endif
#ifdef TAMROK_CARTGEN_GB_ART
#include "gb_art.h"
#endif
#ifdef TAMROK_CARTGEN_WORLD_MAP
#include "world_map.h"
#endif
#ifdef TAMROK_CARTGEN_GB_SOUND
#include "gb_sound.h"
#endif
#ifdef TAMROK_CARTGEN_SAVES
#include "saves.h"
#endif

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <out.wsc> [<gb_maps folder>]\n", argv[0]);
    return 2;
  }
  try {
    using namespace tamrok::cartgen;
    // Erased flash reads 0xFF: what no writer touches stays so.
    std::vector<std::uint8_t> image(kImageSize, 0xFF);
    const std::span<std::uint8_t> rom(image);
    write_core(rom);
#ifdef TAMROK_CARTGEN_TOWN
    write_town(rom);
#endif
#ifdef TAMROK_CARTGEN_FIELD
    write_fields(rom);
#endif
#ifdef TAMROK_CARTGEN_BATTLE
    write_battle(rom);
#endif
#ifdef TAMROK_CARTGEN_SKIN
    write_menu_font_and_skin(rom);
#endif
#ifdef TAMROK_CARTGEN_SONGS
    write_songs(rom);
#endif
#ifdef TAMROK_CARTGEN_GB_ART
    write_gb_art(rom);
#endif
#if defined(TAMROK_CARTGEN_BATTLE) && defined(TAMROK_CARTGEN_GB_ART)
    write_battle_game_boy_effects(rom);
#endif
#ifdef TAMROK_CARTGEN_WORLD_MAP
    write_world_map(rom);
#endif
#ifdef TAMROK_CARTGEN_GB_SOUND
    write_gb_sound(rom);
#endif
#ifdef TAMROK_CARTGEN_SAVES
    write_saves(rom);
#endif
    // Every text the natives read must be found where the program looks for it at start: a
    // routine whose texts the recovery cannot match declines, and the interpreter would run
    // the stub in its place.
    const tamrok::game::TextKeyRecovery recovery = tamrok::game::recover_text_keys(image);
    if (recovery.discarded || !recovery.unmatched.empty()) {
      std::fprintf(stderr, "game_cartridge_gen: text recovery %s:", recovery.discarded ? "discarded" : "left routines unmatched");
      if (recovery.discarded) std::fprintf(stderr, " %s", recovery.disagreement.c_str());
      for (const std::string& routine : recovery.unmatched) std::fprintf(stderr, " %s", routine.c_str());
      std::fprintf(stderr, "\n");
      return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out) {
      std::fprintf(stderr, "game_cartridge_gen: cannot write %s\n", argv[1]);
      return 1;
    }
#ifdef TAMROK_CARTGEN_GB_ART
    if (argc == 3) {
      const std::filesystem::path folder(argv[2]);
      std::filesystem::create_directories(folder);
      std::map<std::string, std::string> maps = gb_town_field_map();
#ifdef TAMROK_CARTGEN_FIELD
      maps.merge(gb_field_map(kFieldMap, field_ground_at));
#endif
      for (const auto& [name, text] : maps) {
        std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file) {
          std::fprintf(stderr, "game_cartridge_gen: cannot write %s\n",
                       (folder / name).string().c_str());
          return 1;
        }
      }
    }
#endif
  } catch (const std::exception& e) {
    std::fprintf(stderr, "game_cartridge_gen: %s\n", e.what());
    return 1;
  }
  return 0;
}
