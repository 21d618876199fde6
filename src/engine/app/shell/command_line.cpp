#include "app/shell/command_line.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

namespace tamrok::app {
namespace {

// Ranges of the numeric options. A value outside is refused with a message rather than carried
// into arithmetic (a scale multiplies 224, a view or frame number feeds loop counts).
constexpr std::int64_t kMaxScale = 100;              // 22,400 x 14,400: already past any window
constexpr std::int64_t kMaxFrameCount = 10'000'000;  // game frames, views: about 37 hours
constexpr std::int64_t kMaxShotRow = 999;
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

// C atoi: the leading number of the text, 0 when there is none.
std::int64_t leading_integer(const char* text) {
  return scan_number(text, 10).value;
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
// The handler returns "" or the value_error text.
using Handler = std::string (*)(LaunchArgs& args, const char* value);
struct Option {
  std::string_view name;
  bool takes_value;
  Handler apply;
};

std::string set_scale(LaunchArgs& a, const char* v) {
  const std::int64_t n = leading_integer(v);
  if (!in_range(n, 0, kMaxScale)) return needs("--scale", "a whole number from 0 to 100");
  a.scale = static_cast<int>(n);
  return {};
}

std::string set_frames(LaunchArgs& a, const char* v) {
  const std::int64_t n = leading_integer(v);
  if (!in_range(n, 0, std::numeric_limits<std::uint32_t>::max())) {
    return needs("--frames", "a frame count from 0 to 4294967295");
  }
  a.frames = static_cast<std::uint32_t>(n);
  return {};
}

// Options whose value is brought into range rather than refused.
int clamped(const char* v, std::int64_t low, std::int64_t high) {
  return static_cast<int>(std::clamp(leading_integer(v), low, high));
}

// Options whose negative values count as 0 and whose size is bounded.
std::string non_negative(const char* v, std::string_view option, std::string_view what,
                         std::int64_t* out) {
  const std::int64_t n = std::max<std::int64_t>(leading_integer(v), 0);
  if (n > kMaxFrameCount) return needs(option, what);
  *out = n;
  return {};
}

std::string set_live_warmup(LaunchArgs& a, const char* v) {
  std::int64_t n = 0;
  std::string e = non_negative(v, "--live-warmup", "a frame count of at most 10000000", &n);
  if (e.empty()) a.live_warmup = static_cast<int>(n);
  return e;
}

std::string set_effect_frame(LaunchArgs& a, const char* v) {
  std::int64_t n = 0;
  std::string e = non_negative(v, "--shot-effect-frame", "a frame number of at most 10000000", &n);
  if (e.empty()) a.shot_effect_frame = static_cast<int>(n);
  return e;
}

std::string add_capture(LaunchArgs& a, const char* v) {
  std::int64_t n = 0;
  std::string e = non_negative(v, "--shot-capture", "a view number of at most 10000000", &n);
  if (e.empty()) a.shot_captures.push_back(static_cast<std::uint64_t>(n));
  return e;
}

std::string set_shot_row(LaunchArgs& a, const char* v) {
  const std::int64_t n = leading_integer(v);
  if (!in_range(n, -1, kMaxShotRow)) return needs("--shot-row", "a row number from -1 to 999");
  a.shot_row = static_cast<int>(n);
  return {};
}

// "%dx%d": the fields the text reaches are set, the others keep their values.
std::string set_shot_size(LaunchArgs& a, const char* v) {
  const std::string_view what = "WxH with each side from 0 to 16384";
  const Scanned w = scan_number(v, 10);
  if (!w.read) return {};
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
    if (!n.read) break;
    if (!in_range(n.value, low[i], high[i])) return needs("--shot-map", what);
    *fields[i] = static_cast<int>(n.value);
    p = n.end;
  }
  return {};
}

// "%f,%f,%f,%f" with the same partial reading; the camera must stay finite.
std::string set_shot_camera(LaunchArgs& a, const char* v) {
  const char* p = v;
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && *p++ != ',') break;
    char* end = nullptr;
    const float f = std::strtof(p, &end);
    if (end == p) break;
    if (!std::isfinite(f)) return needs("--shot-camera", "four finite numbers A,B,C,D");
    a.shot_camera[i] = f;
    p = end;
  }
  return {};
}

// "%x=%x": appended when both numbers are there; an address or value beyond the handheld's
// RAM or a byte is refused.
std::string add_hold(LaunchArgs& a, const char* v) {
  const Scanned address = scan_number(v, 16);
  if (!address.read || *address.end != '=') return {};
  const Scanned value = scan_number(address.end + 1, 16);
  if (!value.read) return {};
  if (!in_range(address.value, 0, kRamSize - 1) || !in_range(value.value, 0, kMaxByte)) {
    return needs("--shot-hold",
                 "ADDR=VAL with ADDR from 0 to FFFF and VAL from 0 to FF (hexadecimal)");
  }
  a.shot_holds.push_back({static_cast<int>(address.value), static_cast<int>(value.value)});
  return {};
}

// "%x=%x@%u" under the same conditions, the frame a 32-bit movie frame.
std::string add_poke(LaunchArgs& a, const char* v) {
  const Scanned address = scan_number(v, 16);
  if (!address.read || *address.end != '=') return {};
  const Scanned value = scan_number(address.end + 1, 16);
  if (!value.read || *value.end != '@') return {};
  const Scanned frame = scan_number(value.end + 1, 10);
  if (!frame.read) return {};
  if (!in_range(address.value, 0, kRamSize - 1) || !in_range(value.value, 0, kMaxByte) ||
      !in_range(frame.value, 0, std::numeric_limits<std::uint32_t>::max())) {
    return needs("--shot-poke",
                 "ADDR=VAL@FRAME with ADDR from 0 to FFFF, VAL from 0 to FF (hexadecimal) "
                 "and FRAME from 0 to 4294967295");
  }
  a.shot_pokes.push_back({static_cast<std::uint32_t>(address.value),
                          static_cast<std::uint32_t>(value.value),
                          static_cast<std::uint32_t>(frame.value)});
  return {};
}

// "%llu:%d": appended when both numbers are there.
std::string add_step(LaunchArgs& a, const char* v) {
  const Scanned frame = scan_number(v, 10);
  if (!frame.read || *frame.end != ':') return {};
  const Scanned step = scan_number(frame.end + 1, 10);
  if (!step.read) return {};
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
  const std::int64_t view = std::max<std::int64_t>(leading_integer(v), 0);
  if (view > kMaxFrameCount) {
    return needs("--shot-render-reset", "a view number of at most 10000000");
  }
  a.render_resets.push_back({static_cast<std::uint64_t>(view), type});
  return {};
}

std::string read_options_file(LaunchArgs& a, const char* v) {
  a.shot_options_sequence.clear();
  std::ifstream file(v);
  std::string line;
  if (file && std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    a.shot_options_sequence = line;
  }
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

template <int LaunchArgs::*Field, std::int64_t kLow, std::int64_t kHigh>
std::string set_clamped(LaunchArgs& a, const char* v) {
  a.*Field = clamped(v, kLow, kHigh);
  return {};
}

std::string add_mod(LaunchArgs& a, const char* v) {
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
    {"--scale", true, set_scale},
    {"--touch-controls", false, set_flag<&A::touch_controls>},
    {"--frames", true, set_frames},
    {"--audio-review", true, set_text<&A::audio_review_dir>},
    // "--audio-review-*" comes here; the walk handles it (it matches by prefix).
    {"--rom", true, set_text<&A::rom>},
    {"--assets", true, set_text<&A::assets>},
    {"--mod", true, add_mod},
    {"--english", true, set_text<&A::english>},
    {"--any-rom", false, set_flag<&A::any_rom>},
    {"--native", true, set_native},
    {"--record", true, set_text<&A::record>},
    {"--sram", true, set_text<&A::sram>},
    {"--no-save", false, set_flag<&A::no_save>},
    {"--shot-ff-review", false, set_flag<&A::shot_ff_review>},
    {"--live-picture-log", true, set_text<&A::live_picture_log>},
    {"--live-warmup", true, set_live_warmup},
    {"--shot-display-hz", true, set_clamped<&A::shot_display_hz, 1, kMaxDisplayHz>},
    {"--frame-picture-log", true, set_frame_picture_log},
    {"--frame-timing-log", true, set_text<&A::frame_log>},
    {"--config", true, set_text<&A::config>},
    {"--shot-overlay", true, set_text<&A::shot_overlay>},
    {"--shot-page", true, set_text<&A::shot_page>},
    {"--inputs", true, set_text<&A::inputs>},
    {"--shot-keys", true, set_text<&A::shot_keys>},
    {"--shot-options-sequence", true, set_text<&A::shot_options_sequence>},
    {"--shot-row", true, set_shot_row},
    {"--shot-size", true, set_shot_size},
    {"--renderer", true, set_text<&A::renderer>},
    {"--enhanced-graphics", false, set_flag<&A::enhanced_graphics>},
    {"--no-snap-to-grid", false, set_flag<&A::no_snap_to_grid>},
    {"--shot-native-ui", false, set_flag<&A::shot_native_ui>},
    {"--shot-badges", false, set_flag<&A::shot_badges>},
    {"--shot-mask", true, set_text<&A::shot_mask>},
    {"--shot-state", true, set_text<&A::shot_state>},
    {"--shot-state-frames", false, set_flag<&A::shot_state_frames>},
    {"--shot-map", true, set_shot_map},
    {"--shot-field-party", false, set_flag<&A::shot_field_party>},
    {"--shot-field-walk", false, set_flag<&A::shot_field_walk>},
    {"--shot-audit-only", false, set_flag<&A::shot_audit_only>},
    {"--shot-timing-only", false, set_flag<&A::shot_timing_only>},
    {"--shot-field-npcs", false, set_flag<&A::shot_field_npcs>},
    {"--shot-native-npcs", false, set_flag<&A::shot_native_npcs>},
    {"--shot-mode7-flat", false, set_flag<&A::shot_mode7_flat>},
    {"--shot-mode7-steps", false, set_flag<&A::shot_mode7_steps>},
    {"--shot-mode7-no-walk", false, set_flag<&A::shot_mode7_no_walk>},
    {"--shot-mode7-entry", false, set_mode7_entry},
    {"--shot-mode7-north", false, set_flag<&A::shot_mode7_north>},
    {"--shot-fidelity-steps", false, set_flag<&A::shot_fidelity_steps>},
    {"--shot-map-batch", true, set_text<&A::shot_map_batch>},
    {"--shot-effect-frame", true, set_effect_frame},
    {"--shot-benchmark", true, set_clamped<&A::shot_benchmark, 0, kMaxBenchmark>},
    {"--identity-shader", false, set_flag<&A::identity_shader>},
    {"--shot-gb-weight", true, set_clamped<&A::shot_gb_weight, 0, kMaxGbWeight>},
    {"--shot-run", true, set_clamped<&A::shot_run, 0, kMaxFrameCount>},
    {"--shot-soak", true, set_text<&A::shot_soak>},
    {"--shot-options-file", true, read_options_file},
    {"--shot-start-level", true, set_clamped<&A::shot_start_level, 0, 2>},
    {"--shot-capture", true, add_capture},
    {"--shot-render-reset", true, add_render_reset},
    {"--shot-hold", true, add_hold},
    {"--shot-camera", true, set_shot_camera},
    {"--shot-step", true, add_step},
    {"--shot-store", true, set_text<&A::shot_store>},
    {"--shot-poke", true, add_poke},
};

constexpr std::string_view kReviewPrefix = "--audio-review-";

std::string line(std::string_view text) {
  return "tamrok: " + std::string(text) + "\n";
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
      if (option.name == arg && (!option.takes_value || has_value)) {
        match = &option;
        break;
      }
    }
    if (match == nullptr) continue;  // unknown arguments are skipped without a word
    const char* value = match->takes_value ? argv[++i] : nullptr;
    args.value_error = match->apply(args, value);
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

LaunchCheck check_parse_errors(const LaunchArgs& args) {
  if (!args.render_reset_error.empty()) return {2, line(args.render_reset_error)};
  // An out-of-range number is a parse error like any other: status 1. Only a bad render-reset
  // kind and a misused --live-picture-log end with 2.
  if (!args.value_error.empty()) return {1, line(args.value_error)};
  if (!args.error.empty()) return {1, line(args.error)};
  if (args.audio_review && args.audio_review_dir.empty()) {
    return {1, line("--audio-review-* options require --audio-review DIR")};
  }
  return {};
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
    std::ifstream file(args.shot_map_batch);
    std::vector<LaunchArgs::MapShot> shots;
    std::string row;
    for (unsigned number = 1; file && std::getline(file, row); ++number) {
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
  if (!args.renderer.empty() && args.renderer != "gpu" && args.renderer != "legacy") {
    return {1, line("--renderer must be gpu or legacy")};
  }
  if ((args.shot_gb_weight >= 0 || !args.shot_store.empty() || !args.shot_pokes.empty()) &&
      args.shot_overlay.empty() && args.live_picture_log.empty()) {
    return {1, line("--shot-gb-weight/--shot-store/--shot-poke require --shot-overlay")};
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
