// libFuzzer target: any text goes through the script compiler and, when it compiles, runs with
// tight limits; the sanitizers catch faults, and a run may end only by finishing, a script error
// or the abort. It works in a fresh temporary folder, as scripts may make and remove files.
// Seed it with bench/script/cases.
#include "components/ScriptEngine.h"
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Flags whose value names a file or folder.
constexpr const char* kPathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                      "-merge_control_file=", "-features_dir=", "-data_flow_trace="};

} // namespace

// Before libFuzzer reads its arguments: the corpus folders and other paths given relative to the
// folder the run started in are made absolute, and crashes are written there unless told
// otherwise; then the run moves to its temporary folder.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const QString start = QDir::currentPath();
    auto absolute = [&](const char* path) { return QDir(start).absoluteFilePath(QString::fromLocal8Bit(path)).toStdString(); };
    static std::vector<std::string> args;
    bool prefixed = false;
    for (int i = 0; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        if (i > 0 && !arg.empty() && arg[0] != '-') {
            arg = absolute(arg.c_str());
        } else {
            for (const char* flag : kPathFlags) {
                const std::size_t n = std::strlen(flag);
                if (arg.size() == n || arg.compare(0, n, flag) != 0)
                    continue;
                // A prefix may end in a separator, which the absolute form would drop.
                const bool slash = arg.size() > n && arg.back() == '/';
                arg = flag + absolute(arg.c_str() + n) + (slash ? "/" : "");
                prefixed = prefixed || std::strcmp(flag, "-artifact_prefix=") == 0;
                break;
            }
        }
        args.push_back(std::move(arg));
    }
    if (!prefixed)
        args.push_back("-artifact_prefix=" + start.toStdString() + "/");
    static std::vector<char*> pointers;
    for (std::string& arg : args)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();
    static QTemporaryDir folder;
    if (!folder.isValid() || !QDir::setCurrent(folder.path()))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 20000)
        return 0;
    TScriptEngine engine;
    std::string buffer;
    engine.AddFunction("procedure SetBuffer(const ABuffer: String);", [&](std::vector<script::Value>& a) {
        buffer = a[0].s;
        return script::Value();
    });
    engine.AddFunction("function GetBuffer: String;",
                       [](std::vector<script::Value>&) { return script::Value::Str("Zeile 1\r\nZeile 2"); });
    engine.AddFunction("procedure NewTab;", [&](std::vector<script::Value>&) {
        buffer.clear();
        return script::Value();
    });
    int polls = 0;
    engine.Limits.pollInterval = 1000;
    engine.Limits.poll = [&polls] { return ++polls > 100; };
    engine.Limits.maxStringLength = 1 << 20;
    engine.Limits.maxCallDepth = 200;
    engine.Script.assign(reinterpret_cast<const char*>(data), size);
    if (engine.Compile())
        engine.Execute();
    return 0;
}
