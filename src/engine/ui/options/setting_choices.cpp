/*
 * Turns a setting's description into something a menu can step through and label. choices_of() is
 * the base: step_value() moves along its list and value_label() searches it, and both fall back to
 * plain arithmetic or decimal text when it gives them nothing. The list is rebuilt on every call
 * and nothing is cached, so a changed setting takes effect at once.
 */
#include "ui/options/setting_choices.h"

#include <algorithm>

#include "core/config.h"

namespace tamrok::ui {
namespace {

std::string label_at(const std::vector<std::string>& labels, std::size_t index) {
  return index < labels.size() ? labels[index] : std::string();
}

// A remainder is dropped: 0 to 10 in steps of 3 gives 3. The guard keeps a zero step from
// dividing.
int whole_steps(const CVar& setting) {
  if (setting.step <= 0) return 0;
  return (setting.max - setting.min) / setting.step;
}

}  // namespace

std::vector<SettingChoice> choices_of(const CVar& setting) {
  std::vector<SettingChoice> choices;
  if (!setting.values.empty() && !setting.step_values) {
    for (std::size_t i = 0; i < setting.values.size(); ++i) {
      choices.emplace_back(setting.values[i], label_at(setting.choice_labels, i));
    }
    return choices;
  }
  if (!setting.choice_order.empty()) {
    for (const std::int32_t index : setting.choice_order) {
      choices.emplace_back(index,
                           index >= 0 ? label_at(setting.choice_labels, index) : std::string());
    }
    return choices;
  }
  if (setting.type == CVar::kChoice) {
    // Values count from 0 whatever `min` says. The id stands in only where the label list is too
    // short; a label that is present but empty stays empty.
    for (int i = 0; i <= setting.max; ++i) {
      const auto index = static_cast<std::size_t>(i);
      std::string label = label_at(setting.choice_labels, index);
      if (index >= setting.choice_labels.size()) label = label_at(setting.choice_ids, index);
      choices.emplace_back(i, label);
    }
    return choices;
  }
  // Seven whole steps make eight choices, so 0 to 7 by 1 is listed while 0 to 8 is left to the
  // bar.
  if (setting.type == CVar::kInteger && !setting.step_values && setting.max >= setting.min &&
      setting.step > 0 && whole_steps(setting) < 8) {
    for (int v = setting.min; v <= setting.max; v += setting.step) {
      choices.emplace_back(v, std::to_string(v) + setting.suffix);
    }
    return choices;
  }
  if (setting.type == CVar::kOnOff) {
    choices.emplace_back(1, "On");
    choices.emplace_back(0, "Off");
  }
  return choices;
}

int step_value(const CVar& setting, int value, int step, bool wrap) {
  if (setting.step_values && !setting.values.empty()) {
    // These lists ignore `wrap` and stop at their ends. A value not in the list counts as the
    // first entry.
    const auto found = std::find(setting.values.begin(), setting.values.end(), value);
    const int position =
        found == setting.values.end() ? 0 : static_cast<int>(found - setting.values.begin());
    const int last = static_cast<int>(setting.values.size()) - 1;
    return setting.values[static_cast<std::size_t>(std::clamp(position + step, 0, last))];
  }
  const std::vector<SettingChoice> choices = choices_of(setting);
  if (choices.empty()) {
    // The 64-bit product cannot overflow before the clamp brings it back into range.
    const std::int64_t delta = static_cast<std::int64_t>(step) * setting.step;
    const std::int64_t next = setting.reverse ? value - delta : value + delta;
    return static_cast<int>(std::clamp<std::int64_t>(next, setting.min, setting.max));
  }
  int position = 0;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (choices[i].first == value) position = static_cast<int>(i);  // the last match
  }
  const int count = static_cast<int>(choices.size());
  int next = position + step;
  // The remainder keeps the sign of `next`, hence the added count: with 3 choices, one step back
  // from 0 gives -1, then 2, the last choice.
  next = wrap ? ((next % count) + count) % count : std::clamp(next, 0, count - 1);
  return choices[static_cast<std::size_t>(next)].first;
}

std::string value_label(const CVar& setting, int value) {
  for (const SettingChoice& choice : choices_of(setting)) {
    if (choice.first == value) return choice.second;
  }
  return std::to_string(value) + setting.suffix;
}

int bar_steps(const CVar& setting) {
  // Five allowed values make four steps.
  if (!setting.values.empty()) return static_cast<int>(setting.values.size()) - 1;
  return whole_steps(setting);
}

}  // namespace tamrok::ui
