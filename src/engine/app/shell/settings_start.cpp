#include "app/shell/settings_start.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <vector>

#include "app/shell/command_line.h"
#include "app/shell/program_window.h"
#include "core/config.h"
#include "core/data_dir.h"
#include "core/debug_log.h"
#include "core/read_file.h"
#include "core/settings.h"
#include "core/version.h"

namespace tamrok::app {
namespace {

constexpr int kNativeWidth = 224;
constexpr int kNativeHeight = 144;
constexpr int kMinScale = 2;  // the smallest window is 448 x 288

// Setting values the overrides write.
constexpr std::int32_t kRendererGpu = 0;
constexpr std::int32_t kRendererLegacy = 1;
constexpr std::int32_t kLevelEnhanced = 2;  // "enhanced": the Enhanced level, locked
constexpr std::int32_t kLevelSwap = 3;      // "swap": the levels can be stepped through

std::optional<std::string> process_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void override_if(Config& config, CVar* var, std::int64_t value) {
  if (var == nullptr) return;
  const auto clamped = std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max());
  config.override_session(*var, static_cast<std::int32_t>(clamped));
}

}  // namespace

std::string log_product() {
  return std::string("Tamrok ") + version();
}

DebugLogPlan debug_log_plan(const LaunchArgs& args,
                            const std::function<std::optional<std::string>(const char*)>& env,
                            const std::string& data_dir) {
  DebugLogPlan plan;
  const std::optional<std::string> wanted = env("TAMROK_DEBUG_LOG");
  const std::optional<std::string> dir = env("TAMROK_DEBUG_LOG_DIR");
  // Only the exact text "0" switches the log off; "", "00" or "no" switch it on.
  plan.start = wanted ? *wanted != "0" : !automated_run(args);
  if (dir && !dir->empty()) {
    plan.folder = *dir;
    plan.keep = 0;  // a folder of the developer's choosing is never pruned
  } else if (!data_dir.empty()) {
    plan.folder = data_dir + "logs";
  } else {
    plan.start = false;  // nowhere to write
  }
  return plan;
}

void start_debug_log(const LaunchArgs& args) {
  const DebugLogPlan plan = debug_log_plan(args, process_env, data_dir());
  if (!plan.start) return;
  // The start said once that a data folder it cannot write keeps nothing, its log included.
  if (plan.folder == data_dir() + "logs" && !data_dir_write_problem(data_dir()).empty()) return;
  // A folder that cannot be used is the log's own business: it reports and stays off.
  debug_log::start(plan.folder, log_product(), {plan.max_bytes, plan.keep});
}

std::string config_file(const LaunchArgs& args) {
  return config_file(args, data_dir());
}

std::string config_file(const LaunchArgs& args, const std::string& data_dir) {
  if (!args.config.empty()) return args.config;
  if (data_dir.empty()) return {};
  return data_dir + "tamrok.toml";
}

void load_settings(const LaunchArgs& args, const std::string& path, Config& config,
                   Settings& settings) {
  if (!path.empty()) {
    // A missing file is no error: the registered defaults stay.
    std::vector<std::string> warnings;
    config.load(path, &warnings);
    // A file of thousands of bad lines is one terminal line with the count.
    debug_log::warn_lines("config", path, warnings);
  }

  // One-run values: the setting shows and uses them, the file keeps its own.
  if (args.scale) {
    const std::int64_t n = std::max(*args.scale, kMinScale);
    override_if(config, settings.window_width, n * kNativeWidth);
    override_if(config, settings.window_height, n * kNativeHeight);
  }
  if (!args.renderer.empty()) {
    override_if(config, settings.renderer,
                args.renderer == "legacy" ? kRendererLegacy : kRendererGpu);
  }
  if (args.enhanced_graphics) override_if(config, settings.graphics, kLevelEnhanced);
  // The step fixtures move between levels, so they need the switchable choice; this wins over
  // --enhanced-graphics.
  if (args.shot_fidelity_steps || args.shot_mode7_steps) {
    override_if(config, settings.graphics, kLevelSwap);
    override_if(config, settings.music_mode, kLevelSwap);
  }
  if (args.no_snap_to_grid) override_if(config, settings.snap_to_grid, 0);
  if (args.identity_shader) override_if(config, settings.identity_shader, 1);
}

void follow_window_resize(Config& config, Settings& settings, int width, int height) {
  // SDL reports a resize the same way whoever made it (the player, or the window manager
  // fitting a --scale window to the screen), so an override decides, not the event.
  const auto follow = [&config](CVar* var, int size) {
    if (var == nullptr || var->current() == size) return;
    if (var->session_override) {
      config.override_session(*var, size);
    } else {
      config.set(*var, size);
    }
  };
  follow(settings.window_width, width);
  follow(settings.window_height, height);
}

std::string soundfont_path(Config& config, const std::string& base, const std::string& fallback) {
  constexpr const char* kKey = "audio.soundfont";
  constexpr const char* kBeside = "soundfonts/GeneralUser-GS.sf2";
  const std::optional<std::string> stored = config.raw(kKey);
  // Stored as written: the program writes the path bare, a player may quote it as the other
  // text settings are quoted.
  std::string path = stored ? unquote_setting_string(*stored).value_or(*stored) : std::string();
  if (path.empty()) path = fallback;
  if (!stored) config.set_raw(kKey, path == base + kBeside ? std::string(kBeside) : path);
  if (!path.empty() && !std::filesystem::path(path).has_root_directory()) path = base + path;
  return path;
}

WindowFit fit_window(int width, int height, int area_width, int area_height) {
  WindowFit fit{width, height, false};
  if (area_width <= 0 || area_height <= 0 || (width <= area_width && height <= area_height)) {
    return fit;
  }
  const double shrink = std::min(static_cast<double>(area_width) / width,
                                 static_cast<double>(area_height) / height);
  fit.width = std::max(kMinWindowWidth, static_cast<int>(width * shrink));
  fit.height = std::max(kMinWindowHeight, static_cast<int>(height * shrink));
  fit.cut = true;
  return fit;
}

}  // namespace tamrok::app
