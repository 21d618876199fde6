#pragma once

namespace tamrok {

// The program's version text, "MAJOR.MINOR.PATCH".
const char* version();

// The product name and its version, "tamrok MAJOR.MINOR.PATCH", as the title screen shows it.
extern const char kVersionString[];

}  // namespace tamrok
