// Program entry of the editor.
#pragma once

int ProgramMain(int argc, char** argv);
