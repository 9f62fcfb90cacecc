// libFuzzer target: any text goes through the script compiler and, when it compiles, runs with
// tight limits; the sanitizers catch faults, and a run may end only by finishing, a script error
// or the abort. It works in a fresh temporary folder, as scripts may make and remove files.
// Seed it with bench/script/cases.
#include "components/ScriptEngine.h"
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir* folder = [] {
        auto* dir = new QTemporaryDir;
        if (!dir->isValid() || !QDir::setCurrent(dir->path()))
            std::abort();
        return dir;
    }();
    (void)folder;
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
