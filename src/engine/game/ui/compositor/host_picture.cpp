/*
 * Builds the picture the host shows for the main and the second (Game Boy) screen, and keeps the
 * last composed one while the game catches up with a change of host screen. Events raise
 * host_serial through invalidate(); a frame wait and the per-line serials then tell whether the
 * machine has reached that serial. Until they agree, picture_impl() returns a retained row;
 * otherwise it composes anew through retain() and compose(). Each of the four rows holds a picture
 * with its mask, fill and text records, which are handed to the machine's sinks along with it.
 * install() must run before pictures are asked for, and a new session generation resets the whole
 * state.
 */
#include "game/ui/compositor/host_picture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/cpu_scope.h"
#include "emu/wsc/wsc.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "game/ui/battle_screen/enemy_hp_boxes.h"

namespace tamrok::game {
namespace {

using emu::ColorMode;
using emu::Wsc;
using Picture = HostPicture::Picture;

constexpr std::uint8_t kLineCompareEnabled = 0x10;  // port 0xB2 bit 4

// The Events whose change of state invalidates the retained picture, in subscription order.
constexpr std::array<hooks::Event, 16> kInvalidating = {
    hooks::Event::inventory_tab,   hooks::Event::party_menu,      hooks::Event::item_selector,
    hooks::Event::item_message,    hooks::Event::new_game_menu,   hooks::Event::name_entry,
    hooks::Event::progress_menu,   hooks::Event::field_dialogue,  hooks::Event::service_menu,
    hooks::Event::save_menu,       hooks::Event::battle_menu,     hooks::Event::transformation_menu,
    hooks::Event::battle_start,    hooks::Event::battle_end,      hooks::Event::battle_input,
    hooks::Event::battle_round_start,
};

// Bit 0 of a row index is the Game Boy screen and bit 1 the corrected colours, so corrected Game
// Boy is 1 + 2 = 3. The rest of the code relies on this layout: r ^ 1 is the same colour mode on
// the other screen, and r & 1 tests for Game Boy.
int row_of(ColorMode mode, bool gb) {
  return (gb ? 1 : 0) + (mode == emu::kColorCorrected ? 2 : 0);
}

ColorMode mode_of_row(int row) {
  return (row & 2) != 0 ? emu::kColorCorrected : emu::kColorPlain;
}

bool presentation_fresh() {
  // The environment is read once, at the first call; a later change of the variable has no effect.
  static const bool fresh = [] {
    const char* value = std::getenv("TAMROK_PRESENTATION_FRESH");
    return value != nullptr && std::strcmp(value, "1") == 0;
  }();
  return fresh;
}

// The Game Boy intro captions' page as the second picture shows it: the captions cover the
// game's picture (the scene clears the host sprites too) and paint their page into the scene
// picture while the page is up.
bool gb_intro_page_shown(const Wsc& wsc) {
  return wsc.scene_clears_host_sprites == 1 && !wsc.scene_picture.empty();
}

std::uint64_t session_generation(Wsc& wsc) { return Session::of(wsc).generation; }

// The machine's sinks, saved and restored around a composition that points them elsewhere.
struct Sinks {
  std::uint8_t* mask;
  emu::UiFill* fill;
  emu::UiText* text;
  // Copies only the pointers. Between construction and restore() the machine writes its records
  // wherever host_mask, host_fill and host_text have been pointed.
  explicit Sinks(const Wsc& wsc) : mask(wsc.host_mask), fill(wsc.host_fill), text(wsc.host_text) {}
  void restore(Wsc& wsc) const {
    wsc.host_mask = mask;
    wsc.host_fill = fill;
    wsc.host_text = text;
  }
};

}  // namespace

// Being shown in battle is not enough: a command, a transformation stage or a started turn must
// also be under way. A started turn counts only while enabled is set, whereas the other two count
// without it.
bool battle_screen_owns(const BattleShown& battle) {
  return battle.shown && battle.in_battle &&
         (battle.commanding || battle.transform_stage != 0 ||
          (battle.turn_started && battle.enabled));
}

// Returns the largest 4-bit channel, 0 to 15, in the palette words at 0xFE00 to 0xFFFF. Bytes
// 0x37, 0x0A form the word 0x0A37, whose channels 7, 3 and 10 give 10. The scan stops at 15
// because nothing can exceed it.
int palette_brightness(const Wsc& wsc) {
  int brightness = 0;
  for (std::size_t at = 0xFE00; at < 0x10000; at += 2) {
    const int word = wsc.ram[at] | (wsc.ram[at + 1] << 8);
    brightness = std::max({brightness, word & 0xF, (word >> 4) & 0xF, (word >> 8) & 0xF});
    if (brightness == 15) break;
  }
  return brightness;
}

// Searches from the host sprites downwards and returns the first present record. The backdrop is
// the fallback and is returned without testing its flag, so there is a result for each pixel. The
// reference points into the capture and lives no longer than it.
const emu::LayerPixel& topmost_layer(const emu::FrameLayers& capture, int pixel) {
  const auto at = static_cast<std::size_t>(pixel);
  for (int plane = emu::kPlaneHostSprites; plane > 0; --plane) {
    const emu::LayerPixel& record = capture.planes[static_cast<std::size_t>(plane)][at];
    if ((record.flags & emu::LayerPixel::kPresent) != 0) return record;
  }
  return capture.planes[emu::kPlaneBackdrop][at];
}

void clear_records(std::vector<std::uint8_t>& mask, emu::UiFill& fill, emu::UiText& text) {
  std::fill(mask.begin(), mask.end(), std::uint8_t{0});
  fill.windows.clear();
  std::fill(fill.owner.begin(), fill.owner.end(), 0u);
  text.clear();
}

// Does for the machine's sinks what clear_records does for a row, except that each sink may be
// null and is then skipped.
void clear_sinks(Wsc& wsc) {
  if (wsc.host_mask != nullptr) std::memset(wsc.host_mask, 0, emu::kScreenPixels);
  if (wsc.host_fill != nullptr) {
    wsc.host_fill->windows.clear();
    std::fill(wsc.host_fill->owner.begin(), wsc.host_fill->owner.end(), 0u);
  }
  if (wsc.host_text != nullptr) wsc.host_text->clear();
}

// With -1 as the last argument, a first event carrying 0 already counts as a change.
HostPicture::HostPicture() { last_argument_.fill(-1); }
HostPicture::~HostPicture() = default;

void HostPicture::install(Wsc& wsc, Screens screens) {
  subscriptions_.clear();
  world_card.attach(wsc);
  title_menu.attach(wsc);
  ending_notice.attach(wsc);
  intro.attach(wsc);
  screens_ = screens;
  generation_ = session_generation(wsc);
  last_argument_.fill(-1);
  reset_rows(wsc);
  reset_counts();
  wsc.frame_serial = 0;
  wsc.caught_up_serial = 0;
  wsc.presented_serial = 0;
  wsc.host_serial = 0;

  hooks::Registry& registry = Session::of(wsc).registry;
  subscriptions_.push_back(registry.subscribe(
      hooks::Event::battle_raster_effect, [this](Machine& m, const hooks::Args& args) {
        sync_generation(*m.wsc);
        if (args.a > 1) return;
        // Argument 0 closes a sweep and 1 opens one. The floor at 0 keeps an unmatched close from
        // cancelling a later open.
        sweep_nesting_ = args.a == 0 ? std::max(sweep_nesting_ - 1, 0) : sweep_nesting_ + 1;
      }));
  subscriptions_.push_back(registry.subscribe(
      hooks::Event::destination_warp, [this](Machine& m, const hooks::Args& args) {
        sync_generation(*m.wsc);
        warp_nesting_ = args.a == 0 ? std::max(warp_nesting_ - 1, 0) : warp_nesting_ + 1;
      }));
  for (hooks::Event event : kInvalidating) subscribe_invalidating(wsc, event);
  subscriptions_.push_back(
      registry.subscribe(hooks::Event::frame_wait, [this](Machine& m, const hooks::Args& args) {
        sync_generation(*m.wsc);
        on_frame_wait(*m.wsc, args.a);
      }));
}

void HostPicture::subscribe_invalidating(Wsc& wsc, hooks::Event event) {
  const int id = static_cast<int>(event);
  subscriptions_.push_back(Session::of(wsc).registry.subscribe(
      event, [this, id](Machine& m, const hooks::Args& args) {
        sync_generation(*m.wsc);
        // Dialogue events above 1 return before last is touched, so they do not affect the next
        // comparison.
        if (id == static_cast<int>(hooks::Event::field_dialogue) && args.a > 1) return;
        std::int32_t& last = last_argument_[static_cast<std::size_t>(id)];
        const bool always = id == static_cast<int>(hooks::Event::battle_round_start) ||
                            id == static_cast<int>(hooks::Event::battle_end);
        // A repeated argument is dropped unless b is nonzero or the event is a round start or
        // battle end. For example, a party menu event with a = 1 after -1 invalidates, and a
        // second one with a = 1 and b = 0 does nothing.
        if (args.a == last && args.b == 0 && !always) return;
        last = args.a;
        invalidate(*m.wsc, true);
      }));
}

void HostPicture::on_frame_wait(Wsc& wsc, int a) {
  switch (a) {
    case 0:
      // Unforced: without an armed retention or a host screen up, invalidate() returns without
      // effect.
      if (fade_nesting_ == 0) invalidate(wsc, false);
      break;
    case 3:  // a palette fade begins
      // Only the outermost fade takes a reference, because inside a nested one the palette may
      // already be dimmed. A brightness of 0 or 1 is stored as 1, since a reference of 0 means
      // that there is none.
      if (fade_nesting_ == 0 && (last_owner_ > 0 || owner() != kNone)) {
        const int brightness = palette_brightness(wsc);
        fade_reference_ = brightness < 2 ? 1 : brightness;
        fade_stamp_ = wsc.host_serial;
      }
      ++fade_nesting_;
      break;
    case 4:  // ... and ends
      fade_nesting_ = fade_nesting_ < 2 ? 0 : fade_nesting_ - 1;
      break;
    default:  // the game waited for a frame: it has caught up with the host's change
      // Argument 2 counts even during a fade, while the others wait until the fades are closed. It
      // also sets the hold flag, which keeps the retained picture for host screens other than
      // dialogue until a further wait or an invalidation clears it.
      if (armed_ && (a == 2 || fade_nesting_ == 0)) {
        wsc.caught_up_serial = wsc.host_serial;
        hold_after_field_frame_ = a == 2;
      }
      break;
  }
}

void HostPicture::frame(Wsc& wsc) {
  sync_generation(wsc);
  wsc.presented_serial = wsc.host_serial;
  release_fade_reference(wsc);
}

// Drops the reference once no fade is open and the palette is as bright again as before it. With a
// reference of 12 it survives a brightness of 8 and goes at 12.
void HostPicture::release_fade_reference(const Wsc& wsc) {
  if (fade_nesting_ == 0 && fade_reference_ != 0 && palette_brightness(wsc) >= fade_reference_) {
    fade_reference_ = 0;
  }
}

void HostPicture::reset_rows(Wsc& wsc) {
  for (int r = 0; r < 4; ++r) {
    Row& row = rows_[static_cast<std::size_t>(r)];
    wsc.framebuffer_rgb(row.retained, mode_of_row(r), (r & 1) != 0, false, false);
    row.retain_frame = 0;
    empty_records(row);
  }
}

void HostPicture::reset_counts() {
  fade_stamp_ = 0;
  fade_nesting_ = 0;
  last_owner_ = 0;
  sweep_nesting_ = 0;
  warp_nesting_ = 0;
  fade_reference_ = 0;
  armed_ = false;
  hold_after_field_frame_ = false;
  showing_retained_ = false;
}

// Returns at once while the session generation is unchanged, so the event handlers can call it
// each time. On a new generation it discards retained pictures, remembered arguments, nesting
// counts and serials, since they describe the earlier session.
void HostPicture::sync_generation(Wsc& wsc) {
  const std::uint64_t generation = session_generation(wsc);
  if (generation == generation_) return;
  // Stored before the screens run, so a nested call during the reset finds the generations equal
  // and returns.
  generation_ = generation;
  for (HostScreen* screen : screens_.in_order()) {
    if (screen != nullptr) screen->frame(wsc);
  }
  reset_rows(wsc);
  last_argument_.fill(-1);
  reset_counts();
  wsc.frame_serial = 0;
  wsc.caught_up_serial = 0;
  wsc.presented_serial = 0;
  wsc.host_serial = 0;
  wsc.line_serials.fill(0);
}

void HostPicture::invalidate(Wsc& wsc, bool force) {
  sync_generation(wsc);
  if (!force && !armed_ && owner() == kNone) return;
  if (!armed_ && last_owner_ == kNone && wsc.second_ram != nullptr) {
    // Retention starts: the Game Boy rows must not show an older scene than the handheld's.
    for (int r : {1, 3}) {
      Row& gb = rows_[static_cast<std::size_t>(r)];
      const Row& partner = rows_[static_cast<std::size_t>(r - 1)];
      // Only a Game Boy row older than its main partner is redrawn. If row 0 was retained at frame
      // 500 and row 1 at 480, row 1 is drawn from the refreshed second screen and stamped 500;
      // equal stamps leave it alone.
      if (gb.retain_frame >= partner.retain_frame) continue;
      wsc.refresh_second();
      wsc.framebuffer_rgb(gb.retained, mode_of_row(r), true, false, false);
      gb.retain_frame = partner.retain_frame;
      empty_records(gb);
    }
  }
  armed_ = true;
  hold_after_field_frame_ = false;
  // The new serial is at least 1, so a caught_up_serial of 0 cannot match it and consistent()
  // fails until the next accepted frame wait.
  ++wsc.host_serial;
  wsc.caught_up_serial = 0;
}

// True only when the game has waited for a frame since the last change and the serial of each line
// equals the current one. A single line with an older serial is enough to keep the retained
// picture.
bool HostPicture::consistent(const Wsc& wsc) const {
  if (wsc.caught_up_serial != wsc.host_serial) return false;
  return std::all_of(wsc.line_serials.begin(), wsc.line_serials.end(),
                     [&](std::uint64_t serial) { return serial == wsc.host_serial; });
}

HostScreen* HostPicture::screen_of(int owner) const {
  switch (owner) {
    case kBattle: return screens_.battle;
    case kItemDialog: return screens_.item_dialog;
    case kSave: return screens_.save;
    case kService: return screens_.service;
    case kDialogue: return screens_.dialogue;
    case kCreation: return screens_.creation;
    case kBestiary: return screens_.bestiary;
    case kParty: return screens_.party;
    case kInventory: return screens_.inventory;
    // No screen for kNone or an unknown code; compose() then takes the game's own framebuffer.
    default: return nullptr;
  }
}

bool HostPicture::screen_owns(int code) const {
  const HostScreen* screen = screen_of(code);
  if (screen == nullptr || !screen->up()) return false;
  // Dialogue has a second condition: the line compare interrupt must be enabled on its machine. If
  // the screen reports no machine, being up suffices.
  if (code != kDialogue) return true;
  const Wsc* machine = screen->machine();
  return machine == nullptr || (machine->ports[0xB2] & kLineCompareEnabled) != 0;
}

// Battle ranks last, so a menu or dialogue that is up during a battle takes the picture from it.
int HostPicture::owner() const {
  // Ranked: the first screen up wins.
  constexpr std::array<int, 9> kRanking = {kItemDialog, kSave,  kService, kDialogue, kCreation,
                                           kBestiary,   kParty, kInventory, kBattle};
  for (int code : kRanking) {
    if (screen_owns(code)) return code;
  }
  return kNone;
}

// Includes the title menu, although picture_impl() has no separate branch for it: compose()
// letters it over an ordinary picture.
bool HostPicture::native_full_screen(const Wsc& wsc) const {
  return world_card.active(wsc) || title_menu.active(wsc) || ending_notice.active(wsc) ||
         intro.active(wsc);
}

Picture HostPicture::picture(Wsc& wsc, ColorMode mode, bool gb, bool lettering_in_picture) {
  // Without a record, retain() composes on each call instead of skipping rows already done.
  return picture_impl(wsc, mode, gb, lettering_in_picture, nullptr);
}

// Both serials return to 0 together, so they agree until the next invalidate() raises host_serial
// to 1.
void HostPicture::disarm(Wsc& wsc) {
  armed_ = false;
  hold_after_field_frame_ = false;
  wsc.host_serial = 0;
  wsc.caught_up_serial = 0;
}

void HostPicture::empty_records(Row& row) {
  // The sinks may be showing this row in place instead of holding a copy. The copy has to be made
  // before the records are cleared, or the sinks would lose their contents.
  if (shown_.row == &row) settle_shown();
  clear_records(row.mask, row.fill, row.text);
  // A fresh stamp marks the contents as changed, so copy_into_sinks() cannot mistake them for the
  // copy it made earlier.
  row.records = ++records_stamp_;
}

void HostPicture::empty_sinks(Wsc& wsc) {
  clear_sinks(wsc);
  sinks_changed();
}

void HostPicture::copy_into_sinks(Wsc& wsc, const Row& row) {
  if (wsc.host_mask == nullptr && wsc.host_fill == nullptr && wsc.host_text == nullptr) return;
  // Identifies a copy by row, records stamp and the three sink pointers. The copy is skipped only
  // if all five match, so attaching a different buffer forces a new one.
  const SinkCopy copy{&row, row.records, wsc.host_mask, wsc.host_fill, wsc.host_text};
  // tamrok: a copy the sinks already hold is not made again (`private_sinks`): 1.4 MB a picture.
  if (private_sinks && copy.row == sink_copy_.row && copy.records == sink_copy_.records &&
      copy.mask == sink_copy_.mask && copy.fill == sink_copy_.fill &&
      copy.text == sink_copy_.text) {
    return;  // the sinks hold this copy, untouched since
  }
  if (wsc.host_mask != nullptr) std::memcpy(wsc.host_mask, row.mask.data(), row.mask.size());
  if (show_rows && private_sinks && wsc.host_fill != nullptr && wsc.host_text != nullptr) {
    // tamrok: the row's text and fill are shown where they lie (`show_rows`), not copied.
    shown_ = {&row, wsc.host_fill, wsc.host_text};
  } else {
    // Forgets any row shown in place; otherwise a later settle_shown() would overwrite the records
    // copied here.
    shown_ = {};
    if (wsc.host_fill != nullptr) *wsc.host_fill = row.fill;
    if (wsc.host_text != nullptr) {
      CpuScope scope("copy retained text", wsc.frame_counter);
      *wsc.host_text = row.text;
    }
  }
  sink_copy_ = copy;
}

// Turns a row shown in place into a real copy in the fill and text sinks. It has to run before the
// row's records change, and does nothing when no row is shown.
void HostPicture::settle_shown() const {
  if (shown_.row == nullptr) return;
  const Shown shown = shown_;
  shown_ = {};
  *shown.fill = shown.row->fill;
  *shown.text = shown.row->text;
}

Picture HostPicture::picture_impl(Wsc& wsc, ColorMode mode, bool gb, bool lettering_in_picture,
                                  RetainRecord* record) {
  const int r = row_of(mode, gb);
  Row& row = rows_[static_cast<std::size_t>(r)];
  // Comes first because the branches below may return early or replace the row.
  if (gb) settle_deferred_second(wsc, r, record);

  // 1. The transformation prompt holds the machine: the battle screen draws it alone.
  const Session& session = Session::of(wsc);
  // This branch returns before the serials and the retention are looked at, so neither holds back
  // the prompt's picture. The result is stored in the row and can be retained later.
  if (wsc.held && screens_.battle != nullptr && session.prompt_active == 1) {
    if (shown_.row == &row) sinks_changed();  // shown again below
    empty_records(row);
    // The battle screen writes its records through the machine's sink pointers, so these are
    // pointed at the row while it draws and put back before the row is copied out.
    const Sinks saved(wsc);
    wsc.host_mask = row.mask.data();
    wsc.host_fill = &row.fill;
    wsc.host_text = &row.text;
    row.retained = screens_.battle->picture(wsc, mode, gb);
    row.retain_frame = wsc.frame_counter;
    saved.restore(wsc);
    copy_into_sinks(wsc, row);
    return row.retained;
  }

  // 2.
  sync_generation(wsc);
  wsc.presented_serial = wsc.host_serial;
  release_fade_reference(wsc);

  // 3, 4. Letterings that take the whole picture.
  if (gb) {
    // Refreshed before either the notice or a composition reads the second screen.
    wsc.refresh_second();
    if (ending_notice.active(wsc)) {
      showing_retained_ = false;
      Picture picture = wsc.framebuffer_rgb(mode, true, false, false);
      ending_notice.composite(wsc, picture, mode, true);
      return picture;
    }
  } else {
    const bool english = session.text_table.translated == 1;
    if (world_card.active(wsc)) {
      showing_retained_ = false;
      empty_sinks(wsc);
      Picture picture = wsc.framebuffer_rgb(mode, false, false, english);
      // Without lettering_in_picture the caller gets the bare game picture; the sinks have been
      // emptied in both cases.
      if (lettering_in_picture) world_card.composite(wsc, picture, false);
      return picture;
    }
    // tamrok: the notice and the intro empty the sinks as the world card does; else the last
    // composition's records stay and the high-resolution pass redraws stale glyph shadows.
    if (ending_notice.active(wsc)) {
      showing_retained_ = false;
      empty_sinks(wsc);
      Picture picture = wsc.framebuffer_rgb(mode, false, false, false);
      ending_notice.composite(wsc, picture, mode, false);
      return picture;
    }
    if (intro.active(wsc)) {
      showing_retained_ = false;
      empty_sinks(wsc);
      Picture picture = wsc.framebuffer_rgb(mode, false, false, true);
      intro.composite(wsc, picture, mode);
      return picture;
    }
  }

  // 5.
  const int current = owner();

  // 6. The Game Boy intro's caption page.
  if (gb && gb_intro_page_shown(wsc)) {
    showing_retained_ = false;
    Picture picture = wsc.framebuffer_rgb(mode, true, false, false);
    // The caption page is also kept as the row's picture, so a retention that starts afterwards
    // shows it and not an older scene.
    row.retained = picture;
    row.retain_frame = wsc.frame_counter;
    empty_records(row);
    empty_sinks(wsc);
    return picture;
  }

  // 7. The battle-entry wipe draws over whatever was there: compose afresh.
  const bool wipe = entry_wipe && entry_wipe(wsc);
  if (wipe) disarm(wsc);

  // 8. Retention.
  if (!wipe && armed_ &&
      (!consistent(wsc) ||
       (hold_after_field_frame_ && current != kNone && current != kDialogue))) {
    // Reached while armed if the machine has not caught up. It is also reached when it has, if the
    // last accepted wait was a field frame and a host screen other than dialogue is up.
    return retained_picture(wsc, r, gb);
  }

  // 9. Compose.
  showing_retained_ = false;
  // Compares with last_owner_ before it is updated below. Outside a fade the reference goes as
  // soon as the host state or the owner differs from that of the fade's start.
  if (fade_nesting_ == 0 && (wsc.host_serial != fade_stamp_ || current != last_owner_)) {
    fade_reference_ = 0;
  }
  const Sinks saved(wsc);
  // While a host screen is up the partner row is composed too, so both screens have a picture from
  // the same frame if retention starts.
  if (current != kNone && wsc.second_ram != nullptr) {
    if (defer_second && !gb) {
      // tamrok: composed only if the second picture is asked for in this frame (`defer_second`).
      deferred_second_ = {true, wsc.frame_counter, r ^ 1, current};
    } else {
      retain(wsc, mode, r ^ 1, current, record);
    }
  }
  // The main row is shown again right after it is composed: nothing reads the sinks between.
  if (shown_.row == &row) sinks_changed();
  retain(wsc, mode, r, current, record);
  saved.restore(wsc);
  copy_into_sinks(wsc, row);
  // The second picture's move and the fade are applied to a copy; row.retained stays unmoved and
  // unfaded, so showing it again does not apply them twice.
  Picture copy = row.retained;
  last_owner_ = current;
  // With no host screen up there is nothing to hold back, so retention ends and the next
  // invalidation starts it afresh.
  if (current == kNone) disarm(wsc);
  if (current == kBattle && gb) wsc.move_second_picture(copy);
  return fade_picture(wsc, std::move(copy), current > kNone);
}

// The Game Boy row the main picture's composition in this frame deferred is composed now, before
// the second picture is worked out, as it would have been then: the machine has not run a frame
// since, and the screens draw from the machine.
void HostPicture::settle_deferred_second(Wsc& wsc, int r, RetainRecord* record) {
  if (!deferred_second_.due || deferred_second_.row != r) return;
  deferred_second_.due = false;
  // A deferral is good only for its own frame. Row 1 deferred at frame 900 is composed if asked
  // for at 900; at 901 it is dropped, and due is already cleared.
  if (deferred_second_.frame != wsc.frame_counter) return;
  const Sinks saved(wsc);
  retain(wsc, mode_of_row(r), r, deferred_second_.owner, record);
  saved.restore(wsc);
}

Picture HostPicture::retained_picture(Wsc& wsc, int r, bool gb) {
  Row& row = rows_[static_cast<std::size_t>(r)];
  showing_retained_ = !row.retained.empty();
  // Nothing retained yet: the live framebuffer is returned with empty sinks, so no earlier records
  // are paired with it.
  if (row.retained.empty()) {
    empty_sinks(wsc);
    return wsc.framebuffer_rgb(mode_of_row(r), gb, false, false);
  }
  const Row& partner = rows_[static_cast<std::size_t>(r ^ 1)];
  // The newer of the two screens wins. If row 1 was retained at frame 400 and row 0 at 420, a
  // request for row 1 gets row 0's picture and records.
  if (partner.retain_frame > row.retain_frame && !partner.retained.empty()) {
    copy_into_sinks(wsc, partner);
    return fade_picture(wsc, partner.retained, last_owner_ > kNone);
  }
  // Runs before the records and the picture are copied out, so both copies include what it changes
  // in the row.
  refresh_battle_scene(wsc, mode_of_row(r), r);
  copy_into_sinks(wsc, row);
  Picture copy = row.retained;
  // last_owner_ is used and not owner(), because the retained picture belongs to the screen that
  // composed it, which may be gone by now.
  if (gb && last_owner_ == kBattle) wsc.move_second_picture(copy);
  return fade_picture(wsc, std::move(copy), last_owner_ > kNone);
}

// Composes one row and its records, plus the underlay and raster for battle. It leaves the
// machine's sinks pointing at the row, so the caller has to save them before and restore them
// after.
void HostPicture::retain(Wsc& wsc, ColorMode mode, int r, int owner, RetainRecord* record) {
  const std::size_t index = static_cast<std::size_t>(r);
  // A row already marked in the caller's record is not composed again, unless
  // TAMROK_PRESENTATION_FRESH is set to 1.
  if (record != nullptr && (*record)[index] && !presentation_fresh()) return;
  const bool gb = (r & 1) != 0;
  CpuScope scope(gb ? "retain GB" : "retain WSC", wsc.frame_counter);
  Row& row = rows_[index];
  empty_records(row);
  wsc.host_mask = row.mask.data();
  wsc.host_fill = &row.fill;
  wsc.host_text = &row.text;
  // Set only while compose() runs, when row.text has just been emptied by empty_records().
  wsc.host_text_emptied = &row.text;
  if (gb) wsc.refresh_second();
  row.retained = compose(wsc, mode, gb, owner);
  wsc.host_text_emptied = nullptr;
  const emu::FrameLayers* capture = nullptr;
  if (owner == kBattle) {
    wsc.framebuffer_rgb(row.underlay, mode, gb, true, false);
    // The underlay capture: the one the scenery refresh compares with while no sweep is open.
    const auto slot =
        static_cast<std::size_t>(gb ? emu::kSlotSecondUnderlay : emu::kSlotMainUnderlay);
    if (!gb) wsc.settle_underlay_capture();
    capture = wsc.layers[slot].get();
  }
  if (capture == nullptr) {
    // Outside battle, or without a capture, an old raster is discarded. Its size then no longer
    // matches, so the next battle takes all lines anew.
    row.raster.clear();
  } else {
    // tamrok: a line the renderer left as it was when the raster last took it is not taken again.
    const bool kept = row.raster.size() == static_cast<std::size_t>(emu::kScreenPixels);
    // Follows the size test on purpose: after the resize the size would match even for a raster
    // that was never filled.
    row.raster.resize(emu::kScreenPixels);
    for (int line = 0; line < emu::kScreenHeight; ++line) {
      if (kept && row.raster_line_stands(*capture, line)) continue;
      for (int x = 0; x < emu::kScreenWidth; ++x) {
        const int i = line * emu::kScreenWidth + x;
        row.raster[static_cast<std::size_t>(i)] = topmost_layer(*capture, i);
      }
      // The digest and drawn planes are kept per line beside the pixels, as the basis for deciding
      // next time whether the line still stands.
      const auto l = static_cast<std::size_t>(line);
      row.raster_digests[l] = capture->line_digests[l];
      row.raster_planes[l] = capture->drawn_planes[l];
    }
  }
  row.retain_frame = wsc.frame_counter;
  if (record != nullptr) (*record)[index] = true;
}

// Draws the owner's screen, or the game's framebuffer if there is none, then adds the enemy HP
// boxes and last the title menu lettering, so later steps lie over earlier ones. Records go to the
// sinks the caller has set.
Picture HostPicture::compose(Wsc& wsc, ColorMode mode, bool gb, int owner) {
  const char* label = owner != kNone ? (gb ? "compose host GB" : "compose host WSC")
                                     : (gb ? "compose native GB" : "compose native WSC");
  CpuScope scope(label, wsc.frame_counter);
  HostScreen* screen = screen_of(owner);
  Picture picture = screen != nullptr ? screen->picture(wsc, mode, gb)
                                      : wsc.framebuffer_rgb(mode, gb, false, false);
  draw_enemy_hp_boxes(wsc, picture, mode, gb);
  const TitleMenuLettering::StepHint hint =
      step_hint ? step_hint() : TitleMenuLettering::StepHint{};
  title_menu.composite(wsc, picture, mode, gb, hint);
  return picture;
}

}  // namespace tamrok::game
