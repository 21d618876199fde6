#pragma once

namespace tamrok::app {

// Entry of the program until the full start-up lands: answers --version and --help and
// explains that a ROM is needed. Returns the process exit status.
int run_program(int argc, char** argv);

}  // namespace tamrok::app
