// The subcommands of txbench: each file registers its own, so adding one touches no other file.
#pragma once
#include <chrono>
#include <string>
#include <vector>

struct TxbenchCommand {
    const char* name;
    const char* usage; // arguments after the name
    // Arguments after the subcommand's name; returns the exit code.
    int (*run)(const std::vector<std::string>& args);
};

// Called from a static initializer in the subcommand's file.
bool RegisterTxbenchCommand(const TxbenchCommand& command);

// Exit code and message for wrong arguments.
int UsageError(const TxbenchCommand& command);

class Stopwatch {
public:
    double Seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
