#pragma once

// The nine host-drawn UI screens, held by value in the order in which they are installed and
// ticked every game step. The screens themselves belong to the host UI; until one exists its
// member is a screen that subscribes nothing and draws nothing, so the order of installation
// and ticking is fixed here already. The battle screen comes first.

#include "game/ui/battle_screen/battle_ui.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::app {

// A host screen that is not there yet: installing and ticking it do nothing.
struct NullScreen {
  void install(emu::Wsc&) {}
  void frame(emu::Wsc&) {}
};

struct UiScreens {
  // Installs the screens in their order (the item dialog is given the inventory when it exists).
  void install(emu::Wsc& machine) {
    battle.install(machine);
    for (NullScreen* screen : in_order()) screen->install(machine);
  }
  // One game step's tick, after the machine ran, in the same order.
  void frame(emu::Wsc& machine) {
    battle.frame(machine);
    for (NullScreen* screen : in_order()) screen->frame(machine);
  }

  game::BattleUi battle;
  NullScreen inventory;
  NullScreen item_dialog;
  NullScreen party;
  NullScreen creation;
  NullScreen bestiary;
  NullScreen dialogue;
  NullScreen service;
  NullScreen save;

 private:
  struct Order {
    NullScreen* screens[8];
    NullScreen** begin() { return screens; }
    NullScreen** end() { return screens + 8; }
  };
  // The screens after the battle screen.
  Order in_order() {
    return {{&inventory, &item_dialog, &party, &creation, &bestiary, &dialogue, &service, &save}};
  }
};

}  // namespace tamrok::app
