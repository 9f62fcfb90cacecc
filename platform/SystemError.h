// Why a system call failed, worded for the user in German.
#pragma once
#include <string>

// An errno value in the user's words, "Zugriff verweigert"; "Systemfehler N" for a value without
// words of its own.
std::string SystemErrorText(int error);
// Why writing a file failed: as SystemErrorText, with a name that cannot be found meaning that
// its folder is missing.
std::string WriteErrorText(int error);
