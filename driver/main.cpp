/*
 * Passes the arguments to run_jol, which carries out the whole run.
 */
#include "driver/run.h"

int main(int argc, char** argv) { run_jol(argc, argv); }
