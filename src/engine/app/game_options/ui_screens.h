#pragma once

// The nine host-drawn UI screens, held by value in the order in which they are installed and
// ticked every game step. The battle screen comes first.

#include "game/ui/battle_screen/battle_ui.h"
#include "game/ui/bestiary_screen/bestiary_ui.h"
#include "game/ui/creation_screen/creation_ui.h"
#include "game/ui/dialogue_box/dialogue_ui.h"
#include "game/ui/inventory/inventory_ui.h"
#include "game/ui/inventory/item_dialog_ui.h"
#include "game/ui/party_screen/party_ui.h"
#include "game/ui/save_screen/save_ui.h"
#include "game/ui/service_screen/service_ui.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::app {

struct UiScreens {
  // Installs the screens in their order (the item dialog is given the inventory).
  void install(emu::Wsc& machine) {
    battle.install(machine);
    inventory.install(machine);
    item_dialog.install(machine, &inventory);
    party.install(machine);
    creation.install(machine);
    bestiary.install(machine);
    dialogue.install(machine);
    service.install(machine);
    save.install(machine);
  }
  // One game step's tick, after the machine ran, in the same order.
  void frame(emu::Wsc& machine) {
    battle.frame(machine);
    inventory.frame(machine);
    item_dialog.frame(machine);
    party.frame(machine);
    creation.frame(machine);
    bestiary.frame(machine);
    dialogue.frame(machine);
    service.frame(machine);
    save.frame(machine);
  }

  game::BattleUi battle;
  game::InventoryUi inventory;
  game::ItemDialogUi item_dialog;
  game::PartyUi party;
  game::CreationUi creation;
  game::BestiaryUi bestiary;
  game::DialogueUi dialogue;
  game::ServiceUi service;
  game::SaveUi save;
};

}  // namespace tamrok::app
