#pragma once

// Renders docs/CONFIG.md from the settings table, so the document cannot drift from the
// program: SettingsDoc.MatchesTheSettingsTable (tests/core/settings_table_test.cpp) compares
// the checked-in file with this text.

#include <string>
#include <vector>

#include "core/config.h"

namespace tamrok::tools {

// The whole document for a registry filled by Settings::register_all.
std::string render_config_doc(const Config& config);

// Registered keys without a written explanation, and explanations of keys no longer registered.
std::vector<std::string> config_doc_gaps(const Config& config);

}  // namespace tamrok::tools
