#include "app/shell/command_line.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

#include "core/debug_log.h"
#include "core/read_file.h"

namespace tamrok::app {
namespace {

// Ranges of the numeric options. Where the table says what a value out of range does, that is
// done (brought into range, dropped); a value it leaves without meaning, one that would not fit
// its field, is refused with a message rather than carried into arithmetic.
constexpr std::int64_t kMaxFrameCount = 10'000'000;  // --shot-run: game frames, about 37 hours
constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
constexpr std::int64_t kMaxShotSize = 16'384;  // the largest window and render target
constexpr std::int64_t kMaxDisplayHz = 1000;
constexpr std::int64_t kMaxBenchmark = 1000;
constexpr std::int64_t kMaxGbWeight = 256;
// The field preview lays out maps 1-210 with its 14 x 9 visible cells inside the 64 x 64 map.
constexpr std::int64_t kMaxMap = 210;
constexpr std::int64_t kMaxCellX = 50;
constexpr std::int64_t kMaxCellY = 55;
constexpr std::int64_t kRamSize = 0x10000;
constexpr std::int64_t kMaxByte = 0xFF;
constexpr int kStepShots = 181;
constexpr int kWalkShots = 49;

// The files fixture options read: a script of menu keys and a list of previews. A regular
// file only (never a device or a FIFO), and no larger than any real one.
constexpr std::uint64_t kMaxOptionsFileBytes = 1 << 20;
constexpr std::uint64_t kMaxMapBatchBytes = 16 << 20;

// A text file's bytes, read as the ROM reader reads: empty with *problem when it is missing,
// not a regular file or larger than `limit`.
std::string read_text_file(const std::string& path, std::uint64_t limit, std::string* problem) {
  const std::vector<std::uint8_t> bytes = read_file(path, limit, problem);
  return std::string(bytes.begin(), bytes.end());
}

// Digits beyond this are still consumed but no longer change the value, so a reader never
// overflows; every bound above is far below it.
constexpr std::int64_t kSaturation = std::int64_t{1} << 62;

// A number read the way the C scanf family reads one field: leading blanks, an optional sign,
// digits. `read` is false when no digit was found; the value saturates instead of overflowing.
struct Scanned {
  bool read = false;
  std::int64_t value = 0;
  const char* end = nullptr;  // first character after the field (the start when nothing read)
};

int digit_value(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d < base ? d : -1;
}

Scanned scan_number(const char* text, int base) {
  Scanned out;
  out.end = text;
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digit_value(p[2], 16) >= 0) {
    p += 2;
  }
  std::int64_t value = 0;
  const char* digits = p;
  for (int d; (d = digit_value(*p, base)) >= 0; ++p) {
    value = value >= kSaturation / base ? kSaturation : value * base + d;
  }
  if (p == digits) return out;
  out.read = true;
  out.value = negative ? -value : value;
  out.end = p;
  return out;
}

// The number a single-number option takes: the whole value must be one (blanks around it
// allowed). Anything else is a value that does not parse, refused with the usage line rather
// than read as 0 or as its leading digits.
// The parse loop puts the option's name in front of the usage error.
bool whole_integer(LaunchArgs& a, const char* text, std::int64_t* out) {
  const Scanned n = scan_number(text, 10);
  const char* rest = n.end;
  while (n.read && std::isspace(static_cast<unsigned char>(*rest))) ++rest;
  if (!n.read || *rest != '\0') {
    a.usage_error = "takes a whole number, not \"" + quote_prefix(text) + "\"";
    return false;
  }
  *out = n.value;
  return true;
}

// A value in one of the fixture formats (WxH, ID,X,Y, ADDR=VAL...) of which not even the first
// field could be read.
std::string not_in_form(LaunchArgs& a, std::string_view form, const char* text) {
  a.usage_error = "takes " + std::string(form) + ", not \"" + quote_prefix(text) + "\"";
  return {};
}

bool in_range(std::int64_t value, std::int64_t low, std::int64_t high) {
  return value >= low && value <= high;
}

std::string needs(std::string_view option, std::string_view what) {
  return std::string(option) + " requires " + std::string(what);
}

// Whole-value decimal without a sign, as the audio review sub-options take them.
std::optional<std::int64_t> whole_decimal(std::string_view value) {
  if (value.empty() || value.size() > 18) return std::nullopt;
  std::int64_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// One option of the table: its name, whether it takes the next argument, and what it does.
// The handler returns "" or the value_error text. `value` and `help` make its --help line; an
// option whose feature is not built yet is refused at start rather than silently ignored.
using Handler = std::string (*)(LaunchArgs& args, const char* value);
enum class Built : bool { no, yes };
struct Option {
  std::string_view name;
  bool takes_value;
  Handler apply;
  Built built;
  std::string_view value;
  std::string_view help;
};

// Out of kScaleLow to kScaleHigh the window would be one the player never asked for (448 x 288
// for 0 or -3, a squashed 16384 x 14400 for 100), so such a value is refused as any other.
std::string set_scale(LaunchArgs& a, const char* v) {
  std::int64_t n = 0;
  if (!whole_integer(a, v, &n)) return {};
  if (!in_range(n, kScaleLow, kScaleHigh)) {
    return needs("--scale", "a whole number from " + std::to_string(kScaleLow) + " to " +
                                std::to_string(kScaleHigh));
  }
  a.scale = static_cast<int>(n);
  return {};
}

std::string set_frames(LaunchArgs& a, const char* v) {
  std::int64_t n = 0;
  if (!whole_integer(a, v, &n)) return {};
  if (!in_range(n, 0, std::numeric_limits<std::uint32_t>::max())) {
    return needs("--frames", "a frame count from 0 to 4294967295");
  }
  a.frames = static_cast<std::uint32_t>(n);
  return {};
}

// Options whose negative values count as 0. The number is an int: a larger one has no meaning
// and is refused. False when the value is refused either way.
bool non_negative(LaunchArgs& a, const char* v, std::string_view option, std::string_view what,
                  std::int64_t* out) {
  if (!whole_integer(a, v, out)) return false;
  *out = std::max<std::int64_t>(*out, 0);
  if (*out <= kIntMax) return true;
  a.value_error = needs(option, std::string(what) + " of at most 2147483647");
  return false;
}

std::string set_live_warmup(LaunchArgs& a, const char* v) {
  std::int64_t n = 0;
  if (non_negative(a, v, "--live-warmup", "a frame count", &n)) a.live_warmup = static_cast<int>(n);
  return a.value_error;
}

std::string set_effect_frame(LaunchArgs& a, const char* v) {
  std::int64_t n = 0;
  if (non_negative(a, v, "--shot-effect-frame", "a frame number", &n)) {
    a.shot_effect_frame = static_cast<int>(n);
  }
  return a.value_error;
}

std::string add_state_view(LaunchArgs& a, const char* v) {
  std::int64_t n = 0;
  if (non_negative(a, v, "--shot-state-view", "a view number", &n)) {
    a.shot_state_views.push_back(static_cast<std::uint64_t>(n));
  }
  return a.value_error;
}

std::string add_capture(LaunchArgs& a, const char* v) {
  std::int64_t n = 0;
  if (non_negative(a, v, "--shot-capture", "a view number", &n)) {
    a.shot_captures.push_back(static_cast<std::uint64_t>(n));
  }
  return a.value_error;
}

// Stored as given, unclamped; only a number that does not fit the field is refused.
std::string set_shot_row(LaunchArgs& a, const char* v) {
  std::int64_t n = 0;
  if (!whole_integer(a, v, &n)) return {};
  if (!in_range(n, kIntMin, kIntMax)) {
    return needs("--shot-row", "a whole number that fits 32 bits");
  }
  a.shot_row = static_cast<int>(n);
  return {};
}

// "%dx%d": the fields the text reaches are set, the others keep their values.
std::string set_shot_size(LaunchArgs& a, const char* v) {
  const std::string_view what = "WxH with each side from 0 to 16384";
  const Scanned w = scan_number(v, 10);
  if (!w.read) return not_in_form(a, "WxH", v);
  if (!in_range(w.value, 0, kMaxShotSize)) return needs("--shot-size", what);
  a.shot_width = static_cast<int>(w.value);
  if (*w.end != 'x') return {};
  const Scanned h = scan_number(w.end + 1, 10);
  if (!h.read) return {};
  if (!in_range(h.value, 0, kMaxShotSize)) return needs("--shot-size", what);
  a.shot_height = static_cast<int>(h.value);
  return {};
}

// "%d,%d,%d" with the same partial reading.
std::string set_shot_map(LaunchArgs& a, const char* v) {
  const std::string_view what = "ID,X,Y with ID from 1 to 210, X from 0 to 50 and Y from 0 to 55";
  int* const fields[] = {&a.shot_map, &a.shot_x, &a.shot_y};
  const std::int64_t low[] = {1, 0, 0};
  const std::int64_t high[] = {kMaxMap, kMaxCellX, kMaxCellY};
  const char* p = v;
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && *p++ != ',') break;
    const Scanned n = scan_number(p, 10);
    if (!n.read && i == 0) return not_in_form(a, "ID,X,Y", v);
    if (!n.read) break;
    if (!in_range(n.value, low[i], high[i])) return needs("--shot-map", what);
    *fields[i] = static_cast<int>(n.value);
    p = n.end;
  }
  return {};
}

// "%f,%f,%f,%f" with the same partial reading; the camera must stay finite.
std::string set_shot_camera(LaunchArgs& a, const char* v) {
  a.shot_camera_given = true;
  const char* p = v;
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && *p++ != ',') break;
    char* end = nullptr;
    const float f = std::strtof(p, &end);
    if (end == p && i == 0) return not_in_form(a, "A,B,C,D", v);
    if (end == p) break;
    if (!std::isfinite(f)) return needs("--shot-camera", "four finite numbers A,B,C,D");
    a.shot_camera[i] = f;
    p = end;
  }
  return {};
}

// An address inside the handheld's RAM and a byte's value, else the option is refused with its
// form: a fixture that silently held or poked nothing would pass for one that did.
bool ram_byte(LaunchArgs& a, std::string_view form, const char* v, const Scanned& address,
              const Scanned& value) {
  if (in_range(address.value, 0, kRamSize - 1) && in_range(value.value, 0, kMaxByte)) return true;
  a.usage_error = "takes " + std::string(form) + " with ADDR up to ffff and VAL up to ff, not \"" +
                  quote_prefix(v) + "\"";
  return false;
}

// "%x=%x": appended when both numbers are there, the address inside the handheld's RAM and
// the value a byte; anything else is refused.
std::string add_hold(LaunchArgs& a, const char* v) {
  const Scanned address = scan_number(v, 16);
  if (!address.read || *address.end != '=') return not_in_form(a, "ADDR=VAL", v);
  const Scanned value = scan_number(address.end + 1, 16);
  if (!value.read) return not_in_form(a, "ADDR=VAL", v);
  if (!ram_byte(a, "ADDR=VAL", v, address, value)) return {};
  a.shot_holds.push_back({static_cast<int>(address.value), static_cast<int>(value.value)});
  return {};
}

// "%x=%x@%u" under the same conditions, dropped or refused the same way; a frame that does not
// fit the 32-bit movie frame is refused.
constexpr std::string_view kPokeForm = "ADDR=VAL@FRAME";

std::string add_poke(LaunchArgs& a, const char* v) {
  const Scanned address = scan_number(v, 16);
  if (!address.read || *address.end != '=') return not_in_form(a, kPokeForm, v);
  const Scanned value = scan_number(address.end + 1, 16);
  if (!value.read || *value.end != '@') return not_in_form(a, kPokeForm, v);
  const Scanned frame = scan_number(value.end + 1, 10);
  if (!frame.read) return not_in_form(a, kPokeForm, v);
  if (!in_range(frame.value, 0, std::numeric_limits<std::uint32_t>::max())) {
    return needs("--shot-poke", "ADDR=VAL@FRAME with FRAME from 0 to 4294967295");
  }
  if (!ram_byte(a, kPokeForm, v, address, value)) return {};
  a.shot_pokes.push_back({static_cast<std::uint32_t>(address.value),
                          static_cast<std::uint32_t>(value.value),
                          static_cast<std::uint32_t>(frame.value)});
  return {};
}

// "%llu:%d": appended when both numbers are there, refused otherwise.
std::string add_step(LaunchArgs& a, const char* v) {
  const Scanned frame = scan_number(v, 10);
  if (!frame.read || *frame.end != ':') return not_in_form(a, "FRAME:N", v);
  const Scanned step = scan_number(frame.end + 1, 10);
  if (!step.read) return not_in_form(a, "FRAME:N", v);
  if (!in_range(frame.value, 0, kSaturation - 1) ||
      !in_range(step.value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())) {
    return needs("--shot-step", "FRAME:N with a movie frame of at least 0 and a whole step");
  }
  a.shot_steps.push_back({static_cast<std::uint64_t>(frame.value), static_cast<int>(step.value)});
  return {};
}

// VIEW:KIND. A bad kind is its own error (and ends parsing); the view is the leading number of
// the whole value, negative counting as 0.
std::string add_render_reset(LaunchArgs& a, const char* v) {
  const std::string_view text(v);
  const std::size_t colon = text.find(':');
  const std::string_view kind = colon == std::string_view::npos ? "" : text.substr(colon + 1);
  int type = 0;
  if (kind == "targets") {
    type = kRenderTargetsReset;
  } else if (kind == "device") {
    type = kRenderDeviceReset;
  } else if (kind == "lost") {
    type = kRenderDeviceLost;
  } else {
    a.render_reset_error = "--shot-render-reset requires VIEW:targets|device|lost";
    return {};
  }
  const std::int64_t view = std::max<std::int64_t>(scan_number(v, 10).value, 0);
  if (view > kIntMax) return needs("--shot-render-reset", "a view number of at most 2147483647");
  a.render_resets.push_back({static_cast<std::uint64_t>(view), type});
  return {};
}

std::string read_options_file(LaunchArgs& a, const char* v) {
  a.shot_options_sequence.clear();
  std::string problem;
  const std::string text = read_text_file(v, kMaxOptionsFileBytes, &problem);
  const std::string line = text.substr(0, text.find('\n'));
  a.shot_options_sequence =
      !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
  return {};
}

// The plain options: a flag set, a text stored, a number brought into range.
template <bool LaunchArgs::*Field>
std::string set_flag(LaunchArgs& a, const char*) {
  a.*Field = true;
  return {};
}

template <std::string LaunchArgs::*Field>
std::string set_text(LaunchArgs& a, const char* v) {
  a.*Field = v;
  return {};
}

// A file or folder name: an empty one names nothing, and taken it would read as the option not
// given (a run asked to record that records nothing and ends with success).
template <std::string LaunchArgs::*Field>
std::string set_path(LaunchArgs& a, const char* v) {
  if (*v == '\0') {
    a.usage_error = "takes a file name, not \"\"";
    return {};
  }
  a.*Field = v;
  return {};
}

// Options with a range: a value outside it is refused like one that does not parse, since a
// fixture run with a rate, a count or a level other than the one asked for would pass for it.
template <int LaunchArgs::*Field, std::int64_t kLow, std::int64_t kHigh>
std::string set_ranged(LaunchArgs& a, const char* v) {
  std::int64_t n = 0;
  if (!whole_integer(a, v, &n)) return {};
  if (!in_range(n, kLow, kHigh)) {
    a.usage_error = "takes a whole number from " + std::to_string(kLow) + " to " +
                    std::to_string(kHigh) + ", not \"" + quote_prefix(v) + "\"";
    return {};
  }
  a.*Field = static_cast<int>(n);
  return {};
}

// "gpu" or "legacy": any other name is a value that does not parse.
std::string set_renderer(LaunchArgs& a, const char* v) {
  const std::string_view name(v);
  if (name != "gpu" && name != "legacy") {
    a.usage_error = "takes gpu or legacy, not \"" + quote_prefix(v) + "\"";
    return {};
  }
  a.renderer = v;
  return {};
}

// Asset patch packs (".tmr") are applied to the ROM image at start; folders and zips are laid
// over the data tables, maps and texts before the data folder's own mods, so those win.
std::string add_mod(LaunchArgs& a, const char* v) {
  if (*v == '\0') {
    a.usage_error = "takes a file name, not \"\"";
    return {};
  }
  a.mods.emplace_back(v);
  return {};
}

// "none" installs no native routine at all; anything else is "all" or one routine's name.
std::string set_native(LaunchArgs& a, const char* v) {
  a.native = std::string_view(v) == "none" ? "" : v;
  return {};
}

std::string set_frame_picture_log(LaunchArgs& a, const char* v) {
  a.frame_log = v;
  a.frame_picture_log = true;
  return {};
}

// The entry fixture is the mode-7 steps without level switches.
std::string set_mode7_entry(LaunchArgs& a, const char*) {
  a.shot_mode7_entry = true;
  a.shot_mode7_steps = true;
  return {};
}

using A = LaunchArgs;

// The table, in the order arguments are compared with it.
const Option kOptions[] = {
    {"--scale", true, set_scale, Built::yes, "N",
     "window of N x 224 by N x 144 for this run (N from 1 to 73; 1 counts as 2)"},
    {"--touch-controls", false, set_flag<&A::touch_controls>, Built::yes, "",
     "offer the touch-control settings"},
    {"--frames", true, set_frames, Built::yes, "N",
     "stop after N presented frames (no splash, no ROM screen)"},
    {"--audio-review", true, set_path<&A::audio_review_dir>, Built::yes, "DIR",
     "capture a song to a WAV file in DIR instead of playing"},
    // "--audio-review-*" comes here; the walk handles it (it matches by prefix).
    {"--rom", true, set_text<&A::rom>, Built::yes, "PATH",
     "the cartridge ROM (.wsc, or a .zip or .7z holding it)"},
    {"--assets", true, set_path<&A::assets>, Built::yes, "PATH",
     "an asset patch pack (.tmr) applied to the ROM image"},
    {"--mod", true, add_mod, Built::yes, "PATH",
     "a mod folder or zip, or an asset patch pack (.tmr); repeatable"},
    {"--english", true, set_path<&A::english>, Built::yes, "PATH", "the English text file"},
    {"--any-rom", false, set_flag<&A::any_rom>, Built::yes, "",
     "accept a ROM other than the supported release"},
    {"--verbose", false, set_flag<&A::verbose>, Built::yes, "",
     "print how the start went and its stage timings (always in the log)"},
    {"--native", true, set_native, Built::yes, "NAME",
     "native routines: all (default), none, or one routine's name"},
    {"--record", true, set_path<&A::record>, Built::yes, "PATH",
     "record the play as an input movie"},
    {"--sram", true, set_path<&A::sram>, Built::yes, "PATH",
     "start from this battery-RAM file; nothing is saved"},
    {"--no-save", false, set_flag<&A::no_save>, Built::yes, "",
     "start without a save and write none"},
    {"--shot-ff-review", false, set_flag<&A::shot_ff_review>, Built::yes, "",
     "fixture: fast-forward review on a simulated display"},
    {"--live-picture-log", true, set_text<&A::live_picture_log>, Built::yes, "PATH",
     "write the live picture check as CSV"},
    {"--live-warmup", true, set_live_warmup, Built::yes, "N",
     "game frames run before the live picture check"},
    {"--shot-display-hz", true, set_ranged<&A::shot_display_hz, 1, kMaxDisplayHz>, Built::yes, "N",
     "fixture: simulated display refresh rate (1-1000)"},
    {"--frame-picture-log", true, set_frame_picture_log, Built::yes, "PATH",
     "frame timing log with picture digests"},
    {"--frame-timing-log", true, set_text<&A::frame_log>, Built::yes, "PATH",
     "frame timing log as CSV"},
    {"--config", true, set_text<&A::config>, Built::yes, "PATH",
     "the settings file to use instead of tamrok.toml"},
    {"--shot-overlay", true, set_text<&A::shot_overlay>, Built::yes, "PREFIX",
     "fixture: write screenshots named PREFIX..."},
    {"--shot-page", true, set_text<&A::shot_page>, Built::yes, "NAME",
     "fixture: the options page to open (or none)"},
    {"--inputs", true, set_path<&A::inputs>, Built::yes, "PATH", "replay an input movie"},
    {"--shot-keys", true, set_text<&A::shot_keys>, Built::yes, "TEXT",
     "fixture: options-menu keys, one a menu frame"},
    {"--shot-options-sequence", true, set_text<&A::shot_options_sequence>, Built::yes, "TEXT",
     "fixture: options-menu script, one key a view"},
    {"--shot-row", true, set_shot_row, Built::yes, "N",
     "fixture: options row selected when the page opens"},
    {"--shot-size", true, set_shot_size, Built::yes, "WxH", "fixture: output size of the shots"},
    {"--renderer", true, set_renderer, Built::yes, "NAME", "gpu or legacy, for this run"},
    {"--enhanced-graphics", false, set_flag<&A::enhanced_graphics>, Built::yes, "",
     "the Enhanced graphics level, for this run"},
    {"--no-snap-to-grid", false, set_flag<&A::no_snap_to_grid>, Built::yes, "",
     "turn grid snapping off, for this run"},
    {"--shot-native-ui", false, set_flag<&A::shot_native_ui>, Built::yes, "",
     "fixture: shots show the handheld's own picture"},
    {"--shot-badges", false, set_flag<&A::shot_badges>, Built::yes, "",
     "fixture: the on-screen badges show in the shots"},
    {"--shot-mask", true, set_text<&A::shot_mask>, Built::yes, "PATH",
     "fixture: write ownership and mask PNGs"},
    {"--shot-state", true, set_text<&A::shot_state>, Built::yes, "PATH",
     "fixture: write a machine-state dump per view"},
    {"--shot-state-frames", false, set_flag<&A::shot_state_frames>, Built::yes, "",
     "fixture: one state dump file per view"},
    {"--shot-state-view", true, add_state_view, Built::yes, "N",
     "fixture: with --shot-state-frames, dump view N only; repeatable"},
    {"--shot-map", true, set_shot_map, Built::yes, "ID,X,Y",
     "fixture: field preview of map ID at cell X,Y"},
    {"--shot-field-party", false, set_flag<&A::shot_field_party>, Built::yes, "",
     "fixture: the field preview shows the party"},
    {"--shot-field-walk", false, set_flag<&A::shot_field_walk>, Built::yes, "",
     "fixture: 49 shots of a scrolling field preview"},
    {"--shot-audit-only", false, set_flag<&A::shot_audit_only>, Built::yes, "",
     "fixture: views only run game steps (scene audit)"},
    {"--shot-timing-only", false, set_flag<&A::shot_timing_only>, Built::yes, "",
     "fixture: views are drawn and timed, not written"},
    {"--shot-field-npcs", false, set_flag<&A::shot_field_npcs>, Built::yes, "",
     "fixture: the field preview shows the map's people"},
    {"--shot-native-npcs", false, set_flag<&A::shot_native_npcs>, Built::yes, "",
     "fixture: world view without native people"},
    {"--shot-mode7-flat", false, set_flag<&A::shot_mode7_flat>, Built::yes, "",
     "fixture: no world view or field zoom"},
    {"--shot-mode7-steps", false, set_flag<&A::shot_mode7_steps>, Built::yes, "",
     "fixture: 181 world-view shots with level switches"},
    {"--shot-mode7-no-walk", false, set_flag<&A::shot_mode7_no_walk>, Built::yes, "",
     "fixture: the mode-7 steps without the walk"},
    {"--shot-mode7-entry", false, set_mode7_entry, Built::yes, "",
     "fixture: the mode-7 steps without level switches"},
    {"--shot-mode7-north", false, set_flag<&A::shot_mode7_north>, Built::yes, "",
     "fixture: the walk and scroll go north"},
    {"--shot-fidelity-steps", false, set_flag<&A::shot_fidelity_steps>, Built::yes, "",
     "fixture: 181 shots across four level switches"},
    {"--shot-map-batch", true, set_text<&A::shot_map_batch>, Built::yes, "FILE",
     "fixture: a list of field previews"},
    {"--shot-effect-frame", true, set_effect_frame, Built::yes, "N",
     "fixture: frame number of projections and map effects"},
    {"--shot-benchmark", true, set_ranged<&A::shot_benchmark, 0, kMaxBenchmark>, Built::yes, "N",
     "fixture: timed redraws of each view (0-1000)"},
    {"--identity-shader", false, set_flag<&A::identity_shader>, Built::yes, "",
     "the identity shader, for this run"},
    {"--shot-gb-weight", true, set_ranged<&A::shot_gb_weight, 0, kMaxGbWeight>, Built::yes, "N",
     "fixture: Game Boy blend weight (0-256)"},
    {"--shot-run", true, set_ranged<&A::shot_run, 0, kMaxFrameCount>, Built::yes, "N",
     "fixture: number of views of a run"},
    {"--shot-soak", true, set_text<&A::shot_soak>, Built::yes, "FILE",
     "fixture: soak CSV of picture and memory digests"},
    {"--shot-options-file", true, read_options_file, Built::yes, "FILE",
     "fixture: the options-menu script from FILE's first line"},
    {"--shot-start-level", true, set_ranged<&A::shot_start_level, 0, 2>, Built::yes, "N",
     "fixture: graphics level a soak run starts at (0-2)"},
    {"--shot-capture", true, add_capture, Built::yes, "N",
     "fixture: read back and write view N only; repeatable"},
    {"--shot-render-reset", true, add_render_reset, Built::yes, "N:KIND",
     "fixture: a render event (targets, device, lost) at view N"},
    {"--shot-hold", true, add_hold, Built::yes, "ADDR=VAL",
     "fixture: hold a RAM byte before every game step"},
    {"--shot-camera", true, set_shot_camera, Built::yes, "A,B,C,D",
     "fixture: world-view pitch, field of view, distance, zoom"},
    {"--shot-step", true, add_step, Built::yes, "FRAME:N",
     "fixture: a level step at a movie frame"},
    {"--shot-store", true, set_text<&A::shot_store>, Built::yes, "FOLDER",
     "fixture: a save store folder read after the data folder's"},
    {"--shot-write-saves", false, set_flag<&A::shot_write_saves>, Built::yes, "",
     "fixture: the replayed run writes its saves into the data folder"},
    {"--shot-poke", true, add_poke, Built::yes, "ADDR=VAL@FRAME",
     "fixture: write a RAM byte once at a movie frame"},
    {"--shot-audio", true, set_path<&A::shot_audio>, Built::yes, "PATH.wav",
     "fixture: write what the audio output plays as a WAV"},
};

constexpr std::string_view kReviewPrefix = "--audio-review-";

// The --help lines of the audio review sub-options, listed after --audio-review.
struct ReviewHelp {
  std::string_view name;
  std::string_view value;
  std::string_view help;
};
constexpr ReviewHelp kReviewHelp[] = {
    {"--audio-review-song", "N", "sound-request id of the song (0-255, default 138)"},
    {"--audio-review-frames", "N", "capture length in game frames (default 1510)"},
    {"--audio-review-seconds", "S", "capture length in seconds"},
    {"--audio-review-start", "SOURCE", "music source at the start: gb, wsc or enhanced"},
    {"--audio-review-step", "FRAME:+1|-1", "step the music source at a frame; repeatable"},
    {"--audio-review-output", "NAME.wav", "the WAV file's name inside DIR"},
};

// A refusal quotes what was typed (an unknown option, a value): the sink escapes and cuts it.
std::string line(std::string_view text) {
  return debug_log::terminal_line(text);
}

// One row of a map batch file: "%d,%d,%d,%n" with the rest of the line not empty.
bool parse_batch_row(const std::string& row, const std::filesystem::path& folder,
                     LaunchArgs::MapShot* shot) {
  const std::int64_t low[] = {1, 0, 0};
  const std::int64_t high[] = {kMaxMap, kMaxCellX, kMaxCellY};
  int* const fields[] = {&shot->map, &shot->x, &shot->y};
  const char* p = row.c_str();
  for (int i = 0; i < 3; ++i) {
    const Scanned n = scan_number(p, 10);
    if (!n.read || *n.end != ',' || !in_range(n.value, low[i], high[i])) return false;
    *fields[i] = static_cast<int>(n.value);
    p = n.end + 1;
  }
  if (*p == '\0') return false;
  shot->output = (folder / p).string();
  return true;
}

}  // namespace

AtOnce answered_at_once(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    const bool has_value = i + 1 < argc;
    if (arg == "--version") return AtOnce::version;
    if (arg == "--help" || arg == "-h") return AtOnce::help;
    // The value of an option is never read as an option itself, as parse_launch_args walks.
    if (arg.starts_with(kReviewPrefix)) {
      if (!has_value) return AtOnce::none;
      ++i;
      continue;
    }
    for (const Option& option : kOptions) {
      if (option.name == arg && option.takes_value && has_value) {
        ++i;
        break;
      }
    }
  }
  return AtOnce::none;
}

std::string help_text() {
  std::string out =
      "usage: tamrok [--rom FILE] [options]\n"
      "Plays Ondrevast from your own WonderSwan Color cartridge ROM.\n"
      "Settings: tamrok.toml in the data folder (TAMROK_HOME), see docs/CONFIG.md.\n";
  // The mark is explained only while some option carries it.
  for (const Option& option : kOptions) {
    if (option.built == Built::no) {
      out += "Options marked * are not available in this version yet.\n";
      break;
    }
  }
  // One row an option: the name and value in the first column, the help wrapped at word
  // boundaries to the terminal's 80 columns (on the next line when the name fills the column).
  constexpr std::size_t kColumn = 30;
  constexpr std::size_t kWidth = 80;
  const auto row = [&out](std::string_view name, std::string_view value, std::string_view help,
                          bool built) {
    std::string line = "  ";
    line += built ? ' ' : '*';
    line += name;
    if (!value.empty()) line += " " + std::string(value);
    if (line.size() >= kColumn) {
      out += line + "\n";
      line.clear();
    }
    while (!help.empty()) {
      line.resize(kColumn, ' ');
      std::size_t take = help.size();
      if (kColumn + take > kWidth) {
        take = help.rfind(' ', kWidth - kColumn);
        if (take == std::string_view::npos || take == 0) take = kWidth - kColumn;
      }
      line += help.substr(0, take);
      out += line + "\n";
      line.clear();
      help.remove_prefix(std::min(help.size(), take + 1));
    }
  };
  // The player's options first, then those that record, replay and measure a run, then the
  // screenshot fixtures (whose help says "fixture:"), which a player never needs.
  constexpr std::string_view kFixture = "fixture: ";
  constexpr std::string_view kRecording[] = {"--record",
                                             "--inputs",
                                             "--frames",
                                             "--audio-review",
                                             "--live-picture-log",
                                             "--live-warmup",
                                             "--frame-picture-log",
                                             "--frame-timing-log"};
  enum class Group { player, recording, fixture };
  const auto group_of = [&](const Option& option) {
    if (option.help.starts_with(kFixture)) return Group::fixture;
    for (const std::string_view name : kRecording) {
      if (option.name == name) return Group::recording;
    }
    return Group::player;
  };
  const struct {
    Group group;
    std::string_view heading;
  } kGroups[] = {{Group::player, "\nPlaying:\n"},
                 {Group::recording, "\nRecording, replaying and measuring a run:\n"},
                 {Group::fixture, "\nScreenshot fixtures (docs/FIXTURES.md):\n"}};
  for (const auto& group : kGroups) {
    out += group.heading;
    for (const Option& option : kOptions) {
      if (group_of(option) != group.group) continue;
      std::string_view help = option.help;
      if (help.starts_with(kFixture)) help.remove_prefix(kFixture.size());
      row(option.name, option.value, help, option.built == Built::yes);
      if (option.name == "--audio-review") {
        for (const ReviewHelp& sub : kReviewHelp) {
          row(sub.name, sub.value, sub.help, option.built == Built::yes);
        }
      }
    }
    if (group.group == Group::player) {
      row("--help, -h", "", "print this list and exit", true);
      row("--version", "", "print the version and exit", true);
    }
  }
  return out;
}

LaunchArgs parse_launch_args(int argc, const char* const* argv) {
  LaunchArgs args;
  if (const char* rom = std::getenv("TAMROK_ROM")) args.rom = rom;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    const bool has_value = i + 1 < argc;

    if (arg.starts_with(kReviewPrefix)) {
      if (!has_value) {
        args.error = std::string(arg) + " requires a value";
        break;
      }
      if (!args.audio_review) args.audio_review.emplace();
      args.error = audio_review_option(*args.audio_review, arg, argv[++i]);
      if (!args.error.empty()) break;
      continue;
    }

    const Option* match = nullptr;
    for (const Option& option : kOptions) {
      if (option.name == arg) {
        match = &option;
        break;
      }
    }
    // tamrok: a word that is no option, or an option whose value is missing, ends parsing with
    // the usage line; skipped, it would start a run other than the one asked for (a misspelt
    // --inputs replaying nothing) and end it with success.
    if (match == nullptr) {
      args.usage_error = "unknown option " + quote_prefix(arg);
      break;
    }
    if (match->takes_value && !has_value) {
      args.usage_error = quote_prefix(arg) + " needs a value";
      break;
    }
    const char* value = match->takes_value ? argv[++i] : nullptr;
    if (match->built == Built::no && args.unavailable.empty()) {
      args.unavailable = std::string(match->name);
    }
    args.value_error = match->apply(args, value);
    if (!args.usage_error.empty()) {
      args.usage_error = std::string(match->name) + " " + args.usage_error;
      break;
    }
    if (!args.value_error.empty() || !args.render_reset_error.empty()) break;
  }
  return args;
}

std::string audio_review_option(AudioReviewOptions& options, std::string_view option,
                                std::string_view value) {
  if (option == "--audio-review-song") {
    const auto n = whole_decimal(value);
    if (!n || *n > 255) return "--audio-review-song requires a WSC request id from 0 to 255";
    options.song = static_cast<int>(*n);
  } else if (option == "--audio-review-frames") {
    const auto n = whole_decimal(value);
    if (!n || *n < 1 || *n > kMaxReviewFrames) {
      return "--audio-review-frames requires a positive frame count that fits a WAV file";
    }
    options.frames = static_cast<int>(*n);
  } else if (option == "--audio-review-seconds") {
    const std::string text(value);
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    const double frames = seconds * 1e9 / 13'250'000.0;
    // NaN fails both comparisons, so it is refused with the rest.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(frames) ||
        !(frames >= 0.5 && frames <= kMaxReviewFrames)) {
      return "--audio-review-seconds requires a positive duration that fits a WAV file";
    }
    options.frames = static_cast<int>(std::llround(frames));
  } else if (option == "--audio-review-start") {
    if (value == "gb") {
      options.start = 0;
    } else if (value == "wsc") {
      options.start = 1;
    } else if (value == "enhanced") {
      options.start = 2;
    } else {
      return "--audio-review-start requires gb, wsc or enhanced";
    }
  } else if (option == "--audio-review-step") {
    const std::size_t colon = value.find(':');
    const std::string_view sign = colon == std::string_view::npos ? "" : value.substr(colon + 1);
    const auto frame = whole_decimal(value.substr(0, colon));
    if (!frame || *frame > std::numeric_limits<int>::max() || (sign != "+1" && sign != "-1")) {
      return "--audio-review-step requires FRAME:+1 or FRAME:-1 (repeat for more steps)";
    }
    options.steps.emplace_back(static_cast<int>(*frame), sign == "+1" ? 1 : -1);
  } else if (option == "--audio-review-output") {
    // A bare name: the file must land inside the review directory, whatever the text says.
    const bool bare = !value.empty() && value.find('/') == std::string_view::npos &&
                      value.find('\\') == std::string_view::npos;
    if (!bare || !value.ends_with(".wav")) {
      return "--audio-review-output requires a .wav file name inside the review directory";
    }
    options.output = value;
  } else {
    return "unknown audio review option: " + std::string(option);
  }
  return {};
}

bool automated_run(const LaunchArgs& args) {
  return !args.shot_overlay.empty() || !args.audio_review_dir.empty() || args.frames.has_value() ||
         !args.inputs.empty();
}

bool skips_rom_screen(const LaunchArgs& args) {
  return !args.shot_overlay.empty() || !args.audio_review_dir.empty() || args.frames.has_value();
}

std::string usage_line() {
  return "usage: tamrok [--rom FILE] [options]   (tamrok --help lists the options)\n";
}

LaunchCheck check_parse_errors(const LaunchArgs& args) {
  // One rule for every option value: one that does not parse, names no choice or lies outside
  // its range ends the start with the reason and the usage line, status 2.
  for (const std::string* refused : {&args.usage_error, &args.render_reset_error, &args.value_error}) {
    if (!refused->empty()) return {2, line(*refused) + usage_line()};
  }
  if (!args.error.empty()) return {1, line(args.error)};
  if (args.audio_review && args.audio_review_dir.empty()) {
    return {1, line("--audio-review-* options require --audio-review DIR")};
  }
  return {};
}

LaunchCheck check_unavailable(const LaunchArgs& args) {
  if (args.unavailable.empty()) return {};
  return {1, line(args.unavailable + " is not available yet")};
}

LaunchCheck check_audit_only(const LaunchArgs& args, bool scene_audit_open) {
  if (!args.shot_audit_only) return {};
  const bool alone = scene_audit_open && args.shot_run >= 1 && args.shot_timing_only &&
                     args.shot_page == "none" && args.shot_soak.empty() &&
                     args.shot_options_sequence.empty() && args.shot_state.empty() &&
                     args.shot_map < 0 && args.shot_display_hz == 0 && args.shot_benchmark == 0;
  if (alone) return {};
  return {1, line("--shot-audit-only requires TAMROK_SCENE_AUDIT, --shot-run, --shot-timing-only "
                  "and --shot-page none, without other shot fixtures")};
}

LaunchCheck check_fixture_args(LaunchArgs& args) {
  if (args.shot_ff_review && (args.shot_overlay.empty() || args.shot_run <= 0 ||
                              args.shot_display_hz <= 0 || args.shot_map >= 0)) {
    return {1, line("--shot-ff-review needs --shot-overlay, --shot-run and --shot-display-hz")};
  }
  const bool step_fixture =
      args.shot_fidelity_steps || args.shot_mode7_steps || args.shot_field_walk;
  if (step_fixture &&
      (args.shot_overlay.empty() || args.shot_map < 0 || !args.shot_map_batch.empty() ||
       args.shot_page != "none" || (args.shot_fidelity_steps && args.shot_mode7_steps))) {
    return {1, line("--shot-fidelity-steps/--shot-mode7-steps requires --shot-overlay PREFIX "
                    "--shot-map ID,X,Y --shot-page none")};
  }
  if (!args.shot_map_batch.empty()) {
    if (!args.shot_overlay.empty() || args.shot_map >= 0 || !args.shot_state.empty() ||
        !args.shot_mask.empty() || !args.shot_pokes.empty() || !args.shot_keys.empty() ||
        args.frames.value_or(0) != 0) {
      return {1, line("--shot-map-batch cannot combine with individual shot/state/input fixtures")};
    }
    const std::filesystem::path folder = std::filesystem::path(args.shot_map_batch).parent_path();
    std::string problem;
    const std::string text = read_text_file(args.shot_map_batch, kMaxMapBatchBytes, &problem);
    std::vector<LaunchArgs::MapShot> shots;
    std::size_t at = 0;
    for (unsigned number = 1; at < text.size(); ++number) {
      const std::size_t end = std::min(text.find('\n', at), text.size());
      std::string row = text.substr(at, end - at);
      at = end + 1;
      if (!row.empty() && row.back() == '\r') row.pop_back();
      if (row.empty() || row[0] == '#') continue;
      LaunchArgs::MapShot shot;
      if (!parse_batch_row(row, folder, &shot)) {
        char text[64];
        std::snprintf(text, sizeof text, "invalid map,x,y,output row %u in ", number);
        return {1, line(text + args.shot_map_batch)};
      }
      shots.push_back(std::move(shot));
    }
    if (shots.empty()) return {1, line("empty/unreadable --shot-map-batch " + args.shot_map_batch)};
    args.shot_overlay = shots.front().output;
    args.shot_page = "none";
    args.map_shots.insert(args.map_shots.end(), shots.begin(), shots.end());
  }
  // A field preview is a fixture view: without one its options would be taken and do nothing.
  const bool field_preview = args.shot_map >= 0 || !args.map_shots.empty();
  if (args.shot_map >= 0 && args.shot_overlay.empty()) {
    return {1, line("--shot-map requires --shot-overlay")};
  }
  if ((args.shot_field_party || args.shot_field_npcs) && !field_preview) {
    return {1, line("--shot-field-party/--shot-field-npcs require --shot-map or --shot-map-batch")};
  }
  if ((args.shot_gb_weight >= 0 || !args.shot_store.empty() || !args.shot_pokes.empty() ||
       args.shot_write_saves) &&
      args.shot_overlay.empty() && args.live_picture_log.empty()) {
    return {
        1,
        line(
            "--shot-gb-weight/--shot-store/--shot-poke/--shot-write-saves require --shot-overlay")};
  }
  // tamrok: these change only what a shot run draws and writes; without one they would be taken
  // and do nothing.
  if ((args.shot_native_ui || args.shot_badges || !args.shot_mask.empty()) &&
      args.shot_overlay.empty()) {
    return {1, line("--shot-native-ui/--shot-badges/--shot-mask require --shot-overlay")};
  }
  // The sound is what the game's steps hand on: only a fixture run of game steps has any, and a
  // field preview runs none (it lays its maps into the machine instead).
  if (!args.shot_audio.empty() && (args.shot_overlay.empty() || field_preview)) {
    return {1, line("--shot-audio requires --shot-overlay with game steps (not a field preview)")};
  }
  // The soak run alone steps down to its starting level; any other run starts at the level the
  // settings give, so the option would be taken and do nothing.
  if (args.shot_start_level != 2 && args.shot_soak.empty()) {
    return {1, line("--shot-start-level requires --shot-soak")};
  }
  // A state view picks among the dump files of a run that writes one per view; without that
  // the option would be taken and do nothing.
  if (!args.shot_state_views.empty() && (!args.shot_state_frames || args.shot_overlay.empty())) {
    return {1, line("--shot-state-view requires --shot-state-frames and --shot-overlay")};
  }
  if (args.shot_state_frames && args.shot_state.empty()) {
    return {1, line("--shot-state-frames requires --shot-state")};
  }
  if (step_fixture) {
    const int count = args.shot_field_walk ? kWalkShots : kStepShots;
    for (int k = 0; k < count; ++k) {
      char suffix[24];
      std::snprintf(suffix, sizeof suffix, "_%03d.png", k);
      args.map_shots.push_back(
          {args.shot_map, args.shot_x, args.shot_y, args.shot_overlay + suffix});
    }
  }
  // A view the run never reaches would capture or dump nothing, and say nothing of it.
  if (!args.shot_overlay.empty()) {
    const std::uint64_t last = shot_view_count(args) - 1;
    const auto past = [&](const std::vector<std::uint64_t>& views, const char* option) {
      for (const std::uint64_t view : views) {
        if (view > last) {
          return LaunchCheck{1, line(std::string(option) + " " + std::to_string(view) +
                                     " is past the run's last view, " + std::to_string(last))};
        }
      }
      return LaunchCheck{};
    };
    if (LaunchCheck check = past(args.shot_captures, "--shot-capture")) return check;
    if (LaunchCheck check = past(args.shot_state_views, "--shot-state-view")) return check;
  }
  return {};
}

LaunchCheck check_live_picture_log(const LaunchArgs& args) {
  if (args.live_picture_log.empty()) return {};
  if (args.shot_overlay.empty() && args.frames.has_value() && args.shot_display_hz != 0) return {};
  // This one message has never carried the "tamrok: " prefix.
  return {2,
          "--live-picture-log requires --frames and --shot-display-hz, without --shot-overlay\n"};
}

int check_shot_args(LaunchArgs& args) {
  const LaunchCheck check = check_fixture_args(args);
  if (check) std::fputs(check.message.c_str(), stderr);
  return check.status;
}

}  // namespace tamrok::app
