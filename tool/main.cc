/*
 * Hands the process's arguments to vorlix_main and returns its result.
 */
#include "tool/cli.h"

int main(int argc, char** argv) { return vorlix_main(argc, argv); }
