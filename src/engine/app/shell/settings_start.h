#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/shell/launch_args.h"

namespace tamrok {
struct Config;
struct Settings;
}  // namespace tamrok

namespace tamrok::app {

// The product line written into the session debug log's header: "Tamrok " and the version
// --version prints (the project's version in CMake).
std::string log_product();

// Whether and where the session debug log runs.
struct DebugLogPlan {
  bool start = false;
  std::string folder;
  std::uint64_t max_bytes = 0x40000;
  std::int32_t keep = 10;  // 0: old logs are never pruned
};

// Decides from the command line, TAMROK_DEBUG_LOG, TAMROK_DEBUG_LOG_DIR (read through `env`,
// which answers nullopt for an unset variable) and the data directory. A person's run logs
// unless TAMROK_DEBUG_LOG is exactly "0"; an automated run logs only when it is set to
// anything else.
DebugLogPlan debug_log_plan(const LaunchArgs& args,
                            const std::function<std::optional<std::string>(const char*)>& env,
                            const std::string& data_dir);

// Starts the session debug log, or leaves it off, as debug_log_plan decides from the process's
// environment and tamrok::data_dir.
void start_debug_log(const LaunchArgs& args);

// The settings file: --config, else "tamrok.toml" in the data directory (tamrok::data_dir, or
// the folder given, which ends with a separator), else "" (none).
std::string config_file(const LaunchArgs& args);
std::string config_file(const LaunchArgs& args, const std::string& data_dir);

// Reads the settings file into the registered settings, then lays the command line's one-run
// overrides over them. A missing file keeps the defaults; each line the file cannot use becomes
// a "config" warning in the session log naming the file. The overrides never reach the file.
void load_settings(const LaunchArgs& args, const std::string& path, Config& config,
                   Settings& settings);

// The soundfont the enhanced music loads: the raw key "audio.soundfont", else `fallback` (the
// default soundfont, "" when none is installed), which is then stored under the key, as the
// relative path beside the program when it is that one. A stored empty path also means the
// default: a first start without a soundfont stores one, and a later start after the player
// installed one must find it. A relative path is taken from the program's folder `base`.
std::string soundfont_path(Config& config, const std::string& base, const std::string& fallback);

// A window resize as SDL reports it: stored as the player's window size, except while a
// one-run size (--scale) is in force, when only this run's value follows, whoever resized.
void follow_window_resize(Config& config, Settings& settings, int width, int height);

// A window size brought within the display's usable area (work area, panels left out): a window
// larger than the screen only costs memory and start-up time for pixels no one sees (16384 by
// 16384 costs gigabytes on the software renderer). Scaled down as a whole, so the picture keeps
// its aspect, and never below the smallest window. An area of 0 by 0 (unknown) bounds nothing.
struct WindowFit {
  int width = 0;
  int height = 0;
  bool cut = false;  // the size asked for did not fit
};
WindowFit fit_window(int width, int height, int area_width, int area_height);

}  // namespace tamrok::app
