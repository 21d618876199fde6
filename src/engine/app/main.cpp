#include "app/cli_stub.h"

int main(int argc, char** argv) { return tamrok::app::run_program(argc, argv); }
