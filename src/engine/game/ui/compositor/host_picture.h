#pragma once

// The host picture compositor: at the Enhanced level it decides, frame by frame, which host
// screen owns the handheld's 224×144 picture and produces that frame's picture. When the game
// changes what a host screen shows, its own redraw takes several frames; meanwhile the
// compositor keeps handing out the last composed picture (faded with the game's palette, shifted
// by its per-line warp, with battle scenery refreshed where it shows through) and composes anew
// only once the machine has rendered one whole frame after the game caught up. The machine's
// serials (`host_serial` ...) tell it when that is.
//
// Four colour variants ("rows") are kept apart: row = (Game Boy ? 1 : 0) + (corrected ? 2 : 0),
// so that switching between the handheld and Game Boy pictures, or the colour look, shows a
// picture without composing again. host_picture.cpp holds ownership, retention and composition;
// host_picture_effects.cpp the fades, warps and battle scenery refresh.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "emu/display/frame_layers.h"
#include "emu/display/ui_records.h"
#include "game/runtime/hooks.h"
#include "game/ui/compositor/ending_notice_lettering.h"
#include "game/ui/compositor/intro_lettering.h"
#include "game/ui/compositor/title_menu_lettering.h"
#include "game/ui/compositor/world_card_lettering.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

// A host screen as the compositor sees it. The screens keep their own hooks and generation; the
// compositor asks whether one holds the picture and, only for the one that owns, its picture.
class HostScreen {
 public:
  using Picture = std::vector<std::uint32_t>;
  virtual ~HostScreen() = default;
  // Closes the screen on a new session generation, else refreshes its view.
  virtual void frame(emu::Wsc&) {}
  // The machine's picture with the screen drawn over it through a Chrome.
  virtual Picture picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) = 0;
  // The screen's own rule for holding the picture (the dialogue: open; the compositor adds the
  // line-compare rule from `machine`).
  virtual bool up() const = 0;
  // The machine the screen was installed on, or none (read for the dialogue).
  virtual const emu::Wsc* machine() const { return nullptr; }
  // The battle screen: the game's palette is live under the host picture.
  virtual bool live_palette(const emu::Wsc&) const { return false; }
};

// What the battle screen's rule for holding the picture reads of it.
struct BattleShown {
  bool shown = false;
  bool in_battle = false;
  bool commanding = false;
  bool turn_started = false;
  bool enabled = false;
  std::int32_t transform_stage = 0;
};
bool battle_screen_owns(const BattleShown& battle);

// Palette brightness: the largest 4-bit channel over palette RAM 0xFE00-0xFFFF.
int palette_brightness(const emu::Wsc& wsc);

class HostPicture {
 public:
  using Picture = std::vector<std::uint32_t>;
  using RetainRecord = std::array<bool, 4>;

  // Owner codes.
  enum Owner : int {
    kNone = 0,
    kBattle = 1,
    kItemDialog = 2,
    kSave = 3,
    kService = 4,
    kDialogue = 5,
    kCreation = 6,
    kBestiary = 7,
    kParty = 8,
    kInventory = 9,
  };

  // The nine screens in the shell's order; any may be absent.
  struct Screens {
    HostScreen* battle = nullptr;
    HostScreen* inventory = nullptr;
    HostScreen* item_dialog = nullptr;
    HostScreen* party = nullptr;
    HostScreen* creation = nullptr;
    HostScreen* bestiary = nullptr;
    HostScreen* dialogue = nullptr;
    HostScreen* service = nullptr;
    HostScreen* save = nullptr;
    std::array<HostScreen*, 9> in_order() const {
      return {battle, inventory, item_dialog, party, creation, bestiary, dialogue, service, save};
    }
  };

  HostPicture();
  ~HostPicture();
  HostPicture(const HostPicture&) = delete;
  HostPicture& operator=(const HostPicture&) = delete;

  // Once, after the screens' own installs.
  void install(emu::Wsc& wsc, Screens screens);
  // Once per game step, after the screens' `frame`.
  void frame(emu::Wsc& wsc);
  Picture picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb, bool lettering_in_picture);
  // `record` marks the rows composed in this host frame: a marked row is not composed again.
  // For the main picture every way out leaves the machine's sinks filled whole (a row's records
  // copied in, or emptied), so a caller need not empty them first.
  Picture picture_impl(emu::Wsc& wsc, emu::ColorMode mode, bool gb, bool lettering_in_picture,
                       RetainRecord* record);
  int owner() const;
  // Whether the screen of an owner code holds the picture by its rule (the dialogue's includes
  // the line-compare interrupt of its machine); false for an absent screen.
  bool screen_owns(int code) const;
  void invalidate(emu::Wsc& wsc, bool force);
  void sync_generation(emu::Wsc& wsc);
  bool native_full_screen(const emu::Wsc& wsc) const;

  // Fades, warps and battle scenery (host_picture_effects.cpp).
  Picture fade_picture(emu::Wsc& wsc, Picture picture, bool fade) const;
  void warp_picture(emu::Wsc& wsc, Picture& picture) const;
  void refresh_battle_scene(emu::Wsc& wsc, emu::ColorMode mode, int row);

  WorldCardLettering world_card;
  TitleMenuLettering title_menu;
  std::function<TitleMenuLettering::StepHint()> step_hint;
  EndingNoticeLettering ending_notice;
  IntroLettering intro;
  // Whether the battle-entry wipe is on the presented screen (set by the shell).
  std::function<bool(emu::Wsc&)> entry_wipe;
  // Set by a caller that asks for the second picture only when something shows it: the Game Boy
  // row that goes with a composed main picture is then composed only if the second picture is
  // asked for in the same machine frame (it costs a second picture's drawing and a screen's).
  bool defer_second = false;
  // A deferred Game Boy row is not composed in this frame after all.
  void drop_deferred_second() { deferred_second_.due = false; }
  // Set by a caller whose sinks nothing but this compositor writes between its pictures (and
  // which calls `sinks_changed` when it writes them itself): a row's records are then copied into
  // the sinks only when the sinks do not hold that very copy already.
  bool private_sinks = false;
  // Whoever writes the sinks itself calls this (it then holds their contents).
  void sinks_changed() const {
    sink_copy_ = {};
    shown_ = {};
  }
  // Set by a caller with private sinks that reads the main picture's text and fill records
  // through `shown_text` and `shown_fill`: a row's records are then shown where they lie instead
  // of copied into the sinks (1.3 MB a picture), and are copied there only when an effect changes
  // the sinks' own or the row is about to change while the picture still shows them.
  bool show_rows = false;
  const emu::UiText* shown_text(const emu::UiText* sink) const {
    return shown_.row != nullptr ? &shown_.row->text : sink;
  }
  const emu::UiFill* shown_fill(const emu::UiFill* sink) const {
    return shown_.row != nullptr ? &shown_.row->fill : sink;
  }

  // Read by the shell.
  int last_owner() const { return last_owner_; }
  int fade_reference() const { return fade_reference_; }
  bool showing_retained() const { return showing_retained_; }
  bool armed() const { return armed_; }
  int fade_nesting() const { return fade_nesting_; }
  int sweep_nesting() const { return sweep_nesting_; }
  int warp_nesting() const { return warp_nesting_; }
  const Screens& screens() const { return screens_; }

  // One colour variant's retained state.
  struct Row {
    Picture retained;
    std::vector<emu::LayerPixel> raster;  // only while the battle screen owns
    // Per line of `raster`, the capture line it was taken from: its digest and drawn planes.
    std::array<std::uint64_t, emu::kScreenHeight> raster_digests{};
    std::array<std::uint8_t, emu::kScreenHeight> raster_planes{};
    // Whether a line of a whole `raster` holds what the capture's line holds: the renderer left
    // that line as it was when the raster took it (the same digest of its drawn rows, the same
    // planes drawn).
    bool raster_line_stands(const emu::FrameLayers& capture, int line) const {
      const auto l = static_cast<std::size_t>(line);
      return capture.line_digests[l] != 0 && capture.line_digests[l] == raster_digests[l] &&
             capture.drawn_planes[l] == raster_planes[l];
    }
    Picture underlay;                     // only while the battle screen owns
    std::uint64_t retain_frame = 0;
    std::vector<std::uint8_t> mask = std::vector<std::uint8_t>(emu::kScreenPixels, 0);
    emu::UiFill fill;
    emu::UiText text;
    std::uint64_t records = 0;  // a stamp of the records' last change
  };
  const Row& row(int r) const { return rows_[static_cast<std::size_t>(r)]; }
  Row& row(int r) { return rows_[static_cast<std::size_t>(r)]; }

 private:
  void subscribe_invalidating(emu::Wsc& wsc, hooks::Event event);
  void on_frame_wait(emu::Wsc& wsc, int a);
  void reset_rows(emu::Wsc& wsc);
  void reset_counts();
  void release_fade_reference(const emu::Wsc& wsc);
  bool consistent(const emu::Wsc& wsc) const;
  Picture retained_picture(emu::Wsc& wsc, int row, bool gb);
  void retain(emu::Wsc& wsc, emu::ColorMode mode, int row, int owner, RetainRecord* record);
  Picture compose(emu::Wsc& wsc, emu::ColorMode mode, bool gb, int owner);
  HostScreen* screen_of(int owner) const;
  void disarm(emu::Wsc& wsc);
  void settle_deferred_second(emu::Wsc& wsc, int row, RetainRecord* record);
  void empty_records(Row& row);
  void empty_sinks(emu::Wsc& wsc);
  void copy_into_sinks(emu::Wsc& wsc, const Row& row);

  Screens screens_;
  std::vector<hooks::Subscription> subscriptions_;
  std::array<std::int32_t, hooks::kEventCount> last_argument_{};
  std::array<Row, 4> rows_;
  std::uint64_t generation_ = 0;
  std::uint64_t fade_stamp_ = 0;
  std::int32_t fade_nesting_ = 0;
  std::int32_t last_owner_ = 0;
  std::int32_t sweep_nesting_ = 0;
  std::int32_t warp_nesting_ = 0;
  std::int32_t fade_reference_ = 0;
  bool armed_ = false;
  bool hold_after_field_frame_ = false;
  bool showing_retained_ = false;
  // The Game Boy row a composition of the main picture left to compose (`defer_second`).
  struct Deferred {
    bool due = false;
    std::uint64_t frame = 0;
    int row = 0;
    int owner = kNone;
  };
  Deferred deferred_second_;
  // Which row's records, as of which stamp, the last copy left in which sinks (`private_sinks`).
  struct SinkCopy {
    const Row* row = nullptr;
    std::uint64_t records = 0;
    const std::uint8_t* mask = nullptr;
    const emu::UiFill* fill = nullptr;
    const emu::UiText* text = nullptr;
  };
  mutable SinkCopy sink_copy_;
  // The row whose text and fill stand for the sinks' (`show_rows`), and those sinks.
  struct Shown {
    const Row* row = nullptr;
    emu::UiFill* fill = nullptr;
    emu::UiText* text = nullptr;
  };
  mutable Shown shown_;
  // The shown row's records copied into their sinks, which hold them from then on.
  void settle_shown() const;
  // The sinks are about to be changed in place: they take the shown row's records first.
  void change_sinks() const {
    settle_shown();
    sinks_changed();
  }
  std::uint64_t records_stamp_ = 0;
};

// The topmost layer record present at a pixel (planes 5 down to 1, else the backdrop's).
const emu::LayerPixel& topmost_layer(const emu::FrameLayers& capture, int pixel);

// Record sinks emptied: mask zeroed, fill windows emptied and owner plane zeroed, text cleared.
void clear_records(std::vector<std::uint8_t>& mask, emu::UiFill& fill, emu::UiText& text);
// The machine's sinks (those that exist) emptied likewise.
void clear_sinks(emu::Wsc& wsc);

}  // namespace tamrok::game
