/*
 * Forwards the shell's requests to the handheld and the game runtime, so callers get by without
 * their full headers. Pictures and sound go into vectors the caller owns, whereas the wipe's
 * layers are pointers into the machine's own capture.
 */
#include "app/shell/machine_glue.h"

#include "emu/wsc/wsc.h"
#include "game/routines/registry.h"
#include "game/scene/scene_observer.h"
#include "game/runtime/session.h"

namespace tamrok::app {

std::vector<std::uint32_t> latest_picture_rgb(emu::Wsc& machine) {
  return machine.framebuffer_rgb(emu::kColorPlain, false, false, false);
}

HandheldView handheld_view(emu::Wsc& machine) {
  HandheldView view;
  view.session_generation = game::Session::of(machine).generation;
  view.frame_counter = machine.frame_counter;
  view.has_second_picture = machine.second_ram != nullptr;
  return view;
}

// Any `layer` other than 1 gives the main picture. The refresh has to come before the read, or the
// second picture could be an old one.
void MachineHostPicture::picture(int layer, std::vector<std::uint32_t>& out) {
  if (layer == 1) machine_.refresh_second();  // drawn on demand while no level shows it
  machine_.framebuffer_rgb(out, emu::kColorPlain, layer == 1, false, false);
}

void take_audio(emu::Wsc& machine, std::vector<std::int16_t>& main,
                std::vector<std::int16_t>& effects) {
  machine.apu.take(main);
  machine.apu.take_effects(effects);
}

void install_natives(emu::Wsc& machine, const std::string& selection) {
  game::install(machine, selection == "all" ? nullptr : selection.c_str());
}

void capture_layers(emu::Wsc& machine) {
  machine.capture_layers(true, false);
}

void set_second_picture_lines(emu::Wsc& machine, bool live) {
  machine.set_second_live(live);
}

bool presented_battle_entry_wipe(emu::Wsc& machine) {
  return game::presented_battle_entry_wipe(machine);
}

WipeLayers wipe_layers(const emu::Wsc& machine) {
  const emu::FrameLayers* capture = machine.layers[emu::kSlotMain].get();
  if (capture == nullptr) return {};  // no capture: the wipe draws nothing
  // The flags sit inside the pixel records, so the reader gets the address of the first and the
  // record size as its stride. The pointers borrow from the capture and hold only while it lives.
  const emu::LayerPixel& first = capture->planes[emu::kPlaneScreen2][0];
  return {capture->line_flags.data(), capture->line_ports[0].data(),
          emu::FrameLayers::kLinePortCount, &first.flags, sizeof(emu::LayerPixel)};
}

}  // namespace tamrok::app
