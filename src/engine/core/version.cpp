/*
 * Exposes the version macros as a function and a constant array.
 */
#include "core/version.h"

namespace tamrok {

const char* version() { return TAMROK_VERSION; }

const char kVersionString[] = TAMROK_VERSION_STRING;

}  // namespace tamrok
