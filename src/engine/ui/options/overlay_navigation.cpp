// How the options overlay answers the player: the menu actions of each frame move between pages
// and rows, change settings (at once, or as a pending choice that confirm applies), confirm
// actions, capture and clear bindings; the mouse events reach the overlay's GUI context here
// and are acted on while drawing (overlay_draw.cpp).

#include <SDL3/SDL_events.h>
#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cfloat>

#include "core/config.h"
#include "core/settings.h"
#include "ui/options/overlay.h"
#include "ui/options/setting_choices.h"

namespace tamrok::ui {
namespace {

// Turns menu actions, capture results and mouse events into changes of the cursor, the settings
// and the bindings. frame() drives it: it advances GUI time, polls a running capture, lets
// navigate act, then builds the picture. Setting edits, from here or from the drawing, pass
// through apply_choice, which writes the config and then calls after_value_change. page_, row_ and
// column_ say what an action works on; pending_row_ and confirm_row_ hold an unfinished step on
// one row and are dropped when the cursor moves to another.
constexpr float kDefaultFrameSeconds = 1.0f / 75.0f;

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

const char* refusal_notice(bool pad) {
  return pad ? "Keep buttons for Accept, Cancel and Options" : "Options must keep one key";
}

}  // namespace

void Overlay::set_open(bool open) {
  // An overlay whose set-up failed stays inert: nothing opens and the game is not frozen.
  if (open && !ready()) return;
  if (open && !open_) {
    // Only a real opening resets the cursor; page_ is kept, so the menu comes back on the page it
    // was left on. A pick of 0 means nothing chosen yet, which lets pick_of start from the current
    // floor.
    in_rows_ = false;
    confirm_row_ = -1;
    for (Page& page : pages_) {
      for (Row& row : page.rows) row.pick = 0;
    }
  }
  pending_row_ = -1;
  // This runs on closing too: Input has to leave capture mode as well, or it would go on waiting
  // for a press that the overlay no longer collects.
  if (capturing_ && hooks_.input != nullptr) hooks_.input->capture = Input::kNoCapture;
  capturing_ = false;
  open_ = open;
  if (hooks_.input != nullptr) hooks_.input->menu_open = open_;
}

void Overlay::close_by_itself() {
  set_open(false);
  // set_open does not call this hook, so a host that closes the overlay itself gets no call back.
  // The overlay already counts as closed when the hook runs.
  if (hooks_.closed) hooks_.closed();
}

void Overlay::set_notice(std::string text) {
  notice_ = std::move(text);
  notice_until_ = now() + kNoticeSeconds;
}

void Overlay::refuse_unbuilt(const CVar& setting) {
  (void)setting;
  set_notice("Not built yet; this setting cannot change");
}

void Overlay::frame(const MenuActions& actions, float seconds) {
  if (context_ == nullptr) return;
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.DeltaTime = seconds > 0 ? seconds : kDefaultFrameSeconds;
  io.DisplaySize = ImVec2(kGuiWidth, kCanvasHeight);
  time_ += io.DeltaTime;
  if (hooks_.input != nullptr) hooks_.input->menu_open = open_;
  // Taken before polling: the press that ends a capture may also be among this frame's actions,
  // and without this flag it would act on the menu as well.
  const bool was_capturing = capturing_;
  poll_capture();
  if (open_ && !pages_.empty() && !was_capturing && !capturing_) navigate(actions);
  gui_frame();
}

void Overlay::navigate(const MenuActions& actions) {
  if (actions.prev_page) set_page(page_ - 1);
  if (actions.next_page) set_page(page_ + 1);
  // The row and its validity are looked up again for each action, since change and activate can
  // run hooks, and a reference kept from before would be stale if the pages were rebuilt.
  const auto valid = [this] {
    return row_ >= 0 && row_ < static_cast<int>(current_page().rows.size());
  };
  if (in_rows_) {
    if (actions.up) move_row(-1);
    if (actions.down) move_row(+1);
    if (valid() && !selectable(current_page().rows[static_cast<std::size_t>(row_)])) move_row(+1);
    if (!valid()) return;
    const auto row = [this]() -> Row& {
      return current_page().rows[static_cast<std::size_t>(row_)];
    };
    if (actions.left) change(row(), row_, -1);
    if (actions.right && valid()) change(row(), row_, +1);
    if (actions.confirm && valid()) activate(row(), row_);
    if (actions.clear && valid() && row().kind == binding && hooks_.bindings != nullptr) {
      const Row& r = row();
      const WscButton button = hooks_.bindings->effective_button(wsc_button(r.button), r.pad);
      if (!hooks_.bindings->clear(button, r.pad, column_)) set_notice(refusal_notice(r.pad));
      store_bindings();
    }
    // Back undoes one thing at a time: the pending value, then the confirm prompt, then the row
    // cursor. From the page list it closes the overlay.
    if (actions.back) {
      if (pending_row_ >= 0) {
        pending_row_ = -1;
      } else if (confirm_row_ >= 0) {
        confirm_row_ = -1;
      } else {
        in_rows_ = false;
      }
    }
    return;
  }
  if (actions.up) set_page(page_ - 1);
  if (actions.down) set_page(page_ + 1);
  if ((actions.confirm || actions.right) && !current_page().rows.empty()) {
    in_rows_ = true;
    // Starting at -1 makes move_row test row 0 first. The press that enters the rows does not also
    // change a value, because the row branch above was skipped.
    row_ = -1;
    move_row(+1);
    scroll_ = 0;
  } else if (actions.back) {
    close_by_itself();
  }
}

bool Overlay::show(const std::string& name, int row) {
  if (pages_.empty()) return false;
  int found = -1;
  const std::string wanted = lower(name);
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    // A page is found by its name in either case or by its index as text, such as "2"; with
    // several matches the last one wins.
    if (lower(pages_[i].name) == wanted || std::to_string(i) == name) found = static_cast<int>(i);
  }
  if (found < 0) return false;
  set_page(found);
  if (row < 0) {
    in_rows_ = false;
    return true;
  }
  const int count = static_cast<int>(current_page().rows.size());
  in_rows_ = count > 0;
  if (count == 0) return true;
  row_ = std::min(row, count - 1);
  if (!selectable(current_page().rows[static_cast<std::size_t>(row_)])) move_row(+1);
  clamp_scroll();
  return true;
}

void Overlay::set_page(int index) {
  const int count = static_cast<int>(pages_.size());
  if (count == 0) return;
  // Wraps both ways: with 6 pages, 6 becomes 0 and -1 becomes 5. Adding count is needed because %
  // keeps the sign of a negative index.
  page_ = ((index % count) + count) % count;
  const std::vector<Row>& rows = current_page().rows;
  const int last = static_cast<int>(rows.size()) - 1;
  // The last row is the fallback; the loop tests the rows before it and takes the first selectable
  // one. An empty page leaves row_ at 0, so code that uses row_ has to check it against the row
  // count.
  row_ = std::max(last, 0);
  for (int i = 0; i < last; ++i) {
    if (selectable(rows[static_cast<std::size_t>(i)])) {
      row_ = i;
      break;
    }
  }
  column_ = 0;
  scroll_ = 0;
  confirm_row_ = -1;
  pending_row_ = -1;
}

void Overlay::move_row(int step) {
  const std::vector<Row>& rows = current_page().rows;
  const int count = static_cast<int>(rows.size());
  if (count == 0) return;
  // The limit ends the search when nothing is selectable: it goes round once and stops on the row
  // it began with.
  for (int tries = 0; tries < count; ++tries) {
    row_ = (((row_ + step) % count) + count) % count;
    if (selectable(rows[static_cast<std::size_t>(row_)])) break;
  }
  confirm_row_ = -1;
  pending_row_ = -1;
  clamp_scroll();
}

void Overlay::clamp_scroll() {
  if (row_ < scroll_) scroll_ = row_;
  if (row_ >= scroll_ + kVisibleRows) scroll_ = row_ - (kVisibleRows - 1);
  const int count = pages_.empty() ? 0 : static_cast<int>(current_page().rows.size());
  scroll_ = std::clamp(scroll_, 0, std::max(0, count - kVisibleRows));
}

void Overlay::after_value_change(CVar& setting) {
  // Swapping A and B moves the gamepad's confirm and back: the cursor goes back to the page
  // list and the pad is ignored until released, so the press that swapped acts no further.
  if (settings_ != nullptr && &setting == settings_->swap_ab) {
    in_rows_ = false;
    confirm_row_ = -1;
    if (hooks_.input != nullptr) hooks_.input->suppress_gamepad_until_release();
  }
  if (hooks_.setting_changed) hooks_.setting_changed(setting);
}

void Overlay::apply_choice(CVar& setting, int value) {
  pending_row_ = -1;
  if (!built(setting)) {
    refuse_unbuilt(setting);
    return;
  }
  // An unchanged value stops here, so a mouse held on a bar, which commits on each draw, writes
  // and calls the hook only when the value changes.
  if (value == setting.current()) return;
  config_->set(setting, value);
  after_value_change(setting);
}

void Overlay::commit(CVar& setting, int value) {
  apply_choice(setting, value);
}

void Overlay::change(Row& row, int index, int step) {
  if (!enabled(row)) return;
  if (row.kind == binding) {
    column_ = column_ + step > 0 ? 1 : 0;
  } else if (row.kind == action && row.count) {
    const int n = row.count();
    if (n < 1) return;
    row.pick = std::clamp(pick_of(row) + step, 1, n);
  } else if (row.kind == setting && row.cvar != nullptr) {
    CVar& cvar = *row.cvar;
    if (!built(cvar)) {
      refuse_unbuilt(cvar);
      return;
    }
    const int current = cvar.current();
    if (choices_of(cvar).empty()) {
      apply_choice(cvar, step_value(cvar, current, step, false));
      return;
    }
    // Steps go on from the pending value, and coming back to the current one ends the pending
    // state: with current 1, a right step to 2 makes 2 pending and a left step clears it.
    const int start = pending_row_ == index ? pending_value_ : current;
    pending_value_ = step_value(cvar, start, step, false);
    pending_row_ = pending_value_ == current ? -1 : index;
  }
}

void Overlay::activate(Row& row, int index) {
  if (!enabled(row)) return;
  switch (row.kind) {
    case binding:
      start_capture();
      break;
    case action:
      if (row.count) {
        if (row.count() >= 1 && row.choose) row.choose(pick_of(row));
      } else if (row.confirm && confirm_row_ != index) {
        confirm_row_ = index;
      } else {
        confirm_row_ = -1;
        if (row.run) row.run();
      }
      break;
    case setting: {
      if (row.cvar == nullptr) break;
      CVar& cvar = *row.cvar;
      if (!built(cvar)) {
        refuse_unbuilt(cvar);
        break;
      }
      if (pending_row_ == index) {
        pending_row_ = -1;
        if (pending_value_ != cvar.current()) commit(cvar, pending_value_);
      } else if (!choices_of(cvar).empty()) {
        commit(cvar, step_value(cvar, cvar.current(), +1, true));
      }
      break;
    }
    default:
      break;
  }
}

int Overlay::pick_of(const Row& row) const {
  const int n = row.count ? row.count() : 0;
  if (n < 1) return 0;
  // The player's own pick comes first, then the current floor, both kept within 1 to n: pick 9 of
  // 5 gives 5, floor 0 gives 1.
  if (row.pick > 0) return std::min(n, row.pick);
  if (hooks_.current_floor) {
    const int c = hooks_.current_floor();
    return c < 1 ? 1 : std::min(n, c);
  }
  return 1;
}

void Overlay::start_capture() {
  if (hooks_.input == nullptr || hooks_.bindings == nullptr || pages_.empty()) return;
  const std::vector<Row>& rows = current_page().rows;
  if (row_ < 0 || row_ >= static_cast<int>(rows.size())) return;
  hooks_.input->start_capture(rows[static_cast<std::size_t>(row_)].pad);
  capturing_ = true;
  capture_deadline_ = now() + kCaptureSeconds;
  notice_.clear();
}

void Overlay::poll_capture() {
  if (!capturing_) return;
  bool cancelled = false;
  const std::optional<Binding> captured =
      hooks_.input != nullptr ? hooks_.input->take_captured(&cancelled) : std::nullopt;
  const std::vector<Row>& rows = current_page().rows;
  const bool valid = row_ >= 0 && row_ < static_cast<int>(rows.size());
  if (captured.has_value() && valid) {
    capturing_ = false;
    const Row& row = rows[static_cast<std::size_t>(row_)];
    // The capture is over even if the press does not suit the row, such as a pad button on a key
    // row; the binding then stays as it was.
    if (row.kind != binding || hooks_.bindings == nullptr || captured->is_none() ||
        captured->is_pad() != row.pad) {
      return;
    }
    InputMap& map = *hooks_.bindings;
    bool refused = false;
    const int lost = map.assign(map.effective_button(wsc_button(row.button), row.pad), column_,
                                *captured, &refused);
    store_bindings();
    if (refused) {
      // An axis cannot open the options menu: it is never bound there, and that is no refusal
      // the player needs to read about.
      const bool axis_for_options =
          captured->kind == Binding::kPadAxis && row.button == index_of(WscButton::options);
      if (!axis_for_options) set_notice(refusal_notice(row.pad));
    } else if (lost >= 0 && lost < kWscButtonCount) {
      set_notice(swapped_help(index_of(map.effective_button(wsc_button(lost), row.pad))));
    }
    return;
  }
  if (captured.has_value() || cancelled) {
    capturing_ = false;
    return;
  }
  if (now() >= capture_deadline_) {
    // No press has arrived by the deadline, so Input is still waiting and has to be told to stop.
    if (hooks_.input != nullptr) hooks_.input->capture = Input::kNoCapture;
    capturing_ = false;
    set_notice("Nothing pressed; binding unchanged");
  }
}

void Overlay::store_bindings() {
  if (hooks_.bindings != nullptr && config_ != nullptr) hooks_.bindings->store(*config_);
}

// x and y have to be canvas pixels without the 16 pixel margin, since draw compares them with
// positions that are not yet shifted.
void Overlay::mouse_event(const SDL_Event& event, float x, float y) {
  if (context_ == nullptr) return;
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    case SDL_EVENT_WINDOW_MOUSE_LEAVE:
      io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
      break;
    case SDL_EVENT_MOUSE_MOTION:
      io.AddMousePosEvent(x, y);
      break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP: {
      // The position goes in before the button, so the click is tested where it happened even if
      // no motion event came first.
      io.AddMousePosEvent(x, y);
      const bool down = event.type == SDL_EVENT_MOUSE_BUTTON_DOWN;
      if (event.button.button == SDL_BUTTON_LEFT) io.AddMouseButtonEvent(0, down);
      if (event.button.button == SDL_BUTTON_RIGHT) io.AddMouseButtonEvent(1, down);
      break;
    }
    case SDL_EVENT_MOUSE_WHEEL:
      io.AddMouseWheelEvent(event.wheel.x, event.wheel.y);
      break;
    default:
      break;
  }
}

}  // namespace tamrok::ui
