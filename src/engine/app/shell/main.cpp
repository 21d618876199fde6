#include <cstdio>
#include <cstring>

#include "app/shell/program.h"
#include "core/version.h"

namespace {

// "--version" and "--help" answer before anything starts (no window, no log, no ROM search).
bool answered_at_once(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("tamrok %s\n", tamrok::version());
      return true;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf(
          "usage: tamrok [--rom FILE] [options]\n"
          "Plays Ondrevast from your own WonderSwan Color cartridge ROM.\n"
          "  --rom FILE     the cartridge ROM (.wsc, or a .zip or .7z holding it); without it\n"
          "                 the ROM stored in the data folder, or the ROM selection screen\n"
          "  --any-rom      accept a ROM other than the supported release\n"
          "  --native none  run every routine of the game on the interpreter\n"
          "  --version      print the version and exit\n"
          "Settings live in tamrok.toml in the data folder (TAMROK_HOME); see docs/CONFIG.md.\n");
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (answered_at_once(argc, argv)) return 0;
  return tamrok::app::run_program(argc, argv);
}
