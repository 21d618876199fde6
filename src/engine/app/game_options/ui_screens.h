#pragma once

// The nine host-drawn UI screens, held by value in the order in which they are installed and
// ticked every game step. The screens themselves belong to the host UI; until they exist each
// member is a screen that subscribes nothing and draws nothing, so the order of installation
// and ticking is fixed here already.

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
    for (NullScreen* screen : in_order()) screen->install(machine);
  }
  // One game step's tick, after the machine ran, in the same order.
  void frame(emu::Wsc& machine) {
    for (NullScreen* screen : in_order()) screen->frame(machine);
  }

  NullScreen battle;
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
    NullScreen* screens[9];
    NullScreen** begin() { return screens; }
    NullScreen** end() { return screens + 9; }
  };
  Order in_order() {
    return {{&battle, &inventory, &item_dialog, &party, &creation, &bestiary, &dialogue, &service,
             &save}};
  }
};

}  // namespace tamrok::app
