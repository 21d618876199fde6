/*
 * Answers the first --version, --help or -h among the arguments with status 0; without one, a
 * message goes to stderr and the status is 1.
 */
#include "app/cli_stub.h"

#include <cstdio>
#include <cstring>

#include "core/version.h"

namespace tamrok::app {

int run_program(int argc, char** argv) {
  // Starts after the program's name. Other arguments are passed over, so "--rom x.wsc --help"
  // still prints the help.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("tamrok %s\n", version());
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "usage: tamrok [--rom FILE] [options]\n"
          "Plays Ondrevast from your own WonderSwan Color cartridge ROM.\n"
          "  --rom FILE   the cartridge ROM (.wsc, or a .zip or .7z holding it)\n"
          "  --version    print the version and exit\n"
          "  --help       print this text and exit\n");
      return 0;
    }
  }
  std::fprintf(stderr, "tamrok: this build cannot run a game yet: it needs a ROM and the game "
                       "machine, which are still being built\n");
  return 1;
}

}  // namespace tamrok::app
