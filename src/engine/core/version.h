#pragma once

namespace tamrok {

// The program's version text, "MAJOR.MINOR.PATCH".
const char* version();

}  // namespace tamrok
