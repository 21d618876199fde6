#include "core/version.h"

namespace tamrok {

const char* version() { return TAMROK_VERSION; }

}  // namespace tamrok
