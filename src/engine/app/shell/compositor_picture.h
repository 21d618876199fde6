#pragma once

// The presentation's host picture over the game's compositor: at the Enhanced level each
// frame's picture comes from `game::HostPicture` (the owning host screen's, held through the
// game's redraw, faded and warped with it, or a lettering); at the other levels it is the
// handheld's own. The compositor's records of the frame (host pixel mask, window fills, text)
// are shown from the compositor's row that holds them, or land in copies kept here, for the
// high-resolution menu passes, which the frame loop asks for each frame.

#include <cstdint>
#include <functional>
#include <vector>

#include "emu/display/ui_records.h"
#include "game/ui/compositor/host_picture.h"
#include "present/scene_links.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::app {

class CompositorPicture final : public HostPicture {
 public:
  // `enhanced`: whether the Enhanced graphics level is shown (empty: never).
  CompositorPicture(emu::Wsc& machine, game::HostPicture::Screens screens,
                    std::function<bool()> enhanced);

  // Once per game step, after the host screens' own step.
  void step();

  void picture(int layer, std::vector<std::uint32_t>& out) override;
  bool held() const override;
  int owner_code() const override { return host_.last_owner(); }
  int event_nesting() const override { return host_.fade_nesting(); }
  bool battle_screen_up() const override;
  bool host_owns() const override;
  bool upper_ui_owned() const override { return dialogue_open() || battle_screen_up(); }
  bool dialogue_open() const override;
  bool service_owns() const override;
  bool service_up() const override;

  // The rows composed for this machine frame are composed again when next asked for.
  void forget() override;
  game::HostPicture& compositor() { return host_; }
  // The records of the last main picture, for the high-resolution menu passes: the compositor's
  // row that holds them, or the copies kept here. Asked for again after each picture.
  const emu::UiText& text() const { return *host_.shown_text(&text_); }
  const emu::UiFill& fill() const { return *host_.shown_fill(&fill_); }
  const std::vector<std::uint8_t>& mask() const { return mask_; }

 private:
  emu::Wsc& machine_;
  std::function<bool()> enhanced_;
  game::HostPicture host_;
  game::HostPicture::RetainRecord record_{};
  std::uint64_t record_frame_ = ~std::uint64_t{0};
  std::vector<std::uint8_t> mask_ = std::vector<std::uint8_t>(emu::kScreenPixels, 0);
  emu::UiFill fill_;
  emu::UiText text_;
  bool records_clear_ = false;  // the records were emptied for a picture of another level
};

}  // namespace tamrok::app
