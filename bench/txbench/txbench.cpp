// txbench: runs the engine's work on files without a window; one key=value line per run.
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: txbench SUBCOMMAND ...\n");
        return 2;
    }
    std::fprintf(stderr, "txbench: unknown subcommand \"%s\"\n", argv[1]);
    return 2;
}
