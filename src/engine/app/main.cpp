/*
 * Passes the command line to `run_program`, whose result becomes the exit status.
 */
#include "app/program.h"

int main(int argc, char** argv) {
  return tamrok::app::run_program(argc, argv);
}
