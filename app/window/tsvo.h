// Program entry: the single-instance decision, then the application with its main window.
// Command-line arguments and file names are bytes (std::string), as the shell passed them.
#pragma once
#include <string>
#include <vector>

int ProgramMain(int argc, char** argv);

// True: the caller runs the application itself. False: the application already ran inside this
// call, or this process handed its names to the running instance; exitCode is what the process
// returns then.
bool StartSingleInstance(const std::vector<std::string>& args, int& exitCode);

// The names among the arguments: switches ("-x", since "/" begins every absolute path) dropped,
// after "--" every argument a name; empty ones left out.
std::vector<std::string> CommandLineNames(const std::vector<std::string>& args);
// The names a later start hands over: CommandLineNames, each made absolute against folder.
std::vector<std::string> HandedOverNames(const std::vector<std::string>& args, const std::string& folder);
// name made absolute against folder, "." and ".." resolved; "" stays "".
std::string ExpandFileName(const std::string& name, const std::string& folder);
// The process's working folder.
std::string CurrentFolder();
