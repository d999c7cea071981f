/*
 * Hands the process arguments to run, which builds the application.
 */
#include "app/run.h"

int main(int argc, char** argv) { return orvanta::app::run(argc, argv); }
