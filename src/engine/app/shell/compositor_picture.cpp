#include "app/shell/compositor_picture.h"

#include <utility>

#include "game/scene/scene_observer.h"
#include "emu/wsc/wsc.h"

namespace tamrok::app {

CompositorPicture::CompositorPicture(emu::Wsc& machine, game::HostPicture::Screens screens,
                                     std::function<bool()> enhanced)
    : machine_(machine), enhanced_(std::move(enhanced)) {
  // The wipe as the machine being composed runs it (the presented machine's is the frame step's).
  host_.entry_wipe = [](emu::Wsc& wsc) { return game::battle_entry_wipe(wsc); };
  host_.install(machine, screens);
  // The second picture is asked for only while the Game Boy level is shown or blended from.
  host_.defer_second = true;
  // Only the compositor writes the records kept here (the menu passes read them), and the menu
  // passes read the text and fill through `text` and `fill`.
  host_.private_sinks = true;
  host_.show_rows = true;
}

void CompositorPicture::step() { host_.frame(machine_); }

void CompositorPicture::picture(int layer, std::vector<std::uint32_t>& out) {
  const bool gb = layer == 1;
  if (!enhanced_ || !enhanced_()) {
    // The handheld's own picture; no host records stand over it.
    if (!gb && !records_clear_) {
      game::clear_records(mask_, fill_, text_);
      host_.sinks_changed();
      records_clear_ = true;
    }
    if (gb) machine_.refresh_second();  // drawn on demand while no level shows it
    machine_.framebuffer_rgb(out, emu::kColorPlain, gb, false, false);
    return;
  }
  if (!gb) records_clear_ = false;
  // Each row is composed at most once per machine frame, however often it is asked for.
  if (record_frame_ != machine_.frame_counter) {
    record_frame_ = machine_.frame_counter;
    record_.fill(false);
  }
  // The main picture's records are this frame's: the sinks take them while it is composed and
  // are detached again before the second picture is asked for. The compositor fills them whole
  // on every way out (a copy of a row's records, or emptied), so they are not emptied first.
  machine_.host_mask = gb ? nullptr : mask_.data();
  machine_.host_fill = gb ? nullptr : &fill_;
  machine_.host_text = gb ? nullptr : &text_;
  out = host_.picture_impl(machine_, emu::kColorPlain, gb, false, &record_);
  machine_.host_mask = nullptr;
  machine_.host_fill = nullptr;
  machine_.host_text = nullptr;
}

void CompositorPicture::forget() {
  record_frame_ = ~std::uint64_t{0};
  record_.fill(false);
  host_.drop_deferred_second();
}

bool CompositorPicture::held() const {
  return host_.showing_retained() && host_.fade_reference() == 0;
}

bool CompositorPicture::battle_screen_up() const {
  return host_.screen_owns(game::HostPicture::kBattle);
}

bool CompositorPicture::dialogue_open() const {
  return host_.screen_owns(game::HostPicture::kDialogue);
}

bool CompositorPicture::service_owns() const {
  return host_.screen_owns(game::HostPicture::kService) &&
         host_.last_owner() == game::HostPicture::kService;
}

bool CompositorPicture::service_up() const {
  return host_.screen_owns(game::HostPicture::kService);
}

bool CompositorPicture::host_owns() const {
  if (host_.native_full_screen(machine_)) return true;
  const int owner = host_.last_owner();
  return !service_owns() && owner > game::HostPicture::kBattle &&
         owner != game::HostPicture::kDialogue;
}

}  // namespace tamrok::app
