// The process entry.
#include "startup/app/processentry.h"

int main(int argc, char** argv) { return Vesk::RunProcess(argc, argv); }
