/*
 * Hands the process arguments to murolux::cli::Main and returns its exit code.
 */
#include "cli/Commands.h"

int main(int argc, char** argv) { return murolux::cli::Main(argc, argv); }
