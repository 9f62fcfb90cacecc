// The tessivo program.
#include "app/window/tsvo.h"

int main(int argc, char** argv) { return ProgramMain(argc, argv); }
