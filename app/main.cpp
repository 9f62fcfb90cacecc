// The tessivo program.
#include "app/tsvo.h"

int main(int argc, char** argv) { return ProgramMain(argc, argv); }
