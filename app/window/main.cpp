// The tessivo program.
#include "tsvo.h"

int main(int argc, char** argv) { return ProgramMain(argc, argv); }
