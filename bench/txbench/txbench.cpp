// txbench: runs the engine's work on files without a window; one key=value line per run.
#include "bench/txbench/Subcommand.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include <cstdio>
#include <cstring>
#include <exception>

namespace {
// Holds the list that the subcommands' static initializers fill before main looks up argv[1] in
// it. The list is created on first use, so registering works whichever file is initialized first;
// the order in the usage text follows that order.
std::vector<TxbenchCommand>& Commands()
{
    static std::vector<TxbenchCommand> commands;
    return commands;
}

void PrintUsage()
{
    std::fprintf(stderr, "usage: txbench SUBCOMMAND ...\n");
    for (const auto& c : Commands())
        std::fprintf(stderr, "  txbench %s %s\n", c.name, c.usage);
}
} // namespace

// The constant result lets a file register itself by initializing a variable. Names are not
// compared: with two equal ones, main runs the first.
bool RegisterTxbenchCommand(const TxbenchCommand& command)
{
    Commands().push_back(command);
    return true;
}

int UsageError(const TxbenchCommand& command)
{
    std::fprintf(stderr, "usage: txbench %s %s\n", command.name, command.usage);
    return 2;
}

int main(int argc, char** argv)
{
    IgnoreWriteSignals();
    if (argc < 2) {
        PrintUsage();
        return 2;
    }
    for (const auto& c : Commands()) {
        if (std::strcmp(c.name, argv[1]) != 0)
            continue;
        try {
            return c.run(std::vector<std::string>(argv + 2, argv + argc));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "txbench %s: %s\n", c.name, e.what());
            return 1;
        }
    }
    std::fprintf(stderr, "txbench: unknown subcommand \"%s\"\n", argv[1]);
    PrintUsage();
    return 2;
}
