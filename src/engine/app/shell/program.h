#pragma once

namespace tamrok::app {

// The program: start-up in its fixed order, the host frame loop, shutdown in reverse order.
// Returns the process exit status: 0 a normal end, 1 a start-up failure, 2 a malformed command
// line that must not be guessed at; a failing ROM load passes its own status through.
int run_program(int argc, char** argv);

}  // namespace tamrok::app
