#include <cstdio>

#include "app/shell/command_line.h"
#include "app/shell/program.h"
#include "core/version.h"

int main(int argc, char** argv) {
  // "--version" and "--help" answer before anything starts (no window, no log, no ROM search).
  switch (tamrok::app::answered_at_once(argc, argv)) {
    case tamrok::app::AtOnce::version:
      std::printf("tamrok %s\n", tamrok::version());
      return 0;
    case tamrok::app::AtOnce::help:
      std::fputs(tamrok::app::help_text().c_str(), stdout);
      return 0;
    case tamrok::app::AtOnce::none:
      break;
  }
  return tamrok::app::run_program(argc, argv);
}
