#pragma once

// The observers and drawing hooks a host component sets on one machine (through its session),
// each null unless set. They belong to the machine rather than the process: the archive builder
// runs a machine of its own on a worker thread, which must never call the game's drawing hooks.

#include <cstdint>

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

struct Machine;

struct MachineHooks {
  void (*read_watch)(std::uint16_t segment, std::uint16_t offset) = nullptr;
  void (*text_watch)(Machine& m, const char* routine) = nullptr;
  // (screen-1 address of the cell, metatile, attribute or -1, cell x, cell y)
  void (*field_cell_hook)(Machine& m, std::uint16_t address, std::uint8_t metatile, int attribute,
                          int x, int y) = nullptr;
  // (offset of the player's four sprite entries)
  void (*player_sprite_hook)(Machine& m, std::uint16_t sprites) = nullptr;
  // (person record address, offset of its first sprite entry, pose)
  void (*npc_sprite_hook)(Machine& m, std::uint16_t record, std::uint16_t sprites,
                          std::uint8_t pose) = nullptr;
  // (group 0-2, picture position word)
  void (*enemy_portrait_hook)(Machine& m, int group, std::uint16_t position) = nullptr;
  // (group 0-2, dissolve step)
  void (*enemy_dissolve_hook)(Machine& m, int group, int step) = nullptr;
};

// The hooks of wsc's session; null when it has none (no game runs on it).
MachineHooks* machine_hooks(emu::Wsc& wsc);

}  // namespace tamrok::game
