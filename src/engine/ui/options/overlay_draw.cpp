// The options overlay's picture: one borderless GUI window filled with the skin's primitives,
// laid out in fixed canvas pixels (384×224: page list, row box, help line). The mouse rules are
// evaluated here, where the positions of what they hit are known.

#include <imgui.h>
#include <imgui_impl_sdlrenderer3.h>

#include <algorithm>
#include <cmath>

#include "core/config.h"
#include "core/settings.h"
#include "ui/binding_labels.h"
#include "ui/button_prompts.h"
#include "ui/options/overlay.h"
#include "ui/options/sampling_callbacks.h"
#include "ui/options/setting_choices.h"

namespace tamrok::ui {
namespace {

// Builds the GUI frame and tests the mouse against each row while placing it, so picture and hit
// areas come from the same numbers. gui_frame opens the window and runs draw, which first records
// the mouse and the skin's look, because the helpers read them. draw then goes through the page
// list, the row box and the help line, handing rows to draw_value or draw_binding_row. Clicks end
// in the functions that also serve the menu actions, such as activate, commit and start_capture,
// so both kinds of input share the cursor, pending and confirm state.
constexpr float kScale = 1.25f;
constexpr float kValueRight = 374;
constexpr float kSlotX[2] = {252, 313};
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kGrey = 0xFF808080;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kWscIconInk = 0xFBE6EC;
constexpr double kBlinkPeriod = 0.6;
constexpr double kBlinkOn = 0.4;

enum Role { kText, kHighlight, kBound, kDim };

float line_y(int slot) {
  return 10.0f + 14.0f * static_cast<float>(slot);
}

// The band is as high as the row spacing, 14, so rows leave no gap between them: slot 0 takes 8 to
// 22, slot 1 takes 22 to 36.
bool in_band(float mouse_y, float y) {
  return mouse_y >= y - 2 && mouse_y <= y + 12;
}

// Halves away from zero, as the bar's fill and its mouse rule round.
int round_half_away(double v) {
  return static_cast<int>(std::lround(v));
}

}  // namespace

std::uint32_t Overlay::role_colour(int role) const {
  const bool gb = skin_.gb_look;
  switch (role) {
    case kHighlight:
      return gb ? kBlack : skin_.colour(12);
    case kBound:
      return gb ? kBlack : skin_.colour(8);
    case kDim: {
      if (gb) return kGrey;
      // Dim is one third of colour 2 and two thirds of colour 7, mixed per 8-bit channel: 0x30 and
      // 0xC0 give (48 + 384) / 3 = 144, or 0x90. The loop stops before the top byte, which stays
      // 0xFF for opaque.
      const std::uint32_t a = skin_.colour(2);
      const std::uint32_t b = skin_.colour(7);
      std::uint32_t mixed = 0xFF000000;
      for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t channel = (((a >> shift) & 0xFF) + 2 * ((b >> shift) & 0xFF)) / 3;
        mixed |= channel << shift;
      }
      return mixed;
    }
    default:
      return gb ? kBlack : skin_.colour(2);
  }
}

void Overlay::gui_frame() {
  // Without a backend (the renderer is being rebuilt) there is nothing to build for.
  if (renderer_ == nullptr) return;
  ImGui_ImplSDLRenderer3_NewFrame();
  ImGui::NewFrame();
  if (open_ && skin_.built() && !pages_.empty()) {
    ImGui::SetNextWindowPos(ImVec2(-kShift, 0));
    ImGui::SetNextWindowSize(ImVec2(kGuiWidth, kCanvasHeight));
    constexpr ImGuiWindowFlags kFlags =
        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
        ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus;
    ImGui::Begin("##options", nullptr, kFlags);
    draw();
    ImGui::End();
  }
  // Render runs even when no window was opened, since each NewFrame has to be closed before the
  // next one.
  ImGui::Render();
  // The hand of the page list sits left of x 0: everything moves 16 pixels right, into the
  // canvas's extra margin.
  ImDrawData* data = ImGui::GetDrawData();
  for (ImDrawList* list : data->CmdLists) {
    for (ImDrawVert& vertex : list->VtxBuffer) vertex.pos.x += kShift;
    for (ImDrawCmd& command : list->CmdBuffer) {
      // The left edge is set to 0 instead of being shifted, which opens the margin to the hand:
      // drawn at x -14, it ends up at 2.
      command.ClipRect.x = 0;
      command.ClipRect.z += kShift;
    }
  }
}

void Overlay::draw() {
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddCallback(linear_sampling, &skin_);

  const ImGuiIO& io = ImGui::GetIO();
  mouse_x_ = io.MousePos.x;
  mouse_y_ = io.MousePos.y;
  // Comparing with the last draw keeps a resting mouse from taking the cursor back from the keys
  // or the pad: it needs a move or a click to select.
  mouse_moved_ = mouse_x_ != last_mouse_x_ || mouse_y_ != last_mouse_y_;
  last_mouse_x_ = mouse_x_;
  last_mouse_y_ = mouse_y_;
  mouse_clicked_ = ImGui::IsMouseClicked(0);
  mouse_down_ = ImGui::IsMouseDown(0);
  skin_.gb_look = gb_style();
  skin_.enhanced_look = hooks_.enhanced_look
                            ? hooks_.enhanced_look()
                            : settings_ != nullptr && settings_->graphics != nullptr &&
                                  settings_->graphics->current() == 2;
  // Page list.
  skin_.frame(list, 0, 0, 112, 208, Skin::Frame::white, true);
  for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
    const float y = line_y(i);
    if (mouse_x_ >= 0 && mouse_x_ < 112 && in_band(mouse_y_, y)) {
      // A click leaves the row box, but hovering changes the page only while the cursor is in the
      // page list; otherwise crossing the list with the mouse would lose the row being edited.
      if (mouse_clicked_) {
        set_page(i);
        in_rows_ = false;
      } else if (mouse_moved_ && !in_rows_ && i != page_) {
        set_page(i);
      }
    }
    draw_text(list, 8, y, pages_[static_cast<std::size_t>(i)].name,
              role_colour(i == page_ ? kHighlight : kText), kScale);
    if (i == page_ && !in_rows_) skin_.hand(list, -14, y + 2.5f, kScale);
  }
  // Looked up after the list loop, which may have changed page_. The help starts as the page's
  // text and gives way below to the selected row's text, then the confirm prompt, then a running
  // notice.
  Page& page = current_page();
  std::string help = page.help;

  // Row box.
  skin_.frame(list, 112, 0, 272, 208, Skin::Frame::white, true);
  if (io.MouseWheel != 0 && mouse_x_ >= 112 && mouse_x_ < 384 && mouse_y_ >= 0 && mouse_y_ < 208) {
    apply_wheel(io.MouseWheel);
  }
  const int count = static_cast<int>(page.rows.size());
  // index is the row's place in the page and index - scroll_ its slot: with scroll_ 4, row 6 is
  // drawn in slot 2 at y 38.
  for (int index = scroll_; index < count && index < scroll_ + kVisibleRows; ++index) {
    Row& row = page.rows[static_cast<std::size_t>(index)];
    const float y = line_y(index - scroll_);
    if (row.kind == header) {
      if (row.column_titles) {
        draw_text(list, 120, y, "WSC", role_colour(kDim), kScale);
        draw_text(list, kSlotX[0], y, row.pad ? "Pad 1" : "Key 1", role_colour(kDim), kScale);
        draw_text(list, kSlotX[1], y, row.pad ? "Pad 2" : "Key 2", role_colour(kDim), kScale);
      } else {
        draw_text(list, 120, y, row.label, role_colour(kDim), kScale);
      }
      continue;
    }
    // The mouse cannot take the cursor during a capture, because poll_capture binds to whatever
    // row_ and column_ point at when the press arrives.
    if (!capturing_ && enabled(row) && mouse_x_ >= 112 && mouse_x_ < 384 && in_band(mouse_y_, y) &&
        (mouse_clicked_ || mouse_moved_)) {
      if (row.kind == binding && mouse_x_ >= 248) column_ = mouse_x_ >= 309 ? 1 : 0;
      // A pending value or an armed confirm belongs to the row the cursor was on, so entering
      // another row drops both; moving within the same row keeps them.
      if (!(in_rows_ && row_ == index)) {
        confirm_row_ = -1;
        pending_row_ = -1;
      }
      in_rows_ = true;
      row_ = index;
    }
    const bool selected = in_rows_ && row_ == index;
    std::string row_help = row.help;
    if (row.kind == binding) {
      draw_binding_row(list, row, index, y, selected);
      row_help =
          selected && capturing_ ? capture_help(row.button, row.pad) : binding_help(row.button);
    } else {
      draw_text(list, label_x(row), y, row.label, role_colour(enabled(row) ? kText : kDim), kScale);
      draw_value(list, row, index, y, selected);
    }
    if (!selected) continue;
    skin_.hand(list, row.needs_enhanced ? 118.0f : 98.0f, y + 2.5f, kScale);
    if (pending_row_ == index) {
      help = "Press {A} to apply, {B} to cancel";
    } else if (row.kind == setting && row.cvar != nullptr) {
      const CVar& cvar = *row.cvar;
      const int value = cvar.current();
      const bool choice_help = cvar.type == CVar::kChoice && value >= 0 &&
                               static_cast<std::size_t>(value) < cvar.choice_help.size() &&
                               !cvar.choice_help[static_cast<std::size_t>(value)].empty();
      help = choice_help ? cvar.choice_help[static_cast<std::size_t>(value)] : cvar.help;
    } else {
      help = row_help;
    }
    if (confirm_row_ == index) help = "Press {A} again to confirm";
  }

  if (!notice_.empty() && now() < notice_until_ && !capturing_) help = notice_;
  if (scroll_ > 0) skin_.glyph_tile(list, 350, 196, 240, kWhite, kScale);
  if (scroll_ + kVisibleRows < count) skin_.glyph_tile(list, 364, 196, 241, kWhite, kScale);

  skin_.frame(list, 0, 208, 384, 16, Skin::Frame::white, true);
  // The text is translated with placeholders such as {A} still in it, and expand_help works on the
  // result.
  draw_text(list, 8, 212, expand_help(localize(help)), kWhite, 1.0f);
}

void Overlay::apply_wheel(float wheel) {
  const int count = static_cast<int>(current_page().rows.size());
  // A positive wheel value scrolls up one row per whole unit, and the cast drops fractions, so 0.5
  // moves nothing. With 20 rows scroll_ stays within 0 to 7.
  scroll_ = std::clamp(scroll_ - static_cast<int>(wheel), 0, std::max(0, count - kVisibleRows));
  if (!in_rows_ || count == 0) return;
  // The cursor is pulled along into the visible part: with scroll_ 3, row 1 becomes row 3. If that
  // row is not selectable, move_row looks further down.
  row_ = std::clamp(row_, scroll_, std::min(scroll_ + kVisibleRows, count) - 1);
  if (!selectable(current_page().rows[static_cast<std::size_t>(row_)])) move_row(+1);
}

void Overlay::draw_binding_row(ImDrawList* list, Row& row, int index, float y, bool selected) {
  const WscButton button = wsc_button(row.button);
  if (const ButtonIcon* own = wsc_button_icon(button)) {
    ButtonIcon icon = *own;
    icon.ink = kWscIconInk;
    skin_.icon(list, 120, y - 1.25f, icon, role_colour(kText), kScale, row.label);
  } else if (text_width(row.label, kScale) <= 128) {
    draw_text(list, 120, y, row.label, role_colour(kText), kScale);
  } else {
    draw_text(list, 120, y + 1, row.label, role_colour(kText), 1.0f);
  }
  if (hooks_.bindings == nullptr) return;
  const InputMap& map = *hooks_.bindings;
  const InputMap::Table& table = row.pad ? map.pads : map.keys;
  // The clear and assign calls go through effective_button too, so the slots shown here are the
  // ones an edit changes.
  const InputMap::Slots& slots =
      table[static_cast<std::size_t>(index_of(map.effective_button(button, row.pad)))];
  const bool blink_on = std::fmod(now(), kBlinkPeriod) < kBlinkOn;
  for (int slot = 0; slot < 2; ++slot) {
    const float x = kSlotX[slot];
    const bool cursor = selected && column_ == slot;
    const Binding& binding = slots[static_cast<std::size_t>(slot)];
    if (cursor && capturing_) {
      draw_text(list, x, y, "...", role_colour(blink_on ? kHighlight : kDim), kScale);
    } else {
      ButtonIcon icon = binding_icon(binding, pad_icons());
      const std::string label = binding_label(binding, pad_type());
      if (icon.has_pixels()) {
        if (cursor) icon.ink = icon.fill = icon.shadow = std::nullopt;
        skin_.icon(list, x, y - 1.25f, icon, role_colour(cursor ? kHighlight : kBound), kScale,
                   label);
      } else {
        const int role = cursor ? kHighlight : (binding.is_none() ? kDim : kBound);
        // A label may be 61 wide, the distance from the first slot to the second (252 to 313) and
        // from there to the right edge at 374.
        if (text_width(label, kScale) <= 61) {
          draw_text(list, x, y, label, role_colour(role), kScale);
        } else {
          draw_text(list, x, y + 1, label, role_colour(role), 1.0f);
        }
      }
    }
  }
  // The slot click: where both slots' ranges apply, the second wins.
  if (capturing_ || !mouse_clicked_ || !in_band(mouse_y_, y)) return;
  // The ranges overlap from 309 up to 317: x 312 first gives 0, then 1. This agrees with the hover
  // rule in draw, which splits the columns at 309.
  int hit = -1;
  if (mouse_x_ >= 248 && mouse_x_ < 317) hit = 0;
  if (mouse_x_ >= 309 && mouse_x_ < 378) hit = 1;
  if (hit < 0) return;
  column_ = hit;
  in_rows_ = true;
  row_ = index;
  start_capture();
}

void Overlay::draw_value(ImDrawList* list, Row& row, int index, float y, bool selected) {
  const bool clicked = mouse_clicked_ && in_band(mouse_y_, y) && enabled(row);
  const auto right_text = [&](const std::string& shown, std::uint32_t colour) {
    skin_.text(list, kValueRight - Skin::text_width(shown, kScale), y, shown, colour, kScale);
  };
  if (row.kind == action) {
    if (row.count) {
      const int n = row.count();
      std::string shown(1, n < 1 ? '-' : '<');
      if (n >= 1) shown.append(std::to_string(pick_of(row))).append(row.unit).push_back('>');
      right_text(localize(shown), role_colour(selected ? kHighlight : kText));
      if (clicked && mouse_x_ >= 248 && mouse_x_ < 384) {
        // The right part steps the pick and wraps: of 5, pick 2 becomes 3 and pick 5 becomes 1.
        // The label side runs the row instead.
        if (n >= 1) row.pick = pick_of(row) % n + 1;
      } else if (clicked && mouse_x_ >= 112 && mouse_x_ < 248) {
        activate(row, index);
      }
    } else {
      if (confirm_row_ == index) right_text(localize("Sure?"), role_colour(kHighlight));
      if (clicked && mouse_x_ >= 112 && mouse_x_ < 384) activate(row, index);
    }
    return;
  }
  if (row.kind != setting || row.cvar == nullptr) return;
  CVar& cvar = *row.cvar;
  if (!enabled(row)) {
    right_text(localize("N/A"), role_colour(kDim));
    return;
  }
  if (!built(cvar)) {
    right_text(localize("Not built"), role_colour(kDim));
    if (clicked && mouse_x_ >= 248 && mouse_x_ < 384) refuse_unbuilt(cvar);
    return;
  }
  const bool pending = pending_row_ == index;
  const int effective = cvar.current();
  // A pending choice is shown blinking in place of the current value, which the setting keeps
  // until the choice is confirmed.
  const int shown = pending ? pending_value_ : effective;
  const bool blink_on = std::fmod(now(), kBlinkPeriod) < kBlinkOn;
  const std::uint32_t value_colour = pending ? role_colour(blink_on ? kHighlight : kDim)
                                             : role_colour(selected ? kHighlight : kText);
  const float label_end = label_x(row) + text_width(row.label, kScale);
  const std::vector<SettingChoice> choices = choices_of(cvar);
  if (choices.empty()) {
    draw_bar(list, row, label_end, y, value_colour, selected);
    return;
  }
  const float room = kValueRight - (label_end + 20);
  float widths_sum = 0;
  std::vector<float> widths;
  for (const SettingChoice& choice : choices) {
    widths.push_back(text_width(choice.second, kScale));
    widths_sum += widths.back();
  }
  const float c = static_cast<float>(choices.size());
  // The wide gap is used only if it fits: three choices 150 wide in all, with room for 180, need
  // 190 with gaps of 20 but 170 with gaps of 10. If even that is too wide, a single value is shown
  // between arrows.
  const float gap = (c - 1) * 20 + widths_sum <= room ? 20.0f : 10.0f;
  const float total = (c - 1) * gap + widths_sum;
  if (total <= room) {
    float x = kValueRight - total;
    for (std::size_t i = 0; i < choices.size(); ++i) {
      const int value = choices[i].first;
      const std::uint32_t colour = value == shown       ? value_colour
                                   : value == effective ? role_colour(kText)
                                                        : role_colour(kDim);
      draw_text(list, x, y, choices[i].second, colour, kScale);
      // The 3 pixels of slack on each side cannot reach into the next choice's area, as the gap is
      // at least 10.
      if (clicked && mouse_x_ >= x - 3 && mouse_x_ <= x + widths[i] + 3) apply_choice(cvar, value);
      x += widths[i] + gap;
    }
    return;
  }
  const std::string label = localize(value_label(cvar, shown));
  std::string one = "< " + label + " >";
  if (Skin::text_width(one, kScale) > room) one = "<" + label + ">";
  right_text(one, value_colour);
  if (clicked && mouse_x_ >= 248 && mouse_x_ < 384) commit(cvar, step_value(cvar, shown, +1, true));
}

void Overlay::draw_bar(ImDrawList* list, Row& row, float label_end, float y, std::uint32_t colour,
                       bool selected) {
  (void)label_end;
  CVar& cvar = *row.cvar;
  const int m = bar_steps(cvar);
  // At most ten steps' worth of segments are drawn: 20 steps leave two per segment. A labelled bar
  // gets one segment more, so that its lowest value still fills one.
  const int s = std::min(m, 10);
  const bool labelled = !cvar.low_label.empty();
  const int segments = labelled ? s + 1 : s;
  const int segment_width = labelled ? 6 : 8;
  const float width = static_cast<float>(segments * segment_width);
  const int effective = cvar.current();
  int filled = 1;
  if (!cvar.values.empty()) {
    const auto found = std::find(cvar.values.begin(), cvar.values.end(), effective);
    if (found != cvar.values.end()) filled = static_cast<int>(found - cvar.values.begin()) + 1;
  } else {
    // A reversed setting is mirrored before filling: in 0 to 10, 3 counts as 7. In 0 to 20 with
    // ten steps drawn, 5 gives 2.5, rounded to 3, or 4 on a labelled bar. The range test avoids a
    // division by zero.
    const int v = cvar.reverse ? cvar.min + cvar.max - effective : effective;
    const double range = cvar.max - cvar.min;
    filled = range > 0 ? round_half_away((v - cvar.min) / range * s) : 0;
    if (labelled) filled += 1;
  }
  float right = 0;
  if (labelled) {
    const float high = text_width(cvar.high_label, kScale);
    draw_text(list, kValueRight - high, y, cvar.high_label, role_colour(kDim), kScale);
    right = kValueRight - high - 5;
    const float low = text_width(cvar.low_label, kScale);
    draw_text(list, right - width - 5 - low, y, cvar.low_label, role_colour(kDim), kScale);
  } else {
    const std::string shown = localize(cvar.display());
    const float text = Skin::text_width(shown, kScale);
    skin_.text(list, kValueRight - text, y, shown, colour, kScale);
    // Reserving at least 30 for the text keeps the bar in place while the value's width changes
    // below that: a text 18 wide still puts the right end at 334.
    right = kValueRight - (std::max(text, 30.0f) + 10);
  }
  const float left = right - width;
  skin_.bar(list, left, y + 1, segments, filled, selected, segment_width, 9);
  // Held, not only pressed: dragging along the bar follows the mouse.
  if (!mouse_down_ || !in_band(mouse_y_, y) || mouse_x_ < left - 8 || mouse_x_ > right + 2) return;
  const float d = mouse_x_ - left;
  int at = 0;
  if (labelled) {
    at = d < 3
             ? 0
             : std::max(0, std::min(segments - 1, static_cast<int>(std::floor(d / segment_width))));
  } else if (width > 0) {
    // This uses the setting's steps, not the segments, so a drag also reaches values between two
    // segments: on a bar 80 wide with 20 steps, d 30 gives 7.5 and so step 8.
    at = round_half_away(std::clamp(d / width, 0.0f, 1.0f) * m);
  }
  int value = 0;
  if (cvar.values.empty()) {
    // A reversed setting counts down from max, matching the mirrored fill: with max 10 and step 1,
    // position 3 gives 7.
    value = cvar.reverse ? cvar.max - at * cvar.step : cvar.min + at * cvar.step;
  } else {
    const int last = static_cast<int>(cvar.values.size()) - 1;
    value = cvar.values[static_cast<std::size_t>(std::clamp(at, 0, last))];
  }
  commit(cvar, value);
}

}  // namespace tamrok::ui
