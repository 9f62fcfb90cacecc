// txbench script SCRIPT [--input FILE] [--output FILE] [--seconds N]: compiles and runs a script
// with the host routines bound to a buffer, so that its results can be compared with another
// compiler's. --seconds ends a run that takes longer, as Escape does in the program.
#include "app/script/vy_scred.h"
#include "bench/txbench/Subcommand.h"
#include "platform/AtomicFile.h"
#include "components/ScriptEngine.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Reads the script and the optional input, binds the host routines to a TBufferHost, then compiles
// and runs the script. What the script leaves in the host's buffer goes to the output file. The
// exit code is 1 if the script does not compile and 2 if its run fails.
int RunScript(const std::vector<std::string>& args);
const TxbenchCommand kScript{"script", "SCRIPT [--input FILE] [--output FILE] [--seconds N]", RunScript};

// Returns the file's bytes unchanged; a file that cannot be opened throws, which main turns into a
// message and exit code 1.
std::string ReadFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + name);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Input and result are kept apart: after SetBuffer, GetBuffer still returns the original input.
class TBufferHost : public TScriptHost {
public:
    std::string input, buffer;
    std::string GetBuffer() override { return input; }
    void SetBuffer(const std::string& text) override { buffer = text; }
    void NewTab() override { buffer.clear(); }
};

int RunScript(const std::vector<std::string>& args)
{
    std::string scriptFile, inputFile, outputFile;
    double limit = 0; // seconds; 0 for none
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--seconds" && i + 1 < args.size()) {
            char* end = nullptr;
            limit = std::strtod(args[++i].c_str(), &end);
            // The whole value must be a number above 0: "5s" fails on the rest, "0" and an empty
            // value on the second test, which is negated so that NaN fails too.
            if (*end || !(limit > 0))
                return UsageError(kScript);
        }
        else if ((args[i] == "--input" || args[i] == "--output") && i + 1 < args.size()) {
            std::string& target = args[i] == "--input" ? inputFile : outputFile;
            target = args[++i];
        }
        else if (scriptFile.empty() && args[i].rfind("--", 0) != 0)
            scriptFile = args[i];
        else
            return UsageError(kScript);
    }
    if (scriptFile.empty())
        return UsageError(kScript);
    TBufferHost host;
    if (!inputFile.empty())
        host.input = ReadFile(inputFile);
    // A script that never sets the buffer thus passes its input through to the output.
    host.buffer = host.input;
    TScriptEngine engine;
    engine.Script = ReadFile(scriptFile);
    RegisterHostRoutines(engine, host);
    Stopwatch watch;
    // The watch is already running when compiling starts, so the limit counts compile time as
    // well.
    if (limit > 0)
        engine.Limits.poll = [&] { return watch.Seconds() > limit; };
    bool compiled = engine.Compile();
    int rc = 0;
    if (!compiled) {
        for (const QString& m : engine.CompilerMessages())
            std::fprintf(stderr, "%s\n", m.toUtf8().constData());
        rc = 1;
    } else if (!engine.Execute()) {
        std::fprintf(stderr, "Fehler bei der Skriptausführung: %s\n", engine.ExecErrorText().toUtf8().constData());
        rc = 2;
    }
    double seconds = watch.Seconds();
    // A failed run still writes what the buffer holds by then; a failed compile leaves the output
    // file alone.
    if (compiled && !outputFile.empty()) {
        TAtomicFile out(outputFile);
        out.Write(host.buffer);
        out.Commit();
    }
    std::printf("compiled=%d seconds=%.6f\n", compiled ? 1 : 0, seconds);
    return rc;
}

const bool registered = RegisterTxbenchCommand(kScript);

} // namespace
