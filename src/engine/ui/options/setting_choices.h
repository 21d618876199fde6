#pragma once

// How the options overlay reads a setting: the choices it offers (value and English label), the
// value one step away, and the label a value is shown by. Shared by the overlay's navigation and
// drawing.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tamrok {
struct CVar;
}

namespace tamrok::ui {

using SettingChoice = std::pair<int, std::string>;

// The first rule that applies: allowed values (not stepped through), a choice order, an
// enumeration, a small integer range (fewer than 8 steps), a switch; otherwise none (edited as a
// number on a bar).
std::vector<SettingChoice> choices_of(const CVar& setting);

// The value `step` choices (or steps of the setting) away from `value`; `wrap` takes the choice
// list round, otherwise the ends hold.
int step_value(const CVar& setting, int value, int step, bool wrap);

// The label of the first choice with `value`, else the value in decimal and the suffix.
std::string value_label(const CVar& setting, int value);

// Steps of a setting edited on a bar: the allowed values less one, else its range in whole steps.
int bar_steps(const CVar& setting);

}  // namespace tamrok::ui
